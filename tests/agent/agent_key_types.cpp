/*
 * Generates the SQL that sets up a small keyed table with its schema rows and view, and edits
 * printed rows to give the result expected after a note changes. Both functions work on text alone
 * and touch no database; the caller loads the SQL and does the comparing.
 */
#include "agent_key_types.h"

namespace agent_test {

// Each call uses up two type ids: 3000 takes 3000 for the table and 3001 for the view, so the next
// type starts at 3002 or later. The field text must supply exactly five comma-separated values, or
// k's schema rows fall short of the twelve the others have.
std::string key_type(int id, const std::string& name, const std::string& field, const std::string& column) {
  const std::string t = std::to_string(id), v = std::to_string(id + 1);
  return "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, \"sql\")\n"
         "  values(" + t + ", 2, '" + name + "', 'Keyed on k', 'Keys', null);\n"
         "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, \"sql\")\n"
         "  values(" + v + ", 4, '" + name + "v', 'Keyed on k, searched by content', 'Keys', null);\n"
         "insert into adp_tbl_oid(type_id, obj_num) values(" + t + ", 100);\n"
         "insert into adp_sch_info values(" + t + ", 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);\n"
         "insert into adp_sch_info values(" + t + ", 'k', " + field + ", 1, -1, 1, null, null);\n"
         "insert into adp_sch_info values(" + t + ", 'note', 516, 7, 40, -1, -1, 1, -1, 2, null, null);\n"
         "insert into adp_sch_info values(" + v + ", 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);\n"
         "insert into adp_sch_info values(" + v + ", 'k', " + field + ", 4, -1, 1, null, null);\n"
         "insert into adp_sch_info values(" + v + ", 'note', 516, 7, 40, -1, -1, 4, -1, 2, null, null);\n"
         "insert into adp_view_field_info values(" + v + ", 0, " + t + ", 0, 'n', null, 0);\n"
         "insert into adp_view_field_info values(" + v + ", 1, " + t + ", 1, 'n', null, 0);\n"
         "insert into adp_view_field_info values(" + v + ", 2, " + t + ", 2, 'n', null, 0);\n"
         "create table table_" + name + "(objid number not null, k " + column + " null, note varchar(40) null);\n"
         "create unique index idx_" + name + "_objid on table_" + name + "(objid);\n"
         "create view table_" + name + "v as select objid, k, note from table_" + name + ";\n";
}

std::string rows_with_note(const std::string& rows, const std::string& id, const std::string& note) {
  std::string out;
  size_t at = 0;
  while (at < rows.size()) {
    size_t end = rows.find('\n', at);
    std::string line = rows.substr(at, end - at);
    // The whole first column is compared, so id 2 leaves row 20 alone. The text after the last tab
    // is replaced, and the other columns stay as printed.
    if (line.substr(0, line.find('\t')) == id) line = line.substr(0, line.rfind('\t') + 1) + note;
    out += line + "\n";
    // Stepping past the newline relies on each row ending in one, the last included.
    at = end + 1;
  }
  return out;
}

}  // namespace agent_test
