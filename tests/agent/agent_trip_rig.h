// The round trip's tables and types on the demo CRM database: a table per
// kind of key, each with a column of every kind a CRM table has (a whole
// number, a float field, a double, decimals of scale 0, 2 and 4 and one of
// no stated digits, a double field over a number(38,25) column, a date
// with its time, a text, a char(n) text
// declared with column kind 6, a text over a raw column declared with each
// text kind, 7 and 6, a varchar declared with kind 6, an nvarchar and an
// nchar) and a note; a view of it for searches by content; a
// business-object type keyed on one of the columns (or on a text and a
// whole number together, with MultiKeyRetrieve=True) that maps every other
// column as a field (with a type code the seed draws for each column of
// numbers, a whole-number code over a float or double field among them;
// the float field flagged foreignKey in the types added last). Rows are
// read with plain SQL into the model's form.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "agent_demo.h"
#include "agent_trip_model.h"

namespace agent_test {

// Every column of a round trip table, the note last.
const std::vector<trip_column>& trip_columns();
const trip_column& trip_column_named(const std::string& name);

struct trip_key_attr {
  const char* attribute;
  const char* column;
  const char* attr_type;
  const char* code;
};

struct trip_type {
  const char* name;   // Orbisan_<event name>
  const char* crm;    // the CRM type: table table_<crm>, view table_<crm>v
  int type_id;        // the table's; the view's is the next
  std::vector<trip_key_attr> keys;
  const char* app_text;
  std::string foreign;  // the column of a field flagged foreignKey ("": none)

  std::string event_name() const { return std::string(name).substr(8); }
  bool is_key(const trip_column& c) const;
};

const std::vector<trip_type>& trip_types();

// SQL declaring the type's table and view to the CRM and making them.
std::string trip_schema_sql(const trip_type& t);
// The attribute type and type code that map a field of a type: for a
// column of numbers, drawn from those that may map it (a whole number as
// an Integer or a Double; a decimal as a String, a Double or a whole
// number; a decimal of no stated digits as a String or a Double; a float
// or a double field as itself or a whole number, but a foreign key), one
// draw a seed, type and column; for any other column, its own.
struct trip_code {
  const char* attr_type;
  const char* code;
};
trip_code trip_field_code(const trip_type& t, const trip_column& c, unsigned long seed);

// The type's definition (*.bo.json), its fields typed as the seed draws.
std::string trip_definition(const trip_type& t, unsigned long seed);
// The same definition under another name, its search by content's verb
// text `search`.
std::string trip_definition_as(const trip_type& t, unsigned long seed, const std::string& name,
                               const std::string& search);

// A row: each column's value as the model writes it (NULL for none), by
// objid.
using trip_row = std::vector<std::string>;
using trip_rows = std::map<long, trip_row>;

// Every row of the type's table, read with plain SQL.
trip_rows trip_read_rows(const DemoDatabase& db, const trip_type& t);
// The rows as readable lines (tabs and line ends escaped), for comparing.
std::string trip_render(const trip_rows& rows);
// SQL inserting a row.
std::string trip_insert_sql(const trip_type& t, long objid, const trip_row& row);
// SQL writing an event of the type as the CRM does (its row and its archive
// row, Pending): its id, its verb as an SQL text ('Update'), the texts of
// its keys (the attributes' names joined with `#`, the poll's delimiter).
std::string trip_event_sql(const trip_type& t, const std::string& id, const std::string& verb,
                           const std::vector<std::string>& texts);
// A column's place in a row.
size_t trip_column_at(const std::string& name);

}  // namespace agent_test
