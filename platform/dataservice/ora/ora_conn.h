// The connection's state after a failed call into the client library
// (MariaDB Connector/C): which failures leave the connection out of step
// with the server, the failure's words copied without the heap, and a
// connection cut so that closing it reads nothing more from the server.
#pragma once

#include <mysql.h>

#include <cstddef>

namespace ora_conn {

// The client library could not allocate (CR_OUT_OF_MEMORY): what the server
// sent may be left unread on the connection.
bool no_memory(unsigned client_errno);

// The connection no longer follows the protocol (commands out of sync, a
// malformed packet): only a new connection serves again.
bool out_of_step(unsigned client_errno);

// A failure's number, message and SQLSTATE, copied into the object itself
// (the connection's own copies go with it).
struct failure {
  unsigned number = 0;
  char message[MYSQL_ERRMSG_SIZE] = {};
  char state[SQLSTATE_LENGTH + 1] = {};

  static failure of(MYSQL* db);
  static failure of(MYSQL_STMT* stmt);
  static failure of(unsigned number, const char* message, const char* state);
};

// Shuts the connection's socket down both ways: the reads a close makes of
// what was left unread end at once rather than wait on the server.
void cut(MYSQL* db);

// Whether memory for a new connection can be had now (a block of its size
// allocated and given back): a connection is not made while the allocation
// that failed is still refused.
bool room_for_connection();

}  // namespace ora_conn
