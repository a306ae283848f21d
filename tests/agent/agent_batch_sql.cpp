// The mariadb client's batch output, made in process.
#include "agent_batch_sql.h"

#include <mysql.h>

#include <clocale>
#include <cstdio>

namespace agent_test {

namespace {

// A value as the client's batch mode writes it (not --raw), byte by byte:
// the client copies a character of a multi-byte set whole, which for UTF-8
// and the single-byte sets changes nothing (no byte of a UTF-8 sequence is
// one of the four escaped).
void put_value(std::string& out, const char* value, unsigned long length) {
  if (value == nullptr) {
    out += "NULL";
    return;
  }
  for (const char* p = value; p != value + length; ++p) {
    switch (*p) {
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += *p;
    }
  }
}

void put_rows(std::string& out, MYSQL_RES* result) {
  const unsigned columns = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    for (unsigned c = 0; c < columns; ++c) {
      if (c > 0) out += '\t';
      put_value(out, row[c], lengths[c]);
    }
    out += '\n';
  }
}

// The client connects in the character set of the environment's locale
// (its default "auto"): libmariadb takes it from the codeset of the locale
// in force, so the connection is made under the environment's locale
// whatever this process set for itself.
bool connect_as_client(MYSQL* m, const std::string& socket, const std::string& database) {
  unsigned protocol = MYSQL_PROTOCOL_SOCKET;
  mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "auto");
  locale_t environment = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  locale_t before = environment != static_cast<locale_t>(nullptr) ? uselocale(environment) : nullptr;
  const bool connected = mysql_real_connect(m, nullptr, "root", "", database.c_str(), 0, socket.c_str(),
                                            CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS) != nullptr;
  if (environment != static_cast<locale_t>(nullptr)) {
    uselocale(before);
    freelocale(environment);
  }
  return connected;
}

}  // namespace

void BatchSql::Closer::operator()(MYSQL* m) const { mysql_close(m); }

MYSQL* BatchSql::session(const std::string& socket, const std::string& database, std::string& why) {
  if (connection_ && mysql_reset_connection(connection_.get()) == 0) return connection_.get();
  connection_.reset(mysql_init(nullptr));
  if (!connection_) {
    why = "mysql_init failed";
    return nullptr;
  }
  if (!connect_as_client(connection_.get(), socket, database)) {
    why = mysql_error(connection_.get());
    connection_.reset();
    return nullptr;
  }
  return connection_.get();
}

std::string BatchSql::run(const std::string& socket, const std::string& database, const std::string& statements) {
  std::string out, why;
  MYSQL* m = session(socket, database, why);
  if (m == nullptr) {
    std::fprintf(stderr, "ERROR: cannot connect to %s: %s\n", socket.c_str(), why.c_str());
    return out;
  }
  int status = mysql_real_query(m, statements.data(), statements.size());
  while (status == 0) {
    if (MYSQL_RES* result = mysql_store_result(m)) {
      put_rows(out, result);
      mysql_free_result(result);
    } else if (mysql_field_count(m) != 0) {
      break;
    }
    status = mysql_next_result(m);
  }
  if (mysql_errno(m) != 0)
    std::fprintf(stderr, "ERROR %u (%s): %s\n", mysql_errno(m), mysql_sqlstate(m), mysql_error(m));
  return out;
}

}  // namespace agent_test
