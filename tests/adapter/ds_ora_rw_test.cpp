// The Oracle-dialect service's rewrites and error texts, without a server:
// each rule on the text it is made for, its neighbours it must leave alone,
// and text inside literals and comments, which no rule touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dataservice/ora/ora_err.h"
#include "platform/dataservice/ora/ora_rw.h"

namespace {

// Runs ora_rw::rewrite and the ora_err functions on fixed inputs and compares what they return
// with exact expected values. One table of input and output texts feeds a parameterised test of
// the rewritten SQL. Separate tests then read the other fields of the result, such as the markers,
// the skip flag, the statement kind and the index names, which tell the caller what the text alone
// does not. The last tests turn server error numbers and messages into the service's numbers,
// Oracle-style texts and the statement a refusal is reported for. No state passes from one case to
// the next, so they can run in any order.
struct rw_case {
  // Becomes the last part of the generated test's name, so it has to be unique in the table and
  // made of letters, digits or underscores; googletest rejects a duplicate or any other character
  // when the tests are registered.
  const char* name;
  // C++ escapes apply before the rewriter sees the text: '\\' in a row is one backslash inside SQL
  // quotes and '\\\\' is two. The LIKE rows depend on this, because their REPLACE call turns one
  // backslash into two.
  const char* in;
  // Compared byte for byte, blanks included. A marker turns into a question mark plus a blank, so
  // "(:B0, :B12," is expected as "(? , ? ,". A row whose out equals its in states that the
  // rewriter must leave that text alone.
  const char* out;
};

// Holds nothing of its own; it only gives the test its parameter type. The rows carry pointers to
// string literals, which live as long as the program, so copying a row is cheap and its texts stay
// valid.
class OraRewrite : public ::testing::TestWithParam<rw_case> {};

// Each row goes through the complete rewriter, not through a single rule, so an expected text must
// show what the rules do together. In LikeMarker, :B1 first has to be known as a marker and then
// be wrapped, which gives REPLACE(? , ...). A new rule can therefore change rows that were written
// for another one.
TEST_P(OraRewrite, GivesTheMariaDbText) {
  const rw_case& c = GetParam();
  // A list of statements comes back as one block: "DELETE t; DELETE u" becomes "BEGIN DELETE FROM
  // t; DELETE FROM u; END;". The added semicolon goes before a trailing line comment, since after
  // it the comment would swallow the semicolon and join two statements.
  ora_rw::result r = ora_rw::rewrite(c.in);
  // Statements that are to be skipped have their own test below, so a row that sets the flag does
  // not belong in this table. EXPECT rather than ASSERT lets the text comparison still run and
  // show what came out.
  EXPECT_FALSE(r.skip);
  // The result is a std::string, so this compares contents and not pointers. The input is added to
  // the message because a failure would otherwise show just the two outputs.
  EXPECT_EQ(r.sql, c.out) << c.in;
}

const rw_case kRules[] = {
    {"EmptyClobDefault", "ALTER TABLE t ADD (c CLOB DEFAULT EMPTY_CLOB())", "ALTER TABLE t ADD (c CLOB DEFAULT '')"},
    {"EmptyClobCallStays", "INSERT INTO t VALUES (EMPTY_CLOB())", "INSERT INTO t VALUES (EMPTY_CLOB())"},
    {"SqlColumnQuoted", "SELECT sql, SQL_x FROM t WHERE t.Sql = 1", "SELECT \"sql\", SQL_x FROM t WHERE t.\"sql\" = 1"},
    {"DeleteGetsFrom", "DELETE table_x WHERE objid = 3", "DELETE FROM table_x WHERE objid = 3"},
    {"DeleteFromStays", "delete from t", "delete from t"},
    {"DeleteInABlockGetsFrom", "BEGIN\nDELETE t WHERE a = 1;\nDELETE  u WHERE b = 2;\nDELETE FROM v; END;",
     "BEGIN\nDELETE FROM t WHERE a = 1;\nDELETE FROM  u WHERE b = 2;\nDELETE FROM v; END;"},
    {"SelectIntoSameName", "SELECT dev INTO dev FROM table_c WHERE objid = 1",
     "SELECT table_c.dev INTO dev FROM table_c WHERE objid = 1"},
    {"SelectIntoOtherName", "SELECT dev INTO d FROM t", "SELECT dev INTO d FROM t"},
    {"RenameGetsTable", "RENAME a TO b", "RENAME TABLE a TO b"},
    {"RenameTableStays", "RENAME TABLE a TO b", "RENAME TABLE a TO b"},
    {"StorageDropped", "CREATE TABLE t (a INT) INITRANS 2 MAXTRANS 255 STORAGE (INITIAL 10K NEXT 10K)",
     "CREATE TABLE t (a INT)"},
    {"PctfreeDropped", "CREATE INDEX i ON t (a) PCTFREE 10", "CREATE INDEX i ON t (a)"},
    {"IndexTablespaceDropped", "CREATE UNIQUE INDEX i ON t (a)\nTABLESPACE \"APP#DATA\" PCTFREE 10",
     "CREATE UNIQUE INDEX i ON t (a)"},
    {"IndexTablespacePlainDropped", "create index i on t (a) tablespace users", "create index i on t (a)"},
    {"TableTablespaceStays", "CREATE TABLE t (a INT)\ntablespace \"APP#DATA\"",
     "CREATE TABLE t (a INT)\ntablespace \"APP#DATA\""},
    // A dropped clause leaves every comment ending where it ended and no
    // two tokens glued into one.
    {"StorageAfterALineCommentInAList", "CREATE TABLE x (a int) --c\n PCTFREE 10;SELECT 'x' FROM t",
     "BEGIN CREATE TABLE x (a int) --c\n; SELECT 'x' FROM t; END;"},
    {"StorageBetweenALineCommentAndMore", "CREATE TABLE x (a int) --c\n PCTFREE 10 TABLESPACE s",
     "CREATE TABLE x (a int) --c\n TABLESPACE s"},
    {"StorageBetweenTwoMinuses", "UPDATE t SET a = 1-PCTFREE-1;SELECT 'x' FROM t",
     "BEGIN UPDATE t SET a = 1- -1; SELECT 'x' FROM t; END;"},
    {"StorageBetweenASlashAndAStar", "SELECT 2/INITRANS*3 FROM t", "SELECT 2/ *3 FROM t"},
    {"StorageBetweenTwoWords", "SELECT a FROM t x STORAGE(INITIAL 1)y", "SELECT a FROM t x y"},
    {"StorageHoldingALiteralStays", "CREATE TABLE t (a INT) STORAGE (x ';')", "CREATE TABLE t (a INT) STORAGE (x ';')"},
    {"CommentInsideAStorageClauseStays", "CREATE TABLE t (a INT) STORAGE (INITIAL 1 /* keep */ NEXT 2)",
     "CREATE TABLE t (a INT)/* keep */"},
    {"BlockCall", "begin rl_x(:B0, :B1, 'a;b'); end;", "CALL rl_x(? , ? , 'a;b')"},
    {"BlockCallNoArgs", "BEGIN sa.p; END;", "CALL sa.p"},
    {"SysdatePlusDays", "SELECT sysdate + 1 FROM dual", "SELECT sysdate + INTERVAL 86400 SECOND FROM dual"},
    {"SysdateMinusFraction", "WHERE d > (sysdate-0.500000)", "WHERE d > (sysdate-INTERVAL 43200 SECOND)"},
    {"SysdateNegativeDays", "WHERE d < sysdate+-2.000000", "WHERE d < sysdate+INTERVAL -172800 SECOND"},
    {"SysdateParenthesised", "TO_CHAR((sysdate - (0.041667)), 'HH24')",
     "TO_CHAR((sysdate - INTERVAL 3600 SECOND), 'HH24')"},
    {"MidnightForm",
     "d >= ((sysdate+-1.000000)-((sysdate+ -1.000000)-(to_date(to_char((sysdate + -1.000000),'DD/MM/YYYY'),"
     "'DD/MM/YYYY')))+ 0.000000) and (d < 1)",
     "d >= (CAST(DATE(sysdate + INTERVAL -86400 SECOND) AS DATETIME)+ INTERVAL 0 SECOND) and (d < 1)"},
    {"MinusNotASign", "SELECT a -1, b--1\n FROM t", "SELECT a -1, b--1\n FROM t"},
    {"SysdateAloneStays", "SELECT sysdate FROM dual", "SELECT sysdate FROM dual"},
    {"LoneEmptyLiteral", "UPDATE t SET a = '', b = 'x''y', c = ' '", "UPDATE t SET a = NULL, b = 'x''y', c = ' '"},
    {"Markers", "INSERT INTO t VALUES (:B0, :B12, TO_DATE( :B1, 'MM/DD/YYYY'))",
     "INSERT INTO t VALUES (? , ? , TO_DATE( ? , 'MM/DD/YYYY'))"},
    {"NotMarkers", "BEGIN :new.a := :old.b; x := 1; END;", "BEGIN :new.a := :old.b; x := 1; END;"},
    {"TwoStatements", "INSERT INTO t VALUES (1); UPDATE t SET a = 2;",
     "BEGIN INSERT INTO t VALUES (1); UPDATE t SET a = 2; END;"},
    {"TwoStatementsEachRuled", "DELETE t; DELETE u", "BEGIN DELETE FROM t; DELETE FROM u; END;"},
    {"TrailingSemicolonDropped", "SELECT 1 FROM dual;", "SELECT 1 FROM dual"},
    {"ProcedureKeptWhole", "CREATE OR REPLACE PROCEDURE p AS BEGIN DELETE t; END;",
     "CREATE OR REPLACE PROCEDURE p AS BEGIN DELETE t; END;"},
    {"LiteralsUntouched", "SELECT 'sql; DELETE t :B1 sysdate + 1' FROM dual",
     "SELECT 'sql; DELETE t :B1 sysdate + 1' FROM dual"},
    {"CommentsUntouched", "SELECT 1 /* sql :B1; */ FROM dual -- ''; sysdate + 1", "SELECT 1 /* sql :B1; */ FROM dual -- ''; sysdate + 1"},
    {"QuotedNamesUntouched", "SELECT \"sql\", \"a;b\" FROM t", "SELECT \"sql\", \"a;b\" FROM t"},
    {"NoRuleFits", "SELECT a FROM t WHERE b = 1 OR c.d = e.f (+)", "SELECT a FROM t WHERE b = 1 OR c.d = e.f (+)"},
    {"OuterJoinRight", "SELECT a.x FROM table_a a, table_b b WHERE a.objid = b.fk (+) AND a.k = 1 ORDER BY a.x",
     "SELECT a.x FROM table_a a LEFT JOIN table_b b ON a.objid = b.fk WHERE a.k = 1 ORDER BY a.x"},
    {"OuterJoinLeft", "SELECT * FROM p, f WHERE p.objid (+) = f.k", "SELECT * FROM f LEFT JOIN p ON p.objid = f.k"},
    {"OuterJoinChain", "SELECT 1 FROM a, b, c, d WHERE a.id = b.a (+) AND b.id = c.b (+) AND b.t (+) = 5 AND a.id = d.a",
     "SELECT 1 FROM a CROSS JOIN d LEFT JOIN b ON a.id = b.a AND b.t = 5 LEFT JOIN c ON b.id = c.b "
     "WHERE a.id = d.a"},
    {"OuterJoinView",
     "create view v\n (a,b)\n as select table_x.name,table_y.name\n from table_x,table_y\n "
     "where table_x.objid = table_y.x2y (+)\n ",
     "create view v\n (a,b)\n as select table_x.name,table_y.name\n FROM table_x LEFT JOIN table_y ON "
     "table_x.objid = table_y.x2y"},
    {"CommentAfterAStatementInAList", "DELETE a -- first\n; DELETE b -- second",
     "BEGIN DELETE FROM a; -- first\n DELETE FROM b; -- second\n END;"},
    {"CommentOnlyPartKeptInAList", "DELETE a; -- note\n; DELETE b", "BEGIN DELETE FROM a; -- note\n DELETE FROM b; END;"},
    {"OpenLiteralInAListSentAsItCame", "DELETE a; SELECT 'x; y", "DELETE a; SELECT 'x; y"},
    {"OpenCommentInAListSentAsItCame", "DELETE a; DELETE b /* x", "DELETE a; DELETE b /* x"},
    {"NationalEmptyLiteral", "UPDATE t SET a = N'', b = n'', c = N'x'", "UPDATE t SET a = NULL, b = NULL, c = N'x'"},
    {"EmptyLiteralAfterAWord", "SELECT x''", "SELECT x NULL"},
    {"SqlColumnAfterAQuotedName", "SELECT \"a\"SQL FROM t", "SELECT \"a\" \"sql\" FROM t"},
    {"SqlColumnBeforeAQuotedName", "SELECT SQL\"a\" FROM t", "SELECT \"sql\" \"a\" FROM t"},
    {"SysdateParenthesisedBeforeAWord", "SELECT sysdate-(5)NULL", "SELECT sysdate-INTERVAL 432000 SECOND NULL"},
    {"SysdateDaysBeforeAWord", "SELECT sysdate+1x FROM t", "SELECT sysdate+INTERVAL 86400 SECOND x FROM t"},
    {"MarkerTooLongStays", "SELECT :B12345678901234567890 FROM t", "SELECT :B12345678901234567890 FROM t"},
    {"ImplicitCursorIsNoColumn", "BEGIN UPDATE t SET a = 1; IF SQL%ROWCOUNT <= 0 THEN x; END IF; END;",
     "BEGIN UPDATE t SET a = 1; IF SQL%ROWCOUNT <= 0 THEN x; END IF; END;"},
    {"ToCharOfOneArgument", "SELECT CONCAT('1 c ', TO_CHAR(LENGTH(TO_CHAR(c+1)))) FROM t",
     "SELECT CONCAT('1 c ', CAST(LENGTH(CAST(c+1 AS CHAR)) AS CHAR)) FROM t"},
    {"ToCharWithAFormatStays", "SELECT to_char(d, 'MM/DD/YYYY'), TO_CHAR(f(a, b)) FROM t",
     "SELECT to_char(d, 'MM/DD/YYYY'), CAST(f(a, b) AS CHAR) FROM t"},
    {"OuterJoinUnknownTableStays", "SELECT 1 FROM a WHERE a.id = z.a (+)", "SELECT 1 FROM a WHERE a.id = z.a (+)"},
    // The views the Oracle dialect writes.
    {"OuterJoinViewTypeTestOnTheOptionalSide",
     "create view table_v\n (site, first, body)\n as select table_s.name, table_c.first_name,\n table_n.body\n"
     " from table_site table_s, table_contact table_c, table_note table_n\n"
     " where table_s.objid = table_c.contact2site\n AND table_c.objid = table_n.group2g (+)\n"
     " AND table_n.gr_type_g (+) = 10\n ",
     "create view table_v\n (site, first, body)\n as select table_s.name, table_c.first_name,\n table_n.body\n"
     " FROM table_site table_s CROSS JOIN table_contact table_c LEFT JOIN table_note table_n ON "
     "table_c.objid = table_n.group2g AND table_n.gr_type_g = 10 WHERE table_s.objid = table_c.contact2site"},
    {"OuterJoinViewPrimaryOptionalKeepsTheTypeTestInWhere",
     "create view table_v\n (body, first)\n as select table_note.body, table_contact.first_name\n"
     " from table_note, table_contact\n where table_contact.objid (+) = table_note.group2g\n"
     " AND table_note.gr_type_g = 10\n ",
     "create view table_v\n (body, first)\n as select table_note.body, table_contact.first_name\n"
     " FROM table_note LEFT JOIN table_contact ON table_contact.objid = table_note.group2g "
     "WHERE table_note.gr_type_g = 10"},
    {"OuterJoinOptionalTablesOnBothSides",
     "SELECT 1 FROM a, b, c WHERE a.objid (+) = b.k AND b.objid = c.k (+)",
     "SELECT 1 FROM b LEFT JOIN a ON a.objid = b.k LEFT JOIN c ON b.objid = c.k"},
    {"OuterJoinAfterALinkTable",
     "create view v\n (l, s)\n as select table_tag.label, table_site.name\n"
     " from mtm_contact1_tag0, table_contact, table_tag, table_site\n"
     " where table_contact.objid = mtm_contact1_tag0.contact2tag\n"
     " AND mtm_contact1_tag0.tag2contact = table_tag.objid \n AND table_site.objid (+) = table_contact.contact2site\n ",
     "create view v\n (l, s)\n as select table_tag.label, table_site.name\n"
     " FROM mtm_contact1_tag0 CROSS JOIN table_contact CROSS JOIN table_tag LEFT JOIN table_site ON "
     "table_site.objid = table_contact.contact2site WHERE table_contact.objid = mtm_contact1_tag0.contact2tag AND "
     "mtm_contact1_tag0.tag2contact = table_tag.objid"},
    {"OuterJoinOptionalTableAfterTheOneItNames",
     "SELECT 1 FROM c, b, a WHERE b.id = c.b (+) AND a.id = b.a (+)",
     "SELECT 1 FROM a LEFT JOIN b ON a.id = b.a LEFT JOIN c ON b.id = c.b"},
    // A comment beside a mark keeps its end: what the rule writes after the
    // condition (the WHERE, the next ON test) stays outside it.
    {"OuterJoinMarkAfterALineComment", "SELECT k FROM c, b WHERE c.x = b.y --c\n(+) AND c.n = 0",
     "SELECT k FROM c LEFT JOIN b ON c.x = b.y --c\n WHERE c.n = 0"},
    {"OuterJoinLeftMarkAfterALineComment", "SELECT k FROM c, b WHERE b.y --c\n(+) = c.x AND c.n = 0",
     "SELECT k FROM c LEFT JOIN b ON b.y --c\n = c.x WHERE c.n = 0"},
    {"OuterJoinTypeTestAfterALineComment",
     "SELECT k FROM c, b WHERE c.x = b.y --c\n(+) AND b.t --d\n  (+) = 5 AND c.n = 0",
     "SELECT k FROM c LEFT JOIN b ON c.x = b.y --c\n AND b.t --d\n = 5 WHERE c.n = 0"},
    {"OuterJoinMarkAfterABlockComment", "SELECT k FROM c, b WHERE c.x = b.y /*c*/ (+) AND c.n = 0",
     "SELECT k FROM c LEFT JOIN b ON c.x = b.y /*c*/ WHERE c.n = 0"},
    {"OuterJoinMarkBeforeALineComment", "SELECT k FROM c, b WHERE c.x = b.y (+) --c\n AND c.n = 0",
     "SELECT k FROM c LEFT JOIN b ON c.x = b.y WHERE c.n = 0"},
    {"OuterJoinLiteralHoldingACommentMark", "SELECT k FROM c, b WHERE c.n = '--' AND b.y (+) = 'k'",
     "SELECT k FROM c LEFT JOIN b ON b.y = 'k' WHERE c.n = '--'"},
    // A text that ends inside a literal, quoted name or comment goes as it
    // came: moved before the WHERE, the open part would swallow it.
    {"OuterJoinEndingInALiteralStays", "SELECT k FROM c, b WHERE c.n = '--' AND b.y (+) = 'k",
     "SELECT k FROM c, b WHERE c.n = '--' AND b.y (+) = 'k"},
    {"OuterJoinEndingInAQuotedNameStays", "SELECT k FROM c, b WHERE c.n = 0 AND b.y (+) = c.\"x",
     "SELECT k FROM c, b WHERE c.n = 0 AND b.y (+) = c.\"x"},
    {"OuterJoinEndingInABlockCommentStays", "SELECT k FROM c, b WHERE c.x = b.y (+) AND c.n = 0 /* k",
     "SELECT k FROM c, b WHERE c.x = b.y (+) AND c.n = 0 /* k"},
    // Any other mark is sent as it came.
    {"OuterJoinMarkInASubqueryStays", "SELECT 1 FROM a, b WHERE a.x = (SELECT MAX(b.y) FROM c WHERE c.z = b.w (+))",
     "SELECT 1 FROM a, b WHERE a.x = (SELECT MAX(b.y) FROM c WHERE c.z = b.w (+))"},
    {"OuterJoinTwoMarksStay", "SELECT 1 FROM a, b WHERE a.x (+) = b.y (+)",
     "SELECT 1 FROM a, b WHERE a.x (+) = b.y (+)"},
    {"OuterJoinMarkOnAComparisonStays", "SELECT 1 FROM a, b WHERE a.x = b.y AND b.z (+) > 3",
     "SELECT 1 FROM a, b WHERE a.x = b.y AND b.z (+) > 3"},
    {"OuterJoinMarkOnAConstantStays", "SELECT 1 FROM a, b WHERE a.x = b.y AND a.z = 5 (+)",
     "SELECT 1 FROM a, b WHERE a.x = b.y AND a.z = 5 (+)"},
    {"OuterJoinMarkInParenthesesStays", "SELECT 1 FROM a, b WHERE (a.x = b.y (+))",
     "SELECT 1 FROM a, b WHERE (a.x = b.y (+))"},
    {"OuterJoinCycleStays", "SELECT 1 FROM a, b WHERE a.x = b.y (+) AND b.z = a.w (+)",
     "SELECT 1 FROM a, b WHERE a.x = b.y (+) AND b.z = a.w (+)"},
    {"OuterJoinTwoSelectsStay", "SELECT 1 FROM a, b WHERE a.x = b.y (+) UNION SELECT 2 FROM c",
     "SELECT 1 FROM a, b WHERE a.x = b.y (+) UNION SELECT 2 FROM c"},
    // A DEFAULT takes a constant: the server refuses a stored function there.
    {"DateDefault", "ALTER TABLE t ADD (d DATE DEFAULT '12/25/2026 10:30:00' NULL)",
     "ALTER TABLE t ADD (d DATE DEFAULT '2026-12-25 10:30:00' NULL)"},
    {"DateDefaultOfANewTable", "CREATE TABLE t (a NUMBER, d DATE default '01/02/1753 23:59:58' NOT NULL)",
     "CREATE TABLE t (a NUMBER, d DATE default '1753-01-02 23:59:58' NOT NULL)"},
    {"DateSetValues", "update t set\n a = 'x',\n  d = '01/01/1753 00:00:00', e = '02/03/2004 05:06:07'\n",
     "update t set\n a = 'x',\n  d = TO_DATE('01/01/1753 00:00:00', 'MM/DD/YYYY HH24:MI:SS'), e = TO_DATE("
     "'02/03/2004 05:06:07', 'MM/DD/YYYY HH24:MI:SS')"},
    {"DateInABlockUpdate", "BEGIN UPDATE t SET d = '01/02/2003 04:05:06'; END;",
     "BEGIN UPDATE t SET d = TO_DATE('01/02/2003 04:05:06', 'MM/DD/YYYY HH24:MI:SS'); END;"},
    // Only a value that is wholly such a date, only where a value is set.
    {"DateInWhereStays", "UPDATE t SET a = 1 WHERE d = '01/02/2003 04:05:06'",
     "UPDATE t SET a = 1 WHERE d = '01/02/2003 04:05:06'"},
    {"DateConvertedStays", "UPDATE t SET d = TO_DATE('01/02/2003 04:05:06', 'MM/DD/YYYY HH24:MI:SS')",
     "UPDATE t SET d = TO_DATE('01/02/2003 04:05:06', 'MM/DD/YYYY HH24:MI:SS')"},
    {"OtherDateShapeStays", "UPDATE t SET d = '2003-01-02 04:05:06', e = '1/2/2003 04:05:06'",
     "UPDATE t SET d = '2003-01-02 04:05:06', e = '1/2/2003 04:05:06'"},
    {"DateInsertValueStays", "INSERT INTO t (d) VALUES ('01/02/2003 04:05:06')",
     "INSERT INTO t (d) VALUES ('01/02/2003 04:05:06')"},
    // A block's COMMIT or ROLLBACK leaves the rest of the block in a new
    // transaction, as on Oracle.
    {"BlockCommitChains",
     "BEGIN UPDATE t SET a = 1; COMMIT; FOR r IN c LOOP commit work; END LOOP; if x then rollback; end if; END;",
     "BEGIN UPDATE t SET a = 1; COMMIT AND CHAIN; FOR r IN c LOOP commit work AND CHAIN; END LOOP; if x then "
     "rollback AND CHAIN; end if; END;"},
    {"BlockRollbackToStays", "BEGIN SAVEPOINT s; ROLLBACK TO s; COMMIT AND CHAIN; END;",
     "BEGIN SAVEPOINT s; ROLLBACK TO s; COMMIT AND CHAIN; END;"},
    {"CommitOutsideABlockStays", "COMMIT", "COMMIT"},
    {"StoredCodeCommitStays", "CREATE PROCEDURE p AS BEGIN COMMIT; END;", "CREATE PROCEDURE p AS BEGIN COMMIT; END;"},
    // Quoted names in the outer-join rule: "A" is the plain A, "a" is not.
    {"OuterJoinQuotedTables", "SELECT 1 FROM \"A\", \"b c\" WHERE \"A\".\"id\" = \"b c\".\"id\" (+)",
     "SELECT 1 FROM \"A\" LEFT JOIN \"b c\" ON \"A\".\"id\" = \"b c\".\"id\""},
    {"OuterJoinQuotedAliases",
     "SELECT x.k FROM table_x \"x y\", table_z z WHERE z.objid (+) = \"x y\".f AND \"x y\".n = 1",
     "SELECT x.k FROM table_x \"x y\" LEFT JOIN table_z z ON z.objid = \"x y\".f WHERE \"x y\".n = 1"},
    {"OuterJoinQuotedCapitalsAreThePlainName", "SELECT 1 FROM a, b WHERE \"A\".id = \"B\".a (+)",
     "SELECT 1 FROM a LEFT JOIN b ON \"A\".id = \"B\".a"},
    {"OuterJoinQuotedOwnerAndDoubledQuote", "SELECT 1 FROM sa.\"p\", \"q\"\"r\" WHERE \"p\".i = \"q\"\"r\".j (+)",
     "SELECT 1 FROM sa.\"p\" LEFT JOIN \"q\"\"r\" ON \"p\".i = \"q\"\"r\".j"},
    {"OuterJoinQuotedSmallLettersAreAnotherTable", "SELECT 1 FROM a, b WHERE a.id = \"b\".a (+)",
     "SELECT 1 FROM a, b WHERE a.id = \"b\".a (+)"},
    // LIKE without an escape character, as on Oracle.
    {"LikeLiteralWithoutBackslashStays", "SELECT 1 FROM t WHERE a LIKE '%x_%' AND b NOT LIKE 'y%'",
     "SELECT 1 FROM t WHERE a LIKE '%x_%' AND b NOT LIKE 'y%'"},
    {"LikeLiteralWithABackslash", "SELECT 1 FROM t WHERE a LIKE '%\\%' AND b = 1",
     "SELECT 1 FROM t WHERE a LIKE REPLACE('%\\%', '\\', '\\\\') AND b = 1"},
    {"LikeMarker", "SELECT 1 FROM t WHERE a NOT LIKE :B1 OR b like :B2",
     "SELECT 1 FROM t WHERE a NOT LIKE REPLACE(? , '\\', '\\\\') OR b like REPLACE(? , '\\', '\\\\')"},
    {"LikeExpressionInParentheses", "SELECT 1 FROM t WHERE (a LIKE '%' || upper(:B1) || '%') ORDER BY a",
     "SELECT 1 FROM t WHERE (a LIKE REPLACE('%' || upper(? ) || '%', '\\', '\\\\')) ORDER BY a"},
    {"LikeWithEscapeStays", "SELECT 1 FROM t WHERE a LIKE 'S\\_%' ESCAPE '\\' AND b LIKE UPPER(:B1) ESCAPE '!'",
     "SELECT 1 FROM t WHERE a LIKE 'S\\_%' ESCAPE '\\' AND b LIKE UPPER(? ) ESCAPE '!'"},
    {"LikeAlreadyDoubledStays", "SELECT 1 FROM t WHERE a LIKE REPLACE(x, '\\', '\\\\')",
     "SELECT 1 FROM t WHERE a LIKE REPLACE(x, '\\', '\\\\')"},
    {"LikeInABlockAndACase", "BEGIN IF a LIKE b THEN x; END IF; SELECT CASE WHEN c LIKE 'd\\' THEN 1 END INTO n "
                             "FROM t; END;",
     "BEGIN IF a LIKE REPLACE(b, '\\', '\\\\') THEN x; END IF; SELECT CASE WHEN c LIKE REPLACE('d\\', '\\', '\\\\') "
     "THEN 1 END INTO n FROM t; END;"},
    {"LikeInLiteralsAndNamesStays", "SELECT 'a LIKE b', \"like\" FROM t", "SELECT 'a LIKE b', \"like\" FROM t"},
};

// Uses the row's name as the test's suffix instead of an index, so one row can be run alone with a
// filter such as Rules/OraRewrite.GivesTheMariaDbText/Markers, and adding a row in the middle does
// not rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Rules, OraRewrite, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<rw_case>& i) { return std::string(i.param.name); });

// The question marks in the rewritten text carry no number, so this vector is what links the n-th
// placeholder to its variable. It must keep the order of the text and not be sorted, or values
// would be bound to the wrong places.
TEST(OraRewriteMarkers, KeepTheVariableNumbersInTextOrder) {
  // The numbers fall and then rise again (2, 0, 10), so both a sorted result and a simple count
  // would fail. The :B9 sits inside a literal, where it is data; counting it would shift the two
  // markers after it by one place.
  ora_rw::result r = ora_rw::rewrite("UPDATE t SET a = :B2, b = ':B9' WHERE c = :B0 AND d = :B10");
  EXPECT_EQ(r.markers, (std::vector<long>{2, 0, 10}));
  EXPECT_EQ(ora_rw::marker_number(":B7"), 7);
  // The marker may have other characters before it: the number is read from what follows ":B", not
  // from the start of the name.
  EXPECT_EQ(ora_rw::marker_number("b:B12"), 12);
  // Zero is a real variable number, as :B0 shows, so a name without a number is reported as -1 and
  // callers must not test for zero.
  EXPECT_EQ(ora_rw::marker_number("@V1"), -1);
  EXPECT_EQ(ora_rw::marker_number(":Bx"), -1);
  // Eighteen nines fit a signed 64-bit long, whose largest value, 9223372036854775807, has
  // nineteen digits.
  EXPECT_EQ(ora_rw::marker_number(":B999999999999999999"), 999999999999999999L);
  // Nineteen nines have as many digits as the largest value but exceed it, so a limit on the digit
  // count alone would let this one overflow. The result has to be -1 and not a wrapped number.
  EXPECT_EQ(ora_rw::marker_number(":B9999999999999999999"), -1);
  EXPECT_EQ(ora_rw::marker_number(":B99999999999999999999999"), -1);
  // A marker whose number does not fit is not recorded, and the MarkerTooLongStays row shows that
  // its text is not replaced either. The two go together: a question mark without an entry here
  // would put the later bindings out of step.
  EXPECT_TRUE(ora_rw::rewrite("SELECT :B99999999999999999999999 FROM t").markers.empty());
}

// The skip flag marks statements that count as done without reaching the server, so a match that
// is too wide would silently drop real work. The second loop guards against that.
TEST(OraRewriteSkip, SynonymsAndSessionSettingsSucceedUnrun) {
  // These forms vary in letter case and in the optional "or replace", and the grant ends in PUBLIC
  // as the one who receives the right.
  for (const char* s : {"CREATE PUBLIC SYNONYM x FOR sa.x", "create or replace public synonym x for y",
                        "DROP PUBLIC SYNONYM x", "ALTER SESSION SET NLS_DATE_FORMAT = 'MM/DD/YYYY'",
                        "grant select on table_v to PUBLIC"}) {
    EXPECT_TRUE(ora_rw::rewrite(s).skip) << s;
  }
  // Near misses, which must still be run: a synonym without PUBLIC, a table that happens to be
  // called session, and a grant where public is the object and not the receiver. The position of
  // the word decides, not its presence.
  for (const char* s : {"CREATE SYNONYM x FOR y", "ALTER TABLE session ADD (a INT)",
                        "grant select on public to orbisan_user"}) {
    EXPECT_FALSE(ora_rw::rewrite(s).skip) << s;
  }
}

// The kind and the block flag are separate answers. A block holding one call has the kind
// block_call and is a block too, while a list of ordinary statements is plain and still a block.
TEST(OraRewriteKinds, TransactionStatementsAndBlocksAreRecognised) {
  struct k {
    const char* sql;
    ora_rw::kind what;
    // Tells whether the text runs as an anonymous block, either because it was written as one or
    // because the rewriter wraps a list of statements into one.
    bool block;
  };
  // ROLLBACK WORK TO s1 shows that the optional WORK must be passed over before looking for TO;
  // otherwise a return to a savepoint would be taken for a full rollback. "UPDATE ...; DELETE ..."
  // has no BEGIN but is a block because it gets wrapped. The BEGIN of CREATE PROCEDURE belongs to
  // the stored body, so that statement is not one.
  const k cases[] = {
      {"COMMIT", ora_rw::kind::commit, false},
      {"commit work;", ora_rw::kind::commit, false},
      {"ROLLBACK", ora_rw::kind::rollback, false},
      {"ROLLBACK TO SAVEPOINT s1", ora_rw::kind::rollback_to, false},
      {"ROLLBACK WORK TO s1", ora_rw::kind::rollback_to, false},
      {"SAVEPOINT s1", ora_rw::kind::savepoint, false},
      {"begin p(1); end;", ora_rw::kind::block_call, true},
      {"BEGIN UPDATE t SET a = 1; DELETE FROM u; END;", ora_rw::kind::plain, true},
      {"UPDATE t SET a = 1; DELETE FROM u", ora_rw::kind::plain, true},
      {"UPDATE t SET a = 1", ora_rw::kind::plain, false},
      {"CREATE PROCEDURE p AS BEGIN NULL; END;", ora_rw::kind::plain, false},
  };
  for (const k& c : cases) {
    ora_rw::result r = ora_rw::rewrite(c.sql);
    // Both checks name the SQL, as the loop runs through the cases in a single test and a failure
    // would not otherwise say which one it was.
    EXPECT_EQ(r.what, c.what) << c.sql;
    EXPECT_EQ(r.block, c.block) << c.sql;
  }
}

// MariaDB's MODIFY wants a data type for each column, which this Oracle form leaves out. The
// rewriter therefore passes the table and the wanted nullability on in separate fields, from which
// the caller can build a full definition.
TEST(OraRewriteModify, NullabilityChangesNameTheirColumns) {
  ora_rw::result r = ora_rw::rewrite("ALTER TABLE table_x MODIFY (a NULL, b NOT NULL)");
  EXPECT_EQ(r.table, "table_x");
  // Pairs stand in the order of the text, and true means NOT NULL: "a NULL" gives false and "b NOT
  // NULL" gives true.
  EXPECT_EQ(r.nulls, (std::vector<std::pair<std::string, bool>>{{"a", false}, {"b", true}}));
  // The text itself stays as written; the change is carried by table and nulls alone.
  EXPECT_EQ(r.sql, "ALTER TABLE table_x MODIFY (a NULL, b NOT NULL)");
  // The owner stays part of the table name here, unlike the index names in the tests below, which
  // lose theirs. A closing semicolon does not stop the match.
  EXPECT_EQ(ora_rw::rewrite("ALTER TABLE sa.t MODIFY (c NULL);").table, "sa.t");
  // Each of these misses the form in one respect: the first gives a type, the second has no
  // parentheses and the third adds a column. An empty nulls is the sign that nothing has to be
  // completed.
  for (const char* other : {"ALTER TABLE t MODIFY (c VARCHAR2(10) NULL)", "ALTER TABLE t MODIFY c NULL",
                            "ALTER TABLE t ADD (c NULL)"}) {
    EXPECT_TRUE(ora_rw::rewrite(other).nulls.empty()) << other;
  }
}

// MariaDB drops an index only together with its table's name, which Oracle's statement does not
// give. The rewriter hands the index name to the caller, which has to find the table.
TEST(OraRewriteDropIndex, ALoneDropIndexNamesItsIndexForTheService) {
  // The owner "sa." is cut off, the name keeps its letter case, and a closing newline or semicolon
  // is not part of it.
  const std::pair<const char*, const char*> named[] = {
      {"DROP INDEX case_title\n", "case_title"},
      {"drop index sa.S_case_title;", "S_case_title"},
  };
  for (const auto& [sql, index] : named) {
    ora_rw::result r = ora_rw::rewrite(sql);
    EXPECT_EQ(r.drop_index, index) << sql;
    // The drop still has to be carried out, so it must not be flagged as a statement that succeeds
    // without being run.
    EXPECT_FALSE(r.skip) << sql;
  }
  // Only the blank at the end goes; no table name is made up for the text.
  EXPECT_EQ(ora_rw::rewrite("DROP INDEX case_title\n").sql, "DROP INDEX case_title");
  // A table already named, or anything else after the name: as it came.
  for (const char* other : {"DROP INDEX i ON table_x", "DROP TABLE i", "DROP INDEX 'i'", "DROP INDEX"}) {
    // A text that already names its table needs no lookup, a quoted literal is not a name, and a
    // missing name must not produce an entry. Empty means that the statement is an ordinary one.
    EXPECT_TRUE(ora_rw::rewrite(other).drop_index.empty()) << other;
  }
}

// MariaDB renames an index through ALTER TABLE, so the table is needed here as well. Both names
// are returned and the caller supplies the table.
TEST(OraRewriteRenameIndex, AnIndexRenameNamesBothIndexesForTheService) {
  // In the second row the owner is cut off both names, while their mixed letter case is kept.
  const struct {
    const char* sql;
    const char* from;
    const char* to;
  } named[] = {
      {"ALTER INDEX case_objindex RENAME TO ticket_objindex\n", "case_objindex", "ticket_objindex"},
      {"alter index sa.case_TITLE_INDEX rename to sa.ticket_TITLE_INDEX;", "case_TITLE_INDEX", "ticket_TITLE_INDEX"},
  };
  for (const auto& c : named) {
    ora_rw::result r = ora_rw::rewrite(c.sql);
    // Comparing the pair as a whole also catches the old and new names being swapped.
    EXPECT_EQ(r.rename_index, (std::pair<std::string, std::string>{c.from, c.to})) << c.sql;
    EXPECT_FALSE(r.skip) << c.sql;
  }
  // The match has to cover the complete statement: a missing new name, or a word left over after
  // it as in "j k", refuses the rename instead of returning half of it. The last two rows rename
  // tables and must not be taken for index renames.
  for (const char* other : {"ALTER INDEX i REBUILD", "ALTER INDEX i RENAME TO", "ALTER INDEX i RENAME TO j k",
                            "ALTER TABLE i RENAME TO j", "RENAME i TO j"}) {
    // An empty first name means that no index rename was found.
    EXPECT_TRUE(ora_rw::rewrite(other).rename_index.first.empty()) << other;
  }
}

// Several server errors share one service number. Deadlock (1213) and lock wait timeout (1205) are
// reported alike, as are the two forms of a lost connection, 2006 and 2013. An error without a
// number of its own, such as 1064 or 20000, falls to the general ORACLE.
TEST(OraErrors, ServerNumbersMapToTheServiceNumbers) {
  const std::pair<unsigned, long> cases[] = {
      {1213, ora_err::DEADLOCK}, {1205, ora_err::DEADLOCK}, {1062, ora_err::NOT_UNIQUE},
      {2006, ora_err::LOST},     {2013, ora_err::LOST},     {1045, ora_err::BAD_LOGIN},
      {2002, ora_err::NO_SERVER}, {1049, ora_err::NO_SERVER}, {1064, ora_err::ORACLE},
      {20000, ora_err::ORACLE},
  };
  for (const auto& [e, n] : cases) EXPECT_EQ(ora_err::number(e), n) << e;
  // The loop above compares against the named constants and would still pass if one of their
  // values changed. These lines pin the values themselves.
  EXPECT_EQ(ora_err::DEADLOCK, 0x8B0014E);
  EXPECT_EQ(ora_err::NOT_UNIQUE, 0x8B0014F);
  EXPECT_EQ(ora_err::LOST, 0x8B0013B);
  EXPECT_EQ(ora_err::BAD_LOGIN, 0x8B00180);
  EXPECT_EQ(ora_err::NO_SERVER, 0x8B00181);
  EXPECT_EQ(ora_err::ORACLE, 0x8B00149);
}

TEST(OraErrors, DuplicateKeysReadAsOracleTexts) {
  EXPECT_EQ(ora_err::text(1062, "Duplicate entry 'a-1' for key 'contact_objindex'"),
            "ORA-00001: unique constraint (SA.CONTACT_OBJINDEX) violated");
  // The duplicate value holds quotes itself, so the key cannot be found by counting quotes from
  // the start of the message.
  EXPECT_EQ(ora_err::text(1062, "Duplicate entry 'it''s' for key 'table_x.x_uk'"),
            "ORA-00001: unique constraint (SA.X_UK) violated");
  // Here the server's wording is replaced completely, whereas an error without an Oracle
  // counterpart, like the syntax error below, keeps its message unchanged.
  EXPECT_EQ(ora_err::text(1329, "No data - zero rows fetched, selected, or processed"), "ORA-01403: no data found");
  EXPECT_EQ(ora_err::text(1064, "You have an error"), "You have an error");
  // These three numbers are the server's variants of the same collation conflict, for two, three
  // or more operands. The original message is kept in parentheses because the Oracle text alone
  // would not show the cause.
  for (unsigned e : {1267u, 1270u, 1271u})
    EXPECT_EQ(ora_err::text(e, "Illegal mix of collations"),
              "ORA-12704: character set mismatch (Illegal mix of collations)");
}

// A right refused on a table names that command on that table, whatever
// the text sent held and whatever language the server's message is in; any
// other refusal names the text sent.
TEST(OraErrors, ARightRefusedOnATableNamesItsCommandAndTable) {
  // The block deletes from table_a and updates table_b, while the first two cases refuse the
  // opposite pairs. An answer picked out of the block's text instead of the server's message would
  // therefore fail.
  const std::string block = "BEGIN\nDELETE FROM table_a WHERE objid = ? ;\nUPDATE table_b SET n = 1;\nEND;";
  const struct {
    unsigned e;
    // Word order and quoting differ by language, so neither a fixed position nor English words can
    // be relied on. The French message even puts the command in quotes, so skipping quoted text
    // altogether would lose it, yet a user called 'DELETE' must not count as a command. The table
    // is the part in backticks after the owner, and a doubled backtick, as in `a``b`, belongs to
    // the name.
    const char* message;
    // Holds the command with the bare table name, still in backticks and without its owner. Where
    // the message gives no table, or its command is not DELETE, UPDATE or INSERT, the text that
    // was sent is expected back in full.
    std::string named;
  } cases[] = {
      {1142, "DELETE command denied to user 'orbisan'@'localhost' for table `sa`.`table_b`", "DELETE FROM `table_b`"},
      {1142, "UPDATE command denied to user 'u'@'h' for table `sa`.`table_a`", "UPDATE `table_a`"},
      {1142, "INSERT command denied to user 'u'@'h' for table `table_a`", "INSERT INTO `table_a`"},
      {1142, "DELETE Befehl nicht erlaubt für Benutzer 'orbisan'@'localhost' auf Tabelle `sa`.`table_orbisan_events`",
       "DELETE FROM `table_orbisan_events`"},
      {1142, "La commande 'UPDATE' est interdite à l'utilisateur: 'u'@'h' sur la table `sa`.`table_a`",
       "UPDATE `table_a`"},
      {1142, "Comando INSERT negato per l'utente: 'u'@'h' sulla tabella `sa`.`table_b`", "INSERT INTO `table_b`"},
      {1142, "DELETE parancs a 'u'@'h' felhasznalo szamara nem engedelyezett a `sa`.`table_b` tablaban",
       "DELETE FROM `table_b`"},
      {1142, "コマンド UPDATE は ユーザー 'u'@'h' ,テーブル `sa`.`table_b` に対して許可されていません", "UPDATE `table_b`"},
      {1142, "Команда DELETE запрещена пользователю 'u'@'h' для таблицы `sa`.`a``b`", "DELETE FROM `a``b`"},
      // A login's name is no command.
      {1142, "SELECT command denied to user 'DELETE'@'h' for table `sa`.`table_a`", block},
      {1142, "SELECT command denied to user 'u'@'h' for table `sa`.`table_a`", block},
      {1142, "DELETE command denied to user 'u'@'h'", block},
      {1142, "command denied", block},
      {1064, "You have an error", block},
  };
  // Several rows expect the same block, so the message is printed to tell which of them failed.
  for (const auto& c : cases) EXPECT_EQ(ora_err::refused_statement(c.e, c.message, block), c.named) << c.message;
}

}  // namespace
