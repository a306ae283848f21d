// The client interface's conventions: argument checks with their alerts, the
// module's message texts, the alert calls and the small utilities.
#include <cstdio>
#include <string>

#include "client/cpi_fixture.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

class cpi_utl_test : public cpi_test {};

// The refusal of an address that is no live object, as the alert writes it.
std::string hex_object_text(const void* p) {
  // The address is written as hex digits without a 0x prefix, so a null would read '0'. The fixed
  // text is 22 characters and a 64-bit address adds at most 16, so 64 bytes are enough.
  char text[64];
  std::snprintf(text, sizeof text, "Object '%lx' is invalid.\n", reinterpret_cast<unsigned long>(p));
  return text;
}

TEST_F(cpi_utl_test, ChecksPassOrPushTheirRowWithTheParameter) {
  long dummy = 0;
  void* account = nullptr;
  // This object is made without a transaction state, so no rollback frees it and the test has to
  // do so itself after the table has run.
  ASSERT_EQ(cpi_obj_make("account", 0, &account), 0);
  // Only the id number decides whether an id counts as saved: this one has a type and a 7 in its
  // last word but is refused because the number is 0.
  const cpi_ty_objid unsaved{ACCOUNT, 0, 7};
  const cpi_ty_objid saved{ACCOUNT, 5, 0};
  // Each check is held as a function so that it runs inside the loop, after the alerts are
  // cleared. A parameter number of -1 means that none is given: a null object then yields the
  // object alert, while with parameter 2 it yields the parameter alert. A non-null pointer to no
  // object gets the object alert even with a number.
  struct row {
    const char* what;
    std::function<long()> check;
    long code;
    std::string text;
  } rows[] = {
      {"object", [&] { return cpi_utl_obj_check(account, 2, "obj"); }, 0, ""},
      {"a pointer to no object", [&] { return cpi_utl_obj_check(&dummy, 2, "obj"); }, CPI_ALRT_BAD_OBJECT,
       hex_object_text(&dummy)},
      {"null object, no parameter", [] { return cpi_utl_obj_check(nullptr, -1, "obj"); }, CPI_ALRT_BAD_OBJECT,
       "Object '0' is invalid.\n"},
      {"null object, parameter 2", [] { return cpi_utl_obj_check(nullptr, 2, "from_obj"); }, CPI_ALRT_BAD_PARAM,
       "Parameter number '2', 'from_obj' is invalid.\n"},
      {"saved id", [&] { return cpi_utl_objid_check(&saved, 3, "to_objid"); }, 0, ""},
      {"id number 0 with words 0 and 2 set", [&] { return cpi_utl_objid_check(&unsaved, 3, "to_objid"); },
       CPI_ALRT_BAD_PARAM, "Parameter number '3', 'to_objid' is invalid.\n"},
      {"null id, no parameter", [] { return cpi_utl_objid_check(nullptr, -1, "x"); }, CPI_ALRT_BAD_OBJID,
       "Object ID pointer '0' is invalid.\n"},
      {"wrong connection", [] { return cpi_utl_conid_check(conid() + 8); }, CPI_ALRT_BAD_CON_ID,
       "The given connection  ID '" + std::to_string(conid() + 8) + "' is not valid.\n"},
      {"right connection", [] { return cpi_utl_conid_check(conid()); }, 0, ""},
      {"type codes differ", [] { return cpi_utl_type_code_check(3, 4); }, CPI_ALRT_TYPE_CODE,
       "Input TYPE_CODE is 3 and expecting TYPE_CODE is 4.\n"},
      {"type codes equal", [] { return cpi_utl_type_code_check(4, 4); }, 0, ""},
      {"dead state, parameter 1", [] { return cpi_utl_state_check(12345, 1, "tstate"); }, CPI_ALRT_BAD_PARAM,
       "Parameter number '1', 'tstate' is invalid.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without the clear, a row that passes would still see the alert of the row before it. Passing
    // rows expect code 0 and an empty text, so a successful check must push nothing.
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(r.check(), r.code);
    EXPECT_EQ(top_code(), r.code);
    EXPECT_EQ(top_text(), r.text);
  }
  EXPECT_EQ(cpi_obj_free(account), 0);
}

// With -1 there is no parameter to name, so the code comes from the state layer. Its value is not
// fixed here: it must be non-zero, differ from the parameter alert and also be the top alert.
TEST_F(cpi_utl_test, AStateCheckWithoutParameterGivesTheStateLayersOwnCode) {
  long st = cpi_utl_state_check(0, -1, "tstate");
  EXPECT_NE(st, 0);
  EXPECT_NE(st, CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_code(), st);
  long s = state();
  EXPECT_EQ(cpi_utl_state_check(s, 1, "tstate"), 0);
  EXPECT_EQ(cpi_state_rollback(s), 0);
  long con = 0;
  cpi_utl_get_connection_id(&con);
  EXPECT_EQ(con, conid());
}

// The texts are fetched unformatted, so the placeholders are still in them. Formatting is checked
// separately by pushing an alert with two values.
TEST_F(cpi_utl_test, TheModulesMessagesAreRegisteredWithTheirTexts) {
  struct row {
    long code;
    const char* text;
  } rows[] = {
      {CPI_ALRT_BAD_PARAMS, "One or more parameters are not valid.\n"},
      {CPI_ALRT_CIRCULAR_MAP, "Circular traversal map for traversal map number '%ld' is invalid.\n"},
      {CPI_ALRT_NO_FIELD, "Field name '%s' does not exist for object type '%s'.\n"},
      {CPI_ALRT_NO_LOGIN, "The login name cannot be found. \n"},
  };
  for (const row& r : rows) {
    const char* text = nullptr;
    EXPECT_EQ(cpi_utl_get_msg(r.code, 0, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, r.text);
  }
  // cpi_alrt returns the code it pushes, so a caller can raise an alert and return it in one step.
  EXPECT_EQ(cpi_alrt(CPI_ALRT_BAD_PARENT, 3L, 1L), CPI_ALRT_BAD_PARENT);
  EXPECT_EQ(top_text(), "The parent index '3' for the traversal map number '1' is invalid.\n");
}

TEST_F(cpi_utl_test, PrintingTheTopAlertWritesItsTextVerbatim) {
  // The message contains a percent sign and a %s on purpose: if it were used as a format string on
  // its way in or out, the output would differ or read an argument that does not exist.
  cpi_alert_push_message("100% done, %s untouched");
  EXPECT_EQ(top_code(), CPI_ALRT_APP_ERROR);
  EXPECT_EQ(written([](FILE* f) { EXPECT_EQ(cpi_alert_print(f, 1), 0); }), "100% done, %s untouched");
  cpi_alrt(CPI_ALRT_BAD_STATE);
  // With 0 instead of 1, the older application message is printed along with the newest alert.
  std::string all = written([](FILE* f) { EXPECT_EQ(cpi_alert_print(f, 0), 0); });
  EXPECT_NE(all.find("100% done"), std::string::npos);
  EXPECT_NE(all.find("The input T-state is not valid."), std::string::npos);
  EXPECT_EQ(cpi_alert_clear(), 0);
  EXPECT_EQ(top_code(), 0);
}

TEST_F(cpi_utl_test, PushingAnyAlertHandsItsArgumentsOn) {
  // The values 4 and "maps" fill the message's two places in order; the caller's name does not
  // show up in the text.
  EXPECT_EQ(cpi_alert_push("caller", CPI_ALRT_BAD_PARAM, 2, 4L, "maps"), 0);
  EXPECT_EQ(top_code(), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '4', 'maps' is invalid.\n");
}

TEST_F(cpi_utl_test, CalendarAnswersForAnUnsavedIdAreYesWithoutAsking) {
  // The id number 0 marks the id as unsaved. The time text cannot be parsed, so a return of 0
  // shows that it was not looked at, and the call count at the end shows that no relation was
  // queried.
  const cpi_ty_objid unsaved{20, 0, 0};
  long flag = 0;
  EXPECT_EQ(cpi_utl_empl_available(&unsaved, 0, "not a time", &flag), 0);
  EXPECT_EQ(flag, 1);
  // Reset so that the second call has to set the flag itself and cannot pass on the first call's
  // answer.
  flag = 0;
  EXPECT_EQ(cpi_utl_site_in_business(&unsaved, "not a time", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(calls("adp_qry_relation"), 0);
}

TEST_F(cpi_utl_test, IdsAreCopiedWordByWord) {
  // The type word carries an extra bit besides the type number, and the copy must keep it rather
  // than reduce the word to the type.
  const cpi_ty_objid from{ACCOUNT | 0x40000, 99, 3};
  cpi_ty_objid to{};
  EXPECT_EQ(cpi_utl_id_assign(&from, &to), 0);
  EXPECT_EQ(to.type_word, ACCOUNT | 0x40000);
  EXPECT_EQ(to.id_number, 99);
  EXPECT_EQ(to.id_ext, 3);
  char bytes[4] = {1, 2, 3, 4};
  // The size is in bytes: 2 clears bytes[0] and bytes[1], and bytes[2] must still be 3.
  EXPECT_EQ(cpi_utl_zero(bytes, 2), 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 3);
}

TEST_F(cpi_utl_test, TheCurrentTimeIsTheServerClocksText) {
  // The call receives no length, so the buffer must have the size the interface prescribes.
  char text[CPI_TIME_TEXT_SIZE];
  ASSERT_EQ(cpi_utl_current_time(text), 0);
  clktime now{};
  ASSERT_EQ(cpi_utl_current_time_bin(&now), 0);
  clktime back{};
  ASSERT_EQ(clk_time_str_to_clk(text, &back), 0);
  // Text and binary time come from two separate calls, so the clock may have moved between them.
  // Comparing the day leaves room for that.
  EXPECT_EQ(back.day, now.day);
}

class cpi_utl_col_test : public cpi_utl_test {
 protected:
  void TearDown() override {
    // The collection is released before the base fixture is torn down. A test that never called
    // fill has none, hence the check.
    if (col_) dbs_obj_free_local_col(nullptr, col_);
    cpi_utl_test::TearDown();
  }
  // The asserts need a void function, and a failed one leaves fill but not the calling test. What
  // is pushed is the address of the object pointer, so each element is a pointer to an object and
  // not the object itself.
  void fill(std::initializer_list<const char*> names) {
    ASSERT_EQ(utl_col_make("t", 517, 4, 4, 0, 0, &col_), 0);
    for (const char* n : names) {
      void* o = nullptr;
      ASSERT_EQ(cpi_obj_make("contact", 0, &o), 0);
      ASSERT_EQ(cpi_obj_set_field(o, "name", n, 0), 0);
      ASSERT_EQ(utl_col_push(col_, &o, nullptr), 0);
    }
  }
  std::string names() {
    std::string all;
    long n = 0;
    utl_col_num(col_, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      utl_col_ith(col_, i, &e);
      // The element address leads to a stored object pointer, hence the cast to a double pointer
      // and the dereference. Every name is followed by a space, so the joined text ends in one.
      all += name_of(*static_cast<dbs_ty_lobj**>(e)) + " ";
    }
    return all;
  }
  utl_ty_col* col_ = nullptr;
};

TEST_F(cpi_utl_col_test, MatchAndSortGoByTheFieldOfTheFirstObjectsType) {
  fill({"cleo", "abe", "bea"});
  long index = 7;
  void* found = nullptr;
  // "abe" is the second element, so its index is 1. The match has to come before the sort, which
  // moves "abe" to index 0.
  EXPECT_EQ(cpi_utl_match_field_in_col(col_, "name", "abe", &index, &found), 0);
  EXPECT_EQ(index, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(name_of(cpi_obj_of(found)), "abe");
  EXPECT_EQ(cpi_utl_sort_col_by_field(col_, "name"), 0);
  EXPECT_EQ(names(), "abe bea cleo ");
}

TEST_F(cpi_utl_col_test, MatchingInAnEmptyCollectionFindsNothing) {
  fill({});
  long index = 7;
  // Both outputs start with values other than the expected ones, so the call must write -1 and
  // null itself. Finding nothing is a success, not an error.
  void* found = &index;
  EXPECT_EQ(cpi_utl_match_field_in_col(col_, "name", "abe", &index, &found), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(found, nullptr);
}

}  // namespace
