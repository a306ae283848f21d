// A decimal as its row holds it: the counts of a decimal's text, and a
// written object's decimals brought to their columns' form.
#pragma once

#include "core/cmn/cmn_dec_rec.h"

struct dbs_ty_lobj;

// Digits, with one point among or after them and a minus before them.
bool dbs_dec_is_plain(const char* text);

// Sets the decimal's precision (every digit of its text) and scale (the
// digits after its point) from its text, as a read of a row sets them.
void dbs_dec_count(cmn_ty_decimal* decimal);

// The decimal as a column of `scale` places holds it: rounded to it (half
// away from zero), written with that many places, no zeros before the
// first whole digit but one, no sign on a zero; the empty text (NULL) as a
// read of it gives it, 0.0. A scale below 0 keeps the digits. The counts
// follow the text. A text that is no number is left as it is.
void dbs_dec_as_column(cmn_ty_decimal* decimal, long scale);

// After a commit wrote the object: its decimal fields that the commit wrote
// (every one when it inserted the object, else those set since it was read)
// read as their row holds them.
void dbs_obj_settle_decimals(dbs_ty_lobj* object, bool inserted);
