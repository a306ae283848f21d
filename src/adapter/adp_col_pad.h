// Whether a type's field lies over a blank-padded column (char(n), nchar(n)),
// told from the database's own description of the column, not from the
// kind the field's schema row declares: a key over such a column is held
// without its trailing blanks, while one over a varying text or a binary
// column is every character or byte of it.
#pragma once

#include "orb_api.h"

class KAdpConnId;

// *out_padded: 1 when the database describes the column under `field` (of
// the type's table or view) as blank-padded fixed text, 0 when it describes
// it as any other kind, -1 when it describes no such column (the table or
// the column is not there, or the catalogue read failed: its status is
// returned, and nothing kept). The type's columns are described by one
// catalogue read the first time one of its fields is asked, and kept until
// adp_col_pad_forget, the connection runs DDL or another connection asks.
// A read that fails or ends part way is not kept: the next call reads again.
ORB_API long adp_col_blank_padded(KAdpConnId* con, long type_id, const char* field, long* out_padded);

// Forgets every column described so far, so that the next question reads
// the catalogue afresh (a column another program altered is seen as it is
// now). The connector calls it as each request and each event begins.
ORB_API void adp_col_pad_forget();
