// The one place that chooses the rows a value names: the rows a search
// gave, weighed against the value of each of its equality conditions by the
// field's own rule, never by the server's collation. The server may answer
// rows whose text it finds equal without being the value sought (a national
// text column compares without case, accents or trailing blanks: "x", "X"
// and "x " are one there); such a row is not the value's. Numbers and dates
// are compared by the server by their value, which is their rule.
//
// Every search by a value goes through it: a request's lookup by its key
// (Retrieve, Exist, RetrieveAll, Update, Delete, an event's read), Create's
// lookups at every level, a pre-processing lookup, a search by content and
// a relation's lookup.
#pragma once

#include "client/cpi_ty.h"

// Of the `count` objects the search `level` gave (objects of its type),
// those holding the value of every one of its equality conditions on a field
// held as text exactly (every character, but for a blank-padded char(n)
// column's trailing blanks: conn_cond_field_blank_padded), moved to the
// front in the order the database gave them; their count. A field that
// cannot be read is taken as holding the value (its read reports it).
long conn_key_rows(const cpi_ty_trav_map& level, void** objects, long count);
