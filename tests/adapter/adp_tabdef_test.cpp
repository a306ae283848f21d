// The end of a type's CREATE TABLE text in both dialects: relation key
// columns (plain, exclusive sets sharing an id column, columns the type
// already has, names that need quotes or are refused), the caller's line
// breaking, the script file and Oracle's storage clause.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_tabdef_records.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_stor.h"

namespace {

// Checks the tail that SchTableDef appends to an open CREATE TABLE statement, both in the text and
// in the script file. fresh builds the statement head and an empty list of written id columns, run
// hands them with a schema to the driver's dialect, and added returns what came after the head.
// The text and the list live on between calls of run, so a test that runs more than once calls
// fresh in between. The schema points into the vectors of its type_records, which therefore has to
// outlive the run.
class AdpTabDef : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    fresh();
  }
  void TearDown() override {
    utl_estr_free("test", text_);
    utl_col_free("test", written_);
    // Storage clauses loaded by one test are not tied to the fixture object; left in place they
    // would appear in the Oracle text of a later test.
    typ_free_physical_storage_params();
    adp_test::TearDown();
  }
  // A new statement head and an empty list of written id columns.
  void fresh() {
    // Both pointers are null when SetUp calls this; in later calls the old text and list are freed
    // before they are replaced.
    if (text_ != nullptr) utl_estr_free("test", text_);
    if (written_ != nullptr) utl_col_free("test", written_);
    ASSERT_EQ(utl_estr_create("test", "create table table_case\n (objid number, title varchar2(80)", 64, 64, &text_),
              0);
    ASSERT_EQ(utl_col_make("test", 516, 10, 10, 0, 1, &written_), 0);
  }
  // The operation on the driver's dialect with the script in a file.
  long run(const char* driver, char relation_columns, long* count, std::string* script,
           typ_sch_srec* schema = nullptr) {
    KAdpConnId* con = connect(driver);
    // Mode "w" empties the file, so the script read back belongs to this run alone.
    FILE* f = std::fopen("script.sql", "w");
    long st = con->GetDbOperation()->SchTableDef(schema != nullptr ? schema : &type_.schema, relation_columns,
                                                 written_, text_, count, "table_case", f);
    // Closed before it is read, since the output may still sit in the stream's buffer.
    std::fclose(f);
    *script = file_text("script.sql");
    return st;
  }
  std::string added() const {
    std::string all = utl_estr_get(text_);
    // Just the length of this copy is used, so it has to stay the same as the head that fresh
    // writes; otherwise the result is cut at the wrong place.
    const std::string head = "create table table_case\n (objid number, title varchar2(80)";
    return all.substr(head.size());
  }

  type_records type_;
  utl_ty_estr* text_ = nullptr;
  utl_ty_col* written_ = nullptr;
};

TEST_F(AdpTabDef, SqlServerKeyColumnsContinueTheCallersLines) {
  // The count says how many columns the statement has so far and steers the line breaks: a new
  // line starts when it is a multiple of 3. From 2, case2site continues the line, group2owner (3)
  // and case2lead (6) start new ones, and five added columns end at 7.
  long count = 2;
  std::string script;
  ASSERT_EQ(run("oledb", 1, &count, &script), 0);
  EXPECT_EQ(added(),
            ", case2site INTEGER NULL"
            ",\n  group2owner INTEGER NULL, gr_type_owner INTEGER NULL, gr_type_other INTEGER NULL"
            ",\n  case2lead INTEGER NULL)\n");
  EXPECT_EQ(count, 7);
  // The script is no plain copy of the text: the relations' own key columns have their type in
  // lower case there, the columns of the exclusive sets in upper case, and one more line end
  // follows.
  EXPECT_EQ(script,
            ", case2site integer null"
            ",\n  group2owner INTEGER NULL, gr_type_owner INTEGER NULL, gr_type_other INTEGER NULL"
            ",\n  case2lead integer null)\n\n");
  long n = 0;
  utl_col_num(written_, &n);
  EXPECT_EQ(n, 2);  // group2owner, group2other
}

// A relation's key column and an exclusive set's columns are names of the
// schema: each is written as a name (quoted when it is not plain) in the
// text and the script, or refused before anything is written.
TEST_F(AdpTabDef, KeyColumnsAreWrittenAsNamesOrRefused) {
  // The places where a schema name enters the statement. The setter stores the given pointer in
  // the records; the type column is set in two relations because both belong to the group2owner
  // set.
  const struct {
    const char* what;
    void (*set)(type_records&, char*);
    const char* oracle;  // "{}" for the name as written
    const char* mssql;
    const char* mssql_script;
  } sites[] = {
      {"key column", [](type_records& t, char* n) { t.rels[0].fname = n; },
       ",\n  {} number null, group2owner number null, gr_type_owner number null"
       ",\n  gr_type_other number null, case2lead number null)\n",
       ", {} INTEGER NULL,\n  group2owner INTEGER NULL, gr_type_owner INTEGER NULL, gr_type_other INTEGER NULL"
       ",\n  case2lead INTEGER NULL)\n",
       ", {} integer null,\n  group2owner INTEGER NULL, gr_type_owner INTEGER NULL, gr_type_other INTEGER NULL"
       ",\n  case2lead integer null)\n\n"},
      {"set type column", [](type_records& t, char* n) { t.rels[3].focus_field = t.rels[4].focus_field = n; },
       ",\n  case2site number null, group2owner number null, {} number null"
       ",\n  gr_type_other number null, case2lead number null)\n",
       ", case2site INTEGER NULL,\n  group2owner INTEGER NULL, {} INTEGER NULL, gr_type_other INTEGER NULL"
       ",\n  case2lead INTEGER NULL)\n",
       ", case2site integer null,\n  group2owner INTEGER NULL, {} INTEGER NULL, gr_type_other INTEGER NULL"
       ",\n  case2lead integer null)\n\n"},
  };
  // Quoting depends on the dialect: x#y is quoted for Oracle and stays plain for SQL Server. A
  // quote mark or a semicolon is refused in both.
  const struct {
    const char* name;
    const char* oracle;  // nullptr: refused
    const char* mssql;
  } names[] = {
      {"k2x", "k2x", "k2x"},
      {"x) number null, y --", "\"x) number null, y --\"", "[x) number null, y --]"},
      {"x#y", "\"x#y\"", "x#y"},
      {"x'y", nullptr, nullptr},
      {"x;y", nullptr, nullptr},
  };
  // Takes the template by value and fills its first "{}", so the tables keep their placeholders
  // for the next round.
  auto filled = [](std::string text, const char* name) { return text.replace(text.find("{}"), 2, name); };
  for (const auto& site : sites) {
    for (const auto& n : names) {
      for (const char* driver : {"oracle", "oledb"}) {
        SCOPED_TRACE(std::string(site.what) + ": " + n.name + " on " + driver);
        const bool oracle = std::string(driver) == "oracle";
        fresh();
        // New records for each round, because the setter changes them. The name is a local string
        // whose buffer the records point to, so both live until the end of the round.
        type_records type;
        std::string name = n.name;
        site.set(type, name.data());
        // The start counts fit the line breaks in the templates: at 3 Oracle begins a new line at
        // once, at 2 SQL Server writes one more column first.
        long count = oracle ? 3 : 2;
        std::string script;
        const long st = run(driver, 1, &count, &script, &type.schema);
        const char* written = oracle ? n.oracle : n.mssql;
        if (written == nullptr) {
          EXPECT_EQ(st, ADP_NO_SUCH_DB);
          // A refusal has to come before the first write, so neither the text nor the script may
          // contain the name.
          EXPECT_EQ(added().find(n.name), std::string::npos) << added();
          EXPECT_EQ(script.find(n.name), std::string::npos) << script;
          cmn_alrt_clear(nullptr);
          continue;
        }
        ASSERT_EQ(st, 0);
        const std::string text = filled(oracle ? site.oracle : site.mssql, written);
        EXPECT_EQ(added(), text);
        // Oracle's script is the text plus a line end; SQL Server's differs in letter case and has
        // its own template.
        EXPECT_EQ(script, oracle ? text + "\n" : filled(site.mssql_script, written));
      }
    }
  }
}

TEST_F(AdpTabDef, WithoutRelationColumnsOnlyTheEnd) {
  long count = 2;
  std::string script;
  ASSERT_EQ(run("oledb", 0, &count, &script), 0);
  EXPECT_EQ(added(), ")\n");
  EXPECT_EQ(script, ")\n\n");
  // No column was added, so the caller's count stays as it was.
  EXPECT_EQ(count, 2);
}

TEST_F(AdpTabDef, OracleAddsTheTablesStorageClause) {
  {
    // The table name before "::" ties the clause to table_case. The block closes the file before
    // it is loaded below.
    std::ofstream def("storage.def");
    def << "table_case ::tablespace users storage (initial 64k)\n";
  }
  ASSERT_EQ(typ_load_physical_storage_params(), 0);
  long count = 3;
  std::string script;
  ASSERT_EQ(run("oracle", 1, &count, &script), 0);
  // The clause follows the closing parenthesis, without the "::" and without a line end of its
  // own; the script adds blank lines around it.
  EXPECT_EQ(added(),
            ",\n  case2site number null, group2owner number null, gr_type_owner number null"
            ",\n  gr_type_other number null, case2lead number null)\n"
            "tablespace users storage (initial 64k)");
  EXPECT_EQ(script,
            ",\n  case2site number null, group2owner number null, gr_type_owner number null"
            ",\n  gr_type_other number null, case2lead number null)\n\n"
            "tablespace users storage (initial 64k)\n\n");
  EXPECT_EQ(count, 8);
}

}  // namespace
