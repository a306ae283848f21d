// Names of a schema file in the CREATE VIEW texts of both dialects: every
// name the view builders write (the view, its columns, the origin columns,
// tables, aliases, relation key columns, object-id columns, link tables,
// the columns of an exclusive set and search columns), given a
// parenthesis, a comment, a "#", a quote or a ";", is written as a name
// (quoted when it is not plain) or refused; plain names give the texts
// they always gave.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_view_model.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "schema/typ_rec.h"

namespace {

constexpr unsigned long kSearchableField = 0x100;
constexpr long kHeaderSearch = 1;

#define ID_FIELD "CMN_DATA_TYPE=512 DB_DATA_TYPE=0 GEN_FIELD_ID=3"

// Schemas with one slot, "@", for the name under test (a quoted string of
// the schema language, which may hold any character but the quote).
// The worked example: view V over T1 (primary) and T2 (foreign, key fk).
const char kPlainJoin[] =
    "OBJECT T1 50 FIELDS objid " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
    " RELATIONS t2s OTM T2 INV_REL=fk RELATIONS_END OBJECT_END;\n"
    "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
    " RELATIONS fk MTO T1 INV_REL=t2s RELATIONS_END OBJECT_END;\n";

// Where a slot goes, and the texts the two dialects make with "{}" for the
// name as written, "{a|b}" for the name between a and b as written (the
// table prefix, a link table's parts, an exclusive set's columns).
struct site {
  const char* what;
  const char* schema;
  const char* view;
  const char* oracle;
  const char* mssql;
  bool search = false;  // the view's first field searchable, with search columns
};

const site kSites[] = {
    {"view name", kPlainJoin,
     "VIEW @ 52 FIELDS a FROM T1.x, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view {table_|}\n (a, b)\n as select table_T1.x, table_T2.y\n from table_T1, table_T2\n"
     " where table_T1.objid = table_T2.fk\n ",
     "CREATE VIEW {table_|} AS SELECT \n table_T1.x AS a \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.fk \n "},
    {"view column", kPlainJoin,
     "VIEW V 52 FIELDS @ FROM T1.x, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n ({}, b)\n as select table_T1.x, table_T2.y\n from table_T1, table_T2\n"
     " where table_T1.objid = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.x AS {} \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.fk \n "},
    {"origin column",
     "OBJECT T1 50 FIELDS objid " ID_FIELD ", @ DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS t2s OTM T2 INV_REL=fk RELATIONS_END OBJECT_END;\n"
     "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS fk MTO T1 INV_REL=t2s RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.@, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select table_T1.{}, table_T2.y\n from table_T1, table_T2\n"
     " where table_T1.objid = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.{} AS a \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.fk \n "},
    {"object-id column",
     "OBJECT T1 50 FIELDS @ " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS t2s OTM T2 INV_REL=fk RELATIONS_END OBJECT_END;\n"
     "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS fk MTO T1 INV_REL=t2s RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.x, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select table_T1.x, table_T2.y\n from table_T1, table_T2\n"
     " where table_T1.{} = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.x AS a \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.{} = table_T2.fk \n "},
    {"relation key column",
     "OBJECT T1 50 FIELDS objid " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS t2s OTM T2 INV_REL=@ RELATIONS_END OBJECT_END;\n"
     "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS @ MTO T1 INV_REL=t2s RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.x, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.@ JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select table_T1.x, table_T2.y\n from table_T1, table_T2\n"
     " where table_T1.objid = table_T2.{}\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.x AS a \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.{} \n "},
    {"table",
     "OBJECT @ 50 FIELDS objid " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS t2s OTM T2 INV_REL=fk RELATIONS_END OBJECT_END;\n"
     "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS fk MTO @ INV_REL=t2s RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM @.x, b FROM T2.y FIELDS_END JOINS @.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select {table_|}.x, table_T2.y\n from {table_|}, table_T2\n"
     " where {table_|}.objid = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n {table_|}.x AS a \n, table_T2.y AS b \nFROM \n"
     "{table_|}  INNER JOIN table_T2  ON {table_|}.objid = table_T2.fk \n "},
    {"alias", kPlainJoin,
     "VIEW V 52 ALIAS T1 @ FIELDS a FROM @.x, b FROM T2.y FIELDS_END JOINS @.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select {table_|}.x, table_T2.y\n from table_T1 {table_|}, table_T2\n"
     " where {table_|}.objid = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n {table_|}.x AS a \n, table_T2.y AS b \nFROM \n"
     "table_T1 {table_|} INNER JOIN table_T2  ON {table_|}.objid = table_T2.fk \n "},
    {"link table",
     "OBJECT T1 50 FIELDS objid " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS tags MTM @ INV_REL=owners RELATIONS_END OBJECT_END;\n"
     "OBJECT @ 53 FIELDS objid " ID_FIELD ", z DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS owners MTM T1 INV_REL=tags RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.x, c FROM @.z FIELDS_END JOINS T1.tags = @.owners JOINS_END VIEW_END;\n",
     "create view table_V\n (a, c)\n as select table_T1.x, {table_|}.z\n from {mtm_T10_|0}, table_T1, {table_|}\n"
     " where table_T1.objid = {mtm_T10_|0}.tags\n AND {mtm_T10_|0}.owners = {table_|}.objid \n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.x AS a \n, {table_|}.z AS c \nFROM \n"
     "table_T1  INNER JOIN {mtm_T10_|0}  ON table_T1.objid = {mtm_T10_|0}.tags \n"
     " INNER JOIN {table_|}  ON {mtm_T10_|0}.owners = {table_|}.objid \n "},
    {"exclusive set columns",
     "OBJECT T1 50 FIELDS objid " ID_FIELD ", x DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS notes OTM T4 INV_REL=owner RELATIONS_END OBJECT_END;\n"
     "OBJECT T4 55 FIELDS objid " ID_FIELD ", w DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS EXCLUSIVE @ owner MTO T1 INV_REL=notes RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.x, b FROM T4.w FIELDS_END JOINS T1.notes = T4.owner JOINS_END VIEW_END;\n",
     "create view table_V\n (a, b)\n as select table_T1.x, table_T4.w\n from table_T1, table_T4\n"
     " where table_T1.objid = table_T4.{group2|} \n AND table_T4.{gr_type_|} = 50\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.x AS a \n, table_T4.w AS b \nFROM \n"
     "table_T1  INNER JOIN table_T4  ON table_T1.objid = table_T4.{group2|}  AND table_T4.{gr_type_|} = 50 \n "},
    {"search column",
     "OBJECT T1 50 FIELDS objid " ID_FIELD ", @ DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS t2s OTM T2 INV_REL=fk RELATIONS_END OBJECT_END;\n"
     "OBJECT T2 51 FIELDS objid " ID_FIELD ", y DB_DATA_TYPE=0 FIELDS_END\n"
     " RELATIONS fk MTO T1 INV_REL=t2s RELATIONS_END OBJECT_END;\n",
     "VIEW V 52 FIELDS a FROM T1.@, b FROM T2.y FIELDS_END JOINS T1.t2s = T2.fk JOINS_END VIEW_END;\n",
     "create view table_V\n (a, S_a, b)\n as select table_T1.{}, table_T1.{S_|}, table_T2.y\n"
     " from table_T1, table_T2\n where table_T1.objid = table_T2.fk\n ",
     "CREATE VIEW table_V AS SELECT \n table_T1.{} AS a \n, table_T1.{S_|} AS S_a \n, table_T2.y AS b \nFROM \n"
     "table_T1  INNER JOIN table_T2  ON table_T1.objid = table_T2.fk \n ",
     true},
};

// A name under test and whether the adapter can write it.
struct name_case {
  const char* name;
  bool writable;
};

const name_case kNames[] = {
    {"x) from u --", true},  // a parenthesis and a comment
    {"x /* y */", true},
    {"x#y", true},  // a comment on MariaDB, a name character on SQL Server
    {"x'y", false},
    {"x;y", false},
};

// The name as the dialect writes it: as it stands when plain, else quoted.
std::string written(const std::string& name, bool oracle) {
  bool plain = true;
  for (char c : name) {
    const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.';
    plain = plain && (letter || (!oracle && c == '#'));
  }
  if (plain) return name;
  return oracle ? "\"" + name + "\"" : "[" + name + "]";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The text of a site with its slots filled by the name.
std::string filled(const std::string& text, const std::string& name, bool oracle) {
  std::string out;
  size_t at = 0;
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', at)) {
    const size_t close = text.find('}', open);
    const std::string slot = text.substr(open + 1, close - open - 1);
    const size_t bar = slot.find('|');
    const std::string before = bar == std::string::npos ? "" : slot.substr(0, bar);
    const std::string after = bar == std::string::npos ? "" : slot.substr(bar + 1);
    out += text.substr(at, open - at) + written(before + name + after, oracle);
    at = close + 1;
  }
  return out + text.substr(at);
}

class AdpViewNames : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    ora_ = connect("oracle");
    mssql_ = connect("oledb");
  }
  // Compiles the site's schema and view with the name in its slot.
  void compile(const site& s, const std::string& name) {
    const std::string slot = "\"" + name + "\"";
    ASSERT_EQ(model_.compile(replaced(std::string(s.schema) + s.view, "@", slot)), 0) << core_top_alert_text();
    view_ = std::string(s.view).compare(0, 6, "VIEW @") == 0 ? name : "V";
  }
  // The view's text on the connection's dialect; for a search site with
  // the view's first field searchable and the header's search columns.
  std::string sql(const site& s, KAdpConnId* con, long* st) {
    adp_db_set_conn(con);
    if (s.search) {
      model_.view(view_.c_str())->fields[0].flags |= kSearchableField;
      con->GetHeader()->flags |= kHeaderSearch;
    }
    std::string text = model_.sql(con, view_.c_str(), st);
    con->GetHeader()->flags &= ~kHeaderSearch;
    return text;
  }

  adp_view_model model_;
  std::string view_;
  KAdpConnId* ora_ = nullptr;
  KAdpConnId* mssql_ = nullptr;
};

TEST_F(AdpViewNames, PlainNamesGiveTheTextsTheyAlwaysGave) {
  for (const site& s : kSites) {
    SCOPED_TRACE(s.what);
    compile(s, "N1");
    long st = -1;
    EXPECT_EQ(sql(s, ora_, &st), filled(s.oracle, "N1", true));
    EXPECT_EQ(st, 0) << core_top_alert_text();
    EXPECT_EQ(sql(s, mssql_, &st), filled(s.mssql, "N1", false));
    EXPECT_EQ(st, 0) << core_top_alert_text();
  }
}

TEST_F(AdpViewNames, EveryNameIsWrittenAsANameOrRefused) {
  for (const site& s : kSites) {
    for (const name_case& n : kNames) {
      SCOPED_TRACE(std::string(s.what) + ": " + n.name);
      compile(s, n.name);
      for (KAdpConnId* con : {ora_, mssql_}) {
        const bool oracle = con == ora_;
        cmn_alrt_clear(nullptr);
        long st = -1;
        const std::string text = sql(s, con, &st);
        if (n.writable) {
          EXPECT_EQ(st, 0) << core_top_alert_text();
          EXPECT_EQ(text, filled(oracle ? s.oracle : s.mssql, n.name, oracle));
        } else {
          EXPECT_EQ(st, ADP_NO_SUCH_DB);
          EXPECT_EQ(text, "");
          EXPECT_NE(core_top_alert_text().find(n.name), std::string::npos) << core_top_alert_text();
        }
      }
    }
  }
  cmn_alrt_clear(nullptr);
}

}  // namespace
