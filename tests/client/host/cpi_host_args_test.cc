// The client's argument checks on a live session: each refused call returns
// its code, leaves that code's text on top of the alert stack, and changes
// nothing in the state or the database.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "client/host/host_session.h"

namespace {

using host::Session;

// The expected codes are spelled out as numbers, so a code renumbered in the client fails here.
// They share the base 0x2c00000, and each has its own text, which the cases below compare in full.
constexpr long kBadType = 0x2c00001;
constexpr long kNotPermanent = 0x2c00003;
constexpr long kBadConnection = 0x2c00004;
constexpr long kSessionExists = 0x2c00005;
constexpr long kCircularMap = 0x2c00006;
constexpr long kBadParent = 0x2c00007;
constexpr long kBadParameter = 0x2c00009;
constexpr long kNoSession = 0x2c0000a;
constexpr long kOptionNotSet = 0x2c0000b;
constexpr long kNullInput = 0x2c0000c;
constexpr long kBadObject = 0x2c0000d;
constexpr long kBadObjid = 0x2c0000e;
constexpr long kTypeCode = 0x2c0000f;
constexpr long kNoField = 0x2c00018;
constexpr long kAppError = 0x2c00019;
constexpr long kNullMapObject = 0x2c0001a;
constexpr long kBadIndex = 0x2c0001b;
constexpr long kNullState = 0x2c0001c;
constexpr long kDeleteUnsaved = 0x2c0001d;
// The type number the client knows "ticket" by. It goes into the first word of an object id, and a
// refusal for type 40 names the type as 'ticket'.
constexpr long kTicketType = 40;

// Gives the digits without a "0x" prefix, so callers add their own: kAppError becomes "2c00019".
std::string hex(long code) {
  char text[24];
  std::snprintf(text, sizeof text, "%lx", code);
  return text;
}

// Builds the text that goes with kBadParameter. The number is the one the client reports, which is
// not always the position in the call: cpi_obj_id reports its first argument as 2, and
// cpi_qry_traverse_map its fourth as 5.
std::string param(long n, const char* name) {
  return "Parameter number '" + std::to_string(n) + "', '" + name + "' is invalid.\n";
}

// One refused call: what it is, the call, its code and the top alert's text.
struct refusal {
  const char* what;
  // Held as a function so that the call runs inside check(), after the alerts are cleared. The
  // lambdas capture locals by reference, so those must live until check() returns.
  std::function<long()> call;
  long code;
  // Compared exactly, including double spaces and the closing newline.
  std::string text;
};

// Holds tables of calls that must be refused against a live login, and runs each table through
// check(). A test opens a state, often puts one object in it, runs its refusals, then uses count()
// or SQL to show that nothing moved, and rolls the state back. The connection con_ comes from the
// session fixture, and con_ + 1 or con_ + 2 serves as an id that no session holds. Alert text is
// read with top_alert() for the newest entry or alerts() for the whole stack; the latter also
// empties it.
class ClientArgsOnMariaDb : public Session {
 protected:
  void check(const std::vector<refusal>& cases) {
    for (const refusal& r : cases) {
      SCOPED_TRACE(r.what);
      // Without this, a call that failed to push its alert could pass on the text left by the case
      // before it. The checks below do not stop the loop, and the trace names the case that
      // failed.
      cpi_alert_clear();
      EXPECT_EQ(r.call(), r.code);
      EXPECT_EQ(top_alert(), r.text);
    }
  }

  long count(long state) {
    // Starts at -1 so that a call which leaves the output alone cannot pass for an empty state. No
    // type name is given, so the count is not narrowed to one type.
    long n = -1;
    EXPECT_EQ(cpi_state_count(state, nullptr, &n), 0) << alerts();
    return n;
  }
};

TEST_F(ClientArgsOnMariaDb, ObjectAndStateCallsRefuseBadArgumentsWithTheirTexts) {
  const long state = new_state();
  // Created but never committed, so it has no id number yet. The update and delete cases depend on
  // that: update answers kNotPermanent and delete kDeleteUnsaved.
  void* unsaved = create(state, "ticket");
  ASSERT_NE(unsaved, nullptr);
  // Counted before the refusals and compared as text afterwards, so the number of tickets already
  // stored does not matter.
  const std::string before = sql("select count(*) from table_ticket");
  void* o = nullptr;
  long n = 0, flag = 0;
  const char* nope[] = {"nope"};
  // A null or empty argument mostly gives kBadParameter with its number and name, while a type,
  // field or connection that is given but unknown has a code of its own. A missing state is
  // reported in two ways: cpi_state_commit calls it a bad parameter, cpi_state_get_dbid answers
  // kNullState.
  check({
      {"make without out", [&] { return cpi_obj_make("ticket", 0, nullptr); }, kBadParameter, param(3, "obj")},
      {"make without type", [&] { return cpi_obj_make(nullptr, 0, &o); }, kBadParameter, param(1, "obj_type")},
      {"make of no type", [&] { return cpi_obj_make("nothing", 0, &o); }, kBadType,
       "Object type 'nothing' is not valid.\n"},
      {"create without type", [&] { return cpi_obj_create(state, nullptr, 0, &o); }, kBadParameter,
       param(2, "obj_type")},
      {"create of no type", [&] { return cpi_obj_create(state, "nothing", 0, &o); }, kBadType,
       "Object type 'nothing' is not valid.\n"},
      {"create in no state", [&] { return cpi_obj_create(0, "ticket", 0, &o); }, kBadParameter, param(1, "tstate")},
      {"update of nothing", [&] { return cpi_obj_update(state, nullptr, 0); }, kBadParameter, param(2, "obj")},
      {"update never saved", [&] { return cpi_obj_update(state, unsaved, 0); }, kNotPermanent,
       "The given object must be a permanent database object (i.e., already existing\n in the database) for this "
       "operation to succeed.\n"},
      {"delete never saved", [&] { return cpi_obj_delete(state, unsaved, 0); }, kDeleteUnsaved,
       "A record with objid = 0 cannot be deleted (it must have a valid objid).\n"},
      {"field count without out", [&] { return cpi_obj_num_fields(unsaved, 0, nullptr); }, kBadParameter,
       param(3, "num_fields")},
      {"exists without out", [&] { return cpi_obj_exists(unsaved, 0, nullptr); }, kBadParameter,
       param(3, "exists")},
      {"id of nothing", [&] { return cpi_obj_id(nullptr, nullptr, nullptr, nullptr, nullptr); }, kBadParameter,
       param(2, "obj")},
      {"field ids of no field", [&] { return cpi_obj_get_field_ids(kTicketType, 1, nope, nullptr, nullptr); },
       kNoField, "Field name 'nope' does not exist for object type 'ticket'.\n"},
      {"path of nothing", [&] { return cpi_obj_get_path_value(nullptr, "title", '[', ']', &o, &flag); },
       kBadParameter, param(1, "root_obj_hdl")},
      {"empty path", [&] { return cpi_obj_get_path_value(unsaved, "", '[', ']', &o, &flag); }, kBadParameter,
       param(2, "path")},
      {"state on a wrong connection", [&] { return cpi_state_create(con_ + 1, 0, &n); }, kBadConnection,
       "The given connection  ID '" + std::to_string(con_ + 1) + "' is not valid.\n"},
      {"state without out", [&] { return cpi_state_create(con_, 0, nullptr); }, kBadParameter, param(3, "tstate")},
      {"count of no type", [&] { return cpi_state_count(state, "nothing", &n); }, kBadType,
       "Object type 'nothing' is not valid.\n"},
      {"index past the end", [&] { return cpi_state_get_obj_by_index(state, 99, nullptr, &o); }, kBadIndex,
       "Invalid object index 99 for the transaction state.\n"},
      {"connection of no state", [&] { return cpi_state_get_dbid(0, &n); }, kNullState,
       "Cannot get connection ID from NULL transaction state.\n"},
      {"commit of no state", [&] { return cpi_state_commit(0); }, kBadParameter, param(1, "tstate")},
      {"relate to nothing", [&] { return cpi_rel_objs(state, unsaved, nullptr, "ticket2tag", host::kRelate); },
       kBadParameter, param(3, "to_obj")},
      {"relate from nothing", [&] { return cpi_rel_objs(state, nullptr, unsaved, "ticket2tag", host::kRelate); },
       kBadParameter, param(2, "from_obj")},
  });
  // Still only the unsaved ticket: the refused creates added nothing and the refused delete did
  // not remove it.
  EXPECT_EQ(count(state), 1);
  EXPECT_EQ(sql("select count(*) from table_ticket"), before);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientArgsOnMariaDb, IdEndsAndUtilityChecksNameWhatTheyRefuse) {
  const long state = new_state();
  void* tag = create(state, "tag");
  ASSERT_NE(tag, nullptr);
  // Words 0 and 2 set, but no id number: an object never saved.
  cpi_ty_objid unsaved{kTicketType, 0, 7};
  // Differs from the one above in having an id number, 1, which is enough to pass the id checks.
  // In the call with two ids it gets the from end accepted, so the refusal falls on the to end.
  cpi_ty_objid ticket{kTicketType, 1, 0};
  char pointer[32];
  // The refusal prints the address of the id in hex without a prefix, so the expected text has to
  // be built at run time from the same variable.
  std::snprintf(pointer, sizeof pointer, "%lx", reinterpret_cast<unsigned long>(&unsaved));
  // The relation calls name the end they refuse by its parameter. The utility checks are given -1
  // as the parameter number, meaning none, so their texts name the pointer or object itself under
  // kBadObjid or kBadObject; a null object prints as '0'.
  check({
      {"to id never saved", [&] { return cpi_rel_toid(state, tag, &unsaved, "tag2ticket", host::kRelate); },
       kBadParameter, param(3, "to_objid")},
      {"from id never saved", [&] { return cpi_rel_fromid(state, &unsaved, tag, "ticket2tag", host::kRelate); },
       kBadParameter, param(2, "from_objid")},
      {"ids, to never saved", [&] { return cpi_rel_ids(state, &ticket, &unsaved, "ticket2tag", host::kRelate); },
       kBadParameter, param(3, "to_objid")},
      {"ids without from", [&] { return cpi_rel_ids(state, nullptr, &ticket, "ticket2tag", host::kRelate); },
       kBadParameter, param(2, "from_objid")},
      {"objid check without parameter", [&] { return cpi_utl_objid_check(&unsaved, -1, "x"); }, kBadObjid,
       "Object ID pointer '" + std::string(pointer) + "' is invalid.\n"},
      {"object check without parameter", [&] { return cpi_utl_obj_check(nullptr, -1, "x"); }, kBadObject,
       "Object '0' is invalid.\n"},
      {"type codes", [&] { return cpi_utl_type_code_check(512, 516); }, kTypeCode,
       "Input TYPE_CODE is 512 and expecting TYPE_CODE is 516.\n"},
      {"connection check", [&] { return cpi_utl_conid_check(con_ + 2); }, kBadConnection,
       "The given connection  ID '" + std::to_string(con_ + 2) + "' is not valid.\n"},
  });
  // The same three checks accept good values, so the refusals above are not simply their answer to
  // everything.
  EXPECT_EQ(cpi_utl_objid_check(&ticket, 1, "x"), 0);
  EXPECT_EQ(cpi_utl_type_code_check(516, 516), 0);
  EXPECT_EQ(cpi_utl_conid_check(con_), 0);
  EXPECT_EQ(count(state), 1);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientArgsOnMariaDb, QueryAndApplyChecks) {
  const long state = new_state();
  cpi_ty_trav_map maps[2];
  cpi_ty_qry_result* r = nullptr;
  // Level 1 is its own parent.
  auto circular = [&] {
    cpi_qry_trav_map_init(2, maps);
    maps[0].type_name = "ticket";
    maps[1].kind = 0;
    maps[1].parent = 1;
    maps[1].rel_name = "ticket2note";
    return cpi_qry_traverse_map(con_, state, nullptr, 2, maps, 0, &r);
  };
  auto parent_past_end = [&] {
    // Each helper initializes the shared maps again, so no case inherits a kind or parent from the
    // one before.
    cpi_qry_trav_map_init(2, maps);
    maps[0].type_name = "ticket";
    maps[1].kind = 0;
    // With two maps the last valid index is 1, so 2 is the smallest parent past the end. It gets
    // kBadParent, not the circular code.
    maps[1].parent = 2;
    maps[1].rel_name = "ticket2note";
    return cpi_qry_traverse_map(con_, state, nullptr, 2, maps, 0, &r);
  };
  // Builds a one-level map that starts from a relation of a root object, then passes no root. The
  // kind decides the answer: CPI_KIND_ROOT_REL alone is refused as parameter 4, and with
  // CPI_KIND_OPTION added the refusal is kNullMapObject for map entry 0.
  auto rooted = [&](int32_t kind) {
    cpi_qry_trav_map_init(1, maps);
    maps[0].kind = kind;
    maps[0].rel_name = "ticket2note";
    return cpi_qry_traverse_map(con_, state, nullptr, 1, maps, 0, &r);
  };
  long n = 0;
  void** objects = nullptr;
  // The case without an output for the count also passes a null result, yet the text names
  // num_objs, so the output is checked first. The same call with an output, further down, is
  // refused for results_col.
  check({
      {"no level", [&] { return cpi_qry_traverse_map(con_, state, nullptr, 0, maps, 0, &r); }, kBadParameter,
       param(5, "map_count")},
      {"no maps", [&] { return cpi_qry_traverse_map(con_, state, nullptr, 1, nullptr, 0, &r); }, kBadParameter,
       param(6, "trav_map")},
      {"wrong connection", [&] { return cpi_qry_traverse_map(con_ + 1, state, nullptr, 1, maps, 0, &r); },
       kBadConnection, "The given connection  ID '" + std::to_string(con_ + 1) + "' is not valid.\n"},
      {"circular", circular, kCircularMap, "Circular traversal map for traversal map number '1' is invalid.\n"},
      {"parent past the end", parent_past_end, kBadParent,
       "The parent index '2' for the traversal map number '1' is invalid.\n"},
      {"rooted without root", [&] { return rooted(CPI_KIND_ROOT_REL); }, kBadParameter, param(4, "root_objid")},
      {"rooted with option, no root", [&] { return rooted(CPI_KIND_ROOT_REL | CPI_KIND_OPTION); }, kNullMapObject,
       "There is a null object in the traversal map entry number 0.\n"},
      {"count without out", [&] { return cpi_qry_get_result(nullptr, 0, 0, nullptr, &objects); }, kBadParameter,
       param(5, "num_objs")},
      {"apply to nothing",
       [&] { return cpi_qry_object_apply(nullptr, nullptr, nullptr, 2, nullptr, nullptr, nullptr, nullptr); },
       kBadParameter, param(1, "results_col")},
      {"field apply to nothing", [&] { return cpi_qry_field_apply(nullptr, nullptr, nullptr, nullptr); },
       kBadParameter, param(1, "object")},
  });
  // All the traversals above share r, so one that produced a result despite its refusal would show
  // here.
  EXPECT_EQ(r, nullptr);
  // A null result is refused; the outputs read as an empty level.
  n = 7;
  // Any address that is not null will do; it is never read through. Both outputs start with values
  // an empty level would not have, so the checks prove they were reset.
  objects = reinterpret_cast<void**>(&n);
  EXPECT_EQ(cpi_qry_get_result(nullptr, 0, 0, &n, &objects), kBadParameter);
  EXPECT_EQ(top_alert(), param(1, "results_col"));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(objects, nullptr);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientArgsOnMariaDb, SessionCallsCheckTheirConnectionAndTexts) {
  cpi_ty_opt_value v{};
  v.flag = 1;
  long second = 0;
  // The login without a server gets kNullInput although a session is already open, so null
  // arguments are checked before the existing session. The second login has the right credentials
  // and is refused only because of that session.
  check({
      {"login without server",
       [&] { return cpi_sess_login(nullptr, host::kDatabase, host::kLogin, host::kPassword, 0, &second); },
       kNullInput, "Null input parameters are not allowed.\n"},
      {"second login",
       [&] { return cpi_sess_login(db().socket().c_str(), host::kDatabase, host::kLogin, host::kPassword, 0, &second); },
       kSessionExists, "A database session has already been established.\n"},
      {"ping on a wrong connection", [&] { return cpi_sess_ping(con_ + 1); }, kBadConnection,
       "The given connection  ID '" + std::to_string(con_ + 1) + "' is not valid.\n"},
      {"logout of a wrong connection", [&] { return cpi_sess_logout(con_ + 1); }, kBadConnection,
       "The given connection  ID '" + std::to_string(con_ + 1) + "' is not valid.\n"},
      {"unknown option", [&] { return cpi_sess_set_option(con_, 7, &v); }, kBadParameter, param(2, "option")},
      {"option without value", [&] { return cpi_sess_set_option(con_, CPI_OPT_MSG_MODE, nullptr); }, kBadParameter,
       param(3, "option_value")},
      {"option never set", [&] { return cpi_sess_get_option(con_, 5, &v); }, kOptionNotSet,
       "Option '5' is not set.\n"},
  });
  // Neither refused login wrote a connection id.
  EXPECT_EQ(second, 0);
  // An option on a wrong connection pushes its own alert over the earlier
  // ones, which stay.
  cpi_alert_push_message("earlier");
  // The option calls answer a wrong connection with kNoSession, where ping and logout answer
  // kBadConnection.
  EXPECT_EQ(cpi_sess_set_option(con_ + 1, CPI_OPT_MSG_MODE, &v), kNoSession);
  EXPECT_NE(alerts().find("earlier"), std::string::npos) << alerts();
  // Repeated because alerts() in the check above emptied the stack, and top_alert() needs a fresh
  // entry to read.
  EXPECT_EQ(cpi_sess_set_option(con_ + 1, CPI_OPT_MSG_MODE, &v), kNoSession);
  EXPECT_EQ(top_alert(),
            "A login session must be established using 'cpi_sess_login' before using session option routines.\n");
  // The real session still answers, so the refused logout and second login did not disturb it.
  EXPECT_EQ(cpi_sess_ping(con_), 0) << alerts();
}

TEST_F(ClientArgsOnMariaDb, AlertsArePushedPrintedAndCleared) {
  // The caller's own text, printed verbatim (a percent sign stays).
  EXPECT_EQ(cpi_alert_push_message("50% done, %s unset"), 0);
  const std::string stack = alerts();
  // In the full listing a caller's own text carries the code kAppError, so it ends in
  // "(0x2c00019)".
  EXPECT_NE(stack.find("50% done, %s unset (0x" + hex(kAppError) + ")"), std::string::npos) << stack;
  // Pushed again since reading the stack above emptied it. The top alert read alone is the bare
  // text, without the code.
  cpi_alert_push_message("50% done, %s unset");
  EXPECT_EQ(top_alert(), "50% done, %s unset");
  // Any alert with its arguments, formatted by its code's text.
  EXPECT_EQ(cpi_alert_push("host", kBadConnection, 1, 77L), 0);
  EXPECT_EQ(top_alert(), "The given connection  ID '77' is not valid.\n");
  // The whole stack names every entry; clearing leaves none.
  cpi_alert_push_message("first");
  cpi_alert_push_message("second");
  const std::string all = alerts();
  EXPECT_NE(all.find("first"), std::string::npos) << all;
  EXPECT_NE(all.find("second"), std::string::npos) << all;
  // No clear stands between this and the reading above: listing the stack is what emptied it.
  EXPECT_EQ(alerts(), "  (0 entries):\n");
  // The top alert goes to the client's standard output when no stream is given.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(cpi_utl_set_stdout(out), 0);
  cpi_alert_push_message("to the client's output");
  EXPECT_EQ(cpi_alert_print(nullptr, 1), 0);
  // Put back before the file is closed, so the client is not left holding a closed stream.
  EXPECT_EQ(cpi_utl_set_stdout(stdout), 0);
  cpi_alert_clear();
  // A stream that was written to must be repositioned before it is read.
  std::rewind(out);
  char text[64] = "";
  EXPECT_NE(std::fgets(text, sizeof text, out), nullptr);
  EXPECT_STREQ(text, "to the client's output");
  std::fclose(out);
}

}  // namespace
