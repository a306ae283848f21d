// The connection's state after a failed call into the client library.
#include "platform/dataservice/ora/ora_conn.h"

#include <errmsg.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace ora_conn {

namespace {

// What a connection of the service takes: the client library's buffers and
// handle, the statement cache's first entries.
constexpr std::size_t kConnectionRoom = 256 * 1024;

void copy(char* out, std::size_t size, const char* text) {
  if (text == nullptr) text = "";
  std::strncpy(out, text, size - 1);
  out[size - 1] = '\0';
}

}  // namespace

bool no_memory(unsigned e) { return e == CR_OUT_OF_MEMORY; }

bool out_of_step(unsigned e) { return e == CR_COMMANDS_OUT_OF_SYNC || e == CR_MALFORMED_PACKET; }

failure failure::of(unsigned number, const char* message, const char* state) {
  failure f;
  f.number = number;
  copy(f.message, sizeof f.message, message);
  copy(f.state, sizeof f.state, state);
  return f;
}

failure failure::of(MYSQL* db) { return of(mysql_errno(db), mysql_error(db), mysql_sqlstate(db)); }

failure failure::of(MYSQL_STMT* stmt) {
  return of(mysql_stmt_errno(stmt), mysql_stmt_error(stmt), mysql_stmt_sqlstate(stmt));
}

void cut(MYSQL* db) {
  if (db == nullptr) return;
  const my_socket fd = mysql_get_socket(db);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

bool room_for_connection() {
  // Kept where the optimiser must take it as read: the block is really asked for.
  static void* volatile room = nullptr;
  room = std::malloc(kConnectionRoom);
  if (room == nullptr) return false;
  std::free(room);
  room = nullptr;
  return true;
}

}  // namespace ora_conn
