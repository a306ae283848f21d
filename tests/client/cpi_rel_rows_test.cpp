// Relations whose end has no row: the commit is refused naming the end and
// writes nothing, the relation kept until the row exists; and the ends a
// state holds by handle as the interface counts, lists, finds and queries
// them.
#include <string>

#include "client/cpi_fixture.h"
#include "client/ost/ost_msg.h"

namespace {

class cpi_rel_rows_test : public cpi_test {
 protected:
  // The refused commit names the end, writes no link on contact 10 and
  // nothing of the state (its new tag gets no id).
  void refused(long s, void* fresh, const std::string& end) {
    EXPECT_EQ(cpi_state_commit(s), OST_END_NO_ROW);
    EXPECT_NE(top_text().find(end + " has no row"), std::string::npos) << top_text();
    EXPECT_EQ(adp_mem::fk_of({CONTACT, 10, 0}, "contact2account"), 0);
    EXPECT_EQ(number_of(cpi_obj_of(fresh)), 0);
  }
  static long count(long s, const char* type) {
    long n = -1;
    EXPECT_EQ(cpi_state_count(s, type, &n), 0);
    return n;
  }
};

TEST_F(cpi_rel_rows_test, ACommitNeverLinksAnEndWithoutARowByHandleOrById) {
  seed(CONTACT, 10, "ann");
  seed(ACCOUNT, 1, "north");
  const cpi_ty_objid ann_id = objid(CONTACT, 10), none = objid(ACCOUNT, 99), north = objid(ACCOUNT, 1);
  const cpi_ty_objid no_contact = objid(CONTACT, 98);
  struct row {
    const char* what;
    std::function<long(long s, void* ann)> relate;
    std::string end;
  } rows[] = {
      {"made by cpi_obj_make",
       [](long s, void* ann) {
         void* made = nullptr;
         EXPECT_EQ(cpi_obj_make("account", 0, &made), 0);
         return cpi_rel_objs(s, ann, made, "contact2account", 1);
       },
       "the new 'account'"},
      {"made, from the far end",
       [&](long s, void*) {
         void* made = nullptr;
         EXPECT_EQ(cpi_obj_make("account", 0, &made), 0);
         return cpi_rel_toid(s, made, &ann_id, "account2contact", 1);
       },
       "the new 'account'"},
      {"a copy made as new",
       [](long s, void* ann) {
         void *stored = read(ACCOUNT, 1), *copy = nullptr;
         EXPECT_EQ(cpi_obj_copy(stored, &copy, 1), 0);
         EXPECT_EQ(cpi_obj_free(stored), 0);
         return cpi_rel_objs(s, ann, copy, "contact2account", 1);
       },
       "the new 'account'"},
      {"an id of no row", [&](long s, void* ann) { return cpi_rel_toid(s, ann, &none, "contact2account", 1); },
       "the 'account' of id 99"},
      {"a from id of no row", [&](long s, void* ann) { return cpi_rel_fromid(s, &none, ann, "account2contact", 1); },
       "the 'account' of id 99"},
      {"ids, the near end's of no row",
       [&](long s, void*) { return cpi_rel_ids(s, &no_contact, &north, "contact2account", 1); },
       "the 'contact' of id 98"},
      {"deleted by this commit",
       [](long s, void* ann) {
         void* stored = read(ACCOUNT, 1);
         EXPECT_EQ(cpi_obj_delete(s, stored, 2), 0);
         return cpi_rel_objs(s, ann, stored, "contact2account", 1);
       },
       "the 'account' of id 1"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    long s = state();
    void *ann = read(CONTACT, 10), *fresh = nullptr;
    ASSERT_EQ(cpi_obj_add(s, ann, 0), 0);  // stored, and not marked: its row is asked for
    ASSERT_EQ(cpi_obj_create(s, "tag", 0, &fresh), 0);
    ASSERT_EQ(r.relate(s, ann), 0) << alert_texts();
    refused(s, fresh, r.end);
    refused(s, fresh, r.end);  // the relation is kept: refused again
    EXPECT_TRUE(adp_mem::has_row({ACCOUNT, 1, 0}));
    EXPECT_EQ(cpi_state_rollback(s), 0);
  }
}

TEST_F(cpi_rel_rows_test, EndsAnotherStateMadeAreLinkedByTheCommitAfterThatStates) {
  seed(CONTACT, 10, "ann");
  long m = state(), s = state();
  void *made = nullptr, *fresh = nullptr, *ann = read(CONTACT, 10);
  ASSERT_EQ(cpi_obj_create(m, "account", 0, &made), 0);
  ASSERT_EQ(cpi_obj_create(s, "tag", 0, &fresh), 0);
  ASSERT_EQ(cpi_rel_objs(s, ann, made, "contact2account", 1), 0);
  refused(s, fresh, "the new 'account'");
  ASSERT_EQ(cpi_state_commit(m), 0) << alert_texts();
  ASSERT_EQ(cpi_state_commit(s), 0) << alert_texts();
  EXPECT_EQ(adp_mem::fk_of({CONTACT, 10, 0}, "contact2account"), number_of(cpi_obj_of(made)));
  EXPECT_NE(number_of(cpi_obj_of(fresh)), 0);
  EXPECT_EQ(cpi_state_rollback(m), 0);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

// An end a query in the state read has its row: the commit asks the
// database nothing about it and writes the link. Once that row is deleted
// (at once, through another handle), the state asks again and the commit
// is refused.
TEST_F(cpi_rel_rows_test, AnEndAQueryInTheStateReadIsAskedForOnlyOnceItsRowIsDeleted) {
  seed(CONTACT, 10, "ann");
  seed(ACCOUNT, 1, "north");
  seed(ACCOUNT, 2, "south");
  // Every contact and account read by one query in the state.
  auto query = [](long s) {
    cpi_ty_trav_map map[2];
    cpi_qry_trav_map_init(2, map);
    map[0].type_name = "contact";
    map[1].type_name = "account";
    map[1].kind = CPI_KIND_TYPE;
    cpi_ty_qry_result* r = nullptr;
    EXPECT_EQ(cpi_qry_traverse_map(conid(), s, nullptr, 2, map, 0, &r), 0) << alert_texts();
    long n = 0;
    void** found = nullptr;
    EXPECT_EQ(cpi_qry_get_result(r, 0, 0, &n, &found), 0);
    void* contact = n == 1 ? found[0] : nullptr;
    EXPECT_EQ(cpi_qry_free_results(r), 0);
    return contact;
  };
  const cpi_ty_objid north = objid(ACCOUNT, 1), south = objid(ACCOUNT, 2);
  long s = state();
  void* ann = query(s);
  ASSERT_NE(ann, nullptr);
  ASSERT_EQ(cpi_rel_toid(s, ann, &north, "contact2account", 1), 0) << alert_texts();
  const long asked = adp_double::uses("adp_obj_exist_many");
  ASSERT_EQ(cpi_state_commit(s), 0) << alert_texts();
  EXPECT_EQ(adp_double::uses("adp_obj_exist_many"), asked);
  EXPECT_EQ(adp_mem::fk_of({CONTACT, 10, 0}, "contact2account"), 1);
  EXPECT_EQ(cpi_state_rollback(s), 0);

  s = state();
  ann = query(s);
  ASSERT_NE(ann, nullptr);
  long m = state();
  void* gone = read(ACCOUNT, 2);
  ASSERT_EQ(cpi_obj_add(m, gone, 0), 0);
  ASSERT_EQ(cpi_obj_delete(m, gone, 0), 0) << alert_texts();
  ASSERT_FALSE(adp_mem::has_row({ACCOUNT, 2, 0}));
  ASSERT_EQ(cpi_rel_toid(s, ann, &south, "contact2account", 1), 0) << alert_texts();
  EXPECT_EQ(cpi_state_commit(s), OST_END_NO_ROW);
  EXPECT_NE(top_text().find("the 'account' of id 2 has no row"), std::string::npos) << top_text();
  EXPECT_GT(adp_double::uses("adp_obj_exist_many"), asked);
  EXPECT_EQ(adp_mem::fk_of({CONTACT, 10, 0}, "contact2account"), 1);
  EXPECT_EQ(cpi_state_rollback(m), 0);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

TEST_F(cpi_rel_rows_test, EndsAStateHoldsAreCountedListedFoundAndQueriedAsItsObjects) {
  seed(CONTACT, 10, "ann");
  long m = state(), s = state();
  void *made = nullptr, *ann = read(CONTACT, 10), *o = nullptr;
  ASSERT_EQ(cpi_obj_create(m, "account", 0, &made), 0);
  ASSERT_EQ(cpi_rel_objs(s, ann, made, "contact2account", 1), 0);
  EXPECT_EQ(count(s, nullptr), 2);
  EXPECT_EQ(count(s, "contact"), 1);
  EXPECT_EQ(count(s, "tag"), 0);
  ASSERT_EQ(cpi_state_get_obj_by_index(s, 0, "account", &o), 0);
  EXPECT_EQ(o, made);
  void* listed[2] = {nullptr, nullptr};
  ASSERT_EQ(cpi_state_get_obj_by_index(s, 0, nullptr, &listed[0]), 0);
  ASSERT_EQ(cpi_state_get_obj_by_index(s, 1, nullptr, &listed[1]), 0);
  EXPECT_TRUE((listed[0] == ann && listed[1] == made) || (listed[0] == made && listed[1] == ann));
  EXPECT_EQ(cpi_state_get_obj_by_index(s, 2, nullptr, &o), CPI_ALRT_BAD_OBJ_INDEX);
  const cpi_ty_objid ann_id = objid(CONTACT, 10);
  ASSERT_EQ(cpi_obj_find_byid(s, &ann_id, 0, &o), 0);
  EXPECT_EQ(o, ann);
  // A query in the state answers the end's handle, which becomes an entry.
  cpi_ty_trav_map map;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "contact";
  cpi_ty_qry_result* r = nullptr;
  ASSERT_EQ(cpi_qry_traverse_map(conid(), s, nullptr, 1, &map, 0, &r), 0) << alert_texts();
  long n = 0;
  void** found = nullptr;
  ASSERT_EQ(cpi_qry_get_result(r, 0, 0, &n, &found), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(found[0], ann);
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  long in_state = 0;
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(s, ann, 0, &in_state), 0);
  EXPECT_EQ(in_state, 1);
  EXPECT_EQ(count(s, nullptr), 2);
  // Added and removed, the end stays held and counted once.
  EXPECT_EQ(cpi_obj_add(s, ann, 0), 0);
  EXPECT_EQ(count(s, "contact"), 1);
  EXPECT_EQ(cpi_obj_remove(s, ann), 0);
  EXPECT_EQ(count(s, "contact"), 1);
  EXPECT_EQ(cpi_obj_free(ann), OST_HELD_OBJECT);
  EXPECT_EQ(cpi_state_rollback(m), 0);
  EXPECT_EQ(count(s, nullptr), 2);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

}  // namespace
