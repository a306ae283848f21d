// The business-rule builder on the real stack: a rule with its conditions,
// start events and actions saved through its own state (the stale rows
// deleted by the save's own SQL), read back and found again; the
// existence check; time bombs raised by activities, found by rule and by
// activity entry and deleted; change notices; the property cache. What was
// written is read back with plain SQL.
#include <string>
#include <tuple>
#include <vector>

#include "client/com/com_rbld.h"
#include "client/com/com_rbld_bomb.h"
#include "client/com/com_rbld_rule.h"
#include "client/ost/ost_obj.h"
#include "client/ost/ost_state.h"
#include "client/svc/svc_session.h"
#include "client/user_number.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"
#include "store/dbs_qry.h"

namespace {

// Builds rules in memory, sends them through the builder's steps and checks the rows left behind,
// then does the same with time bombs. A rule travels through save(): one state is opened by the
// first step, takes conditions, events and actions in turn, and is committed last. A rule and its
// actions are rows of one table, told apart by kind, while its conditions and events share
// another. Tests count whole tables, so they depend on before_login() emptying them and on
// clearing the bombs between cases.
constexpr long kSite = 52;
constexpr long kActEntry = 3;
constexpr long kSiteToActEntry = 22;
constexpr long kOpEqual = 4;  // condition operator codes of the builder
constexpr long kOpInList = 12;
// Changes none of the flag bits. The initializer has five entries, so a smaller COM_NUM_TOGGLES
// would not compile and a larger one would be filled up with zeros.
constexpr long kNoToggles[COM_NUM_TOGGLES] = {0, 0, 0, 0, 0};

class RulesOnMariaDb : public svc::Services {
 protected:
  // Empties the tables the tests count without a filter. Activity entry 1 stays because the bomb
  // tests use it as the second object of site 1.
  std::string before_login() override {
    return "delete from table_com_tmplte;\ndelete from table_com_cond;\ndelete from table_time_bomb;\n"
           "delete from table_act_entry where objid <> 1;\n";
  }
  // Unlike read(), this does not keep the object: the caller must pass it to keep() or push it on
  // a collection.
  dbs_ty_lobj* make(long type) {
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_make(nullptr, type, &o), 0);
    return o;
  }
  // The object is kept by the fixture. A test that pushes it on a collection must call forget() on
  // it, or it would have two owners.
  dbs_ty_lobj* read(long type, long number) {
    obj_id id{type, number, 0};
    dbs_ty_lobj* o = nullptr;
    EXPECT_EQ(dbs_obj_get(con(), &id, 0, &o), 0) << alerts();
    return keep(o);
  }
  // dbs_fld_set() takes the address of the value, so for a text that is the address of the
  // pointer. A failed ASSERT here leaves only this helper, and the caller carries on.
  static void set_text(dbs_ty_lobj* o, long field, const char* text) { ASSERT_EQ(dbs_fld_set(o, field, &text), 0); }
  static void set_long(dbs_ty_lobj* o, long field, long value) { ASSERT_EQ(dbs_fld_set(o, field, &value), 0); }
  // The rule stays with the fixture across saves, so one object can be saved as new and later
  // saved again as changed. The first save puts the row's id into it.
  dbs_ty_lobj* new_rule(const char* title, const char* object) {
    dbs_ty_lobj* rule = keep(make(COM_RULE_TYPE));
    set_text(rule, COM_FLD_RULE_NAME, title);
    set_text(rule, COM_FLD_RULE_OBJ_TYPE, object);
    return rule;
  }
  // A condition object as a host hands it over (property, operator, value).
  utl_ty_col* conds(const std::vector<std::tuple<const char*, long, const char*>>& rows) {
    utl_ty_col* col = new_objects();
    for (const auto& [property, op, value] : rows) {
      dbs_ty_lobj* c = make(COM_COND_TYPE);
      set_text(c, 3, property);
      set_long(c, 2, op);
      set_text(c, 5, value);
      // The push takes the address of the pointer. The object was not kept, so from here on it is
      // the collection's.
      EXPECT_EQ(utl_col_push(col, &c, nullptr), 0);
    }
    return col;
  }
  utl_ty_col* actions(const std::vector<com_ty_action>& rows) {
    utl_ty_col* col = new_objects();
    for (const com_ty_action& a : rows) {
      // An action is an object of the rule's own type, which is why table_com_tmplte holds both:
      // kind 1 is a rule and kind 2 is the action made here.
      dbs_ty_lobj* o = make(COM_RULE_TYPE);
      EXPECT_EQ(com_rbld_fill_action(o, a), 0);
      EXPECT_EQ(utl_col_push(col, &o, nullptr), 0);
    }
    return col;
  }
  static com_ty_action message(const char* to, const char* text) {
    com_ty_action a;
    a.kind = 2;
    a.to = to;
    a.message = text;
    // The period covers all repeats together: 600 with a repeat of 2 is stored as 300 for one
    // repeat, and reading the action back multiplies it to 600 again.
    a.repeat = 2;
    a.period = 600;
    return a;
  }
  // Saves a rule with its conditions, events and actions; the status of
  // the first step that failed.
  long save(dbs_ty_lobj* rule, long is_new, const long toggles[COM_NUM_TOGGLES], utl_ty_col* cond_objs,
            const std::vector<std::string>& events, utl_ty_col* action_objs) {
    ost_ty_state* s = nullptr;
    // Gives the state that the later steps work in. When it fails, save() returns at once and
    // aborts nothing.
    if (long st = com_rbld_add_mod_rule(con(), rule, is_new, toggles, &s)) return st;
    long st = com_rbld_add_conds(s, rule, cond_objs);
    // The two fixed names are stored next to the start events in the condition table: "k3" becomes
    // a row of kind 3, "k1" one of kind 1, and the events are kind 2.
    if (st == 0) st = com_rbld_add_events(s, rule, events, {"k3"}, {"k1"});
    if (st == 0) st = com_rbld_add_actions(s, rule, action_objs);
    // After the commit save() does no cleaning up of its own, whatever the status. Only a failure
    // in the steps before it reaches the two lines below.
    if (st == 0) return com_rbld_commit_rule(s, rule, COM_COMMIT_ABANDON);
    // The rule belongs to the fixture, so it is taken out of the state before the state is
    // aborted.
    ost_obj_remove(s, rule, 0);
    ost_state_abort(s, 0);
    return st;
  }
  // Sorting by kind, property and value makes the text independent of the order in which the rows
  // were written.
  static std::string rule_conds(long rule) {
    return sql("select kind, operator, property, value, value_type from table_com_cond where parentrule2com_tmplte = " +
               std::to_string(rule) + " order by kind, property, value");
  }
};

TEST_F(RulesOnMariaDb, ARuleIsSavedWithItsConditionsEventsAndActions) {
  dbs_ty_lobj* rule = new_rule("Late case", "case");
  // Entry 0 stands for bit 0x800 and entry 4 for bit 0x10000: 2048 + 65536 gives the 67584
  // expected below.
  const long toggles[COM_NUM_TOGGLES] = {1, 0, 0, 0, 1};
  // A rule's value is the user's text: a decimal in the region's own form.
  const std::string decimal = client_form::user_number("1.5");
  ASSERT_EQ(save(rule, 1, toggles,
                 conds({{"Site Type", kOpEqual, "12"},
                        {"Site Name", kOpEqual, decimal.c_str()},
                        {"Owner", kOpInList, "12"},
                        {"Site Name", kOpEqual, "Head Office"}}),
                 {"Case Created", "Case Reopened"}, actions({message("[Help Desk] olive", "Look at it")})),
            0)
      << alerts();
  const long id = number_of(rule);
  ASSERT_GT(id, 0);
  EXPECT_EQ(sql("select title, flags, kind from table_com_tmplte where objid = " + std::to_string(id)),
            "Late case,67584,1;");  // 0x800 | 0x10000
  // Ordinary conditions (kind 4) carry the value type their text reads as:
  // 1 a number, 2 a decimal, 0 any other text or a list operator.
  EXPECT_EQ(rule_conds(id),
            "1,0,k1,<null>,0;2,0,Case Created,<null>,0;2,0,Case Reopened,<null>,0;3,0,k3,<null>,0;"
            "4,12,Owner,12,0;4,4,Site Name," + decimal + ",2;4,4,Site Name,Head Office,0;4,4,Site Type,12,1;");
  // The recipient and the text share the message column, the recipient first after "TO:" and on a
  // line of its own.
  EXPECT_EQ(sql("select kind, message, repeat_cnt, period from table_com_tmplte where escal_act2com_tmplte = " +
                std::to_string(id)),
            "2,TO:[Help Desk] olive \nLook at it,2,300;");

  // Read back into lists.
  com_ty_rule_lists lists;
  // The two collections must be supplied before the call, while the name lists are plain vectors
  // that it fills. Of the eight condition rows only the four of kind 4 arrive in conds.
  lists.conds = new_objects();
  lists.actions = new_objects();
  ASSERT_EQ(com_rbld_get_rule(rule, &lists), 0) << alerts();
  EXPECT_EQ(lists.events, (std::vector<std::string>{"Case Created", "Case Reopened"}));
  EXPECT_EQ(lists.kind1, (std::vector<std::string>{"k1"}));
  EXPECT_EQ(lists.kind3, (std::vector<std::string>{"k3"}));
  EXPECT_EQ(lists.conds->count, 4);
  ASSERT_EQ(lists.actions->count, 1);
  com_ty_action back;
  ASSERT_EQ(com_rbld_decompose_action(reinterpret_cast<dbs_ty_lobj**>(lists.actions->array)[0], &back), 0);
  EXPECT_EQ(back.repeat, 2);
  EXPECT_EQ(back.period, 600);

  // The display texts of the rule read afresh: its start events, and its
  // status (bit 0x10000 set: the text of 0xE0004C).
  utl_ty_col* rules = new_objects();
  dbs_ty_lobj* again = read(COM_RULE_TYPE, id);
  forget(again);  // the collection's
  ASSERT_EQ(utl_col_push(rules, &again, nullptr), 0);
  std::vector<std::string> texts;
  ASSERT_EQ(com_rbld_make_start_ev_strs(rules, &texts), 0) << alerts();
  EXPECT_EQ(texts, (std::vector<std::string>{"Case Created, Case Reopened"}));
  // Uses the vector that still holds the event text. Expecting exactly one element shows that the
  // call replaces the old contents.
  ASSERT_EQ(com_rbld_make_rule_sts_strs(rules, &texts), 0) << alerts();
  EXPECT_EQ(texts, (std::vector<std::string>{"Initial Line"}));

  // Found by a condition and by a start event; not by an event it lacks.
  dbs_ty_qry_cond by_value{5, kOpEqual, reinterpret_cast<long>("Head Office")};
  dbs_ty_qry_desc desc{COM_COND_TYPE, 1, &by_value, 0};
  const struct {
    const dbs_ty_qry_desc* desc;
    std::vector<std::string> events;
    std::vector<long> found;
  } queries[] = {{&desc, {"Case Reopened"}, {id}}, {nullptr, {}, {id}}, {&desc, {"Case Closed"}, {}}};
  // Condition and events must both match: the third query has the right condition but an event the
  // rule lacks, and finds nothing. With neither given, no rule is filtered out.
  for (const auto& q : queries) {
    std::vector<long> found;
    ASSERT_EQ(com_rbld_qry_rules(q.desc, q.events, &found), 0) << alerts();
    EXPECT_EQ(found, q.found);
  }
}

TEST_F(RulesOnMariaDb, SavingAChangedRuleReplacesItsConditionsAndDropsActionsItNoLongerHolds) {
  dbs_ty_lobj* rule = new_rule("Escalate", "case");
  ASSERT_EQ(save(rule, 1, kNoToggles, conds({{"Site Name", kOpEqual, "Branch"}}), {"Case Created"},
                 actions({message("olive", "first"), message("hal", "second")})),
            0)
      << alerts();
  const std::string id = std::to_string(number_of(rule));
  // The text ends in ';' like any result of sql(). std::stol stops there, but the value has to be
  // cut before it goes back into a statement.
  const std::string kept_action = sql("select min(objid) from table_com_tmplte where escal_act2com_tmplte = " + id);
  const std::string dropped_action = sql("select max(objid) from table_com_tmplte where escal_act2com_tmplte = " + id);
  ASSERT_NE(kept_action, dropped_action);

  // The stored first action is handed back with a new one.
  utl_ty_col* now = actions({message("carol", "third")});
  dbs_ty_lobj* first = read(COM_RULE_TYPE, std::stol(kept_action));
  ASSERT_EQ(com_rbld_fill_action(first, message("olive", "first, changed")), 0);
  EXPECT_EQ(utl_col_push(now, &first, nullptr), 0);
  forget(first);  // now the collection's
  const long flip_first[COM_NUM_TOGGLES] = {1, 0, 0, 0, 0};
  // Passing 0 for is_new with the object saved before changes its row, so the count of rules stays
  // at one. The first action list had two entries, and the row missing from the new one is
  // deleted.
  ASSERT_EQ(save(rule, 0, flip_first, conds({{"Site Type", kOpEqual, "2"}}), {"Case Closed"}, now), 0) << alerts();
  EXPECT_EQ(sql("select count(*) from table_com_tmplte where kind = 1"), "1;");
  EXPECT_EQ(sql("select flags from table_com_tmplte where objid = " + id), "2048;");
  // The condition "Site Name" and the event "Case Created" from the first save are gone: the new
  // set replaces the old one and is not added to it.
  EXPECT_EQ(rule_conds(std::stol(id)), "1,0,k1,<null>,0;2,0,Case Closed,<null>,0;3,0,k3,<null>,0;4,4,Site Type,2,1;");
  EXPECT_EQ(
      sql("select objid from table_com_tmplte where objid = " + dropped_action.substr(0, dropped_action.size() - 1)),
      "");
  EXPECT_EQ(sql("select message from table_com_tmplte where escal_act2com_tmplte = " + id + " order by objid"),
            "TO:olive \nfirst, changed;TO:carol \nthird;");
  // Compares addresses: the builder reports the very object passed to the last save, not a copy of
  // it.
  EXPECT_EQ(com_rbld_saved_rule(), rule);
}

TEST_F(RulesOnMariaDb, ARuleOfTheSameTitleAndObjectIsRefusedAndAnIncompleteOneIsNotWritten) {
  dbs_ty_lobj* rule = new_rule("Once", "case");
  ASSERT_EQ(save(rule, 1, kNoToggles, conds({}), {"Case Created"}, actions({message("olive", "x")})), 0) << alerts();
  const std::string before = sql("select count(*) from table_com_tmplte");
  // The two incomplete rules have titles of their own, so the check for an existing rule cannot be
  // what refuses them.
  struct refused {
    const char* name;
    const char* title;
    const char* object;
    std::vector<std::string> events;
    bool with_action;
    long code;
  } cases[] = {
      {"same title and object", "Once", "case", {"Case Created"}, true, COM_RULE_EXISTS},
      {"no start event", "Twice", "case", {}, true, COM_NO_START_EVENT},
      {"no action", "Thrice", "case", {"Case Created"}, false, COM_NO_ACTION},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.name);
    dbs_ty_lobj* other = new_rule(c.title, c.object);
    EXPECT_EQ(
        save(other, 1, kNoToggles, conds({}), c.events, c.with_action ? actions({message("a", "b")}) : new_objects()),
        c.code);
    // The returned status and the top alert must agree. The alert is cleared after each case so
    // that the next one is judged by its own.
    EXPECT_EQ(top_code(), c.code);
    cpi_alert_clear();
    // Rules and actions share this table, so an unchanged count shows that neither was written.
    EXPECT_EQ(sql("select count(*) from table_com_tmplte"), before);
  }
  // The same title on another object, and the saved rule changed, are fine.
  ASSERT_EQ(save(new_rule("Once", "site"), 1, kNoToggles, conds({}), {"Site Created"}, actions({message("a", "b")})), 0)
      << alerts();
  // Changing a rule must not count as a clash with its own title and object.
  ASSERT_EQ(save(rule, 0, kNoToggles, conds({}), {"Case Created"}, actions({message("olive", "y")})), 0) << alerts();
  // Column f6 holds the object type, so the same title stands once for a case and once for a site.
  EXPECT_EQ(sql("select f6 from table_com_tmplte where title = 'Once' order by f6"), "case;site;");
}

TEST_F(RulesOnMariaDb, ActivitiesRaiseTimeBombsThatAreFoundAndDeleted) {
  dbs_ty_lobj* site = read(kSite, 1);
  dbs_ty_lobj* entry = read(kActEntry, 1);
  struct raise_case {
    long act_code;
    dbs_ty_lobj* second;
    long flags;
    // The word has the event number in its upper half and flags in the lower: 65538 is 0x10002,
    // event 1 with bit 1, and 131138 is 0x20042, event 2 with bits 1 and 6, the latter from the
    // flags argument.
    const char* row;  // focus, focus type, second, word, its entry
  } cases[] = {
      {300, entry, 0, "1,52,1,65538,1;"},         // event 1, second given
      {4800, nullptr, 0x40, "1,52,1,131138,1;"},  // event 2, second through the site's entries
      {150, entry, 0, ""},                        // no event: nothing
  };
  for (const raise_case& c : cases) {
    SCOPED_TRACE(c.act_code);
    exec("delete from table_time_bomb");
    // When no second object is given, the relation is followed from the site to find one. An
    // activity code without an event returns 0 and stores nothing.
    ASSERT_EQ(
        com_rbld_do_event_with_flags(con(), nullptr, site, c.act_code, c.second, kSiteToActEntry, c.flags, nullptr), 0)
        << alerts();
    EXPECT_EQ(sql("select focus_lowid, focus_type, second_lowid, flags, time_bomb2act_entry from table_time_bomb"),
              c.row);
    // Site 1 already has its id, so no bomb is left waiting for one.
    EXPECT_EQ(com_rbld_num_new_focus(), 0);
  }
  // A site without an activity entry gives no second object: nothing is
  // stored.
  exec("delete from table_time_bomb");
  // Site 2 has no entry to follow the relation to. The call fails instead of storing a bomb with
  // an empty second object.
  EXPECT_EQ(com_rbld_do_event(con(), nullptr, read(kSite, 2), 300, nullptr, kSiteToActEntry, nullptr),
            COM_NO_OBJECT_ID);
  EXPECT_EQ(top_alert(), "An object without an id was saved (com_rbld_ost_save_one_obj).");
  EXPECT_EQ(sql("select count(*) from table_time_bomb"), "0;");
  // The bomb of a site made in the same state gets the site's new id.
  ost_ty_state* s = nullptr;
  ASSERT_EQ(ost_state_create("activity", con(), 0, nullptr, nullptr, 0, &s), 0) << alerts();
  dbs_ty_lobj* made = nullptr;
  // The site lives in the state and gets its id only when the state is saved. The bomb raised for
  // it has to wait for that id.
  ASSERT_EQ(ost_obj_create("svc", s, kSite, &made), 0) << alerts();
  set_text(made, 1, "S-0099");
  dbs_ty_lobj* bomb = nullptr;
  ASSERT_EQ(com_rbld_do_event(con(), s, made, 300, entry, 0, &bomb), 0) << alerts();
  ASSERT_NE(bomb, nullptr);
  // One bomb is waiting for the id of its focus. The save fills it in and brings the count back to
  // 0.
  EXPECT_EQ(com_rbld_num_new_focus(), 1);
  ASSERT_EQ(ost_state_save(s, 0), 0) << alerts();
  EXPECT_EQ(com_rbld_num_new_focus(), 0);
  ost_state_abort(s, 0);
  EXPECT_EQ(sql("select b.focus_lowid, b.second_lowid from table_time_bomb b"),
            sql("select objid, 1 from table_site where site_id = 'S-0099'"));
  // Removes the extra site again, so that it does not stay behind in the seeded table.
  exec("delete from table_site where site_id = 'S-0099'");

  // The bombs of entry 1 whose word has bit 1 set and bit 2 clear: both raised
  // ones; with bit 6 set too, only the flagged one.
  exec("delete from table_time_bomb");
  // Both bombs name entry 1 directly, and only the one for 4800 gets 0x40. Their words are 0x10002
  // and 0x20042.
  for (long code : {300L, 4800L})
    ASSERT_EQ(com_rbld_do_event_with_flags(con(), nullptr, site, code, entry, 0, code == 4800 ? 0x40 : 0, nullptr), 0)
        << alerts();
  const obj_id entry_id{kActEntry, 1, 0};
  // A bomb is found when its word under the mask equals the pattern. With 0x42 and 0x46, 0x10002
  // leaves 0x2 and is passed over, while 0x20042 leaves 0x42 and is found. A bit in the mask but
  // not in the pattern must be clear.
  const struct {
    long pattern;
    long mask;
    const char* found;
  } finds[] = {{0x2, 0x6, "65538;131138;"}, {0x42, 0x46, "131138;"}, {0x4, 0x4, ""}};
  for (const auto& f : finds) {
    SCOPED_TRACE(f.mask);
    utl_ty_col* bombs = new_objects();
    ASSERT_EQ(com_rbld_find_tb_by_actentry(con(), &entry_id, f.pattern, f.mask, bombs, nullptr), 0) << alerts();
    std::string words;
    for (long i = 0; i < bombs->count; ++i)
      words += std::to_string(long_field(reinterpret_cast<dbs_ty_lobj**>(bombs->array)[i], 8)) + ";";
    EXPECT_EQ(words, f.found);
  }
  ASSERT_EQ(com_rbld_del_tb_by_actentry(con(), nullptr, &entry_id, 0x42, 0x46), 0) << alerts();
  EXPECT_EQ(sql("select flags from table_time_bomb order by flags"), "65538;");
  // Through a state, the rest go with its save.
  ost_ty_state* del = nullptr;
  ASSERT_EQ(ost_state_create("deletes", con(), 0, nullptr, nullptr, 0, &del), 0) << alerts();
  // With a state the delete is only noted. The row is still counted on the next line and goes when
  // the state is saved.
  ASSERT_EQ(com_rbld_del_tb_by_actentry(con(), del, &entry_id, 0x2, 0x6), 0) << alerts();
  EXPECT_EQ(sql("select count(*) from table_time_bomb"), "1;");
  ASSERT_EQ(ost_state_save(del, 0), 0) << alerts();
  ost_state_abort(del, 0);
  EXPECT_EQ(sql("select count(*) from table_time_bomb"), "0;");
}

TEST_F(RulesOnMariaDb, PendingBombsOfARuleAreFoundByEventAndFocus) {
  dbs_ty_lobj* rule = new_rule("Timer", "site");
  ASSERT_EQ(save(rule, 1, kNoToggles, conds({}), {"Site Created"}, actions({message("a", "b")})), 0) << alerts();
  const std::string id = std::to_string(number_of(rule));
  // The words are 0x10001, 0x30001 and 0x10002: events 1, 3 and 1. The last row has the same rule,
  // site and event as the first and differs only in its low bits, and it must not be found.
  exec(
      "insert into table_time_bomb(objid, focus_lowid, focus_type, flags, time_bomb2com_tmplte) values"
      "(901, 1, 52, 65537, " +
      id +
      ");\n"
      "insert into table_time_bomb(objid, focus_lowid, focus_type, flags, time_bomb2com_tmplte) values"
      "(902, 2, 52, 196609, " +
      id +
      ");\n"
      "insert into table_time_bomb(objid, focus_lowid, focus_type, flags, time_bomb2com_tmplte) values"
      "(903, 1, 52, 65538, " +
      id + ")");
  dbs_ty_lobj* site1 = read(kSite, 1);
  const struct {
    dbs_ty_lobj* focus;
    std::vector<long> events;
    long count;
  } cases[] = {{nullptr, {1, 3}, 2}, {site1, {1, 3}, 1}, {nullptr, {2}, 0}};
  // Without a focus object both sites' bombs count; with site 1 only row 901 is left. Asking for
  // event 2 finds none, and the count is then written as 0 over the -1.
  for (const auto& c : cases) {
    long count = -1;
    utl_ty_col* found = new_objects();
    ASSERT_EQ(com_rbld_find_bombs(rule, c.focus, c.events, &count, found), 0) << alerts();
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(found->count, c.count);
  }
}

TEST_F(RulesOnMariaDb, ChangeNoticesAndRelatedIdsAreReadFromTheDatabase) {
  dbs_ty_lobj* site = read(kSite, 1);
  ASSERT_EQ(com_rbld_rule_changed(nullptr, site), 0) << alerts();
  ASSERT_EQ(com_rbld_queue_changed(nullptr, site), 0) << alerts();
  // Both notices have 4 in the lower half of the word. The upper half tells them apart: 131076 is
  // 0x20004 for the rule and 196612 is 0x30004 for the queue.
  EXPECT_EQ(sql("select title, flags from table_time_bomb order by flags"), "1,131076;1,196612;");

  // Gives site 2 two entries, while site 1 keeps its single one and site 3 has none, so the three
  // outcomes of the lookup are covered.
  exec("insert into table_act_entry values(2, 200, 2);\ninsert into table_act_entry values(3, 300, 2)");
  const struct {
    long site;
    long status;
    long entry;
  } cases[] = {{1, 0, 1}, {2, COM_SEVERAL_RELATED, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    obj_id id{kSite, c.site, 0};
    // Starts with nines to show that the id is reset to 0 both when nothing is related and when
    // several are. Only the second is reported in the status; no related object is a normal
    // result.
    obj_id out{9, 9, 9};
    EXPECT_EQ(com_rbld_get_obj_id(&id, kSiteToActEntry, &out), c.status) << c.site;
    EXPECT_EQ(out.num, c.entry) << c.site;
  }
}

TEST_F(RulesOnMariaDb, ThePropertyCacheHoldsTheStoredProperties) {
  ASSERT_EQ(com_rbld_cache_props(false), 0) << alerts();
  EXPECT_EQ(com_rbld_num_props(), 3);
  const com_ty_prop* p = nullptr;
  // Property names are matched without regard to case. The result points to the cached entry's
  // data, so it is read before the cache is loaded again below.
  ASSERT_EQ(com_rbld_map_property(kSite, "site NAME", &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->path, "name");
  ASSERT_EQ(com_rbld_map_property(kActEntry, "owner", &p), 0);  // of any type
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->obj_type, COM_ANY_TYPE);
  // An unknown name is not an error: the status is 0 and the pointer, still set from the lookup
  // before, must be made null.
  ASSERT_EQ(com_rbld_map_property(kSite, "@internal", &p), 0);
  EXPECT_EQ(p, nullptr);
  com_ty_prop_cols cols;
  ASSERT_EQ(com_rbld_get_properties({kSite}, &cols), 0) << alerts();
  EXPECT_EQ(cols.names, (std::vector<std::string>{"[Owner]", "Site Name", "Site Type*"}));
  // Loading again with true replaces the cached set, which now holds one property more, without an
  // uncache call between.
  ASSERT_EQ(com_rbld_cache_props(true), 0) << alerts();
  EXPECT_EQ(com_rbld_num_props(), 4);
  // The cache is not tied to the session or the fixture by any argument, so the test empties it
  // itself.
  com_rbld_uncache_props();
}

}  // namespace
