// The community fetch on the real stack: levels that read object ids only
// beside levels that read objects, one batch per depth, from the head office
// of the CRM database's sites. Each level's ids or objects are those plain
// SQL finds, and a level read after an ids-only one still gets its own rows.
#include <algorithm>
#include <string>
#include <vector>

#include "client/ost/ost_comm.h"
#include "client/svc/svc_session.h"
#include "core/utl/utl_col.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kSite = 52;
constexpr long kEmployee = 44;
constexpr long kSiteType = 3;
constexpr long kObjidField = 0x1000003;
constexpr long kOpEqual = 4;
constexpr long kChildSites = 3;  // site's child_site2site
constexpr long kParentSite = 4;  // site's parent_site2site
constexpr long kSiteStaff = 21;  // site's site2sec_employee
constexpr long kIdCollection = 594;
constexpr long kIds = OST_LVL_IDS_ONLY;

ost_ty_trav_cond branches[] = {{kSiteType, kOpEqual, 2}};
ost_ty_trav_cond site_3[] = {{kObjidField, kOpEqual, 3}};

ost_ty_trav_level related(long rel, long from, long flags) { return {rel, from, flags, 0, nullptr, 0, nullptr, 0}; }
ost_ty_trav_level sites_where(ost_ty_trav_cond* cond, long flags) { return {-1, -1, flags, 1, cond, 0, nullptr, kSite}; }

// A level of a case: its map entry, the type of what it finds and the SQL
// of the numbers it finds (in ascending order).
struct level_case {
  ost_ty_trav_level level;
  long type;
  const char* sql;
};

const char* const kBranchIds = "select objid from table_site where parent_site2site = 1 order by objid";
const char* const kBranchParents = "select parent_site2site from table_site where parent_site2site = 1";
const char* const kHeadOfficeStaff = "select objid from table_employee where employee2site = 1 order by objid";

const struct {
  const char* name;
  std::vector<level_case> levels;
} kCases[] = {
    {"ids of related objects, then the objects related to them",
     {{related(kChildSites, -1, kIds), kSite, kBranchIds}, {related(kParentSite, 0, 0), kSite, kBranchParents}}},
    {"objects, then the ids of the objects related to them",
     {{related(kChildSites, -1, 0), kSite, kBranchIds}, {related(kParentSite, 0, kIds), kSite, kBranchParents}}},
    {"ids of a query of a type",
     {{sites_where(branches, kIds), kSite, "select objid from table_site where type = 2 order by objid"}}},
    {"the id of one object named by its id", {{sites_where(site_3, kIds), kSite, "select 3 from dual"}}},
    {"ids and objects of the same depth, each from its own rows",
     {{related(kChildSites, -1, kIds), kSite, kBranchIds},
      {related(kSiteStaff, -1, 0), kEmployee, kHeadOfficeStaff},
      {sites_where(branches, kIds), kSite, "select objid from table_site where type = 2 order by objid"}}},
};

class CommunityOnMariaDb : public svc::Services {
 protected:
  // The numbers of a level's finds in ascending order ("3;4;"); each find
  // must be of the given type.
  static std::string numbers(const std::vector<obj_id>& found, long type) {
    std::vector<long> values;
    for (const obj_id& id : found) {
      EXPECT_EQ(id.type & DBS_OID_TYPE_MASK, type);
      values.push_back(id.num);
    }
    std::sort(values.begin(), values.end());
    std::string out;
    for (long v : values) out += std::to_string(v) + ";";
    return out;
  }
  static std::vector<obj_id> ids_found(utl_ty_col* ids, const ost_ty_level_result& r) {
    std::vector<obj_id> out;
    for (long i = r.fetch_word1; i < r.fetch_word1 + r.count; ++i) {
      void* e = nullptr;
      EXPECT_EQ(utl_col_ith(ids, i, &e), 0);
      if (e != nullptr) out.push_back(*static_cast<obj_id*>(e));
    }
    return out;
  }
  static std::vector<obj_id> objects_found(const ost_ty_level_result& r) {
    std::vector<obj_id> out;
    for (long i = 0; i < r.count; ++i) {
      obj_id id{};
      EXPECT_EQ(dbs_obj_oid_get(static_cast<dbs_ty_lobj*>(r.objects[i]), &id), 0);
      out.push_back(id);
    }
    return out;
  }
};

TEST_F(CommunityOnMariaDb, IdsOnlyLevelsReadTheIdsOfTheirOwnRows) {
  const obj_id head_office{kSite, 1, 0};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<ost_ty_trav_level> map;
    for (const level_case& l : c.levels) map.push_back(l.level);
    std::vector<ost_ty_level_result> res(map.size());
    utl_ty_col* ids = nullptr;
    ASSERT_EQ(utl_col_make("community", kIdCollection, 5, 5, 0, 0, &ids), 0);
    utl_ty_col* out = nullptr;
    EXPECT_EQ(ost_rel_mixed_community(con(), nullptr, &head_office, static_cast<long>(map.size()), map.data(),
                                      OST_REL_COMMUNE_GET_ALL_HNDLS, res.data(), &out, ids),
              0)
        << alerts();
    for (size_t i = 0; out != nullptr && i < map.size(); ++i) {
      SCOPED_TRACE("level " + std::to_string(i));
      const level_case& l = c.levels[i];
      const bool ids_only = (l.level.flags & kIds) != 0;
      EXPECT_EQ(numbers(ids_only ? ids_found(ids, res[i]) : objects_found(res[i]), l.type), sql(l.sql));
    }
    ost_rel_community_free_col("community", out);
    utl_col_free("community", ids);
  }
}

}  // namespace
