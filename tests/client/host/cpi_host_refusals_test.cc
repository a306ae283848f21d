// Calls that used to answer 0 while doing nothing or the wrong thing, on a
// CRM database through liborbisan.so: a query level whose conditions or
// orders are missing, a related level without its relation, a result that
// is not there, a logout without a session, a message that does not exist,
// the free of an object a state holds, a relation to a negative id. Each is
// refused with an alert; plain SQL shows that nothing was written.
#include <string>
#include <vector>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kBadParameter = 0x2c00009;
constexpr long kNoSession = 0x2c0000a;
constexpr long kBadLevelList = 0x2000022;
constexpr long kHeldObject = 0x2000021;

class ClientRefusalsOnMariaDb : public Session {};

TEST_F(ClientRefusalsOnMariaDb, LevelsWithMissingConditionsOrOrdersAreRefused) {
  cpi_ty_fcond cond{CPI_OP_EQUAL, "title", "no such title"};
  cpi_ty_forder order{"title", 1};
  struct row {
    const char* what;
    int32_t cond_count;
    cpi_ty_fcond* conds;
    int32_t order_count;
    cpi_ty_forder* orders;
    const char* alert;
  } rows[] = {
      {"one condition, no array", 1, nullptr, 0, nullptr, "The conditions of traversal map number 1 are not valid (count 1)"},
      {"a negative count of conditions", -1, &cond, 0, nullptr,
       "The conditions of traversal map number 1 are not valid (count -1)"},
      {"one order, no array", 0, nullptr, 1, nullptr, "The sort orders of traversal map number 1 are not valid (count 1)"},
      {"a negative count of orders", 1, &cond, -2, &order,
       "The sort orders of traversal map number 1 are not valid (count -2)"},
  };
  const long state = new_state();
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    // The second level of two, so that the alert's number is the level's.
    cpi_ty_trav_map maps[2];
    ASSERT_EQ(cpi_qry_trav_map_init(2, maps), 0);
    maps[0].type_name = "tag";
    maps[1].type_name = "ticket";
    maps[1].cond_count = c.cond_count;
    maps[1].conds = c.conds;
    maps[1].order_count = c.order_count;
    maps[1].orders = c.orders;
    cpi_ty_qry_result* r = nullptr;
    EXPECT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 2, maps, 0, &r), kBadLevelList);
    EXPECT_EQ(r, nullptr);
    const std::string alert = top_alert();
    EXPECT_NE(alert.find(c.alert), std::string::npos) << alert;
  }
  // A level related to another without a relation name.
  cpi_ty_trav_map maps[2];
  ASSERT_EQ(cpi_qry_trav_map_init(2, maps), 0);
  maps[0].type_name = "ticket";
  maps[1].kind = 0;
  maps[1].parent = 0;
  cpi_ty_qry_result* r = nullptr;
  EXPECT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 2, maps, 0, &r), kBadParameter);
  const std::string stack = alerts();
  EXPECT_NE(stack.find("Parameter number '6', 'trav_map' is invalid."), std::string::npos) << stack;
  EXPECT_NE(stack.find("traversal map entry number 1."), std::string::npos) << stack;
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientRefusalsOnMariaDb, NoResultNoSessionNoMessageAreNotSuccess) {
  long n = 7;
  void** objects = reinterpret_cast<void**>(&n);
  EXPECT_EQ(cpi_qry_get_result(nullptr, 0, 0, &n, &objects), kBadParameter);
  EXPECT_EQ(top_alert(), "Parameter number '1', 'results_col' is invalid.\n");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(objects, nullptr);
  // An unknown code leaves no earlier text in the caller's hands.
  const char* text = nullptr;
  ASSERT_EQ(cpi_utl_get_msg(0x2c00001, 0, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(cpi_utl_get_msg(0x2c00fff, 0, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  cpi_alert_clear();
  // A logout without a session.
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  EXPECT_EQ(cpi_sess_logout(0), kNoSession);
  EXPECT_EQ(top_alert(),
            "A login session must be established using 'cpi_sess_login' before using session option routines.\n");
}

TEST_F(ClientRefusalsOnMariaDb, AnObjectAStateHoldsIsTheStatesToFree) {
  const long state = new_state();
  void* t = create(state, "ticket");
  ASSERT_NE(t, nullptr);
  set_text(t, "title", "held by its state");
  EXPECT_EQ(cpi_obj_free(t), kHeldObject);
  const std::string alert = top_alert();
  EXPECT_NE(alert.find("The object of type 'ticket' and id 0 is held by object state " + std::to_string(state)),
            std::string::npos)
      << alert;
  // Nothing of it was freed: it is read, and its state commits it.
  EXPECT_EQ(text_of(t, "title"), "held by its state");
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  const long id = id_of(t);
  EXPECT_EQ(text_of(t, "title"), "held by its state");
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select title from table_ticket where objid = " + std::to_string(id)), "held by its state;");
  // An object no state holds is freed.
  void* loose = nullptr;
  ASSERT_EQ(cpi_obj_make("ticket", 0, &loose), 0) << alerts();
  EXPECT_EQ(cpi_obj_free(loose), 0) << alerts();
}

TEST_F(ClientRefusalsOnMariaDb, ARelationToANegativeIdIsRefused) {
  const long state = new_state();
  void* note = create(state, "note");
  ASSERT_NE(note, nullptr);
  set_text(note, "text", "related to -5");
  for (long number : {-5L, 0L}) {
    SCOPED_TRACE(number);
    cpi_ty_objid to{40, number, 0};
    EXPECT_EQ(cpi_rel_toid(state, note, &to, "note2ticket", host::kRelate), kBadParameter);
    EXPECT_EQ(top_alert(), "Parameter number '3', 'to_objid' is invalid.\n");
    EXPECT_EQ(cpi_rel_fromid(state, &to, note, "ticket2note", host::kRelate), kBadParameter);
    EXPECT_EQ(top_alert(), "Parameter number '2', 'from_objid' is invalid.\n");
  }
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select count(*), max(note2ticket) is null from table_note where text = 'related to -5'"), "1,1;");
  EXPECT_EQ(sql("select count(*) from table_note where note2ticket < 0"), "0;");
}

}  // namespace

namespace {

// A write to a row another client deleted: the commit is refused naming the
// object, and nothing of the state is written; a delete of a row already
// gone stays a success (the row is gone as asked).
TEST_F(ClientRefusalsOnMariaDb, AnUpdateOfARowThatIsGoneIsRefused) {
  for (const char* type : {"ticket", "tag"}) {
    SCOPED_TRACE(type);
    const std::string table = std::string("table_") + type;
    const char* field = std::string(type) == "ticket" ? "title" : "label";
    const long maker = new_state();
    void* o = create(maker, type);
    ASSERT_NE(o, nullptr);
    set_text(o, field, (std::string("gone ") + type).c_str());
    ASSERT_EQ(cpi_state_commit(maker), 0) << alerts();
    const long id = id_of(o);
    EXPECT_EQ(cpi_state_rollback(maker), 0);
    const long state = new_state();
    cpi_ty_qry_result* r = nullptr;
    void* read = fetch(state, type, id, &r);
    ASSERT_NE(read, nullptr);
    const long deleter = new_state();
    cpi_ty_qry_result* dr = nullptr;
    void* doomed = fetch(deleter, type, id, &dr);
    ASSERT_NE(doomed, nullptr);
    ASSERT_TRUE(db().run("delete from " + table + " where objid = " + std::to_string(id)));
    set_text(read, field, "written to nothing");
    ASSERT_EQ(cpi_obj_update(state, read, 0), 0) << alerts();
    void* note = create(state, "note");
    ASSERT_NE(note, nullptr);
    set_text(note, "text", (std::string("beside a gone ") + type).c_str());
    EXPECT_NE(cpi_state_commit(state), 0);
    const std::string alert = alerts();
    EXPECT_NE(alert.find("There is no '" + std::string(type) + "' with ID number " + std::to_string(id) +
                         " in the database."),
              std::string::npos)
        << alert;
    EXPECT_EQ(cpi_qry_free_results(r), 0);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    EXPECT_EQ(sql("select count(*) from " + table + " where objid = " + std::to_string(id) + " or " + field +
                  " = 'written to nothing'"),
              "0;");
    EXPECT_EQ(sql(std::string("select count(*) from table_note where text = 'beside a gone ") + type + "'"), "0;");
    // Its delete is a success: the row is gone as asked.
    EXPECT_EQ(cpi_obj_delete(deleter, doomed, 0), 0) << alerts();
    EXPECT_EQ(cpi_state_commit(deleter), 0) << alerts();
    EXPECT_EQ(cpi_qry_free_results(dr), 0);
    EXPECT_EQ(cpi_state_rollback(deleter), 0);
  }
}

}  // namespace

namespace {

// A value only the database finds it cannot hold (a column narrower than
// the dictionary says): the commit's refusal names the object and the
// field above the database's own words, and nothing is written.
TEST_F(ClientRefusalsOnMariaDb, ACommitTheDatabaseRefusesNamesTheObjectAndTheField) {
  // As wide as the longest label stored (at least 5), narrower than 40.
  const std::string widest = sql("select greatest(5, coalesce(max(char_length(label)), 0)) from table_tag");
  const long width = std::stol(widest);
  ASSERT_LT(width, 39);
  ASSERT_TRUE(db().run("alter table table_tag modify label varchar(" + std::to_string(width) + ")"));
  const std::string longer = "longer" + std::string(static_cast<size_t>(width), 'x');
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "an update" : "a new object");
    const long state = new_state();
    void* tag = create(state, "tag");
    ASSERT_NE(tag, nullptr);
    set_text(tag, "label", "short");
    long stored_id = 0;
    if (stored) {
      ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
      stored_id = id_of(tag);
      ASSERT_EQ(cpi_obj_update(state, tag, 0), 0) << alerts();
    }
    set_text(tag, "label", longer.c_str());
    void* note = create(state, "note");
    ASSERT_NE(note, nullptr);
    set_text(note, "text", stored ? "beside an update refused" : "beside a create refused");
    EXPECT_NE(cpi_state_commit(state), 0);
    const std::string alert = alerts();
    // A new object's id is the one its commit gave it (taken back since).
    const std::string which = stored ? "id " + std::to_string(stored_id) + " " : "id ";
    EXPECT_NE(alert.find("Field 'label' of the 'tag' of " + which), std::string::npos) << alert;
    EXPECT_NE(alert.find(" was not written: Database Error: Data too long for column 'label'"), std::string::npos)
        << alert;
    EXPECT_EQ(cpi_state_rollback(state), 0);
    EXPECT_EQ(sql("select count(*) from table_tag where label like 'longer%'"), "0;");
    EXPECT_EQ(sql("select count(*) from table_note where text like 'beside a% refused'"), "0;");
  }
  ASSERT_TRUE(db().run("alter table table_tag modify label varchar(40)"));
}

}  // namespace
