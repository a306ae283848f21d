// Queries through the adapter on a private MariaDB server (Oracle-dialect
// service, the CRM fixture's dictionary): a simple query reading 1,000
// objects of a five-field type into local objects, and a relation query
// reading 1,000, 10,000 and 100,000 related ids; against the same SELECTs
// through Connector/C prepared statements fetched into plain structs, same
// server, same run.
// Prints per row the adapter's time, Connector/C's, the ratio, the goal
// (1.5) and whether it is within.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <mysql.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "bench_session.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_sch_load.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_main.h"
#include "core/utl/utl_main.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"
#include "store/dbs_main.h"
#include "store/dbs_obj.h"
#include "store/dbs_qry.h"
#include "testdb/testdb_database.h"

namespace {

constexpr int kRows = 1000;
constexpr long kCase = 10, kSite = 11;

KAdpConnId* g_cid = nullptr;
testdb::database* g_db = nullptr;
// Index of the site2case relation in the site type's rels, or -1 until open_session has found it.
long g_rel = -1;

void fail(const char* what) { bench_fail("qry_bench", what); }

// Counts faults served without disk reads, for the whole process since it started, so callers work
// with differences.
long minor_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Page faults of the process per iteration (the heap given back to the
// system and faulted in again shows here).
class fault_counter {
 public:
  // Counts from here to the end of the scope, paused stretches included. The destructor stores the
  // difference divided by the iterations: 5,000 faults over 100 iterations show as 50.
  explicit fault_counter(benchmark::State& state) : state_(state), start_(minor_faults()) {}
  ~fault_counter() {
    state_.counters["faults"] =
        benchmark::Counter(static_cast<double>(minor_faults() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  long start_;
};

void open_session() {
  g_cid = bench_open_session(*g_db, "qry_bench");
  // Stays null if the type is not found; the loop is then skipped and the check on g_rel ends the
  // run.
  typ_sch_srec* s = nullptr;
  adp_sch_shandle_find(kSite, &s);
  // A relation has a name on each side, and side tells which one belongs to this type: pname for
  // 'p', fname otherwise. The index i is kept because the relation query takes it, not the name.
  for (long i = 0; s != nullptr && i < s->nrels; ++i)
    if (s->rels[i].rel != nullptr && std::strcmp(s->rels[i].side == 'p' ? s->rels[i].rel->pname : s->rels[i].rel->fname,
                                                 "site2case") == 0)
      g_rel = i;
  if (g_rel < 0) fail("relation site2case");
}

void BM_AdapterObjects(benchmark::State& state) {
  adp_ty_qry desc{kCase, 0, nullptr, 0};
  fault_counter faults(state);
  for (auto _ : state) {
    // A new collection is made in every iteration, inside the timed part, because the untimed step
    // below frees it along with its objects.
    utl_ty_col* objs = nullptr;
    utl_col_make("bench", 517, kRows, kRows, 0, 0, &objs);
    // The query has no filter, so a count of 1,000 also shows that the larger sets of cases have
    // not been loaded yet.
    if (dbs_qry_simple(g_cid, &desc, nullptr, nullptr, objs) != 0 || objs->count != kRows) fail("simple query");
    state.PauseTiming();
    dbs_obj_free_local_col(nullptr, objs);
    state.ResumeTiming();
  }
}

// The text buffers leave a byte for the closing null beyond the column widths of 80 and 20. An
// amount of decimal(19,2) needs at most 21 characters with sign and point, so 48 is ample.
struct case_row {
  long long objid;
  char title[81];
  char status[21];
  char amount[48];
  MYSQL_TIME opened;
};

void BM_DirectObjects(benchmark::State& state) {
  testdb::connection m = g_db->connect();
  MYSQL_STMT* stmt = mysql_stmt_init(m.get());
  const char* text = "SELECT objid, title, status, amount, opened FROM table_case";
  if (mysql_stmt_prepare(stmt, text, std::strlen(text)) != 0) fail(mysql_stmt_error(stmt));
  // Allocated before the fault counter starts, so the faults of first touching this memory are not
  // charged to the iterations.
  std::vector<case_row> rows(kRows);
  fault_counter faults(state);
  for (auto _ : state) {
    if (mysql_stmt_execute(stmt) != 0) fail(mysql_stmt_error(stmt));
    // Every fetch writes into this one row, which is then copied to its place in rows.
    case_row r{};
    unsigned long len[5] = {};
    my_bool nulls[5] = {};
    MYSQL_BIND b[5];
    std::memset(b, 0, sizeof b);
    b[0].buffer_type = MYSQL_TYPE_LONGLONG, b[0].buffer = &r.objid;
    b[1].buffer_type = MYSQL_TYPE_STRING, b[1].buffer = r.title, b[1].buffer_length = sizeof r.title;
    b[2].buffer_type = MYSQL_TYPE_STRING, b[2].buffer = r.status, b[2].buffer_length = sizeof r.status;
    b[3].buffer_type = MYSQL_TYPE_STRING, b[3].buffer = r.amount, b[3].buffer_length = sizeof r.amount;
    b[4].buffer_type = MYSQL_TYPE_DATETIME, b[4].buffer = &r.opened;
    // The library writes each column's length and NULL flag here on every fetch.
    for (int i = 0; i < 5; ++i) b[i].length = &len[i], b[i].is_null = &nulls[i];
    if (mysql_stmt_bind_result(stmt, b) != 0) fail(mysql_stmt_error(stmt));
    // The index wraps at kRows, so surplus rows cannot run past the vector, while n goes on
    // counting and the check below catches them. It also catches a fetch that stopped early on an
    // error.
    int n = 0;
    while (mysql_stmt_fetch(stmt) == 0) rows[static_cast<size_t>(n++ % kRows)] = r;
    if (n != kRows) fail("direct rows");
    // Releases the result so the statement can be executed again in the next iteration.
    mysql_stmt_free_result(stmt);
  }
  mysql_stmt_close(stmt);
}

// The related ids of sizes beyond the first 1,000 belong to sites of their
// own (10,000 to site 2, 100,000 to site 3), added to the table when their
// first benchmark starts: the object benchmarks before them read the
// 1,000 cases of site 1 alone.
constexpr int kSizes[] = {kRows, 10000, 100000};

// Sizes other than the first two map to site 3, so a new entry in kSizes needs a site of its own
// here.
long site_of(int n) { return n == kRows ? 1 : n == 10000 ? 2 : 3; }

// Loads the cases for size n at most once. The library may call a benchmark function several times
// while it settles the iteration count, and both sides use the same rows; a second load would
// clash on the primary key.
void ensure_cases(int n) {
  static std::map<int, bool> loaded{{kRows, true}};
  // Looking up a size not seen before adds it as false, so it goes on to be loaded.
  if (loaded[n]) return;
  const long site = site_of(n);
  // Gives each site its own range of ids: 2,000,000 to 2,009,999 for site 2 and 3,000,000 to
  // 3,099,999 for site 3, clear of the first cases, 1 to 1,000.
  const long base = 1000000L * site;
  // rows_script makes sites 1 and 2, so site 3 has to be added here.
  std::string s = site == 3 ? "insert into table_site values (3, 'East', 1);\n" : "";
  for (int i = 0; i < n; ++i) {
    // Rows go in as INSERTs of 1,000 each: i = 0 opens a statement and i = 999 closes it. The test
    // for n - 1 closes the last one when n is not a multiple of 1,000.
    s += std::string(i % 1000 == 0 ? "insert into table_case values " : ",") + "(" + std::to_string(base + i) +
         ",'case " + std::to_string(i) + "','open'," + std::to_string(i) + ".25,'2004-03-05 14:07:09'," +
         std::to_string(site) + ",1)" + (i % 1000 == 999 || i == n - 1 ? ";\n" : "");
  }
  if (!g_db->run(s)) fail("related cases");
  loaded[n] = true;
}

void adapter_relation_ids(benchmark::State& state, int n) {
  ensure_cases(n);
  adp_ty_qry target{kCase, 0, nullptr, 0};
  obj_id site{kSite, site_of(n), 0};
  utl_ty_col* ids = nullptr;
  // Made once with room for n ids and reused by every iteration, like the reserved vector on the
  // direct side.
  utl_col_make("bench", 512, n, n, 0, 0, &ids);
  for (auto _ : state) {
    // The count must be exactly n each time, so ids left over from the previous iteration would
    // show up as a failure.
    if (dbs_qry_relation_for_id(g_cid, &site, g_rel, &target, nullptr, nullptr, ids) != 0 || ids->count != n)
      fail("relation query");
  }
  utl_col_free("bench", ids);
}

void direct_relation_ids(benchmark::State& state, int n) {
  ensure_cases(n);
  testdb::connection m = g_db->connect();
  MYSQL_STMT* stmt = mysql_stmt_init(m.get());
  const char* text = "SELECT objid FROM table_case WHERE case2site IN (?)";
  if (mysql_stmt_prepare(stmt, text, std::strlen(text)) != 0) fail(mysql_stmt_error(stmt));
  std::vector<long> ids;
  ids.reserve(static_cast<size_t>(n));
  for (auto _ : state) {
    // Keeps the capacity reserved above, so the timed loop does not allocate for the ids.
    ids.clear();
    long long site = site_of(n), id = 0;
    MYSQL_BIND p{}, r{};
    p.buffer_type = MYSQL_TYPE_LONGLONG, p.buffer = &site;
    // No length or NULL flag is bound: the type has a fixed size and objid, as primary key, cannot
    // be NULL.
    r.buffer_type = MYSQL_TYPE_LONGLONG, r.buffer = &id;
    if (mysql_stmt_bind_param(stmt, &p) != 0 || mysql_stmt_execute(stmt) != 0) fail(mysql_stmt_error(stmt));
    if (mysql_stmt_bind_result(stmt, &r) != 0) fail(mysql_stmt_error(stmt));
    while (mysql_stmt_fetch(stmt) == 0) ids.push_back(static_cast<long>(id));
    // The fetch loop ends on an error as well as at the last row, so a short count is how a failed
    // fetch is noticed.
    if (ids.size() != static_cast<size_t>(n)) fail("direct ids");
    mysql_stmt_free_result(stmt);
  }
  mysql_stmt_close(stmt);
}

BENCHMARK(BM_AdapterObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirectObjects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The related-id benchmarks of each size, after the object benchmarks.
void register_relation_ids() {
  // Each size registers the adapter and then the direct side, so the two that are compared run
  // next to each other. Main builds the same names, such as BM_DirectRelationIds10000, to find the
  // times.
  for (int n : kSizes) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("BM_AdapterRelationIds" + size).c_str(),
                                 [n](benchmark::State& st) { adapter_relation_ids(st, n); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("BM_DirectRelationIds" + size).c_str(),
                                 [n](benchmark::State& st) { direct_relation_ids(st, n); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
}

std::string rows_script() {
  std::string s =
      "create table table_site(objid int primary key, name varchar(80), dev int);\n"
      "create table table_case(objid int primary key, title varchar(80), status varchar(20), amount decimal(19,2),"
      " opened datetime, case2site int, dev int);\n"
      "create index case_site on table_case(case2site);\n"
      "insert into table_site values (1, 'North', 1), (2, 'South', 1);\n";
  // Cases go in as ten INSERTs of 100 rows: i = 1 opens the first and i = 100 closes it. kRows
  // must stay a multiple of 100, or the last statement would be left open.
  for (int i = 1; i <= kRows; ++i)
    s += std::string(i % 100 == 1 ? "insert into table_case values " : ",") + "(" + std::to_string(i) + ",'case " +
         std::to_string(i) + "','open'," + std::to_string(i) + ".25,'2004-03-05 14:07:09',1,1)" +
         (i % 100 == 0 ? ";\n" : "");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  testdb::database db;
  g_db = &db;
  if (db.socket().empty()) fail(db.problem().c_str());
  if (!db.create() || !db.load("crm_fixture.sql") || !db.run(rows_script())) fail("fixture");
  // Needs the fixture loaded, since it looks up the site type and its relation.
  open_session();
  benchmark::Initialize(&argc, argv);
  // Must come before the run starts, as these benchmarks are not registered by the BENCHMARK
  // macro.
  register_relation_ids();
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // One line a row: our time, the reference's, the ratio, the goal and
  // whether it is within.
  constexpr double kGoal = 1.5;
  std::printf("\n%-36s %12s %12s %8s %6s  %s\n", "row", "adapter ms", "Conn/C ms", "ratio", "goal", "within goal?");
  auto row = [&](const std::string& name, const std::string& ours, const std::string& ref) {
    auto x = reporter.times.find(ours), y = reporter.times.find(ref);
    // A side left out by a filter gives a "not run" line, so the table keeps its rows.
    if (x == reporter.times.end() || y == reporter.times.end() || y->second <= 0) {
      std::printf("%-36s not run\n", name.c_str());
      return;
    }
    const double r = x->second / y->second;
    // The goal is tested on the unrounded ratio: 1.504 prints as 1.50x and still counts as a miss.
    std::printf("%-36s %12.3f %12.3f %7.2fx %5.1fx  %s\n", name.c_str(), x->second, y->second, r, kGoal,
                r <= kGoal ? "within" : "MISS");
  };
  row("1,000 objects of five fields", "BM_AdapterObjects", "BM_DirectObjects");
  for (int n : kSizes) {
    const std::string size = std::to_string(n);
    row(size + " related ids", "BM_AdapterRelationIds" + size, "BM_DirectRelationIds" + size);
  }
  return 0;
}
