// The dialects' phrase and number tables, construction order, the role
// names, the DDL file and the SQL Server multi-query batch.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_fixture.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "platform/dataservice/ds_script.h"

namespace {

// Lets the tests name a phrase by its plain index, including indexes outside the table such as 63
// and 1000.
KAdpDbOperation::str_type P(long i) { return static_cast<KAdpDbOperation::str_type>(i); }
KAdpDbOperation::long_type N(long i) { return static_cast<KAdpDbOperation::long_type>(i); }

// Oracle's phrases, indexed by phrase number, so a new entry must go in at its own number or the
// later ones are compared with the wrong text. "0" and "" are different expected values. Blanks,
// tabs and line breaks count too, since the comparison is by exact text. The order of the %s, %ld
// and %d marks is part of what is pinned: code that formats a phrase must pass its arguments in
// that order.
const char* const kOraExpected[63] = {
    /* 0 */ "select TO_CHAR(time, 'MM/DD/YYYY HH24:MI:SS'), comments from adp_db_comments",
    /* 1 */ " ",
    /* 2 */ "0",
    /* 3 */ "select index_name, uniqueness, ini_trans, max_trans, pct_free, \n\t  tablespace_name, pct_increase, \n\t  initial_extent, next_extent, min_extents, max_extents \n\t  from user_indexes \n\t  where table_name = upper('TABLE_%s')",
    /* 4 */ "select column_name \n      from user_ind_columns \n      where index_name = upper('%s') \n      order by column_position",
    /* 5 */ "0",
    /* 6 */ "0",
    /* 7 */ "0",
    /* 8 */ "create %s index %s on TABLE_%s (",
    /* 9 */ "0",
    /* 10 */ "0",
    /* 11 */ "0",
    /* 12 */ "0",
    /* 13 */ "0",
    /* 14 */ "IS NOT NULL",
    /* 15 */ "IS NULL",
    /* 16 */ "||",
    /* 17 */ "TO_DATE('01/01/1753', 'MM/DD/YYYY')",
    /* 18 */ ";\n",
    /* 19 */ ";",
    /* 20 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 21 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 22 */ " DECLARE \n   dev INTEGER; \n BEGIN \n   SELECT dev INTO dev FROM %s WHERE objid = ",
    /* 23 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1+%ld, dev+%ld, ",
    /* 24 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 25 */ " DECLARE \n   dev INTEGER; \n BEGIN \n   SELECT dev INTO dev FROM %s WHERE objid = ",
    /* 26 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) VALUES ( ",
    /* 27 */ "INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev + 1, dev, ",
    /* 28 */ "UPDATE %s SET dev = dev + 1, ",
    /* 29 */ "UPDATE %s SET dev = dev + %d, ",
    /* 30 */ "0",
    /* 31 */ "0",
    /* 32 */ "0",
    /* 33 */ "select object_name from user_objects where object_name = UPPER('%s')",
    /* 34 */ "MM/DD/YYYY HH24:MI:SS",
    /* 35 */ "%m/%d/%Y %H:%M:%S",
    /* 36 */ ";\nif SQL%ROWCOUNT <=0 THEN \nraise_application_error(-20899,'The record may have been changed, please refresh and try again.');\nEND IF",
    /* 37 */ "",
    /* 38 */ "",
    /* 39 */ "",
    /* 40 */ "",
    /* 41 */ "",
    /* 42 */ "",
    /* 43 */ "",
    /* 44 */ "",
    /* 45 */ "",
    /* 46 */ "",
    /* 47 */ "",
    /* 48 */ "",
    /* 49 */ "select description, trigger_body from user_triggers where table_name = upper('TABLE_%s')",
    /* 50 */ "create or replace trigger ",
    /* 51 */ "",
    /* 52 */ "",
    /* 53 */ "tta",
    /* 54 */ "wta",
    /* 55 */ "",
    /* 56 */ "orbisan_user",
    /* 57 */ "orbisan_administrator",
    /* 58 */ "orbisan_reporter",
    /* 59 */ "",
    /* 60 */ "INITRANS %ld MAXTRANS %ld PCTFREE %ld TABLESPACE %s\n",
    /* 61 */ "STORAGE \n      (PCTINCREASE %ld INITIAL %ld NEXT %ld MINEXTENTS %ld MAXEXTENTS %ld)",
    /* 62 */ "delete adp_sch_index where type_id=%ld and lower(index_name)=lower('%s')\n",
};
// The same numbering for SQL Server. Equal numbers need not take equal arguments: phrase 8 has
// four %s marks here and three in Oracle's table, and phrase 3 returns two columns here against
// eleven there. Code that formats a phrase or reads its result therefore has to know the dialect.
// Phrases 20, 21 and 23 to 29, apart from 25, read the same in both tables.
const char* const kMssqlExpected[63] = {
    /* 0 */ "select time, comments from adp_db_comments",
    /* 1 */ "clustered",
    /* 2 */ "IGNORE_DUP_KEY",
    /* 3 */ "select indid, name \n  from sysindexes \n  where id = object_id('table_%s') \n  and indid > 0 \n  and indid < 255",
    /* 4 */ "select index_col('table_%s', %ld, %ld)",
    /* 5 */ "select v.number \n  from master.dbo.spt_values v, sysindexes i \n  where i.status & v.number = v.number \n  and v.type = 'I' and v.number = %ld \n  and i.id = object_id('table_%s') \n  and i.indid = %ld",
    /* 6 */ "select OrigFillFactor \n   from sysindexes i \n   where i.id = object_id('table_%s') and i.indid = %ld",
    /* 7 */ "select s.groupname \n\tfrom sysfilegroups s, sysindexes i \n\twhere s.groupid = i.groupid \n\tand i.id = object_id('table_%s') and i.indid = %ld",
    /* 8 */ "create %s %s index %s on table_%s (",
    /* 9 */ " on '%s'",
    /* 10 */ "fillfactor = %d",
    /* 11 */ "create proc %s @%s int, @%s int as update %s set %s = @%s, %s = %ld where objid=@%s",
    /* 12 */ "create proc %s @%s int, @%s int as \n \t declare @tx_detail  varchar(200) \n \t declare @rstr varchar(12) \n \t declare @rlen varchar(2) \n \t select @rstr = ltrim(rtrim(convert(varchar(10), @%s))) \n \t select @rlen = ltrim(rtrim(convert(varchar(2), datalength(@rstr)))) \n \t select @tx_detail = '2 %s ' + @rlen + ' %s %ld ' + @rstr + '%ld' \n \t  insert into de_updates (row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t   select objid, dev+1, dev, '%s', @tx_detail from %s \n \t   where objid = @%s \n \t  if @@error != 0 \n \t  begin \n \t   insert into de_updates (row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t\tselect objid, dev+1, dev, '%s', @tx_detail from %s \n \t\twhere objid = @%s \n \t\treturn \n \t  end \n \t  update %s set dev = dev + 1, %s = @%s, %s = %ld where objid=@%s \n",
    /* 13 */ "create proc %s @%s int, @%s int as \n \t declare @tx_detail  varchar(200) \n \t declare @rstr varchar(12) \n \t declare @rlen varchar(2) \n \t select @rstr = ltrim(rtrim(convert(varchar(10), @%s))) \n \t select @rlen = ltrim(rtrim(convert(varchar(2), datalength(@rstr)))) \n \t select @tx_detail = '1 %s ' + @rlen + ' ' + @rstr \n \t  insert into de_updates (row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t   select objid, dev+1, dev, '%s', @tx_detail from %s \n \t   where objid = @%s \n \t  if @@error != 0 \n \t  begin \n \t   insert into de_updates (row_id, row_ver, prev_row_ver, table_name, tx_detail) \n \t\tselect objid, dev+1, dev, '%s', @tx_detail from %s \n \t\twhere objid = @%s \n \t\treturn \n \t  end \n \t  update %s set dev = dev + 1, %s = @%s where objid=@%s \n",
    /* 14 */ "!= NULL",
    /* 15 */ "= NULL",
    /* 16 */ "+",
    /* 17 */ "'Jan  1 1753 12:00AM'",
    /* 18 */ "go\n",
    /* 19 */ "go",
    /* 20 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 21 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 22 */ " DECLARE   @dev INTEGER; BEGIN SELECT @dev = dev FROM %s WHERE objid = ",
    /* 23 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1+%ld, dev+%ld, ",
    /* 24 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ",
    /* 25 */ " DECLARE @dev INTEGER; BEGIN SELECT @dev =  dev FROM %s WHERE objid = ",
    /* 26 */ " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) VALUES ( ",
    /* 27 */ "INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev + 1, dev, ",
    /* 28 */ "UPDATE %s SET dev = dev + 1, ",
    /* 29 */ "UPDATE %s SET dev = dev + %d, ",
    /* 30 */ "dbo.",
    /* 31 */ "select c.name, c.prec, t.type, c.colid, c.status \n\tfrom sysobjects o, syscolumns c, systypes t \n\twhere o.name = '%s' and o.id = c.id and c.xusertype = t.xusertype",
    /* 32 */ "select c.colid, c.length, c.type \n\tfrom sysobjects o, syscolumns c \n\twhere o.name = '%s' and o.id = c.id and c.name = '%s'",
    /* 33 */ "select id from sysobjects where name='%s'",
    /* 34 */ "",
    /* 35 */ "%Y-%m-%d %H:%M:%S",
    /* 36 */ ";\nif SQL%ROWCOUNT <=0 THEN \nraise_application_error(-20899,'The record may have been changed, please refresh and try again.');\nEND IF",
    /* 37 */ "",
    /* 38 */ "",
    /* 39 */ "",
    /* 40 */ "",
    /* 41 */ "create procedure %s( @%s int, @%s int) as  update %s set %s = @%s where objid=@%s",
    /* 42 */ " as begin tran\n",
    /* 43 */ "commit tran\n",
    /* 44 */ "update adp_tbl_oid \n    set obj_num = obj_num + 1 \n    where type_id = @type_num%ld \n    select @out_num%ld = obj_num from adp_tbl_oid \n    where type_id = @type_num%ld\n",
    /* 45 */ "create proc csp_new_objectid%ld\n",
    /* 46 */ "@type_num%ld int",
    /* 47 */ "@out_num%ld int output",
    /* 48 */ "CREATE proc csp_new_objectid @type_num int, @num_ids int, @site_id int, @roam_enable int,@out_num int output as begin tran update adp_tbl_oid    set obj_num = obj_num + @num_ids    where type_id =@type_num select @out_num = obj_num from adp_tbl_oid    where type_id = @type_num if @site_id = 0 begin     if @roam_enable = 1 \tbegin \t\tif (select @out_num) > 2147482647         \t\tbegin \t\trollback tran \t\tselect @out_num = -100 \t\treturn \t\tend \tend     else     \tbegin \t\tif (select @out_num) > -1000 and (select @out_num) < 0    \t\tbegin \t\trollback tran \t\tselect @out_num = -100 \t\treturn \t\tend \t\tif (select @out_num) > 2147482647    \t\tbegin         update adp_tbl_oid set obj_num = -2147483648+@num_ids where type_id = @type_num \t\tselect @out_num = -2147483648+@num_ids \t\tend \tend end commit tran",
    /* 49 */ "",
    /* 50 */ "",
    /* 51 */ "csp_new_objectid",
    /* 52 */ "",
    /* 53 */ "tta",
    /* 54 */ "wta",
    /* 55 */ " (NOLOCK) ",
    /* 56 */ "orb_user",
    /* 57 */ "administrator",
    /* 58 */ "reporter",
    /* 59 */ "P",
    /* 60 */ "0",
    /* 61 */ "0",
    /* 62 */ "delete adp_sch_index where type_id=%ld and index_name='%s'\n",
};

// Numbers 0..12; numbers a dialect does not set read 0.
const long kOraNumbers[13] = {64, -1, -1, -1, -1, -1, 1, 16000, 100, 32000, -1, 0, 8};
// Indexed like the Oracle numbers above, so number 0 is 30 here against 64 there, and number 9 is
// 0 here against 32000. A -1 is a value that was set, which keeps it apart from the 0 of an unset
// number.
const long kMssqlNumbers[13] = {30, 2, 256, 1, 1, 16, 1, 16000, 254, 0, -1, 255, 8};

// Adds nothing to the base fixture. The tests build the dialect objects themselves with a null
// argument, and read phrases and numbers from them without opening a connection.
class AdpPhrase : public adp_test {};

// Compares the whole of both tables right after construction. Initialize is not called here, so
// the constructors alone must have put the base's and the dialect's values in place.
TEST_F(AdpPhrase, EveryPhraseAndNumberOfBothDialects) {
  KAdpOraOperation ora(nullptr);
  KAdpMssqlOperation ms(nullptr);
  // Both dialects go through a pointer to their common base, so one loop checks them through the
  // same interface the callers share. The objects are locals declared earlier and outlive the
  // array.
  struct {
    KAdpDbOperation* op;
    const char* const* phrases;
    const long* numbers;
  } dialects[] = {{&ora, kOraExpected, kOraNumbers}, {&ms, kMssqlExpected, kMssqlNumbers}};
  for (auto& d : dialects) {
    // EXPECT rather than ASSERT lets the loop run on after a mismatch, so one run reports each
    // wrong phrase with its number.
    for (long i = 0; i < 63; ++i) EXPECT_STREQ(d.op->GetDbSpecificStr(P(i)), d.phrases[i]) << "phrase " << i;
    for (long i = 0; i < 13; ++i) EXPECT_EQ(d.op->GetDbSpecificLong(N(i)), d.numbers[i]) << "number " << i;
    // 63 is the first index past the table and 1000 is far past it. Both give an empty string and
    // not null, so a caller may use the result as text without a null check.
    EXPECT_STREQ(d.op->GetDbSpecificStr(P(63)), "");
    EXPECT_STREQ(d.op->GetDbSpecificStr(P(1000)), "");
    // Numbers are bounded at both ends: 13 is one past the last, -1 one before the first, and both
    // read 0.
    EXPECT_EQ(d.op->GetDbSpecificLong(N(13)), 0);
    EXPECT_EQ(d.op->GetDbSpecificLong(N(-1)), 0);
    // Roles 0 to 2 map to phrases 56 to 58, so role 0 is "orbisan_user" for Oracle and "orb_user"
    // for SQL Server.
    for (long r = 0; r < 3; ++r) EXPECT_STREQ(d.op->GetUsrGroup(r), d.phrases[56 + r]);
    // Role 3 would land on phrase 59, which is "P" for SQL Server. The empty answer shows that
    // roles have a bound of their own and do not run on into the next phrase.
    EXPECT_STREQ(d.op->GetUsrGroup(3), "");
  }
  // The joining operator is "+" in one dialect and "||" in the other, so code that steps over it
  // or reserves room for it must measure the phrase and not count on one character.
  EXPECT_EQ(std::strlen(ms.GetDbSpecificStr(P(16))), 1u);
  EXPECT_EQ(std::strlen(ora.GetDbSpecificStr(P(16))), 2u);
}

// Checks the order of statements inside the procedure's text. For site 0 with roaming on, a number
// above 2147482647 is rolled back and reported as -100. For site 0 with roaming off, a number
// between -1000 and 0 goes the same way, while one above 2147482647 restarts at -2147483648 plus
// the ids asked for and goes on to the commit. Other sites go straight to the commit.
TEST_F(AdpPhrase, TheRoamBranchOfTheIdProcedureReturnsAfterItsRollback) {
  KAdpMssqlOperation ms(nullptr);
  std::string p48 = ms.GetDbSpecificStr(P(48));
  // Both rollbacks are followed by a return before "commit tran" is reached.
  size_t first = p48.find("rollback tran");
  // Starting one character further on keeps the search from finding the first rollback again.
  size_t second = p48.find("rollback tran", first + 1);
  ASSERT_NE(second, std::string::npos);
  // The nearest "end" after a rollback closes its block, so a "return" found before it lies inside
  // the same block. Without that return, control would run on to "commit tran" with no transaction
  // open, which SQL Server reports as an error.
  EXPECT_LT(p48.find("return", first), p48.find("end", first));
  EXPECT_LT(p48.find("return", second), p48.find("end", second));
  // The last "commit tran" must start exactly its own length before the end of the text, so
  // nothing follows it, not even a blank. A missing one fails as well, because npos is not equal
  // to that position.
  EXPECT_EQ(p48.rfind("commit tran"), p48.size() - std::strlen("commit tran"));
}

// Phrase 20 and number 10 belong to the base, phrase 1 to the dialect. Overwriting them and then
// running one Initialize at a time shows which entries each one writes. Putting an object back
// completely therefore takes both calls.
TEST_F(AdpPhrase, BaseThenDialectInitializeNeitherCallingTheOther) {
  KAdpOraOperation ora(nullptr);
  ora.SetDbSpecificStr(P(20), "changed base phrase");
  ora.SetDbSpecificStr(P(1), "changed dialect phrase");
  ora.SetDbSpecificLong(N(10), 5);
  ora.Initialize();  // the dialect's own: the base's phrases stay as they are
  EXPECT_STREQ(ora.GetDbSpecificStr(P(20)), "changed base phrase");
  EXPECT_STREQ(ora.GetDbSpecificStr(P(1)), " ");
  EXPECT_EQ(ora.GetDbSpecificLong(N(10)), 5);
  // The dialect's Initialize has just restored this phrase, so it is changed again to show that
  // the base's call leaves it alone.
  ora.SetDbSpecificStr(P(1), "changed dialect phrase");
  // The qualified name picks the base's version even though the object is an Oracle one; a plain
  // call would run the dialect's again.
  ora.KAdpDbOperation::Initialize();  // the base's: the dialect's phrases stay
  EXPECT_STREQ(ora.GetDbSpecificStr(P(20)), kOraExpected[20]);
  EXPECT_STREQ(ora.GetDbSpecificStr(P(1)), "changed dialect phrase");
  // Number 10 was 5 until now and returns to -1 only with the base's call.
  EXPECT_EQ(ora.GetDbSpecificLong(N(10)), -1);
}

// The names shared across the adapter read the phrases they are named for.
TEST_F(AdpPhrase, SharedNamesReadThePhrasesTheyName) {
  KAdpOraOperation ora(nullptr);
  KAdpMssqlOperation ms(nullptr);
  // One text serves both dialects. Phrases 20, 21 and 24 all hold it, so the comparison settles
  // which text the name gives, not which of the three numbers it has.
  const char* const kChangeRowText =
      " INSERT INTO DE_UPDATES (ROW_ID, ROW_VER, PREV_ROW_VER, TABLE_NAME, TX_DETAIL) \n SELECT objid, dev+1, dev, ";
  // Each row pairs a name with its text per dialect. An empty string is a real expectation: SQL
  // Server has no date format phrase, so a caller must cope with "" there. The two dev phrases
  // differ in their arguments, as the first takes only a table name and the second a table name
  // and then a step.
  const struct {
    KAdpDbOperation::str_type name;
    const char* oracle;
    const char* mssql;
  } rows[] = {
      {adp_phrase::kCluster, " ", "clustered"},
      {adp_phrase::kChangeRow, kChangeRowText, kChangeRowText},
      {adp_phrase::kDevStep, "UPDATE %s SET dev = dev + 1, ", "UPDATE %s SET dev = dev + 1, "},
      {adp_phrase::kDevSteps, "UPDATE %s SET dev = dev + %d, ", "UPDATE %s SET dev = dev + %d, "},
      {adp_phrase::kDateFormat, "MM/DD/YYYY HH24:MI:SS", ""},
      {adp_phrase::kServerTimeLayout, "%m/%d/%Y %H:%M:%S", "%Y-%m-%d %H:%M:%S"},
  };
  for (const auto& r : rows) {
    // Two checks share each row, so the trace adds the name's number to a failure message and
    // shows which row it came from.
    SCOPED_TRACE(static_cast<long>(r.name));
    EXPECT_STREQ(ora.GetDbSpecificStr(r.name), r.oracle);
    EXPECT_STREQ(ms.GetDbSpecificStr(r.name), r.mssql);
  }
}

}  // namespace
