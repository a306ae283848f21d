// Configuration items on the real stack: the system items' cache (names
// matched without regard to case, items re-read at each look-up, the cache
// dropped), the user's own items, the clock configuration from the
// environment and from items, and the time stamps of cached lists kept in
// items and written with a state's save.
#include <cstdlib>
#include <string>

#include "client/oab/oab_db.h"
#include "client/oab/oab_main_cache.h"
#include "client/ost/ost_state.h"
#include "client/svc/svc_session.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_time.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"

namespace {

// Checks configuration look-ups, clock settings, list time stamps, the print command and the cache
// registry against a live database. Tests change rows of table_config_itm by SQL and compare what
// the library shows before and after its cache is dropped. System and user items are dropped by
// separate calls, and a new login through relogin also reads settings afresh. Rows numbered from
// 100 are added by the tests themselves, while before_login puts back values in the lower rows.
// Environment variables belong to the whole process, so they are unset around the tests that use
// them.
const char* const kClockNames[] = {"CLOCK_MODE", "CLOCK_UPDATE_FREQUENCY", "CLOCK_DRIFT_TOLERANCE"};

class ConfigOnMariaDb : public svc::Services {
 protected:
  // Undoes the value changes of other tests, such as the 16 and 'after' left in row 1. The time
  // given to rows 6 to 8 must agree with the one the time stamp test builds by hand, 10:00 on 5
  // March 2004. Names are not restored here, so a test that renames a row has to put the name
  // back.
  std::string before_login() override {
    return "delete from table_config_itm where objid >= 100;\n"
           "update table_config_itm set i_value = 15, str_value = 'Support' where objid = 1;\n"
           "update table_config_itm set i_value = 5, str_value = 'before' where objid = 3;\n"
           "update table_config_itm set str_value = 'Olive O.' where objid = 4;\n"
           "update table_config_itm set last_mod_time = TO_DATE('03/05/2004 10:00:00', 'MM/DD/YYYY HH24:MI:SS') "
           "where objid in (6, 7, 8)";
  }
  void SetUp() override {
    // The login reads the clock settings, so variables inherited from the shell must be gone
    // before the base class sets up the session.
    for (const char* name : kClockNames) unsetenv(name);
    svc::Services::SetUp();
  }
  void TearDown() override {
    // Repeated here because a failed ASSERT leaves a test at once and would skip its own unsetenv
    // calls.
    for (const char* name : kClockNames) unsetenv(name);
    svc::Services::TearDown();
  }
  struct item {
    bool found = false;
    long integer = 0;
    std::string text5, text6;
  };
  // Copies the texts into strings, so the result stays usable after the cache that supplied the
  // pointers is dropped or re-read.
  static item system_item(const char* name) {
    item out;
    dbs_ty_lobj* o = nullptr;
    const char* t5 = nullptr;
    const char* t6 = nullptr;
    EXPECT_EQ(oab_db_get_config_item(name, &o, &out.integer, &t5, &t6), 0) << alerts();
    // A missing item is not an error: the status is 0 and the handle stays null, so found comes
    // from the handle.
    out.found = o != nullptr;
    // The marker keeps a null pointer distinguishable from an empty text.
    out.text5 = t5 != nullptr ? t5 : "<null>";
    out.text6 = t6 != nullptr ? t6 : "<null>";
    return out;
  }
  // Passes null for the fifth text, which is not wanted here, so text5 of the result stays empty.
  static item user_item(const char* name) {
    item out;
    dbs_ty_lobj* o = nullptr;
    const char* t6 = nullptr;
    EXPECT_EQ(oab_db_get_user_config_item(name, &o, &out.integer, nullptr, &t6), 0) << alerts();
    out.found = o != nullptr;
    out.text6 = t6 != nullptr ? t6 : "<null>";
    return out;
  }
};

TEST_F(ConfigOnMariaDb, SystemItemsAreFoundByNameWrittenInAnyCase) {
  const struct {
    const char* name;
    bool found;
    long integer;
    const char* text6;
  } cases[] = {
      {"Database Codepage", true, 0, "UTF-8"}, {"DATABASE CODEPAGE", true, 0, "UTF-8"},
      {"database codepage", true, 0, "UTF-8"}, {"Default Queue", true, 15, "Support"},
      {"Signature", false, 0, "<null>"},  // the user's own
      {"No Such Item", false, 0, "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    item got = system_item(c.name);
    EXPECT_EQ(got.found, c.found);
    EXPECT_EQ(got.integer, c.integer);
    EXPECT_EQ(got.text6, c.text6);
  }
  // The cache holds the system items, named in capitals, none written back.
  utl_ty_col* col = nullptr;
  ASSERT_EQ(oab_db_get_config_col(&col), 0) << alerts();
  ASSERT_NE(col, nullptr);
  // sql() ends each row with a semicolon, hence the one added to the count.
  EXPECT_EQ(std::to_string(col->count) + ";", sql("select count(*) from table_config_itm where scope < 4"));
  EXPECT_EQ(sql("select name from table_config_itm where objid = 2"), "Database Codepage;");
}

TEST_F(ConfigOnMariaDb, AnItemMarkedForReReadingShowsTheDatabaseOthersKeepTheCacheUntilItIsDropped) {
  // Both items are looked up before the update so that their old values are already held when the
  // rows change.
  EXPECT_EQ(system_item("Live Threshold").text6, "before");
  EXPECT_EQ(system_item("Default Queue").integer, 15);
  // One statement changes both rows, 15 to 16 and 5 to 6. The look-ups that follow then differ
  // only in whether the item is re-read: 6 for the live one, still 15 for the cached one.
  exec("update table_config_itm set i_value = i_value + 1, str_value = 'after' where objid in (1, 3)");
  item live = system_item("live threshold");
  EXPECT_EQ(live.integer, 6);
  EXPECT_EQ(live.text6, "after");
  item cached = system_item("Default Queue");
  EXPECT_EQ(cached.integer, 15);
  EXPECT_EQ(cached.text6, "Support");
  ASSERT_EQ(oab_db_cfg_inval_cache(), 0);
  ASSERT_EQ(oab_db_cfg_inval_cache(), 0);  // nothing left to free
  item fresh = system_item("Default Queue");
  EXPECT_EQ(fresh.integer, 16);
  EXPECT_EQ(fresh.text6, "after");
}

TEST_F(ConfigOnMariaDb, TheUsersOwnItemsComeThroughHisRelation) {
  // The user's look-up does not fall back to the system items: "Default Queue" exists there, yet
  // it is not found here.
  const struct {
    const char* name;
    bool found;
    long integer;
    const char* text6;
  } cases[] = {
      {"signature", true, 0, "Olive O."},
      {"HOME QUEUE", true, 3, "Field"},
      {"Default Queue", false, 0, "<null>"},  // a system item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    item got = user_item(c.name);
    EXPECT_EQ(got.found, c.found);
    EXPECT_EQ(got.integer, c.integer);
    EXPECT_EQ(got.text6, c.text6);
  }
  exec("update table_config_itm set str_value = 'O. Operator' where objid = 4");
  // The old text is expected: the user's items are cached too, and the new row shows once their
  // own cache has been dropped.
  EXPECT_EQ(user_item("Signature").text6, "Olive O.");
  ASSERT_EQ(oab_db_user_cfg_inval_cache(), 0);
  EXPECT_EQ(user_item("Signature").text6, "O. Operator");
}

TEST_F(ConfigOnMariaDb, TheClockTakesTheEnvironmentFirstAndTheItemsSecond) {
  struct clock_case {
    const char* name;
    const char* env_mode;  // null: unset
    const char* env_frequency;
    const char* item_mode;            // null: no item
    long item_frequency;              // < 0: no item
    long item_tolerance;              // < 0: no item
    // Each setting is resolved separately. In the third case the frequency 90 comes from the
    // environment, while the mode and the tolerance 7 come from items. SYNCHRONIZED in any case
    // gives mode 1 and LOCAL_CLOCK mode 2; an unknown text gives 0 for all three values.
    long mode, frequency, tolerance;  // -1: the clock is left as it was
  } cases[] = {
      {"environment over item, any case", "synchronized", nullptr, "LOCAL_CLOCK", 60, 5, 1, 60, 5},
      {"items only, the clock's own tolerance", nullptr, nullptr, "local_clock", 30, -1, 2, 30, CLK_SYNC_TOLERANCE},
      {"environment number over item", nullptr, "90", "Synchronized", 30, 7, 1, 90, 7},
      {"unknown mode text", nullptr, nullptr, "SUNDIAL", -1, -1, 0, 0, 0},
      {"no setting anywhere", nullptr, nullptr, nullptr, -1, -1, -1, -1, -1},
  };
  for (const clock_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of the previous case go first, or a case without an item would still find the old one.
    // Further statements bring their separator in front, so the script never ends in one.
    std::string script = "delete from table_config_itm where objid >= 100";
    if (c.item_mode != nullptr)
      script += std::string(";\ninsert into table_config_itm values(100, null, 'CLOCK_MODE', 2, 0, null, '") +
                c.item_mode + "', 0, null)";
    if (c.item_frequency >= 0)
      script += ";\ninsert into table_config_itm values(101, null, 'CLOCK_UPDATE_FREQUENCY', 2, " +
                std::to_string(c.item_frequency) + ", null, null, 0, null)";
    if (c.item_tolerance >= 0)
      script += ";\ninsert into table_config_itm values(102, null, 'CLOCK_DRIFT_TOLERANCE', 2, " +
                std::to_string(c.item_tolerance) + ", null, null, 0, null)";
    exec(script);
    // The items are held in the cache, so rows written just above would go unnoticed without this.
    ASSERT_EQ(oab_db_cfg_inval_cache(), 0);
    if (c.env_mode != nullptr) setenv("CLOCK_MODE", c.env_mode, 1);
    if (c.env_frequency != nullptr) setenv("CLOCK_UPDATE_FREQUENCY", c.env_frequency, 1);
    // The values 2, 11 and 22 are recognisable leftovers: the case with no setting must find them
    // untouched, and the others must replace them.
    ASSERT_EQ(clk_time_set_clock_mode(2, 11, 22), 0);  // what an earlier setting left
    EXPECT_EQ(oab_db_clock_config(), 0) << alerts();
    long mode = -9, frequency = -9, tolerance = -9;
    ASSERT_EQ(clk_time_get_clock_mode(&mode, &frequency, &tolerance), 0);
    if (c.mode < 0) {
      EXPECT_EQ(mode, 2);
      EXPECT_EQ(frequency, 11);
      EXPECT_EQ(tolerance, 22);
    } else {
      EXPECT_EQ(mode, c.mode);
      EXPECT_EQ(frequency, c.frequency);
      EXPECT_EQ(tolerance, c.tolerance);
    }
    // Done inside the loop because the next case may expect these variables to be unset.
    for (const char* name : kClockNames) unsetenv(name);
  }
  // The login reads them too.
  relogin(
      "delete from table_config_itm where objid >= 100;\n"
      "insert into table_config_itm values(100, null, 'CLOCK_MODE', 2, 0, null, 'LOCAL_CLOCK', 0, null);\n"
      "insert into table_config_itm values(101, null, 'CLOCK_UPDATE_FREQUENCY', 2, 45, null, null, 0, null)");
  long mode = -9, frequency = -9, tolerance = -9;
  ASSERT_EQ(clk_time_get_clock_mode(&mode, &frequency, &tolerance), 0);
  EXPECT_EQ(mode, 2);
  // The last case left the frequency at 11, so 45 can only have come from the items read at login.
  EXPECT_EQ(frequency, 45);
  exec("delete from table_config_itm where objid >= 100");
}

TEST_F(ConfigOnMariaDb, ListTimeStampsAreComparedAndWrittenWithAStatesSave) {
  // A clock time is a day and the ticks within it, at 300 ticks a second: 10 hours are 10 * 3600 *
  // 300 = 10,800,000 ticks.
  clktime stored{0, 10 * 3600 * 300};  // 10:00 on 5 March 2004, as the item holds it
  // Months count from 0 here, so 2 is March.
  ASSERT_TRUE(clk_time_day_of_date(2004, 2, 5, &stored.day));
  clktime other = stored;
  // One second later, the smallest step the database column can show.
  other.ticks += 300;
  const std::string before = sql("select last_mod_time from table_config_itm where objid = 6");
  // The second round runs after a new login, so the comparison must also work once the first
  // session's items are gone.
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session == 0 ? "first session" : "a later session of the process");
    long state = 0;
    ASSERT_EQ(oab_main_check_cache_time(nullptr, &stored, &state), 0) << alerts();
    EXPECT_EQ(state, OAB_CACHE_TIME_SAME);
    ASSERT_EQ(oab_main_check_cache_time(nullptr, &other, &state), 0) << alerts();
    EXPECT_EQ(state, OAB_CACHE_TIME_CHANGED);
    relogin("");
  }
  // A state's save stamps the popup list, and the user and application
  // lists when asked, with the server's time: a time between the server's
  // clock read before the save and read after it (on MariaDB "sysdate - 1"
  // is one second earlier, not one day).
  std::string saved_from = sql("select sysdate from dual");
  // The text goes into a TIMESTAMP literal below, where the separator would not parse.
  saved_from.pop_back();  // the row's ';'
  ost_ty_state* s = nullptr;
  ASSERT_EQ(ost_state_create("stamps", con(), 0, nullptr, nullptr, 0, &s), 0) << alerts();
  // The flags 1 and 0 ask for one of the two optional stamps. Rows 6 and 7 therefore get a new
  // time, and row 8 keeps the one from 2004, outside the window queried below.
  ASSERT_EQ(oab_main_update_cfg_items(s, 1, 0), 0) << alerts();
  // The stamps are written by this save, so the state must be saved before it is aborted.
  ASSERT_EQ(oab_main_state_save(s, 0), 0) << alerts();
  ost_state_abort(s, 0);
  EXPECT_EQ(sql("select objid from table_config_itm where last_mod_time >= TIMESTAMP '" + saved_from +
                "' and last_mod_time <= sysdate order by objid"),
            "6;7;")
      << sql("select objid, last_mod_time, sysdate from table_config_itm where objid in (6, 7, 8)");
  EXPECT_NE(sql("select last_mod_time from table_config_itm where objid = 6"), before);
  // The held item now carries the saved time: the stored one reads as changed.
  long state = 0;
  ASSERT_EQ(oab_main_check_cache_time(nullptr, &stored, &state), 0) << alerts();
  EXPECT_EQ(state, OAB_CACHE_TIME_CHANGED);
}

TEST_F(ConfigOnMariaDb, WithoutThePopupItemTheCacheTimeSaysSo) {
  // The rename is passed to relogin so that the new session loads its items without the popup
  // list's stamp.
  relogin("update table_config_itm set name = 'time stamp of nothing' where objid = 6");
  clktime any{};
  long state = 0;
  ASSERT_EQ(oab_main_get_cache_config(1, nullptr), 0) << alerts();
  ASSERT_EQ(oab_main_check_cache_time(nullptr, &any, &state), 0) << alerts();
  // The missing item is reported through the state value; the status of the call itself stays 0.
  EXPECT_EQ(state, OAB_CACHE_TIME_NO_ITEM);
  // The name has to be put back by hand, since before_login resets values and times but no names.
  exec("update table_config_itm set name = 'time stamp of popup list' where objid = 6");
}

TEST_F(ConfigOnMariaDb, ThePrintCommandComesFromTheEnvironmentThenFromItsItem) {
  // This variable is not among kClockNames, so neither SetUp nor TearDown clears it, and the first
  // case needs it unset.
  unsetenv("BRISK_PRINT");
  const struct {
    const char* env;   // null: unset
    const char* item;  // null: no item
    const char* command;
  } cases[] = {
      {nullptr, "/bin/sh -c true", "/bin/sh -c true"},
      {"/bin/cat -n", "/bin/sh -c true", "/bin/cat -n"},
      {"cat -n", "/bin/sh -c true", "/bin/sh -c true"},  // a bare name is no path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    exec(std::string("delete from table_config_itm where objid >= 100;\n") +
         "insert into table_config_itm values(100, null, 'BRISK_PRINT', 2, 0, null, '" + c.item + "', 0, null)");
    ASSERT_EQ(oab_db_cfg_inval_cache(), 0);
    if (c.env != nullptr) setenv("BRISK_PRINT", c.env, 1);
    // The filler text would survive the comparison below if the call returned 0 without writing a
    // command.
    char command[64] = "unchanged";
    EXPECT_EQ(oab_main_get_print_path(command, sizeof command), 0) << alerts();
    EXPECT_STREQ(command, c.command);
    unsetenv("BRISK_PRINT");
  }
}

long g_flushed[3];
// The data pointer carries an index into g_flushed, not an address. A flush in mode 0 adds 1 and a
// call in another mode adds 100, so one number holds both counts: 102 means two flushes and one
// termination.
long flush_proc(long mode, void* data) {
  long i = reinterpret_cast<long>(data);
  g_flushed[i] += mode == 0 ? 1 : 100;
  // The failure is limited to mode 0, so the third cache can still be terminated at logout.
  return i == 2 && mode == 0 ? 1 : 0;  // the third cache cannot be flushed
}

TEST_F(ConfigOnMariaDb, CachesRegisterOnceFlushBySelectorAndAreListed) {
  g_flushed[0] = g_flushed[1] = g_flushed[2] = 0;
  // Other caches may be registered already, so the test compares with this count instead of a
  // fixed number.
  const long before = oab_main_cache_count();
  ASSERT_EQ(oab_main_register_cache_cb("lists", 1, flush_proc, reinterpret_cast<void*>(0L)), 0);
  ASSERT_EQ(oab_main_register_cache_cb("again", 1, flush_proc, reinterpret_cast<void*>(0L)), 0);  // the same
  ASSERT_EQ(oab_main_register_cache_cb("zones", 2, flush_proc, reinterpret_cast<void*>(1L)), 0);
  // Three calls add two entries: "again" differs from "lists" in its name alone, and selector,
  // function and data decide what is the same.
  EXPECT_EQ(oab_main_cache_count(), before + 2);
  EXPECT_EQ(oab_main_flush_cache(1, OAB_CACHE_FLUSH_SELECTOR), 0) << alerts();
  EXPECT_EQ(oab_main_flush_cache(1, 2), 0) << alerts();  // another mode flushes none
  // Still 1 after both calls: the first flushed selector 1 once, and the second did nothing.
  EXPECT_EQ(g_flushed[0], 1);
  EXPECT_EQ(g_flushed[1], 0);
  const std::string listed = host::captured([](std::FILE* f) { oab_main_cache_dump_all(f); });
  EXPECT_NE(listed.find("OAB Cache Registration\n"), std::string::npos);
  EXPECT_NE(listed.find(") selector=2, data=0x1, installed by zones\n"), std::string::npos) << listed;
  // Registered only now, so that the selective flushes above run without a cache that fails.
  ASSERT_EQ(oab_main_register_cache_cb("broken", 3, flush_proc, reinterpret_cast<void*>(2L)), 0);
  // One failing cache makes the whole flush return an error, but the others are flushed too: the
  // first goes from 1 to 2, the second from 0 to 1.
  EXPECT_EQ(oab_main_flush_cache(0, OAB_CACHE_FLUSH_ALL), 0xE000AA);
  EXPECT_EQ(top_alert(), "Information could not be flushed from the database cache.\n");
  EXPECT_EQ(g_flushed[0], 2);  // every entry was visited
  EXPECT_EQ(g_flushed[1], 1);
  // The logout terminates every cache.
  relogin("");
  EXPECT_EQ(g_flushed[0], 102);
  EXPECT_EQ(g_flushed[1], 101);
  // The failed flush was meant to raise an alert, which should not linger after this test.
  cpi_alert_clear();
}

}  // namespace
