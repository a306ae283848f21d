// Dialect phrases, date texts of both dialects, the day-month-year text,
// the clock's adapter slots and the message list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_time.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "adapter/adp_db.h"
#include "core/clk/clk_seam.h"
#include "core/clk/clk_text.h"
#include "core/clk_fixture.h"
#include "core/loc/loc_str.h"
#include "platform/dataservice/ds_script.h"

namespace {

using P = KAdpDbOperation::str_type;
using N = KAdpDbOperation::long_type;

// Checks the two dialects first as bare operation objects without a connection, then the same
// conversions through the adapter's functions and the clock's slots, and at the end the message
// list. The adapter's functions take their dialect from the current connection, so there the
// driver given to connect decides which form of date text is read and written. A clktime is a day
// and a number of ticks, 300 to the second. Many tests preset it to {1, 1}, so that a refused
// conversion that wrote to it would be noticed.
class AdpTime : public adp_test {};

TEST_F(AdpTime, PhraseTableOfTheBaseAndTheDialects) {
  KAdpOraOperation ora(nullptr);
  KAdpMssqlOperation ms(nullptr);
  // Numbers without a value answer in different ways: text 63 is an empty string and long 13 is 0,
  // while long 10 is -1.
  EXPECT_STREQ(ora.GetDbSpecificStr(P(63)), "");
  EXPECT_EQ(ora.GetDbSpecificLong(N(13)), 0);
  EXPECT_EQ(ora.GetDbSpecificLong(N(10)), -1);
  EXPECT_STREQ(ora.GetDbSpecificStr(P(34)), "MM/DD/YYYY HH24:MI:SS");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(35)), "%m/%d/%Y %H:%M:%S");
  // SQL Server has no conversion mask in phrase 34, so its phrase 0 selects the time column bare,
  // where Oracle's wraps it in TO_CHAR with that same mask.
  EXPECT_STREQ(ms.GetDbSpecificStr(P(34)), "");
  EXPECT_STREQ(ms.GetDbSpecificStr(P(35)), "%Y-%m-%d %H:%M:%S");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(0)),
               "select TO_CHAR(time, 'MM/DD/YYYY HH24:MI:SS'), comments from adp_db_comments");
  EXPECT_STREQ(ms.GetDbSpecificStr(P(0)), "select time, comments from adp_db_comments");
  // Phrases the two dialects have in common; the second check keeps two empty strings from
  // counting as agreement.
  for (long i : {20L, 21L, 23L, 24L, 26L, 27L, 28L, 29L, 36L, 53L, 54L}) {
    EXPECT_STREQ(ora.GetDbSpecificStr(P(i)), ms.GetDbSpecificStr(P(i))) << i;
    EXPECT_STRNE(ora.GetDbSpecificStr(P(i)), "") << i;
  }
  EXPECT_STREQ(ora.GetDbSpecificStr(P(28)), "UPDATE %s SET dev = dev + 1, ");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(53)), "tta");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(37)), "");
  // Sets: 0..55 and 59; 56..58 and 60..62 are ignored; 37 is copied.
  ora.SetDbSpecificStr(P(56), "role");
  // The attempt to set phrase 56 did not reach the user group.
  EXPECT_STREQ(ora.GetUsrGroup(0), "orbisan_user");
  ora.SetDbSpecificStr(P(59), "P");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(59)), "P");
  std::string big(400, 'c');
  ora.SetDbSpecificStr(P(37), big.c_str());
  // Of the 400 characters 255 are kept: a long text is cut, not refused.
  EXPECT_EQ(std::strlen(ora.GetDbSpecificStr(P(37))), 255u);
  // Long 12 can be set; 13 is ignored and still reads 0.
  ora.SetDbSpecificLong(N(12), 8);
  EXPECT_EQ(ora.GetDbSpecificLong(N(12)), 8);
  ora.SetDbSpecificLong(N(13), 8);
  EXPECT_EQ(ora.GetDbSpecificLong(N(13)), 0);
}

TEST_F(AdpTime, AMessageOfAnotherErrorIsNoUniqueViolation) {
  KAdpOraOperation ora(nullptr);
  // An array rather than a literal, because the method takes a modifiable text; the last check
  // shows that it came back unchanged.
  char msg[] = "ORA-00060: deadlock detected while waiting for resource";
  long type = 0;
  char* columns = nullptr;
  char* index = nullptr;
  EXPECT_EQ(ora.ObjNotUniqueByMsg(msg, &type, &columns, &index), 0);
  // The call returns 0 although nothing matched, so the answer lies in the outputs: type -1, a
  // filler for the columns and an empty index name, none of them left null.
  EXPECT_EQ(type, -1);
  EXPECT_STREQ(columns, "unknow column");
  EXPECT_STREQ(index, "");
  EXPECT_STREQ(msg, "ORA-00060: deadlock detected while waiting for resource");
}

TEST_F(AdpTime, DdlFileIsTruncated) {
  {
    FILE* f = std::fopen("sql.ddl", "w");
    std::fputs("old text", f);
    std::fclose(f);
  }
  KAdpOraOperation ora(nullptr);
  FILE* f = nullptr;
  // The old text is gone as soon as the file is opened, before anything is written. The stream
  // then belongs to the caller, who closes it.
  EXPECT_EQ(ora.OpenDdlFile(&f), 0);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(file_text("sql.ddl"), "");
}

TEST_F(AdpTime, ClockTimeToTextBothDialects) {
  KAdpOraOperation ora(nullptr);
  KAdpMssqlOperation ms(nullptr);
  // The null day has a text of its own in both dialects, the first day of 1753; Oracle's form of
  // it has no leading zeros, unlike its other dates.
  const struct {
    clktime t;
    const char* oracle;
    const char* mssql;
  } rows[] = {
      {{CLK_NULL_DAY, 0}, "1/1/1753 00:00:00", "1753-01-01 00:00:00"},
      {clk_at(2004, 3, 5, 14, 7, 9), "03/05/2004 14:07:09", "2004-03-05 14:07:09"},
      {clk_at(2005, 3, 7), "03/07/2005 00:00:00", "2005-03-07 00:00:00"},
  };
  for (const auto& r : rows) {
    char out[CLK_TEXT_SIZE];
    EXPECT_EQ(ora.AdpTimeClkToStr(&r.t, out), 0);
    EXPECT_STREQ(out, r.oracle);
    EXPECT_EQ(ms.AdpTimeClkToStr(&r.t, out), 0);
    EXPECT_STREQ(out, r.mssql);
  }
}

TEST_F(AdpTime, TextToClockTimeBothDialects) {
  KAdpOraOperation ora(nullptr);
  KAdpMssqlOperation ms(nullptr);
  const clktime base = clk_at(2004, 3, 5, 14, 7, 9);
  // Fractions of a second become ticks of 1/300 and are cut, not rounded: .5 gives 150, .999 gives
  // 299 (from 299.7) and .000500 gives 0 (from 0.15). SQL Server also reads Oracle's form, but not
  // the other way round.
  const struct {
    const char* text;
    bool oracle_ok;
    long mssql_extra_ticks;  // -1: SQL Server refuses
  } rows[] = {
      {"03/05/2004 14:07:09", true, 0},
      {"2004-03-05 14:07:09", false, 0},
      {"2004-03-05 14:07:09.5", false, 150},
      {"2004-03-05 14:07:09.500000", false, 150},
      {"2004-03-05 14:07:09.000500", false, 0},
      {"2004-03-05 14:07:09.999", false, 299},
      {"2004-03", false, -1},
      {"garbage", false, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    char text[64];
    std::snprintf(text, sizeof text, "%s", r.text);
    clktime t{1, 1};
    cmn_alrt_clear(nullptr);
    long rc = ms.AdpTimeStrToClk(text, &t);
    EXPECT_STREQ(text, r.text);  // the caller's text is never changed
    // A negative tick count marks a text that SQL Server refuses; the preset day must then still
    // be 1.
    if (r.mssql_extra_ticks < 0) {
      EXPECT_EQ(rc, ADP_BAD_DATE_TEXT);
      EXPECT_EQ(core_alert_codes().back(), ADP_BAD_DATE_TEXT);
      EXPECT_EQ(t.day, 1);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(t.day, base.day);
      EXPECT_EQ(t.ticks, base.ticks + r.mssql_extra_ticks);
    }
    t = clktime{1, 1};
    rc = ora.AdpTimeStrToClk(text, &t);
    if (r.oracle_ok) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(t.day, base.day);
      EXPECT_EQ(t.ticks, base.ticks);
    } else {
      EXPECT_EQ(rc, ADP_BAD_DATE_TEXT);
    }
  }
  clktime t{1, 1};
  // A missing text is the null date for SQL Server and an error for Oracle.
  EXPECT_EQ(ms.AdpTimeStrToClk(nullptr, &t), 0);
  EXPECT_EQ(t.day, CLK_NULL_DAY);
  EXPECT_EQ(t.ticks, 0);
  EXPECT_EQ(ora.AdpTimeStrToClk(nullptr, &t), ADP_BAD_DATE_TEXT);
}

// The Oracle reader reads its own form "MM/DD/YYYY HH24:MI:SS" without the
// general clock reader: both must agree on every text, valid or not. A
// database's year is read as written (0001 is no 2001, 0150 no 2050), and
// a year before 1753 is refused like any date the CRM does not hold.
TEST_F(AdpTime, OracleDateTextsReadAsTheClockReaderReadsThem) {
  KAdpOraOperation ora(nullptr);
  // Reads a text both ways and compares the code, the time and the alerts. The clock reader goes
  // first and sets what is expected of the adapter.
  auto expect_same = [&](const char* text) {
    SCOPED_TRACE(text);
    clk_ty_cmp cmp{};
    clktime want{1, 1};
    cmn_alrt_clear(nullptr);
    // The year is looked at only if the text could be read. A readable date before 1753 counts as
    // refused here, although the clock reader accepts it.
    const bool readable = clk_time_clksstr_to_cmp(text, &cmp, CLK_STR_YEAR_AS_WRITTEN) == 0 && cmp.year >= 1753;
    // A readable text can still be refused by the second step, whose code is then the expected
    // one. For an unreadable text want keeps {1, 1}, so got has to stay untouched as well.
    const long want_rc = readable ? clk_time_cmp_to_time_adj(0, &cmp, &want) : ADP_BAD_DATE_TEXT;
    const std::vector<long> want_alerts = core_alert_codes();
    cmn_alrt_clear(nullptr);
    clktime got{1, 1};
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", text);
    EXPECT_EQ(ora.AdpTimeStrToClk(copy, &got), want_rc);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.ticks, want.ticks);
    std::vector<long> got_alerts = core_alert_codes();
    // For a refused text the adapter adds its own alert after those of the clock reader; it is
    // taken off so that the rest can be compared.
    if (!readable) got_alerts.pop_back();  // the reader's own refusal
    EXPECT_EQ(got_alerts, want_alerts);
  };
  // Most texts sit just beside a limit: 29 February in 1900 and 2100 against 2000 and 2400, hour
  // 24, minute and second 60, the days around the first and last years, a wrong separator, and one
  // character too few or too many.
  for (const char* text :
       {"03/05/2004 14:07:09", "02/29/2004 00:00:00", "02/29/1900 12:00:00", "02/29/2000 23:59:59",
        "12/31/4712 23:59:59", "01/01/4713 00:00:00", "01/01/1600 00:00:00", "12/31/1599 23:59:59",
        "01/01/0099 10:10:10", "01/01/0000 10:10:10", "00/10/2004 10:10:10", "13/01/2004 10:10:10",
        "04/31/2004 10:10:10", "04/00/2004 10:10:10", "03/05/2004 24:00:00", "03/05/2004 23:60:00",
        "03/05/2004 23:59:60", " 3/05/2004 14:07:09", "03/05/2004 14:07:09 ", "03/05/2004",
        "03-05-2004 14:07:09", "0a/05/2004 14:07:09", "03/05/20x4 14:07:09", "03/05/2004 14:07:0x",
        "03/05/2004T14:07:09", "03/05/2004 14.07.09", "03/05/2004 14:07:0", "03/05/2004 14:07", "03/05/2",
        "0", "02/30/2004 10:10:10", "02/29/2100 10:10:10", "02/29/2400 10:10:10", "12/31/0029 23:59:59",
        "06/15/0030 10:10:10", "06/15/0199 10:10:10", "06/15/0200 10:10:10", "06/15/1752 10:10:10",
        "01/01/0001 00:00:00", "06/15/0150 00:00:00", "01/01/1753 00:00:00", ""})
    expect_same(text);
  // Years the two-digit rule would move are refused, never read as 20xx.
  for (const char* text : {"01/01/0001 00:00:00", "06/15/0150 00:00:00", "12/31/0029 23:59:59", "01/01/0999 00:00:00"}) {
    clktime got{1, 1};
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", text);
    EXPECT_EQ(ora.AdpTimeStrToClk(copy, &got), ADP_BAD_DATE_TEXT) << text;
  }
  // Every fourth day of four centuries from 1754, each at another time of day.
  for (long day = -53000; day < -53000 + 4 * 36525; day += 4) {
    // The remainder of a negative day is negative in C++, so a whole day is added and the
    // remainder taken again. Day -53000 gives -4987000 at first and then 20933000 ticks, which is
    // 19:22:56 and a part of a second that the text drops.
    const clktime at{day, (day * 7919 % CLK_TICKS_PER_DAY + CLK_TICKS_PER_DAY) % CLK_TICKS_PER_DAY};
    clk_ty_cmp c{};
    ASSERT_EQ(clk_time_to_cmp_adj(0, &at, &c), 0);
    char text[128];
    // The month in the parts counts from 0, hence the + 1. The fixed widths produce the one form
    // that the Oracle reader accepts.
    std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld %02ld:%02ld:%02ld", c.month + 1, c.day, c.year, c.hour,
                  c.minute, c.second);
    expect_same(text);
    // Ends the run of 36525 dates at the first failure instead of reporting the same mistake for
    // each. A failure among the texts above ends it too.
    if (HasFailure()) break;
  }
}

TEST_F(AdpTime, ConversionsThroughTheCurrentConnection) {
  cmn_alrt_clear(nullptr);
  char out[CLK_TEXT_SIZE];
  clktime t = clk_at(2004, 1, 5);
  EXPECT_EQ(adp_time_clk_to_str(&t, out), ADP_BAD_CONN);  // no connection
  // A connection without a service is enough, because the conversion needs the dialect and no
  // server.
  connect("oledb", false);
  EXPECT_EQ(adp_time_clk_to_str(&t, out), 0);
  EXPECT_STREQ(out, "2004-01-05 00:00:00");
  clktime back{};
  EXPECT_EQ(adp_time_str_to_clk(out, &back), 0);
  EXPECT_EQ(back.day, t.day);
  // Texts such as "all" and the empty one pass unchanged. A date becomes a blank, the day without
  // a leading zero, the English month and the year; its time is dropped.
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"all", "all"}, {"", ""}, {"2004-01-05 00:00:00", " 5-Jan-2004"}, {"2004-12-31", " 31-Dec-2004"}};
  for (const auto& r : rows) {
    EXPECT_EQ(adp_time_sqr_str_convert(r.in, out), 0) << r.in;
    EXPECT_STREQ(out, r.out);
  }
}

TEST_F(AdpTime, TheClockReachesTheAdapterThroughItsSlots) {
  KAdpConnId* con = connect("oracle");
  ds_script::set_server_time(38051.5);  // 5 March 2004 12:00
  clktime t{};
  EXPECT_EQ(adp_time_get(&t), 0);
  EXPECT_EQ(t.day, clk_at(2004, 3, 5).day);
  EXPECT_EQ(t.ticks, 12 * 3600 * 300);
  // The clock's own function is called with Oracle's form; it reads it because the current
  // connection is an Oracle one.
  EXPECT_EQ(clk_time_sstr_to_clk("03/05/2004 12:00:00", &t), 0);
  EXPECT_EQ(t.ticks, 12 * 3600 * 300);
  char out[32];
  EXPECT_EQ(clk_time_sqr_str_convert("03/05/2004 12:00:00", out, sizeof out), 0);
  EXPECT_STREQ(out, " 5-Mar-2004");
  // The slot answers from the connection's header, so a value written there is seen at once.
  con->GetHeader()->gmt_diff = 7200;
  EXPECT_EQ(clk_seam_get()->db_get_gmt_diff(con), 7200);
  EXPECT_EQ(clk_seam_get()->db_get_conn(), con);
}

// The clock makes the connection it is asked about the adapter's current
// one; a connection the adapter does not list is refused and the current
// one stays.
TEST_F(AdpTime, TheClockSwitchesTheCurrentConnectionThroughItsSlot) {
  KAdpConnId* first = connect("oracle");
  KAdpConnId* second = connect("oracle");
  ASSERT_EQ(adp_db_get_conn(), second);
  EXPECT_EQ(clk_seam_get()->db_set_conn(first), 0);
  EXPECT_EQ(adp_db_get_conn(), first);
  EXPECT_EQ(clk_seam_get()->db_set_conn(second), 0);
  EXPECT_EQ(adp_db_get_conn(), second);
  // Built directly and not through connect, so the adapter's list does not hold it although its
  // driver is a known one.
  KAdpConnId stranger("oracle");
  EXPECT_EQ(clk_seam_get()->db_set_conn(&stranger), ADP_BAD_CONN);
  EXPECT_EQ(adp_db_get_conn(), second);
}

TEST_F(AdpTime, MessageListArgumentsAndFlags) {
  const loc_ty_slist* slot = loc_str_slot(ADP_SUBSYS);
  ASSERT_NE(slot, nullptr);
  // The ids 2000 to 2131 are the message numbers 0 to 131, which is why 132 is out of range
  // further down.
  EXPECT_EQ(slot->first_id, 2000);
  EXPECT_EQ(slot->last_id, 2131);
  const struct {
    long n, count, flag;
  } rows[] = {{0, 0, 0}, {2, 2, 0}, {9, 3, 0}, {22, 4, 0}, {54, 2, 0}, {89, 5, 0}, {96, 4, 0},
              {97, 1, 1}, {98, 1, 1}, {99, 1, 1}, {100, 0, 0}, {101, 0, 1}, {128, 3, 0}, {131, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(adp_str_nargs(r.n), r.count) << r.n;
    EXPECT_EQ(adp_str_flag(r.n), r.flag) << r.n;
    // The slot keeps two entries per message, the argument count at 2n and the flag at 2n + 1, and
    // they have to agree with the two functions.
    EXPECT_EQ(slot->args[2 * r.n], r.count) << r.n;
    EXPECT_EQ(slot->args[2 * r.n + 1], r.flag) << r.n;
  }
  EXPECT_EQ(adp_str_nargs(132), -1);
  // The compiled-in texts: none reads more arguments than its message is
  // given (a "%%" reads none), except the view's outer-join refusal, whose
  // text names both sides and their id fields and is pushed with all five.
  EXPECT_STREQ(adp_str_text(3), "The database header could not be read.\n");
  EXPECT_EQ(adp_str_text(-1), nullptr);
  EXPECT_EQ(adp_str_text(132), nullptr);
  for (long n = 0; n < 132; ++n) {
    const char* text = adp_str_text(n);
    // Not every number in the range has a text.
    if (text == nullptr) continue;
    long conversions = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '%') continue;
      // Steps over the second sign of "%%", which would otherwise be counted as a conversion.
      if (p[1] == '%') ++p;
      else ++conversions;
    }
    // A text may use fewer arguments than its message is given, but not more, as it would then
    // read values that were never passed. The subtraction turns the alert id into its number in
    // the list.
    EXPECT_LE(conversions, n == ADP_VIEW_MTM_OUTER - ADP_ALREADY_INIT ? 5 : adp_str_nargs(n)) << n << ": " << text;
  }
  // The unreachable server's text reads its three arguments whole.
  cmn_alrt_clear(nullptr);
  // The three arguments are joined without blanks, so the words before the name and the closing
  // quote mark are passed as arguments too.
  EXPECT_EQ(cmn_alrt_push(nullptr, nullptr, ADP_NO_SUCH_SERVER, 3, "Oracle Server, '", "crmsrv", "'"), 0);
  EXPECT_NE(core_alert_texts().back().find("Oracle Server, 'crmsrv'\n"), std::string::npos)
      << core_alert_texts().back();
}

}  // namespace
