// View definitions read from the dictionary of the run's MariaDB server
// through the Oracle-dialect service into the store's model: the joins of
// case_view by its first definition or by both, the same read through the
// statement interface (the redefinition only when there is no first one),
// one join with its aliases, and the origins of the view's fields, from a
// type's field or relation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/adp_ora_session.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

constexpr long kCaseView = 30;
constexpr long kSiteView = 31;
constexpr long kSite = 11;
constexpr long kHeaderFlags = 2;
constexpr long kRelOrigin = 0x4000;

class AdpViewReadE2e : public adp_ora_test {
 protected:
  void SetUp() override {
    adp_ora_test::SetUp();
    if (HasFatalFailure()) return;
    cid_ = store_session(kHeaderFlags);
    ASSERT_NE(cid_, nullptr);
  }
  static typ_sch_srec* schema(long type_id) {
    typ_sch_srec* s = nullptr;
    EXPECT_EQ(typ_sch_find_handle(type_id, nullptr, &s), 0) << type_id;
    return s;
  }
  // Each loaded join as "primary alias>foreign alias:relation", the aliases
  // naming the sides of the relation record (site2case: site primary, case
  // foreign; site2contact: site primary, contact foreign).
  std::vector<std::string> joins(typ_sch_srec* view) {
    std::vector<std::string> out;
    for (long i = 0; i < view->nrels; ++i) {
      typ_sch_rrec* rel = nullptr;
      const char* pa = nullptr;
      const char* fa = nullptr;
      EXPECT_EQ(adp_sch_get_join_info(cid_, view, i, &rel, &pa, &fa), 0) << i;
      out.push_back(std::string(pa) + ">" + fa + ":" + (rel != nullptr ? rel->pname : "?"));
    }
    return out;
  }
  static std::vector<std::string> texts(utl_ty_col* col) {
    std::vector<std::string> out;
    long n = 0;
    utl_col_num(col, &n);
    for (long i = 0; i < n; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(col, i, &e), 0);
      out.push_back(static_cast<const char*>(e));
    }
    return out;
  }
  // A field's origin as "type.field/alias" ("type.rel:name/alias" for a
  // relation), or the status when there is none.
  std::string origin(typ_sch_srec* view, long index) {
    typ_sch_srec* source = nullptr;
    long field = -1;
    const char* alias = nullptr;
    if (long st = adp_sch_view_field_info(cid_, view, index, &source, &field, &alias)) return std::to_string(st);
    std::string where = source->info->name;
    if (field >= kRelOrigin) where += ".rel:" + std::string(typ_sch_relations[field - kRelOrigin].pname);
    else where += "." + std::string(source->fields[field].name);
    return where + "/" + alias;
  }
  static void forget_origins(typ_sch_srec* view) {
    for (long i = 0; i < view->nfields; ++i) view->fields[i].uptr = nullptr;
  }

  KAdpConnId* cid_ = nullptr;
};

TEST_F(AdpViewReadE2e, JoinsOfTheFirstDefinitionOrOfBoth) {
  typ_sch_srec* view = schema(kCaseView);
  ASSERT_NE(view, nullptr);
  const struct {
    char first_def;
    std::vector<std::string> joins;
    std::vector<std::string> aliases;
    std::vector<std::string> types;
  } rows[] = {
      {1, {"c>s:site2case"}, {"c", "s"}, {"site", "case"}},
      {0, {"c>s:site2case", "x>y:site2contact"}, {"c", "s", "x", "y"}, {"site", "case", "site", "contact"}},
  };
  for (const auto& r : rows) {
    utl_ty_col* types = nullptr;
    utl_ty_col* aliases = nullptr;
    ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 1, r.first_def, &types, &aliases), 0);
    EXPECT_EQ(joins(view), r.joins) << int(r.first_def);
    EXPECT_EQ(texts(aliases), r.aliases);
    EXPECT_EQ(texts(types), r.types);
  }
  // Loaded joins are kept unless a reload is asked for.
  ASSERT_TRUE(db_.run("delete from adp_view_join_info;"));
  ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(view->nrels, 2);
  ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 1, 1, nullptr, nullptr), 0);
  EXPECT_EQ(view->nrels, 0);
}

TEST_F(AdpViewReadE2e, TheStatementReadTakesTheRedefinitionOnlyWithoutAFirst) {
  typ_sch_srec* view = schema(kCaseView);
  ASSERT_NE(view, nullptr);
  utl_ty_col* types = nullptr;
  utl_ty_col* aliases = nullptr;
  ASSERT_EQ(adp_sch_get_view_rel(cid_, view, 1, &types, &aliases, nullptr, nullptr), 0);
  EXPECT_EQ(joins(view), (std::vector<std::string>{"c>s:site2case"}));
  ASSERT_TRUE(db_.run("delete from adp_view_join_info where flags = 0;"));
  ASSERT_EQ(adp_sch_get_view_rel(cid_, view, 1, &types, &aliases, nullptr, nullptr), 0);
  EXPECT_EQ(joins(view), (std::vector<std::string>{"x>y:site2contact"}));
  EXPECT_EQ(texts(aliases).back(), "y");
}

TEST_F(AdpViewReadE2e, AJoinWithoutAliasesIsNamedByItsTypes) {
  typ_sch_srec* view = schema(kCaseView);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(db_.run("update adp_view_join_info set palias = null, falias = null where flags = 0;"));
  utl_ty_col* types = nullptr;
  utl_ty_col* aliases = nullptr;
  ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 1, 1, &types, &aliases), 0);
  EXPECT_EQ(joins(view), (std::vector<std::string>{"site>case:site2case"}));
  // An empty alias is not collected.
  for (const std::string& a : texts(aliases)) EXPECT_NE(a, "");
  // A join past the last one is reported.
  core_msg_capture out;
  ASSERT_TRUE(out.start());
  EXPECT_EQ(adp_sch_get_join_info(cid_, view, 1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(out.text(), ": join 1 does not exist for view 'case_view'\n");
  out.stop();
}

TEST_F(AdpViewReadE2e, FieldOriginsByTheFirstDefinition) {
  typ_sch_srec* view = schema(kCaseView);
  ASSERT_NE(view, nullptr);
  forget_origins(view);
  utl_ty_col* types = nullptr;
  utl_ty_col* aliases = nullptr;
  ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 1, 1, &types, &aliases), 0);
  ASSERT_EQ(adp_sch_fetch_org_view_fields(cid_, view, types, aliases), 0);
  EXPECT_EQ(origin(view, 0), "case.objid/c");
  EXPECT_EQ(origin(view, 1), "case.title/c");
  EXPECT_EQ(origin(view, 2), "site.name/s");
  // The redefinition's alias is not collected.
  EXPECT_EQ(texts(aliases), (std::vector<std::string>{"c", "s"}));
}

TEST_F(AdpViewReadE2e, FieldOriginsReadOnDemandFromAFieldOrARelation) {
  // A later row of site_view's name names site's second relation.
  ASSERT_TRUE(db_.run("insert into adp_view_field_info values(31, 1, 11, " + std::to_string(kRelOrigin + 1) +
                      ", 'st', null, 2);"));
  typ_sch_srec* view = schema(kSiteView);
  ASSERT_NE(view, nullptr);
  forget_origins(view);
  const std::string by_relation = "site.rel:" + std::string(schema(kSite)->rels[1].rel->pname) + "/st";
  // On demand a field keeps the origin of its first row.
  EXPECT_EQ(origin(view, 0), "site.objid/st");
  EXPECT_EQ(origin(view, 1), "site.name/st");
  // The statement read attaches every row's origin, the later ones last.
  forget_origins(view);
  utl_ty_col* types = nullptr;
  utl_ty_col* aliases = nullptr;
  ASSERT_EQ(adp_sch_fetch_joins(cid_, view, 1, 1, &types, &aliases), 0);
  ASSERT_EQ(adp_sch_fetch_view_fields(cid_, view, types, aliases), 0);
  EXPECT_EQ(origin(view, 0), "site.objid/st");
  EXPECT_EQ(origin(view, 1), by_relation);
  EXPECT_EQ(texts(aliases), (std::vector<std::string>{"st"}));
  EXPECT_EQ(texts(types), (std::vector<std::string>{"site"}));
}

TEST_F(AdpViewReadE2e, AFieldWithoutOriginIsReported) {
  ASSERT_TRUE(db_.run("delete from adp_view_field_info where view_type_id = 30 and view_spec_field_id = 2;"));
  typ_sch_srec* view = schema(kCaseView);
  ASSERT_NE(view, nullptr);
  forget_origins(view);
  core_msg_capture out;
  ASSERT_TRUE(out.start());
  EXPECT_EQ(origin(view, 2), "1");
  EXPECT_EQ(origin(view, 3), "1");
  EXPECT_EQ(out.text(),
            ": cannot get view field info for view 'case_view', field=2\n"
            ": cannot get view field info for view 'case_view', field=3\n");
  out.stop();
  // The fields that have rows got their origins on the way.
  EXPECT_EQ(origin(view, 0), "case.objid/c");
}

}  // namespace
