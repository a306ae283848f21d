// CRM types of the tests' own, each keyed on one field over a column of a
// chosen kind: the schema rows, the table and the view for by-content
// searches, as SQL to load into the demo database; and their rows as plain
// SQL prints them.
#pragma once

#include <string>

namespace agent_test {

// The CRM schema rows and the table of a type keyed on the field k, with a
// text field note, and its view for by-content searches (type id + 1).
// `field` is k's schema row after its name (type code, column kind, length,
// precision, scale); `column` its SQL column type.
std::string key_type(int id, const std::string& name, const std::string& field, const std::string& column);

// Rows as plain SQL prints them (tab-separated, the objid first and the note
// last) with the note of row `id` changed.
std::string rows_with_note(const std::string& rows, const std::string& id, const std::string& note);

}  // namespace agent_test
