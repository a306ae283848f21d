// Condition values built from broker texts. A key or a lookup value names a
// number as the broker writes it ('.' as the point, no grouping); the
// client's query reader takes a condition's text in the region's number form
// (its group mark dropped, its decimal mark as the point). The value handed
// on is the broker's number, read as the field's type takes it and written
// in the form the reader gives back as the same number; a number the field
// cannot hold is refused, as a write refuses it.
#pragma once

#include <string>

#include "connector/conn_number.h"
#include "core/cmn/cmn_fkind.h"

// The kind of value a field of `field_type` takes, with its limits (the
// field types' table); for a type the table lacks (0 when unknown), the
// kind of the attribute's type code (1 long, 2 float, 5 double), as a
// write takes it.
const cmn_ty_fkind& conn_field_kind(long field_type, int type_code);

// Whether the attribute's type code can read back what a field of
// `field_type` would hold of `text`: a whole-number code (1) over a decimal,
// float or double field takes only a whole number a long holds ("63.5" is
// not whole, and would be stored where no read by the code finds it), and
// over a float or double field only one the field holds exactly (16777217
// would be stored in a float field as 16777216: out of range); a float
// code (2) over a decimal or double field only a number a float holds
// (1e39, -1e39 and 1e-50 are out of its range, and would be stored where
// the code's read refuses them); every other pairing takes the text as the
// field does.
conn_num_fault conn_code_takes(long field_type, int type_code, const char* text);

// The text a condition on a field of `field_type` (a runtime type code; 0
// when unknown, and then the attribute's `type_code` decides, as a write
// does) hands on for the broker's `text`. Texts, dates and fields of other
// types take the text as it is. none, or why the field cannot hold it
// (*out then unchanged).
conn_num_fault conn_cond_text(long field_type, int type_code, const char* text, std::string* out);

// The runtime type code of `field` on the CRM type `type_name`; 0 when the
// client does not know the type or the field.
long conn_cond_field_type(const char* type_name, const char* field);

// The scale of a decimal field of the CRM type (its fraction digits); -1
// when it has none or the client does not know the field.
long conn_cond_field_scale(const char* type_name, const char* field);

// The digits in all of a decimal field of the CRM type (its precision); -1
// when it has none or the client does not know the field.
long conn_cond_field_precision(const char* type_name, const char* field);

// The column kind a field of the CRM type is declared with (its schema
// row's db type); -1 when the client does not know the field.
long conn_cond_field_db_type(const char* type_name, const char* field);
// The column kinds of a blank-padded char(n) and of a varying text column.
constexpr long CONN_COLUMN_CHAR = 6;
constexpr long CONN_COLUMN_VARCHAR = 7;

// Whether the column under `field` of the CRM type is a blank-padded
// char(n): a key over it is held without its trailing blanks, and blanks
// alone are none. The column's real kind decides, as the database describes
// it, for a field declared of either text kind (its schema row): a char(n)
// declared varying is one, a varying text or a binary column declared
// blank-padded is not (its key is every character or byte sent). The
// database is asked once per type and session, and only about a type whose
// field declares one of those kinds; a column it does not describe goes by
// the declared kind. A field of another kind (a clob, a raw) is none.
// Callers ask only where the answer changes what a key is (a key with
// trailing blanks, blanks alone, an empty key read).
bool conn_cond_field_blank_padded(const char* type_name, const char* field);

// The value slot of cpi_obj_get_field: the largest value a field gives.
union conn_field_slot {
  long l;
  float f;
  double d;
  const char* s;
};
// The runtime type code of `field` on a client object, its value in *slot;
// 0 (and no alert left) when the object has no such field.
long conn_field_read(void* object, const char* field, conn_field_slot* slot);
// The same without the value.
long conn_field_type(void* object, const char* field);
