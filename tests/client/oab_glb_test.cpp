// The "oab" message list and the session globals.
#include <cstring>
#include <string>
#include <vector>

#include "client/client_fixture.h"
#include "client/oab/oab_glb.h"
#include "client/oab/oab_main.h"
#include "client/oab/oab_msg.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_val.h"
#include "core/utl/utl_col.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"

namespace {

// Starts the session globals on the rig's connection for each test and stops them afterwards.
class oab_glb_test : public client_test {
 protected:
  void SetUp() override {
    client_test::SetUp();
    // Set before the start so that the globals come up on this test's connection.
    oab_db_con_id = con();
    ASSERT_EQ(oab_glb_init(), 0);
  }
  void TearDown() override {
    dbs_ty_lobj* none = nullptr;
    // Object globals are emptied one by one before the stop, while the client and its store are
    // still up. An object is set by passing the pointer itself, so a null pointer is the value and
    // means no object.
    for (long n : {23L, 26L, 35L, 39L, 67L}) EXPECT_EQ(oab_glb_main_set_variable(n, OAB_GLB_OBJ, none), 0);
    // Must come before the base TearDown, which takes down the rig the globals were started on.
    EXPECT_EQ(oab_glb_main_term(), 0);
    client_test::TearDown();
  }
};

// The top alert's text, or "" when there is none; building a std::string from a null pointer is
// undefined, hence the check.
std::string top_text() {
  const char* text = nullptr;
  long code = 0;
  cmn_alrt_top(nullptr, &code, &text);
  return text != nullptr ? text : "";
}

// The collections the start makes (the dialog map's two, 13, 14 and the
// word global 27's) are the stop's to free: none is left held after it, and
// a new start makes them again (a login after a logout).
TEST_F(oab_glb_test, StopReleasesEveryCollectionTheStartMade) {
  // Each number is paired with the type code it has to be read by: 27 goes by the object code, the
  // others by the collection code.
  const struct {
    long number;
    long type;
  } made[] = {{OAB_GLB_DLG_KEYS, OAB_GLB_COL}, {OAB_GLB_DLG_VALUES, OAB_GLB_COL}, {13, OAB_GLB_COL},
              {14, OAB_GLB_COL}, {27, OAB_GLB_OBJ}};
  // The get must return 0 even after the stop: an empty global is a null pointer, not an error.
  // EXPECT is used because the lambda returns a value.
  auto held = [](long number, long type) {
    void* p = nullptr;
    EXPECT_EQ(oab_glb_main_get_variable(number, type, &p), 0) << number;
    return p;
  };
  for (const auto& m : made) EXPECT_NE(held(m.number, m.type), nullptr) << m.number;
  ASSERT_EQ(oab_glb_main_term(), 0);
  for (const auto& m : made) EXPECT_EQ(held(m.number, m.type), nullptr) << m.number;
  // Starting again proves the stop left a state that can be started, and it also leaves TearDown a
  // running session to stop.
  ASSERT_EQ(oab_glb_init(), 0);
  for (const auto& m : made) EXPECT_NE(held(m.number, m.type), nullptr) << m.number;
}

TEST_F(oab_glb_test, MessagesFormatTheirArgumentsAndKeepTheirWords) {
  oab_alrt("oab_obj_copy_data_fields", OAB_COPY_TYPES, "account", "contact");
  EXPECT_EQ(top_text(), "You cannot copy fields from one type (account) to another (contact).");
  cmn_alrt_clear(nullptr);
  // The argument itself contains %s and must come out untouched, which shows that an argument is
  // inserted as text and not read as a format again.
  oab_alrt("t", oab_code(72), "passed through %s unchanged");
  EXPECT_EQ(top_text(), "passed through %s unchanged");
  cmn_alrt_clear(nullptr);
  // oab_msg_text returns the stored words without formatting: message 200 still has its '%s' and
  // message 156 keeps both percent signs.
  const struct {
    long index;
    const char* text;
  } rows[] = {{0, "More than one relative was found on an object.\n"},
              {33, "Case Close"},
              {153, "Global variable ID requested does not exist.\n"},
              {156, "%Active Contract%"},
              {200, "Invalid restrictions (on '%s') set up for your privilege class. See your OrbisanCRM admin."},
              {370, "SFA Quote-Temporary"}};
  for (const auto& r : rows) EXPECT_STREQ(oab_msg_text(oab_code(r.index)), r.text) << r.index;
  // For these entries only the presence of some text is required, so their wording can change
  // without touching this test.
  for (long i : {182L, 187L, 251L, 263L, 267L, 347L}) EXPECT_STRNE(oab_msg_text(oab_code(i)), "") << i;
}

TEST_F(oab_glb_test, NumbersAndTypeCodesAreChecked) {
  // The number is checked before the type. Number 47 is unknown and gives OAB_GLB_ID whatever the
  // type; 16 exists, so asking for it as text gives OAB_GLB_TYPE, and asking for it as a long
  // succeeds.
  const struct {
    long number;
    long type;
    long expected;
  } rows[] = {{47, OAB_GLB_LONG, OAB_GLB_ID},   {81, OAB_GLB_LONG, OAB_GLB_ID},   {1, OAB_GLB_LONG, OAB_GLB_ID},
              {11, OAB_GLB_OID, OAB_GLB_ID},    {2, OAB_GLB_LONG, OAB_GLB_TYPE},  {16, OAB_GLB_TEXT, OAB_GLB_TYPE},
              {19, OAB_GLB_LONG, OAB_GLB_TYPE}, {16, OAB_GLB_LONG, 0},            {9, OAB_GLB_OID, 0}};
  for (const auto& r : rows) {
    // One zeroed buffer serves both calls, so a row that is accepted sets the global to the value
    // just read from it.
    obj_id buf{};
    EXPECT_EQ(oab_glb_main_get_variable(r.number, r.type, &buf), r.expected) << r.number;
    EXPECT_EQ(oab_glb_main_set_variable(r.number, r.type, &buf), r.expected) << r.number;
  }
  long n = 0;
  cmn_alrt_num(nullptr, &n);
  EXPECT_EQ(n, 0);  // returned, never pushed
}

TEST_F(oab_glb_test, StartValuesAndRoundTrips) {
  // The numbers of the time globals, 33 in all: nine listed here, 50 to 66 and 72 to 78. The gaps
  // matter, as 38 below shows.
  std::vector<long> clocks{19, 20, 21, 37, 40, 41, 46, 48, 80};
  for (long n = 50; n <= 66; ++n) clocks.push_back(n);
  for (long n = 72; n <= 78; ++n) clocks.push_back(n);
  for (long n : clocks) {
    // Starts at {1, 1} so that a get that writes nothing is not mistaken for a null time.
    clktime t{1, 1};
    ASSERT_EQ(oab_glb_main_get_variable(n, OAB_GLB_TIME, &t), 0) << n;
    EXPECT_TRUE(clk_time_is_null(t)) << n;
  }
  clktime t0{};
  // 38 is a global, but not a time, so the refusal is about the type and not the number.
  EXPECT_EQ(oab_glb_main_get_variable(38, OAB_GLB_TIME, &t0), OAB_GLB_TYPE);
  clktime t{5, 77};
  // Times, object ids and longs are set through the address of the value, unlike objects and
  // texts, which are passed as the pointer itself.
  ASSERT_EQ(oab_glb_main_set_variable(50, OAB_GLB_TIME, &t), 0);
  clktime back{};
  ASSERT_EQ(oab_glb_main_get_variable(50, OAB_GLB_TIME, &back), 0);
  EXPECT_EQ(back.day, 5);
  EXPECT_EQ(back.ticks, 77);
  obj_id id{20, 7, 0};
  ASSERT_EQ(oab_glb_main_set_variable(22, OAB_GLB_OID, &id), 0);
  obj_id id_back{};
  ASSERT_EQ(oab_glb_main_get_variable(22, OAB_GLB_OID, &id_back), 0);
  EXPECT_EQ(id_back.num, 7);
  long flag = 1;
  ASSERT_EQ(oab_glb_main_set_variable(32, OAB_GLB_LONG, &flag), 0);
  long flag_back = 0;
  ASSERT_EQ(oab_glb_main_get_variable(32, OAB_GLB_LONG, &flag_back), 0);
  EXPECT_EQ(flag_back, 1);
  utl_ty_col* col = nullptr;
  ASSERT_EQ(oab_glb_main_get_variable(13, OAB_GLB_COL, &col), 0);
  EXPECT_NE(col, nullptr);
  // 13 is made by the start, while 28 is a collection global that stays null until set. Since col
  // still holds 13's pointer, the null that follows must have been written by this call.
  ASSERT_EQ(oab_glb_main_get_variable(28, OAB_GLB_COL, &col), 0);
  EXPECT_EQ(col, nullptr);
}

TEST_F(oab_glb_test, TextGlobalsKeep127Characters) {
  std::string login(200, 'x');
  // Marks the last character that may survive: 200 characters are cut to 127, indexes 0 to 126, so
  // the y must be the final one.
  login[126] = 'y';
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_LOGIN, OAB_GLB_TEXT, login.c_str()), 0);
  char* buf = nullptr;
  // The get hands out the global's own buffer, not a copy, so the caller must neither free it nor
  // write more than 127 characters and a terminator.
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_LOGIN, OAB_GLB_TEXT, &buf), 0);
  ASSERT_EQ(std::strlen(buf), 127u);
  EXPECT_EQ(buf[126], 'y');
  char* other = nullptr;
  ASSERT_EQ(oab_glb_main_get_variable(33, OAB_GLB_TEXT, &other), 0);
  EXPECT_STREQ(other, "");  // the buffers are apart
  // Written through the pointer without any set call; the next get must see it.
  std::strcpy(buf, "written in place");
  char* again = nullptr;
  oab_glb_main_get_variable(OAB_GLB_LOGIN, OAB_GLB_TEXT, &again);
  EXPECT_STREQ(again, "written in place");
}

TEST_F(oab_glb_test, ObjectGlobalsHandOutCopiesAndTellTheStore) {
  seed(ACCOUNT, 3, "Acme");
  dbs_ty_lobj* user = read(ACCOUNT, 3);
  ASSERT_NE(user, nullptr);
  // The set keeps its own copy: the rename on the next line changes only the caller's object, and
  // later gets still read "Acme".
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_USER, OAB_GLB_OBJ, user), 0);
  set_name(user, "changed after set");
  dbs_ty_lobj* a = nullptr;
  dbs_ty_lobj* b = nullptr;
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_USER, 0, &a), 0);  // type code not checked
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_USER, OAB_GLB_OBJ, &b), 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each get makes a fresh copy, so renaming one does not reach the other.
  EXPECT_NE(a, b);
  EXPECT_EQ(name_of(a), "Acme");
  set_name(a, "only a");
  EXPECT_EQ(name_of(b), "Acme");
  // Setting the user also passes an object to the store as its global 1. The value is a pointer
  // held in an integer, so it has to be cast back before its name can be read.
  cmn_ty_value told{};
  ASSERT_EQ(dbs_main_get_global(1, &told), 0);
  EXPECT_EQ(told.type, 634);
  ASSERT_NE(told.value, 0);
  EXPECT_EQ(name_of(reinterpret_cast<dbs_ty_lobj*>(told.value)), "Acme");
  // Copies from a get belong to the caller, and so does the object that was passed to the set; all
  // three are freed here. The store's object is not the test's to free.
  dbs_obj_free_local("t", a);
  dbs_obj_free_local("t", b);
  dbs_obj_free_local("t", user);
  dbs_ty_lobj* none = nullptr;
  // Setting null empties both places: the store's global 1 becomes 0 and the next get returns a
  // null object with status 0.
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_USER, OAB_GLB_OBJ, none), 0);
  ASSERT_EQ(dbs_main_get_global(1, &told), 0);
  EXPECT_EQ(told.value, 0);
  dbs_ty_lobj* holder = user;
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_USER, OAB_GLB_OBJ, &holder), 0);
  EXPECT_EQ(holder, nullptr);
}

TEST_F(oab_glb_test, DialogMapReplacesInPlace) {
  // Starts at -1 because a dialog without an entry is no error; the lookup returns 0 and stores 0.
  long v = -1;
  ASSERT_EQ(oab_glb_find_dlg_inst_id(4, &v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(oab_glb_set_dlg_inst_id(4, 40), 0);
  ASSERT_EQ(oab_glb_set_dlg_inst_id(5, 50), 0);
  // The second value for dialog 4 takes the place of 40, and dialog 5 keeps its own.
  ASSERT_EQ(oab_glb_set_dlg_inst_id(4, 41), 0);
  oab_glb_find_dlg_inst_id(4, &v);
  EXPECT_EQ(v, 41);
  oab_glb_find_dlg_inst_id(5, &v);
  EXPECT_EQ(v, 50);
  utl_ty_col* keys = nullptr;
  oab_glb_main_get_variable(OAB_GLB_DLG_KEYS, OAB_GLB_COL, &keys);
  // Three sets on two dialogs leave two keys; an appended duplicate would make it 3.
  EXPECT_EQ(keys->count, 2);
}

TEST_F(oab_glb_test, SharedQueueAndAlternateUser) {
  long shared = 0;
  ASSERT_EQ(oab_glb_current_q_is_shared(&shared), 0);
  EXPECT_EQ(shared, 1);  // no queue
  obj_id q = seed(ACCOUNT, 8, "queue", 1);  // field 2 (size) holds the shared flag
  // The only case that gives 0: the row exists and its flag is 0. Here shared still holds 1 from
  // the call before, so the 0 must have been written.
  obj_id q2 = seed(ACCOUNT, 9, "private", 0);
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_QUEUE, OAB_GLB_OID, &q), 0);
  ASSERT_EQ(oab_glb_current_q_is_shared(&shared), 0);
  EXPECT_EQ(shared, 1);
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_QUEUE, OAB_GLB_OID, &q2), 0);
  ASSERT_EQ(oab_glb_current_q_is_shared(&shared), 0);
  EXPECT_EQ(shared, 0);
  // Number 99 was not seeded. A queue that cannot be read counts as shared, just like no queue,
  // and the call still returns 0.
  obj_id missing{ACCOUNT, 99, 0};
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_QUEUE, OAB_GLB_OID, &missing), 0);
  ASSERT_EQ(oab_glb_current_q_is_shared(&shared), 0);
  EXPECT_EQ(shared, 1);
}

}  // namespace
