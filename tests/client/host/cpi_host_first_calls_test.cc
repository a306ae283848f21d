// What a host sees around its session: a call before the login (or after the
// logout) is refused with an alert it can read, and nothing reaches its
// standard output; the library's messages go to standard error, or to the
// stream the host sets, or nowhere; a login without a data service named,
// or to a server that cannot be reached, says why; a state kept past its
// session's logout is refused as not valid and writes nothing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kBadParam = 0x2c00009;
constexpr long kNoSession = 0x2c0000a;
constexpr long kNullInput = 0x2c0000c;
constexpr char kNoSessionText[] =
    "A login session must be established using 'cpi_sess_login' before using session option routines.\n";
constexpr char kUnreachable[] = "/nonexistent/sock";

// What `calls` write on file descriptor `fd` (1: the host's standard
// output, 2: its standard error).
std::string written_on(int fd, const std::function<void()>& calls) {
  return host::captured([&](std::FILE* f) {
    std::fflush(nullptr);
    const int saved = dup(fd);
    dup2(fileno(f), fd);
    calls();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
  });
}

// The top alert's text; the stack is emptied.
std::string top_text() {
  std::string text = host::captured([](std::FILE* f) { cpi_alert_print(f, 1); });
  cpi_alert_clear();
  return text;
}

// Before any login of the process (each test runs alone) or after the last
// logout (the whole program in one run): no session.
TEST(ClientBeforeLogin, EachCallIsRefusedWithAnAlertAndNothingOnStandardOutput) {
  long state = 0, con = 0;
  void* object = nullptr;
  cpi_ty_trav_map map;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = "ticket";
  cpi_ty_qry_result* result = nullptr;
  const struct {
    const char* what;
    std::function<long()> call;
    long code;
    const char* text;
  } calls[] = {
      {"a state on connection 0", [&] { return cpi_state_create(0, 0, &state); }, kNoSession, kNoSessionText},
      {"an object made", [&] { return cpi_obj_make("ticket", 0, &object); }, kNoSession, kNoSessionText},
      {"an object made without a type", [&] { return cpi_obj_make(nullptr, 0, &object); }, kBadParam,
       "Parameter number '1', 'obj_type' is invalid.\n"},
      {"a query on connection 0", [&] { return cpi_qry_traverse_map(0, 0, nullptr, 1, &map, 0, &result); },
       kNoSession, kNoSessionText},
      {"a login without a server name", [&] { return cpi_sess_login(nullptr, "crm", "a", "b", 0, &con); },
       kNullInput, "Null input parameters are not allowed.\n"},
      {"a commit of no state", [&] { return cpi_state_commit(0); }, kBadParam,
       "Parameter number '1', 'tstate' is invalid.\n"},
      {"a logout of connection 0", [&] { return cpi_sess_logout(0); }, kNoSession, kNoSessionText},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    long status = 0;
    EXPECT_EQ(written_on(1, [&] { status = c.call(); }), "");
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(top_text(), c.text);
  }
  EXPECT_EQ(state, 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(con, 0);
}

class ClientSessionEdgesOnMariaDb : public Session {
 protected:
  // Logged in only where a test says so.
  void SetUp() override { prepare_database(); }

  long login_to(const char* server, const char* cache) {
    return cpi_sess_login_with_options(server, host::kDatabase, host::kLogin, host::kPassword, 0, &con_, cache);
  }
};

// The message a login prints for a cache folder it cannot use: on standard
// error by default, on the host's stream when it sets one, nowhere when it
// silences the messages; never on standard output.
TEST_F(ClientSessionEdgesOnMariaDb, MessagesGoToStandardErrorOrTheHostsStreamNeverToStandardOutput) {
  const std::string said = "Unable to locate cache directory /nonexistent/cache/, hence creating in default directory\n";
  ASSERT_EQ(cpi_utl_set_stdout(nullptr), 0);  // the default (another test of the program may have set one)
  ASSERT_EQ(cpi_utl_set_msg_mode(1), 0);
  std::string err;
  const std::string out = written_on(1, [&] { err = written_on(2, [&] { login_to(kUnreachable, "/nonexistent/cache"); }); });
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find(said), std::string::npos) << err;
  cpi_alert_clear();
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(cpi_utl_set_stdout(stream), 0);
  ASSERT_EQ(cpi_utl_set_msg_mode(1), 0);
  EXPECT_EQ(written_on(1, [&] { login_to(kUnreachable, "/nonexistent/cache"); }), "");
  cpi_alert_clear();
  ASSERT_EQ(cpi_utl_set_msg_mode(0), 0);
  EXPECT_EQ(written_on(2, [&] { login_to(kUnreachable, "/nonexistent/cache"); }), "");
  cpi_alert_clear();
  ASSERT_EQ(cpi_utl_set_stdout(nullptr), 0);
  std::rewind(stream);
  char line[256] = "";
  EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
  EXPECT_EQ(line, said);
  EXPECT_EQ(std::fgets(line, sizeof line, stream), nullptr) << "a silenced message reached the stream: " << line;
  std::fclose(stream);
  EXPECT_EQ(con_, 0);
}

// A login to a server that cannot be reached names it whole and gives the
// server's reason.
TEST_F(ClientSessionEdgesOnMariaDb, AnUnreachableServerIsNamedWholeWithTheServersReason) {
  EXPECT_NE(login_to(kUnreachable, nullptr), 0);
  EXPECT_EQ(con_, 0);
  // The stack as printed, newest first: the login's failure over the reason.
  const std::string stack = alerts();
  const size_t failure = stack.find(") Cannot reach the database server: Can not login to the Oracle Server, "
                                    "'/nonexistent/sock' (0x600025)\n");
  const size_t reason = stack.find(") Database Error: Can't connect to local server through socket '/nonexistent/sock'");
  EXPECT_NE(failure, std::string::npos) << stack;
  ASSERT_NE(reason, std::string::npos) << stack;
  EXPECT_LT(failure, reason) << stack;
  EXPECT_NE(stack.find("(0x600036)\n", reason), std::string::npos) << stack;
}

// db_driver names the data service; unset, empty or unknown, the login
// answers -1 with an alert naming the setting and its value, and a login
// with it set goes through after.
TEST_F(ClientSessionEdgesOnMariaDb, ALoginWithoutADataServiceNamesTheSetting) {
  const struct {
    const char* value;  // null: unset
    const char* said;
  } cases[] = {
      {nullptr, "the setting db_driver is not set"},
      {"", "the setting db_driver is ''"},
      {"sybase", "the setting db_driver is 'sybase'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.value == nullptr) unsetenv("db_driver");
    else setenv("db_driver", c.value, 1);
    EXPECT_EQ(login_to(db().socket().c_str(), nullptr), -1);
    EXPECT_EQ(con_, 0);
    const std::string text = top_text();
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    EXPECT_NE(text.find("'oracle' or 'oledb'"), std::string::npos) << text;
  }
  setenv("db_driver", "oracle", 1);
  EXPECT_EQ(login(), 0) << alerts();
}

// A state kept past the logout belongs to no session: its commit is refused
// as a state that is not valid, after the logout and after a new login, and
// nothing of it is written.
TEST_F(ClientSessionEdgesOnMariaDb, AStateOfAClosedSessionIsRefusedAsNotValid) {
  ASSERT_EQ(login(), 0) << alerts();
  const long state = new_state();
  void* ticket = create(state, "ticket");
  ASSERT_NE(ticket, nullptr);
  set_text(ticket, "title", "Kept past the logout");
  const std::string before = sql("select objid, title from table_ticket order by objid");
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the logout" : "after a new login");
    EXPECT_EQ(cpi_state_commit(state), kBadParam);
    const std::string stack = alerts();
    EXPECT_NE(stack.find("An invalid OST state was passed to the OST subsystem. (0x200000f)"), std::string::npos)
        << stack;
    EXPECT_NE(stack.find("Parameter number '1', 'tstate' is invalid."), std::string::npos) << stack;
    if (round == 0) {
      ASSERT_EQ(login(), 0) << alerts();
    }
  }
  EXPECT_EQ(sql("select objid, title from table_ticket order by objid"), before);
}

}  // namespace
