// Real numbers the adapter writes into statements (object rows' values and
// the Oracle relative dates) have a '.' under a host locale with a decimal
// comma, and writing them never switches the process locale: setlocale is
// process-wide, and another thread of the host may be reading or writing
// numbers at that moment.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <clocale>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_cfg.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_obj_int.h"
#include "adapter/adp_pwr.h"
#include "core/clk/clk_srv.h"
#include "core/core_num_locale.h"
#include "schema/typ_rec.h"

namespace {

// Every switch of the process locale this program makes (a setlocale call
// that names a locale to take; a query passes null).
std::atomic<long> g_locale_switches{0};

}  // namespace

// The C library's setlocale, counted: the program's own definition comes
// first, and hands each call on to the next one.
extern "C" char* setlocale(int category, const char* locale) noexcept {
  using setlocale_fn = char* (*)(int, const char*) noexcept;
  static const auto next = reinterpret_cast<setlocale_fn>(dlsym(RTLD_NEXT, "setlocale"));
  if (locale != nullptr) ++g_locale_switches;
  return next(category, locale);
}

namespace {

constexpr long kFloat = 514, kDouble = 613, kMoney = 614;
constexpr unsigned char kPlain = 1, kUp = ADP_OBJ_DIRTY | ADP_OBJ_INCR, kDown = ADP_OBJ_DIRTY | ADP_OBJ_DECR;

class AdpNumLocaleKept : public adp_test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    clk_time_diff_cache_set(0);
  }
  void TearDown() override {
    adp_db_set_head_read(0);
    adp_test::TearDown();
  }

  // The text one value appends to an empty batch ("status N" on failure),
  // and the switches of the process locale it made.
  std::string render(const char* driver, bool bind, long type, const void* value, unsigned char flag,
                     long* switches) {
    KAdpConnId* con = connect(driver);
    adp_db_set_head_read(1);
    con->GetConfig().SetPropertyBool(adp_cfg::kBindParams, bind ? 1 : 0);
    KAdpSqlBatch batch(con);
    typ_sch_frec f{};
    f.name = const_cast<char*>("amount");
    f.data_type = type;
    f.gen_id = -1;
    dbs_ty_slot slot{};
    slot.p = const_cast<void*>(value);
    const long before = g_locale_switches;
    const long st = adp_obj_field_save_it(&batch, &f, &slot, flag, nullptr);
    *switches = g_locale_switches - before;
    if (st != 0) return "status " + std::to_string(st);
    const char* text = batch.GetCurrentStmt();
    return text != nullptr ? text : "";
  }
};

TEST_P(AdpNumLocaleKept, ObjectRowsWriteRealsWithAPointAndKeepTheLocale) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  ASSERT_GT(g_locale_switches.load(), 0) << "the test's own switch was not counted";
  static const float kHalf = 0.5f, kLargestFloat = 3e38f;
  static const double kQuarter = -0.25, kMillions = 1234567.5;
  const struct {
    long type;
    const void* value;
    unsigned char flag;
    const char* text;  // as a literal (the values are not bound)
  } rows[] = {
      {kFloat, &kHalf, kPlain, "0.500000"},
      {kFloat, &kHalf, kUp, "amount+0.500000"},
      {kFloat, &kHalf, kDown, "amount-0.500000"},
      {kFloat, &kLargestFloat, kPlain, "3e+38"},  // the float's shortest text, not its binary value
      {kDouble, &kQuarter, kPlain, "-0.250000"},
      {kMoney, &kMillions, kPlain, "1234567.500000"},
  };
  for (const char* driver : {"oledb", "oracle"}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(driver) + ": " + r.text);
      long switches = -1;
      EXPECT_EQ(render(driver, false, r.type, r.value, r.flag, &switches), r.text);
      EXPECT_EQ(switches, 0);
      // Bound, the value's text goes with the statement's variables.
      EXPECT_EQ(render(driver, true, r.type, r.value, r.flag, &switches).rfind("status", 0), std::string::npos);
      EXPECT_EQ(switches, 0);
    }
  }
}

// The Oracle relative dates write their day offsets as the server reads
// them (the client and the server in one zone: 3 hours are 0.125 days).
TEST_P(AdpNumLocaleKept, OracleRelativeDatesWriteDaysWithAPointAndKeepTheLocale) {
  core_num_locale locale(GetParam());
  ASSERT_TRUE(locale.taken());
  const struct {
    long op;
    const char* value;
    std::string text;
  } rows[] = {
      {ADP_PWR_LAST_HOURS, "3",
       "TO_DATE(TO_CHAR((sysdate - (0.125000)), 'DD/MON/YYYYHH24:MI'), 'DD/MON/YYYYHH24:MI')and (tta.opened <= "
       "(sysdate + 0.000000))"},
      {ADP_PWR_LAST_HOURS, "1",
       "TO_DATE(TO_CHAR((sysdate - (0.041667)), 'DD/MON/YYYYHH24:MI'), 'DD/MON/YYYYHH24:MI')and (tta.opened <= "
       "(sysdate + 0.000000))"},
      {ADP_PWR_LAST_DAYS, "3",
       "((sysdate+-2.000000) -((sysdate+ -2.000000)-(to_date(to_char((sysdate + -2.000000),'DD/MM/YYYY'),"
       "'DD/MM/YYYY'))) + 0.000000) and (tta.opened < ((sysdate + 1.000000) -((sysdate + 1.000000)-(to_date("
       "to_char((sysdate + 1.000000),'DD/MM/YYYY'),'DD/MM/YYYY'))) +0.000000))"},
      {ADP_PWR_YESTERDAY, "",
       "((sysdate+0.000000) -((sysdate+ 0.000000)-(to_date(to_char((sysdate + 0.000000),'DD/MM/YYYY'),"
       "'DD/MM/YYYY')))+-1.000000) and (tta.opened < ((sysdate + 1.000000) -((sysdate + 1.000000)-(to_date("
       "to_char((sysdate + 1.000000),'DD/MM/YYYY'),'DD/MM/YYYY'))) + -1.000000))"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.op) + " " + r.value);
    char text[1024] = "";
    char* end = text;
    const long before = g_locale_switches;
    EXPECT_EQ(adp_pwr_reldate_oracle(&end, r.op, r.value, "tta", "", "opened"), 0);
    EXPECT_EQ(g_locale_switches - before, 0);
    EXPECT_EQ(std::string(text), r.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, AdpNumLocaleKept, ::testing::ValuesIn(kCoreNumLocales),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param).rfind("de_DE", 0) == 0 ? "German" : "C";
                         });

}  // namespace
