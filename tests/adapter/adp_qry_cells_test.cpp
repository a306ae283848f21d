// Objects of a query filled straight from the rows the Oracle-dialect service
// reads in place: every field of every type equal, bit for bit, to what the
// record path gives (the whole rowset moved into a record and filled from
// it), with NULLs, long texts, extreme numbers and dates, row limits, a
// pairing of field and column only the record reads, and a row that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_conn.h"
#include "adapter/adp_model.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_rec_cells.h"
#include "adapter/adp_sql.h"
#include "core/clk/clk_time.h"
#include "core/core_num_locale.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kType = 4100, kOther = 4101;
constexpr long kPtrs = 517;

// Field (value type, database type) and the column it reads.
const std::vector<std::pair<long, long>> kFields = {
    {512, 0}, {513, 1}, {512, 0}, {514, 3}, {613, 4}, {614, 5},
    {516, 7}, {516, 8}, {609, 9}, {609, 9}, {766, 11},
};
constexpr const char* kSelect =
    "SELECT k, s, w, f, d, m, t, lt, dt, dd, n FROM cells";

std::string hex_of(const void* p, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", static_cast<const unsigned char*>(p)[i]);
    s += two;
  }
  return s;
}

// A field's value exactly: numbers by their bytes, texts whole, decimals with
// precision and scale, and dates by day and ticks.
std::string exact(dbs_ty_lobj* o, long field) {
  long v = 0, type = 0;
  if (dbs_fld_get(o, field, &v, &type) != 0) return "?";
  const void* p = reinterpret_cast<const void*>(v);
  std::string t = std::to_string(type) + ":";
  switch (type) {
    case 512:
    case 513: return t + std::to_string(v);
    case 514: return t + hex_of(p, sizeof(float));
    case 613:
    case 614: return t + hex_of(p, sizeof(double));
    case 515:
    case 516: return t + (p != nullptr ? static_cast<const char*>(p) : "<null>");
    case 609: {
      const auto* c = static_cast<const clktime*>(p);
      return t + std::to_string(c->day) + "/" + std::to_string(c->ticks);
    }
    case 766: {
      const auto* d = static_cast<const cmn_ty_decimal*>(p);
      return t + d->text + "/" + std::to_string(d->precision) + "/" + std::to_string(d->scale);
    }
    default: return t + "?";
  }
}

// The clock's day number (1 January 1900 is day 0).
long days_since_1900(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<long>((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1900} / January / 1}).count());
}

using objects = std::vector<std::vector<std::string>>;

objects rendered(utl_ty_col* col, long nfields) {
  objects out;
  for (void* p : adp_col_pointers(col)) {
    auto* o = static_cast<dbs_ty_lobj*>(p);
    auto& row = out.emplace_back();
    for (long f = 0; f < nfields; ++f) row.push_back(exact(o, f));
    char dirty = 9;
    dbs_obj_check_dirty(o, &dirty);
    row.push_back(dirty == 0 ? "clean" : "dirty");
  }
  return out;
}

class AdpQryCells : public adp_ora_test {
 protected:
  void SetUp() override {
    adp_ora_test::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db_.run(
        "create table cells(k int, s smallint, w decimal(12,2), f float, d double, m double, t varchar(80),"
        " lt text, dt datetime, dd date, n decimal(30,4), b varbinary(40));\n"
        "insert into cells values (1, 7, 12.00, 1.5, 2.25, 3.75, 'text', 'x', '2004-03-05 14:07:09',"
        " '2004-03-05', 1.25, x'00FF10');\n"
        "insert into cells values (2, null, null, null, null, null, null, null, null, null, null, null);\n"
        "insert into cells values (3, -32768, -7.00, 1.5e-7, 1e300, -0.01, '', '', '1900-01-01 00:00:00',"
        " '2099-12-31', -12345678901234567890.1234, x'');\n"
        "insert into cells values (2147483647, 32767, 0, -0.0, -2.5e-300, 0, 'O''Brien \"q\"',"
        " repeat('long text ', 600), '2099-12-31 23:59:59', '2000-02-29', 0.0001, x'41');\n"
        "insert into cells values (-2147483647, 0, 2147483647, 3.4e38, 2.5e-308, 1, 'a', 'b',"
        " '1999-12-31 23:59:58', null, 99999999999999999999999999.9999, null);\n"));
    cid_ = session();
    ASSERT_NE(cid_, nullptr);
  }

  // The objects adp_qry_process makes of the text (rows read in place).
  long by_query(typ_sch_srec* s, const std::string& sql, long limit, utl_ty_col** out) {
    void* stmt = nullptr;
    EXPECT_EQ(adp_sql_create(cid_, &stmt), 0);
    EXPECT_EQ(adp_sql_append(cid_, stmt, sql.c_str()), 0);
    EXPECT_EQ(utl_col_make("test", kPtrs, 8, 8, 0, 0, out), 0);
    return adp_qry_process(cid_, stmt, s->type_id, s, limit, *out);
  }

  // The same rows moved whole into a record and filled from it.
  long by_record(typ_sch_srec* s, const std::string& sql, utl_ty_col** out) {
    KCLASSIC::tagPpmDataSvc* svc = cid_->GetDataService();
    KCLASSIC::KStringArray texts;
    texts.Add(KCLASSIC::KZString(sql.c_str()));
    KCLASSIC::tagPpmStats stats;
    KAdpUtlRecord rec;
    EXPECT_EQ(utl_col_make("test", kPtrs, 8, 8, 0, 0, out), 0);
    try {
      svc->StartBatch(&texts, nullptr, &stats);
      long rows = 0;
      svc->FetchNextSet(0, rows);
      EXPECT_EQ(rec.SetColTypesFromSchema(s), 0);
      svc->MoveRowset(rec, 0, 0);
      svc->EndBatch();
    } catch (KCLASSIC::KErr* e) {
      long number = e->GetErrorNum();
      delete e;
      return number;
    }
    for (long r = 0; r < rec.GetRows(); ++r) {
      dbs_ty_lobj* o = nullptr;
      EXPECT_EQ(dbs_obj_make(nullptr, s->type_id, &o), 0);
      utl_col_push(*out, &o, nullptr);
    }
    return rec.FillObjectCollection(*out, s, 0, -1);
  }

  // The plan of the schema's fields over the columns the schema declares.
  static bool planned(typ_sch_srec* s, std::vector<adp_cell_kind>& plan) {
    KAdpUtlRecord declared;
    EXPECT_EQ(declared.SetColTypesFromSchema(s), 0);
    return adp_cells_plan(declared, s, plan);
  }

  KAdpConnId* cid_ = nullptr;
};

TEST_F(AdpQryCells, EveryFieldTypeReadsAsTheRecordReadsIt) {
  adp_model model;
  model.add("cells", kType, kFields);
  typ_sch_srec* s = model.finish(kType);
  ASSERT_NE(s, nullptr);
  // Every pairing of this type is read in place.
  std::vector<adp_cell_kind> plan;
  EXPECT_TRUE(planned(s, plan));
  EXPECT_EQ(plan.size(), kFields.size());

  const std::string sql = std::string(kSelect) + " ORDER BY k";
  utl_ty_col* want = nullptr;
  ASSERT_EQ(by_record(s, sql, &want), 0);
  const objects all = rendered(want, s->nfields);
  ASSERT_EQ(all.size(), 5u);
  // Rows by k: -2147483647, 1, 2 (NULLs), 3, 2147483647.
  EXPECT_EQ(all[0][0], "512:-2147483647");
  EXPECT_EQ(all[2][0], "512:2");
  EXPECT_EQ(all[2][1], "513:0");   // NULL
  EXPECT_EQ(all[2][6], "516:");    // NULL text
  EXPECT_EQ(all[1][2], "512:12");  // a decimal column read as a long
  EXPECT_EQ(all[1][8], "609:" + std::to_string(days_since_1900(2004, 3, 5)) + "/" + std::to_string(50829 * 300));
  EXPECT_EQ(all[1][9], "609:" + std::to_string(days_since_1900(2004, 3, 5)) + "/0");
  EXPECT_EQ(all[2][8], "609:" + std::to_string(CLK_NULL_DAY) + "/0");
  EXPECT_EQ(all[4][7].size(), 4u + 6000u);
  for (long limit : {-1L, 0L, 1L, 2L, 5L, 9L}) {
    utl_ty_col* got = nullptr;
    ASSERT_EQ(by_query(s, sql, limit, &got), 0) << limit;
    const size_t n = limit < 0 || limit > 5 ? 5u : static_cast<size_t>(limit);
    EXPECT_EQ(rendered(got, s->nfields), objects(all.begin(), all.begin() + static_cast<long>(n))) << limit;
    dbs_obj_free_local_col(nullptr, got);
  }
  dbs_obj_free_local_col(nullptr, want);
}

TEST_F(AdpQryCells, FieldsOnlyTheRecordReadsKeepTheRecordPath) {
  // A text field over a column declared as a long, a long over a float
  // column and a field whose column the schema leaves undeclared: the whole
  // query goes through the record, with the same answer.
  const std::vector<std::vector<std::pair<long, long>>> types = {
      {{512, 0}, {516, 0}},
      {{512, 0}, {512, 3}},
      {{512, 0}, {516, 12}},
  };
  for (const auto& fields : types) {
    adp_model model;
    model.add("other", kOther, fields);
    typ_sch_srec* s = model.finish(kOther);
    ASSERT_NE(s, nullptr);
    std::vector<adp_cell_kind> plan;
    EXPECT_FALSE(planned(s, plan));
    EXPECT_TRUE(plan.empty());
    const std::string sql = "SELECT k, s FROM cells WHERE k = 1";
    utl_ty_col* want = nullptr;
    utl_ty_col* got = nullptr;
    const long st_want = by_record(s, sql, &want);
    EXPECT_EQ(by_query(s, sql, -1, &got), st_want);
    EXPECT_EQ(rendered(got, s->nfields), rendered(want, s->nfields));
    dbs_obj_free_local_col(nullptr, got);
    dbs_obj_free_local_col(nullptr, want);
  }
}

TEST_F(AdpQryCells, ARowThatDoesNotFitStopsTheQueryAfterTheRowsBeforeIt) {
  ASSERT_TRUE(db_.run("create table wide(k bigint, t varchar(10));\n"
                      "insert into wide values (1, 'a'), (3000000000, 'b'), (2, 'c');\n"));
  adp_model model;
  model.add("wide", kOther, {{512, 0}, {516, 7}});
  typ_sch_srec* s = model.finish(kOther);
  ASSERT_NE(s, nullptr);
  utl_ty_col* got = nullptr;
  const long st = by_query(s, "SELECT k, t FROM wide ORDER BY t", -1, &got);
  EXPECT_NE(st, 0);
  EXPECT_EQ(rendered(got, 2), (objects{{"512:1", "516:a", "clean"}}));
  dbs_obj_free_local_col(nullptr, got);
  // The connection goes on: the next query reads its rows.
  ASSERT_EQ(by_query(s, "SELECT k, t FROM wide WHERE k < 3 ORDER BY k", -1, &got), 0);
  EXPECT_EQ(rendered(got, 2), (objects{{"512:1", "516:a", "clean"}, {"512:2", "516:c", "clean"}}));
  dbs_obj_free_local_col(nullptr, got);
  // A date the clock cannot hold stops the query on its row the same way.
  ASSERT_TRUE(db_.run("create table late(k int, d datetime);\n"
                      "insert into late values (1, '2004-03-05 14:07:09'), (2, '9999-12-31 23:59:59');\n"));
  adp_model dates;
  dates.add("late", kType, {{512, 0}, {609, 9}});
  typ_sch_srec* d = dates.finish(kType);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(by_query(d, "SELECT k, d FROM late ORDER BY k", -1, &got), ADP_BAD_DATE_TEXT);
  const objects read = rendered(got, 2);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0][2], "clean");
  EXPECT_EQ(read[1][0], "512:2");
  dbs_obj_free_local_col(nullptr, got);
}

TEST_F(AdpQryCells, AFractionInAWholeNumberFieldIsRefusedOnBothPaths) {
  // A decimal column under a whole-number field: a whole value is read, a
  // fraction is refused, never cut to its whole part.
  ASSERT_TRUE(db_.run("create table parts(k decimal(12,2), t varchar(10));\n"
                      "insert into parts values (60.00, 'a'), (60.5, 'b');\n"));
  adp_model model;
  model.add("parts", kOther, {{512, 0}, {516, 7}});
  typ_sch_srec* s = model.finish(kOther);
  ASSERT_NE(s, nullptr);
  utl_ty_col* got = nullptr;
  ASSERT_EQ(by_query(s, "SELECT k, t FROM parts WHERE t = 'a'", -1, &got), 0);
  EXPECT_EQ(rendered(got, 2), (objects{{"512:60", "516:a", "clean"}}));
  dbs_obj_free_local_col(nullptr, got);
  EXPECT_NE(by_query(s, "SELECT k, t FROM parts WHERE t = 'b'", -1, &got), 0);
  EXPECT_TRUE(rendered(got, 2).empty() || rendered(got, 2)[0][0] != "512:60");
  dbs_obj_free_local_col(nullptr, got);
  EXPECT_NE(by_record(s, "SELECT k, t FROM parts WHERE t = 'b'", &got), 0);
  dbs_obj_free_local_col(nullptr, got);
}

// The process's numbers follow the host's locale after login: float cells
// hold the number of the server's text under a locale with a ',' as its
// decimal point as under one with a '.', on both paths.
TEST_F(AdpQryCells, FloatCellsHoldTheServersNumberWhateverTheLocale) {
  adp_model model;
  model.add("cells", kType, {{512, 0}, {514, 3}});
  typ_sch_srec* s = model.finish(kType);
  ASSERT_NE(s, nullptr);
  const std::string sql = "SELECT k, f FROM cells WHERE k IN (-2147483647, 1, 3) ORDER BY k";
  const float expected[] = {3.4e38f, 1.5f, 1.5e-7f};
  for (const char* locale : kCoreNumLocales) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << "the locale " << locale << " is not installed";
    utl_ty_col* want = nullptr;
    utl_ty_col* got = nullptr;
    const long st_record = by_record(s, sql, &want);
    const long st_cells = by_query(s, sql, -1, &got);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(st_record, 0);
    ASSERT_EQ(st_cells, 0);
    const objects by_rec = rendered(want, s->nfields);
    ASSERT_EQ(by_rec.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(by_rec[i][1], "514:" + hex_of(&expected[i], sizeof(float))) << i;
    EXPECT_EQ(rendered(got, s->nfields), by_rec);
    dbs_obj_free_local_col(nullptr, got);
    dbs_obj_free_local_col(nullptr, want);
  }
}

// A float field over a double column whose value a float cannot hold: the
// query is refused on both paths, never given another number.
TEST_F(AdpQryCells, AFloatFieldBeyondAFloatsRangeIsRefused) {
  adp_model model;
  model.add("cells", kOther, {{512, 0}, {514, 3}});
  typ_sch_srec* s = model.finish(kOther);
  ASSERT_NE(s, nullptr);
  const std::string sql = "SELECT k, d FROM cells WHERE k = 3";
  utl_ty_col* want = nullptr;
  utl_ty_col* got = nullptr;
  EXPECT_NE(by_record(s, sql, &want), 0);
  EXPECT_EQ(by_query(s, sql, -1, &got), ADP_REC_NO_FIT);
  dbs_obj_free_local_col(nullptr, got);
  dbs_obj_free_local_col(nullptr, want);
}

// A float field reads its column's text by the one rule on both paths, in
// every locale: the largest float's shortest text is the largest float, blanks
// around a number are allowed; a text with anything after its number, or one
// beyond a float, is refused, never read as another number.
TEST_F(AdpQryCells, AFloatFieldReadsTheWholeTextOfItsColumn) {
  ASSERT_TRUE(db_.run("create table reals(k int, d double, t varchar(40));\n"
                      "insert into reals values (1, 3.4028235e38, '3.4028235e38'), (2, -3.4028235e38, ' -2.5 '),"
                      " (3, 3.4028236e38, '1.5abc'), (4, 1e39, '0x10'), (5, 0.5, '3.4028236e38');\n"));
  adp_model model;
  model.add("reals", kOther, {{512, 0}, {514, 3}});
  typ_sch_srec* s = model.finish(kOther);
  ASSERT_NE(s, nullptr);
  const float kMax = 3.4028235e38f;
  const float kMin = -kMax;
  const float kHalf = -2.5f;
  const struct {
    const char* sql;
    const float* read;  // null: refused
  } rows[] = {
      {"SELECT k, d FROM reals WHERE k = 1", &kMax}, {"SELECT k, d FROM reals WHERE k = 2", &kMin},
      {"SELECT k, d FROM reals WHERE k = 3", nullptr}, {"SELECT k, d FROM reals WHERE k = 4", nullptr},
      {"SELECT k, t FROM reals WHERE k = 1", &kMax}, {"SELECT k, t FROM reals WHERE k = 2", &kHalf},
      {"SELECT k, t FROM reals WHERE k = 3", nullptr}, {"SELECT k, t FROM reals WHERE k = 4", nullptr},
      {"SELECT k, t FROM reals WHERE k = 5", nullptr},
  };
  for (const char* locale : kCoreNumLocales) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(locale) + ": " + r.sql);
      ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << "the locale " << locale << " is not installed";
      utl_ty_col* want = nullptr;
      utl_ty_col* got = nullptr;
      const long st_record = by_record(s, r.sql, &want);
      const long st_cells = by_query(s, r.sql, -1, &got);
      std::setlocale(LC_NUMERIC, "C");
      if (r.read == nullptr) {
        EXPECT_NE(st_record, 0);
        EXPECT_EQ(st_cells, ADP_REC_NO_FIT);
      } else {
        EXPECT_EQ(st_record, 0);
        EXPECT_EQ(st_cells, 0);
        const objects by_rec = rendered(want, s->nfields);
        ASSERT_EQ(by_rec.size(), 1u);
        EXPECT_EQ(by_rec[0][1], "514:" + hex_of(r.read, sizeof(float)));
        EXPECT_EQ(rendered(got, s->nfields), by_rec);
      }
      dbs_obj_free_local_col(nullptr, got);
      dbs_obj_free_local_col(nullptr, want);
    }
  }
}

}  // namespace
