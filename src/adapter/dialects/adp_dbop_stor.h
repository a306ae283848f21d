// The storage clauses of the storage table ("storage.def"), as the Oracle
// dialect writes them after a CREATE TABLE, VIEW or INDEX text.
#pragma once

#include <string>

// The clause of the named table, view or index (empty for none). A clause
// is SQL by its definition and goes in as it stands, but for its names
// that hold "#": Oracle takes "#" inside a name (tablespace APP#DATA), the
// MariaDB stand-in reads a comment from it on, so such a name is written
// quoted in capitals ("APP#DATA"), which is the same name on Oracle. A
// clause holding a statement separator, a comment, an open literal or any
// other "#" is refused: 0x600030 with the clause.
long adp_dbop_storage_clause(const char* object, std::string* clause);
