// Whether a key read from a float or a double field finds the row it was
// read from. A float field holds a float and a double field a double; the
// column under it can hold a longer number that another program wrote
// (0.1000000001 under a float field, 0.1234567890123456789 in a
// number(38,25) column under a double field), which the field's number only
// rounds (0.1, 0.12345678901234568). A search by the key looks for the
// rounding, so such a key would find no row, or a row beside it that holds
// the rounding. The read that finds a column so marks the field
// (cpi_obj_field_rounded): the check is made from the value read, with no
// query, and refuses no number the field holds, however large.
#pragma once

// Whether the key the object's `field` (of `field_type`) holds finds the
// object's own row: false only for a float or double field that holds the
// rounding of its column's longer number, as read (a field the request
// wrote holds its own number). Every other field finds its row.
bool conn_key_row_finds(void* object, const char* field, long field_type);
