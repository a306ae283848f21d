// Statements run on a MariaDB server through Connector/C, their rows written
// as the mariadb client writes them in batch mode (--batch
// --skip-column-names, no option files): what the demo's tests read back.
#pragma once

#include <memory>
#include <string>

struct st_mysql;  // MYSQL of Connector/C

namespace agent_test {

class BatchSql {
 public:
  BatchSql(const BatchSql&) = delete;
  BatchSql& operator=(const BatchSql&) = delete;
  BatchSql() = default;
  ~BatchSql() = default;

  // Runs the statements (one or more, each ended by ';') as root in
  // `database` on the server of `socket`, each in a session as fresh as the
  // client's: every result set's rows, one line each, tab between columns,
  // NULL as "NULL", and a newline, tab, backslash or NUL byte in a value
  // escaped as \n, \t, \\ and \0. The first error stops the run, as it stops
  // the client: it goes to standard error and the rows before it are
  // returned.
  std::string run(const std::string& socket, const std::string& database, const std::string& statements);
  // Drops the connection (the server went away); the next run connects.
  void close() { connection_.reset(); }

 private:
  struct Closer {
    void operator()(st_mysql* m) const;
  };
  // The kept connection, reset to a fresh session, or a new one; null (the
  // cause in `why`) when none can be had.
  st_mysql* session(const std::string& socket, const std::string& database, std::string& why);

  std::unique_ptr<st_mysql, Closer> connection_;
};

}  // namespace agent_test
