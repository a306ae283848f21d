// Physical names, column types and catalogue types per server: the name
// mapper's convert types, the column-type texts of DDL (plain and Unicode),
// the dialects' type names, the catalogue type codes, the owner prefix, and
// the type cache's finders.
#include <gtest/gtest.h>

#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_model.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_name.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sch_load.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_rec.h"

namespace {

// Compares the physical names, type texts and type codes the adapter produces with expected
// values, mostly in tables that cover several servers. A row picks its server through the fixture,
// which connects and sets the header flags the functions then consult. Several functions under
// test take no connection and answer for the current one, so the connection must be made before
// they are called. The recorded-pairs test needs only a mapper of its own, and the last test fills
// the type cache through a model. Where a function may leave its output alone, the output is
// preset to a marker so that a stray write shows.
class AdpNames : public adp_test {
 protected:
  // The current connection of the driver with the header flags given.
  KAdpConnId* server(const char* driver, long flags) {
    KAdpConnId* c = connect(driver, false);
    // The flags are assigned, not or-ed in, so a row with 0 clears whatever the connection had set
    // and the result depends on the row alone.
    c->GetHeader()->flags = flags;
    return c;
  }
};

// Kind 0 puts "table_" before a name unless it starts with "MTM" or "mtm"; the test on that start
// respects case, so "Mtm_case2" does get the prefix. Kinds 3 and 5 return the name as it is. Kinds
// 1 and 2 build on the type's name under Oracle, as in "contact_objindex" and "S_contact_name",
// while the oledb rows of kind 1 leave the type out.
TEST_F(AdpNames, EveryConvertTypeByServer) {
  typ_sch_iblk info{};
  std::snprintf(info.name, sizeof info.name, "%s", "contact");
  typ_sch_srec type{};
  // The record only points at the info block, so the block must live as long as the record is
  // used. The "contact" in the expected index names comes from here.
  type.info = &info;
  // Twenty letters are too long for kind 9: the result is "i", the first 16 letters and the last
  // one, 18 characters in all. Kind 10 shortens the same way: 17 letters still fit whole behind
  // the "i", but 18 letters lose the 17th. Kind 8 cuts at the front instead: of 17 letters the
  // last 15 stay behind "i_".
  const std::string twenty = "abcdefghijklmnopqrst";
  const struct {
    const char* driver;
    // Matters to kind 4 here: with 1 the search column of "name" is "S_name", with 0 there is none
    // and the result is empty.
    long header_flags;
    long convert;
    std::string logical;
    long number;
    // An empty text means that the server has no name for that kind, as for a temporary table on
    // quill, or that the kind is out of range, as with 11.
    const char* want;
  } rows[] = {
      {"oracle", 0, 0, "case", 0, "table_case"},
      {"oracle", 0, 0, "MTM_case2", 0, "MTM_case2"},
      {"oracle", 0, 0, "mtm_case2", 0, "mtm_case2"},
      {"oracle", 0, 0, "Mtm_case2", 0, "table_Mtm_case2"},
      {"oracle", 0, 1, "objid", 0, "contact_objindex"},
      {"oracle", 0, 1, "s_name", 0, "contact_s_name"},
      {"oledb", 0, 1, "objid", 0, "objindex"},
      {"oledb", 0, 1, "Objid", 0, "Objid"},
      {"quill", 0, 1, "objid", 0, ""},
      {"oracle", 0, 2, "name", 0, "S_contact_name"},
      {"oledb", 0, 2, "name", 0, ""},
      {"oracle", 0, 3, "first_name", 0, "first_name"},
      {"oledb", 0, 5, "contact2site", 0, "contact2site"},
      {"oracle", 1, 4, "name", 0, "S_name"},
      {"oracle", 0, 4, "name", 0, ""},
      {"oracle", 0, 6, "case", 3, "table_case_array_3"},
      {"oledb", 0, 7, "case", 0, "t_case"},
      {"oracle", 0, 7, "case", 0, "table_case_TEMP"},
      {"quill", 0, 7, "case", 0, ""},
      {"oracle", 0, 8, "abcdefghijklmnopq", 0, "i_cdefghijklmnopq"},
      {"oracle", 0, 8, "short", 0, "i_short"},
      {"oracle", 0, 9, twenty, 0, "iabcdefghijklmnopt"},
      {"oracle", 0, 10, "abcdefghijklmnopq", 0, "iabcdefghijklmnopq"},
      {"oracle", 0, 10, "abcdefghijklmnopqr", 0, "iabcdefghijklmnopr"},
      {"oracle", 0, 11, "x", 0, ""},
  };
  for (const auto& r : rows) {
    KAdpConnId* c = server(r.driver, r.header_flags);
    // The cast lets the table hold plain numbers, so it can also pass 11, which lies past the last
    // kind that gives a name here.
    KCLASSIC::KZString got =
        c->GetPhys(r.logical.c_str(), static_cast<KAdpNameMapper::convert_type>(r.convert), r.number, &type);
    EXPECT_STREQ(static_cast<const char*>(got), r.want) << r.driver << " " << r.convert << " " << r.logical;
  }
}

// The adapter's callers pass the kinds by name: each name selects its rule.
TEST_F(AdpNames, NamedKindsSelectTheirRules) {
  typ_sch_iblk info{};
  std::snprintf(info.name, sizeof info.name, "%s", "contact");
  typ_sch_srec type{};
  type.info = &info;
  const struct {
    KAdpNameMapper::convert_type kind;
    const char* logical;
    const char* want;
  } rows[] = {
      {adp_name::kTable, "case", "table_case"},
      {adp_name::kIndex, "objid", "contact_objindex"},
      {adp_name::kSearchIndex, "name", "S_contact_name"},
      {adp_name::kColumn, "first_name", "first_name"},
      {adp_name::kSearchColumn, "name", "S_name"},
      {adp_name::kRelColumn, "contact2site", "contact2site"},
      {adp_name::kArrayTable, "case", "table_case_array_2"},
      {adp_name::kTempTable, "case", "table_case_TEMP"},
      {adp_name::kShortIndex, "short", "i_short"},
      {adp_name::kArrayIndex, "abcdefghijklmnopqrst", "iabcdefghijklmnopt"},
      {adp_name::kLinkIndex, "mtm_a", "imtm_a"},
  };
  // One connection serves every row. Its flag must be 1, or the kSearchColumn row would get an
  // empty name instead of "S_name".
  KAdpConnId* c = server("oracle", 1);
  for (const auto& r : rows) {
    // The number 2 goes to every kind but shows only in the array table's name,
    // "table_case_array_2"; the other kinds must ignore it.
    EXPECT_STREQ(static_cast<const char*>(c->GetPhys(r.logical, r.kind, 2, &type)), r.want) << r.logical;
  }
}

TEST_F(AdpNames, RecordedPairsByMap) {
  KAdpNameMapper m;
  auto t = [](long n) { return static_cast<KAdpNameMapper::convert_type>(n); };
  m.AddLogPhysPair("case", "table_case", t(0));
  m.AddLogPhysPair("title", "title", t(3));
  m.AddLogPhysPair("case2site", "case2site", t(5));
  m.AddLogPhysPair("x", "ix", t(4));  // no map of its own: ignored
  m.AddLogPhysPair("Case", "table_case", t(0));  // the same physical name again replaces
  // Lookup runs from the physical name back to the logical one. "case" was recorded first for
  // "table_case", and the later "Case" has taken its place.
  EXPECT_STREQ(static_cast<const char*>(m.GetLog("table_case", t(0))), "Case");
  EXPECT_STREQ(static_cast<const char*>(m.GetLog("title", t(5))), "title");  // 3 and 5 share the column map
  // A pair recorded as a table is not visible among the columns, and a miss gives an empty text
  // rather than null.
  EXPECT_STREQ(static_cast<const char*>(m.GetLog("table_case", t(3))), "");
  EXPECT_STREQ(static_cast<const char*>(m.GetLog("ix", t(4))), "");
}

TEST_F(AdpNames, ColumnTypeTextsPerServerAndUnicode) {
  const struct {
    const char* driver;
    // With 0x40 Oracle triples the length of types 6 and 7 and stops at 2000: 666 gives 1998,
    // while 667 would give 2001 and is cut to 2000. SQL Server keeps the length and changes the
    // type instead, "char(10)" to "nchar(10)". Numeric types read the same with and without the
    // flag.
    long flags;
    long db_type, length, precision, scale;
    const char* want;
  } rows[] = {
      {"oracle", 0, 0, 0, 0, 0, "number"},
      {"oracle", 0, 7, 100, 0, 0, "varchar2(100)"},
      {"oracle", 0x40, 7, 100, 0, 0, "varchar2(300)"},
      {"oracle", 0x40, 7, 666, 0, 0, "varchar2(1998)"},
      {"oracle", 0x40, 7, 667, 0, 0, "varchar2(2000)"},
      {"oracle", 0x40, 6, 10, 0, 0, "varchar2(30)"},
      {"oracle", 0x40, 8, 0, 0, 0, "clob"},
      {"oracle", 0, 9, 0, 0, 0, "date"},
      {"oracle", 0, 11, 0, 19, 2, "number(19, 2)"},
      {"oracle", 0x40, 11, 0, 19, 2, "number(19, 2)"},
      {"oledb", 0, 11, 0, 19, 2, "decimal(19, 2)"},
      {"oledb", 0x40, 11, 0, 19, 2, "decimal(19, 2)"},
      {"oledb", 0, 6, 10, 0, 0, "char(10)"},
      {"oledb", 0x40, 6, 10, 0, 0, "nchar(10)"},
      {"oledb", 0x40, 7, 100, 0, 0, "nvarchar(100)"},
      {"oledb", 0x40, 8, 0, 0, 0, "ntext"},
      {"oledb", 0, 10, 0, 0, 0, "text"},
      {"oledb", 0, 1, 0, 0, 0, "smallint"},
      {"oledb", 0, 2, 0, 0, 0, "tinyint"},
      {"oledb", 0, 3, 0, 0, 0, "real"},
      {"oledb", 0, 5, 0, 0, 0, "float"},
      {"oledb", 0, 9, 0, 0, 0, "datetime"},
  };
  for (const auto& r : rows) {
    // The returned connection is not needed, but the call is: the conversion below has no
    // connection argument and follows the current one.
    server(r.driver, r.flags);
    char out[64] = "";
    ASSERT_EQ(adp_sch_convert_to_string(r.db_type, r.length, r.precision, r.scale, out, sizeof out), 0);
    EXPECT_STREQ(out, r.want) << r.driver << " " << r.flags << " " << r.db_type;
  }
}

// These are bare names without length or precision. The Unicode flag changes "varchar" to
// "nvarchar" but leaves "int" alone, and a type outside the known range yields a fixed text
// instead of null.
TEST_F(AdpNames, TypeNamesOfTheDialects) {
  const struct {
    const char* driver;
    long flags, db_type;
    const char* want;
  } rows[] = {{"oracle", 0, 7, "varchar2"}, {"oracle", 0, 10, "clob"},   {"oledb", 0, 7, "varchar"},
              {"oledb", 0x40, 7, "nvarchar"}, {"oledb", 0x40, 0, "int"}, {"oledb", 0, 12, "unknown database datatype"},
              {"oracle", 0, 12, "unknown database datatype"}};
  for (const auto& r : rows) {
    server(r.driver, r.flags);
    EXPECT_STREQ(adp_sch_type_to_string(r.db_type), r.want) << r.driver << " " << r.db_type;
  }
}

// Oracle types arrive by name, and VARCHAR maps to 6 like CHAR, not to 7 like VARCHAR2. SQL Server
// types arrive as a single character or as that character's decimal code: "?" is character 63, and
// both "?" and "63" give 11. Unknown codes such as "999" give 0, which is also the answer for
// NUMBER, so 0 alone does not show that a type was recognised.
TEST_F(AdpNames, CatalogueTypesToColumnTypes) {
  const struct {
    const char* driver;
    const char* text;
    long want;
  } rows[] = {
      {"oracle", "VARCHAR2", 7}, {"oracle", "VARCHAR", 6},   {"oracle", "NVARCHAR2", 7}, {"oracle", "NCHAR", 6},
      {"oracle", "CLOB", 8},     {"oracle", "NCLOB", 8},     {"oracle", "CHAR", 6},      {"oracle", "DATE", 9},
      {"oracle", "LONG", 8},     {"oracle", "NUMBER", 0},    {"oracle", "BLOB", 0},      {"oracle", "", 0},
      {"oledb", "#", 8},         {"oledb", "&", 0},          {"oledb", "'", 7},          {"oledb", "/", 6},
      {"oledb", "0", 2},         {"oledb", "4", 1},          {"oledb", "7", 11},         {"oledb", "8", 0},
      {"oledb", ";", 3},         {"oledb", "<", 5},          {"oledb", "=", 9},          {"oledb", ">", 4},
      {"oledb", "m", 4},         {"oledb", "n", 5},          {"oledb", "o", 9},          {"oledb", "z", 5},
      {"oledb", "?", 11},        {"oledb", "63", 11},        {"oledb", "39", 7},         {"oledb", "61", 9},
      {"oledb", "x", 0},         {"oledb", "999", 0},
  };
  for (const auto& r : rows) {
    server(r.driver, 0);
    EXPECT_EQ(adp_sch_convert_dbtype(r.text), r.want) << r.driver << " '" << r.text << "'";
  }
}

// Only a lower-case "dbo." is taken off, and only on oledb; a name without the prefix is copied
// unchanged.
TEST_F(AdpNames, OwnerPrefixOnSqlServerOnly) {
  const struct {
    const char* driver;
    const char* name;
    const char* want;
  } rows[] = {{"oledb", "dbo.table_case", "table_case"},
              {"oledb", "DBO.table_case", "DBO.table_case"},
              {"oledb", "table_case", "table_case"},
              {"oracle", "dbo.table_case", "dbo.table_case"}};
  for (const auto& r : rows) {
    KAdpConnId* c = server(r.driver, 0);
    char out[64] = "";
    ASSERT_EQ(adp_sch_tbl_name_noprefix(c, r.name, out, sizeof out), 0);
    EXPECT_STREQ(out, r.want) << r.driver << " " << r.name;
  }
}

TEST_F(AdpNames, PhysicalNamesOfTypesAndRelationsOfTheCurrentConnection) {
  const struct {
    const char* driver;
    const char* type;
    const char* table;
    const char* relation;
    const char* column;  // "keep": the buffer is left as it was
  } rows[] = {{"oracle", "case", "table_case", "contact2site", "keep"},
              {"oracle", "mtm_case2", "mtm_case2", "case2site", "keep"},
              {"oledb", "case", "table_case", "contact2site", "contact2site"}};
  for (const auto& r : rows) {
    server(r.driver, 0);
    const char* table = nullptr;
    ASSERT_EQ(adp_sch_tbl_name_make(r.type, &table), 0);
    EXPECT_STREQ(table, r.table) << r.driver << " " << r.type;
    char column[64] = "keep";
    // Oracle reports success here without writing the column, so a caller has to preset the buffer
    // or check the server before using it.
    ASSERT_EQ(adp_sch_get_phys_relation_name(r.relation, column, sizeof column), 0);
    EXPECT_STREQ(column, r.column) << r.driver << " " << r.relation;
  }
}

TEST_F(AdpNames, ColumnListsOfSqlServer) {
  typ_sch_frec fields[3] = {};
  char f0[] = "objid", f1[] = "title", f2[] = "notes";
  fields[0].name = f0;
  fields[1].name = f1;
  // "s_title" is listed only when three things agree: this field flag, a header flag of 1, and
  // no_search at 0. Each of the rows without it switches off one of the last two.
  fields[1].flags = 0x100;  // searchable: an "s_" column beside it
  fields[2].name = f2;
  typ_sch_srec type{};
  type.nfields = 3;
  type.fields = fields;
  const struct {
    const char* driver;
    long header_flags;
    const char* alias;
    char no_search;
    const char* want;
  } rows[] = {
      {"oledb", 1, "c", 0, "c.objid, c.title, c.s_title, c.notes"},
      {"oledb", 1, nullptr, 0, "objid, title, s_title, notes"},
      {"oledb", 1, "c", 1, "c.objid, c.title, c.notes"},
      {"oledb", 0, "c", 0, "c.objid, c.title, c.notes"},
      // The caller's alias is a name like the columns.
      {"oledb", 1, "c x", 0, "[c x].objid, [c x].title, [c x].s_title, [c x].notes"},
      {"oledb", 1, "c) --", 0, "[c) --].objid, [c) --].title, [c) --].s_title, [c) --].notes"},
      {"oledb", 1, "c#", 0, "c#.objid, c#.title, c#.s_title, c#.notes"},
  };
  for (const auto& r : rows) {
    KAdpConnId* c = server(r.driver, r.header_flags);
    const char* out = nullptr;
    // An alias that is not a plain name is put in brackets before every column, so "c x" becomes
    // "[c x].objid"; "c#" needs none.
    ASSERT_EQ(adp_sch_list_columns(c, &type, r.alias, &out, r.no_search), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, r.want) << r.header_flags << " " << (r.alias ? r.alias : "-") << " " << int(r.no_search);
  }
  // An alias that cannot be a name is refused, the output left alone.
  for (const char* alias : {"c'", "c;", "c]", ""}) {
    KAdpConnId* c = server("oledb", 1);
    const char* out = "untouched";
    cmn_alrt_clear(nullptr);
    // A closing bracket would end the quoted name early, so "c]" is refused rather than quoted.
    EXPECT_EQ(adp_sch_list_columns(c, &type, alias, &out, 0), ADP_NO_SUCH_DB) << alias;
    EXPECT_STREQ(out, "untouched");
  }
  // Other servers leave the output alone.
  KAdpConnId* c = server("oracle", 1);
  const char* out = "untouched";
  // Unlike a refused alias, another server returns 0, so success alone does not mean that a list
  // was produced.
  ASSERT_EQ(adp_sch_list_columns(c, &type, "c", &out, 0), 0);
  EXPECT_STREQ(out, "untouched");
}

TEST_F(AdpNames, TypeCacheFinders) {
  adp_model model;
  // Starts at 5 so that the -1 of a miss is seen to be written.
  long index = 5;
  EXPECT_EQ(adp_sch_find_type(10, &index), 0);  // empty cache
  EXPECT_EQ(index, -1);
  model.add("case", 10, {{512, 0}});
  model.add("site", 11, {{516, 7}});
  typ_sch_srec* s = model.finish(11);
  ASSERT_NE(s, nullptr);
  const char* table = "untouched";
  // Alerts pile up, so they are cleared first; the exact list checked below then holds just the
  // one raised by the failed lookup.
  cmn_alrt_clear(nullptr);
  // The finders report a miss in different ways: this one fails, raises an alert and leaves its
  // output alone, while the searches for a type's index or for a table's type return 0 and set -1.
  EXPECT_EQ(adp_sch_tbl_find(12, &table), ADP_BAD_VALUE_TYPE);
  EXPECT_STREQ(table, "untouched");
  EXPECT_EQ(core_alert_codes(), (std::vector<long>{ADP_BAD_VALUE_TYPE}));
  EXPECT_EQ(adp_sch_tbl_find(10, &table), 0);
  EXPECT_STREQ(table, "table_case");
  long type_id = 0;
  EXPECT_EQ(adp_sch_type_find("table_site", &type_id), 0);
  EXPECT_EQ(type_id, 11);
  // Table names are matched by case. The miss also overwrites the 11 found just before.
  EXPECT_EQ(adp_sch_type_find("TABLE_SITE", &type_id), 0);
  EXPECT_EQ(type_id, -1);
  typ_sch_srec* found = nullptr;
  EXPECT_EQ(adp_sch_shandle_find(11, &found), 0);
  // The finder hands out the very record the model returned, not a copy, so a change made through
  // it would show in the cache.
  EXPECT_EQ(found, s);
  long flags = 0;
  const char* name = nullptr;
  // The last output may be null when the caller does not want it.
  EXPECT_EQ(adp_sch_type_info_get(10, &flags, &name, nullptr), 0);
  EXPECT_EQ(flags, 2);
  EXPECT_STREQ(name, "case");
}

}  // namespace
