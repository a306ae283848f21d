// A float field's column receives the float's shortest decimal text, as the
// client guide promises (0.1f is stored as 0.1): on an object made and on a
// stored object changed, plain SQL prints that number and finds the row by
// it, and the field reads back as the float set. The asset type of
// docs/own_type.sql, whose ratio is a float field.
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

class ClientFloatTextOnMariaDb : public Session {
 protected:
  void SetUp() override {
    prepare_database();
    if (HasFatalFailure()) return;
    if (sql("select count(*) from adp_tbl_name_map where type_name = 'asset'") == "0;") {
      ASSERT_TRUE(db().load(std::string(ORBISAN_SOURCE_DIR) + "/docs/own_type.sql"));
    }
    Session::SetUp();
  }

  // The asset's ratio as plain SQL prints it, and whether it equals `number`.
  static std::string ratio_of(long id, const std::string& number) {
    return sql("select ratio, ratio = " + number + " from table_asset where objid = " + std::to_string(id));
  }

  // The asset's ratio as the client reads it back in a new state.
  float read_back(long id) {
    const long state = new_state();
    cpi_ty_qry_result* result = nullptr;
    float ratio = 0;
    void* asset = fetch(state, "asset", id, &result);
    EXPECT_NE(asset, nullptr) << alerts();
    if (asset != nullptr) {
      EXPECT_EQ(cpi_obj_get_field(asset, "ratio", 0, &ratio, nullptr), 0) << alerts();
    }
    if (result != nullptr) cpi_qry_free_results(result);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    return ratio;
  }
};

TEST_F(ClientFloatTextOnMariaDb, AFloatFieldsColumnReceivesTheFloatsShortestText) {
  const struct {
    float value;
    const char* sql;  // the float's shortest text, as the column prints it
  } cases[] = {
      {123456.7f, "123456.7"}, {99999.9f, "99999.9"}, {3.4e38f, "3.4e38"},
      {0.1f, "0.1"},           {2.5f, "2.5"},         {1e-40f, "1e-40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Made with the float.
    long state = new_state();
    void* asset = create(state, "asset");
    ASSERT_NE(asset, nullptr);
    set_text(asset, "label", c.sql);
    EXPECT_EQ(cpi_obj_set_field(asset, "ratio", &c.value, 0), 0) << alerts();
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    const long id = id_of(asset);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    EXPECT_EQ(ratio_of(id, c.sql), std::string(c.sql) + ",1;");
    EXPECT_EQ(read_back(id), c.value);

    // The stored object changed to the negative float.
    state = new_state();
    cpi_ty_qry_result* result = nullptr;
    void* stored = fetch(state, "asset", id, &result);
    ASSERT_NE(stored, nullptr) << alerts();
    const float negative = -c.value;
    EXPECT_EQ(cpi_obj_set_field(stored, "ratio", &negative, 0), 0) << alerts();
    EXPECT_EQ(cpi_obj_update(state, stored, 0), 0) << alerts();
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    if (result != nullptr) cpi_qry_free_results(result);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    EXPECT_EQ(ratio_of(id, std::string("-") + c.sql), std::string("-") + c.sql + ",1;");
    EXPECT_EQ(read_back(id), negative);
  }
}

}  // namespace
