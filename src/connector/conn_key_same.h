// A key's one identity: the rows a lookup by key gave, weighed against the
// key the request sends by the key's own rule, never by the server's
// collation. The server may answer rows whose key it finds equal without
// being the key sent (a national text column compares without case, accents
// or trailing blanks: "x", "X" and "x " are one there); such a row is not
// the key's. Numbers and dates are compared by the server by their value,
// which is the key's rule for them.
#pragma once

#include <vector>

class BusinessObject;
class Map;

// The attributes of an object mapped by `map` that its lookup by key found
// it by (Map::getIsFoundBy).
std::vector<int> conn_key_found_by(Map* map, int count);

// Of the `count` objects a lookup by key gave, those whose text key fields
// (the fields of `attrs` over table `table` held as text) hold exactly what
// `bo` sends for them (every character, but for a blank-padded char(n)
// column's trailing blanks: conn_cond_field_blank_padded), moved to the
// front in the order the database gave them; their count. A field that
// cannot be read is taken as holding the key (its read reports it).
long conn_key_exact_rows(Map* map, BusinessObject& bo, const char* table, const std::vector<int>& attrs,
                         void** objects, long count);
