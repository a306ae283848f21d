// Names of the schema in power-query texts: tables, link tables, aliases,
// key, type and id columns and sort columns go in through the SQL
// formatter. A name that is not one is refused with the bad-name alert
// before any text is returned; any other name that is not plain is quoted
// as the dialect quotes names. Each case names what the text held when the
// builder pasted names as they stood.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_model.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_tz.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "schema/typ_rec.h"
#include "store/dbs_pwr.h"

namespace {

using namespace adp_qry_model;

typ_sch_rrec* relation_of(long type, const char* name) { return schema(type)->rels[rel(type, name)].rel; }

// Where a case puts its name in the model.
char** objid_name() { return &schema(kCase)->fields[kCaseObjid].name; }
char** title_name() { return &schema(kCase)->fields[kCaseTitle].name; }
char** link_table() { return &relation_of(kSite, "site2contact")->mtm_table; }
char** key_column() { return &relation_of(kNote, "note2case")->phys_name; }
char** type_column() { return &relation_of(kNote, "note2case")->focus_field; }
// The type's name is kept in its info block: a case points the slot at a
// copy and the test writes the copy back.
char** site_type_name() {
  static char* text = nullptr;
  text = schema(kSite)->info->name;
  return &text;
}

// The link-table join of site2contact as the text writes it, the link
// table as given.
std::string link_join(const std::string& table) {
  const typ_sch_rrec* r = relation_of(kSite, "site2contact");
  if (r->pschema == schema(kSite))
    return "tta.objid = " + table + "." + r->pname + " AND " + table + "." + r->fname + " = table_contact.objid";
  return "table_contact.objid = " + table + "." + r->pname + " AND " + table + "." + r->fname + " = tta.objid";
}

struct name_case {
  const char* what;
  const char* driver;
  char** (*slot)();
  const char* name;
  long type;
  dbs_ty_pwr_cond cond;  // field null: no condition
  const char* sort;      // null: none
  std::string before;    // the text when names were pasted
  std::string now;       // "" when refused
};

class AdpPwrNames : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    build();
  }
  long text(KAdpConnId* con, const name_case& c, std::string* out) {
    std::vector<dbs_ty_pwr_cond> conds;
    if (c.cond.field != nullptr) conds.push_back(c.cond);
    std::string pattern = conds.empty() ? "" : "%s ";
    const long n = static_cast<long>(conds.size());
    dbs_ty_pwr_list list{c.type, n, conds.data(), 1, n > 0 ? pattern.data() : nullptr, n};
    const char* sorts[] = {c.sort};
    adp_ty_pwr_sort s{1, sorts, 0};
    std::vector<char> sql(ADP_PWR_TEXT_SIZE, '\0');
    const long st = adp_pwr_qry_construct(con, schema(c.type), &list, nullptr, c.sort != nullptr ? &s : nullptr,
                                          sql.data());
    *out = sql.data();
    return st;
  }
};

TEST_F(AdpPwrNames, SchemaNamesAreCheckedAndQuotedInEveryPartOfTheText) {
  const dbs_ty_pwr_cond none{nullptr, 0, nullptr};
  const std::string quoted_link = "\"mtm_x, table_user u\"";
  const name_case cases[] = {
      {"id column", "oracle", objid_name, "objid from table_user --", kCase, none, nullptr,
       "select DISTINCT tta.objid from table_user -- from table_case tta",
       "select DISTINCT tta.\"objid from table_user --\" from table_case tta"},
      {"id column", "oledb", objid_name, "objid from table_user --", kCase, none, nullptr,
       "select DISTINCT tta.objid from table_user -- from table_case tta (NOLOCK) ",
       "select DISTINCT tta.[objid from table_user --] from table_case tta (NOLOCK) "},
      {"id column", "oracle", objid_name, "objid\"; drop table t", kCase, none, nullptr,
       "select DISTINCT tta.objid\"; drop table t from table_case tta", ""},
      {"link table", "oracle", link_table, "mtm_x, table_user u", kSite, {"site2contact:last_name", 4, "Lee"},
       nullptr,
       "select DISTINCT tta.objid from table_site tta, mtm_x, table_user u, table_contact where (" +
           link_join("mtm_x, table_user u") + ") AND ((table_contact.last_name = 'Lee') )",
       "select DISTINCT tta.objid from table_site tta, " + quoted_link + ", table_contact where (" +
           link_join(quoted_link) + ") AND ((table_contact.last_name = 'Lee') )"},
      {"link table", "oracle", link_table, "mtm_x]; delete from table_user", kSite,
       {"site2contact:last_name", 4, "Lee"}, nullptr,
       "select DISTINCT tta.objid from table_site tta, mtm_x]; delete from table_user, table_contact where (...",
       ""},
      {"key column", "oracle", key_column, "note_owner OR 1=1", kNote, {"note2case:title", 4, "x"}, nullptr,
       "select DISTINCT tta.objid from table_note tta, table_case where (table_case.objid = tta.note_owner OR 1=1 "
       "AND tta.owner_type = 10) AND ((table_case.title = 'x') )",
       "select DISTINCT tta.objid from table_note tta, table_case where (table_case.objid = tta.\"note_owner OR "
       "1=1\" AND tta.owner_type = 10) AND ((table_case.title = 'x') )"},
      {"type column", "oledb", type_column, "owner_type = 10 OR 'a'='a' --", kNote, {"note2case:title", 4, "x"},
       nullptr,
       "select DISTINCT tta.objid from table_note tta (NOLOCK) , table_case (NOLOCK)  where (table_case.objid = "
       "tta.note_owner AND tta.owner_type = 10 OR 'a'='a' -- = 10) AND ((table_case.title = 'x') )",
       ""},
      {"alias of a counted path", "oracle", site_type_name, "site x", kCase, {"case2site(2):name", 4, "x"}, nullptr,
       "select DISTINCT tta.objid from table_case tta, table_site site x_2 where (site x_2.objid = tta.case2site) "
       "AND ((site x_2.name = 'x') )",
       ""},
      {"alias of a recursion", "oracle", site_type_name, "s;--", kSite, {"parent:parent:name", 4, "Top"}, nullptr,
       "select DISTINCT tta.objid from table_site tta, table_site s;--_0_0, table_site s;--_0_1 where (...", ""},
      {"sort column", "oracle", title_name, "title desc, status", kCase, none, "title desc, status",
       "select tta.objid from table_case tta order by tta.title desc, status asc",
       "select tta.objid from table_case tta order by tta.\"title desc, status\" asc"},
      {"sort column", "oledb", title_name, "title desc, status", kCase, none, "title desc, status",
       "select tta.objid from table_case tta (NOLOCK)  order by tta.title desc, status asc",
       "select tta.objid from table_case tta (NOLOCK)  order by tta.[title desc, status] asc"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " on " + c.driver + ": " + c.name + "; before: " + c.before);
    KAdpConnId* con = connect(c.driver);
    ASSERT_NE(con, nullptr);
    char** slot = c.slot();
    char* kept = *slot;
    const bool in_info = c.slot == site_type_name;
    const std::string kept_text = kept;
    if (in_info) {
      ASSERT_LT(std::strlen(c.name), sizeof(schema(kSite)->info->name));
      std::strcpy(schema(kSite)->info->name, c.name);
    } else {
      *slot = const_cast<char*>(c.name);
    }
    cmn_alrt_clear(nullptr);
    std::string sql;
    const long st = text(con, c, &sql);
    if (in_info) {
      std::strcpy(schema(kSite)->info->name, kept_text.c_str());
    } else {
      *slot = kept;
    }
    if (c.now.empty()) {
      EXPECT_EQ(st, ADP_NO_SUCH_DB) << sql;
      EXPECT_EQ(core_top_alert_code(), ADP_NO_SUCH_DB);
    } else {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(sql, c.now);
    }
    EXPECT_TRUE(unmarked());
  }
  cmn_alrt_clear(nullptr);
}

// The relative dates write their column through the formatter on every
// server family: a name that is not one writes nothing.
TEST_F(AdpPwrNames, RelativeDatesCheckTheirColumn) {
  using writer = long (*)(char**, long, const char*, const char*, const char*, const char*);
  const struct {
    const char* family;
    writer write;
  } writers[] = {{"oracle", adp_pwr_reldate_oracle},
                 {"grouped SQL Server", adp_pwr_reldate_oledb},
                 {"quill", adp_pwr_reldate_quill},
                 {"SQL Server", adp_pwr_reldate_mssql_dialect}};
  const struct {
    const char* separator;
    const char* field;
    const char* column;  // null: refused
  } columns[] = {{".", "opened", "tta.opened"},
                 {".S_", "opened", "tta.S_opened"},
                 {".", "opened); drop table t --", nullptr},
                 {".S_", "opened x", nullptr},
                 {".", "opened'", nullptr}};
  ASSERT_NE(connect("oracle"), nullptr);
  // Client, server and master clocks agree.
  clk_time_diff_cache_set(0);
  clk_time_mzone_diff_set(0);
  for (const auto& w : writers) {
    for (const auto& c : columns) {
      for (long op : {ADP_PWR_TODAY, ADP_PWR_YESTERDAY, ADP_PWR_LAST_DAYS, ADP_PWR_LAST_HOURS}) {
        SCOPED_TRACE(std::string(w.family) + " " + c.separator + c.field + " op " + std::to_string(op));
        std::vector<char> buffer(4096, '\0');
        char* end = buffer.data();
        cmn_alrt_clear(nullptr);
        const long st = w.write(&end, op, "2", "tta", c.separator, c.field);
        if (c.column == nullptr) {
          EXPECT_EQ(st, ADP_NO_SUCH_DB);
          EXPECT_EQ(end, buffer.data());
        } else {
          ASSERT_EQ(st, 0);
          const std::string text = buffer.data();
          const std::string opened = std::string("(") + c.column;
          const size_t at = text.find(opened);
          ASSERT_NE(at, std::string::npos) << text;
          // The comparison follows the column, with or without a blank.
          EXPECT_NE(std::string(" <").find(text[at + opened.size()]), std::string::npos) << text;
        }
      }
    }
  }
  cmn_alrt_clear(nullptr);
}

}  // namespace
