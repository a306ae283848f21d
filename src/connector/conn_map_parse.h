// The parse of a business object's application texts, kept per object type
// and reused while the type's attributes keep the names and texts it was
// made from. A Map copies its records from it; an attribute whose text is
// changed, added or dropped makes the type parse again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "connector/conn_map.h"

class BusinessObject;

// What parsing one attribute's text came to, for the Map to report.
enum class conn_map_outcome {
  parsed,       // a record (possibly empty for the event id)
  no_text,      // no application text (traced)
  empty_table,  // the table part is empty (logged)
  empty_field,  // the field part is present but empty (logged)
  too_long,     // the text or a name exceeds its limits (logged)
};

struct conn_map_parsed {
  // What the parse was made from, per attribute.
  std::vector<std::string> names;
  std::vector<std::string> texts;
  std::vector<conn_ty_map_attr> records;
  std::vector<conn_map_outcome> outcomes;
};

// Parses one attribute's application text (empty for an object attribute)
// into r; the record keeps what was parsed before a refusal.
conn_map_outcome conn_map_parse_text(std::string_view text, conn_ty_map_attr& r);

// The parse of bo's attributes: the one kept for its type when every name
// and text still matches, otherwise a fresh one, kept from then on.
std::shared_ptr<const conn_map_parsed> conn_map_parsed_of(BusinessObject* bo);
