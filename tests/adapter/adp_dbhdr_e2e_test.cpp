// The database header's helpers on the run's MariaDB server through the
// Oracle-dialect service: flags added to the stored row, the revision
// conversion step by step, the initial values of a new header as stored,
// the open database checked by name, the change-row texts of single
// fields, the connection's information and properties, and the texts handed
// between client and server. Results are read back with plain SQL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adapter/adp_cfg.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_loc.h"
#include "adapter/adp_main.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_time.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/core_fixture.h"

namespace {

// These numbers tell adp_db_get_field_detail how to read the value behind its pointer, here a
// clktime and a float.
constexpr long kTimeType = 609;
constexpr long kFloatType = 514;

class AdpDbHdrE2e : public adp_ora_open_test {
 protected:
  // The argument is pasted into the SELECT as it stands, so an expression such as date_format(...)
  // works as well as a column name.
  std::string header(const std::string& column) { return value("select " + column + " from adp_db_header"); }
  // Clock time of a date text (month/day/year hour:minute:second).
  static clktime at(const char* text) {
    clktime t{};
    EXPECT_EQ(adp_time_str_to_clk(text, &t), 0) << text;
    return t;
  }
};

// The rows build on one another and cannot be reordered. The stored 2 with 0x40 gives 66; adding
// 0x2 changes nothing because 66 already has that bit; 0x101 is 257 and shares no bit with 66,
// which gives 323.
TEST_F(AdpDbHdrE2e, FlagBitsAreAddedToTheStoredHeaderAndTheConfiguration) {
  ASSERT_EQ(header("flags"), "2");
  const struct {
    long bits;
    const char* stored;
  } rows[] = {{0x40, "66"}, {0x2, "66"}, {0x101, "323"}};
  for (const auto& r : rows) {
    // An empty header is passed each time, so the earlier bits in the result cannot have come from
    // the caller. The call fills it in, and it must then agree with both the row and the property.
    adp_db_dhead h{};
    ASSERT_EQ(adp_db_set_header_flags(con_, &h, r.bits), 0) << r.bits;
    EXPECT_EQ(header("flags"), r.stored) << r.bits;
    EXPECT_EQ(std::to_string(h.flags), r.stored);
    long prop = 0;
    ASSERT_EQ(adp_main_get_conn_prop_long(adp_cfg::kHeaderFlags, &prop), 0);
    EXPECT_EQ(prop, h.flags);
  }
  // The rest of the row is written back as it was read.
  EXPECT_EQ(header("db_rev"), "15");
  EXPECT_EQ(header("cust_schema_rev"), "c1");
  EXPECT_EQ(header("date_format(create_date, '%Y-%m-%d %H:%i:%s')"), "2004-03-05 14:07:09");
}

// Starting at revision 3 with target 5 makes two steps, each announced by its own line, and both
// the caller's header and the stored row end at 5.
TEST_F(AdpDbHdrE2e, ConversionStepsTheRevisionOneAtATime) {
  ASSERT_TRUE(db_.run("update adp_db_header set db_rev = 3;"));
  adp_db_dhead h{};
  ASSERT_EQ(adp_db_get_header(con_, &h), 0);
  core_msg_capture out;
  ASSERT_TRUE(out.start());
  ASSERT_EQ(adp_db_convert_db(con_, "crm", &h, 5), 0);
  EXPECT_EQ(out.text(),
            "Converting database 'crm' to database revision 4\n"
            "Converting database 'crm' to database revision 5\n");
  out.stop();
  EXPECT_EQ(h.db_rev, 5);
  EXPECT_EQ(header("db_rev"), "5");
  // At or above the target nothing is written.
  ASSERT_EQ(adp_db_convert_db(con_, "crm", &h, 2), 0);
  EXPECT_EQ(header("db_rev"), "5");
  // Targets outside 0 to 9 are refused with the target.
  for (long target : {10L, -1L}) {
    // Without this, the text searched for the second target could still be the alert of the first.
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(adp_db_convert_db(con_, "crm", &h, target), ADP_BAD_DB_REV) << target;
    EXPECT_NE(core_top_alert_text().find(std::to_string(target)), std::string::npos) << core_top_alert_text();
    EXPECT_EQ(header("db_rev"), "5");
  }
}

TEST_F(AdpDbHdrE2e, ANewHeaderIsStoredWithItsInitialDatesAndFlags) {
  // This is the connection's own header, which is why the changes made by adp_db_init_header(con_)
  // can be seen through h. The non-zero values are there to show what each call clears.
  adp_db_dhead* h = con_->GetHeader();
  h->flags = 0x30042;
  h->gmt_diff = 3600;
  const clktime made = at("06/30/2021 08:15:00");
  ASSERT_EQ(adp_db_header_init(h, &made, nullptr), 0);
  // The first call keeps part of the flags: of 0x30042 the bits 0x30000 remain and 0x42 is
  // dropped. The second call clears the rest.
  EXPECT_EQ(h->flags, 0x30000);
  ASSERT_EQ(adp_db_init_header(con_), 0);
  EXPECT_EQ(h->flags, 0);
  EXPECT_EQ(h->gmt_diff, 0);
  ASSERT_EQ(adp_db_set_init_dates(con_, &made), 0);
  // The stored row is compared only after this write, which follows the dates because it writes
  // the header as it stands.
  ASSERT_EQ(adp_db_put_header(con_, h), 0);
  const char* when = "date_format(%s, '%Y-%m-%d %H:%i:%s')";
  // The creation, modification and schema dates take the time given, while the two backups and
  // up_since get the fixed date 1900-01-01.
  const struct {
    const char* column;
    const char* stored;
  } rows[] = {{"create_date", "2021-06-30 08:15:00"},     {"last_modify", "2021-06-30 08:15:00"},
              {"orbisan_schema_date", "2021-06-30 08:15:00"}, {"cust_schema_date", "2021-06-30 08:15:00"},
              {"last_full_backup", "1900-01-01 00:00:00"}, {"last_incr_backup", "1900-01-01 00:00:00"},
              {"up_since", "1900-01-01 00:00:00"}};
  for (const auto& r : rows) {
    std::string column = when;
    // The column is put in by a text replacement because the pattern also holds %Y, %m and the
    // like, which a printf-style call would take for its own conversions.
    column.replace(column.find("%s"), 2, r.column);
    EXPECT_EQ(header(column), r.stored) << r.column;
  }
  EXPECT_EQ(header("flags"), "0");
  // The GMT difference is not written.
  EXPECT_EQ(header("gmt_diff"), "0");
}

TEST_F(AdpDbHdrE2e, OnlyTheOpenDatabaseIsKnownByName) {
  const struct {
    const char* name;
    char exists;
  } rows[] = {{"crm", 1}, {"CRM", 1}, {"crm2", 0}, {"", 0}};
  for (const auto& r : rows) {
    // The value 9 is neither answer, so a call that returned success without setting the result
    // would be noticed.
    char found = 9;
    ASSERT_EQ(adp_db_exist(con_, r.name, &found), 0) << r.name;
    EXPECT_EQ(found, r.exists) << r.name;
  }
  // Case is ignored here too: "Crm" matches the open database "crm".
  EXPECT_EQ(adp_db_check(con_, "Crm"), 0);
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_db_check(con_, "sales"), ADP_NO_SUCH_DB);
  EXPECT_NE(core_top_alert_text().find("sales"), std::string::npos) << core_top_alert_text();
  // Closing forgets the name; the header row stays.
  ASSERT_EQ(adp_db_close(con_), 0);
  char found = 9;
  ASSERT_EQ(adp_db_exist(con_, "crm", &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(header("db_name"), "crm");
  // A connection that is not listed is refused.
  KAdpConnId* stray = reinterpret_cast<KAdpConnId*>(&found);
  EXPECT_EQ(adp_db_exist(stray, "crm", &found), ADP_BAD_CONN);
  EXPECT_EQ(adp_db_close(stray), ADP_BAD_CONN);
}

TEST_F(AdpDbHdrE2e, EachFieldGivesItsValueTextAndLength) {
  const clktime t = at("03/05/2004 14:07:09");
  const char* text = "Hello";
  const char* empty = "";
  const long number = -42;
  const float ratio = 0.5f;
  // Each value is passed by address, so a text is given as the address of its char pointer. The
  // length is itself a text that counts the characters produced: "2004-03-05 14:07:09" gives "19"
  // and "-42" gives "3". A float yields length "0" and no text.
  const struct {
    const void* value;
    long type;
    const char* length;
    const char* text;
  } rows[] = {{&t, kTimeType, "19", "2004-03-05 14:07:09"},
              {&text, CMN_TYP_CHAR_P, "5", "Hello"},
              {&empty, CMN_TYP_CHAR_P, "0", ""},
              {&number, CMN_TYP_LONG, "3", "-42"},
              {&ratio, kFloatType, "0", ""}};
  for (const auto& r : rows) {
    // Both buffers start as "x" so that an empty result must really have been written.
    char length[32] = "x", value[128] = "x";
    ASSERT_EQ(adp_db_get_field_detail(r.value, r.type, length, value), 0) << r.type;
    EXPECT_STREQ(length, r.length) << r.type;
    EXPECT_STREQ(value, r.text) << r.type;
  }
}

TEST_F(AdpDbHdrE2e, InformationOfTheConnectionIsReadAndChanged) {
  const char* login = nullptr;
  const char* password = nullptr;
  const char* server = nullptr;
  adp_db_dhead* h = nullptr;
  ASSERT_EQ(adp_db_info_get(con_, &h, &login, &password, &server), 0);
  EXPECT_EQ(h, con_->GetHeader());
  EXPECT_STREQ(login, "root");
  EXPECT_STREQ(server, db_.socket().c_str());
  // Each part only when given.
  ASSERT_EQ(adp_db_info_set(con_, "crm_b", "scott", nullptr, nullptr), 0);
  ASSERT_EQ(adp_db_info_get(con_, nullptr, &login, &password, &server), 0);
  EXPECT_STREQ(login, "scott");
  EXPECT_STREQ(server, db_.socket().c_str());
  EXPECT_STREQ(con_->GetHeader()->db_name, "crm_b");
  ASSERT_EQ(adp_db_info_set(con_, nullptr, nullptr, "tiger", "elsewhere"), 0);
  ASSERT_EQ(adp_db_info_get(con_, nullptr, nullptr, &password, &server), 0);
  EXPECT_STREQ(password, "tiger");
  EXPECT_STREQ(server, "elsewhere");
  EXPECT_STREQ(con_->GetHeader()->db_name, "crm_b");
  const char* user = nullptr;
  ASSERT_EQ(adp_db_cid_user(con_, &user), 0);
  EXPECT_STREQ(user, "scott");
  // A missing connection is no error here; the call succeeds and sets the user to null.
  ASSERT_EQ(adp_db_cid_user(nullptr, &user), 0);
  EXPECT_EQ(user, nullptr);
  ASSERT_EQ(adp_db_assert_revs(con_, 14, 60), 0);
  // Index 0 holds the first revision passed and index 1 the second.
  EXPECT_EQ(con_->GetRevision(0), 14);
  EXPECT_EQ(con_->GetRevision(1), 60);
}

// The adp_main calls name no connection and work on the current one. Reading the same properties
// through con_ shows that both ways reach one configuration.
TEST_F(AdpDbHdrE2e, PropertiesOfTheCurrentConnectionByNumber) {
  ASSERT_EQ(adp_main_set_conn_prop_str(adp_cfg::kAdminLogin, "sa_admin"), 0);
  char text[64] = "";
  ASSERT_EQ(adp_main_get_conn_prop_str(adp_cfg::kAdminLogin, text), 0);
  EXPECT_STREQ(text, "sa_admin");
  EXPECT_EQ(std::string(con_->GetConfig().GetPropertyStr(adp_cfg::kAdminLogin)), "sa_admin");
  ASSERT_EQ(adp_main_set_conn_prop_long(adp_cfg::kHeaderFlags, 0x41), 0);
  long number = 0;
  ASSERT_EQ(adp_main_get_conn_prop_long(adp_cfg::kHeaderFlags, &number), 0);
  EXPECT_EQ(number, 0x41);
  for (char on : {1, 0}) {
    ASSERT_EQ(adp_main_set_conn_prop_bool(adp_cfg::kBindParams, on), 0);
    char got = 9;
    ASSERT_EQ(adp_main_get_conn_prop_bool(adp_cfg::kBindParams, &got), 0);
    EXPECT_EQ(got, on);
    EXPECT_EQ(con_->GetConfig().GetPropertyBool(adp_cfg::kBindParams), on != 0);
  }
  ASSERT_EQ(adp_main_set_conn_prop_char(adp_conn_char_type{0}, 'Q'), 0);
  char c = 0;
  ASSERT_EQ(adp_main_get_conn_prop_char(adp_conn_char_type{0}, &c), 0);
  EXPECT_EQ(c, 'Q');
  // The database's code page by its name; an unknown name changes nothing.
  const struct {
    const char* name;
    long code_page;
  } pages[] = {{"shift_jis", 932}, {"Latin1", 1252}, {"latin1", 1252}, {nullptr, 1252}, {"big5", 950}};
  // Each row starts from the code page the previous one left, so the order matters: the null name
  // must keep 1252, and the last row leaves the 950 expected further down.
  for (const auto& p : pages) {
    ASSERT_EQ(adp_db_set_db_codepage(p.name), 0);
    EXPECT_EQ(con_->GetConfig().GetDBCodepageID(), p.code_page) << (p.name != nullptr ? p.name : "(null)");
  }
  // Without a current connection each is refused (the code page is not).
  adp_db_clear_conn(con_);
  // The call still reports success, but without a current connection the code page of con_ stays
  // at 950.
  EXPECT_EQ(adp_db_set_db_codepage("euc-kr"), 0);
  EXPECT_EQ(con_->GetConfig().GetDBCodepageID(), 950);
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(adp_main_get_conn_prop_long(adp_cfg::kHeaderFlags, &number), ADP_BAD_CONN);
  EXPECT_EQ(adp_main_set_conn_prop_str(adp_cfg::kAdminLogin, "x"), ADP_BAD_CONN);
  EXPECT_EQ(core_top_alert_code(), ADP_BAD_CONN);
  // The connection is made current again so that the fixture's TearDown finds the state it set up.
  adp_db_set_conn(con_);
}

TEST_F(AdpDbHdrE2e, TextsBetweenClientAndServer) {
  const std::string given = "Grüße";
  const char* out = nullptr;
  // Converted texts are copies, one buffer per direction.
  ASSERT_EQ(adp_db_convert_str_to_server(con_, given.c_str(), &out), 0);
  EXPECT_NE(out, given.c_str());
  EXPECT_EQ(std::string(out), given);
  // The first result is kept while a text is converted the other way. If both directions shared
  // one buffer, it would read "back" by the time it is compared again.
  const char* to_server = out;
  ASSERT_EQ(adp_db_convert_str_to_local(con_, "back", &out), 0);
  EXPECT_STREQ(out, "back");
  EXPECT_EQ(std::string(to_server), given);
  // Empty and missing texts.
  ASSERT_EQ(adp_db_convert_str_to_local(con_, nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(adp_db_convert_str_to_server(con_, nullptr, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "");
  // Without conversion the caller's own text comes back.
  con_->GetConfig().SetPropertyBool(adp_cfg::kNoConversion, true);
  ASSERT_EQ(adp_db_convert_str_to_server(con_, given.c_str(), &out), 0);
  // The pointers themselves are compared: with conversion off no copy is made, so the result lives
  // only as long as the caller's text.
  EXPECT_EQ(out, given.c_str());
  ASSERT_EQ(adp_db_convert_str_to_local(con_, given.c_str(), &out), 0);
  EXPECT_EQ(out, given.c_str());
}

}  // namespace
