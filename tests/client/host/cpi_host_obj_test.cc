// Objects, relations and query results on the real server: what the state
// holds, existence and dirtiness, extreme dates, path values, related
// objects in the state, applies over results, rooted and cached traversals,
// relating and unrelating by id, and the schema's names, ids and lengths.
// The tests of this file share its database: each writes rows of its own,
// and only the tests that relate to them read ticket 2's notes.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kTicketType = 40;
constexpr long kTagType = 42;
// The numbers 516, 766 and 609 also stand as plain text in the expected strings of
// AppliesWalkTheResultsObjectsAndFields, such as "title/516", so a change here has to be made
// there too.
constexpr long kText = 516;
constexpr long kDecimal = 766;
constexpr long kDate = 609;
// Compared with what cpi_obj_num_fields reports for a fetched ticket, so a field added to or taken
// from the ticket type changes this number.
constexpr long kTicketFields = 11;
// Callback slots of a state: just before its transaction commits, and after.
constexpr long kPriorToCommit = 15;
// The tests read such an element as three longs. The value slot holds a pointer for a text and the
// number itself for an integer.
constexpr long kConditionType = 795;  // {field id, operator, value}
constexpr long kAfterCommit = 16;
// Kinds of a date field's value.
constexpr long kOrdinaryDate = 0;
constexpr long kNullDate = 1;
constexpr long kFarFuture = 2;

// Helpers shared by the tests below. They report failures with EXPECT, which doesn't end the
// calling test, so callers still check what they get back.
class ClientObjectsOnMariaDb : public Session {
 protected:
  // A committed ticket with that title; its id.
  long saved_ticket(const char* title, const char* opened = nullptr) {
    // The ticket is written through a state of its own, so a test that fetches it afterwards into
    // another state reads it from the database and not from this object.
    const long state = new_state();
    void* t = create(state, "ticket");
    // Callers test the id with ASSERT_GT(id, 0), so 0 ends the test there when no ticket could be
    // created.
    if (t == nullptr) return 0;
    set_text(t, "title", title);
    // Without a date the field is left unset, which is how the "Dated never" case gets its null
    // date.
    if (opened != nullptr) set_text(t, "opened", opened);
    EXPECT_EQ(cpi_state_commit(state), 0) << alerts();
    const long id = id_of(t);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    return id;
  }

  // The path value as text and its found flag.
  std::string path_value(void* root, const char* path, long* found) {
    void* out = nullptr;
    // The two characters are put around the value, so an expected text reads "[Printer jams]" and
    // a missing closing bracket shows up in the comparison.
    EXPECT_EQ(cpi_obj_get_path_value(root, path, '[', ']', &out, found), 0) << path << ": " << alerts();
    // This text is in no list of expected values, so a call that hands back nothing can't pass for
    // an empty value.
    if (out == nullptr) return "<none>";
    std::string text = utl_estr_get(static_cast<utl_ty_estr*>(out));
    // The caller owns the string it got. Its characters were copied into text on the line above,
    // so it can be released before returning.
    utl_estr_free("host", static_cast<utl_ty_estr*>(out));
    return text;
  }

  // Joins one field of a level's objects into a single text, each value ended by ";". The values
  // are sorted, so the expectation doesn't depend on the order the server returned them in.
  // Duplicates stay: two notes leading back to one ticket give "Printer jams;Printer jams;".
  std::string level_texts(cpi_ty_qry_result* r, long level, const char* field) {
    long n = 0;
    void** objects = nullptr;
    EXPECT_EQ(cpi_qry_get_result(r, level, 0, &n, &objects), 0) << alerts();
    std::vector<std::string> all;
    for (long i = 0; i < n; ++i) all.push_back(text_of(objects[i], field));
    std::sort(all.begin(), all.end());
    std::string joined;
    for (const std::string& s : all) joined += s + ";";
    return joined;
  }
};

TEST_F(ClientObjectsOnMariaDb, WhatTheStateHoldsIsCountedFoundRemovedAndWritten) {
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* ticket = fetch(state, "ticket", 2, &r);
  ASSERT_NE(ticket, nullptr);
  void* tag = create(state, "tag");
  void* dropped = create(state, "tag");
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(dropped, nullptr);
  set_text(tag, "label", "kept");
  set_text(dropped, "label", "dropped");
  long n = 0;
  EXPECT_EQ(cpi_state_count(state, nullptr, &n), 0) << alerts();
  // The fetched ticket and the two created tags: fetching into a state makes the state hold the
  // object just as creating does.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(cpi_state_count(state, "tag", &n), 0) << alerts();
  EXPECT_EQ(n, 2);
  void* second_tag = nullptr;
  // The index starts at zero and counts within the named type only: "kept" is tag 0 and "dropped"
  // is tag 1, in the order of their creation.
  EXPECT_EQ(cpi_state_get_obj_by_index(state, 1, "tag", &second_tag), 0) << alerts();
  EXPECT_EQ(second_tag, dropped);
  long con = 0;
  EXPECT_EQ(cpi_state_get_dbid(state, &con), 0);
  EXPECT_EQ(con, con_);
  // Found by id and by handle.
  const cpi_ty_objid id{kTicketType, 2, 0};
  void* by_id = nullptr;
  EXPECT_EQ(cpi_obj_find_byid(state, &id, 0, &by_id), 0) << alerts();
  // The same handle comes back, not a second object for the same row.
  EXPECT_EQ(by_id, ticket);
  long found = 0;
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(state, dropped, 0, &found), 0) << alerts();
  EXPECT_EQ(found, 1);
  // Taken out of the state: not written, not held.
  EXPECT_EQ(cpi_obj_remove(state, dropped), 0) << alerts();
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(state, dropped, 0, &found), 0) << alerts();
  // found was 1 from the check before the removal, so the 0 has to come from this call.
  EXPECT_EQ(found, 0);
  // Removal only takes the object out of the state; the handle was still valid for the search
  // above. It is released here and must not be used after this.
  EXPECT_EQ(cpi_obj_free_not_in_state(state, dropped), 0) << alerts();
  // A field changed and the object marked modified is written.
  set_text(ticket, "notes", "checked the cable");
  EXPECT_EQ(cpi_obj_set_modified(state, ticket), 0) << alerts();
  const std::string dump = host::captured([&](std::FILE* f) { cpi_state_dump(state, f); });
  EXPECT_NE(dump.find("ticket"), std::string::npos) << dump;
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  // sql() gives the rows as text, columns separated by "," and each row ended by ";".
  EXPECT_EQ(sql("select notes from table_ticket where objid = 2"), "checked the cable;");
  EXPECT_EQ(sql("select label from table_tag where label in ('kept', 'dropped')"), "kept;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// Added, a local object is held by the state as it is: not created.
// What the commit callbacks saw of the tag "seen by callbacks" from another
// connection, and whether the prior-to-commit one refuses the commit.
struct commit_view {
  // The count as sql() writes it, such as "0;". It stays empty if the callback never ran.
  std::string before;
  // Stays empty when the commit is refused, as the after-commit callback isn't reached then.
  std::string after;
  // Copied into the callback's answer; 1 refuses the commit and 0 lets it go on.
  long refuse = 0;
};
// The callbacks have no argument of the test's own to find their view by, so they reach it here.
// They use it without a null check: it must point to a living view whenever a state with these
// callbacks commits.
commit_view* g_view = nullptr;

class ClientCallbacksOnMariaDb : public ClientObjectsOnMariaDb {
 protected:
  static std::string seen() { return sql("select count(*) from table_tag where label = 'seen by callbacks'"); }
  // The verdict goes out through answer. The return value is 0 in both cases and says nothing
  // about refusing.
  static long prior(void*, long, long, long, long, long* answer) {
    g_view->before = seen();
    if (answer != nullptr) *answer = g_view->refuse;
    return 0;
  }
  // Has the same parameters as prior because both are installed through an untyped pointer; the
  // last one isn't needed here.
  static long after(void*, long, long, long, long, long*) {
    g_view->after = seen();
    return 0;
  }
};

// The refused round must come first. It leaves no row, so the second round also starts from "0;".
// The other way round, the tag committed by the accepted round would already be counted as "1;"
// before the refused commit.
TEST_F(ClientCallbacksOnMariaDb, CommitCallbacksSeeTheTransactionOpenThenCommitted) {
  struct callback_case {
    long refuse;
    const char* before;
    const char* after;
    const char* written;
  } cases[] = {{1, "0;", "", "0;"}, {0, "0;", "1;", "1;"}};
  for (const callback_case& c : cases) {
    SCOPED_TRACE(c.refuse);
    commit_view view;
    view.refuse = c.refuse;
    g_view = &view;
    const long state = new_state();
    void* tag = create(state, "tag");
    set_text(tag, "label", "seen by callbacks");
    // The cast to void* hides the signature from the compiler, so a change to the parameters of
    // prior or after has to be matched to the callback type by hand.
    ASSERT_EQ(cpi_state_install_callback(state, kPriorToCommit, reinterpret_cast<void*>(&prior)), 0) << alerts();
    ASSERT_EQ(cpi_state_install_callback(state, kAfterCommit, reinterpret_cast<void*>(&after)), 0) << alerts();
    // The first round's commit is meant to be refused, so the result isn't tested here. The two
    // views and the row count tell what happened, and the alerts are cleared so that they don't
    // reach the next round.
    cpi_state_commit(state);
    cpi_alert_clear();
    EXPECT_EQ(view.before, c.before);
    EXPECT_EQ(view.after, c.after);
    EXPECT_EQ(seen(), c.written);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    // The view is a local of this round and is about to go out of scope.
    g_view = nullptr;
  }
}

TEST_F(ClientObjectsOnMariaDb, ALocalObjectAddedToAStateIsHeldNotCreated) {
  void* local = nullptr;
  // Made without a state, unlike the objects from create(). Adding it later makes the state hold
  // it, but the count of 0 after the commit shows that it isn't inserted.
  ASSERT_EQ(cpi_obj_make("tag", 0, &local), 0) << alerts();
  set_text(local, "label", "made locally");
  const long state = new_state();
  ASSERT_EQ(cpi_obj_add(state, local, 0), 0) << alerts();
  long found = 0;
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(state, local, 0, &found), 0) << alerts();
  EXPECT_EQ(found, 1);
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql("select count(*) from table_tag where label = 'made locally'"), "0;");
  EXPECT_EQ(cpi_state_rollback(state), 0);
  // A local object never added is freed by its own call.
  void* other = nullptr;
  ASSERT_EQ(cpi_obj_make("tag", 0, &other), 0) << alerts();
  EXPECT_EQ(cpi_obj_free(other), 0) << alerts();
}

TEST_F(ClientObjectsOnMariaDb, ExistenceFollowsTheRow) {
  const long id = saved_ticket("Existence check");
  ASSERT_GT(id, 0);
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* ticket = fetch(state, "ticket", id, &r);
  ASSERT_NE(ticket, nullptr);
  void* unsaved = create(state, "ticket");
  // 7 is neither of the possible answers, so a call that leaves the variable alone is noticed.
  // Other tests start their flags at 7 for the same reason.
  long exists = 7;
  EXPECT_EQ(cpi_obj_exists(ticket, 0, &exists), 0) << alerts();
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(cpi_obj_exists(unsaved, 0, &exists), 0) << alerts();
  EXPECT_EQ(exists, 0);
  // The row is deleted behind the state's back while the state still holds the ticket. The answer
  // then turns from 1 to 0, so existence is asked of the database and not of the state.
  ASSERT_TRUE(db().run("delete from table_ticket where objid = " + std::to_string(id)));
  EXPECT_EQ(cpi_obj_exists(ticket, 0, &exists), 0) << alerts();
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, DirtinessAndConditionsFollowTheChangedFields) {
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* ticket = fetch(state, "ticket", 3, &r);
  ASSERT_NE(ticket, nullptr);
  long dirty = 7;
  EXPECT_EQ(cpi_obj_check_dirty(ticket, nullptr, &dirty), 0) << alerts();
  EXPECT_EQ(dirty, 0);
  // Changed in memory only. The state is rolled back at the end, and the last query shows that the
  // row kept its old title.
  set_text(ticket, "title", "Screen flickers badly");
  struct field_case {
    const char* field;
    long dirty;
  } cases[] = {{"title", 1}, {"amount", 0}, {"", 1}, {nullptr, 1}};
  for (const field_case& c : cases) {
    SCOPED_TRACE(c.field != nullptr ? c.field : "(whole object)");
    EXPECT_EQ(cpi_obj_check_dirty(ticket, c.field, &dirty), 0) << alerts();
    EXPECT_EQ(dirty, c.dirty);
  }
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select title from table_ticket where objid = 3"), "Screen flickers;");
}

// A collection of field names.
utl_ty_col* name_list(std::initializer_list<const char*> names) {
  // The caller owns the collection and frees it under the same "host" name. The order of the names
  // matters, as cpi_obj_transform pairs two lists by position.
  utl_ty_col* col = nullptr;
  EXPECT_EQ(utl_col_make("host", kText, 4, 4, 0, 0, &col), 0);
  for (const char* n : names) EXPECT_EQ(utl_col_push(col, n, nullptr), 0);
  return col;
}

TEST_F(ClientObjectsOnMariaDb, ChangedFieldsBecomeConditionsAndFieldsCopyByNamePairs) {
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* source = fetch(state, "ticket", 1, &r);
  ASSERT_NE(source, nullptr);
  // Conditions from the changed fields: "starts with" for texts, "is equal
  // to" for the others.
  set_text(source, "notes", "copied notes");
  // The row holds 1, so 5 is a real change and gives a second condition beside the one for the
  // notes.
  long count = 5;
  ASSERT_EQ(cpi_obj_set_field(source, "count", &count, 0), 0) << alerts();
  utl_ty_col* conds = nullptr;
  ASSERT_EQ(utl_col_make("host", kConditionType, 4, 4, 0, 0, &conds), 0);
  ASSERT_EQ(cpi_obj_to_conds(source, conds, 0), 0) << alerts();
  long n = 0;
  utl_col_num(conds, &n);
  // One condition for each of the two changed fields; the title, for one, is loaded but unchanged
  // and gives none. The checks below expect them by field id, 3 for the notes and then 7 for the
  // count.
  ASSERT_EQ(n, 2);
  void* e = nullptr;
  utl_col_ith(conds, 0, &e);
  const long* c = static_cast<const long*>(e);
  EXPECT_EQ(c[0], 3);
  EXPECT_EQ(c[1], CPI_OP_STARTS_WITH);
  // For a text the slot is the address of the characters, so this reading needs a long as wide as
  // a pointer. The count's condition further down holds the 5 directly.
  EXPECT_STREQ(reinterpret_cast<const char*>(c[2]), "copied notes");
  utl_col_ith(conds, 1, &e);
  c = static_cast<const long*>(e);
  EXPECT_EQ(c[0], 7);
  EXPECT_EQ(c[1], CPI_OP_EQUAL);
  EXPECT_EQ(c[2], 5);
  utl_col_free("host", conds);
  // The fields copied into a new ticket by pairs of names, then written.
  void* target = create(state, "ticket");
  ASSERT_NE(target, nullptr);
  set_text(target, "title", "Transformed");
  utl_ty_col* from = name_list({"notes", "count"});
  // "NOTES" finds the field "notes", so names match whatever their case. The second pair shows
  // that source and target names may differ: the 5 in count goes to lcid.
  utl_ty_col* to = name_list({"NOTES", "lcid"});
  ASSERT_EQ(cpi_obj_transform(source, from, target, to), 0) << alerts();
  utl_col_free("host", from);
  utl_col_free("host", to);
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql("select notes, lcid from table_ticket where title = 'Transformed'"), "copied notes,5;");
  // The source's fields were changed but it was never marked with cpi_obj_set_modified, so the
  // same commit that inserts the target leaves row 1 as it was: null notes, shown as "-", and a
  // count of 1.
  EXPECT_EQ(sql("select coalesce(notes, '-'), count from table_ticket where objid = 1"), "-,1;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, ExtremeDatesReadBackFromTheDatabaseAreTold) {
  struct date_case {
    const char* title;
    const char* opened;
    // The last two cases are one second apart and mark the border: 23:59:59 on the 30th is still
    // an ordinary date, midnight at the start of the 31st is already far future.
    long kind;
  } cases[] = {
      {"Dated ordinary", "06/15/2004 10:00:00", kOrdinaryDate},
      {"Dated never", nullptr, kNullDate},
      {"Dated the day before the last", "12/30/4712 23:59:59", kOrdinaryDate},
      {"Dated the last day", "12/31/4712 00:00:00", kFarFuture},
  };
  for (const date_case& c : cases) {
    SCOPED_TRACE(c.title);
    const long id = saved_ticket(c.title, c.opened);
    ASSERT_GT(id, 0);
    const long state = new_state();
    cpi_ty_qry_result* r = nullptr;
    void* ticket = fetch(state, "ticket", id, &r);
    ASSERT_NE(ticket, nullptr);
    long is_date = 7, kind = 7;
    EXPECT_EQ(cpi_obj_check_minmax_date(ticket, "opened", 0, &is_date, &kind), 0) << alerts();
    EXPECT_EQ(is_date, 1);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(cpi_obj_check_minmax_date(ticket, "title", 0, &is_date, &kind), 0) << alerts();
    EXPECT_EQ(is_date, 0);
    // 0 is also the kind of an ordinary date, so the kind means something only when is_date is 1.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(cpi_qry_free_results(r), 0);
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
}

TEST_F(ClientObjectsOnMariaDb, PathValuesComeFromTheObjectOrItsRelatives) {
  const long state = new_state();
  cpi_ty_qry_result* tickets = nullptr;
  cpi_ty_qry_result* notes = nullptr;
  void* ticket = fetch(state, "ticket", 1, &tickets);
  void* note = fetch(state, "note", 3, &notes);
  ASSERT_NE(ticket, nullptr);
  ASSERT_NE(note, nullptr);
  // The value of a number comes as text, "[1]". Over a relation to many, the values of all related
  // objects run together inside one pair of brackets with nothing between them, in no fixed order,
  // so both orders of ticket 1's two notes are accepted. An unknown relation still succeeds, but
  // leaves the opening bracket alone and sets found to 0.
  struct path_case {
    void* root;
    const char* path;
    std::vector<std::string> texts;  // any of them
    long found;
  } cases[] = {
      {ticket, "title", {"[Printer jams]"}, 1},
      {ticket, "[title]", {"[Printer jams]"}, 1},
      {ticket, "count", {"[1]"}, 1},
      {note, "note2ticket:title", {"[Printer offline]"}, 1},
      {ticket, "ticket2note:text", {"[toner lowpaper path]", "[paper pathtoner low]"}, 1},
      {ticket, "nowhere:text", {"["}, 0},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.path);
    long found = 7;
    const std::string text = path_value(c.root, c.path, &found);
    EXPECT_NE(std::find(c.texts.begin(), c.texts.end(), text), c.texts.end()) << text;
    EXPECT_EQ(found, c.found);
  }
  // This is the text of an empty alert list, so even the unknown relation "nowhere" raised no
  // alert.
  EXPECT_EQ(alerts(), "  (0 entries):\n");
  EXPECT_EQ(cpi_qry_free_results(tickets), 0);
  EXPECT_EQ(cpi_qry_free_results(notes), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, RelatedObjectsAsTheStateHoldsThem) {
  const long state = new_state();
  void* ticket = create(state, "ticket");
  void* note = create(state, "note");
  ASSERT_NE(ticket, nullptr);
  ASSERT_NE(note, nullptr);
  set_text(ticket, "title", "Related in the state");
  set_text(note, "text", "held in the state");
  // Neither object has a row yet. The relation lives in the state only, and that is where the
  // search below finds it.
  ASSERT_EQ(cpi_rel_objs(state, ticket, note, "ticket2note", host::kRelate), 0) << alerts();
  cpi_ty_qry_result* related = nullptr;
  ASSERT_EQ(cpi_obj_find_related_in_state(state, ticket, "ticket2note", 0, &related), 0) << alerts();
  long n = 0;
  void** objects = nullptr;
  EXPECT_EQ(cpi_qry_get_result(related, 0, 0, &n, &objects), 0) << alerts();
  EXPECT_EQ(n, 1);
  // The EXPECT above doesn't stop the test, so the array is read only when it holds the one
  // object.
  if (n == 1) {
    EXPECT_EQ(objects[0], note);
  }
  EXPECT_EQ(cpi_qry_free_results(related), 0);
  // A relation the ticket's type does not have.
  related = nullptr;
  // Unlike a path value, which only reports not found, this search fails on an unknown relation
  // and leaves the result null. Its alerts are cleared afterwards.
  EXPECT_NE(cpi_obj_find_related_in_state(state, ticket, "nowhere", 0, &related), 0);
  EXPECT_EQ(related, nullptr);
  cpi_alert_clear();
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select count(*) from table_note where text = 'held in the state'"), "0;");
}

// What the apply procedures saw.
struct seen {
  // Entries read "level.index=title;", such as "0.1=Printer offline;".
  std::string objects;
  // Entries read "level.index:name/type;", such as "0.0:title/516;".
  std::string fields;
  // Indexes in a result count from 0, so -1 lets the walk go over all objects.
  long stop_at_object = -1;
  std::string stop_at_field;
};

// Writes the object down before it looks at the stop, so the object that ends the walk is still in
// the record. A title that can't be read gives a nonzero return, and a null title is written as
// empty.
long note_object(void* object, long level, long index, void* args, long* stop) {
  auto* s = static_cast<seen*>(args);
  const char* title = nullptr;
  if (cpi_obj_get_field(object, "title", 0, &title, nullptr) != 0) return 1;
  s->objects += std::to_string(level) + "." + std::to_string(index) + "=" + (title ? title : "") + ";";
  if (index == s->stop_at_object) *stop = 1;
  return 0;
}

// Like note_object, it records the field first and then asks to stop, so the stopping field is the
// last one in the record.
long note_field(void*, long level, long index, void* arg, const char* name, void*, long type, long* stop) {
  auto* s = static_cast<seen*>(arg);
  s->fields += std::to_string(level) + "." + std::to_string(index) + ":" + name + "/" + std::to_string(type) + ";";
  if (s->stop_at_field == name) *stop = 1;
  return 0;
}

TEST_F(ClientObjectsOnMariaDb, AppliesWalkTheResultsObjectsAndFields) {
  const long state = new_state();
  cpi_ty_trav_map map;
  cpi_qry_trav_map_init(1, &map);
  cpi_ty_fcond printers{CPI_OP_STARTS_WITH, "title", "Printer"};
  cpi_ty_forder by_title{"title", 1};
  map.type_name = "ticket";
  map.cond_count = 1;
  map.conds = &printers;
  // The map keeps only the addresses of the condition and the order, so both locals have to live
  // until the traversal has run.
  map.order_count = 1;
  map.orders = &by_title;
  cpi_ty_qry_result* r = nullptr;
  ASSERT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 1, &map, 0, &r), 0) << alerts();
  seen s;
  s.stop_at_field = "title";
  ASSERT_EQ(cpi_qry_object_apply(r, nullptr, nullptr, 2, note_object, &s, note_field, &s), 0) << alerts();
  EXPECT_EQ(s.objects, "0.0=Printer jams;0.1=Printer offline;");
  // The stop at the title of object 0 ends the field calls for the whole walk: no field of object
  // 1 is reported. The object calls aren't affected, and both tickets are in the record above.
  EXPECT_EQ(s.fields, "0.0:objid/512;0.0:dev/512;0.0:title/516;");
  // One level entry, stopped at its first object.
  seen first;
  first.stop_at_object = 0;
  // The traversal left its level entry in map.result, and this form takes that entry in place of
  // the whole result.
  ASSERT_EQ(cpi_qry_object_apply(nullptr, map.result, nullptr, 2, note_object, &first, nullptr, nullptr), 0);
  EXPECT_EQ(first.objects, "0.0=Printer jams;");
  // Printing goes to the stream given.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // With no procedures given, the objects are printed. The argument is then the address of the
  // stream pointer, not the stream itself.
  ASSERT_EQ(cpi_qry_object_apply(r, nullptr, nullptr, 1, nullptr, &out, nullptr, nullptr), 0) << alerts();
  // The stream was just written to; it has to be repositioned before reading, and the reading must
  // begin at the start.
  std::rewind(out);
  std::string printed;
  char buf[256];
  while (size_t k = std::fread(buf, 1, sizeof buf, out)) printed.append(buf, k);
  std::fclose(out);
  // Each object after two line ends, its id among its fields.
  EXPECT_EQ(printed.find("\n\n"), 0u) << printed;
  EXPECT_NE(printed.find("objid (CLEAN)  Long = 1 (0x1)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("objid (CLEAN)  Long = 2 (0x2)"), std::string::npos) << printed;
  // The fields of one object, with its level and index unknown.
  long n = 0;
  void** objects = nullptr;
  ASSERT_EQ(cpi_qry_get_result(r, 0, 0, &n, &objects), 0);
  ASSERT_EQ(n, 2);
  seen one;
  ASSERT_EQ(cpi_qry_field_apply(objects[1], nullptr, note_field, &one), 0) << alerts();
  // The first entry, "-1.-1:objid/512;", has 16 characters and the "-1.-1" of the next has 5. The
  // 21 characters thus also show that the walk went on to a second field.
  EXPECT_EQ(one.fields.substr(0, 21), "-1.-1:objid/512;-1.-1") << one.fields;
  EXPECT_NE(one.fields.find(":amount/766;"), std::string::npos) << one.fields;
  EXPECT_NE(one.fields.find(":opened/609;"), std::string::npos) << one.fields;
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, RootedTraversalsByIdAndThroughTheStatesCache) {
  const long state = new_state();
  cpi_ty_trav_map map;
  // The count given here matches the number of maps passed to the traversal, 1 here and 2 for the
  // array below.
  cpi_qry_trav_map_init(1, &map);
  map.kind = CPI_KIND_ROOT_REL;
  map.rel_name = "ticket2note";
  // Without a state, by the root's id.
  const cpi_ty_objid root{kTicketType, 1, 0};
  cpi_ty_qry_result* r = nullptr;
  ASSERT_EQ(cpi_qry_traverse_map(con_, 0, &root, 1, &map, 0, &r), 0) << alerts();
  EXPECT_EQ(level_texts(r, 0, "text"), "paper path;toner low;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  // With a root object of the state, through its cache; a second level
  // from the notes back to their ticket (once per note).
  cpi_ty_qry_result* tickets = nullptr;
  void* ticket = fetch(state, "ticket", 1, &tickets);
  ASSERT_NE(ticket, nullptr);
  cpi_ty_trav_map maps[2];
  cpi_qry_trav_map_init(2, maps);
  maps[0].kind = CPI_KIND_ROOT_REL;
  maps[0].rel_name = "ticket2note";
  maps[1].kind = 0;
  // The parent is the index of the map this level starts from: 0 is the notes level, so
  // note2ticket is followed from each note found there.
  maps[1].parent = 0;
  maps[1].rel_name = "note2ticket";
  r = nullptr;
  // This form takes the root as an object handle, where cpi_qry_traverse_map takes an id.
  ASSERT_EQ(cpi_qry_traverse_map_cached(con_, state, ticket, 2, maps, 0, &r), 0) << alerts();
  EXPECT_EQ(level_texts(r, 0, "text"), "paper path;toner low;");
  EXPECT_EQ(level_texts(r, 1, "title"), "Printer jams;Printer jams;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_qry_free_results(tickets), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, RelatingAndUnrelatingByIdIsWrittenAtCommit) {
  const long state = new_state();
  void* note = create(state, "note");
  void* tag = create(state, "tag");
  ASSERT_NE(note, nullptr);
  ASSERT_NE(tag, nullptr);
  set_text(note, "text", "related by id");
  set_text(tag, "label", "by id");
  const cpi_ty_objid ticket2{kTicketType, 2, 0};
  const cpi_ty_objid ticket3{kTicketType, 3, 0};
  const cpi_ty_objid tag1{kTagType, 1, 0};
  // The three calls differ in which end is given by id: the target here, the source in the next,
  // and both in cpi_rel_ids. The tickets and tag 1 are never fetched into the state.
  ASSERT_EQ(cpi_rel_toid(state, note, &ticket2, "note2ticket", host::kRelate), 0) << alerts();
  ASSERT_EQ(cpi_rel_fromid(state, &ticket3, tag, "ticket2tag", host::kRelate), 0) << alerts();
  // Only the mode's low byte counts: 257 relates.
  ASSERT_EQ(cpi_rel_ids(state, &ticket3, &tag1, "ticket2tag", 257), 0) << alerts();
  // An unknown relation changes nothing.
  EXPECT_NE(cpi_rel_ids(state, &ticket2, &tag1, "nowhere", host::kRelate), 0);
  cpi_alert_clear();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  // Read while the state still holds the tag. The second half of the test needs the number to name
  // the tag by id from a new state.
  const long tag_id = id_of(tag);
  // A note has one ticket, so this relation is a column in the note's own row. Tickets and tags
  // relate many to many through a link table, where the column ticket2tag holds the ticket's id
  // and tag2ticket the tag's.
  EXPECT_EQ(sql("select note2ticket from table_note where text = 'related by id'"), "2;");
  EXPECT_EQ(sql("select tag2ticket from mtm_ticket2_tag0 where ticket2tag = 3 order by tag2ticket"),
            "1;" + std::to_string(tag_id) + ";");
  // The failed call neither left a link for ticket 2 nor kept the state's other relations from
  // being committed.
  EXPECT_EQ(sql("select count(*) from mtm_ticket2_tag0 where ticket2tag = 2"), "0;");
  EXPECT_EQ(cpi_state_rollback(state), 0);
  // Unrelated again; mode 256 unrelates (its low byte is 0).
  const long again = new_state();
  const cpi_ty_objid made_tag{kTagType, tag_id, 0};
  ASSERT_EQ(cpi_rel_ids(again, &ticket3, &tag1, "ticket2tag", host::kUnrelate), 0) << alerts();
  ASSERT_EQ(cpi_rel_ids(again, &ticket3, &made_tag, "ticket2tag", 256), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(again), 0) << alerts();
  EXPECT_EQ(sql("select count(*) from mtm_ticket2_tag0 where ticket2tag = 3"), "0;");
  // Ticket 1 is linked to tag 1 as well. That link is still there, so unrelating removes the one
  // pair and not all links of the tag.
  EXPECT_EQ(sql("select ticket2tag, tag2ticket from mtm_ticket2_tag0 where ticket2tag = 1"), "1,1;");
  EXPECT_EQ(cpi_state_rollback(again), 0);
}

TEST_F(ClientObjectsOnMariaDb, UnrelatingByHandleClearsTheForeignKey) {
  const long state = new_state();
  void* note = create(state, "note");
  set_text(note, "text", "unrelated later");
  const cpi_ty_objid ticket2{kTicketType, 2, 0};
  ASSERT_EQ(cpi_rel_toid(state, note, &ticket2, "note2ticket", host::kRelate), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  // A cleared foreign key is null, which the query turns into 0 so that it shows up as "0;".
  const std::string row = "select coalesce(note2ticket, 0) from table_note where text = 'unrelated later'";
  EXPECT_EQ(sql(row), "2;");
  cpi_ty_qry_result* r = nullptr;
  void* ticket = fetch(state, "ticket", 2, &r);
  ASSERT_NE(ticket, nullptr);
  // The state goes on working after its first commit: the note's handle is still good, and the
  // second commit writes this change as an update of the row.
  ASSERT_EQ(cpi_rel_objs(state, note, ticket, "note2ticket", host::kUnrelate), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql(row), "0;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, TheSchemasNamesIdsAndLengths) {
  EXPECT_STREQ(cpi_obj_typename(kTicketType), "ticket");
  EXPECT_STREQ(cpi_obj_typename(kTagType), "tag");
  // The upper-case name shows that case doesn't matter. The ids come back in the order of this
  // list, here 2, 5 and 4, and not in the order of the schema.
  const char* names[] = {"TITLE", "amount", "opened"};
  long ids[3] = {}, types[3] = {};
  ASSERT_EQ(cpi_obj_get_field_ids(kTicketType, 3, names, ids, types), 0) << alerts();
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 5);
  EXPECT_EQ(ids[2], 4);
  EXPECT_EQ(types[0], kText);
  EXPECT_EQ(types[1], kDecimal);
  EXPECT_EQ(types[2], kDate);
  long length = 0;
  ASSERT_EQ(cpi_obj_get_field_length("ticket", "title", &length), 0) << alerts();
  EXPECT_EQ(length, 80);
  ASSERT_EQ(cpi_obj_get_field_length("tag", "label", &length), 0) << alerts();
  EXPECT_EQ(length, 40);
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* ticket = fetch(state, "ticket", 1, &r);
  ASSERT_NE(ticket, nullptr);
  long n = 0, type = 0;
  EXPECT_EQ(cpi_obj_num_fields(ticket, 0, &n), 0) << alerts();
  EXPECT_EQ(n, kTicketFields);
  EXPECT_EQ(cpi_obj_get_obj_type(ticket, &type), 0) << alerts();
  EXPECT_EQ(type, kTicketType);
  cpi_ty_objid id{};
  long saved = 0, number = 0;
  const char* type_name = nullptr;
  EXPECT_EQ(cpi_obj_id(ticket, &id, &saved, &type_name, &number), 0) << alerts();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(number, 1);
  EXPECT_STREQ(type_name, "ticket");
  // The type word can carry more than the type number, so it is masked before comparing.
  EXPECT_EQ(id.type_word & CPI_OBJID_TYPE_MASK, kTicketType);
  const std::string dump = host::captured([&](std::FILE* f) { cpi_obj_dump(ticket, f); });
  EXPECT_NE(dump.find("objid (CLEAN)  Long = 1 (0x1)"), std::string::npos) << dump;
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientObjectsOnMariaDb, ResultsAreSortedAndSearchedByAField) {
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  // The value of an "in" condition is the whole list as one text, parentheses included.
  ASSERT_EQ(find(state, "ticket", {{CPI_OP_IN, "objid", "(1, 2, 3)"}}, &r).size(), 3u);
  // Sorts the result's own collection in place, giving "Printer jams", "Printer offline", "Screen
  // flickers". The index 1 expected below depends on this order.
  ASSERT_EQ(cpi_utl_sort_col_by_field(r->objects_col, "title"), 0) << alerts();
  long index = -7;
  void* object = nullptr;
  ASSERT_EQ(cpi_utl_match_field_in_col(r->objects_col, "title", "Printer offline", &index, &object), 0)
      << alerts();
  EXPECT_EQ(index, 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(id_of(object), 2);
  ASSERT_EQ(cpi_utl_match_field_in_col(r->objects_col, "title", "Nothing like it", &index, &object), 0)
      << alerts();
  // No match is not an error: the call returns 0. Index and object still held the earlier match,
  // so -1 and null show that both are reset.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

}  // namespace
