// Rules saved through their own state on the CRM rig: the existence check,
// the flag toggles, the deletes of the save (plain and block form) with the
// new conditions and actions, a save failing after its deletes, the rule
// read back, the rule query and list values.
#include <algorithm>
#include <string>
#include <vector>

#include "client/com/com_rbld.h"
#include "client/com/com_rbld_fld.h"
#include "client/com/com_rbld_rule.h"
#include "client/crm_rig.h"
#include "client/oab/oab_main.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_state.h"
#include "client/user_number.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/loc/loc_reg.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"
#include "store/dbs_qry.h"

namespace {

// Follows a rule from local objects through its state into the database and back.
// com_rbld_add_mod_rule makes the state, the add calls put conditions, events and actions into it,
// and com_rbld_commit_rule saves it and ends it on success; after a failure the caller must take
// the rule out and abort the state. Saving a modified rule first deletes its old conditions and
// the actions no longer held, within the transaction of the save. The first fixture owns the
// helpers and the memory to free; the second adds two stored rules, the other one as a control.
constexpr long kEq = 4;
constexpr long kPlainServer = 0;
// With this server type the save wraps each delete in BEGIN and END; with the plain one it sends
// the bare statement.
constexpr long kBlockServer = 2;
constexpr long kNoToggles[COM_NUM_TOGGLES] = {0, 0, 0, 0, 0};
// What the commit returns when ost_state_db_fail makes the batch of the save fail.
constexpr long kFailedBatch = 0x70002f;

// The locale's region record, filled while the guard lives.
struct region_guard {
  region_guard() { EXPECT_EQ(loc_reg_init(), 0); }
  // Runs even when a failed ASSERT leaves the test early, so the region record does not reach the
  // next test.
  ~region_guard() { loc_reg_term(); }
};

class com_rbld_rule_test : public crm_test {
 protected:
  void SetUp() override {
    crm_test::SetUp();
    set_secure_flag(false);
    ASSERT_EQ(com_rbld_init(), 0);
    // The save deletes with SQL text that names tables, so the double has to know which table
    // belongs to which type.
    adp_double::set_table(S_RULE, "table_com_tmplte");
    adp_double::set_table(S_RULE_COND, "table_com_cond");
  }
  // Frees the collections with the objects in them, then the single objects. An object must
  // therefore be in a collection or in objects_, not in both, or it is freed twice.
  void TearDown() override {
    for (utl_ty_col* c : cols_) dbs_obj_free_local_col(nullptr, c);
    for (dbs_ty_lobj* o : objects_) dbs_obj_free_local("t", o);
    crm_test::TearDown();
  }

  // A stored rule, its conditions {number, kind, value} and its actions.
  static void stored_rule(long number, const std::string& name, const std::string& type) {
    // Field 8 tells the kinds of S_RULE rows apart: 1 is a rule, 2 an action. Field 3 holds the
    // flags.
    row(S_RULE, number, {{1, name}, {6, type}, {8, 1L}, {3, 0L}});
  }
  static void stored_cond(long number, long rule, long kind, const std::string& prop, const std::string& value = "") {
    // Field 1 is the kind of condition, field 3 the property or event name and field 5 the value.
    // The link to the rule is a key column, set separately.
    row(S_RULE_COND, number, {{1, kind}, {3, prop}, {5, value}});
    fk(S_RULE_COND, number, "parentrule2com_tmplte", rule);
  }
  static void stored_action(long number, long rule, const std::string& message) {
    // Actions share the type of the rules and point to their rule through a key column of that
    // same table.
    row(S_RULE, number, {{1, std::string("act")}, {5, message}, {8, 2L}});
    fk(S_RULE, number, "escal_act2com_tmplte", rule);
  }
  // The numbers of the stored rows of a type whose key column holds rule.
  static std::vector<long> children(long type, const std::string& column, long rule) {
    std::vector<long> out;
    // Tries the ids 1 to 999 in turn, so the result is ascending and a row with a larger id would
    // be missed.
    for (long n = 1; n < 1000; ++n)
      if (adp_mem::has_row({type, n, 0}) && adp_mem::fk_of({type, n, 0}, column) == rule) out.push_back(n);
    return out;
  }
  static std::vector<long> conds_of(long rule) { return children(S_RULE_COND, "parentrule2com_tmplte", rule); }
  static std::vector<long> actions_of(long rule) { return children(S_RULE, "escal_act2com_tmplte", rule); }

  // Hands the object to the teardown; the test must not free it as well.
  dbs_ty_lobj* keep(dbs_ty_lobj* o) {
    objects_.push_back(o);
    return o;
  }
  utl_ty_col* col() {
    utl_ty_col* c = nullptr;
    EXPECT_EQ(utl_col_make("t", CMN_TYP_VOID_P, 4, 4, 0, 0, &c), 0);
    cols_.push_back(c);
    return c;
  }
  // A local object of the type with long and text fields (kept by the test
  // until it hands it to a collection).
  static dbs_ty_lobj* object(long type, const std::vector<std::pair<long, long>>& longs,
                             const std::vector<std::pair<long, std::string>>& texts) {
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, type, &o), 0);
    for (const auto& [f, v] : longs) EXPECT_EQ(dbs_fld_set(o, f, &v), 0);
    for (const auto& [f, v] : texts) {
      // The setter takes the address of the value, which for text is the address of a character
      // pointer, hence the local variable.
      const char* t = v.c_str();
      EXPECT_EQ(dbs_fld_set(o, f, &t), 0);
    }
    return o;
  }
  static void push(utl_ty_col* c, dbs_ty_lobj* o) { ASSERT_EQ(utl_col_push(c, &o, nullptr), 0); }
  static dbs_ty_lobj* new_rule(const std::string& name, const std::string& type) {
    return object(S_RULE, {}, {{1, name}, {6, type}});
  }
  // A condition as the host gives it: property, operator, value.
  static dbs_ty_lobj* cond(const std::string& prop, long op, const std::string& value) {
    // Kind (field 1) and value type (field 6) are left unset because the rule builder has to fill
    // them.
    return object(S_RULE_COND, {{2, op}}, {{3, prop}, {5, value}});
  }

  std::vector<utl_ty_col*> cols_;
  std::vector<dbs_ty_lobj*> objects_;
};

TEST_F(com_rbld_rule_test, TheExistenceCheckSkipsTheRuleItselfAndActions) {
  stored_rule(41, "Escalate", "case");
  stored_rule(42, "Escalate", "bug");
  row(S_RULE, 43, {{1, std::string("Notify")}, {6, std::string("case")}, {8, 2L}});  // an action
  // Traced against the rows above: a new "Escalate" for "case" meets rule 41, rule 41 does not
  // count itself, and no rule has that name for "site". Rule 42, switched to "case" in memory,
  // meets rule 41. "Notify" for "case" matches just the action 43, which does not count.
  const struct {
    long number;  // 0: a new rule
    const char* name;
    const char* type;
    long is_new, others;
  } rows[] = {{0, "Escalate", "case", 1, 1}, {41, "Escalate", "case", 0, 0}, {0, "Escalate", "site", 1, 0},
              {42, "Escalate", "case", 0, 1}, {0, "Notify", "case", 1, 0}};
  for (const auto& r : rows) {
    dbs_ty_lobj* rule = keep(r.number ? read(S_RULE, r.number) : new_rule(r.name, r.type));
    // A stored rule brings its name from the row, so the table's type is the one thing to
    // override.
    if (r.number) {
      const char* t = r.type;
      ASSERT_EQ(dbs_fld_set(rule, 6, &t), 0);
    }
    long n = -1;
    ASSERT_EQ(com_rbld_does_rule_exist(oab_db_con_id, rule, r.is_new, &n), 0);
    EXPECT_EQ(n, r.others) << r.number << " " << r.name << " " << r.type;
  }
  // A second rule with the same fields 1 and 6 is refused, no state made.
  cmn_alrt_clear(nullptr);
  // An invalid non-null start value shows that the refused call itself sets the pointer to null.
  ost_ty_state* s = reinterpret_cast<ost_ty_state*>(1);
  dbs_ty_lobj* twin = keep(new_rule("Escalate", "case"));
  EXPECT_EQ(com_rbld_add_mod_rule(oab_db_con_id, twin, 1, kNoToggles, &s), COM_RULE_EXISTS);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(top_code(), COM_RULE_EXISTS);
  EXPECT_EQ(live_states(), 0);
  // Modifying rule 41 does not collide with itself.
  dbs_ty_lobj* own = read(S_RULE, 41);
  ASSERT_EQ(com_rbld_add_mod_rule(oab_db_con_id, own, 0, kNoToggles, &s), 0);
  // The commit with COM_COMMIT_ABANDON takes the rule out of the state without freeing it, so it
  // can go to the teardown afterwards.
  ASSERT_EQ(com_rbld_commit_rule(s, own, COM_COMMIT_ABANDON), 0);
  keep(own);  // the caller's again
}

TEST_F(com_rbld_rule_test, ANewRuleGetsItsKindTheToggledFlagsAndAnId) {
  // The five toggles flip 0x800, 0x1000, 0x2000, 0x4000 and 0x10000 in this order. In the second
  // row the start 0x800 | 0x4000 loses both bits through toggles 0 and 3 and gains 0x1000 through
  // toggle 1. In the third row the 2 is ignored and the last toggle clears 0x10000.
  const struct {
    long start;
    long toggles[COM_NUM_TOGGLES];
    long flags;
  } rows[] = {{0, {1, 0, 1, 0, 1}, 0x800 | 0x2000 | 0x10000},
              {0x800 | 0x4000, {1, 1, 0, 1, 0}, 0x1000},
              {0x10000, {2, 0, 0, 0, 1}, 0},  // only 1 toggles
              {0x10000, {0, 0, 0, 0, 0}, 0x10000}};
  long name = 0;
  for (const auto& r : rows) {
    // Each round needs its own name, since the rules of earlier rounds stay stored and the
    // existence check would refuse a repeat.
    dbs_ty_lobj* rule = keep(new_rule("R" + std::to_string(++name), "case"));
    ASSERT_EQ(dbs_fld_set(rule, 3, &r.start), 0);
    ost_ty_state* s = nullptr;
    ASSERT_EQ(com_rbld_add_mod_rule(oab_db_con_id, rule, 1, r.toggles, &s), 0);
    ASSERT_EQ(com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON), 0);
    // The new id is read from the caller's object, so the save must have written it back there.
    long number = number_of(rule);
    ASSERT_NE(number, 0);
    EXPECT_EQ(adp_mem::field_text({S_RULE, number, 0}, 3), std::to_string(r.flags)) << name;
    // new_rule never sets field 8; the rule builder fills in the kind.
    EXPECT_EQ(adp_mem::field_text({S_RULE, number, 0}, 8), "1");
    EXPECT_EQ(com_rbld_saved_rule(), rule);
  }
  EXPECT_EQ(live_states(), 0);
}

TEST_F(com_rbld_rule_test, ConditionsGetTheTypeTheirValueConvertsTo) {
  region_guard region;  // dates and numbers read in the region's own form
  // Written with the region's own decimal sign so the value converts whatever the region of the
  // machine is.
  const std::string decimal = client_form::user_number("1.5");
  // The expected types are 1 for a whole number, 2 for a decimal, 3 for a date with time and 0 for
  // plain text. Operators 12 and 13 keep 0 even for values that look like a date or a decimal, and
  // an empty value is text too.
  const struct {
    std::string value;
    long op, type;
  } rows[] = {{"12", 0, 1},         {decimal, 3, 2},  {"12/25/2026 10:30:00", 1, 3}, {"high", 0, 0},
              {"12/25/2026", 12, 0}, {decimal, 13, 0}, {"", 0, 0}};
  dbs_ty_lobj* rule = keep(new_rule("Typed", "case"));
  ost_ty_state* s = nullptr;
  ASSERT_EQ(com_rbld_add_mod_rule(oab_db_con_id, rule, 1, kNoToggles, &s), 0);
  utl_ty_col* given = col();
  for (const auto& r : rows) push(given, cond("severity", r.op, r.value));
  ASSERT_EQ(com_rbld_add_conds(s, rule, given), 0);
  // An event is stored as a condition row as well, which accounts for the one extra row counted
  // below.
  ASSERT_EQ(com_rbld_add_events(s, rule, {"Create"}, {}, {}), 0);
  ASSERT_EQ(com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON), 0);
  std::vector<long> conds = conds_of(number_of(rule));
  ASSERT_EQ(conds.size(), std::size(rows) + 1);
  // Relies on ids rising in the order the conditions were added, so row i of the table is conds[i]
  // and the event comes last.
  for (size_t i = 0; i < std::size(rows); ++i) {
    obj_id c{S_RULE_COND, conds[i], 0};
    // cond() leaves fields 1 and 4 unset, so both numbers come from the rule builder; 4 marks an
    // ordinary condition.
    EXPECT_EQ(adp_mem::field_text(c, 1), "4");
    EXPECT_EQ(adp_mem::field_text(c, 3), "severity");
    EXPECT_EQ(adp_mem::field_text(c, 4), "6");
    EXPECT_EQ(adp_mem::field_text(c, 2), std::to_string(rows[i].op));
    EXPECT_EQ(adp_mem::field_text(c, 5), rows[i].value);
    EXPECT_EQ(adp_mem::field_text(c, 6), std::to_string(rows[i].type)) << rows[i].value << " " << rows[i].op;
  }
  // Kind 2 is a start event, with its name in the field that holds the property of an ordinary
  // condition.
  EXPECT_EQ(adp_mem::field_text({S_RULE_COND, conds.back(), 0}, 1), "2");
  EXPECT_EQ(adp_mem::field_text({S_RULE_COND, conds.back(), 0}, 3), "Create");
}

TEST_F(com_rbld_rule_test, EventsAndActionsAreRequired) {
  dbs_ty_lobj* rule = keep(new_rule("Empty", "case"));
  ost_ty_state* s = nullptr;
  ASSERT_EQ(com_rbld_add_mod_rule(oab_db_con_id, rule, 1, kNoToggles, &s), 0);
  // Removes older alerts so that top_code() below can only see what the refused calls raise.
  cmn_alrt_clear(nullptr);
  // Entries in the other two lists do not make up for a missing start event.
  EXPECT_EQ(com_rbld_add_events(s, rule, {}, {"x"}, {"y"}), COM_NO_START_EVENT);
  EXPECT_EQ(top_code(), COM_NO_START_EVENT);
  EXPECT_EQ(com_rbld_add_actions(s, rule, col()), COM_NO_ACTION);
  EXPECT_EQ(top_code(), COM_NO_ACTION);
  // A null collection is treated like an empty one.
  EXPECT_EQ(com_rbld_add_actions(s, rule, nullptr), COM_NO_ACTION);
  long count = -1;
  ASSERT_EQ(ost_state_count(s, S_RULE_COND, &count), 0);
  EXPECT_EQ(count, 0);  // nothing added by the refused calls
  // The rule belongs to the teardown through keep, so it must leave the state before the state is
  // aborted.
  ASSERT_EQ(ost_obj_remove(s, rule, 0), 0);
  ASSERT_EQ(ost_state_abort(s, 0), 0);
}

// Rule 41 as stored: two conditions, three actions; rule 42 has its own.
class com_rbld_save_test : public com_rbld_rule_test {
 protected:
  void SetUp() override {
    com_rbld_rule_test::SetUp();
    stored_rule(41, "Escalate", "case");
    stored_cond(61, 41, 4, "severity", "1");
    stored_cond(62, 41, 2, "Create");
    stored_action(51, 41, "first");
    stored_action(52, 41, "second");
    stored_action(53, 41, "third");
    // Rule 42 is never modified; its rows show whether a delete reaches beyond rule 41.
    stored_rule(42, "Other", "case");
    stored_cond(63, 42, 2, "Close");
    stored_action(54, 42, "other");
  }
  // Rule 41 modified in its state: one new condition, one event, action 51
  // kept with a new message and one new action.
  ost_ty_state* modify(dbs_ty_lobj* rule) {
    ost_ty_state* s = nullptr;
    EXPECT_EQ(com_rbld_add_mod_rule(oab_db_con_id, rule, 0, kNoToggles, &s), 0);
    utl_ty_col* given = col();
    push(given, cond("priority", 4, "7"));
    EXPECT_EQ(com_rbld_add_conds(s, rule, given), 0);
    EXPECT_EQ(com_rbld_add_events(s, rule, {"Dispatch"}, {}, {}), 0);
    utl_ty_col* actions = col();
    // Read with its id, action 51 is updated in place by the save. Actions 52 and 53 are not put
    // into the collection, and that alone is what gets them deleted.
    dbs_ty_lobj* kept = read(S_RULE, 51);
    const char* changed = "first, changed";
    EXPECT_EQ(dbs_fld_set(kept, 5, &changed), 0);
    push(actions, kept);
    com_ty_action added;
    added.kind = 2;
    added.message = "added";
    added.to = "ann";
    // Has no id yet, so the save stores it as a new row.
    dbs_ty_lobj* fresh = object(S_RULE, {}, {});
    EXPECT_EQ(com_rbld_fill_action(fresh, added), 0);
    push(actions, fresh);
    EXPECT_EQ(com_rbld_add_actions(s, rule, actions), 0);
    return s;
  }
  // Saves the modified rule 41 on a server of the type and checks the rows
  // and the two statements (the kept ids in state order).
  void check_save(long server, const std::string& conds_sql, const std::string& head, const std::string& tail) {
    // Must be set before the commit, which picks the form of its delete statements by it.
    adp_store::st().server_type = server;
    dbs_ty_lobj* rule = keep(read(S_RULE, 41));
    ost_ty_state* s = modify(rule);
    ASSERT_EQ(com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON), 0);
    EXPECT_EQ(live_states(), 0);
    std::vector<long> actions = actions_of(41);
    ASSERT_EQ(actions.size(), 2u);
    // The id given to the new action may lie on either side of 51, so it is found by exclusion.
    long added = actions[0] == 51 ? actions[1] : actions[0];
    EXPECT_NE(std::find(actions.begin(), actions.end(), 51), actions.end());
    EXPECT_EQ(adp_mem::field_text({S_RULE, 51, 0}, 5), "first, changed");
    // com_rbld_fill_action packs the recipient and the message into field 5, here "TO:ann ", a
    // line break and "added".
    EXPECT_EQ(adp_mem::field_text({S_RULE, added, 0}, 5), "TO:ann \nadded");
    for (long gone : {52, 53}) EXPECT_FALSE(adp_mem::has_row({S_RULE, gone, 0})) << gone;
    std::vector<long> conds = conds_of(41);
    ASSERT_EQ(conds.size(), 2u);
    std::vector<std::string> props;
    for (long c : conds) props.push_back(adp_mem::field_text({S_RULE_COND, c, 0}, 3));
    // Sorted because the order in which the two new rows got their ids does not matter here.
    std::sort(props.begin(), props.end());
    EXPECT_EQ(props, (std::vector<std::string>{"Dispatch", "priority"}));
    EXPECT_EQ(conds_of(42), std::vector<long>{63});  // the other rule keeps its own
    EXPECT_EQ(actions_of(42), std::vector<long>{54});
    std::vector<std::string> sql = statements();
    // The delete of the conditions excludes no ids, so it has to run before the new ones are
    // stored, or it would remove "priority" and "Dispatch" as well.
    ASSERT_EQ(sql.size(), 2u);
    EXPECT_EQ(sql[0], conds_sql);
    // The new action's id stands in the NOT IN list, so it must be assigned before this statement
    // is built.
    EXPECT_EQ(sql[1], head + "51, " + std::to_string(added) + tail);
  }
  static std::vector<std::string> statements() {
    std::vector<std::string> out;
    // Argument 1 of the recorded call is the SQL text.
    for (const adp_double_call& c : adp_double::calls_of("adp_sql_exec_query")) out.push_back(c.args[1]);
    return out;
  }
};

TEST_F(com_rbld_save_test, TheSaveReplacesTheConditionsAndDropsActionsNotHeld) {
  check_save(kPlainServer, "delete from table_com_cond where parentrule2com_tmplte = 41",
             "delete from table_com_tmplte where escal_act2com_tmplte = 41\n and objid NOT IN (", ")\n");
}

TEST_F(com_rbld_save_test, TheBlockFormRunsInsideTheSavesTransaction) {
  // The block carries no COMMIT, which would end the transaction of the save in its middle.
  check_save(kBlockServer, "BEGIN delete from table_com_cond where parentrule2com_tmplte = 41; END;",
             "BEGIN delete from table_com_tmplte where escal_act2com_tmplte = 41\n and objid NOT IN (", "); END; \n");
}

TEST_F(com_rbld_save_test, ASaveFailingAfterItsDeletesLeavesTheRuleAsItWas) {
  // Both forms can run on the same rows because a failed save must leave them unchanged for the
  // second round.
  for (long server : {kPlainServer, kBlockServer}) {
    SCOPED_TRACE(server);
    adp_store::st().server_type = server;
    dbs_ty_lobj* rule = keep(read(S_RULE, 41));
    ost_ty_state* s = modify(rule);
    // The counter runs on across the rounds, so the check below compares the difference.
    long commands = adp_mem::sql_commands();
    ost_state_db_fail(1);
    EXPECT_EQ(com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON), kFailedBatch);
    EXPECT_EQ(adp_mem::sql_commands() - commands, 2);  // both deletes ran before the batch failed
    // Rows 61 and 62 were already deleted when the batch failed; seeing them again proves the
    // rollback covers the deletes too.
    EXPECT_EQ(conds_of(41), (std::vector<long>{61, 62}));
    EXPECT_EQ(actions_of(41), (std::vector<long>{51, 52, 53}));
    EXPECT_EQ(adp_mem::field_text({S_RULE, 51, 0}, 5), "first");
    // A level of 0 means that the failed save left no transaction open.
    EXPECT_EQ(adp_mem::trn_level(), 0);
    // The state is left to the caller, the rule still in it.
    ASSERT_EQ(ost_obj_remove(s, rule, 0), 0);
    ASSERT_EQ(ost_state_abort(s, 0), 0);
  }
  // A COMMIT inside the block would have kept the deletes past the undo.
  adp_mem::trn_begin();
  ASSERT_EQ(adp_mem::sql_command("BEGIN delete from table_com_cond where parentrule2com_tmplte = 41; COMMIT; END;"), 0);
  adp_mem::trn_rollback();
  // An empty result shows that the in-memory database honours a COMMIT inside a block, so the
  // checks in the loop above would notice one.
  EXPECT_TRUE(conds_of(41).empty());
}

TEST_F(com_rbld_save_test, TheRuleReadBackIntoItsLists) {
  dbs_ty_lobj* rule = keep(new_rule("Lists", "case"));
  ost_ty_state* s = nullptr;
  ASSERT_EQ(com_rbld_add_mod_rule(oab_db_con_id, rule, 1, kNoToggles, &s), 0);
  utl_ty_col* given = col();
  push(given, cond("severity", 0, "3"));
  push(given, cond("status", 12, "(open, closed)"));
  ASSERT_EQ(com_rbld_add_conds(s, rule, given), 0);
  // The repeated "Create" comes back once. The second list is read back as kind3 and the third as
  // kind1, so the order here is not that of the field names.
  ASSERT_EQ(com_rbld_add_events(s, rule, {"Create", "Close", "Create"}, {"queue"}, {"a", "b"}), 0);
  utl_ty_col* actions = col();
  push(actions, read(S_RULE, 52));  // a stored action of another rule becomes a copy
  com_ty_action pager;
  pager.kind = 3;
  pager.text = "page";
  pager.repeat = 2;
  pager.period = 60;
  dbs_ty_lobj* fresh = object(S_RULE, {}, {});
  ASSERT_EQ(com_rbld_fill_action(fresh, pager), 0);
  push(actions, fresh);
  ASSERT_EQ(com_rbld_add_actions(s, rule, actions), 0);
  ASSERT_EQ(com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON), 0);
  // Adding an action that belongs to another rule must not move it: its key column still points to
  // rule 41.
  EXPECT_EQ(actions_of(41), (std::vector<long>{51, 52, 53}));  // 52 itself stays with rule 41

  com_ty_rule_lists lists;
  // The caller supplies and owns both collections; com_rbld_get_rule fills them.
  lists.conds = col();
  lists.actions = col();
  // A leftover entry that the first read has to clear.
  lists.kind1 = {"stale"};
  for (int round = 0; round < 2; ++round) {  // a second read replaces the first
    ASSERT_EQ(com_rbld_get_rule(rule, &lists), 0);
    EXPECT_EQ(lists.kind1, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(lists.events, (std::vector<std::string>{"Create", "Close"}));
    EXPECT_EQ(lists.kind3, (std::vector<std::string>{"queue"}));
    // Events are condition rows too but go to the text lists by their kind, so just the two
    // ordinary conditions are counted here.
    ASSERT_EQ(lists.conds->count, 2);
    std::vector<std::string> props;
    for (long i = 0; i < 2; ++i)
      props.push_back(com_rbld_text_of(reinterpret_cast<dbs_ty_lobj**>(lists.conds->array)[i], 3));
    EXPECT_EQ(props, (std::vector<std::string>{"severity", "status"}));
    ASSERT_EQ(lists.actions->count, 2);
    com_ty_action back;
    ASSERT_EQ(com_rbld_decompose_action(reinterpret_cast<dbs_ty_lobj**>(lists.actions->array)[0], &back), 0);
    // The text of the stored action 52 shows that its copy took over the content.
    EXPECT_EQ(back.message, "second");
    ASSERT_EQ(com_rbld_decompose_action(reinterpret_cast<dbs_ty_lobj**>(lists.actions->array)[1], &back), 0);
    EXPECT_EQ(back.kind, 3);
    EXPECT_EQ(back.text, "page");
    EXPECT_EQ(back.period, 60);
  }
  // A rule without conditions or actions reads back empty.
  dbs_ty_lobj* bare = keep(read(S_RULE, 42));
  stored_rule(44, "Bare", "case");
  dbs_ty_lobj* none = keep(read(S_RULE, 44));
  ASSERT_EQ(com_rbld_get_rule(none, &lists), 0);
  EXPECT_TRUE(lists.events.empty() && lists.kind1.empty() && lists.kind3.empty());
  EXPECT_EQ(lists.conds->count, 0);
  EXPECT_EQ(lists.actions->count, 0);
  // Reading rule 42 last shows that the lists fill again after an empty read; its one condition
  // row is the start event "Close".
  ASSERT_EQ(com_rbld_get_rule(bare, &lists), 0);
  EXPECT_EQ(lists.events, std::vector<std::string>{"Close"});
}

TEST_F(com_rbld_save_test, RulesByConditionAndStartEvent) {
  // Together with the fixture's rows, rules 41 and 43 have severity 1 and rule 42 has severity 2;
  // 41 starts on "Create", 42 and 43 on "Close".
  stored_rule(43, "Third", "case");
  stored_cond(64, 43, 4, "severity", "1");
  stored_cond(65, 43, 2, "Close");
  stored_cond(66, 42, 4, "severity", "2");
  stored_cond(67, 42, 3, "severity");  // not an ordinary condition
  stored_cond(68, 43, 1, "Create");    // nor a start event
  const char* severity = "severity";
  const char* one = "1";
  // A query condition carries its value as a long, so a text is passed as its address. Both
  // conditions must hold for the same row.
  dbs_ty_qry_cond by_value[] = {{3, kEq, reinterpret_cast<long>(severity)}, {5, kEq, reinterpret_cast<long>(one)}};
  dbs_ty_qry_cond by_prop[] = {{3, kEq, reinterpret_cast<long>(severity)}};
  dbs_ty_qry_desc value_desc{S_RULE_COND, 2, by_value, 0};
  dbs_ty_qry_desc prop_desc{S_RULE_COND, 1, by_prop, 0};
  // The condition and the events narrow each other, while several events are alternatives:
  // severity 1 gives 41 and 43, and adding "Close" leaves 43. "Create" alone gives 41 because row
  // 68 is of kind 1. With neither, all rules come back but none of the actions.
  const struct {
    const dbs_ty_qry_desc* desc;
    std::vector<std::string> events;
    std::vector<long> rules;
  } rows[] = {{&value_desc, {}, {41, 43}},        {&value_desc, {"Close"}, {43}},
              {nullptr, {"Create"}, {41}},        {nullptr, {"Create", "Close"}, {41, 42, 43}},
              {&prop_desc, {"Close"}, {42, 43}},  {nullptr, {}, {41, 42, 43}},
              {&value_desc, {"Nothing"}, {}}};
  for (const auto& r : rows) {
    // The 99 must disappear, so the call replaces the vector instead of adding to it.
    std::vector<long> found = {99};
    ASSERT_EQ(com_rbld_qry_rules(r.desc, r.events, &found), 0);
    EXPECT_EQ(found, r.rules) << (r.desc == &value_desc) << " " << r.events.size();
  }
}

TEST_F(com_rbld_rule_test, ListValuesAndTheirText) {
  // Parentheses are optional, and commas or blanks separate the items. A quote at the start of a
  // word holds a phrase together, as in 'b c', while one inside a word is kept and doubled in the
  // list text, so o'brien becomes 'o''brien'. An empty text gives no items and "()".
  const struct {
    const char* text;
    std::vector<std::string> items;
    const char* list;
  } rows[] = {{"(open, closed)", {"open", "closed"}, "('open','closed')"},
              {"o'brien, x", {"o'brien", "x"}, "('o''brien','x')"},
              {"a 'b c' d", {"a", "b c", "d"}, "('a','b c','d')"},
              {"()", {}, "()"},
              {"", {}, "()"}};
  for (const auto& r : rows) {
    std::vector<std::string> items = {"stale"};
    std::string list;
    ASSERT_EQ(com_rbld_convert_to_list(r.text, &items, &list), 0) << r.text;
    EXPECT_EQ(items, r.items) << r.text;
    EXPECT_EQ(list, r.list) << r.text;
  }
  std::vector<std::string> items;
  // A single item of 600 characters is refused with an error, and no shortened item is returned.
  std::string too_long = "(" + std::string(600, 'x') + ")";
  EXPECT_NE(com_rbld_convert_to_list(too_long.c_str(), &items, nullptr), 0);
  EXPECT_TRUE(items.empty());
  cmn_alrt_clear(nullptr);
}

}  // namespace
