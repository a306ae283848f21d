// Client calls that serve the connector inside the library: a stored row
// named by its key as the database holds it, and what a field's schema row
// declares. They are not exported, so no installed header declares them.
#pragma once

#ifdef __cplusplus
#include <string>
#include <vector>

extern "C" {
#endif

// Sets the text field `field_name` of the stored row of key `key` of type
// `type_name` to `to` where it still reads `from`, written and committed at
// once (one statement), apart from any state, as cpi_obj_take_field does for
// an object number. The key is a text from cpi_obj_first_keys, compared by
// the server as a number, so that a row whose key is no object number of
// the CRM ("2147483648", "304.5") can be reached; the empty key names the
// rows whose key is NULL or empty (as cpi_obj_first_keys gives them).
// *out_taken is 1 when this call changed the row, 0 when the row is gone or
// another session changed the field first.
long cpi_obj_take_key(long con_id, const char* type_name, const char* key, const char* field_name,
                      const char* from, const char* to, long* out_taken);

// Deletes the stored row of key `key` (as cpi_obj_take_key names it) where
// its text field `field_name` still reads `value`, as one statement apart
// from any state. *out_dropped is 1 when this call deleted the row, 0 when
// the row is gone or holds another value.
long cpi_obj_drop_key(long con_id, const char* type_name, const char* key, const char* field_name,
                      const char* value, long* out_dropped);

// The digits a decimal field of the type keeps after its point (its
// column's scale); -1 when the field sets none.
long cpi_obj_get_field_scale(const char* type_name, const char* field_name, long* out_scale);

// The digits a decimal field of the type holds in all (its column's
// precision); -1 when the field sets none.
long cpi_obj_get_field_precision(const char* type_name, const char* field_name, long* out_precision);

// The column kind a field of the type is declared with (its schema row's
// db type: 6 a blank-padded char(n), 7 a varying text, 11 a decimal, ...).
long cpi_obj_get_field_db_type(const char* type_name, const char* field_name, long* out_db_type);

// Whether the session's database describes the column under a field of the
// type as blank-padded fixed text (char(n), nchar(n)), whatever kind the
// field's schema row declares: *out_padded 1 when it does, 0 when it
// describes another kind (a varying text, bytes, ...), -1 when it describes
// no such column. One catalogue read per type until
// cpi_obj_forget_column_kinds; a read that fails is not kept.
long cpi_obj_get_field_blank_padded(const char* type_name, const char* field_name, long* out_padded);

// Forgets the column kinds cpi_obj_get_field_blank_padded has read, so that
// the next question reads the catalogue afresh: the connector calls it as a
// request or an event begins, so that a column another program altered
// since is seen as it is now.
void cpi_obj_forget_column_kinds(void);

#ifdef __cplusplus
}

// The keys of the rows cpi_obj_first_numbers would give, as the database
// writes them, read as texts whole (a NULL key is given as ""). A key that
// is no object number of the CRM is given as it is stored.
long cpi_obj_first_keys(long con_id, const char* type_name, const char* field_name, const char* value,
                        long order_count, const char* const* order_fields, long max_rows,
                        std::vector<std::string>* keys);
#endif
