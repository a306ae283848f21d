// The storage clauses of the storage table ("storage.def"), as the Oracle
// dialect writes them after a CREATE TABLE, VIEW or INDEX text.
#pragma once

// The clause of the named table, view or index (nullptr for none). A
// clause is SQL by its definition and goes in as it stands, so one holding
// a statement separator, a comment or an open literal is refused: 0x600030
// with the clause.
long adp_dbop_storage_clause(const char* object, const char** clause);
