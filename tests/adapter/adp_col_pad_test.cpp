// Whether a type's field lies over a blank-padded column, told by the
// catalogue of the scripted Oracle service: a read that fails (at once or
// part way through the table's columns) returns its status and keeps
// nothing, so the next question reads again; a whole read answers every
// field of the type until it is forgotten, and after that the column is
// read as it is now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_col_pad.h"
#include "adapter/adp_err.h"
#include "adapter/adp_sce_fixture.h"
#include "adapter/dialects/adp_dbop_cat.h"
#include "core/cmn/cmn_alrt.h"
#include "platform/dataservice/ds_script.h"

namespace {

using ds_script::cell;

constexpr long kFailed = 0x8B0014F;

// The table's catalogue rows as Oracle's column query answers them, the
// title column of the given catalogue type.
ds_script::result columns(const char* title_type) {
  return {{"COLUMN_NAME", "DATA_LENGTH", "DATA_TYPE", "COLUMN_ID", "NULLABLE"},
          {{cell::t("OBJID"), cell::l(22), cell::t("NUMBER"), cell::l(1), cell::t("N")},
           {cell::t("TITLE"), cell::l(10), cell::t(title_type), cell::l(2), cell::t("Y")},
           {cell::t("STATUS"), cell::l(20), cell::t("VARCHAR2"), cell::l(3), cell::t("Y")}}};
}

class AdpColPad : public adp_sce_test {
 protected:
  void SetUp() override {
    adp_sce_test::SetUp();
    if (HasFatalFailure()) return;
    open("oracle");
    if (HasFatalFailure()) return;
    adp_col_pad_forget();
    adp_dbop_forget_column_caches();
  }
  void TearDown() override {
    adp_col_pad_forget();
    adp_dbop_forget_column_caches();
    adp_sce_test::TearDown();
  }
  // The field's answer and the catalogue queries it sent.
  long padded(const char* field, long* queries, long* status) {
    const long before = ds_script::count("FetchNextSet ");
    long out = -9;
    *status = adp_col_blank_padded(con_, adp_sce_fixture::kCase, field, &out);
    *queries = ds_script::count("FetchNextSet ") - before;
    return out;
  }
};

// A failed catalogue read is not kept, whether it fails at its query or
// after some of the table's columns were read: its status and -1 are
// answered, and the next question reads the catalogue again and is told.
TEST_F(AdpColPad, AFailedReadIsNotKept) {
  const struct {
    const char* what;
    const char* call;
  } cases[] = {{"the query fails", "FetchNextSet"}, {"the read ends part way", "MoveRowset"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    adp_col_pad_forget();
    ds_script::reset();
    ds_script::push_result(columns("CHAR"));
    ds_script::fail({c.call, 1, kFailed, "failed", c.what});
    long queries = 0, status = 0;
    EXPECT_EQ(padded("title", &queries, &status), -1);
    EXPECT_NE(status, 0);
    EXPECT_EQ(queries, 1);
    cmn_alrt_clear(nullptr);
    KAdpProcessError::Reset();

    ds_script::push_result(columns("CHAR"));
    EXPECT_EQ(padded("title", &queries, &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(queries, 1) << "the failed read was kept";
    // A whole read is kept: the type's other fields ask nothing more.
    EXPECT_EQ(padded("status", &queries, &status), 0);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(padded("none", &queries, &status), -1);
    EXPECT_EQ(queries, 0);
  }
}

// Once forgotten, the column is read as the catalogue describes it now (the
// dialect's whole-table cache holds nothing older either).
TEST_F(AdpColPad, AForgottenColumnIsReadAsItIsNow) {
  ds_script::push_result(columns("CHAR"));
  long queries = 0, status = 0;
  EXPECT_EQ(padded("title", &queries, &status), 1);
  EXPECT_EQ(queries, 1);
  ds_script::push_result(columns("VARCHAR2"));
  EXPECT_EQ(padded("title", &queries, &status), 1);
  EXPECT_EQ(queries, 0);
  adp_col_pad_forget();
  EXPECT_EQ(padded("title", &queries, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(queries, 1);
}

}  // namespace
