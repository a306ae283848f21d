// The round trip's tables and types (see agent_trip_rig.h).
#include "agent_trip_rig.h"

#include <random>
#include <sstream>
#include <stdexcept>

namespace agent_test {

namespace {

// Builds the select expression through which trip_read_rows fetches one column. Texts and raw
// bytes travel as hex because that function splits the output on tabs and line ends, and a tab or
// line end inside a stored value would otherwise break the row apart. A date gets a fixed format,
// so that its time is always printed and the session's date format has no say.
std::string date_select(const trip_column& c) {
  switch (c.kind) {
    case trip_kind::date: return std::string("date_format(") + c.name + ", '%Y-%m-%d %H:%i:%s')";
    case trip_kind::text:
    case trip_kind::padded_text:
    case trip_kind::raw: return std::string("hex(") + c.name + ")";
    default: return c.name;
  }
}

// Keeps each row of trip_render on one line: a tab or line end inside a value is printed as a
// backslash and a letter.
std::string escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\t') out += "\\t";
    else if (ch == '\n') out += "\\n";
    else out += ch;
  }
  return out;
}

// An attribute's text: searched by content as the view's column.
std::string attribute_json(const trip_type& t, const std::string& name, const std::string& type,
                           const std::string& column, const std::string& code, bool key) {
  // Pieces are joined as they are, with no JSON escaping, so names, columns and codes must be
  // plain words.
  const std::string crm = t.crm;
  // A key is never flagged foreignKey as well, since the key test comes first. A type whose
  // foreign is empty matches no column here.
  const std::string flags = key                 ? R"(, "flags": ["key"])"
                            : t.foreign == column ? R"(, "flags": ["foreignKey"])"
                                                  : "";
  // The key of tripwn comes out with the appText RBC=tripwnv:wn|tripwn:wn::1, the view's column
  // before the bar and the table's after it. With an empty code the part from :: on is left out,
  // as for tx: RBC=triptxv:tx|triptx:tx.
  return R"({"name": ")" + name + R"(", "type": ")" + type + R"(")" + flags +
         R"(, "appText": "RBC=)" + crm + "v:" + column + "|" + crm + ":" + column + (code.empty() ? "" : "::" + code) +
         R"("})";
}

}  // namespace

// The order of this list is the order of the table's columns, of the CRM field numbers and of the
// values in a trip_row, and the insert and the read both go by position. A new column therefore
// shifts all that follow it. The first two letters of a name also feed the draw in
// trip_field_code, so they should differ from those of every other column.
const std::vector<trip_column>& trip_columns() {
  static const std::vector<trip_column> columns = {
      {"wn", trip_kind::whole, 10, 0, "number(10)", "512, 0, 1, -1, -1", "Wn", "Integer", "1"},
      {"fl", trip_kind::real_float, 0, 0, "number", "514, 3, 1, -1, -1", "Fl", "Float", "2"},
      {"db", trip_kind::real_double, 0, 0, "double", "613, 4, 1, -1, -1", "Db", "Double", "5"},
      {"d0", trip_kind::decimal, 19, 0, "number(19,0)", "766, 11, 1, 19, 0", "D0", "String", ""},
      {"d2", trip_kind::decimal, 12, 2, "number(12,2)", "766, 11, 1, 12, 2", "D2", "String", ""},
      {"d4", trip_kind::decimal, 19, 4, "number(19,4)", "766, 11, 1, 19, 4", "D4", "String", ""},
      {"dt", trip_kind::date, 0, 0, "date", "609, 9, 1, -1, -1", "Dt", "Date", ""},
      {"dn", trip_kind::free_decimal, -1, -1, "number", "766, 11, 1, -1, -1", "Dn", "String", ""},
      {"tx", trip_kind::text, 0, 20, "varchar(20)", "516, 7, 20, -1, -1", "Tx", "String", ""},
      {"ch", trip_kind::padded_text, 0, 10, "char(10)", "516, 6, 10, -1, -1", "Ch", "String", ""},
      {"rw", trip_kind::raw, 0, 20, "varbinary(20)", "516, 7, 20, -1, -1", "Rw", "String", ""},
      {"r6", trip_kind::raw, 0, 16, "varbinary(16)", "516, 6, 16, -1, -1", "R6", "String", ""},
      {"t6", trip_kind::text, 0, 20, "varchar(20)", "516, 6, 20, -1, -1", "T6", "String", ""},
      {"nv", trip_kind::text, 0, 20, "nvarchar(20)", "516, 7, 20, -1, -1", "Nv", "String", ""},
      {"nc", trip_kind::padded_text, 0, 10, "nchar(10)", "516, 6, 10, -1, -1", "Nc", "String", ""},
      // A double field over a column of more fraction digits than a
      // double holds.
      {"dl", trip_kind::decimal, 38, 25, "number(38,25)", "613, 4, 1, -1, -1", "Dl", "String", ""},
      {"note", trip_kind::text, 0, 20, "varchar(20)", "516, 7, 20, -1, -1", "Note", "String", ""},
  };
  return columns;
}

// Throws on an unknown name, so a misspelt column stops the test at once.
const trip_column& trip_column_named(const std::string& name) {
  for (const trip_column& c : trip_columns())
    if (name == c.name) return c;
  throw std::invalid_argument("no round trip column " + name);
}

// The names are plain char pointers, so one side is made a std::string to compare the letters and
// not the addresses.
bool trip_type::is_key(const trip_column& c) const {
  for (const trip_key_attr& k : keys)
    if (std::string(k.column) == c.name) return true;
  return false;
}

// The ids go up in twos because trip_schema_sql gives the view the id after its table's: 4700 is
// the table tripwn, 4701 its view. Each name needs a prefix of eight characters, which event_name
// cuts off. The key's type and code here stand in place of the column's own, so d2 is a String key
// in one type and an Integer key in another.
const std::vector<trip_type>& trip_types() {
  static const std::vector<trip_type> types = {
      {"Orbisan_TripWhole", "tripwn", 4700, {{"K", "wn", "Integer", "1"}}, "", ""},
      {"Orbisan_TripFloat", "tripfl", 4702, {{"K", "fl", "Float", "2"}}, "", ""},
      {"Orbisan_TripDouble", "tripdb", 4704, {{"K", "db", "Double", "5"}}, "", ""},
      {"Orbisan_TripDec0", "tripd0", 4706, {{"K", "d0", "String", ""}}, "", ""},
      {"Orbisan_TripDec2", "tripd2", 4708, {{"K", "d2", "String", ""}}, "", ""},
      {"Orbisan_TripDec4", "tripd4", 4710, {{"K", "d4", "String", ""}}, "", ""},
      {"Orbisan_TripDec4Double", "tripdx", 4712, {{"K", "d4", "Double", "5"}}, "", ""},
      {"Orbisan_TripDate", "tripdt", 4714, {{"K", "dt", "Date", ""}}, "", ""},
      {"Orbisan_TripText", "triptx", 4716, {{"K", "tx", "String", ""}}, "", ""},
      {"Orbisan_TripPair", "trippr", 4718, {{"A", "tx", "String", ""}, {"B", "wn", "Integer", "1"}},
       "MultiKeyRetrieve=True", ""},
      {"Orbisan_TripChar", "tripch", 4720, {{"K", "ch", "String", ""}}, "", ""},
      {"Orbisan_TripDec2Whole", "tripdw", 4722, {{"K", "d2", "Integer", "1"}}, "", ""},
      {"Orbisan_TripRaw", "triprw", 4724, {{"K", "rw", "String", ""}}, "", ""},
      {"Orbisan_TripRaw6", "tripr6", 4726, {{"K", "r6", "String", ""}}, "", ""},
      // Added after the types above, so that a seed's earlier cases keep
      // their types; each maps its float field as a foreign key.
      {"Orbisan_TripText6", "tript6", 4728, {{"K", "t6", "String", ""}}, "", "fl"},
      {"Orbisan_TripNVarchar", "tripnv", 4730, {{"K", "nv", "String", ""}}, "", "fl"},
      {"Orbisan_TripNChar", "tripnc", 4732, {{"K", "nc", "String", ""}}, "", "fl"},
      {"Orbisan_TripDec25Double", "tripdl", 4734, {{"K", "dl", "Double", "5"}}, "", "fl"},
  };
  return types;
}

// Returns the statements as one text and runs nothing. The table is registered under type_id and
// the view under type_id + 1, both with the same field numbers, so that field n of the view maps
// to field n of the table.
std::string trip_schema_sql(const trip_type& t) {
  const std::string table = t.crm, view = table + "v", id = std::to_string(t.type_id),
                    view_id = std::to_string(t.type_id + 1);
  std::ostringstream sql;
  sql << "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, \"sql\") values(" << id
      << ", 2, '" << table << "', 'Round trip rows', 'Trip', null);\n"
      << "insert into adp_tbl_name_map(type_id, type_flags, type_name, comments, obj_group, \"sql\") values("
      << view_id << ", 4, '" << view << "', 'Round trip rows, searched by content', 'Trip', null);\n"
      << "insert into adp_tbl_oid(type_id, obj_num) values(" << id << ", 100);\n"
      << "insert into adp_sch_info values(" << id << ", 'objid', 512, 0, 1, -1, -1, 1, 3, 0, null, null);\n"
      << "insert into adp_sch_info values(" << view_id << ", 'objid', 512, 0, 1, -1, -1, 4, -1, 0, null, null);\n"
      << "insert into adp_view_field_info values(" << view_id << ", 0, " << id << ", 0, 'n', null, 0);\n";
  // Both lists grow in the same loop, which keeps the view's columns in the table's order. objid
  // stands first in each and has field number 0.
  std::string columns = "objid number not null", names = "objid";
  int field = 0;
  for (const trip_column& c : trip_columns()) {
    // Counted up before use, because 0 is taken by objid: wn is field 1, fl is field 2.
    ++field;
    sql << "insert into adp_sch_info values(" << id << ", '" << c.name << "', " << c.crm_type << ", 1, -1, " << field
        << ", null, null);\n"
        << "insert into adp_sch_info values(" << view_id << ", '" << c.name << "', " << c.crm_type << ", 4, -1, "
        << field << ", null, null);\n"
        << "insert into adp_view_field_info values(" << view_id << ", " << field << ", " << id << ", " << field
        << ", 'n', null, 0);\n";
    // Every column but objid allows null, so a row may leave any of its values out.
    columns += std::string(", ") + c.name + " " + c.sql_type + " null";
    names += std::string(", ") + c.name;
  }
  // The table is created first, since the index and the view both refer to it.
  sql << "create table table_" << table << "(" << columns << ");\n"
      << "create unique index idx_" << table << "_objid on table_" << table << "(objid);\n"
      << "create view table_" << view << " as select " << names << " from table_" << table << ";\n";
  return sql.str();
}

// The result depends on the arguments alone, not on earlier calls, so separate callers asking
// about the same field agree on its code.
trip_code trip_field_code(const trip_type& t, const trip_column& c, unsigned long seed) {
  // The draw is an index into these lists, so adding or reordering entries changes what an
  // existing seed gives.
  static const std::vector<trip_code> whole = {{"Integer", "1"}, {"Double", "5"}};
  static const std::vector<trip_code> decimal = {{"String", ""}, {"Double", "5"}, {"Integer", "1"}};
  static const std::vector<trip_code> free = {{"String", ""}, {"Double", "5"}};
  static const std::vector<trip_code> real_float = {{"Float", "2"}, {"Integer", "1"}};
  static const std::vector<trip_code> real_double = {{"Double", "5"}, {"Integer", "1"}};
  const std::vector<trip_code>* from = nullptr;
  switch (c.kind) {
    case trip_kind::whole: from = &whole; break;
    case trip_kind::decimal: from = &decimal; break;
    case trip_kind::free_decimal: from = &free; break;
    // A foreign key keeps its own code.
    case trip_kind::real_float: from = t.foreign == std::string(c.name) ? nullptr : &real_float; break;
    case trip_kind::real_double: from = &real_double; break;
    default: break;
  }
  // Dates, texts, raw columns and a float field that is the type's foreign key have no list to
  // draw from and keep the column's own type and code.
  if (from == nullptr) return {c.attr_type, c.code};
  // One draw a type and column, the same for the definition and the cases.
  std::seed_seq seq{seed, static_cast<unsigned long>(t.type_id), static_cast<unsigned long>(c.name[0]),
                    static_cast<unsigned long>(c.name[1])};
  std::mt19937_64 rng(seq);
  // Both bounds are inclusive, hence size - 1. The standard leaves the distribution's algorithm
  // open, so a seed repeats its draws only with the same standard library.
  return (*from)[std::uniform_int_distribution<size_t>(0, from->size() - 1)(rng)];
}

std::string trip_definition(const trip_type& t, unsigned long seed) {
  return trip_definition_as(t, seed, t.name, "SubsequentRetrieve=True");
}

// Only the definition's name and search text vary. The attributes still come from t, so
// definitions under different names work on the same table.
std::string trip_definition_as(const trip_type& t, unsigned long seed, const std::string& name,
                               const std::string& search) {
  std::string attributes;
  for (const trip_key_attr& k : t.keys)
    attributes += "   " + attribute_json(t, k.attribute, k.attr_type, k.column, k.code, true) + ",\n";
  for (const trip_column& c : trip_columns()) {
    // The key attributes above already map these columns, with the key's own type and code.
    if (t.is_key(c)) continue;
    const trip_code code = trip_field_code(t, c, seed);
    attributes += "   " + attribute_json(t, c.attribute, code.attr_type, c.name, code.code, false) + ",\n";
  }
  attributes += "   " + attribute_json(t, "ObjId", "String", "objid", "1", false) + ",\n";
  // This must stay the last attribute: the ones before it end in a comma, and this one does not.
  attributes += R"(   {"name": "ObjectEventId", "type": "String", "appText": ""})";
  return R"({"name": ")" + name + R"(", "appText": ")" + t.app_text + R"(",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": "", "Exist": "",
           "RetrieveByContent": ")" + search + R"("},
 "attributes": [
)" + attributes + "]}";
}

// Expects one line a row, with tabs between the cells and objid first. Each cell goes through
// trip_cell, so the result can be compared with what the model predicts.
trip_rows trip_read_rows(const DemoDatabase& db, const trip_type& t) {
  std::string select = "select objid";
  for (const trip_column& c : trip_columns()) select += ", " + date_select(c);
  const std::string out = db.sql(select + " from table_" + t.crm + " order by objid;");
  trip_rows rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    // A line with another number of cells, such as a message in place of a row, is kept under the
    // key -1, so that a comparison shows it. A second such line replaces the first.
    if (cells.size() != trip_columns().size() + 1) {
      rows[-1] = {"not a row: " + line};
      continue;
    }
    trip_row row;
    // Cell 0 is the objid, so column i is found in cell i + 1.
    for (size_t i = 0; i < trip_columns().size(); ++i) row.push_back(trip_cell(trip_columns()[i], cells[i + 1]));
    rows[std::stol(cells[0])] = row;
  }
  return rows;
}

// The map is ordered by objid, so equal rows give equal text whatever order they were added in.
std::string trip_render(const trip_rows& rows) {
  std::string out;
  for (const auto& [objid, row] : rows) {
    out += std::to_string(objid);
    // A row may be shorter than the column list: a line that was not a row has a single value and
    // prints as -1 wn=not a row: and the line. A value past the last column is named with a
    // question mark.
    for (size_t i = 0; i < row.size(); ++i)
      out += std::string(" ") + (i < trip_columns().size() ? trip_columns()[i].name : "?") + "=" + escaped(row[i]);
    out += "\n";
  }
  return out;
}

// The statement names no columns, so the row needs one value for each entry of trip_columns(), in
// that order. The value NULL is written as the bare keyword and any other as a literal of its
// column.
std::string trip_insert_sql(const trip_type& t, long objid, const trip_row& row) {
  std::string sql = "insert into table_" + std::string(t.crm) + " values(" + std::to_string(objid);
  for (size_t i = 0; i < row.size(); ++i)
    sql += ", " + (row[i] == "NULL" ? row[i] : trip_literal(trip_columns()[i], row[i]));
  return sql + ");\n";
}

// Needs at least one text and no more than the type has keys, in the order of t.keys. The id and
// the verb go into the SQL as they are, so a verb must bring its own quotes.
std::string trip_event_sql(const trip_type& t, const std::string& id, const std::string& verb,
                           const std::vector<std::string>& texts) {
  // Lends its text kind to trip_literal for the event's name and key, which are not values of tx
  // itself.
  const trip_column& text = trip_column_named("tx");
  std::string name = t.event_name() + ":";
  // For the type keyed on A and B, the texts ab and 5 give TripPair:#A=ab#B=5.
  for (size_t k = 0; k < texts.size(); ++k) name += std::string("#") + t.keys[k].attribute + "=" + texts[k];
  // Both rows carry the same name, verb and first key text, and the archive row repeats the
  // event's id in its second column, which ties the two together.
  return "insert into table_orbisan_events values(" + id + ", " + trip_literal(text, name) + ", " + verb + ", " +
         trip_literal(text, texts[0]) + ", sysdate, '0', 1);\n" + "insert into table_orbisan_archive values(" + id +
         ", " + id + ", " + trip_literal(text, name) + ", " + verb + ", " + trip_literal(text, texts[0]) +
         ", 'Pending');\n";
}

// Pass only a name from trip_columns(): 0 is the place of wn and also the answer for an unknown
// name.
size_t trip_column_at(const std::string& name) {
  for (size_t i = 0; i < trip_columns().size(); ++i)
    if (name == trip_columns()[i].name) return i;
  return 0;
}

}  // namespace agent_test
