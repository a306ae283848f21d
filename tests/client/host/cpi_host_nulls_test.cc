// Every exported cpi_* call with a null in each of its pointer arguments, on
// a live session through liborbisan.so: each call runs in a child process
// (fork) and must answer with a status, never die of a signal. A refused
// null names its parameter (number and name) on top of the alert stack; a
// null that has a meaning (an optional output, no stream, no state) is
// taken in it. The table lists every exported cpi_* call (tests/lib/
// orb_exports.txt): a new export without a row fails.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "client/cpi_main.h"
#include "client/cpi_obj_take.h"
#include "client/host/host_session.h"
#include "core/cmn/cmn_dec_rec.h"

namespace {

using host::Session;

// Statuses the rows expect. Most refusals answer kBadParameter through refused(); the others
// belong to calls with a text of their own: kBadParams to cpi_obj_copy's second argument,
// kNullInput to the login calls, kBadObjid to cpi_utl_objid_check and kNullState to
// cpi_state_get_dbid.
constexpr long kBadParams = 0x2c00000;
constexpr long kSessionExists = 0x2c00005;
constexpr long kBadParameter = 0x2c00009;
constexpr long kNullInput = 0x2c0000c;
constexpr long kBadObjid = 0x2c0000e;
constexpr long kNullState = 0x2c0001c;
constexpr long kTicketType = 40;
// As an expected code this switches the status check off in sweep. Some row lambdas also return a
// plain -1, but as the child's answer, where it is compared and fails the row.
constexpr long kNoAlert = -1;  // outcome::code of a row whose status is not compared

// Builds the alert text for a refused argument, so param(3, "obj") gives "Parameter number '3',
// 'obj' is invalid." and a newline. The newline belongs to the expected text because sweep
// compares the whole string for equality.
std::string param(long n, const char* name) {
  return "Parameter number '" + std::to_string(n) + "', '" + name + "' is invalid.\n";
}

// What one row expects: a status and, when not empty, the top alert's text.
struct outcome {
  long code;
  // Empty means the text is not compared. It does not mean that the alert stack must be empty.
  std::string alert;
};

// The number given here is the one printed in the alert, which for some calls differs from the
// position of the null in the signature.
outcome refused(long n, const char* name) { return {kBadParameter, param(n, name)}; }
// Checks the status alone. A row that accepts a null may still leave alerts behind without
// failing, as the rows that push alerts do.
outcome answered(long code = 0) { return {code, ""}; }

// One exported call with a null in one position (0: the call takes no
// pointer and is only listed); `how` says how the null is taken.
struct null_row {
  // Must be spelled exactly as in the export list, since TheTablesCoverEveryExportedCall compares
  // the two as strings.
  const char* function;
  // Counted from 1 in the call's signature and used in the trace text only. It can differ from the
  // number in the expected alert: a null fourth argument of cpi_obj_create is reported as
  // parameter 3.
  int position;
  const char* how;
  // Left empty, by a nullptr in the row, for calls that take no pointer. sweep tests for that and
  // skips the row, which then counts for the coverage test alone.
  std::function<long()> call;
  outcome expected;
};

// What a child reported: its status and top alert, or the signal it died of.
struct child_report {
  // True only if the child ended with exit code 0 and at least a whole status came through the
  // pipe. While it is false, status and alert hold just their defaults.
  bool exited = false;
  int signal = 0;
  long status = 0;
  std::string alert;
};

// Forks, makes the call in the child and brings the result back through a pipe. Fork gives the
// child a copy of the parent's memory, so whatever the call writes to the fixture's members or to
// the library's own data is lost when the child ends, and the next row starts from the same state.
// The database connection is shared, though, so the parent waits for each child to end before
// another one is started.
child_report run_in_child(const std::function<long()>& call) {
  child_report r;
  int fds[2];
  // A failed pipe returns the default report. Its exited is false, so sweep fails the row instead
  // of taking the zero status for an answer.
  if (pipe(fds) != 0) return r;
  // Flushes the open output streams before the fork. Text still buffered would otherwise be copied
  // into the child and could be printed twice once something there flushes it.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The child inherits the alert stack built up by the parent. Clearing it first means that a
    // top alert read after the call was put there by the call.
    cpi_alert_clear();
    const long st = call();
    // The alert has to be read here, since the child's stack never reaches the parent. The
    // argument 1 asks for the top alert alone; the rows of cpi_alert_print use 0 for all of them.
    const std::string alert = host::captured([](std::FILE* f) { cpi_alert_print(f, 1); });
    // The status goes first as raw bytes and the text follows with no separator. Both ends are the
    // same program, so they agree on the size and layout of a long. A short or failed write turns
    // into exit code 3, and the parent then ignores what arrived.
    const bool written = write(fds[1], &st, sizeof st) == static_cast<ssize_t>(sizeof st) &&
                         write(fds[1], alert.data(), alert.size()) == static_cast<ssize_t>(alert.size());
    _exit(written ? 0 : 3);  // no exit handlers: the session's connection stays the parent's
  }
  // The parent must drop its own copy of the write end. Otherwise the read loop below would never
  // see the end of the pipe, even after the child has gone, and the test would hang.
  close(fds[1]);
  std::string bytes;
  char buf[512];
  // Reads to the end of the pipe before waiting for the child. In the opposite order, a child
  // whose alert is larger than the pipe can hold would block in write while the parent blocks in
  // waitpid.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int wstatus = 0;
  // The test for a failed fork has to come first: its pid is -1, which waitpid would take to mean
  // any child. The read loop has already ended by then, because no process holds the write end.
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return r;
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  // A child that dies halfway may leave part of a report in the pipe, so the exit code and the
  // length are both checked before the bytes are used.
  r.exited = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && bytes.size() >= sizeof r.status;
  if (r.exited) {
    // Splits the report the way the child wrote it. With an 8-byte long, the refusal of parameter
    // 3, 'obj', is 48 bytes: 8 of status and 40 of text. The bytes are copied into the status, as
    // the string's buffer need not be aligned for reading a long directly.
    bytes.copy(reinterpret_cast<char*>(&r.status), sizeof r.status);
    r.alert = bytes.substr(sizeof r.status);
  }
  return r;
}

// The exported cpi_* calls as the export list names them.
std::set<std::string> exported_cpi_calls() {
  // A file that cannot be opened raises no error here. The loop finds no line and the result is an
  // empty set, which the caller has to check for.
  std::ifstream in(std::string(ORBISAN_SOURCE_DIR) + "/tests/lib/orb_exports.txt");
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("cpi_", 0) == 0 && line.find('(') == std::string::npos) names.insert(line);
  return names;
}

long field_proc(void*, long, long, void*, const char*, void*, long, long*) { return 0; }
long obj_proc(void*, long, long, void*, long*) { return 0; }
long state_callback() { return 0; }

// Opens a live session per test and prepares real arguments, so that in a row the null under test
// meets otherwise usable values. The members are filled in by SetUp and then read by the rows,
// mostly inside forked children.
class ClientNullsOnMariaDb : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    // A fatal assertion in the base SetUp leaves only that function. Without this check the code
    // below would go on to create objects without a working session.
    if (HasFatalFailure()) return;
    state_ = new_state();
    // Both objects are created in state_, which is rolled back in TearDown. The one commit in the
    // tables is given state 0, so these objects are never committed from here.
    ticket_ = create(state_, "ticket");
    tag_ = create(state_, "tag");
    stream_ = std::tmpfile();
    ASSERT_NE(stream_, nullptr);
    // Searches without a state and fills result_ as well as the list of handles. The rows read
    // found_[0] and query result_, so the database must hold at least one ticket, which the next
    // assertion makes sure of.
    found_ = find(0, "ticket", {}, &result_);
    ASSERT_FALSE(found_.empty());
    // Sets the message mode from a value-initialized option before any child is forked, so the
    // rows of a test share one setting. The alert texts they expect are compared exactly.
    cpi_ty_opt_value quiet{};
    ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_MSG_MODE, &quiet), 0) << alerts();
    // The map is initialized first and narrowed afterwards to tickets with the title given in
    // none_. It keeps the address of that member and not a copy, so none_ must live as long as the
    // map is used.
    cpi_qry_trav_map_init(1, &map_);
    map_.type_name = "ticket";
    map_.cond_count = 1;
    map_.conds = &none_;
  }
  // Each release is guarded because SetUp may have stopped halfway, and because one test frees the
  // result and rolls back the state itself, then resets the members. The result and the state go
  // before the base class ends the session.
  void TearDown() override {
    if (result_ != nullptr) cpi_qry_free_results(result_);
    if (stream_ != nullptr) std::fclose(stream_);
    if (state_ != 0) cpi_state_rollback(state_);
    Session::TearDown();
  }

  // Runs the rows one by one and reports failures without stopping, so one bad call does not hide
  // the rows after it. The trace adds the function, the position and the meaning of the null to
  // each failure message.
  void sweep(const std::vector<null_row>& rows) {
    for (const null_row& r : rows) {
      if (!r.call) continue;
      SCOPED_TRACE(std::string(r.function) + " with null argument " + std::to_string(r.position) + " (" + r.how + ")");
      const child_report got = run_in_child(r.call);
      EXPECT_EQ(got.signal, 0) << "killed by signal " << got.signal;
      EXPECT_TRUE(got.exited) << "the child did not report";
      // Without a report, the status is the default 0 and would pass for a correct answer in each
      // row that expects 0. The comparisons are therefore left out; the failure has been recorded
      // just above.
      if (!got.exited) continue;
      // The row of cpi_sess_revert_user expects kNoAlert: it has to come back and report, with
      // whatever status.
      if (r.expected.code != kNoAlert) {
        EXPECT_EQ(got.status, r.expected.code) << got.alert;
      }
      // Applies to rows with a text, whatever their status. One row of cpi_alert_push expects
      // status 0 together with a text, because pushing an alert succeeds.
      if (!r.expected.alert.empty()) {
        EXPECT_EQ(got.alert, r.expected.alert);
      }
    }
  }

  // The rows are called after the function that makes them has returned:
  // their calls take its locals by value, and the fixture's members through
  // this, never a local by reference.
  std::vector<null_row> object_rows();
  std::vector<null_row> field_rows();
  std::vector<null_row> state_and_relation_rows();
  std::vector<null_row> query_rows();
  std::vector<null_row> session_rows();
  std::vector<null_row> alert_and_utility_rows();

  long state_ = 0;
  void* ticket_ = nullptr;
  void* tag_ = nullptr;
  std::FILE* stream_ = nullptr;
  // Owned by the fixture and freed in TearDown. Query rows pass its address as their output, but
  // they do so in a child, so the parent's pointer still names the result from SetUp.
  cpi_ty_qry_result* result_ = nullptr;
  std::vector<void*> found_;
  cpi_ty_trav_map map_{};
  // The condition behind map_. It lets the accepted query rows run a real query while asking for a
  // title that is not expected to exist.
  cpi_ty_fcond none_{CPI_OP_EQUAL, "title", "no such ticket"};
  // An object id of the ticket type for calls that take an id instead of a handle. The
  // availability and business-hours rows use it too, although it is not made for them; they merely
  // compare two answers for the same id.
  cpi_ty_objid saved_{kTicketType, 1, 0};
  // The members from here on are shared output slots. Rows can reuse them freely, since each child
  // writes to its own copy and the parent's values stay as they were initialized.
  void* out_ = nullptr;
  void** out_ptrs_ = nullptr;
  long n_ = 0;
  long m_ = 0;
  // One slot, to match the count of 1 that the cpi_obj_first_numbers rows pass. A larger count
  // there would need a larger array.
  long numbers_[1] = {};
};

// Copies the state and the ticket handle into locals that the lambdas capture by value. The copies
// are taken when the table is built, so it must be built after SetUp and used before the state is
// rolled back.
std::vector<null_row> ClientNullsOnMariaDb::object_rows() {
  const long s = state_;
  void* const o = ticket_;
  // Expected alert numbers follow what the calls report, not the position column: cpi_obj_id and
  // cpi_obj_exists name their first argument as number 2. For cpi_obj_first_numbers, a null order
  // list is refused when one order is counted; the other rows pass the same null with a count of 0
  // and are refused for a different argument.
  return {
      {"cpi_obj_make", 1, "refused", [=, this] { return cpi_obj_make(nullptr, 0, &out_); }, refused(1, "obj_type")},
      {"cpi_obj_make", 3, "refused", [] { return cpi_obj_make("ticket", 0, nullptr); }, refused(3, "obj")},
      {"cpi_obj_free", 1, "nothing to free", [] { return cpi_obj_free(nullptr); }, answered()},
      {"cpi_obj_free_not_in_state", 1, "no state holds it",
       [] {
         // Needs an object that no state holds, so it makes one here instead of using ticket_,
         // which belongs to state_. If the making fails, its status is returned; it does not match
         // the expected refusal, so the row fails rather than passing by accident.
         void* local = nullptr;
         long st = cpi_obj_make("ticket", 0, &local);
         return st != 0 ? st : cpi_obj_free_not_in_state(0, local);
       },
       refused(1, "tstate")},
      {"cpi_obj_free_not_in_state", 2, "nothing to free", [s] { return cpi_obj_free_not_in_state(s, nullptr); },
       answered()},
      {"cpi_obj_add", 1, "refused", [o] { return cpi_obj_add(0, o, 0); }, refused(1, "tstate")},
      {"cpi_obj_add", 2, "refused", [s] { return cpi_obj_add(s, nullptr, 0); }, refused(2, "obj")},
      {"cpi_obj_update", 1, "refused", [o] { return cpi_obj_update(0, o, 1); }, refused(1, "tstate")},
      {"cpi_obj_update", 2, "refused", [s] { return cpi_obj_update(s, nullptr, 1); }, refused(2, "obj")},
      {"cpi_obj_create", 1, "refused",
       [=, this] { return cpi_obj_create(0, "ticket", 0, &out_); }, refused(1, "tstate")},
      {"cpi_obj_create", 2, "refused",
       [=, this] { return cpi_obj_create(s, nullptr, 0, &out_); }, refused(2, "obj_type")},
      {"cpi_obj_create", 4, "refused", [s] { return cpi_obj_create(s, "ticket", 0, nullptr); }, refused(3, "obj")},
      {"cpi_obj_delete", 1, "refused", [o] { return cpi_obj_delete(0, o, 2); }, refused(1, "tstate")},
      {"cpi_obj_delete", 2, "refused", [s] { return cpi_obj_delete(s, nullptr, 2); }, refused(2, "obj")},
      {"cpi_obj_remove", 1, "refused", [o] { return cpi_obj_remove(0, o); }, refused(1, "tstate")},
      {"cpi_obj_remove", 2, "refused", [s] { return cpi_obj_remove(s, nullptr); }, refused(2, "obj")},
      {"cpi_obj_set_modified", 1, "refused", [o] { return cpi_obj_set_modified(0, o); }, refused(1, "tstate")},
      {"cpi_obj_set_modified", 2, "refused", [s] { return cpi_obj_set_modified(s, nullptr); }, refused(2, "obj")},
      {"cpi_obj_find_byid", 1, "refused", [=, this] { return cpi_obj_find_byid(0, &saved_, 0, &out_); },
       refused(1, "tstate")},
      {"cpi_obj_find_byid", 2, "refused", [=, this] { return cpi_obj_find_byid(s, nullptr, 0, &out_); },
       refused(2, "objid")},
      {"cpi_obj_find_byid", 4, "refused", [=, this] { return cpi_obj_find_byid(s, &saved_, 0, nullptr); },
       refused(4, "obj")},
      {"cpi_obj_find_obj_hdl_in_state", 1, "refused", [=, this] { return cpi_obj_find_obj_hdl_in_state(0, o, 0, &n_); },
       refused(1, "tstate")},
      {"cpi_obj_find_obj_hdl_in_state", 2, "refused",
       [=, this] { return cpi_obj_find_obj_hdl_in_state(s, nullptr, 0, &n_); }, refused(2, "obj")},
      {"cpi_obj_find_obj_hdl_in_state", 4, "refused",
       [=] { return cpi_obj_find_obj_hdl_in_state(s, o, 0, nullptr); }, refused(4, "found")},
      {"cpi_obj_find_related_in_state", 1, "refused",
       [=, this] { return cpi_obj_find_related_in_state(0, o, "ticket2note", 0, &result_); }, refused(1, "tstate")},
      {"cpi_obj_find_related_in_state", 2, "refused",
       [=, this] { return cpi_obj_find_related_in_state(s, nullptr, "ticket2note", 0, &result_); }, refused(2, "obj")},
      {"cpi_obj_find_related_in_state", 3, "refused",
       [=, this] { return cpi_obj_find_related_in_state(s, o, nullptr, 0, &result_); }, refused(3, "relation_name")},
      {"cpi_obj_find_related_in_state", 5, "refused",
       [=] { return cpi_obj_find_related_in_state(s, o, "ticket2note", 0, nullptr); }, refused(5, "results_col")},
      {"cpi_obj_copy", 1, "refused", [=, this] { return cpi_obj_copy(nullptr, &out_, 0); }, refused(1, "obj")},
      {"cpi_obj_copy", 2, "refused", [o] { return cpi_obj_copy(o, nullptr, 0); },
       {kBadParams, "One or more parameters are not valid.\n"}},
      {"cpi_obj_id", 1, "refused", [] { return cpi_obj_id(nullptr, nullptr, nullptr, nullptr, nullptr); },
       refused(2, "obj")},
      {"cpi_obj_id", 2, "optional", [=, this] { return cpi_obj_id(o, nullptr, &n_, nullptr, &m_); }, answered()},
      {"cpi_obj_id", 3, "optional",
       [=] { return cpi_obj_id(o, nullptr, nullptr, nullptr, nullptr); }, answered()},
      {"cpi_obj_id", 4, "optional", [=, this] { return cpi_obj_id(o, nullptr, &n_, nullptr, nullptr); }, answered()},
      {"cpi_obj_id", 5, "optional", [=, this] { return cpi_obj_id(o, nullptr, &n_, nullptr, nullptr); }, answered()},
      {"cpi_obj_num_fields", 1, "refused",
       [=, this] { return cpi_obj_num_fields(nullptr, 0, &n_); }, refused(1, "obj")},
      {"cpi_obj_num_fields", 3, "refused", [o] { return cpi_obj_num_fields(o, 0, nullptr); },
       refused(3, "num_fields")},
      {"cpi_obj_exists", 1, "refused", [=, this] { return cpi_obj_exists(nullptr, 0, &n_); }, refused(2, "obj")},
      {"cpi_obj_exists", 3, "refused", [o] { return cpi_obj_exists(o, 0, nullptr); }, refused(3, "exists")},
      {"cpi_obj_dump", 1, "refused", [=, this] { return cpi_obj_dump(nullptr, stream_); }, refused(1, "obj")},
      {"cpi_obj_dump", 2, "the client's standard output", [o] { return cpi_obj_dump(o, nullptr); }, answered()},
      {"cpi_obj_typename", 0, "no pointer", nullptr, answered()},
      {"cpi_obj_get_obj_type", 1, "refused",
       [=, this] { return cpi_obj_get_obj_type(nullptr, &n_); }, refused(1, "obj")},
      {"cpi_obj_get_obj_type", 2, "refused", [o] { return cpi_obj_get_obj_type(o, nullptr); },
       refused(2, "type_id")},
      {"cpi_obj_get_field_length", 1, "refused", [=, this] { return cpi_obj_get_field_length(nullptr, "title", &n_); },
       refused(1, "obj_type")},
      {"cpi_obj_get_field_length", 2, "refused", [=, this] { return cpi_obj_get_field_length("ticket", nullptr, &n_); },
       refused(2, "field_name")},
      {"cpi_obj_get_field_length", 3, "refused", [] { return cpi_obj_get_field_length("ticket", "title", nullptr); },
       refused(3, "length")},
      {"cpi_obj_allocate", 1, "refused", [=, this] { return cpi_obj_allocate(nullptr, 8, &out_); }, refused(1, "obj")},
      {"cpi_obj_allocate", 3, "refused", [o] { return cpi_obj_allocate(o, 8, nullptr); }, refused(3, "block")},
      {"cpi_obj_first_numbers", 2, "refused",
       [=, this] { return cpi_obj_first_numbers(con_, nullptr, "title", "x", 0, nullptr, 1, numbers_, &n_); },
       refused(2, "type_name")},
      {"cpi_obj_first_numbers", 3, "refused",
       [=, this] { return cpi_obj_first_numbers(con_, "ticket", nullptr, "x", 0, nullptr, 1, numbers_, &n_); },
       refused(3, "field_name")},
      {"cpi_obj_first_numbers", 4, "refused",
       [=, this] { return cpi_obj_first_numbers(con_, "ticket", "title", nullptr, 0, nullptr, 1, numbers_, &n_); },
       refused(4, "value")},
      {"cpi_obj_first_numbers", 6, "refused (an order counted)",
       [=, this] { return cpi_obj_first_numbers(con_, "ticket", "title", "x", 1, nullptr, 1, numbers_, &n_); },
       refused(6, "order_fields")},
      {"cpi_obj_first_numbers", 8, "refused",
       [=, this] { return cpi_obj_first_numbers(con_, "ticket", "title", "x", 0, nullptr, 1, nullptr, &n_); },
       refused(8, "numbers")},
      {"cpi_obj_first_numbers", 9, "refused",
       [=, this] { return cpi_obj_first_numbers(con_, "ticket", "title", "x", 0, nullptr, 1, numbers_, nullptr); },
       refused(9, "count")},
      {"cpi_obj_take_field", 2, "refused",
       [=, this] { return cpi_obj_take_field(con_, nullptr, 1, "title", "a", "b", &n_); }, refused(2, "type_name")},
      {"cpi_obj_take_field", 4, "refused",
       [=, this] { return cpi_obj_take_field(con_, "ticket", 1, nullptr, "a", "b", &n_); }, refused(4, "field_name")},
      {"cpi_obj_take_field", 5, "refused",
       [=, this] { return cpi_obj_take_field(con_, "ticket", 1, "title", nullptr, "b", &n_); }, refused(5, "from")},
      {"cpi_obj_take_field", 6, "refused",
       [=, this] { return cpi_obj_take_field(con_, "ticket", 1, "title", "a", nullptr, &n_); }, refused(6, "to")},
      {"cpi_obj_take_field", 7, "refused",
       [=, this] { return cpi_obj_take_field(con_, "ticket", 1, "title", "a", "b", nullptr); }, refused(7, "taken")},
  };
}

// Besides nulls in the arguments themselves, these rows test nulls inside the arrays that are
// passed. A null value is tried on several kinds of field (decimal, date, whole number and text),
// so that the refusal is shown for each kind rather than for one.
std::vector<null_row> ClientNullsOnMariaDb::field_rows() {
  void* const o = ticket_;
  // The arrays are static so that they still exist when sweep calls the rows, after this function
  // has returned. It also lets the lambdas name them without capturing them.
  static const char* const kTitle[] = {"title"};
  static const char* const kNoName[] = {nullptr};
  static const char* const kAmount[] = {"amount"};
  // The array is valid and its one entry is null. Paired with kAmount, it takes the call past the
  // check of the array pointer to the check of the single value.
  static void* const kNoValue[] = {nullptr};
  static void* const kSomeValue[] = {const_cast<char*>("x")};
  // One slot in each array, because the rows that use them pass a field count of 1.
  static long values[1];
  static long flags[1];
  static long ids[1];
  // Two calls show which argument is looked at first. cpi_obj_to_conds with both pointers null
  // answers 0, having nothing to add, while a real object with null conditions is refused as
  // parameter 2. For cpi_obj_transform, one call with both name lists null serves as the row for
  // position 2 and for position 4.
  return {
      {"cpi_obj_set_field", 1, "refused", [] { return cpi_obj_set_field(nullptr, "title", "x", 0); },
       refused(1, "obj")},
      {"cpi_obj_set_field", 2, "refused", [o] { return cpi_obj_set_field(o, nullptr, "x", 0); },
       refused(2, "field_name")},
      {"cpi_obj_set_field", 3, "refused (decimal)", [o] { return cpi_obj_set_field(o, "amount", nullptr, 0); },
       refused(3, "value")},
      {"cpi_obj_set_field", 3, "refused (date)", [o] { return cpi_obj_set_field(o, "opened", nullptr, 0); },
       refused(3, "value")},
      {"cpi_obj_set_field", 3, "refused (whole number)", [o] { return cpi_obj_set_field(o, "count", nullptr, 0); },
       refused(3, "value")},
      {"cpi_obj_set_field", 3, "refused (text)", [o] { return cpi_obj_set_field(o, "title", nullptr, 0); },
       refused(3, "value")},
      {"cpi_obj_set_field_inf", 1, "refused", [] { return cpi_obj_set_field_inf(nullptr, "title", "x", 0, 1); },
       refused(1, "obj")},
      {"cpi_obj_set_field_inf", 2, "refused", [o] { return cpi_obj_set_field_inf(o, nullptr, "x", 0, 1); },
       refused(2, "field_name")},
      {"cpi_obj_set_field_inf", 3, "refused (date)", [o] { return cpi_obj_set_field_inf(o, "opened", nullptr, 0, 1); },
       refused(3, "value")},
      {"cpi_obj_set_field_inf", 3, "refused (decimal)",
       [o] { return cpi_obj_set_field_inf(o, "amount", nullptr, 0, 1); }, refused(3, "value")},
      {"cpi_obj_set_mult_fields", 1, "refused", [] { return cpi_obj_set_mult_fields(nullptr, 1, kTitle, kSomeValue, 0); },
       refused(1, "obj")},
      {"cpi_obj_set_mult_fields", 3, "refused", [o] { return cpi_obj_set_mult_fields(o, 1, nullptr, kSomeValue, 0); },
       refused(3, "names")},
      {"cpi_obj_set_mult_fields", 3, "refused (a null name)",
       [o] { return cpi_obj_set_mult_fields(o, 1, kNoName, kSomeValue, 0); }, refused(3, "names")},
      {"cpi_obj_set_mult_fields", 4, "refused", [o] { return cpi_obj_set_mult_fields(o, 1, kTitle, nullptr, 0); },
       refused(4, "values")},
      {"cpi_obj_set_mult_fields", 4, "refused (a null decimal)",
       [o] { return cpi_obj_set_mult_fields(o, 1, kAmount, kNoValue, 0); }, refused(4, "values")},
      {"cpi_obj_get_field", 1, "refused", [=, this] { return cpi_obj_get_field(nullptr, "title", 0, &out_, nullptr); },
       refused(1, "obj")},
      {"cpi_obj_get_field", 2, "refused", [=, this] { return cpi_obj_get_field(o, nullptr, 0, &out_, nullptr); },
       refused(2, "field_name")},
      {"cpi_obj_get_field", 4, "refused", [o] { return cpi_obj_get_field(o, "title", 0, nullptr, nullptr); },
       refused(4, "value")},
      {"cpi_obj_get_field", 4, "refused (decimal)", [o] { return cpi_obj_get_field(o, "amount", 0, nullptr, nullptr); },
       refused(4, "value")},
      {"cpi_obj_get_field", 5, "optional", [=, this] { return cpi_obj_get_field(o, "title", 0, &out_, nullptr); },
       answered()},
      {"cpi_obj_get_mult_fields", 1, "refused",
       [] { return cpi_obj_get_mult_fields(nullptr, 1, kTitle, 0, values, flags); }, refused(2, "obj")},
      {"cpi_obj_get_mult_fields", 3, "refused",
       [o] { return cpi_obj_get_mult_fields(o, 1, nullptr, 0, values, flags); }, refused(3, "names")},
      {"cpi_obj_get_mult_fields", 5, "refused",
       [o] { return cpi_obj_get_mult_fields(o, 1, kTitle, 0, nullptr, flags); }, refused(5, "values")},
      {"cpi_obj_get_mult_fields", 6, "optional",
       [o] { return cpi_obj_get_mult_fields(o, 1, kTitle, 0, values, nullptr); }, answered()},
      {"cpi_obj_get_field_ids", 3, "refused", [] { return cpi_obj_get_field_ids(kTicketType, 1, nullptr, ids, flags); },
       refused(3, "names")},
      {"cpi_obj_get_field_ids", 4, "optional",
       [] { return cpi_obj_get_field_ids(kTicketType, 1, kTitle, nullptr, flags); }, answered()},
      {"cpi_obj_get_field_ids", 5, "optional",
       [] { return cpi_obj_get_field_ids(kTicketType, 1, kTitle, ids, nullptr); }, answered()},
      {"cpi_obj_check_minmax_date", 1, "refused",
       [=, this] { return cpi_obj_check_minmax_date(nullptr, "opened", 0, &n_, &m_); }, refused(1, "obj")},
      {"cpi_obj_check_minmax_date", 2, "refused",
       [=, this] { return cpi_obj_check_minmax_date(o, nullptr, 0, &n_, &m_); }, refused(2, "field_name")},
      {"cpi_obj_check_minmax_date", 4, "refused",
       [=, this] { return cpi_obj_check_minmax_date(o, "opened", 0, nullptr, &m_); }, refused(4, "is_date")},
      {"cpi_obj_check_minmax_date", 5, "refused",
       [=, this] { return cpi_obj_check_minmax_date(o, "opened", 0, &n_, nullptr); }, refused(5, "kind")},
      {"cpi_obj_check_dirty", 1, "refused", [=, this] { return cpi_obj_check_dirty(nullptr, "title", &n_); },
       refused(1, "obj")},
      {"cpi_obj_check_dirty", 2, "the whole object", [=, this] { return cpi_obj_check_dirty(o, nullptr, &n_); },
       answered()},
      {"cpi_obj_check_dirty", 3, "refused", [o] { return cpi_obj_check_dirty(o, "title", nullptr); },
       refused(3, "dirty")},
      {"cpi_obj_field_rounded", 1, "refused", [=, this] { return cpi_obj_field_rounded(nullptr, "title", &n_); },
       refused(1, "obj")},
      {"cpi_obj_field_rounded", 2, "refused", [=, this] { return cpi_obj_field_rounded(o, nullptr, &n_); },
       refused(2, "field_name")},
      {"cpi_obj_field_rounded", 3, "refused", [o] { return cpi_obj_field_rounded(o, "title", nullptr); },
       refused(3, "rounded")},
      {"cpi_obj_to_conds", 1, "nothing to add", [] { return cpi_obj_to_conds(nullptr, nullptr, 0); }, answered()},
      {"cpi_obj_to_conds", 2, "refused", [o] { return cpi_obj_to_conds(o, nullptr, 0); }, refused(2, "conds")},
      {"cpi_obj_transform", 1, "refused", [o] { return cpi_obj_transform(nullptr, nullptr, o, nullptr); },
       refused(1, "source")},
      {"cpi_obj_transform", 2, "no names: nothing copied", [o] { return cpi_obj_transform(o, nullptr, o, nullptr); },
       answered()},
      {"cpi_obj_transform", 3, "refused", [o] { return cpi_obj_transform(o, nullptr, nullptr, nullptr); },
       refused(3, "target")},
      {"cpi_obj_transform", 4, "no names: nothing copied", [o] { return cpi_obj_transform(o, nullptr, o, nullptr); },
       answered()},
      {"cpi_obj_get_path_value", 1, "refused",
       [=, this] { return cpi_obj_get_path_value(nullptr, "title", '[', ']', &out_, &n_); },
       refused(1, "root_obj_hdl")},
      {"cpi_obj_get_path_value", 2, "refused",
       [=, this] { return cpi_obj_get_path_value(o, nullptr, '[', ']', &out_, &n_); }, refused(2, "path")},
      {"cpi_obj_get_path_value", 5, "refused",
       [=, this] { return cpi_obj_get_path_value(o, "title", '[', ']', nullptr, &n_); }, refused(5, "value")},
      {"cpi_obj_get_path_value", 6, "refused",
       [=, this] { return cpi_obj_get_path_value(o, "title", '[', ']', &out_, nullptr); }, refused(6, "found")},
  };
}

// A state is a number and not a pointer, so 0 plays the part of the null here. The ticket and the
// tag supply the two ends of the relation calls.
std::vector<null_row> ClientNullsOnMariaDb::state_and_relation_rows() {
  const long s = state_;
  void* const t = ticket_;
  void* const g = tag_;
  // The relation name sets the direction: "ticket2tag" runs from a ticket to a tag and
  // "tag2ticket" runs back, which is why the tag is the source in most cpi_rel_toid rows, with
  // saved_ as the ticket's id. The row that installs a callback for every state does so in its
  // child, so the parent's states are not affected.
  return {
      {"cpi_state_create", 3, "refused",
       [=, this] { return cpi_state_create(con_, 0, nullptr); }, refused(3, "tstate")},
      {"cpi_state_commit", 1, "refused", [] { return cpi_state_commit(0); }, refused(1, "tstate")},
      {"cpi_state_rollback", 1, "refused", [] { return cpi_state_rollback(0); }, refused(1, "tstate")},
      {"cpi_state_dump", 1, "refused", [=, this] { return cpi_state_dump(0, stream_); }, refused(1, "tstate")},
      {"cpi_state_dump", 2, "the client's standard output", [s] { return cpi_state_dump(s, nullptr); }, answered()},
      {"cpi_state_install_callback", 1, "every state's callback",
       [] { return cpi_state_install_callback(0, 1, reinterpret_cast<void*>(&state_callback)); }, answered()},
      {"cpi_state_install_callback", 3, "the slot emptied", [s] { return cpi_state_install_callback(s, 1, nullptr); },
       answered()},
      {"cpi_state_get_dbid", 1, "refused", [=, this] { return cpi_state_get_dbid(0, &n_); },
       {kNullState, "Cannot get connection ID from NULL transaction state.\n"}},
      {"cpi_state_get_dbid", 2, "refused", [s] { return cpi_state_get_dbid(s, nullptr); }, refused(2, "con_id")},
      {"cpi_state_count", 1, "refused", [=, this] { return cpi_state_count(0, nullptr, &n_); }, refused(1, "tstate")},
      {"cpi_state_count", 2, "every type", [=, this] { return cpi_state_count(s, nullptr, &n_); }, answered()},
      {"cpi_state_count", 3, "refused", [s] { return cpi_state_count(s, nullptr, nullptr); }, refused(3, "count")},
      {"cpi_state_get_obj_by_index", 1, "refused",
       [=, this] { return cpi_state_get_obj_by_index(0, 0, nullptr, &out_); }, refused(1, "tstate")},
      {"cpi_state_get_obj_by_index", 3, "every type",
       [=, this] { return cpi_state_get_obj_by_index(s, 0, nullptr, &out_); }, answered()},
      {"cpi_state_get_obj_by_index", 4, "refused", [s] { return cpi_state_get_obj_by_index(s, 0, nullptr, nullptr); },
       refused(4, "obj")},
      {"cpi_rel_objs", 1, "refused", [t, g] { return cpi_rel_objs(0, t, g, "ticket2tag", host::kRelate); },
       refused(1, "tstate")},
      {"cpi_rel_objs", 2, "refused", [s, g] { return cpi_rel_objs(s, nullptr, g, "ticket2tag", host::kRelate); },
       refused(2, "from_obj")},
      {"cpi_rel_objs", 3, "refused", [s, t] { return cpi_rel_objs(s, t, nullptr, "ticket2tag", host::kRelate); },
       refused(3, "to_obj")},
      {"cpi_rel_objs", 4, "refused", [s, t, g] { return cpi_rel_objs(s, t, g, nullptr, host::kRelate); },
       refused(4, "relation_name")},
      {"cpi_rel_toid", 1, "refused", [=, this] { return cpi_rel_toid(0, t, &saved_, "tag2ticket", host::kRelate); },
       refused(1, "tstate")},
      {"cpi_rel_toid", 2, "refused",
       [=, this] { return cpi_rel_toid(s, nullptr, &saved_, "tag2ticket", host::kRelate); }, refused(2, "from_obj")},
      {"cpi_rel_toid", 3, "refused", [s, g] { return cpi_rel_toid(s, g, nullptr, "tag2ticket", host::kRelate); },
       refused(3, "to_objid")},
      {"cpi_rel_toid", 4, "refused", [=, this] { return cpi_rel_toid(s, g, &saved_, nullptr, host::kRelate); },
       refused(4, "relation_name")},
      {"cpi_rel_fromid", 1, "refused", [=, this] { return cpi_rel_fromid(0, &saved_, g, "ticket2tag", host::kRelate); },
       refused(1, "tstate")},
      {"cpi_rel_fromid", 2, "refused", [s, g] { return cpi_rel_fromid(s, nullptr, g, "ticket2tag", host::kRelate); },
       refused(2, "from_objid")},
      {"cpi_rel_fromid", 3, "refused",
       [=, this] { return cpi_rel_fromid(s, &saved_, nullptr, "ticket2tag", host::kRelate); }, refused(3, "to_obj")},
      {"cpi_rel_fromid", 4, "refused", [=, this] { return cpi_rel_fromid(s, &saved_, g, nullptr, host::kRelate); },
       refused(4, "relation_name")},
      {"cpi_rel_ids", 1, "refused", [=, this] { return cpi_rel_ids(0, &saved_, &saved_, "ticket2tag", host::kRelate); },
       refused(1, "tstate")},
      {"cpi_rel_ids", 2, "refused", [=, this] { return cpi_rel_ids(s, nullptr, &saved_, "ticket2tag", host::kRelate); },
       refused(2, "from_objid")},
      {"cpi_rel_ids", 3, "refused", [=, this] { return cpi_rel_ids(s, &saved_, nullptr, "ticket2tag", host::kRelate); },
       refused(3, "to_objid")},
      {"cpi_rel_ids", 4, "refused", [=, this] { return cpi_rel_ids(s, &saved_, &saved_, nullptr, host::kRelate); },
       refused(4, "relation_name")},
  };
}

// Covers the map queries, the reading of results and the procedures applied to them. Accepted
// queries overwrite result_ in the child alone, so the rows after them still find the result from
// SetUp.
std::vector<null_row> ClientNullsOnMariaDb::query_rows() {
  const long s = state_;
  // A level with nothing in it. Given to cpi_qry_object_apply, it stands in for a result, so a
  // null first argument is accepted and the checks of the later arguments can be reached. It is
  // static because the rows run after this function returns.
  static cpi_ty_level_entry empty_level{0, 0, 0, nullptr};
  // The fourth argument of cpi_qry_object_apply decides which null is refused. With both the
  // procedure and its arguments null, 2 gives a refusal of parameter 5, 'obj_proc', and 1 gives
  // one of parameter 6, 'obj_args'. With 2 and a real procedure, null arguments are accepted.
  return {
      {"cpi_qry_trav_map_init", 2, "refused", [] { return cpi_qry_trav_map_init(1, nullptr); }, refused(2, "trav_map")},
      {"cpi_qry_traverse_map", 2, "no state",
       [=, this] { return cpi_qry_traverse_map(con_, 0, nullptr, 1, &map_, 0, &result_); }, answered()},
      {"cpi_qry_traverse_map", 3, "no root",
       [=, this] { return cpi_qry_traverse_map(con_, s, nullptr, 1, &map_, 0, &result_); }, answered()},
      {"cpi_qry_traverse_map", 5, "refused",
       [=, this] { return cpi_qry_traverse_map(con_, s, nullptr, 1, nullptr, 0, &result_); }, refused(6, "trav_map")},
      {"cpi_qry_traverse_map", 7, "refused",
       [=, this] { return cpi_qry_traverse_map(con_, s, nullptr, 1, &map_, 0, nullptr); }, refused(7, "results_col")},
      {"cpi_qry_traverse_map_cached", 2, "no state",
       [=, this] { return cpi_qry_traverse_map_cached(con_, 0, nullptr, 1, &map_, 0, &result_); }, answered()},
      {"cpi_qry_traverse_map_cached", 3, "no root",
       [=, this] { return cpi_qry_traverse_map_cached(con_, s, nullptr, 1, &map_, 0, &result_); }, answered()},
      {"cpi_qry_traverse_map_cached", 5, "refused",
       [=, this] { return cpi_qry_traverse_map_cached(con_, s, nullptr, 1, nullptr, 0, &result_); },
       refused(6, "trav_map")},
      {"cpi_qry_traverse_map_cached", 7, "refused",
       [=, this] { return cpi_qry_traverse_map_cached(con_, s, nullptr, 1, &map_, 0, nullptr); },
       refused(7, "results_col")},
      {"cpi_qry_get_result", 1, "refused", [=, this] { return cpi_qry_get_result(nullptr, 0, 0, &n_, &out_ptrs_); },
       refused(1, "results_col")},
      {"cpi_qry_get_result", 4, "refused", [=, this] { return cpi_qry_get_result(result_, 0, 0, nullptr, &out_ptrs_); },
       refused(5, "num_objs")},
      {"cpi_qry_get_result", 5, "refused", [=, this] { return cpi_qry_get_result(result_, 0, 0, &n_, nullptr); },
       refused(5, "objects")},
      {"cpi_qry_free_results", 1, "nothing to free", [] { return cpi_qry_free_results(nullptr); }, answered()},
      {"cpi_qry_object_apply", 1, "refused",
       [] { return cpi_qry_object_apply(nullptr, nullptr, nullptr, 2, obj_proc, nullptr, nullptr, nullptr); },
       refused(1, "results_col")},
      {"cpi_qry_object_apply", 2, "every level of the result",
       [=, this] { return cpi_qry_object_apply(result_, nullptr, nullptr, 2, obj_proc, nullptr, nullptr, nullptr); },
       answered()},
      {"cpi_qry_object_apply", 3, "not read",
       [] { return cpi_qry_object_apply(nullptr, &empty_level, nullptr, 2, obj_proc, nullptr, field_proc, nullptr); },
       answered()},
      {"cpi_qry_object_apply", 5, "refused",
       [] { return cpi_qry_object_apply(nullptr, &empty_level, nullptr, 2, nullptr, nullptr, nullptr, nullptr); },
       refused(5, "obj_proc")},
      {"cpi_qry_object_apply", 6, "refused",
       [] { return cpi_qry_object_apply(nullptr, &empty_level, nullptr, 1, nullptr, nullptr, nullptr, nullptr); },
       refused(6, "obj_args")},
      {"cpi_qry_object_apply", 7, "no field procedure",
       [=, this] { return cpi_qry_object_apply(result_, nullptr, nullptr, 2, obj_proc, nullptr, nullptr, nullptr); },
       answered()},
      {"cpi_qry_object_apply", 8, "handed on as it is",
       [=, this] { return cpi_qry_object_apply(result_, nullptr, nullptr, 2, obj_proc, nullptr, field_proc, nullptr); },
       answered()},
      {"cpi_qry_field_apply", 1, "refused", [] { return cpi_qry_field_apply(nullptr, nullptr, field_proc, nullptr); },
       refused(1, "object")},
      {"cpi_qry_field_apply", 2, "not read",
       [=, this] { return cpi_qry_field_apply(found_[0], nullptr, field_proc, &n_); }, answered()},
      {"cpi_qry_field_apply", 3, "refused",
       [=, this] { return cpi_qry_field_apply(found_[0], nullptr, nullptr, nullptr); }, refused(3, "field_proc")},
      {"cpi_qry_field_apply", 4, "handed on as it is",
       [=, this] { return cpi_qry_field_apply(found_[0], nullptr, field_proc, nullptr); }, answered()},
  };
}

std::vector<null_row> ClientNullsOnMariaDb::session_rows() {
  // Read before the next line, because the local db declared there hides the method db() for the
  // rest of the function. The lambdas capture this string by value, and each calls c_str() on its
  // own copy, which is still alive when the row runs.
  const std::string sock = db().socket();
  const char* db = host::kDatabase;
  const char* login = host::kLogin;
  const char* pw = host::kPassword;
  // The login calls answer a null among their first four arguments with one shared code and a text
  // that names no parameter, so refused() does not fit them.
  const outcome null_input{kNullInput, "Null input parameters are not allowed.\n"};
  // The fixture already holds a session, so a complete login gets this answer. The rows for
  // optional arguments rely on it: reaching this alert shows that the null was not refused. The
  // rows with a refused null run under the same session, so the null check comes before the
  // session check.
  const outcome exists{kSessionExists, "A database session has already been established.\n"};
  // The two cpi_sess_validate_user rows that expect 1 return the flag instead of the status. The
  // flag starts at 0 in the parent, so a 1 was written by the call itself, and a failed call gives
  // -1, which does not match.
  return {
      {"cpi_sess_login", 1, "refused",
       [=, this] { return cpi_sess_login(nullptr, db, login, pw, 0, &n_); }, null_input},
      {"cpi_sess_login", 2, "refused", [=, this] { return cpi_sess_login(sock.c_str(), nullptr, login, pw, 0, &n_); },
       null_input},
      {"cpi_sess_login", 3, "refused", [=, this] { return cpi_sess_login(sock.c_str(), db, nullptr, pw, 0, &n_); },
       null_input},
      {"cpi_sess_login", 4, "refused", [=, this] { return cpi_sess_login(sock.c_str(), db, login, nullptr, 0, &n_); },
       null_input},
      {"cpi_sess_login", 6, "optional (a session exists)",
       [=] { return cpi_sess_login(sock.c_str(), db, login, pw, 0, nullptr); }, exists},
      {"cpi_sess_login_with_options", 1, "refused",
       [=, this] { return cpi_sess_login_with_options(nullptr, db, login, pw, 0, &n_, nullptr); }, null_input},
      {"cpi_sess_login_with_options", 2, "refused",
       [=, this] { return cpi_sess_login_with_options(sock.c_str(), nullptr, login, pw, 0, &n_, nullptr); },
       null_input},
      {"cpi_sess_login_with_options", 3, "refused",
       [=, this] { return cpi_sess_login_with_options(sock.c_str(), db, nullptr, pw, 0, &n_, nullptr); }, null_input},
      {"cpi_sess_login_with_options", 4, "refused",
       [=, this] { return cpi_sess_login_with_options(sock.c_str(), db, login, nullptr, 0, &n_, nullptr); },
       null_input},
      {"cpi_sess_login_with_options", 6, "optional (a session exists)",
       [=] { return cpi_sess_login_with_options(sock.c_str(), db, login, pw, 0, nullptr, nullptr); }, exists},
      {"cpi_sess_login_with_options", 7, "no cache folder (a session exists)",
       [=, this] { return cpi_sess_login_with_options(sock.c_str(), db, login, pw, 0, &n_, nullptr); }, exists},
      {"cpi_sess_logout", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_ping", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_use", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_reconnect", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_disconnect", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_acpt_flush_cache", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_dspch_flush_cache", 0, "no pointer", nullptr, answered()},
      {"cpi_sess_set_option", 3, "refused", [=, this] { return cpi_sess_set_option(con_, CPI_OPT_MSG_MODE, nullptr); },
       refused(3, "option_value")},
      {"cpi_sess_get_option", 3, "refused", [=, this] { return cpi_sess_get_option(con_, CPI_OPT_MSG_MODE, nullptr); },
       refused(3, "option_value")},
      {"cpi_sess_switch_user", 1, "refused", [=, this] { return cpi_sess_switch_user(nullptr, login, con_); },
       refused(1, "current_login_name")},
      {"cpi_sess_switch_user", 2, "refused", [=, this] { return cpi_sess_switch_user(login, nullptr, con_); },
       refused(2, "new_login_name")},
      {"cpi_sess_revert_user", 1, "optional", [] { return cpi_sess_revert_user(nullptr); }, answered(kNoAlert)},
      {"cpi_sess_validate_user", 1, "the session's login name",
       [=, this] { return cpi_sess_validate_user(nullptr, pw, 0, &n_) != 0 ? -1 : n_; }, answered(1)},
      {"cpi_sess_validate_user", 2, "the session's password",
       [=, this] { return cpi_sess_validate_user(login, nullptr, 0, &n_) != 0 ? -1 : n_; }, answered(1)},
      {"cpi_sess_validate_user", 4, "optional", [=] { return cpi_sess_validate_user(login, pw, 0, nullptr); },
       answered()},
  };
}

std::vector<null_row> ClientNullsOnMariaDb::alert_and_utility_rows() {
  // Must stay an array: the cpi_utl_num_gen rows pass sizeof buffer as its size, which on a
  // pointer would give the size of the pointer. The cpi_utl_copy rows use just 4 bytes of it.
  static char buffer[CPI_TIME_TEXT_SIZE];
  static cpi_ty_objid to{};
  // A null collection is an accepted input and answers 0, so rows that expect another argument to
  // be refused need a real one. It is read when the table is built and is valid only until result_
  // is freed.
  void* col = result_ != nullptr ? result_->objects_col : nullptr;
  // The check calls repeat the number and name they are given: cpi_utl_obj_check with a null
  // object, 1 and "x" must report parameter number 1, 'x', and a null name must appear as an empty
  // pair of quotes. In the cpi_alert_push row the cast gives the null the type of a text argument.
  return {
      {"cpi_main_init", 0, "no pointer", nullptr, answered()},
      {"cpi_main_term", 0, "no pointer", nullptr, answered()},
      {"cpi_main_set_init_done", 0, "no pointer", nullptr, answered()},
      {"cpi_main_is_init_done", 0, "no pointer", nullptr, answered()},
      {"cpi_main_is_remote", 0, "no pointer", nullptr, answered()},
      {"cpi_table_get_res_table", 0, "no pointer", nullptr, answered()},
      {"cpi_str_init", 0, "no pointer", nullptr, answered()},
      {"cpi_alert_clear", 0, "no pointer", nullptr, answered()},
      {"cpi_alert_row_refused", 0, "no pointer", nullptr, answered()},
      {"cpi_alert_refused_type", 1, "no type: no table named", [] { return cpi_alert_refused_type(nullptr); },
       answered()},
      {"cpi_alert_print", 1, "the client's standard output (top alert)",
       [] {
         // The child's alert stack was cleared before the call, so an alert is pushed first to
         // give the null stream something to print.
         cpi_alert_push_message("shown");
         return cpi_alert_print(nullptr, 1);
       },
       answered()},
      {"cpi_alert_print", 1, "the client's standard output (every alert)", [] { return cpi_alert_print(nullptr, 0); },
       answered()},
      {"cpi_alert_push", 1, "no procedure name", [] { return cpi_alert_push(nullptr, 0x2c00004L, 1, 5L); },
       {0, "The given connection  ID '5' is not valid.\n"}},
      {"cpi_alert_push", 4, "a null text argument",
       [] { return cpi_alert_push("host", 0x2c00001L, 1, static_cast<const char*>(nullptr)); }, answered()},
      {"cpi_alert_push_message", 1, "an empty text", [] { return cpi_alert_push_message(nullptr); }, answered()},
      {"cpi_utl_get_msg", 3, "refused", [] { return cpi_utl_get_msg(0x2c00001L, 0, nullptr); }, refused(3, "text")},
      {"cpi_utl_set_msg_mode", 0, "no pointer", nullptr, answered()},
      {"cpi_utl_set_stdout", 1, "the process's standard output", [] { return cpi_utl_set_stdout(nullptr); },
       answered()},
      {"cpi_utl_obj_check", 1, "refused (its purpose)", [] { return cpi_utl_obj_check(nullptr, 1, "x"); },
       refused(1, "x")},
      {"cpi_utl_obj_check", 3, "an empty name", [] { return cpi_utl_obj_check(nullptr, 1, nullptr); },
       refused(1, "")},
      {"cpi_utl_objid_check", 1, "refused (its purpose)", [] { return cpi_utl_objid_check(nullptr, -1, "x"); },
       {kBadObjid, "Object ID pointer '0' is invalid.\n"}},
      {"cpi_utl_objid_check", 3, "an empty name", [] { return cpi_utl_objid_check(nullptr, 2, nullptr); },
       refused(2, "")},
      {"cpi_utl_state_check", 3, "an empty name", [] { return cpi_utl_state_check(0, 1, nullptr); }, refused(1, "")},
      {"cpi_utl_conid_check", 0, "no pointer", nullptr, answered()},
      {"cpi_utl_type_code_check", 0, "no pointer", nullptr, answered()},
      {"cpi_utl_current_time", 1, "refused", [] { return cpi_utl_current_time(nullptr); }, refused(1, "text")},
      {"cpi_utl_current_time_bin", 1, "refused", [] { return cpi_utl_current_time_bin(nullptr); },
       refused(1, "clktime")},
      {"cpi_utl_num_gen", 1, "refused", [] { return cpi_utl_num_gen(nullptr, sizeof buffer, buffer); },
       refused(1, "scheme_name")},
      {"cpi_utl_num_gen", 3, "refused", [] { return cpi_utl_num_gen("ticket", sizeof buffer, nullptr); },
       refused(3, "buffer")},
      {"cpi_utl_id_assign", 1, "refused", [] { return cpi_utl_id_assign(nullptr, &to); }, refused(1, "from")},
      {"cpi_utl_id_assign", 2, "refused", [=, this] { return cpi_utl_id_assign(&saved_, nullptr); }, refused(2, "to")},
      {"cpi_utl_empl_available", 1, "refused", [=, this] { return cpi_utl_empl_available(nullptr, 0, "", &n_); },
       refused(1, "user_objid")},
      {"cpi_utl_empl_available", 3, "now",
       [=, this] {
         // Shows that a null time means the same as an empty one by asking both ways and comparing
         // status and flag. The answer itself does not matter, so saved_ need not name a real
         // user. Both flags start at 0, so they also agree when neither call writes one; a
         // difference returns -1 and fails the row.
         long at_now = 0;
         const long now_st = cpi_utl_empl_available(&saved_, 0, "", &at_now);
         const long st = cpi_utl_empl_available(&saved_, 0, nullptr, &n_);
         return st == now_st && n_ == at_now ? 0 : -1;
       },
       answered()},
      {"cpi_utl_empl_available", 4, "refused", [=, this] { return cpi_utl_empl_available(&saved_, 0, "", nullptr); },
       refused(4, "flag")},
      {"cpi_utl_site_in_business", 1, "refused", [=, this] { return cpi_utl_site_in_business(nullptr, "", &n_); },
       refused(1, "site_objid")},
      {"cpi_utl_site_in_business", 2, "now",
       [=, this] {
         // The same comparison as for the user above, here with the site: the null time must give
         // the status and flag of the empty text.
         long at_now = 0;
         const long now_st = cpi_utl_site_in_business(&saved_, "", &at_now);
         const long st = cpi_utl_site_in_business(&saved_, nullptr, &n_);
         return st == now_st && n_ == at_now ? 0 : -1;
       },
       answered()},
      {"cpi_utl_site_in_business", 3, "refused", [=, this] { return cpi_utl_site_in_business(&saved_, "", nullptr); },
       refused(3, "flag")},
      {"cpi_utl_copy", 1, "refused", [] { return cpi_utl_copy(nullptr, buffer, 4); }, refused(1, "dst")},
      {"cpi_utl_copy", 2, "refused", [] { return cpi_utl_copy(buffer, nullptr, 4); }, refused(2, "src")},
      {"cpi_utl_zero", 1, "refused", [] { return cpi_utl_zero(nullptr, 4); }, refused(1, "block")},
      {"cpi_utl_match_field_in_col", 1, "an empty collection",
       [=, this] { return cpi_utl_match_field_in_col(nullptr, "title", "x", &n_, &out_); }, answered()},
      {"cpi_utl_match_field_in_col", 2, "refused",
       [=, this] { return cpi_utl_match_field_in_col(col, nullptr, "x", &n_, &out_); }, refused(2, "field_name")},
      {"cpi_utl_match_field_in_col", 3, "refused",
       [=, this] { return cpi_utl_match_field_in_col(col, "title", nullptr, &n_, &out_); }, refused(3, "value")},
      {"cpi_utl_match_field_in_col", 4, "refused",
       [=, this] { return cpi_utl_match_field_in_col(col, "title", "x", nullptr, &out_); }, refused(4, "index")},
      {"cpi_utl_match_field_in_col", 5, "refused",
       [=, this] { return cpi_utl_match_field_in_col(col, "title", "x", &n_, nullptr); }, refused(5, "obj")},
      {"cpi_utl_sort_col_by_field", 1, "an empty collection", [] { return cpi_utl_sort_col_by_field(nullptr, "title"); },
       answered()},
      {"cpi_utl_sort_col_by_field", 2, "refused", [col] { return cpi_utl_sort_col_by_field(col, nullptr); },
       refused(2, "field_name")},
      {"cpi_utl_mem_alloc", 1, "no owner name", [=, this] { return cpi_utl_mem_alloc(nullptr, 8, &out_); }, answered()},
      {"cpi_utl_mem_alloc", 3, "refused", [] { return cpi_utl_mem_alloc("host", 8, nullptr); }, refused(3, "block")},
      {"cpi_utl_mem_free", 1, "no owner name",
       [=, this] {
         // Allocates a real block under one owner name and frees it with a null name. If the
         // allocation fails, its status is returned and the row fails, so the free is not tried on
         // a block that was never given out.
         long st = cpi_utl_mem_alloc("host", 8, &out_);
         return st != 0 ? st : cpi_utl_mem_free(nullptr, out_);
       },
       answered()},
      {"cpi_utl_mem_free", 2, "nothing to free", [] { return cpi_utl_mem_free("host", nullptr); }, answered()},
      {"cpi_utl_get_connection_id", 1, "refused", [] { return cpi_utl_get_connection_id(nullptr); },
       refused(1, "con_id")},
  };
}

// Each test builds its table in its own body, after SetUp has filled the members that the rows
// copy. The groups run on separate fixtures, so no test depends on what another has left behind.
TEST_F(ClientNullsOnMariaDb, ObjectCallsAnswerEveryNull) { sweep(object_rows()); }
TEST_F(ClientNullsOnMariaDb, FieldCallsAnswerEveryNull) { sweep(field_rows()); }
TEST_F(ClientNullsOnMariaDb, StateAndRelationCallsAnswerEveryNull) { sweep(state_and_relation_rows()); }
TEST_F(ClientNullsOnMariaDb, QueryCallsAnswerEveryNull) { sweep(query_rows()); }
TEST_F(ClientNullsOnMariaDb, SessionCallsAnswerEveryNull) { sweep(session_rows()); }
TEST_F(ClientNullsOnMariaDb, AlertAndUtilityCallsAnswerEveryNull) { sweep(alert_and_utility_rows()); }

// Alerts whose parameter number or code is the interface's own as
// specified, kept although they look off: the map argument of a query is
// named as the sixth, an object's id names its object as the second, a
// query result's two outputs both as the fifth; a refused login returns the
// database error while the alert on top says what was refused.
TEST_F(ClientNullsOnMariaDb, AlertsKeepTheirSpecifiedNumbersAndCodes) {
  // Passed by name to the cpi_obj_get_mult_fields call below. The values array next to it can be
  // an ordinary local, since the calls in this test run before the body ends.
  static const char* const kTitle[] = {"title"};
  long values[1];
  void** objects = nullptr;
  // Unlike the tables, these calls run in the test's own process, with no fork. Their lambdas may
  // therefore capture by reference, but what they write stays: the refused queries are given the
  // address of result_, and the rows after them count on it still naming the result from SetUp.
  const struct {
    const char* what;
    std::function<long()> call;
    outcome expected;
  } kept[] = {
      {"query without maps", [&] { return cpi_qry_traverse_map(con_, state_, nullptr, 1, nullptr, 0, &result_); },
       refused(6, "trav_map")},
      {"query of no level", [&] { return cpi_qry_traverse_map(con_, state_, nullptr, 0, &map_, 0, &result_); },
       refused(5, "map_count")},
      {"cached query without maps",
       [&] { return cpi_qry_traverse_map_cached(con_, state_, nullptr, 1, nullptr, 0, &result_); },
       refused(6, "trav_map")},
      {"id of no object", [] { return cpi_obj_id(nullptr, nullptr, nullptr, nullptr, nullptr); }, refused(2, "obj")},
      {"fields of no object", [&] { return cpi_obj_get_mult_fields(nullptr, 1, kTitle, 0, values, nullptr); },
       refused(2, "obj")},
      {"result count without out", [&] { return cpi_qry_get_result(result_, 0, 0, nullptr, &objects); },
       refused(5, "num_objs")},
      {"result objects without out", [&] { return cpi_qry_get_result(result_, 0, 0, &n_, nullptr); },
       refused(5, "objects")},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.what);
    // Cleared before each call, so that the top alert read below is not left over from the row
    // before.
    cpi_alert_clear();
    EXPECT_EQ(k.call(), k.expected.code);
    EXPECT_EQ(top_alert(), k.expected.alert);
  }
  // A wrong password: the database error is returned, the alert says the
  // password was refused.
  ASSERT_EQ(cpi_qry_free_results(result_), 0);
  // Reset, like state_ and con_ below, so that TearDown does not release the same thing a second
  // time.
  result_ = nullptr;
  ASSERT_EQ(cpi_state_rollback(state_), 0) << alerts();
  state_ = 0;
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  // The returned status and the alert carry different codes: 0x600036 is returned, while the stack
  // has to contain the refusal with 0x600024.
  EXPECT_EQ(login("not-the-password"), 0x600036);
  // Takes the whole stack and searches it, instead of comparing the top alert, so other alerts
  // around the expected one do not matter.
  const std::string stack = alerts();
  EXPECT_NE(stack.find("The database login or password is not valid. (0x600024)"), std::string::npos) << stack;
  // A failed login must leave the connection number at the 0 set above.
  EXPECT_EQ(con_, 0);
  // Logs in again with the default arguments, so the base TearDown finds a session to end as it
  // does after the other tests.
  ASSERT_EQ(login(), 0) << alerts();
}

// The rows name exactly the exported cpi_* calls.
TEST_F(ClientNullsOnMariaDb, TheTablesCoverEveryExportedCall) {
  // A set, so a call with several rows counts once. The comparison is by function name and does
  // not look at positions: a pointer argument added to a call that is already listed needs its row
  // added by hand.
  std::set<std::string> listed;
  // Builds the tables without running any row. Rows with an empty call are included, which is what
  // they are there for.
  for (const auto& rows : {object_rows(), field_rows(), state_and_relation_rows(), query_rows(), session_rows(),
                           alert_and_utility_rows()})
    for (const null_row& r : rows) listed.insert(r.function);
  const std::set<std::string> exported = exported_cpi_calls();
  // An unreadable or empty list would give the first loop below nothing to check, and the second
  // would then report each listed call as not exported. Stopping here names the real cause.
  ASSERT_FALSE(exported.empty()) << "no cpi_* call read from tests/lib/orb_exports.txt";
  // The two loops check both directions: an export without a row, and a row whose name is
  // misspelled or no longer exported. Each mismatch is reported by name and the loops carry on.
  for (const std::string& name : exported) EXPECT_TRUE(listed.count(name)) << name << " has no row";
  for (const std::string& name : listed) EXPECT_TRUE(exported.count(name)) << name << " is not exported";
}

}  // namespace
