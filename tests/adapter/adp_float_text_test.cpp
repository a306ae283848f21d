// Float values a data service hands back as text ('.' as the decimal point)
// read the same whatever the process locale: float cells of the scripted
// service, and the float outputs of a stored procedure on both dialects; a
// text that is no number or beyond a float's range is refused.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_dsvc.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_pass.h"
#include "adapter/adp_proc_values.h"
#include "adapter/adp_rec.h"
#include "core/core_fixture.h"
#include "platform/dataservice/ds_script.h"

namespace {

using namespace adp_proc_values;

// The process's numbers in the locale of the test while it lives.
class numeric_locale {
 public:
  explicit numeric_locale(const char* name) { ok_ = std::setlocale(LC_NUMERIC, name) != nullptr; }
  ~numeric_locale() { std::setlocale(LC_NUMERIC, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Settings for a service made directly (its traces are not looked at).
class float_test_config final : public KCLASSIC::tagLpmConfig {
 public:
  void Trace(const char*, const char*) override {}
};

struct float_case {
  const char* text;
  float value;
};

const float_case kFloats[] = {
    {"12.5", 12.5f},          {"0.75", 0.75f},           {"-1234.5", -1234.5f},
    {"-1e3", -1000.0f},       {"3.4e38", 3.4e38f},       {"3.4028235e38", FLT_MAX},
    {"-3.4028235e38", -FLT_MAX}, {" 2.5 ", 2.5f},
};

// Texts a float cannot hold or that are no number: refused by every reader.
const char* const kNotFloats[] = {"1e39", "-1e39", "3.4028236e38", "abc", "2,5", "nan", "inf", "1.5abc", "0x10"};

class AdpFloatText : public adp_test, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ds_script::reset();
  }
  void TearDown() override {
    ds_script::reset();
    adp_test::TearDown();
  }

  // Starts a batch on the scripted service whose one row holds `text` in
  // float column f and fetches it; the caller moves it into *rec (typed
  // here) and ends the batch.
  static void fetch_float_cell(KCLASSIC::tagPpmDataSvc* svc, const char* text, KAdpUtlRecord* rec,
                               long db_type = KCLASSIC::UTL_DB_FLOAT) {
    ds_script::result r;
    r.columns = {"f"};
    r.rows = {{ds_script::cell::t(text)}};
    ds_script::push_result(r);
    KCLASSIC::KStringArray statements;
    statements.Add("select f from t");
    KCLASSIC::tagPpmStats stats;
    svc->StartBatch(&statements, nullptr, &stats);
    long rows = -1;
    svc->FetchNextSet(0, rows);
    rec->SetColType(0, KCLASSIC::UTL_CELL_LONG, "f", db_type);
  }

  // Moves the fetched row into the record: "" when moved, else the
  // service's error as "number: text1 / text2".
  static std::string move_refusal(KCLASSIC::tagPpmDataSvc* svc, KAdpUtlRecord* rec) {
    std::string refused;
    try {
      svc->MoveRowset(*rec, 0, 0);
    } catch (KCLASSIC::KErr* e) {
      refused = std::to_string(e->GetErrorNum()) + ": " + static_cast<const char*>(e->m_strText1) + " / " +
                static_cast<const char*>(e->m_strText2);
      delete e;
    }
    svc->EndBatch();
    return refused;
  }

  // One float output of procedure P on the driver's dialect.
  long proc_float(const char* driver, const char* text, float* out) {
    ds_script::reset();
    ds_script::set_proc_outputs({{0, text}});
    KAdpConnId* con = connect(driver);
    std::vector<cmn_ty_value> values = {{kFloat, 0}};
    char name[] = "P";
    const long st = adp_sql_execute_proc(con, name, word(0), nullptr, word(1), nullptr, values.data(), nullptr);
    *out = float_of(values[0]);
    return st;
  }
};

TEST_P(AdpFloatText, ScriptedFloatCellsHoldTheNumberOfTheirText) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  float_test_config config;
  KCLASSIC::tagPpmDataSvc* svc = ClassicCreateDataSvc(&config);
  ASSERT_NE(svc, nullptr);
  for (const float_case& c : kFloats) {
    SCOPED_TRACE(c.text);
    KAdpUtlRecord rec;
    fetch_float_cell(svc, c.text, &rec);
    svc->MoveRowset(rec, 0, 0);
    svc->EndBatch();
    ASSERT_EQ(rec.GetRows(), 1);
    float f = 0;
    EXPECT_EQ(rec.GetDataValue(0, 0, f), 0);
    EXPECT_EQ(f, c.value);
  }
  svc->Release(0);
}

// A float cell of the scripted service whose text a float cannot hold stops
// the move with the service's error naming the value and the column, as the
// Oracle-dialect service's does; it is never read as another number.
TEST_P(AdpFloatText, AScriptedFloatCellTheFloatCannotHoldStopsTheMove) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  float_test_config config;
  KCLASSIC::tagPpmDataSvc* svc = ClassicCreateDataSvc(&config);
  ASSERT_NE(svc, nullptr);
  for (const char* text : kNotFloats) {
    SCOPED_TRACE(text);
    KAdpUtlRecord rec;
    fetch_float_cell(svc, text, &rec);
    const std::string refused = move_refusal(svc, &rec);
    EXPECT_EQ(refused, std::to_string(0x8B00134) + ": value does not fit a float: " + text + " / column f");
  }
  svc->Release(0);
}

// A whole-number cell of the scripted service is read by the services' one
// whole-number reader: "3.00" is 3; a fraction, a text with anything after
// its number or beyond 32 bits stops the move naming the value, as the
// Oracle-dialect service's does, and is never read as a part of it.
TEST_P(AdpFloatText, AScriptedWholeNumberCellIsReadWholeOrStopsTheMove) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  float_test_config config;
  KCLASSIC::tagPpmDataSvc* svc = ClassicCreateDataSvc(&config);
  ASSERT_NE(svc, nullptr);
  const struct {
    const char* text;
    const char* refused;  // the fault as named; null when read
    long value;
  } cases[] = {
      {"3.00", nullptr, 3},
      {"-7", nullptr, -7},
      {"2147483647", nullptr, 2147483647},
      {"2.75", "is not a whole number", 0},
      {"-0.5", "is not a whole number", 0},
      {"12abc", "is not a number", 0},
      {"2,5", "is not a number", 0},
      {"2147483648", "is out of range", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KAdpUtlRecord rec;
    fetch_float_cell(svc, c.text, &rec, KCLASSIC::UTL_DB_LONG);
    const std::string refused = move_refusal(svc, &rec);
    if (c.refused == nullptr) {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(rec.GetLongVal(0, 0), c.value);
    } else {
      EXPECT_EQ(refused, std::to_string(0x8B00134) + ": value " + c.refused + ": " + c.text + " / column f");
    }
  }
  svc->Release(0);
}

TEST_P(AdpFloatText, ProcedureFloatOutputsHoldTheNumberOfTheirText) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  for (const char* driver : {"oracle", "oledb"}) {
    for (const float_case& c : kFloats) {
      SCOPED_TRACE(std::string(driver) + ": " + c.text);
      float f = 0;
      EXPECT_EQ(proc_float(driver, c.text, &f), 0) << core_top_alert_text();
      EXPECT_EQ(f, c.value);
    }
    float f = -1;
    EXPECT_EQ(proc_float(driver, "", &f), 0) << driver;
    EXPECT_EQ(f, 0.0f) << driver;
  }
}

TEST_P(AdpFloatText, AProcedureFloatOutputTheFloatCannotHoldIsRefused) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  for (const char* driver : {"oracle", "oledb"}) {
    for (const char* text : kNotFloats) {
      SCOPED_TRACE(std::string(driver) + ": " + text);
      float f = 0;
      EXPECT_EQ(proc_float(driver, text, &f), ADP_REC_NO_FIT);
    }
  }
}

// A float input of a SQL Server procedure is written in line with a '.'.
TEST_P(AdpFloatText, AProcedureFloatInputIsWrittenWithAPoint) {
  numeric_locale locale(GetParam());
  ASSERT_TRUE(locale.ok()) << "the locale " << GetParam() << " is not installed";
  KAdpConnId* con = connect("oledb");
  adp_db_set_flags(0);
  std::vector<cmn_ty_value> in = {float_value(-1234.5f)};
  char name[] = "P";
  ASSERT_EQ(adp_sql_execute_proc(con, name, word(1), in.data(), word(0), nullptr, nullptr, nullptr), 0)
      << core_top_alert_text();
  EXPECT_EQ(ds_script::count("ExecProc exec P  -1234.500000\n "), 1) << testing::PrintToString(ds_script::calls());
}

INSTANTIATE_TEST_SUITE_P(Locales, AdpFloatText, ::testing::Values("C.UTF-8", "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 2) == "de" ? std::string("German")
                                                                               : std::string("C");
                         });

}  // namespace
