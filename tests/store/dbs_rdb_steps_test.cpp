// Steps of the table-change engine and the schema cache reader that callers
// may run on their own: the exclusive-group conversions of a rebuild (only
// the changes that join the type's relations to a group, stopping at the
// first failure), and the field and relation counts of a cache file's
// blocks (stream put back, records added to or made for each type, a file
// that does not fit refused with the counts untouched).
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "adpdouble/adp_double_sce.h"
#include "core/utl/utl_col.h"
#include "rdb_fixture.h"
#include "schema/typ_rec.h"
#include "store/dbs_oid.h"
#include "store/dbs_obj.h"
#include "store/dbs_rdb.h"
#include "store/dbs_rdf.h"
#include "testdb/testdb_tmp.h"

namespace {

class rdb_steps : public table_change_test {
 protected:
  void TearDown() override {
    if (changes_) utl_col_free("test", changes_);
    table_change_test::TearDown();
  }
  void add(long op, const typ_sch_rrec* rel) {
    if (!changes_) {
      ASSERT_EQ(utl_col_make("test", DBS_TY_TBL_CHANGE, 4, 4, 0, 0, &changes_), 0);
    }
    dbs_ty_tbl_change c{};
    c.op = op;
    std::snprintf(c.table_name, sizeof c.table_name, "table_case");
    c.operand2 = reinterpret_cast<unsigned long>(rel);
    ASSERT_EQ(utl_col_push(changes_, &c, nullptr), 0);
  }
  utl_ty_col* changes_ = nullptr;
};

TEST_F(rdb_steps, ExclusiveConversionsRunForTheTypesJoiningRelationsOnly) {
  typ_sch_srec type{}, other{};
  typ_sch_rrec mine{}, theirs{};
  mine.fschema = &type;
  theirs.fschema = &other;
  add(DBS_RDB_ADD_COLUMN, nullptr);
  add(DBS_RDB_EXCL_NEW, &mine);
  add(DBS_RDB_EXCL_NEW, &theirs);  // another type's relation
  add(DBS_RDB_EXCL_OLD, &mine);    // left the group: nothing to fill
  add(DBS_RDB_EXCL_NEW, &mine);
  std::vector<const typ_sch_rrec*> seen;
  adp_double::hook("adp_sce_upgrade_exclusive", [&seen](const std::vector<void*>& args) {
    seen.push_back(reinterpret_cast<const typ_sch_rrec*>(static_cast<dbs_ty_tbl_change*>(args[0])->operand2));
    return 0L;
  });
  ASSERT_EQ(dbs_rdb_upgrade_exclusive_relations(nullptr, &type, "table_case", "T_table_case", changes_, nullptr, 0),
            0);
  EXPECT_EQ(seen, (std::vector<const typ_sch_rrec*>{&mine, &mine}));
  auto calls = adp_double::calls_of("adp_sce_upgrade_exclusive");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[1], "table_case");
  EXPECT_EQ(calls[0].args[2], "T_table_case");

  // Without a type every joining change is converted; a failure stops the run.
  adp_double::reset();
  adp_double::script("adp_sce_upgrade_exclusive", {0, 0x70002b});
  EXPECT_EQ(dbs_rdb_upgrade_exclusive_relations(nullptr, nullptr, "table_case", "T_table_case", changes_, nullptr, 0),
            0x70002b);
  EXPECT_EQ(adp_double::uses("adp_sce_upgrade_exclusive"), 2);
}

// Writes text to a fresh file and opens it for reading at the given line.
FILE* open_at_line(const std::string& text, int line, std::string* path) {
  *path = testdb::tmp_file("rdf_counts_");
  FILE* w = std::fopen(path->c_str(), "wb");
  if (!w) return nullptr;
  std::fputs(text.c_str(), w);
  std::fclose(w);
  FILE* f = std::fopen(path->c_str(), "rb");
  for (int i = 0; f && i < line; ++i)
    for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
    }
  return f;
}

std::map<long, std::pair<long, long>> counts_of(utl_ty_col* col) {
  std::map<long, std::pair<long, long>> out;
  long n = 0;
  utl_col_num(col, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    auto* r = static_cast<obj_id*>(e);
    out[r->type] = {r->num, r->sub};
  }
  return out;
}

const std::string kHeader = "ORBISAN_SCHEMA: 15 7\nTIMESTAMP: 'D1000 T0'\n";
const std::string kTypes = "{\n(17,2,case)\n(18,2,site)\n(19,4,addr)\n}\n";
const std::string kFields =
    "{\n(objid,512,0,0,0,0,0,3,0,17)\n(title,516,1,80,0,0,0,0,1,17)\n(objid,512,0,0,0,0,0,3,0,18)\n"
    "(line,516,1,40,0,0,0,0,0,19,'x')\n}\n";
const std::string kRels =
    "{\n(case2site,2,site,0,0,site2case,0,case2site,,0,17,)\n(site2case,3,case,0,0,case2site,0,,,0,18,)\n"
    "(case2addr,2,addr,0,1,,0,case2addr,,0,17,)\n}\n";

TEST_F(rdb_steps, CacheFileCountsArePerTypeAndTheStreamIsPutBack) {
  std::string path;
  FILE* f = open_at_line(kHeader + kTypes + kFields + kRels + "{\n(view block line)\n}\n", 2, &path);
  ASSERT_NE(f, nullptr);
  utl_ty_col* counts = nullptr;
  ASSERT_EQ(utl_col_make("test", DBS_TY_OID, 4, 4, 0, 0, &counts), 0);
  const obj_id kept{18, 5, 1};  // a record already there is added to
  ASSERT_EQ(utl_col_push(counts, &kept, nullptr), 0);
  const long before = std::ftell(f);
  ASSERT_EQ(dbs_rdf_count_fields_and_rels(f, counts), 0);
  EXPECT_EQ(std::ftell(f), before);
  const std::map<long, std::pair<long, long>> want{{17, {2, 2}}, {18, {6, 2}}, {19, {1, 0}}};
  EXPECT_EQ(counts_of(counts), want);
  char first[8] = "";
  ASSERT_NE(std::fgets(first, sizeof first, f), nullptr);
  EXPECT_EQ(std::string(first), "{\n");
  std::fclose(f);
  std::remove(path.c_str());
  utl_col_free("test", counts);
}

TEST_F(rdb_steps, CacheFileThatDoesNotFitLeavesTheCountsAlone) {
  const std::string bad_field = "{\n(objid,512,0,0,0,0,0,3,0,17)\n(title,516,one,80,0,0,0,0,1,17)\n}\n";
  const std::vector<std::tuple<const char*, std::string>> cases{
      {"relations block not closed", kTypes + kFields + "{\n(case2site,2,site,0,0,site2case,0,case2site,,0,17,)\n"},
      {"a field that is not a number", kTypes + bad_field + kRels},
      {"no blocks at all", std::string("")},
  };
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    std::string path;
    FILE* f = open_at_line(kHeader + body, 2, &path);
    ASSERT_NE(f, nullptr);
    utl_ty_col* counts = nullptr;
    ASSERT_EQ(utl_col_make("test", DBS_TY_OID, 4, 4, 0, 0, &counts), 0);
    const long before = std::ftell(f);
    EXPECT_EQ(dbs_rdf_count_fields_and_rels(f, counts), 1);
    EXPECT_EQ(std::ftell(f), before);
    EXPECT_TRUE(counts_of(counts).empty());
    std::fclose(f);
    std::remove(path.c_str());
    utl_col_free("test", counts);
  }
  EXPECT_EQ(dbs_rdf_count_fields_and_rels(nullptr, nullptr), 1);
}

}  // namespace
