// The database module on the CRM rig: configuration items and the clock
// configuration, server login, database open with its zones, default
// objects and the user's login.
#include <cstdlib>
#include <string>
#include <vector>

#include "client/crm_rig.h"
#include "client/oab/oab_db.h"
#include "client/oab/oab_glb.h"
#include "client/oab/oab_main.h"
#include "client/oab/oab_msg.h"
#include "client/oab/oab_rel.h"
#include "core/clk/clk_srv.h"
#include "core/cmn/cmn_alrt.h"
#include "core/clk/clk_tz.h"
#include "core/osl/osl_sys_cfg.h"
#include "core/osl/osl_time.h"
#include "core/utl/utl_col.h"
#include "store/dbs_db.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kSecPerHour = 3600;

// The module keeps its connection, caches, zones, timeout and driver name in process-wide state,
// so each test must leave them as it found them; TearDown does this by hand.
class oab_db_test : public crm_test {
 protected:
  void SetUp() override {
    crm_test::SetUp();
    set_secure_flag(false);
    ASSERT_EQ(oab_rel_init(), 0);
    clk_time_adjust_reset();
    // The store double accepts this password alone, which lets a test provoke a failed login with
    // another.
    adp_store::st().accepted_password = "secret";
  }
  void TearDown() override {
    clk_time_adjust_reset();
    // The clock keeps the server zone it read through the database module's
    // callback; later tests must not compute in this test's zone.
    clk_tz_reg_db_server_tz_proc(nullptr);
    // With the callback gone the clock cannot read a zone anew here. The one it kept is freed
    // before clk_tz_init() starts the clock's zones afresh.
    clk_ty_tz* kept = nullptr;
    if (clk_tz_get_server_tz(&kept) == 0) oab_db_free_time_zone(kept);
    clk_tz_init();
    clk_time_set_clock_mode(0, 0, 0);
    oab_db_cfg_inval_cache();
    oab_db_user_cfg_inval_cache();
    for (clk_ty_tz* z : {oab_db_master_tz(), oab_db_server_tz(), oab_db_client_tz()}) oab_db_free_time_zone(z);
    // The arguments point into args_, which dies with this fixture object, so they must be
    // withdrawn before the next test.
    osl_sys_set_cmd_args(0, nullptr);
    unsetenv("CLOCK_MODE");
    oab_db_set_timeout(-1);
    oab_db_set_driver_name("");
    // Tests set the connection to null or log in anew; the rig's own one is put back before the
    // base class tears down.
    oab_db_con_id = con();
    crm_test::TearDown();
  }
  static void item(long number, const std::string& name, const std::string& value, long integer = 0,
                   long refresh = 0) {
    row(S_CFG, number, {{2, name}, {3, refresh}, {4, integer}, {6, value}, {7, 0L}});
  }
  // A zone with daylight periods starting and ending on the given days.
  static void zone(long number, const std::string& name, long offset, const std::vector<long>& days = {}) {
    // Each day given starts a period of 100 days, so {100, 465} means 100 to 200 and 465 to 565.
    row(S_ZONE, number, {{1, name}, {3, offset}});
    // Period rows are numbered 11 onwards for zone 1 and 21 onwards for zone 2, which leaves room
    // for ten per zone.
    long n = number * 10;
    for (long d : days) {
      row(S_DAYLIGHT, ++n, {{1, clktime{d, 0}}, {2, clktime{d + 100, 0}}});
      fk(S_DAYLIGHT, n, "daylight2zone", number);
    }
  }
  // Changes the row through the store, past the module's item cache, so that a test can tell a
  // cached value from one read again.
  static void update_int(long number, long value) {
    dbs_ty_lobj* o = read(S_CFG, number);
    set_long(o, 4, value);
    EXPECT_EQ(dbs_obj_put(con(), o), 0);
    dbs_obj_free_local("test", o);
  }
  static long item_int(const char* name) {
    dbs_ty_lobj* o = nullptr;
    // The lookup succeeds and yields 0 for an item that does not exist, so the object pointer
    // decides, and -99 stands for missing.
    long value = -99;
    EXPECT_EQ(oab_db_get_config_item(name, &o, &value, nullptr, nullptr), 0);
    return o != nullptr ? value : -99;
  }
  static std::string text_global(long number) {
    char* text = nullptr;
    oab_glb_main_get_variable(number, OAB_GLB_TEXT, &text);
    // Keeps a null global apart from an empty one, which is what the logout test expects of a
    // wiped password.
    return text != nullptr ? text : "?";
  }
  // Process arguments for the login (kept alive by the fixture).
  void args(std::vector<std::string> list) {
    args_ = std::move(list);
    argv_.clear();
    // These are pointers into the strings of args_, so they are taken after the move, and args_
    // must not change afterwards.
    for (std::string& a : args_) argv_.push_back(a.data());
    osl_sys_set_cmd_args(static_cast<long>(argv_.size()), argv_.data());
  }
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

TEST_F(oab_db_test, ItemsAreFoundByNameInAnyCaseAndTheStoredNameIsNotWritten) {
  item(1, "Database Codepage", "cp1252");
  for (const char* name : {"Database Codepage", "DATABASE CODEPAGE", "database codepage"}) {
    dbs_ty_lobj* o = nullptr;
    const char* value = nullptr;
    ASSERT_EQ(oab_db_get_config_item(name, &o, nullptr, nullptr, &value), 0) << name;
    ASSERT_NE(o, nullptr) << name;
    EXPECT_STREQ(value, "cp1252");
  }
  // The outputs start with values that are neither null nor zero, to show that a missing item
  // returns status 0 and still clears every output asked for.
  dbs_ty_lobj* o = reinterpret_cast<dbs_ty_lobj*>(1);
  long integer = 5;
  const char* value = "x";
  ASSERT_EQ(oab_db_get_config_item("no such item", &o, &integer, nullptr, &value), 0);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(adp_mem::field_text({S_CFG, 1, 0}, 2), "Database Codepage");
  // No write reached the store, so matching in any case works without changing the row.
  EXPECT_EQ(calls("adp_obj_put_options"), 0);
}

TEST_F(oab_db_test, AnItemMarkedForRereadingShowsTheDatabasesValue) {
  item(1, "always fresh", "", 1, OAB_CFG_REREAD);
  item(2, "cached", "", 1);
  EXPECT_EQ(item_int("always fresh"), 1);
  EXPECT_EQ(item_int("cached"), 1);
  // Both rows now hold 2, but only the item marked for rereading shows it; the other keeps its
  // cached 1 until the cache is dropped below.
  update_int(1, 2);
  update_int(2, 2);
  EXPECT_EQ(item_int("ALWAYS FRESH"), 2);
  EXPECT_EQ(item_int("cached"), 1);
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(oab_db_get_config_item("always fresh", &o, nullptr, nullptr, nullptr), 0);
  long name = 0;
  dbs_fld_get(o, OAB_CFG_NAME, &name, nullptr);
  // The object handed out carries the name in upper case, even though the row is stored, and was
  // just asked for, in lower case.
  EXPECT_STREQ(reinterpret_cast<const char*>(name), "ALWAYS FRESH");
  ASSERT_EQ(oab_db_cfg_inval_cache(), 0);
  EXPECT_EQ(item_int("cached"), 2);
}

TEST_F(oab_db_test, UserItemsComeFromTheUsersRelatives) {
  row(S_USER, 1, {{1, std::string("ann")}});
  item(1, "Signature", "Ann");
  fk(S_CFG, 1, "config2user", 1);
  item(2, "Signature of others", "Bob");
  const char* value = nullptr;
  dbs_ty_lobj* o = nullptr;
  ASSERT_EQ(oab_db_get_user_config_item("signature", &o, nullptr, nullptr, &value), 0);
  EXPECT_EQ(o, nullptr);  // no user yet: an empty cache
  // The lookup without a user has left an empty cache behind; unless it is dropped, the user set
  // next would still have no items.
  ASSERT_EQ(oab_db_user_cfg_inval_cache(), 0);
  dbs_ty_lobj* user = read(S_USER, 1);
  ASSERT_EQ(oab_glb_main_set_variable(OAB_GLB_USER, OAB_GLB_OBJ, user), 0);
  // The global does not depend on this reference: the lookups that follow still find the user.
  dbs_obj_free_local("test", user);
  ASSERT_EQ(oab_db_get_user_config_item("SIGNATURE", &o, nullptr, nullptr, &value), 0);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(value, "Ann");
  // Item 2 exists but is not related to the user, so it is not found.
  ASSERT_EQ(oab_db_get_user_config_item("signature of others", &o, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(o, nullptr);
}

TEST_F(oab_db_test, ClockConfigurationFromEnvironmentThenItems) {
  // The environment wins over the item: the first row has both and gets mode 1. Names match in any
  // case, and an unknown name gives mode 0, as SERVER_CLOCK does. An update frequency alone also
  // sets mode 0; with none of the three the clock is left as it was.
  const struct {
    const char* env;   // null: not set
    const char* item;  // null: no item
    long frequency;    // item value, -1: no item
    bool set;
    long mode;
  } rows[] = {
      {"synchronized", "LOCAL_CLOCK", -1, true, 1},
      {nullptr, "local_clock", -1, true, 2},
      {nullptr, "SERVER_CLOCK", -1, true, 0},
      {nullptr, "anything", -1, true, 0},
      {nullptr, nullptr, 30, true, 0},
      {nullptr, nullptr, -1, false, 0},
  };
  for (const auto& r : rows) {
    // Every row starts with an empty cache and an empty store; otherwise an item of the previous
    // row could still answer.
    oab_db_cfg_inval_cache();
    adp_mem::reset();
    switch_database_on();
    if (r.env != nullptr) setenv("CLOCK_MODE", r.env, 1);
    else unsetenv("CLOCK_MODE");
    if (r.item != nullptr) item(1, "CLOCK_MODE", r.item);
    if (r.frequency >= 0) item(2, "CLOCK_UPDATE_FREQUENCY", "", r.frequency);
    // Recognizable settings made beforehand, so that the last row can show they were left
    // untouched.
    ASSERT_EQ(clk_time_set_clock_mode(2, 77, 88), 0);
    ASSERT_EQ(oab_db_clock_config(), 0);
    long mode = -1, interval = -1, tolerance = -1;
    clk_time_get_clock_mode(&mode, &interval, &tolerance);
    if (!r.set) {
      EXPECT_EQ(mode, 2);
      EXPECT_EQ(interval, 77);
      continue;
    }
    EXPECT_EQ(mode, r.mode) << (r.env ? r.env : "") << (r.item ? r.item : "");
  }
}

TEST_F(oab_db_test, ServerLoginReadsTheSchemaArgument) {
  // The argument wins over a revision asserted earlier, and a given 0 counts: with 5 asserted,
  // -schema=0 yields 0. Without an argument the earlier 7 stays, while an earlier 0 ends up as -1,
  // and no revision is announced.
  const struct {
    std::vector<std::string> argv;
    long db_revision;
    long expected;
    bool printed;
  } rows[] = {{{"prog", "-schema=0"}, 5, 0, true},
              {{"prog"}, 0, -1, false},
              {{"prog"}, 7, 7, true},
              {{"prog", "-schema=12"}, 0, 12, true}};
  for (const auto& r : rows) {
    args(r.argv);
    dbs_db_assert_schema_rev(nullptr, r.db_revision);
    oab_db_con_id = nullptr;
    long st = -1;
    // messages() returns the printed output, so the status has to leave the lambda through st.
    std::string out = messages([&] { st = oab_db_server_login("srv1", "ann", "secret", 0); });
    ASSERT_EQ(st, 0);
    EXPECT_NE(oab_db_con_id, nullptr);
    long asserted = -2;
    dbs_db_get_schema_rev(nullptr, &asserted);
    EXPECT_EQ(asserted, r.expected) << r.argv.back();
    EXPECT_EQ(out.find("Expecting database schema of") != std::string::npos, r.printed) << out;
    if (r.printed) {
      EXPECT_NE(out.find("Expecting database schema of " + std::to_string(r.expected) + "..."), std::string::npos);
    }
    EXPECT_EQ(text_global(44), "srv1");
  }
  // The asserted revision outlives the test; -1 is the value that the row without any expectation
  // ended with.
  dbs_db_assert_schema_rev(nullptr, -1);
}

TEST_F(oab_db_test, AFailedServerLoginLeavesNoConnection) {
  args({"prog"});
  oab_db_con_id = nullptr;
  EXPECT_NE(oab_db_server_login("srv1", "ann", "wrong", 0), 0);
  EXPECT_EQ(oab_db_con_id, nullptr);
  // A refused login never opened a connection, so none may be closed.
  EXPECT_EQ(calls("adp_db_close"), 0);
  // A logout wipes the password globals.
  ASSERT_EQ(oab_glb_main_set_variable(17, OAB_GLB_TEXT, "secret"), 0);
  ASSERT_EQ(oab_db_server_login("srv1", "ann", "secret", 0), 0);
  ASSERT_EQ(oab_db_server_logout(), 0);
  EXPECT_EQ(oab_db_con_id, nullptr);
  EXPECT_EQ(text_global(17), "");
  EXPECT_EQ(calls("adp_db_logout"), 1);
  EXPECT_EQ(oab_db_server_logout(), 0);  // no connection: nothing to do
  // The count stays at 1: the second logout did not reach the store.
  EXPECT_EQ(calls("adp_db_logout"), 1);
}

// The server login passes the timeout set before it and names the driver
// set before it; a driver name too long for its buffer is refused and the
// one set earlier stays. Setting the database driver reaches the store at
// once.
TEST_F(oab_db_test, ServerLoginTakesTheTimeoutAndDriverSetBeforeIt) {
  args({"prog"});
  ASSERT_EQ(oab_db_set_timeout(45), 0);
  EXPECT_EQ(oab_db_get_timeout(), 45);
  ASSERT_EQ(oab_db_set_driver_name("oracle"), 0);
  // A name of 256 characters is refused with status 1; the login below still names "oracle".
  EXPECT_EQ(oab_db_set_driver_name(std::string(256, 'x').c_str()), 1);
  oab_db_con_id = nullptr;
  ASSERT_EQ(oab_db_server_login("srv1", "ann", "secret", 0), 0);
  const auto logins = adp_double::calls_of("adp_db_login");
  ASSERT_FALSE(logins.empty());
  // The double records arguments as text, and the timeout is the fourth.
  EXPECT_EQ(logins.back().args.at(3), "45");
  auto drivers = adp_double::calls_of("adp_db_set_db_driver");
  ASSERT_FALSE(drivers.empty());
  EXPECT_EQ(drivers.back().args.at(0), "oracle");
  ASSERT_EQ(oab_db_set_db_driver("oledb"), 0);
  drivers = adp_double::calls_of("adp_db_set_db_driver");
  ASSERT_FALSE(drivers.empty());
  EXPECT_EQ(drivers.back().args.at(0), "oledb");
}

TEST_F(oab_db_test, UserLoginKeepsTheStoredSpellingOfTheLoginName) {
  // Lets the store match "ann" to the stored "ANN"; the login-name globals must then hold the
  // stored spelling, while the caller's string stays as it was.
  adp_mem::set_case_insensitive(true);
  row(S_USER, 1, {{1, std::string("ANN")}});
  row(S_WIPBIN, 3, {{1, std::string("default")}});
  fk(S_USER, 1, "user2wipbin", 3);
  row(S_EMPLOYEE, 4, {{1, std::string("Ann Employee")}});
  fk(S_USER, 1, "user2employee", 4);
  std::string login = "ann";
  long flag = 0;
  ASSERT_EQ(oab_db_user_login("crm", login.c_str(), "secret", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(login, "ann");
  EXPECT_EQ(text_global(2), "ANN");
  EXPECT_EQ(text_global(33), "ANN");
  EXPECT_EQ(text_global(17), "secret");
  EXPECT_EQ(text_global(18), "crm");
  obj_id id{};
  ASSERT_EQ(oab_glb_main_get_variable(OAB_GLB_USER_ID, OAB_GLB_OID, &id), 0);
  EXPECT_EQ(id.num, 1);
  ASSERT_EQ(oab_glb_main_get_variable(22, OAB_GLB_OID, &id), 0);
  EXPECT_EQ(id.num, 4);
  // Each of these globals gives out an object that the caller has to free.
  for (long number : {23L, 26L, 35L}) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(oab_glb_main_get_variable(number, OAB_GLB_OBJ, &o), 0);
    ASSERT_NE(o, nullptr) << number;
    dbs_obj_free_local("test", o);
  }
}

TEST_F(oab_db_test, TwoUsersWithOneLoginNameOrNoneFail) {
  row(S_USER, 1, {{1, std::string("ann")}});
  // Starts at 1 so that the failed login can be seen to clear it.
  long flag = 1;
  EXPECT_EQ(oab_db_user_login("crm", "nobody", "secret", &flag), OAB_NO_USER);
  EXPECT_EQ(flag, 0);
  row(S_USER, 2, {{1, std::string("ann")}});
  EXPECT_EQ(oab_db_user_login("crm", "ann", "secret", &flag), OAB_MANY_USERS);
  EXPECT_EQ(flag, 0);
  // Neither failure left a login name behind in the globals.
  EXPECT_EQ(text_global(2), "");
}

TEST_F(oab_db_test, DefaultObjectsAreCheckedByFlags) {
  dbs_ty_lobj* o = nullptr;
  EXPECT_EQ(oab_db_get_default(nullptr, S_SITE, 0, &o), 0);
  EXPECT_EQ(o, nullptr);
  // Empties the alerts so that the code read below comes from the next call alone.
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(oab_db_get_default(nullptr, S_SITE, 1, &o), OAB_NO_DEFAULT);
  std::string text;
  EXPECT_EQ(top_code(&text), OAB_NO_DEFAULT);
  EXPECT_NE(text.find("site"), std::string::npos) << text;
  // Field 7 marks the default: site 7 has it and site 8 has not, so one default remains and flags
  // 3 pass. Flag 1 makes a missing default an error, flag 2 makes several an error.
  row(S_SITE, 7, {{2, std::string("Main")}, {7, 1L}});
  row(S_SITE, 8, {{2, std::string("Other")}, {7, 0L}});
  ASSERT_EQ(oab_db_get_default(nullptr, S_SITE, 3, &o), 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(number_of(o), 7);
  dbs_obj_free_local("test", o);
  row(S_SITE, 9, {{2, std::string("Second")}, {7, 1L}});
  EXPECT_EQ(oab_db_get_default(nullptr, S_SITE, 2, &o), OAB_MANY_DEFAULTS);
  // An object comes back even with the error for several defaults, and it must be freed all the
  // same.
  ASSERT_NE(o, nullptr);
  dbs_obj_free_local("test", o);
}

class oab_db_open_test : public oab_db_test {
 protected:
  void SetUp() override {
    oab_db_test::SetUp();
    zone(1, "EST", -5 * kSecPerHour, {100, 465});
    zone(2, "GMT", 0);
  }
  // A difference other than zero makes the open treat the site as having several zones, which
  // requires a master zone. It is set in both the current and the stored settings.
  static void set_gmt_diff(long minutes) {
    adp_store::st().current.gmt_diff = minutes;
    adp_store::st().stored.gmt_diff = minutes;
  }
  static long shift_to_client() {
    clktime t{200000, 0};
    clk_time_adjust_to_client(&t);
    // Counts the day as well, because a shift may cross midnight: five hours back from day 200000
    // gives day 199999 at 19:00, which is -24 + 19 = -5 hours.
    return (t.day - 200000) * CLK_TICKS_PER_DAY + t.ticks;
  }
};

TEST_F(oab_db_open_test, SeveralZonesLoadMasterAndServerZones) {
  item(1, "Master Time Zone", "EST");
  item(2, "Server Time Zone", "GMT");
  set_gmt_diff(60);
  std::string why;
  // The comma expression lets top_code() fill the text before it is streamed; it is evaluated only
  // when the assertion fails.
  ASSERT_EQ(oab_db_dbase_open("crm"), 0) << (top_code(&why), why);
  EXPECT_NE(clk_time_mzone_diff_get(), 0);
  clk_ty_tz* master = oab_db_master_tz();
  EXPECT_STREQ(master->name, "EST");
  EXPECT_EQ(master->gmt_offset, -5 * kSecPerHour);
  ASSERT_NE(master->dl_starts, nullptr);
  EXPECT_EQ(master->dl_starts->count, 2);
  EXPECT_EQ(master->dl_ends->count, 2);
  EXPECT_STREQ(oab_db_server_tz()->name, "GMT");
  EXPECT_NE(shift_to_client(), 0);  // the clock converts between the two
}

TEST_F(oab_db_open_test, MissingOrUndefinedMasterZone) {
  set_gmt_diff(60);
  // Without the item the open fails with one code; with an item naming a zone that has no row it
  // fails with the next code, and the alert names that zone.
  EXPECT_EQ(oab_db_dbase_open("crm"), 0xe000c6);
  item(1, "Master Time Zone", "Atlantis");
  // The failed open may have cached the items as they were, so the new one needs a fresh cache.
  oab_db_cfg_inval_cache();
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(oab_db_dbase_open("crm"), 0xe000c7);
  std::string text;
  EXPECT_EQ(top_code(&text), 0xe000c7);
  EXPECT_NE(text.find("Atlantis"), std::string::npos) << text;
}

TEST_F(oab_db_open_test, OneZoneReadsTheDisplaySwitchAndTheCodePageInEitherCase) {
  for (const char* name : {"Database Codepage", "DATABASE CODEPAGE"}) {
    // Clears the recorded calls, so that exactly one code page call is expected in each round.
    adp_double::reset();
    adp_mem::reset();
    switch_database_on();
    adp_store::st().server_type = 1;  // the SQL Server family takes a code page
    item(1, name, "cp1252");
    item(2, "display_mstr_time_zone", "", 1);
    // Switched on beforehand, so that the 0 below can only come from the open reading the display
    // item.
    ASSERT_EQ(clk_time_set_adjust_client(1), 0);
    ASSERT_EQ(oab_db_dbase_open("crm"), 0) << name;
    EXPECT_EQ(clk_time_get_adjust_client(), 0);
    auto pages = adp_double::calls_of("adp_db_set_db_codepage");
    ASSERT_EQ(pages.size(), 1u) << name;
    EXPECT_EQ(pages[0].args[0], "cp1252");
  }
}

TEST_F(oab_db_open_test, TheSpecialServerTypeHandsTheMasterZoneAsTheServers) {
  adp_store::st().server_type = OAB_DB_SERVER_TYPE_SPECIAL;
  item(1, "Master Time Zone", "EST");
  ASSERT_EQ(oab_db_dbase_open("crm"), 0);
  EXPECT_STREQ(oab_db_master_tz()->name, "EST");
  EXPECT_EQ(oab_db_server_tz()->name, nullptr);  // never loaded on this path
  osl_ty_client_tz os{};
  // The expected shift is built from the machine's own zone, so the test holds in any: at one hour
  // east of GMT it is 1 + 5 = 6 hours. The probe day 200000 lies far outside the daylight periods
  // of EST.
  ASSERT_EQ(osl_time_get_client_tz(&os), 0);
  EXPECT_EQ(oab_db_client_tz()->gmt_offset, os.gmt_offset);
  // The clock converts between the master zone and the client's.
  EXPECT_EQ(shift_to_client(), (os.gmt_offset + 5 * kSecPerHour) * CLK_TICKS_PER_SEC);
  adp_store::st().server_type = 2;
}

TEST_F(oab_db_open_test, TheServerZoneOfOneZoneIsTheDefaultSitesZone) {
  // The zone is reached in three steps, from the site marked as default to its address and on to
  // that address's zone, so each link is needed.
  row(S_SITE, 7, {{2, std::string("Main")}, {7, 1L}});
  row(S_ADDRESS, 3, {{1, std::string("1 Main St")}});
  fk(S_SITE, 7, "site2address", 3);
  fk(S_ADDRESS, 3, "address2zone", 1);
  clk_ty_tz record{};
  ASSERT_EQ(oab_db_get_server_tz(&record), 0);
  EXPECT_STREQ(record.name, "EST");
  EXPECT_EQ(record.gmt_offset, -5 * kSecPerHour);
  EXPECT_EQ(record.dl_starts->count, 2);
  utl_ty_col* hours = nullptr;
  ASSERT_EQ(utl_col_make("test", 517, 1, 10, 0, 0, &hours), 0);
  // Gives one object for each daylight period. The column is freed with its objects, and the
  // record's own contents separately through oab_db_free_time_zone().
  ASSERT_EQ(oab_db_get_day_light_hr(&record, hours, 0), 0);
  EXPECT_EQ(hours->count, 2);
  dbs_obj_free_local_col(nullptr, hours);
  oab_db_free_time_zone(&record);
}

}  // namespace
