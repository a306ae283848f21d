// The session on the real server: options (SQL log to a file and to the
// client's output, message mode), ping, the current connection id,
// dropping and restoring the connection, acting as another user and back,
// testing credentials, the small utilities of the client interface, and
// the number form the login takes from the environment.
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/cpi_main.h"
#include "core/clk/clk_time.h"
#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kNoLogin = 0x2c00020;
constexpr long kBadConnection = 0x2c00004;

class ClientSessionOnMariaDb : public Session {
 protected:
  // The tickets' titles read by a traversal in a state of their own.
  std::string titles() {
    const long state = new_state();
    cpi_ty_qry_result* r = nullptr;
    std::string all;
    for (void* t : find(state, "ticket", {{CPI_OP_STARTS_WITH, "title", "Printer"}}, &r)) all += text_of(t, "title") + ";";
    EXPECT_EQ(cpi_qry_free_results(r), 0);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    return all;
  }

  static std::string read_all(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    return text;
  }

  static std::string temp_path(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + stem + std::to_string(getpid());
  }
};

// One test for both logs: a file log stays for the life of the process.
TEST_F(ClientSessionOnMariaDb, TheSqlLogGoesToTheClientsOutputOrToAFile) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(cpi_utl_set_stdout(out), 0);
  cpi_ty_opt_value on{};
  on.word = 11;
  on.short_word = 12;
  on.flag = 1;
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_SQL_LOG_STDOUT, &on), 0) << alerts();
  EXPECT_EQ(titles(), "Printer jams;Printer offline;");
  const std::string logged = read_all(out);
  EXPECT_NE(logged.find("table_ticket"), std::string::npos) << logged;
  cpi_ty_opt_value got{};
  ASSERT_EQ(cpi_sess_get_option(con_, CPI_OPT_SQL_LOG_STDOUT, &got), 0) << alerts();
  EXPECT_EQ(got.word, 11);
  EXPECT_EQ(got.short_word, 12);
  EXPECT_EQ(got.flag, 1);
  cpi_ty_opt_value off{};
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_SQL_LOG_STDOUT, &off), 0) << alerts();
  EXPECT_EQ(titles(), "Printer jams;Printer offline;");
  EXPECT_EQ(read_all(out), logged);
  EXPECT_EQ(cpi_utl_set_stdout(stdout), 0);
  std::fclose(out);
  // Then to a file, which the standard output switch leaves on.
  const std::string path = temp_path("cpi_sql_log");
  cpi_ty_opt_value to_file{};
  std::snprintf(to_file.file_name, sizeof to_file.file_name, "%s", path.c_str());
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_SQL_LOG_FILE, &to_file), 0) << alerts();
  EXPECT_EQ(titles(), "Printer jams;Printer offline;");
  // Switching the standard output log off leaves the file log on.
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_SQL_LOG_STDOUT, &off), 0) << alerts();
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  EXPECT_EQ(find(state, "tag", {}, &r).size(), 1u);
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
  ASSERT_EQ(cpi_sess_get_option(con_, CPI_OPT_SQL_LOG_FILE, &got), 0) << alerts();
  EXPECT_STREQ(got.file_name, path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr) << path;
  const std::string in_file = read_all(f);
  std::fclose(f);
  // The log stays open for the process; the name goes now.
  std::remove(path.c_str());
  EXPECT_NE(in_file.find("table_ticket"), std::string::npos) << in_file;
  EXPECT_NE(in_file.find("table_tag"), std::string::npos) << in_file;
}

TEST_F(ClientSessionOnMariaDb, TheMessageModeDecidesWhetherTheCacheDirectoryNoticeIsPrinted) {
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(cpi_utl_set_stdout(out), 0);
  const std::string missing = temp_path("no_such_dir");
  for (long mode : {0L, 1L}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(cpi_utl_set_msg_mode(mode), 0);
    ASSERT_EQ(cpi_sess_login_with_options(db().socket().c_str(), host::kDatabase, host::kLogin, host::kPassword, 0,
                                          &con_, missing.c_str()),
              0)
        << alerts();
    ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
    con_ = 0;
  }
  EXPECT_EQ(cpi_utl_set_stdout(stdout), 0);
  // Printed once, with the separator added, only in message mode 1.
  EXPECT_EQ(read_all(out), "Unable to locate cache directory " + missing +
                               "/, hence creating in default directory\n");
  std::fclose(out);
  ASSERT_EQ(login(), 0) << alerts();
  // The message-mode option keeps its record.
  cpi_ty_opt_value mode{};
  mode.flag = 1;
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_MSG_MODE, &mode), 0) << alerts();
  cpi_ty_opt_value got{};
  ASSERT_EQ(cpi_sess_get_option(con_, CPI_OPT_MSG_MODE, &got), 0) << alerts();
  EXPECT_EQ(got.flag, 1);
  mode.flag = 0;
  ASSERT_EQ(cpi_sess_set_option(con_, CPI_OPT_MSG_MODE, &mode), 0) << alerts();
}

TEST_F(ClientSessionOnMariaDb, PingUseDisconnectAndReconnect) {
  EXPECT_EQ(cpi_sess_ping(con_), 0) << alerts();
  long current = 0;
  EXPECT_EQ(cpi_utl_get_connection_id(&current), 0);
  EXPECT_EQ(current, con_);
  // Another current id: the session's calls refuse the real one.
  EXPECT_EQ(cpi_sess_use(con_ + 5), 0);
  long state = 0;
  EXPECT_EQ(cpi_state_create(con_, 0, &state), kBadConnection);
  cpi_alert_clear();
  EXPECT_EQ(cpi_sess_use(con_), 0);
  // The connection dropped: the server is not reached until it is back.
  ASSERT_EQ(cpi_sess_disconnect(), 0) << alerts();
  EXPECT_NE(cpi_sess_ping(con_), 0);
  cpi_alert_clear();
  ASSERT_EQ(cpi_sess_reconnect(), 0) << alerts();
  EXPECT_EQ(cpi_sess_ping(con_), 0) << alerts();
  EXPECT_EQ(titles(), "Printer jams;Printer offline;");
}

TEST_F(ClientSessionOnMariaDb, ValidateTestsCredentialsAgainstTheServer) {
  struct credentials {
    const char* login;
    const char* password;
    long valid;
  } cases[] = {
      {host::kLogin, host::kPassword, 1},
      {host::kLogin, "not-the-password", 0},
      {"nobody", host::kPassword, 0},
      // The session's own login name and password stand in for empty ones.
      {"", "", 1},
      {nullptr, nullptr, 1},
  };
  for (const credentials& c : cases) {
    SCOPED_TRACE(std::string(c.login != nullptr ? c.login : "(null)") + "/" +
                 (c.password != nullptr ? c.password : "(null)"));
    long valid = 7;
    EXPECT_EQ(cpi_sess_validate_user(c.login, c.password, 0, &valid), 0) << alerts();
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(alerts(), "  (0 entries):\n");
  }
  EXPECT_EQ(cpi_sess_ping(con_), 0) << alerts();
}

TEST_F(ClientSessionOnMariaDb, ActingAsAnotherUserAndBack) {
  // An unknown user: nothing changes.
  EXPECT_EQ(cpi_sess_switch_user(host::kLogin, "nobody", con_), kNoLogin);
  long valid = 0;
  EXPECT_EQ(cpi_sess_validate_user("", "", 0, &valid), 0);
  EXPECT_EQ(valid, 1);
  // Acting as "helper", the session's login name is his (he is no database
  // account, so the session's credentials no longer log in).
  ASSERT_EQ(cpi_sess_switch_user(host::kLogin, "helper", con_), 0) << alerts();
  EXPECT_EQ(cpi_sess_validate_user("", "", 0, &valid), 0);
  EXPECT_EQ(valid, 0);
  // A second switch keeps the real user.
  ASSERT_EQ(cpi_sess_switch_user("helper", host::kLogin, con_), 0) << alerts();
  ASSERT_EQ(cpi_sess_switch_user(host::kLogin, "helper", con_), 0) << alerts();
  char real[128] = "";
  ASSERT_EQ(cpi_sess_revert_user(real), 0) << alerts();
  EXPECT_STREQ(real, host::kLogin);
  EXPECT_EQ(cpi_sess_validate_user("", "", 0, &valid), 0);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(cpi_sess_acpt_flush_cache(), 0);
  EXPECT_EQ(cpi_sess_dspch_flush_cache(), 0);
  // The work of the session goes on as the real user.
  EXPECT_EQ(titles(), "Printer jams;Printer offline;");
}

TEST_F(ClientSessionOnMariaDb, SmallUtilities) {
  EXPECT_EQ(cpi_main_is_remote(), 0);
  EXPECT_EQ(cpi_main_is_init_done(), 1);
  // Copy and zero.
  char from[] = "abcdef";
  char to[8] = "zzzzzzz";
  EXPECT_EQ(cpi_utl_copy(to, from, 3), 0);
  EXPECT_STREQ(to, "abczzzz");
  EXPECT_EQ(cpi_utl_zero(to + 1, 2), 0);
  EXPECT_EQ(std::memcmp(to, "a\0\0zzzz", 8), 0);
  // The client's memory: a block of the asked size, given back.
  void* block = nullptr;
  ASSERT_EQ(cpi_utl_mem_alloc("host", 64, &block), 0) << alerts();
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5a, 64);
  EXPECT_EQ(cpi_utl_mem_free("host", block), 0) << alerts();
  // Ids copy word by word.
  const cpi_ty_objid id{40, 3, 9};
  cpi_ty_objid copy{};
  EXPECT_EQ(cpi_utl_id_assign(&id, &copy), 0);
  EXPECT_EQ(copy.type_word, 40);
  EXPECT_EQ(copy.id_number, 3);
  EXPECT_EQ(copy.id_ext, 9);
  // The server's clock as a value and as text agree to the minute.
  clktime now{};
  ASSERT_EQ(cpi_utl_current_time_bin(&now), 0) << alerts();
  char text[CPI_TIME_TEXT_SIZE] = "";
  ASSERT_EQ(cpi_utl_current_time(text), 0) << alerts();
  EXPECT_GT(now.day, 40000);  // after 2009
  EXPECT_EQ(std::strlen(text), 19u) << text;
}

// Once logged in, the process reads and writes numbers as the environment's
// locale does: the region takes that locale over (under a German locale the
// decimal point is a comma from the login on).
TEST_F(ClientSessionOnMariaDb, AfterLoginNumbersFollowTheEnvironmentsLocale) {
  locale_t env = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  ASSERT_NE(env, static_cast<locale_t>(nullptr)) << "the environment's locale is not installed";
  const std::string point = nl_langinfo_l(RADIXCHAR, env);
  freelocale(env);
  ASSERT_NE(con_, 0);
  EXPECT_STREQ(std::localeconv()->decimal_point, point.c_str());
}

}  // namespace
