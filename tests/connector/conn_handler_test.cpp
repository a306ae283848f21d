// The business-object handler: connection check, state per request, options,
// verb dispatch, commit and release, child dispatch, maps and messages. The
// verb steps are replaced by recording ones.
#include <functional>
#include <stdexcept>

#include "conn_fixture.h"
#include "connector/conn_map.h"
#include "connector/conn_util.h"

namespace {

// What the recording steps saw, and the switches that steer what they answer. A test sets the
// switches before the call and reads the calls after it; the entries have the form "step:object
// type" and stand in the order the steps ran.
struct step_record {
  std::vector<std::string> calls;
  int result = 0;
  bool throw_next = false;
  // The handler's two options are 0 or 1 in these tests, so -1 shows that no step ran since the
  // record was last reset.
  char transactional = -1;
  char multi_key = -1;
  std::string verb_seen;
  // The steps dispatch the object's children, as Create and Update do.
  bool walk_children = false;
  // The step of this call (1 = the first) fails; 0: none.
  size_t fail_at = 0;
};
// The steps are lambdas without captures, so they reach the record through this file-level object.
// It outlives a single test and has to be reset before each case.
step_record rec;

// Notes the call first and only then throws, fails or walks the children. A failing step is
// therefore still listed, and a parent stands before its children in the calls.
int recording_step(const char* name, GenBOHandler& h, BusinessObject& bo) {
  rec.calls.push_back(std::string(name) + ":" + bo.getName());
  rec.transactional = h.transactional;
  rec.multi_key = h.multiKeyRetrieve;
  rec.verb_seen = bo.getVerb();
  // The switch is cleared before the throw, so just one call throws and a later request in the
  // same test would run normally.
  if (rec.throw_next) {
    rec.throw_next = false;
    throw std::runtime_error("step failed");
  }
  // The call is already in the list, so its size is the number of this call counted from 1. With
  // fail_at at 0 the two can't be equal, which is what makes 0 mean none.
  if (rec.calls.size() == rec.fail_at) return -1;
  // The children come back to this function through the same step table, so the walk goes down the
  // whole tree. A -1 from below is handed up as this step's own result.
  if (rec.walk_children && h.doSubObjects(bo) == -1) return -1;
  return rec.result;
}

// The entries are matched by position, so their order has to follow the members of
// conn_ty_verb_steps. There is no entry for deletion: a Delete request arrives at the update step.
const conn_ty_verb_steps recording_steps = {
    [](GenBOHandler& h, BusinessObject& bo) { return recording_step("create", h, bo); },
    [](GenBOHandler& h, BusinessObject& bo) { return recording_step("update", h, bo); },
    [](GenBOHandler& h, BusinessObject& bo) { return recording_step("retrieve", h, bo); },
    [](GenBOHandler& h, BusinessObject& bo) { return recording_step("retrieve_all", h, bo); },
    [](GenBOHandler& h, BusinessObject& bo) { return recording_step("retrieve_by_content", h, bo); },
};

// Gives each test a connected handler whose verb steps only record, so the results come from the
// handler's own dispatch, commit and release.
class conn_handler_test : public conn_test {
 protected:
  void SetUp() override {
    conn_test::SetUp();
    // Drops what the previous test left in the shared record, including a switch such as
    // throw_next that was set but not used up.
    rec = step_record{};
    connect();
    h = handler();
    h->verbSteps = recording_steps;
    // T_Child is the type the child attributes of the later tests name. T_Order has one KEY
    // attribute, Id, which the warnings after a commit print as "Id=12".
    conn_define("T_Child", "", {{"Cid", "child:id"}, {"Last", "child:x"}});
    conn_define("T_Order", "",
                {{"Id", "ord:objid", BOAttrType::KEY},
                 {"Name", "ord:name"},
                 {"Last", "ord:last"}});
  }
  // Runs a full request through doVerbFor and hands back its answer; the status descriptor is
  // dropped. Tests that call doSubObjects or doSubVerbFor directly skip the connection check, the
  // state and the commit around it.
  int request(BusinessObject& bo) {
    ReturnStatusDescriptor status;
    return h->doVerbFor(bo, &status);
  }
  GenBOHandler* h = nullptr;
};

// step_result is what the step gives back, expected what the request answers. The two differ for
// writes: a step's 0 becomes 1 once the commit went through.
struct dispatch_case {
  const char* verb;
  int step_result;
  const char* step;  // null: no step runs
  int expected;
  bool commits;
};

TEST_F(conn_handler_test, every_verb_reaches_its_step) {
  // Writes commit and answer 1, a failed write answers -1 without a commit, and reads hand on the
  // step's own result, so RetrieveAll with 0 answers 0. Verb names are matched by exact case:
  // "create" runs no step, just as an unknown verb does.
  const dispatch_case cases[] = {
      {"Create", 0, "create", 1, true},
      {"Update", 0, "update", 1, true},
      {"Delete", 0, "update", 1, true},
      {"CASE_CLOSED", 0, "update", 1, true},
      {"Create", -1, "create", -1, false},
      {"Retrieve", 1, "retrieve", 1, false},
      {"Exist", 1, "retrieve", 1, false},
      {"RetrieveAll", 0, "retrieve_all", 0, false},
      {"RetrieveByContent", -1, "retrieve_by_content", -1, false},
      {"create", 0, nullptr, -1, false},
      {"Dance", 0, nullptr, -1, false},
  };
  // Every verb sees both object-level options.
  BusObjSpec::find("T_Order")->setAppText("MultiKeyRetrieve=True:Transactionality=Partial");
  for (const dispatch_case& c : cases) {
    SCOPED_TRACE(c.verb);
    // The counts of state calls below are exact, so the calls of the previous row have to be
    // forgotten first.
    cpi_double::reset();
    KlJournal::clear();
    rec = step_record{};
    rec.result = c.step_result;
    BusinessObject bo("T_Order");
    bo.setVerb(c.verb);
    EXPECT_EQ(request(bo), c.expected);
    EXPECT_EQ(rec.calls, c.step ? std::vector<std::string>{std::string(c.step) + ":T_Order"}
                                : std::vector<std::string>{});
    // With no step run the two fields still hold their -1, so they can only be compared when a
    // step is expected.
    if (c.step) {
      EXPECT_EQ(rec.transactional, 0);
      EXPECT_EQ(rec.multi_key, 1);
    }
    EXPECT_EQ(cpi_double::count_of("cpi_state_commit"), c.commits ? 1 : 0);
    // One state is created even for an unknown verb, because the state comes before the dispatch.
    // It has to be released on that path too, hence no open states in any row.
    EXPECT_EQ(cpi_double::count_of("cpi_state_create"), 1);
    EXPECT_EQ(cpi_double::open_states(), 0);
    if (!c.step) {
      EXPECT_EQ(logs(), std::vector<std::string>{std::string("2 20027: ") + c.verb});
    }
  }
}

TEST_F(conn_handler_test, the_app_verb_comes_before_the_verb) {
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  // With both set, the app verb decides: the object says Retrieve, yet the retrieve_all step runs.
  bo.setAppVerb("RetrieveAll");
  request(bo);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"retrieve_all:T_Order"});
}

// An app verb that asks for a read never decides what a write does: on a
// request that writes, and on each of its children and grandchildren, it
// counts as none (a child without a verb takes its parent's). Every other
// app verb decides as before.
TEST_F(conn_handler_test, a_read_app_verb_never_decides_a_write) {
  // Three levels, so that the rule is checked on a grandchild as well: T_Top holds one T_Mid,
  // which holds two T_Child.
  conn_define("T_Mid", "", {{"Mid", "mid:id"}, {"Kids", "", BOAttrType::MULTIPLE, "T_Child"}, {"Last", "mid:x"}});
  conn_define("T_Top", "", {{"Top", "top:id"}, {"Mids", "", BOAttrType::MULTIPLE, "T_Mid"}, {"Last", "top:x"}});
  struct app_verb_case {
    const char* verb;
    const char* app_verb;  // of the request and of every child
    std::vector<std::string> steps;
  };
  // Parents come before their children: the top, its one middle object, then the two leaves, four
  // steps in all.
  const std::vector<std::string> updates = {"update:T_Top", "update:T_Mid", "update:T_Child", "update:T_Child"};
  // An app verb that writes still wins, even over a read: Retrieve with Update runs updates, and
  // Update with Create runs creates. Only the reading app verbs drop out, and only when the
  // request's verb writes; Retrieve with RetrieveAll stays retrieve_all at each level.
  const app_verb_case cases[] = {
      {"Update", "RetrieveAll", updates},
      {"Update", "Retrieve", updates},
      {"Update", "Exist", updates},
      {"Delete", "RetrieveByContent", {"update:T_Top"}},  // the children of a Delete are left alone
      {"CASE_CLOSED", "RetrieveAll", updates},
      {"Create", "RetrieveAll", {"create:T_Top", "create:T_Mid", "create:T_Child", "create:T_Child"}},
      {"Retrieve", "Update", updates},
      {"Update", "Create", {"create:T_Top", "create:T_Mid", "create:T_Child", "create:T_Child"}},
      {"Update", nullptr, updates},
      {"Retrieve", "RetrieveAll",
       {"retrieve_all:T_Top", "retrieve_all:T_Mid", "retrieve_all:T_Child", "retrieve_all:T_Child"}},
  };
  for (const app_verb_case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " / " + (c.app_verb ? c.app_verb : "none"));
    rec = step_record{};
    rec.walk_children = true;
    // A step result of 1 lets reads and writes be checked alike: a read hands on the 1, and a
    // write answers 1 after its commit.
    rec.result = 1;
    KlJournal::clear();
    BusinessObject top("T_Top");
    // Only the top object gets a verb. The middle and leaf objects carry at most an app verb, so
    // once that counts as none they have nothing but the parent's verb to go by.
    top.setVerb(c.verb);
    if (c.app_verb) top.setAppVerb(c.app_verb);
    BusinessObject* mid = top.makeNewAttrObject("Mids");
    top.setAttrValue("Mids", mid, BOAttrType::OBJECT);
    for (int k = 0; k < 2; ++k) {
      BusinessObject* kid = mid->makeNewAttrObject("Kids");
      if (c.app_verb) kid->setAppVerb(c.app_verb);
      mid->setAttrValue("Kids", kid, BOAttrType::OBJECT);
    }
    if (c.app_verb) mid->setAppVerb(c.app_verb);
    EXPECT_EQ(request(top), 1);
    EXPECT_EQ(rec.calls, c.steps);
    // Passing over a reading app verb is no error and leaves no message.
    EXPECT_EQ(logs(), std::vector<std::string>{});
    // The app verbs the request carries are handed back as they came.
    if (c.app_verb) {
      EXPECT_STREQ(top.getAppVerb(), c.app_verb);
    }
  }
  // A read's children read again after a write request ended.
  rec = step_record{};
  BusinessObject child("T_Child");
  child.setAppVerb("RetrieveAll");
  // Called directly, outside a request, the child's own app verb counts in full. The step's
  // default result 0 comes back unchanged.
  EXPECT_EQ(h->doSubVerbFor(child), 0);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"retrieve_all:T_Child"});
}

TEST_F(conn_handler_test, deep_retrieval_runs_retrieve_all_under_its_verb) {
  // With this set, a plain Retrieve runs the retrieve_all step. The object itself carries
  // RetrieveAll while the step runs and has its own verb again when the request returns, so the
  // caller sees no change.
  h->deepRetrieve = 1;
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  request(bo);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"retrieve_all:T_Order"});
  EXPECT_EQ(rec.verb_seen, "RetrieveAll");
  EXPECT_STREQ(bo.getVerb(), "Retrieve");
}

struct option_case {
  const char* text;
  char transactional;
  char multi_key;
};

TEST_F(conn_handler_test, object_level_options) {
  // Without text a request is transactional (1) and not multi-key (0). Names and values match in
  // any case and ':' separates them; a blank does not, so the last row sets neither option. With a
  // third part after it, "Transactionality=Partial" in second place no longer counts, while the
  // first option still does.
  const option_case cases[] = {
      {"", 1, 0},
      {"Transactionality=Partial", 0, 0},
      {"transactionality=partial", 0, 0},
      {"MultiKeyRetrieve=True", 1, 1},
      {"MultiKeyRetrieve=True:Transactionality=Partial", 0, 1},
      {"Other:multikeyretrieve=TRUE", 1, 1},
      {"MultiKeyRetrieve=True:Transactionality=Partial:more", 1, 1},
      {"Transactionality=Partial MultiKeyRetrieve=True", 1, 0},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.text);
    // One handler serves all rows, so the options have to be worked out anew per request: the
    // third row turns transactional off and the fourth expects it on again.
    BusObjSpec::find("T_Order")->setAppText(c.text);
    BusinessObject bo("T_Order");
    bo.setVerb("Retrieve");
    request(bo);
    EXPECT_EQ(rec.transactional, c.transactional);
    EXPECT_EQ(rec.multi_key, c.multi_key);
  }
}

TEST_F(conn_handler_test, a_lost_connection_answers_minus_two_without_counting) {
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  // Two ways to be without a connection: here there is no connection id, and below the id is there
  // again but the ping fails. Both answer -2 rather than the -1 of a failed request.
  globals->connectionId = 0;
  EXPECT_EQ(request(bo), -2);
  cpi_double::set_ping(1);
  connect();
  EXPECT_EQ(request(bo), -2);
  // The check comes before the counting and before the state, so neither refused request moves the
  // counter or creates a state.
  EXPECT_EQ(h->requestCounter, 0);
  EXPECT_EQ(cpi_double::count_of("cpi_state_create"), 0);
  EXPECT_TRUE(rec.calls.empty());
  // A warning and the lost connection naming the connector (never an empty
  // name), each time.
  const std::vector<std::string> expected = {"3 Returning BON_APPRESPONSETIMEOUT.", "1 20018: OrbisanConnector",
                                             "3 Returning BON_APPRESPONSETIMEOUT.", "1 20018: OrbisanConnector"};
  EXPECT_EQ(logs(), expected);
}

TEST_F(conn_handler_test, a_failed_state_creation_answers_minus_one) {
  cpi_double::fail("cpi_state_create", 0x2c00004);
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  EXPECT_EQ(request(bo), -1);
  // Unlike a lost connection, this request is counted: the counter goes up before the state is
  // created, and the step is not reached.
  EXPECT_EQ(h->requestCounter, 1);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_NE(file_text(dir / "orbisan.err").find("0x2c00004"), std::string::npos);
}

TEST_F(conn_handler_test, a_failed_release_answers_minus_one) {
  // The state is released through cpi_state_rollback on success as well, so failing that call is
  // how a failed release is brought about.
  cpi_double::fail("cpi_state_rollback", 0x2c00002);
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  // The step itself succeeds, so the -1 can only come from the release. Nothing was committed for
  // this read, which is why the failure may be the answer here.
  rec.result = 1;
  EXPECT_EQ(request(bo), -1);
  EXPECT_NE(file_text(dir / "orbisan.err").find("0x2c00002"), std::string::npos);
}

// Once the commit went through, the request answers its success: a broker
// retries a -1, and would write a Create twice. What failed after the
// commit (the release of the state, what the commit left on the alert
// stack) is a WARNING naming the request.
TEST_F(conn_handler_test, a_failure_after_the_commit_answers_the_success_with_a_warning) {
  struct after_case {
    const char* what;
    const char* verb;
    std::function<void()> inject;
    int expected;
    std::vector<std::string> logged;
  };
  // In the third row the commit succeeds but leaves an alert, which is reported like a failed
  // release: still 1, with one warning. In the last row the commit itself fails, so the answer is
  // -1 and the log names the commit's cause alone, without a second line for the release.
  const after_case cases[] = {
      {"a failed release after a Create", "Create", [] { cpi_double::fail("cpi_state_rollback", 0x2c00002); }, 1,
       {"3 22130: T_Order; Create; Id=12; Injected failure 0x2c00002 of cpi_state_rollback."}},
      {"a failed release after an Update", "Update", [] { cpi_double::fail("cpi_state_rollback", 0x2c00002); }, 1,
       {"3 22130: T_Order; Update; Id=12; Injected failure 0x2c00002 of cpi_state_rollback."}},
      {"an alert the commit left", "Update",
       [] {
         cpi_double::before("cpi_state_commit", 1,
                            [] { cpi_double::alerts().push_back("Saved relations not cached (0x100003)"); });
       },
       1, {"3 22130: T_Order; Update; Id=12; Saved relations not cached (0x100003)"}},
      {"a failed commit, then a failed release", "Update",
       [] {
         cpi_double::fail("cpi_state_commit", 0x2000003);
         cpi_double::fail("cpi_state_rollback", 0x2c00002);
       },
       -1, {"2 22012: T_Order; Injected failure 0x2000003 of cpi_state_commit."}},
  };
  for (const after_case& c : cases) {
    SCOPED_TRACE(c.what);
    cpi_double::reset();
    KlJournal::clear();
    rec = step_record{};
    // The failure has to be set up after the reset of the double, which would otherwise wipe it.
    c.inject();
    BusinessObject bo("T_Order");
    bo.setVerb(c.verb);
    bo.setAttrValue("Id", const_cast<char*>("12"), BOAttrType::STRING);
    testing::internal::CaptureStdout();
    EXPECT_EQ(request(bo), c.expected);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(logs(), c.logged);
    // The commit is tried once per request, also when it fails; a second try could write twice.
    EXPECT_EQ(cpi_double::count_of("cpi_state_commit"), 1);
  }
  EXPECT_NE(file_text(dir / "orbisan.err").find("0x2c00002"), std::string::npos);
}

TEST_F(conn_handler_test, a_failed_commit_is_logged_and_fails_the_request) {
  cpi_double::fail("cpi_state_commit", 0x2000003);
  BusinessObject bo("T_Order");
  bo.setVerb("Update");
  testing::internal::CaptureStdout();
  EXPECT_EQ(request(bo), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Injected failure 0x2000003"), std::string::npos);
  // The commit's cause is in the message; the whole stack was printed and
  // went to the error log.
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22012: T_Order; Injected failure 0x2000003 of cpi_state_commit."});
  EXPECT_NE(file_text(dir / "orbisan.err").find("Injected failure 0x2000003"), std::string::npos);
  // A failed commit must still give its state back.
  EXPECT_EQ(cpi_double::open_states(), 0);
}

TEST_F(conn_handler_test, the_restart_count_sets_the_restart_flag_whatever_the_result) {
  h->restartCount = 3;
  BusinessObject bo("T_Order");
  // The verb is unknown, so each of these requests fails; they count all the same. The flag goes
  // up with the third request, as restartCount is 3, and the fourth leaves it up.
  bo.setVerb("Nonsense");
  request(bo);
  request(bo);
  EXPECT_FALSE(globals->restartWanted);
  request(bo);
  EXPECT_TRUE(globals->restartWanted);
  request(bo);
  EXPECT_TRUE(globals->restartWanted);
}

TEST_F(conn_handler_test, an_exception_releases_the_state_and_answers_minus_one) {
  KlProperties::set("AgentTraceLevel", "1");
  globals->generateTraceMsg(0, KzMsgFormat::ORB_INFO, nullptr, 0);  // reads the trace level
  rec.throw_next = true;
  BusinessObject bo("T_Order");
  bo.setVerb("Create");
  bo.setAttrValue("Name", const_cast<char*>("Bolt"), BOAttrType::STRING);
  // The map makes itself the object's context and is not deleted here: the request deletes it,
  // also when a step throws, as the empty context at the end shows.
  new Map(&bo);
  testing::internal::CaptureStdout();
  EXPECT_EQ(request(bo), -1);
  std::string out = testing::internal::GetCapturedStdout();
  // The object that was being handled is printed with its verb and its set attributes, so the
  // failing request can be seen from the output.
  EXPECT_NE(out.find("T_Order (verb Create)\n"), std::string::npos);
  EXPECT_NE(out.find("Name = Bolt\n"), std::string::npos);
  EXPECT_EQ(logs(), std::vector<std::string>{"4 22010: Create; T_Order"});
  EXPECT_EQ(cpi_double::count_of("cpi_state_rollback"), 1);
  EXPECT_EQ(cpi_double::open_states(), 0);
  EXPECT_EQ(bo.getContext(), nullptr);
}

TEST_F(conn_handler_test, an_invalid_create_fails_before_its_step) {
  // Must is a REQUIRED attribute that is left without a value, so the check before a Create
  // refuses the object and names the attribute.
  conn_define("T_Req", "", {{"Must", "x:y", BOAttrType::REQUIRED}, {"Last", "x:z"}});
  BusinessObject bo("T_Req");
  bo.setVerb("Create");
  EXPECT_EQ(request(bo), -1);
  EXPECT_TRUE(rec.calls.empty());
  // Said at any trace level, naming what is left out.
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22137: T_Req; Create; Must"});
  EXPECT_EQ(cpi_double::open_states(), 0);
  // The same object passes once the value is there, so the refusal leaves nothing behind that
  // would block a second try.
  bo.setAttrValue("Must", const_cast<char*>("v"), BOAttrType::STRING);
  EXPECT_EQ(request(bo), 1);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"create:T_Req"});
}

TEST_F(conn_handler_test, requests_are_traced_at_level_five) {
  KlProperties::set("AgentTraceLevel", "5");
  globals->generateTraceMsg(0, KzMsgFormat::ORB_INFO, nullptr, 0);
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  new Map(&bo);
  request(bo);
  const std::vector<std::string> expected = {"5 20053: T_Order; Retrieve",
                                             "5 20060: T_Order; Retrieve", "5 22108: T_Order"};
  EXPECT_EQ(traces(), expected);

  KlJournal::clear();
  KlProperties::set("AgentTraceLevel", "0");
  // The level is read through this call, so it has to follow the change of the property; the
  // request after it then traces nothing.
  globals->generateTraceMsg(0, KzMsgFormat::ORB_INFO, nullptr, 0);
  request(bo);
  EXPECT_TRUE(traces().empty());
}

TEST_F(conn_handler_test, the_handlers_messages_follow_the_argument_limit) {
  globals->traceLevel = 4;
  // An argument of 449 characters goes in whole. One of 450 is cut to its first 446 characters
  // plus "...", which is 449 again, and its full value goes to the trace instead.
  std::string a(449, 'a');
  EXPECT_EQ(std::string(h->generateTraceMsg(7, KzMsgFormat::ORB_INFO, nullptr, 1, a.c_str())),
            "7: " + a);
  EXPECT_TRUE(traces().empty());
  std::string b(450, 'b');
  EXPECT_EQ(std::string(h->generateTraceMsg(7, KzMsgFormat::ORB_INFO, nullptr, 1, b.c_str())),
            "7: " + std::string(446, 'b') + "...");
  const std::vector<std::string> expected = {"4 Argument length(s) exceeded limit of generateMsg",
                                             "4 Value of argument 1: " + b};
  EXPECT_EQ(traces(), expected);
  // At level 0 a warning gives an empty text, while a fatal message is still built.
  globals->traceLevel = 0;
  EXPECT_STREQ(h->generateTraceMsg(7, KzMsgFormat::ORB_WARNING, nullptr, 1, "x"), "");
  EXPECT_STREQ(h->generateTraceMsg(7, KzMsgFormat::ORB_FATAL, nullptr, 1, "x"), "7: x");
}

TEST_F(conn_handler_test, memory_refresh_collects_every_interval) {
  // With an interval of 2 the first request collects nothing and the second collects once,
  // bringing recordCount back to 0. An interval of 0 turns collecting off, so the count stays at
  // 1.
  h->memoryRefreshInterval = 2;
  BusinessObject bo("T_Order");
  bo.setVerb("Retrieve");
  request(bo);
  EXPECT_EQ(gcStandInCollections(), 0);
  request(bo);
  EXPECT_EQ(gcStandInCollections(), 1);
  EXPECT_EQ(recordCount, 0);
  h->memoryRefreshInterval = 0;
  request(bo);
  EXPECT_EQ(gcStandInCollections(), 1);
}

TEST_F(conn_handler_test, retrieve_by_content_may_run_a_subsequent_retrieve) {
  // True adds a retrieve_all after the content step, false adds a plain retrieve, and a text
  // without the option adds nothing. The name matches in any case.
  struct { const char* text; std::vector<std::string> steps; } cases[] = {
      {"SubsequentRetrieve=True", {"retrieve_by_content:T_Order", "retrieve_all:T_Order"}},
      {"subsequentretrieve=false", {"retrieve_by_content:T_Order", "retrieve:T_Order"}},
      {"Other", {"retrieve_by_content:T_Order"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    rec = step_record{};
    cpi_double::reset();
    BusObjSpec::find("T_Order")->setVerbAppText("RetrieveByContent", c.text);
    BusinessObject bo("T_Order");
    bo.setVerb("RetrieveByContent");
    rec.result = 1;
    EXPECT_EQ(request(bo), 1);
    EXPECT_EQ(rec.calls, c.steps);
    // Each step runs in a state of its own, so a request with a subsequent retrieve creates two,
    // and both are released.
    EXPECT_EQ(cpi_double::count_of("cpi_state_create"), static_cast<int>(c.steps.size()));
    EXPECT_EQ(cpi_double::open_states(), 0);
  }
}

TEST_F(conn_handler_test, children_take_their_parents_verb) {
  conn_define("T_Parent", "",
              {{"One", "", 0, "T_Child"},
               {"Many", "", BOAttrType::MULTIPLE, "T_Child"},
               {"Skipped", "", 0, "T_Child"},
               {"LastChild", "", 0, "T_Child"}});
  BusinessObject parent("T_Parent");
  parent.setVerb("Update");
  parent.setAttrValue("One", parent.makeNewAttrObject("One"), BOAttrType::OBJECT);
  for (int k = 0; k < 2; ++k)
    parent.setAttrValue("Many", parent.makeNewAttrObject("Many"), BOAttrType::OBJECT);
  parent.setAttrValue("LastChild", parent.makeNewAttrObject("LastChild"), BOAttrType::OBJECT);
  EXPECT_EQ(h->doSubObjects(parent), 0);
  // Three calls: One and the two of Many. Skipped holds no child, and LastChild is set but not
  // dispatched, because doSubObjects leaves out a type's last attribute. That is why the parent
  // types of the other dispatch tests end in a plain Last.
  EXPECT_EQ(rec.calls, std::vector<std::string>(3, "update:T_Child"));
  auto* one = static_cast<BusinessObject*>(parent.getAttrValue("One"));
  // The verb reaches a child as its app verb, which stays on the child after the walk.
  EXPECT_STREQ(one->getAppVerb(), "Update");

  rec = step_record{};
  rec.result = -1;
  EXPECT_EQ(h->doSubObjects(parent), -1);
  // The first failing child ends the walk, so its siblings are not touched.
  EXPECT_EQ(rec.calls.size(), 1u);
}

// A failed child of a container is named by its place among its siblings.
TEST_F(conn_handler_test, a_failed_child_of_a_container_is_named_by_its_place) {
  conn_define("T_Many", "", {{"Kids", "", BOAttrType::MULTIPLE, "T_Child"}, {"Last", "many:x"}});
  BusinessObject parent("T_Many");
  parent.setVerb("Update");
  for (int k = 0; k < 20; ++k)
    parent.setAttrValue("Kids", parent.makeNewAttrObject("Kids"), BOAttrType::OBJECT);
  rec.result = 1;
  // The eighteenth call fails, which is the child with index 17: the message counts places from 0
  // and gives the number of siblings, "17; 20". The last two children are not run.
  rec.fail_at = 18;
  EXPECT_EQ(h->doSubObjects(parent), -1);
  EXPECT_EQ(rec.calls.size(), 18u);
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22131: T_Many; Kids; 17; 20"});
}

TEST_F(conn_handler_test, child_verbs) {
  // A child's result comes back as it is, so 5 stays 5 and is not turned into 1 as for a whole
  // request. Delete runs no step and answers 0. Exist, a read at the top, is an unknown verb for a
  // child: it is logged, yet also answers 0.
  struct { const char* verb; const char* step; int result; } cases[] = {
      {"Create", "create", 5},         {"Update", "update", 5},
      {"CASE_CLOSED", "update", 5},    {"Retrieve", "retrieve", 5},
      {"RetrieveAll", "retrieve_all", 5},
      {"RetrieveByContent", "retrieve_by_content", 5},
      {"Delete", nullptr, 0},          {"Exist", nullptr, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.verb);
    rec = step_record{};
    rec.result = 5;
    KlJournal::clear();
    BusinessObject child("T_Child");
    child.setVerb(c.verb);
    EXPECT_EQ(h->doSubVerbFor(child), c.result);
    EXPECT_EQ(rec.calls.size(), c.step ? 1u : 0u);
    if (c.step) {
      EXPECT_EQ(rec.calls[0], std::string(c.step) + ":T_Child");
    }
    if (std::string(c.verb) == "Exist") {
      EXPECT_EQ(logs(), std::vector<std::string>{"2 20027: Exist"});
    }
  }
}

TEST_F(conn_handler_test, maps_of_the_whole_tree_are_deleted) {
  conn_define("T_Tree", "",
              {{"One", "", 0, "T_Child"}, {"Many", "", BOAttrType::MULTIPLE, "T_Child"}});
  BusinessObject root("T_Tree");
  BusinessObject* one = root.makeNewAttrObject("One");
  root.setAttrValue("One", one, BOAttrType::OBJECT);
  BusinessObject* many = root.makeNewAttrObject("Many");
  root.setAttrValue("Many", many, BOAttrType::OBJECT);
  // The maps are created with new and handed over to their objects; PrivateDeleteMaps deletes them
  // and clears the contexts, so nothing here may delete them again.
  new Map(&root);
  new Map(one);
  new Map(many);
  h->PrivateDeleteMaps(root);
  EXPECT_EQ(root.getContext(), nullptr);
  EXPECT_EQ(one->getContext(), nullptr);
  // Many is the type's last attribute, so this walk, unlike that of doSubObjects, must take in the
  // last one too.
  EXPECT_EQ(many->getContext(), nullptr);
}


}  // namespace
