// SQL Server's copy of a changed table by exact text through the scripted
// service: the INSERT ... SELECT with its isnull items, and the bulk copy
// through a file with a stand-in "bcp" on the path that records its
// arguments (format files, quoted commands, the dry run, a failed unload or
// load keeping the old table, the refused decimal column, the temporary
// default's value and column checked).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "adapter/dialects/adp_dbop.h"
#include "adapter/dialects/adp_dbop_cat.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"

namespace {

using ds_script::cell;

// A field with this bit is left out of the null filling: in the first test site has type code 0
// like objid, yet objid becomes isnull(objid,0) while site is selected bare.
constexpr unsigned long kNoNullFill = 0x80;
constexpr const char kOldTable[] = "table_old";
constexpr const char kNewTable[] = "table_new";

// Builds a column list in the adapter's own collection type. The caller owns the result and must
// free it with utl_col_free under the same "test" tag; the fixture's col() does that for the
// tests.
utl_ty_col* strings(const std::vector<std::string>& texts) {
  utl_ty_col* col = nullptr;
  utl_col_make("test", 516, 8, 8, 0, 0, &col);
  for (const std::string& t : texts) utl_col_push(col, t.c_str(), nullptr);
  return col;
}

// A type's fields: name, column-type code, flags.
struct fields {
  // schema.fields points into this vector's buffer, so a test that adds a record must set
  // schema.fields and schema.nfields again. The records keep the name pointers they are given, so
  // names must outlive the object; the tests pass string literals.
  std::vector<typ_sch_frec> recs;
  typ_sch_srec schema{};
  fields(std::initializer_list<std::tuple<const char*, long, unsigned long>> list) {
    for (const auto& [name, code, flags] : list) {
      typ_sch_frec f{};
      f.name = const_cast<char*>(name);
      f.db_type = code;
      f.flags = flags;
      recs.push_back(f);
    }
    // Set after the loop because push_back may move the records, which would leave an earlier
    // pointer dangling.
    schema.nfields = static_cast<long>(recs.size());
    schema.fields = recs.data();
  }
};

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// rather than stopping the test.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Each test scripts the server's answers in the order the copy will ask for them, runs the copy,
// then compares the statements sent, the arguments bcp recorded and the files left in the current
// directory. The column lists, the path and the column caches are put back in TearDown, so the
// tests do not depend on each other's order.
class AdpCopyMssql : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    // Catalogue columns are cached beyond one connection. A kept entry would answer without a
    // query, and the scripted results would then go to the wrong statements.
    adp_dbop_forget_column_caches();
    con_ = connect("oledb");
    // Comes after the connect, so that the statements compared later are those of the copy alone.
    ds_script::reset();
  }
  void TearDown() override {
    for (utl_ty_col* c : cols_) utl_col_free("test", c);
    // old_path_ is filled by fake_bcp, so a test that never called it leaves PATH untouched.
    if (!old_path_.empty()) setenv("PATH", old_path_.c_str(), 1);
    unsetenv("BCP_FAIL");
    adp_dbop_forget_column_caches();
    adp_test::TearDown();
  }
  // Keeps the list until TearDown, so a call can build its arguments in place and the pointers
  // stay valid for the whole test.
  utl_ty_col* col(const std::vector<std::string>& texts) {
    cols_.push_back(strings(texts));
    return cols_.back();
  }
  // A stand-in bcp first on the path: it records its arguments one per
  // line, writes the data file on "out", and fails the direction named by
  // BCP_FAIL.
  void fake_bcp() {
    const std::string dir = dir_.path().string();
    {
      // The inner block closes the stream before the script is used: its text is flushed, and the
      // system does not refuse to run a file still open for writing.
      std::ofstream s(dir + "/bcp");
      // A line "--" ends each recorded call, so one call with eleven arguments gives twelve lines.
      // The arguments are recorded before BCP_FAIL is looked at, so a failing call is still seen,
      // but it exits before writing orbdata.out.
      s << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> bcp.args\necho -- >> bcp.args\n"
           "if [ \"$BCP_FAIL\" = \"$2\" ]; then exit 3; fi\n"
           "if [ \"$2\" = out ]; then echo rows > orbdata.out; fi\nexit 0\n";
    }
    ASSERT_EQ(::chmod((dir + "/bcp").c_str(), 0755), 0);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    old_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + old_path_).c_str(), 1);
  }
  // The answers to the four statements of the temporary default, then the
  // catalogue columns of the two tables, read once each.
  static void push_catalogue() {
    // Results are handed out in the order pushed, and the default's unbind, drop, create and bind
    // go out before the catalogue is read, so their empty answers must come first.
    for (int i = 0; i < 4; ++i) ds_script::push_result({{}, {}, 0});
    for (int table = 0; table < 2; ++table) {
      // The two tables hold the same columns at different positions: title is column 3 of the old
      // table and 2 of the new, notes 2 and then 4. Format files that mixed up the tables would
      // therefore show it.
      ds_script::push_result({{"name", "prec", "type", "colid", "status"},
                              {{cell::t("objid"), cell::l(10), cell::t("56"), cell::l(1), cell::l(0)},
                               {cell::t("title"), cell::l(80), cell::t("39"), cell::l(table == 0 ? 3 : 2), cell::l(8)},
                               {cell::t("notes"), cell::l(16), cell::t("35"), cell::l(table == 0 ? 2 : 4), cell::l(8)},
                               {cell::t("site2x"), cell::l(10), cell::t("56"), cell::l(table == 0 ? 4 : 3),
                                cell::l(8)}}});
    }
  }
  // Copies four real columns and the constant 'none' into flag; the "1" in the third list marks
  // the constant. Flags 0 is a real run and 1 a dry run. The default password holds a single
  // quote, which would break a shell command that did not quote it properly.
  long bulk(long flags, const char* password = "se'cret") {
    return con_->GetDbOperation()->SceFillFileFromTable(
        const_cast<char*>("crm"), const_cast<char*>("sa"), const_cast<char*>(password), const_cast<char*>("srv1"),
        const_cast<char*>(kOldTable), const_cast<char*>(kNewTable), &type_.schema,
        col({"objid", "title", "notes", "site2x", "'none'"}), col({"objid", "title", "notes", "site2x", "flag"}),
        col({"0", "0", "0", "0", "1"}), log_, flags);
  }
  // Gives an empty list when bcp never ran, since the file is then absent.
  std::vector<std::string> bcp_args() {
    std::vector<std::string> out;
    std::ifstream in("bcp.args");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // Opened anew for each test by SetUp.
  KAdpConnId* con_ = nullptr;
  std::vector<utl_ty_col*> cols_;
  std::string old_path_;
  // Stays null unless a test opens it. That test must also close it before reading the file, or
  // buffered text could be missing.
  FILE* log_ = nullptr;
  fields type_{{"objid", 0, 0}, {"title", 7, 0}, {"notes", 10, 0}, {"site2x", 0, 0}};
};

TEST_F(AdpCopyMssql, TheInsertSelectFillsNullsOfNumbersAndTexts) {
  fields type{{"objid", 0, 0}, {"title", 7, 0}, {"site", 0, kNoNullFill}, {"notes", 8, 0}, {"code", 6, 0},
              {"n", 2, 0}};
  // A flagged field is not rewritten, a constant keeps its comma, and the
  // last item is compared without the list's line end.
  KAdpDbOperation* op = con_->GetDbOperation();
  // Passed by address: the value becomes the bound "objid <= 2500", and a null pointer leaves the
  // WHERE out.
  long highest = 2500;
  // This call takes the source items first and the target columns second, so 'x,y' in the first
  // list lands in fresh in the second.
  ASSERT_EQ(op->SceFillTableFromTable(const_cast<char*>(kOldTable), const_cast<char*>(kNewTable),
                                      col({"objid", "title", "site", "notes", "'x,y'", "code", "n"}),
                                      col({"objid", "title", "site", "notes", "fresh", "code", "n"}), &highest,
                                      nullptr, 0, &type.schema),
            0);
  // The text is compared to the space. A rewritten item brings its own leading blank, hence two
  // spaces before each isnull and one before site, notes and 'x,y'. Codes 0 and 2 are filled with
  // 0, codes 6 and 7 with '', and notes with code 8 stays bare although it has no flag.
  const std::string want =
      "INSERT INTO table_new (objid, title, site, notes, fresh, code, n)\n SELECT  isnull(objid,0),  "
      "isnull(title,''), site, notes, 'x,y',  isnull(code,''),  isnull(n,0)\n FROM table_old\n WHERE objid <= 2500";
  EXPECT_EQ(adp_script_sent(), std::vector<std::string>{want});

  // A dry run writes the statement (no highest id: no WHERE) and sends nothing.
  ds_script::reset();
  log_ = std::fopen("copy.log", "w");
  ASSERT_NE(log_, nullptr);
  ASSERT_EQ(op->SceFillTableFromTable(const_cast<char*>(kOldTable), const_cast<char*>(kNewTable), col({"objid"}),
                                      col({"objid"}), nullptr, log_, 1, &type.schema),
            0);
  std::fclose(log_);
  EXPECT_EQ(file_text("copy.log"), "INSERT INTO table_new (objid)\n SELECT  isnull(objid,0)\n FROM table_old\n");
  EXPECT_TRUE(adp_script_sent().empty());
}

TEST_F(AdpCopyMssql, FindsFieldsAndRelationsByTheirOwnName) {
  // One relation with a name for each side. An entry of side 'f' answers to fname and one of side
  // 'p' to pname, so which name is found depends on the entry the type holds.
  typ_sch_rrec rel{};
  rel.pname = const_cast<char*>("site2case");
  rel.fname = const_cast<char*>("case2site");
  typ_sch_rel_inst entries[2] = {};
  entries[0].rel = &rel;
  entries[0].side = 'f';
  entries[1].rel = &rel;
  entries[1].side = 'p';
  fields type{{"objid", 0, 0}, {"title", 7, 0}};
  // A count of 1 hides the second entry, so at first the type has just the 'f' side: case2site is
  // found and site2case is not.
  type.schema.nrels = 1;
  type.schema.rels = entries;
  const struct {
    const char* name;
    char found;
    long id;
  } cases[] = {{"title", 1, 7}, {"case2site", 1, 0}, {"site2case", 0, -1}, {"Title", 0, -1}};
  for (const auto& c : cases) {
    // Starting both at 9, a value no case expects, shows that the call writes them even when
    // nothing is found; it then still returns 0, with found 0 and id -1. "Title" shows that letter
    // case counts.
    char found = 9;
    long id = 9;
    ASSERT_EQ(adp_sce_find_field_or_rel(&type.schema, c.name, &found, &id), 0);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  type.schema.rels = entries + 1;  // the primary side
  char found = 0;
  long id = 0;
  ASSERT_EQ(adp_sce_find_field_or_rel(&type.schema, "site2case", &found, &id), 0);
  EXPECT_EQ(found, 1);
}

TEST_F(AdpCopyMssql, ARealRunUnloadsLoadsThenDropsTheOldTableAndCleansUp) {
  fake_bcp();
  push_catalogue();
  ASSERT_EQ(bulk(0), 0);
  EXPECT_FALSE(exists("O_table_old.fmt"));
  EXPECT_FALSE(exists("I_table_new.fmt"));
  EXPECT_FALSE(exists("orbdata.out"));
  // The password arrives as one argument with its quote intact, so the quoting in the command was
  // undone by the shell exactly once.
  EXPECT_EQ(bcp_args(), (std::vector<std::string>{"crm..table_old", "out", "orbdata.out", "-U", "sa", "-P",
                                                  "se'cret", "-S", "srv1", "-f", "O_table_old.fmt", "--",
                                                  "crm..table_new", "in", "orbdata.out", "-U", "sa", "-P", "se'cret",
                                                  "-S", "srv1", "-f", "I_table_new.fmt", "--"}));
  const std::vector<std::string> sent = adp_script_sent();
  // The order matters to the server: a default still bound to a column cannot be dropped, so the
  // unbind precedes the drop here and again in the clean-up.
  const std::vector<std::string> defaults{
      "sp_unbindefault \"table_new.flag\"", "drop default default1", "create default default1 as 'none'",
      "sp_bindefault default1, \"table_new.flag\""};
  // Four statements for the default, two catalogue reads and three at the end make nine; with
  // fewer, the ranges taken below would overlap or run outside the vector.
  ASSERT_GE(sent.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4), defaults);
  EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
            (std::vector<std::string>{"sp_unbindefault \"table_new.flag\"", "drop default default1",
                                      "DROP TABLE table_old\n"}));
}

TEST_F(AdpCopyMssql, ADryRunWritesBothCommandsWithTheHiddenPasswordAndKeepsTheFormatFiles) {
  fake_bcp();
  // A dry run still sends the default's statements and reads the catalogue, which the format files
  // are made from, so it needs the same answers as a real run.
  push_catalogue();
  log_ = std::fopen("copy.log", "w");
  ASSERT_NE(log_, nullptr);
  ASSERT_EQ(bulk(1), 0);
  std::fclose(log_);
  EXPECT_FALSE(exists("bcp.args"));
  EXPECT_EQ(file_text("copy.log"),
            "OUTPUT OF TABLE WOULD EXECUTE:\n   bcp 'crm..table_old' out 'orbdata.out' -U 'sa' -P **** -S 'srv1' -f "
            "'O_table_old.fmt'\nINPUT TO TABLE WOULD EXECUTE:\n   bcp 'crm..table_new' in 'orbdata.out' -U 'sa' -P "
            "**** -S 'srv1' -f 'I_table_new.fmt' > 'table_old.mes'\nDROP TABLE table_old\n");
  // Every real column has its line (the long text as text); the constant
  // has a temporary default instead.
  EXPECT_EQ(slurp("O_table_old.fmt"),
            "4.0\n4\n1\tSYBINT4\t1\t4\t\"\"\t1\tobjid\n2\tSYBCHAR\t2\t512\t\"\"\t3\ttitle\n"
            "3\tSYBTEXT\t4\t-1\t\"\"\t2\tnotes\n4\tSYBINT4\t1\t4\t\"\"\t4\tsite2x\n");
  // The leading number is the field's place in the data file and the one before the name its
  // column on the server. The places, types and lengths agree with the old table's file, so rows
  // unloaded with one can be loaded with the other; only the server columns differ, such as notes
  // going from 2 to 4.
  EXPECT_EQ(slurp("I_table_new.fmt"),
            "4.0\n4\n1\tSYBINT4\t1\t4\t\"\"\t1\tobjid\n2\tSYBCHAR\t2\t512\t\"\"\t2\ttitle\n"
            "3\tSYBTEXT\t4\t-1\t\"\"\t4\tnotes\n4\tSYBINT4\t1\t4\t\"\"\t3\tsite2x\n");
}

TEST_F(AdpCopyMssql, AFailedUnloadOrLoadKeepsTheOldTableAndRemovesTheDefaults) {
  fake_bcp();
  // "out" has to come first: the failed load leaves orbdata.out behind, and the failed unload is
  // checked by that file being absent.
  for (const char* failing : {"out", "in"}) {
    SCOPED_TRACE(failing);
    ds_script::reset();
    adp_dbop_forget_column_caches();
    std::remove("bcp.args");
    setenv("BCP_FAIL", failing, 1);
    push_catalogue();
    EXPECT_EQ(bulk(0), 1);
    const std::vector<std::string> sent = adp_script_sent();
    for (const std::string& s : sent) EXPECT_EQ(s.find("DROP TABLE"), std::string::npos) << s;
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
              (std::vector<std::string>{"sp_unbindefault \"table_new.flag\"", "drop default default1"}));
    EXPECT_TRUE(exists("I_table_new.fmt"));
    EXPECT_EQ(exists("orbdata.out"), std::string(failing) == "in");  // the unloaded rows stay
    // A failed unload stops the copy after one call of twelve lines; a failed load has made both
    // calls, giving 24.
    EXPECT_EQ(bcp_args().size(), std::string(failing) == "out" ? 12u : 24u);
  }
}

// The temporary default's value is a literal the table change wrote and its
// column a name: anything else forms no statement, and the copy stops with
// the alert before a default is bound or bcp runs.
TEST_F(AdpCopyMssql, ADefaultValueThatIsNoLiteralOrAColumnThatIsNoNameSendsNothing) {
  // A doubled quote stays inside one literal, and a signed number or NULL is accepted too; text
  // following a complete literal is refused. A column name with a blank is put in brackets, while
  // one with a double quote is refused.
  const struct {
    const char* value;
    const char* column;
    const char* before;  // the CREATE DEFAULT (or the unbind) the copy sent
    const char* now;     // null: refused with code
    long code;
  } cases[] = {
      {"'it''s'", "flag", "create default default1 as 'it''s'", "create default default1 as 'it''s'", 0},
      {"-1.5", "flag", "create default default1 as -1.5", "create default default1 as -1.5", 0},
      {"NULL", "flag", "create default default1 as NULL", "create default default1 as NULL", 0},
      {"0 drop table table_old", "flag", "create default default1 as 0 drop table table_old", nullptr,
       ADP_QRY_REFUSED},
      {"'a' exec xp_cmdshell 'rm'", "flag", "create default default1 as 'a' exec xp_cmdshell 'rm'", nullptr,
       ADP_QRY_REFUSED},
      {"'none'", "flag\" exec xp_cmdshell 'rm' --", "sp_unbindefault \"table_new.flag\" exec xp_cmdshell 'rm' --\"",
       nullptr, ADP_NO_SUCH_DB},
      {"'none'", "my flag", "sp_unbindefault \"table_new.my flag\"", "sp_unbindefault \"table_new.[my flag]\"", 0},
  };
  fake_bcp();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " into " + c.column + "; before: " + c.before);
    ds_script::reset();
    adp_dbop_forget_column_caches();
    std::remove("bcp.args");
    // Makes the alert code checked below this case's own.
    cmn_alrt_clear(nullptr);
    // A refused case must send nothing, so it gets no answers to use up.
    if (c.now != nullptr) push_catalogue();
    const long st = con_->GetDbOperation()->SceFillFileFromTable(
        const_cast<char*>("crm"), const_cast<char*>("sa"), const_cast<char*>("pw"), const_cast<char*>("srv1"),
        const_cast<char*>(kOldTable), const_cast<char*>(kNewTable), &type_.schema,
        col({"objid", "title", "notes", "site2x", c.value}), col({"objid", "title", "notes", "site2x", c.column}),
        col({"0", "0", "0", "0", "1"}), nullptr, 1);
    const std::vector<std::string> sent = adp_script_sent();
    if (c.now == nullptr) {
      EXPECT_EQ(st, c.code);
      EXPECT_EQ(core_top_alert_code(), c.code);
      // Empty means that even the unbind, the first statement of the sequence, was held back:
      // value and column are both checked before anything is sent.
      EXPECT_TRUE(sent.empty());
      EXPECT_FALSE(exists("O_table_old.fmt"));
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_NE(std::find(sent.begin(), sent.end(), c.now), sent.end());
    }
    // The dry run keeps its format files, and one left by an accepted case would fail the next
    // refused case, which expects none.
    std::remove("O_table_old.fmt");
    std::remove("I_table_new.fmt");
  }
  cmn_alrt_clear(nullptr);
}

TEST_F(AdpCopyMssql, ADecimalColumnOrAnUnknownColumnRefusesTheFilePath) {
  fake_bcp();
  type_.recs.push_back(typ_sch_frec{});
  type_.recs.back().name = const_cast<char*>("amount");
  type_.recs.back().db_type = 11;
  // The push_back above may have moved the records, so the schema is pointed at them again and its
  // count raised to match.
  type_.schema.fields = type_.recs.data();
  type_.schema.nfields = static_cast<long>(type_.recs.size());
  EXPECT_EQ(con_->GetDbOperation()->SceFillFileFromTable(
                const_cast<char*>("crm"), const_cast<char*>("sa"), const_cast<char*>("pw"), const_cast<char*>("s"),
                const_cast<char*>(kOldTable), const_cast<char*>(kNewTable), &type_.schema, col({"objid", "amount"}),
                col({"objid", "amount"}), col({"0", "0"}), nullptr, 0),
            1);
  // The decimal column is turned down before any statement goes out or any format file is written,
  // so there is nothing to undo.
  EXPECT_TRUE(adp_script_sent().empty());
  EXPECT_FALSE(exists("O_table_old.fmt"));

  // A column the catalogue does not have.
  for (int i = 0; i < 4; ++i) ds_script::push_result({{}, {}, 0});
  // The old table is read first; headings without rows tell the copy that none of its columns
  // exist, and it returns 1 before bcp is started.
  ds_script::push_result({{"name", "prec", "type", "colid", "status"}, {}});
  EXPECT_EQ(bulk(0), 1);
  EXPECT_FALSE(exists("bcp.args"));
}

}  // namespace
