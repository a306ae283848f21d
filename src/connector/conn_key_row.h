// Whether a key read from a float field finds the row it was read from. A
// float field holds a float; its column can hold a longer number that
// another program wrote (0.1000000001), which the float only rounds
// (0.1). A search by the key looks for the float's number, so such a key
// would find no row, or a row beside it that holds the float's number.
#pragma once

#include <string>

// 0 and *finds set: whether a search of the object's type by its objid and
// by `key` on `field` (a field of `field_type`, read by an attribute of
// `type_code`) finds the object's own row. Only a float field is looked
// at; every other field, an object not saved yet and a field this request
// changed find their row (*finds true). Else the status of the search that
// failed (its alert printed).
long conn_key_row_check(void* object, const char* field, long field_type, int type_code, const std::string& key,
                        bool* finds);
