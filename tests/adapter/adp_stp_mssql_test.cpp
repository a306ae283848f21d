// Generated procedures by exact text through the scripted service: relate
// procedures of each phrase (foreign-key column or exclusive pair, with and
// without the offline feature), their names and save with drop and grant,
// the schema's names in them written as names or refused,
// GET procedures of both dialects (a 30-character type name, the "v_"
// companion under header flag 16, Oracle dates as TO_CHAR, no id field, no
// fields), and SQL Server's whole run: nothing marked, a failed relate
// procedure, progress dots and log flushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_model.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sch_upg.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_stp.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/osl/osl_file.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

using ds_script::cell;

// Two of these ids end up inside expected text: kSite is the "4302" in the owner_type assignments
// and in the change row's detail, and kCase is the type that finish() and typ_sch_find_handle are
// given. Changing kSite means changing those literals as well.
constexpr long kCase = 4301, kSite = 4302, kUser = 4303, kNote = 4304;
constexpr long kLong = 512, kText = 516, kDate = 609;
// This is the fourth argument of adp_model_field. On Oracle it decides the out parameter's type:
// title (kDbText) becomes varchar2, notes (kDbLongText) becomes clob, opened (kDbDate) becomes
// varchar2 through TO_CHAR, and objid (kDbInt) becomes number.
constexpr long kDbInt = 0, kDbText = 7, kDbDate = 9, kDbLongText = 10;
constexpr long kObjidGen = 3;
// The direct calls for site2case pass kMto, which is the kind of its inverse case2site, and not
// the kOtm of site2case itself. With kMtm no procedure is built and the call still returns 0.
constexpr long kMto = 2, kOtm = 1, kMtm = 5;
// These are values for adp_db_set_flags. kRoamer switches the relate text to the long form that
// also writes a de_updates row, and kCompanions adds the "v_" column after a long text in a GET
// procedure.
constexpr long kRoamer = 32, kCompanions = 16;
// These bits go into the flags of a typ_sch_schemas entry. They matter when adp_stp_create_procs
// gets 0 as its last argument; with 1 it also handles unmarked types, as the run with a failed
// relate procedure shows.
constexpr unsigned long kRelateMark = 0x2000, kGetMark = 0x4000;

// Both directions of a relation are entered, each naming the other as its inverse. The field order
// of case is the column order expected in the select lists, and the number of objects is the 4 in
// "Created 4 GET stored procedures", so an extra type or field changes expected texts further
// down.
void build_model() {
  typ_sch_srec* c = adp_model_object("case", kCase);
  adp_model_field(c, "objid", kLong, kDbInt, kObjidGen);
  adp_model_field(c, "title", kText, kDbText);
  adp_model_field(c, "notes", kText, kDbLongText);
  adp_model_field(c, "opened", kDate, kDbDate);
  typ_sch_srec* s = adp_model_object("site", kSite);
  adp_model_field(s, "objid", kLong, kDbInt, kObjidGen);
  typ_sch_srec* u = adp_model_object("user", kUser);
  adp_model_field(u, "objid", kLong, kDbInt, kObjidGen);
  typ_sch_srec* n = adp_model_object("note", kNote);  // no id field
  adp_model_field(n, "text", kText, kDbText);
  adp_model_relation(kSite, "site2case", kOtm, "case", "case2site");
  adp_model_relation(kCase, "case2site", kMto | TYP_REL_INDEX_MARK, "site", "site2case");
  // The pair relation has no foreign-key column of its own: the trailing 1 and the two names say
  // that owner_id holds the related objid and owner_type the related type's id. The inverse below
  // must carry the same pair.
  adp_model_relation(kSite, "site2owned", kOtm, "case", "owner2site", 1, "owner_id", "owner_type");
  adp_model_relation(kCase, "owner2site", kMto | TYP_REL_INDEX_MARK, "site", "site2owned", 1, "owner_id",
                     "owner_type");
  adp_model_relation(kUser, "user2case", kMtm, "case", "case2user");
  adp_model_relation(kCase, "case2user", kMtm, "user", "user2case");
}

// Looks the relation up by name in the finished schema, so it works only after finish(). An
// unknown name records a test failure and gives null, which the caller passes on without a check.
typ_sch_rrec* relation(const char* pname) {
  for (long i = 0; i < typ_sch_num_rels; ++i) {
    if (std::string(typ_sch_relations[i].pname) == pname) return &typ_sch_relations[i];
  }
  ADD_FAILURE() << "no relation " << pname;
  return nullptr;
}

class AdpStp : public adp_test {
 protected:
  // The order matters: the model is built and finished before a connection is made, and the script
  // is reset last, so that adp_script_sent() starts empty and holds only what the test itself
  // causes. A failed ASSERT leaves con_ and model_ null.
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    model_ = new adp_model;
    build_model();
    model_->finish(kCase);
    con_ = connect("oledb");
    adp_db_set_head_read(1);
    adp_db_set_flags(0);
    ds_script::reset();
  }
  void TearDown() override {
    // The redirection is undone before the file is closed, otherwise later messages would go to a
    // closed stream. The flush hook and the header flags are global as well, so they are put back
    // here even when a test stopped halfway.
    osl_file_set_stdout(nullptr);
    if (out_ != nullptr) std::fclose(out_);
    adp_stp_set_flush(nullptr);
    adp_db_set_flags(0);
    adp_db_set_head_read(0);
    delete model_;
    adp_test::TearDown();
  }
  // Messages go to a file of the scratch directory, read by printed().
  void capture() {
    // Mode "w" empties the file, so printed() gives only what was written since this call. Tests
    // that never call capture() leave out_ null, and TearDown then has nothing to close.
    out_ = std::fopen("printed.txt", "w");
    osl_file_set_stdout(out_);
  }
  std::string printed() {
    // The text is read back by file name while out_ is still open, so buffered output has to be
    // pushed to the file first or the end of it would be missing.
    std::fflush(out_);
    return file_text("printed.txt");
  }

  // Owned by the fixture. A test may delete it and put another model here, and TearDown deletes
  // whichever one is current.
  adp_model* model_ = nullptr;
  KAdpConnId* con_ = nullptr;
  FILE* out_ = nullptr;
};

// Both names are held to 30 characters including the prefix: "rl_" takes 3 and leaves 27 of the
// relation's name, "csp_get_" takes 8 and leaves 22 of the type's name. Shorter names are kept
// whole.
TEST_F(AdpStp, ProcedureNamesKeepTheirFirstCharacters) {
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const std::string thirty = forty.substr(0, 30);
  EXPECT_EQ(adp_stp_relate_proc_name(forty.c_str()), "rl_" + forty.substr(0, 27));
  EXPECT_EQ(adp_stp_relate_proc_name("case2site"), std::string("rl_case2site"));
  EXPECT_EQ(adp_stp_get_proc_name(thirty.c_str()), "csp_get_" + thirty.substr(0, 22));
  EXPECT_EQ(adp_stp_get_proc_name("case"), std::string("csp_get_case"));
}

// The offline texts build a detail string of column count, names with value lengths, then the
// values. With @site1 = 57, site2case gives "1 case2site 2 57" and site2owned gives "2 owner_id 2
// owner_type 4 574302", where 4 is the length of "4302". The spaces, tabs and line breaks are part
// of the comparison.
TEST_F(AdpStp, RelateProceduresOfEachPhrase) {
  const struct {
    const char* relation;
    long flags;
    const char* text;
  } cases[] = {
      {"site2case", 0,
       "create procedure rl_site2case( @site1 int, @case2 int) as  update table_case set case2site = @site1 where "
       "objid=@case2"},
      {"site2owned", 0,
       "create proc rl_site2owned @site1 int, @case2 int as update table_case set owner_id = @site1, owner_type = "
       "4302 where objid=@case2"},
      {"site2case", kRoamer,
       "create proc rl_site2case @site1 int, @case2 int as \n \t declare @tx_detail  varchar(200) \n \t declare "
       "@rstr varchar(12) \n \t declare @rlen varchar(2) \n \t select @rstr = ltrim(rtrim(convert(varchar(10), "
       "@site1))) \n \t select @rlen = ltrim(rtrim(convert(varchar(2), datalength(@rstr)))) \n \t select "
       "@tx_detail = '1 case2site ' + @rlen + ' ' + @rstr \n \t  insert into de_updates (row_id, row_ver, "
       "prev_row_ver, table_name, tx_detail) \n \t   select objid, dev+1, dev, 'table_case', @tx_detail from "
       "table_case \n \t   where objid = @case2 \n \t  if @@error != 0 \n \t  begin \n \t   insert into de_updates "
       "(row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t\tselect objid, dev+1, dev, 'table_case', "
       "@tx_detail from table_case \n \t\twhere objid = @case2 \n \t\treturn \n \t  end \n \t  update table_case "
       "set dev = dev + 1, case2site = @site1 where objid=@case2 \n"},
      {"site2owned", kRoamer,
       "create proc rl_site2owned @site1 int, @case2 int as \n \t declare @tx_detail  varchar(200) \n \t declare "
       "@rstr varchar(12) \n \t declare @rlen varchar(2) \n \t select @rstr = ltrim(rtrim(convert(varchar(10), "
       "@site1))) \n \t select @rlen = ltrim(rtrim(convert(varchar(2), datalength(@rstr)))) \n \t select "
       "@tx_detail = '2 owner_id ' + @rlen + ' owner_type 4 ' + @rstr + '4302' \n \t  insert into de_updates "
       "(row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t   select objid, dev+1, dev, 'table_case', "
       "@tx_detail from table_case \n \t   where objid = @case2 \n \t  if @@error != 0 \n \t  begin \n \t   insert "
       "into de_updates (row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t\tselect objid, dev+1, dev, "
       "'table_case', @tx_detail from table_case \n \t\twhere objid = @case2 \n \t\treturn \n \t  end \n \t  update "
       "table_case set dev = dev + 1, owner_id = @site1, owner_type = 4302 where objid=@case2 \n"},
  };
  // The flags are set anew for each case because they are global and change which text is built;
  // the last case leaves them on, and TearDown clears them. The empty script afterwards shows that
  // building a text sends nothing to the server.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.relation) + (c.flags != 0 ? " offline" : ""));
    adp_db_set_flags(c.flags);
    char* name = nullptr;
    char* text = nullptr;
    ASSERT_EQ(typ_rel_create_a_proc(con_, relation(c.relation), &name, &text), 0);
    EXPECT_EQ(std::string(name), "rl_" + std::string(c.relation));
    EXPECT_EQ(std::string(text), c.text);
  }
  EXPECT_TRUE(adp_script_sent().empty());
}

TEST_F(AdpStp, NoRelateProcedureForAManyToManyRelationOrATextTooLong) {
  // The output pointers start at a known buffer, and the checks compare addresses, not characters.
  // They prove that the call left name and text untouched, both when there is nothing to build and
  // when it refuses.
  char keep[] = "keep";
  char* name = keep;
  char* text = keep;
  ASSERT_EQ(typ_rel_create_a_proc(con_, relation("user2case"), &name, &text), 0);
  EXPECT_EQ(name, keep);
  EXPECT_EQ(text, keep);
  // A table name of 4,096 characters is no name: refused before any text.
  const std::string table(ADP_STP_TEXT_SIZE, 't');
  EXPECT_EQ(adp_stp_construct_rel_proc(con_, "site2case", "site", "table_site", 0, "case2site", "case",
                                       table.c_str(), 0, kMto, 0, nullptr, nullptr, kSite, &name, &text),
            ADP_NO_SUCH_DB);
  EXPECT_EQ(name, keep);
  EXPECT_EQ(text, keep);
  // A phrase that makes the text 4,096 characters or more is refused.
  KAdpDbOperation* op = con_->GetDbOperation();
  // Copied into a string of its own before the phrase is replaced, so that the old text can be put
  // back whatever the operation object does with its storage.
  const std::string kept_phrase = op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(41));
  // The padding alone is ADP_STP_TEXT_SIZE spaces, so the finished text is too long however short
  // the names are. The names here are valid, which separates this refusal from the one for a bad
  // name: ADP_SQL_TOO_LONG instead of ADP_NO_SUCH_DB.
  const std::string long_phrase = kept_phrase + std::string(ADP_STP_TEXT_SIZE, ' ');
  op->SetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(41), long_phrase.c_str());
  EXPECT_EQ(adp_stp_construct_rel_proc(con_, "site2case", "site", "table_site", 0, "case2site", "case", "table_case",
                                       0, kMto, 0, nullptr, nullptr, kSite, &name, &text),
            ADP_SQL_TOO_LONG);
  // The check before this is an EXPECT and not an ASSERT, so that this line runs even when it
  // fails and the connection gets its real phrase back.
  op->SetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(41), kept_phrase.c_str());
  EXPECT_EQ(name, keep);
  EXPECT_EQ(text, keep);
}

// Every name of a relate procedure comes from the schema file: the
// procedure, table and columns are written as SQL Server names ([x] when
// not plain), the parameters after "@" only as plain names, and a name that
// cannot be one is refused with its alert, nothing built.
TEST_F(AdpStp, RelateProcedureNamesAreWrittenAsNamesOrRefused) {
  // The defaults form a valid site2case call, and a case overrides a single member, so a changed
  // or refused text can be traced to that one name.
  struct names {
    const char* pname = "site2case";
    const char* ptype = "site";
    const char* ftype = "case";
    const char* ftable = "table_case";
    const char* column = "case2site";
  };
  const auto with = [](auto set) {
    names n;
    set(n);
    return n;
  };
  const char* tail = " int) as  update ";
  // Brackets help where a name stands alone, so "t(x" becomes [t(x], and the procedure name is
  // bracketed with its prefix inside. Quotes, ";" and "]" are refused even there. Type names
  // follow "@", where brackets cannot be used, so "s(x" and "c x" are refused, while "c#" is plain
  // and gives @c#2.
  const struct {
    names in;
    std::string text;  // empty: refused
  } cases[] = {
      {names{}, std::string("create procedure rl_site2case( @site1 int, @case2") + tail +
                    "table_case set case2site = @site1 where objid=@case2"},
      {with([](names& n) { n.pname = "a) as select 1 --"; }),
       std::string("create procedure [rl_a) as select 1 --]( @site1 int, @case2") + tail +
           "table_case set case2site = @site1 where objid=@case2"},
      {with([](names& n) { n.pname = "a#b"; }), std::string("create procedure rl_a#b( @site1 int, @case2") + tail +
                                                  "table_case set case2site = @site1 where objid=@case2"},
      {with([](names& n) { n.pname = "a'b"; }), ""},
      {with([](names& n) { n.pname = "a;b"; }), ""},
      {with([](names& n) { n.ftable = "t(x"; }), std::string("create procedure rl_site2case( @site1 int, @case2") +
                                                   tail + "[t(x] set case2site = @site1 where objid=@case2"},
      {with([](names& n) { n.ftable = "t /* x"; }), std::string("create procedure rl_site2case( @site1 int, @case2") +
                                                      tail + "[t /* x] set case2site = @site1 where objid=@case2"},
      {with([](names& n) { n.ftable = "t\"x"; }), ""},
      {with([](names& n) { n.column = "c = 1 -- x"; }),
       std::string("create procedure rl_site2case( @site1 int, @case2") + tail +
           "table_case set [c = 1 -- x] = @site1 where objid=@case2"},
      {with([](names& n) { n.column = "c;drop table x"; }), ""},
      {with([](names& n) { n.column = "c]x"; }), ""},
      {with([](names& n) { n.ptype = "s(x"; }), ""},
      {with([](names& n) { n.ptype = "s--"; }), ""},
      {with([](names& n) { n.ftype = "c x"; }), ""},
      {with([](names& n) { n.ftype = "c#"; }), std::string("create procedure rl_site2case( @site1 int, @c#2") + tail +
                                                 "table_case set case2site = @site1 where objid=@c#2"},
  };
  for (const auto& c : cases) {
    const names& n = c.in;
    SCOPED_TRACE(std::string(n.pname) + "/" + n.ptype + "/" + n.ftype + "/" + n.ftable + "/" + n.column);
    char keep[] = "keep";
    char* name = keep;
    char* text = keep;
    // Alerts left by an earlier case would otherwise be listed too; the check below expects
    // exactly one code.
    cmn_alrt_clear(nullptr);
    const long st = adp_stp_construct_rel_proc(con_, n.pname, n.ptype, "table_site", 0, n.column, n.ftype, n.ftable,
                                               0, kMto, 0, nullptr, nullptr, kSite, &name, &text);
    if (c.text.empty()) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_NO_SUCH_DB});
      // A refusal must not hand out a partly built text, so the caller's pointer still has its old
      // value.
      EXPECT_EQ(text, keep);
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(std::string(text), c.text);
    }
  }
  EXPECT_TRUE(adp_script_sent().empty());
}

// The pair's columns and the change row's literals: the pair's columns are
// names, the table and the detail inside the change row's quotes have their
// quotes doubled.
TEST_F(AdpStp, RelateProcedureOfAPairWritesItsColumnsAsNames) {
  // phys is the column that receives @site1 and focus the one that receives the type id 4302. Both
  // go through the same rules as a foreign-key column: bracketed when not plain, refused when they
  // hold a quote or ";".
  const struct {
    const char* phys;
    const char* focus;
    std::string text;
  } cases[] = {
      {"owner_id", "owner_type",
       "create proc rl_site2owned @site1 int, @case2 int as update table_case set owner_id = @site1, owner_type = "
       "4302 where objid=@case2"},
      {"o(id", "o#t",
       "create proc rl_site2owned @site1 int, @case2 int as update table_case set [o(id] = @site1, o#t = "
       "4302 where objid=@case2"},
      {"owner_id", "t = 0 --",
       "create proc rl_site2owned @site1 int, @case2 int as update table_case set owner_id = @site1, [t = 0 --] = "
       "4302 where objid=@case2"},
      {"o'id", "owner_type", ""},
      {"owner_id", "t;x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phys) + "/" + c.focus);
    char* name = nullptr;
    char* text = nullptr;
    cmn_alrt_clear(nullptr);
    // The column argument is null because the 1 after kMto selects the pair, which takes its
    // place. The kSite near the end supplies the 4302 written into the second column.
    const long st = adp_stp_construct_rel_proc(con_, "site2owned", "site", "table_site", 0, nullptr, "case",
                                               "table_case", 0, kMto, 1, c.phys, c.focus, kSite, &name, &text);
    if (c.text.empty()) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB);
      EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_NO_SUCH_DB});
    } else {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(std::string(text), c.text);
    }
  }
  // Offline: the table inside the change row's quotes keeps to its literal.
  adp_db_set_flags(kRoamer);
  char* name = nullptr;
  char* text = nullptr;
  ASSERT_EQ(adp_stp_construct_rel_proc(con_, "site2case", "site", "table_site", 0, "case2site", "case",
                                       "table_c -- x", 0, kMto, 0, nullptr, nullptr, kSite, &name, &text),
            0);
  const std::string t = text;
  // The one table name is written in two ways in this line: unchanged between quotes, where it is
  // data for the change row, and in brackets after "from", where it is a name. Mixing them up
  // would either store the brackets in de_updates or let "--" cut off the statement.
  EXPECT_NE(t.find("select objid, dev+1, dev, 'table_c -- x', @tx_detail from [table_c -- x] \n"), std::string::npos)
      << t;
  EXPECT_NE(t.find("update [table_c -- x] set dev = dev + 1, case2site = @site1 where objid=@case2 \n"),
            std::string::npos)
      << t;
  // A bracketed name reads "from [table_c", so this search finds only a place where the name was
  // written bare.
  EXPECT_EQ(t.find("from table_c"), std::string::npos) << t;
}

TEST_F(AdpStp, SavingDropsAnExistingProcedureFirstAndGrantsItsUse) {
  const char* exists_query = "select name from sysobjects where name='rl_x'";
  // One row in the answer to the exists query means that the procedure is there, which brings in
  // the drop. After the reset below no row is scripted, and the same call goes straight to the
  // create.
  ds_script::push_result({{"id"}, {{cell::l(99)}}});
  ASSERT_EQ(adp_stp_save_proc_to_db(con_, "rl_x", "create proc rl_x as select 1"), 0);
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{exists_query, "drop proc rl_x",
                                                         "create proc rl_x as select 1",
                                                         "grant EXEC on rl_x to PUBLIC"}));
  ds_script::reset();
  // The text has to reach the server as it stands. If it were used as a format, "%d" would be
  // replaced or would read an argument that was never passed.
  ASSERT_EQ(adp_stp_save_proc_to_db(con_, "rl_x", "create proc rl_x as select '%d'"), 0);  // no format
  EXPECT_EQ(adp_script_sent(), (std::vector<std::string>{exists_query, "create proc rl_x as select '%d'",
                                                         "grant EXEC on rl_x to PUBLIC"}));
  // A failed create is returned with its message, and nothing is granted.
  ds_script::reset();
  capture();
  ds_script::fail({"ExecStatement", 1, 2714, "exists", ""});
  EXPECT_NE(adp_stp_save_proc_to_db(con_, "rl_x", "create proc rl_x as select 1"), 0);
  // The two statements are the exists query and the failed create; a grant after the failure would
  // make it three.
  EXPECT_EQ(adp_script_sent().size(), 2u);
  EXPECT_EQ(printed(), "Cannot save stored procedure 'rl_x'\n");
}

TEST_F(AdpStp, ARelateProcedureAndAViewsGetProcedureAreBuiltAndSaved) {
  // A relation kept in a foreign-key column: built as the phrase says, then
  // created and granted (no earlier one to drop).
  ds_script::push_result({{"id"}, {}});
  ASSERT_EQ(adp_stp_create_rel_proc(con_, "site2case", "site", "table_site", 0, "case2site", "case", "table_case", 0,
                                    kMto, 0, nullptr, nullptr, kSite),
            0);
  EXPECT_EQ(adp_script_sent(),
            (std::vector<std::string>{"select name from sysobjects where name='rl_site2case'",
                                      "create procedure rl_site2case( @site1 int, @case2 int) as  update table_case "
                                      "set case2site = @site1 where objid=@case2",
                                      "grant EXEC on rl_site2case to PUBLIC"}));
  // A many-to-many relation has no relate procedure.
  ds_script::reset();
  ASSERT_EQ(adp_stp_create_rel_proc(con_, "user2case", "user", "table_user", 0, "case2user", "case", "table_case", 0,
                                    kMtm, 0, nullptr, nullptr, kUser),
            0);
  EXPECT_TRUE(adp_script_sent().empty());
  // The get procedure of a type that a view reads.
  ds_script::reset();
  ds_script::push_result({{"id"}, {}});
  typ_sch_srec* c = nullptr;
  ASSERT_EQ(typ_sch_find_handle(kCase, nullptr, &c), 0);
  ASSERT_EQ(adp_stp_procs_for_view(con_, c), 0);
  const std::vector<std::string> sent = adp_script_sent();
  const std::string create =
      "create procedure csp_get_case (@oid int) as \n select objid, title, notes, opened\n from table_case where "
      "objid = @oid";
  // The statements are searched for rather than compared as a whole list, so this test does not
  // fix what else is sent around the create and its grant.
  EXPECT_NE(std::find(sent.begin(), sent.end(), create), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "grant execute on csp_get_case to PUBLIC"), sent.end());
  // Oracle keeps no get procedures: nothing is sent.
  KAdpConnId* ora = connect("oracle");
  // The reset comes after connecting, so the empty list at the end speaks only for the two Oracle
  // calls. Both return 0: having nothing to do is not a failure.
  ds_script::reset();
  EXPECT_EQ(adp_stp_procs_for_view(ora, c), 0);
  EXPECT_EQ(adp_stp_create_get_proc(ora, c), 0);
  EXPECT_TRUE(adp_script_sent().empty());
}

TEST_F(AdpStp, TheLogOpensForWritingAndClosesOnce) {
  // Closing without an open log is harmless and returns 0, so an ending path may close without
  // knowing whether the log was opened. The last line checks the same after a real close.
  EXPECT_EQ(adp_stp_close_logfile(), 0);  // never opened
  ASSERT_EQ(adp_stp_open_logfile(), 0);
  ASSERT_NE(adp_stp_log_file(), nullptr);
  std::fputs("line\n", adp_stp_log_file());
  EXPECT_EQ(adp_stp_close_logfile(), 0);
  EXPECT_EQ(adp_stp_log_file(), nullptr);
  EXPECT_EQ(file_text(adp_stp_log_name()), "line\n");
  EXPECT_EQ(adp_stp_close_logfile(), 0);
}

// --- GET procedures ---------------------------------------------------------

struct get_result {
  long status;
  std::string name, text;
  char no_id;
};

// Calls adp_stp_construct_get and copies its outputs into strings. An untouched name or text
// becomes "(null)", since a std::string may not be made from a null pointer, and no_id starts at 7
// so that a 0 or 1 in the result was really written by the call.
get_result construct(KAdpConnId* con, const char* type, long id_index, long id_type, std::vector<const char*> fields,
                     FILE* log = nullptr) {
  std::vector<char*> names;
  for (const char* f : fields) names.push_back(const_cast<char*>(f));
  char* name = nullptr;
  char* text = nullptr;
  char no_id = 7;
  get_result r;
  r.status = adp_stp_construct_get(con, const_cast<char*>(type), const_cast<char*>("table_case"), id_index, id_type,
                                   static_cast<long>(names.size()), names.data(), log, &name, &text, &no_id);
  r.name = name != nullptr ? name : "(null)";
  r.text = text != nullptr ? text : "(null)";
  r.no_id = no_id;
  return r;
}

TEST_F(AdpStp, SqlServerGetProcedures) {
  const std::vector<const char*> fields = {"objid", "title", "notes", "opened"};
  get_result r = construct(con_, "case", 0, 0, fields);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.name, "csp_get_case");
  EXPECT_EQ(r.text,
            "create procedure csp_get_case (@oid int) as \n select objid, title, notes, opened\n from table_case "
            "where objid = @oid");
  EXPECT_EQ(r.no_id, 0);
  // Header flag 16: a long text is followed by its companion column.
  adp_db_set_flags(kCompanions);
  r = construct(con_, "case", 0, 0, fields);
  EXPECT_EQ(r.text,
            "create procedure csp_get_case (@oid int) as \n select objid, title, notes, v_notes, opened\n from "
            "table_case where objid = @oid");
  // An id field that is not an int: no procedure, the warning in the log.
  FILE* log = std::fopen("warn.log", "w");
  // The id type is the only argument that differs from the first call. Status 0 with no_id 1 and
  // no name means "skipped, not failed", so callers have to look at no_id before they use the name
  // or text.
  r = construct(con_, "case", 0, kDbText, fields, log);
  // Closed before the log is read back by name, so that the warning is no longer sitting in the
  // stream's buffer.
  std::fclose(log);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.no_id, 1);
  EXPECT_EQ(r.name, "(null)");
  EXPECT_EQ(file_text("warn.log"), "WARNING: type 'case' doesn't have ID field (this is ok...)\n");
  // No field at all: nothing to build.
  EXPECT_EQ(construct(con_, "case", 0, 0, {}).status, 1);
}

TEST_F(AdpStp, ATypeNameOfThirtyCharactersKeepsTwentyTwoInTheName) {
  const char* long_name = "abcdefghijklmnopqrstuvwxyz0123";
  // TearDown deletes whatever model_ points to, so the fixture's model is freed here and the new
  // one takes its place.
  delete model_;
  model_ = new adp_model;
  typ_sch_srec* t = adp_model_object(long_name, 4399);
  adp_model_field(t, "objid", kLong, kDbInt, kObjidGen);
  model_->finish(4399);
  get_result r = construct(con_, long_name, 0, 0, {"objid"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.name, "csp_get_abcdefghijklmnopqrstuv");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this shortened name.
  EXPECT_EQ(r.text.rfind("create procedure csp_get_abcdefghijklmnopqrstuv (@oid int)", 0), 0u);
}

// Oracle returns values through out parameters, one "sp_" parameter per field, and the select list
// and the into list must keep the same order. A date is therefore declared varchar2 and converted
// in the select list, so that the two sides agree.
TEST_F(AdpStp, OracleGetProceduresReturnDatesAsText) {
  KAdpConnId* ora = connect("oracle");
  get_result r = construct(ora, "case", 0, 0, {"objid", "title", "opened"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.name, "csp_get_case");
  EXPECT_EQ(r.text,
            "create procedure csp_get_case (oid number,sp_objid out number,\n"
            "sp_title out varchar2,\n"
            "sp_opened out varchar2) as\nbegin\nselect objid,\n"
            "title,\n"
            "TO_CHAR(opened, 'MM/DD/YYYY HH24:MI:SS') into sp_objid,\n"
            "sp_title,\n"
            "sp_opened\n from table_case where objid = oid;\nend;");
  // A date that is not the last field, and a last field that is no date.
  r = construct(ora, "case", 0, 0, {"objid", "opened", "notes", "title"});
  EXPECT_NE(r.text.find("sp_opened out varchar2,\nsp_notes out clob,\nsp_title out varchar2) as"), std::string::npos)
      << r.text;
  EXPECT_NE(r.text.find("TO_CHAR(opened, 'MM/DD/YYYY HH24:MI:SS'),\nnotes,\ntitle into "), std::string::npos)
      << r.text;
  // No field: 1 and no text.
  r = construct(ora, "case", 0, 0, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.text, "(null)");
  EXPECT_TRUE(adp_script_sent().empty());
}

// --- the whole run ------------------------------------------------------------

const char* const kNewProcQuery = "select name from sysobjects where type = 'P' and name = 'csp_new_objectid'";

// The last argument 0 restricts the run to marked types, and this model marks none. Both phases
// still report their zero counts, and the object id procedure between them does not depend on
// marks.
TEST_F(AdpStp, WithNothingMarkedOnlyTheMissingObjectIdProcedureIsMade) {
  capture();
  ASSERT_EQ(adp_stp_create_procs(con_, "crm", 0), 0);
  const std::vector<std::string> sent = adp_script_sent();
  ASSERT_FALSE(sent.empty());
  // The relate phase comes first but sends nothing here, so the query for the object id procedure
  // is the first statement of the run.
  EXPECT_EQ(sent[0], kNewProcQuery);
  for (const std::string& s : sent) {
    EXPECT_EQ(s.find("rl_"), std::string::npos) << s;
    EXPECT_EQ(s.find("csp_get_"), std::string::npos) << s;
  }
  long made = 0;
  for (const std::string& s : sent) made += s.rfind("CREATE proc csp_new_objectid", 0) == 0 ? 1 : 0;
  EXPECT_EQ(made, 1);
  // The object id message has no line break of its own, so the GET heading follows on the same
  // line. The log below holds only the two count lines.
  EXPECT_EQ(printed(),
            "Creating RELATE stored procedures\nCreated 0 RELATE stored procedures (0 failed)\n"
            "Creating object id generation stored procedure.Creating GET stored procedures\n"
            "Created 0 GET stored procedures (0 failed)\n");
  EXPECT_EQ(file_text("stproc.log"),
            "Created 0 RELATE stored procedures (0 failed)\nCreated 0 GET stored procedures (0 failed)\n");
  EXPECT_EQ(adp_stp_log_file(), nullptr);  // closed at the end
  // When it exists it is left alone.
  ds_script::reset();
  // One row tells the run that the object id procedure exists, so that single query is the whole
  // traffic.
  ds_script::push_result({{"name"}, {{cell::t("csp_new_objectid")}}});
  ASSERT_EQ(adp_stp_create_procs(con_, "crm", 0), 0);
  EXPECT_EQ(adp_script_sent(), std::vector<std::string>{kNewProcQuery});
}

TEST_F(AdpStp, AFailedRelateProcedureIsCountedAndTheRunGoesOn) {
  capture();
  // The first relate procedure's create fails.
  ds_script::fail({"ExecStatement", 1, 2714, "refused", ""});
  ds_script::push_result({});                                           // rl_site2case exists?
  ds_script::push_result({});                                           // rl_site2owned exists?
  ds_script::push_result({{"name"}, {{cell::t("csp_new_objectid")}}});  // the id procedure exists
  // The 1 as last argument takes in unmarked types. The returned 1 shows that a failure is
  // reported to the caller although the remaining procedures are still made.
  EXPECT_EQ(adp_stp_create_procs(con_, "crm", 1), 1);
  const std::string log = file_text("stproc.log");
  EXPECT_NE(log.find("Created 1 RELATE stored procedures (1 failed)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Relation stored procedure for 'site2owned':\ncreate proc rl_site2owned"), std::string::npos);
  // GET procedures of case, site and user; the note has no id field and
  // counts as made.
  EXPECT_NE(log.find("Created 4 GET stored procedures (0 failed)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: type 'note' doesn't have ID field (this is ok...)\n"), std::string::npos);
  for (const char* type : {"case", "site", "user"}) {
    EXPECT_EQ(ds_script::count(std::string("ExecStatement grant execute on csp_get_") + type + " to PUBLIC"), 1)
        << type;
  }
  EXPECT_EQ(ds_script::count("ExecStatement grant EXEC on rl_site2owned to PUBLIC"), 1);
  // The text leaves out " to PUBLIC" because count() also matches part of a call, so a grant in a
  // longer form would be found too.
  EXPECT_EQ(ds_script::count("ExecStatement grant EXEC on rl_site2case"), 0);
  EXPECT_EQ(ds_script::count("ExecStatement create proc rl_user2case"), 0);  // many-to-many
  EXPECT_NE(printed().find("Cannot save stored procedure 'rl_site2case'\n"), std::string::npos);
}

// The flush hook takes no arguments, so the count has to live outside the test. SetUp sets it back
// to 0 for the next test.
long g_flushes = 0;
long count_flush() {
  ++g_flushes;
  return 0;
}
// A nonzero status stands for a failed flush; the same value must come back from
// adp_stp_create_procs.
long failing_flush() { return 0x600036; }

// Types t00..t21: the marked ones at indexes 0, 3, 5 and 20 get GET
// procedures, with a dot at 0, 5 and 20 and a log flush at 0 and 20.
class AdpStpProgress : public AdpStp {
 protected:
  void SetUp() override {
    AdpStp::SetUp();
    delete model_;
    model_ = new adp_model;
    for (long i = 0; i < kTypes; ++i) {
      char name[8];
      // Two digits keep the order by name equal to the order by number, so t02 comes before t10.
      // The buffer of 8 has room for the three characters and the terminator.
      std::snprintf(name, sizeof name, "t%02ld", i);
      typ_sch_srec* t = adp_model_object(name, 4400 + i);
      adp_model_field(t, "objid", kLong, kDbInt, kObjidGen);
    }
    model_->finish(4400);
    // The marks are set by index on the finished schema array and are added to the flags already
    // there. Indexes 10 and 15 stay unmarked on purpose for the checks: they are multiples of 5
    // and must still give no dot.
    for (long i : {0L, 3L, 5L, 20L}) typ_sch_schemas[i].flags |= kGetMark;
    // A relate mark on a type without relations must leave the relate count at 0.
    typ_sch_schemas[1].flags |= kRelateMark;  // no relation: nothing
    g_flushes = 0;
    ds_script::reset();
  }
  // Index 20 has to exist for the last dot and the second flush, so this may not fall below 21.
  static constexpr long kTypes = 22;
};

TEST_F(AdpStpProgress, DotsAndLogFlushesFollowTheIndexesOfProcessedEntries) {
  // The expected dots rest on index and name agreeing, so this is checked first; otherwise a wrong
  // order would show up only as a puzzling difference in output.
  ASSERT_EQ(std::string(typ_sch_schemas[20].info->name), "t20");
  capture();
  adp_stp_set_flush(count_flush);
  ds_script::push_result({{"name"}, {{cell::t("csp_new_objectid")}}});
  ASSERT_EQ(adp_stp_create_procs(con_, "crm", 0), 0);
  // Three dots for four procedures: indexes 0, 5 and 20 print one and index 3 does not. The object
  // id message is missing because the scripted row says that the procedure exists.
  EXPECT_EQ(printed(),
            "Creating RELATE stored procedures\nCreated 0 RELATE stored procedures (0 failed)\n"
            "Creating GET stored procedures...\nCreated 4 GET stored procedures (0 failed)\n");
  EXPECT_EQ(g_flushes, 2);
  for (const char* t : {"t00", "t03", "t05", "t20"}) {
    EXPECT_EQ(ds_script::count(std::string("ExecStatement grant execute on csp_get_") + t + " to PUBLIC"), 1) << t;
  }
  EXPECT_EQ(ds_script::count("ExecStatement grant execute on"), 4);
}

// The first flush comes at index 0, before t00 is granted, so no grant at all is sent. The run
// returns the hook's own status, and the log is closed on this early way out too.
TEST_F(AdpStpProgress, AFailedLogFlushEndsTheRun) {
  capture();
  adp_stp_set_flush(failing_flush);
  ds_script::push_result({{"name"}, {{cell::t("csp_new_objectid")}}});
  EXPECT_EQ(adp_stp_create_procs(con_, "crm", 0), 0x600036);
  EXPECT_NE(printed().find("Cannot drop log for database 'crm'.\n"), std::string::npos);
  EXPECT_EQ(ds_script::count("ExecStatement grant"), 0);
  EXPECT_EQ(adp_stp_log_file(), nullptr);
}

}  // namespace
