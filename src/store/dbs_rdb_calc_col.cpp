// Change calculation: added columns' defaults and the rules for modified
// and renamed columns.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "adapter/adp_main.h"
#include "adapter/adp_sce.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/utl/utl_fmt.h"
#include "schema/typ_diff.h"
#include "schema/typ_rec.h"
#include "store/dbs_rdb_calc.h"

namespace dbs_rdb {
namespace {

// Decides what becomes of a changed or renamed column and writes column defaults as SQL text.
// calc_modified_column first drops differences that need no work on the table, then lets
// larger_size undo a narrowing of type or length, and turns what remains into one change record
// for the list. The keep_ helpers edit the difference record while it is being judged, so each
// later test already sees the kept values. The default functions stand apart from that path:
// column_default_check tells whether a default can be written, and column_default writes it.
constexpr long kGenStamp = 46;

const char* safe(const char* s) { return s ? s : ""; }

// Type 9 is left out: it takes a date default in column_default, and a unicode calculation must
// not force an unchanged date column into the list.
bool is_text(long db_type) { return db_type == 6 || db_type == 7 || db_type == 8 || db_type == 10; }
bool is_long_text(long db_type) { return db_type == 8 || db_type == 10; }

// The new model's field of that name (the record holds a copy).
typ_sch_frec* model_field(typ_sch_srec* s, const char* name) {
  // Without a model or a name there is nothing to look up; the keep_ helpers then change the
  // record's copy alone.
  if (!s || !name) return nullptr;
  for (long i = 0; i < s->nfields; ++i)
    if (s->fields[i].name && std::strcmp(s->fields[i].name, name) == 0) return &s->fields[i];
  return nullptr;
}

// The new schema's name wins over the old one's. With no schema, or one without info, the result
// is an empty text.
const char* schema_name(const typ_sch_diff_rec& d) {
  const typ_sch_srec* s = d.schema ? d.schema : d.old_schema;
  return s && s->info ? s->info->name : "";
}

// Keeps the stored type, length or flags: in the record's copy and the model.
void keep_type(typ_sch_diff_rec& d, long db_type) {
  d.new_field.db_type = db_type;
  if (typ_sch_frec* f = model_field(d.schema, d.new_field.name)) f->db_type = db_type;
}
void keep_length(typ_sch_diff_rec& d, long length) {
  d.new_field.array_size = length;
  if (typ_sch_frec* f = model_field(d.schema, d.new_field.name)) f->array_size = length;
}
void keep_flags(typ_sch_diff_rec& d, unsigned long flags) {
  d.new_field.flags = flags;
  if (typ_sch_frec* f = model_field(d.schema, d.new_field.name)) f->flags = flags;
}

// Bit 0x40 is masked out on both sides, so flags 0xC0 and 0x80 count as equal. A null name equals
// an empty one.
bool same_column(const typ_sch_frec& a, const typ_sch_frec& b) {
  return std::strcmp(safe(a.name), safe(b.name)) == 0 && a.db_type == b.db_type && a.array_size == b.array_size &&
         (a.flags & ~kFldIgnoredInCompare) == (b.flags & ~kFldIgnoredInCompare);
}

// USE_LARGER_SIZE: keeps the larger storage of the old column.
void larger_size(calc& c, typ_sch_diff_rec& d) {
  // Both are references into d, so what the keep_ helpers store shows up in o and n at once and
  // steers the tests further down.
  const typ_sch_frec& o = d.old_field;
  typ_sch_frec& n = d.new_field;
  const char* field = safe(n.name);
  const char* type = schema_name(d);
  const long server = adp_main_server_type();
  // Going from type 4 to 3 is undone on any server, going from 3 to 4 only where server bit 2 is
  // set. Both end with type 4 on the two sides.
  if ((o.db_type == 4 && n.db_type == 3) || ((server & 2) && o.db_type == 3 && n.db_type == 4)) {
    if (c.verbose()) {
      if (server & 1)
        std::fprintf(c.out,
                     "Ignoring change of data type for field '%s' of '%s'\n"
                     "  because it is a 8 byte float and USE_LARGER_SIZE is on.\n",
                     field, type);
      else
        std::fprintf(c.out,
                     "Change data type for field '%s' of '%s' in schema only\n"
                     "  because they are both numbers.\n",
                     field, type);
    }
    // The table keeps its column; the schema keeps the 8-byte float.
    keep_type(d, 4);
    // The old side must say 4 as well; otherwise a column going from 3 to 4 would still differ in
    // same_column and be listed as a change.
    d.old_field.db_type = 4;
  } else if (o.db_type == 8 && n.db_type != 8) {
    if (c.verbose())
      std::fprintf(c.out,
                   "Ignoring change of data type for field '%s' of '%s'\n"
                   "  because it is a text field and USE_LARGER_SIZE is on.\n",
                   field, type);
    keep_type(d, 8);
    keep_flags(d, o.flags);
    // A length of -1 on both sides makes same_column see no difference in size, and it also keeps
    // the size test below from running, as that wants a new length of 0 or more.
    keep_length(d, -1);
    d.old_field.array_size = -1;
  }
  // Only a shrinking column is held back: old 80 and new 40 keeps 80, while old 40 and new 80 goes
  // through as a change.
  if (n.array_size >= 0 && o.array_size > n.array_size) {
    if (c.verbose())
      std::fprintf(c.out,
                   "Ignoring change of size for field '%s' of '%s' because its\n"
                   "  previous size (%ld) is longer than new (%ld) and USE_LARGER_SIZE is on.\n",
                   field, type, o.array_size, n.array_size);
    keep_length(d, o.array_size);
  }
}

// [+-] digits [. digits] or [+-] . digits, then [eE [+-] digits], or the
// word NULL in any case, with blanks around it.
bool is_number_or_null(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  // Only the first four letters are matched here; the end test decides about the rest, so "null "
  // passes and "nullx" fails.
  if (strncasecmp(p, "null", 4) == 0) {
    p += 4;
  } else {
    if (*p == '+' || *p == '-') ++p;
    const char* start = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    bool digits = p > start;
    if (*p == '.') {
      start = ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
      digits = digits || p > start;
    }
    // Digits on one side of the point are enough: "1." and ".5" pass, while "." and a blank text
    // fail.
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
      ++p;
      if (*p == '+' || *p == '-') ++p;
      start = p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
      // An exponent needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
      if (p == start) return false;
    }
  }
  while (*p == ' ') ++p;
  return *p == '\0';
}

}  // namespace

std::string sql_literal(const char* text) {
  std::string out;
  utl_fmt_sql_literal(out, text);
  return out;
}

long column_default_check(const typ_sch_frec& f) {
  // The null and empty tests come first because is_number_or_null reads the text at once. Such a
  // field passes, since column_default then picks a default by type.
  if (!f.def || !*f.def || (f.db_type >= 6 && f.db_type <= 10) || is_number_or_null(f.def)) return 0;
  // When the push itself fails, its status is returned instead, so the caller gets a nonzero
  // result either way.
  const long rc = cmn_alrt_push(nullptr, "dbs_rdb_calc_changes", CMN_DEC_NOT_A_NUMBER, 1, f.def);
  return rc != 0 ? rc : CMN_DEC_NOT_A_NUMBER;
}

std::string column_default(const typ_sch_frec& f, std::string* journal) {
  std::string text;
  if (f.def && *f.def) {
    // Types 6 to 10 are quoted, so abc becomes 'abc'. Any other default is used as it stands,
    // which is the case column_default_check limits to numbers and NULL.
    text = f.db_type >= 6 && f.db_type <= 10 ? sql_literal(f.def) : std::string(f.def);
  } else if (f.db_type == 6 || f.db_type == 7 || f.db_type == 8 || f.db_type == 10) {
    text = adp_obj_default_string();
  } else if (f.db_type == 9) {
    // Both conditions are needed: a field with this gen_id that does not allow nulls still gets
    // the adapter's date default.
    if (f.gen_id == kGenStamp && (f.flags & kFldNulls)) {
      text = "NULL";
    } else {
      text = adp_obj_default_datetime();
      // The journal gets the fixed text '1753-01-01 00:00:00', quotes included, while the caller
      // gets the adapter's own form. The early return keeps the common assignment at the end from
      // overwriting it.
      if (journal) {
        char date[64];
        std::snprintf(date, sizeof date, "'%.4ld-%.2ld-%.2ld %.2ld:%.2ld:%.2ld'", 1753L, 1L, 1L, 0L, 0L, 0L);
        *journal = date;
        return text;
      }
    }
  } else {
    text = "0";
  }
  if (journal) *journal = text;
  return text;
}

long calc_modified_column(calc& c, typ_sch_diff_rec& d) {
  const bool rename = d.op == TYP_DIFF_RENAME_FIELD;
  const char* type = schema_name(d);
  std::string default_text;
  // Equal columns still go on in two cases: a lob calculation on type 8 or 10, which carries
  // EMPTY_CLOB() as its default text, and a unicode calculation on type 6, 7, 8 or 10.
  if (!rename && same_column(d.old_field, d.new_field)) {
    const long t = d.new_field.db_type;
    if (c.lob && is_long_text(t))
      default_text = "EMPTY_CLOB()";
    else if (!(c.unicode && is_text(t)))
      return 0;
  }
  if (c.options & kOptLargerSize) {
    // The comparison is repeated afterwards because larger_size may have removed the whole
    // difference. A default text set above means the lob case, which must be listed even so.
    larger_size(c, d);
    if (!rename && default_text.empty() && same_column(d.old_field, d.new_field) &&
        !(c.unicode && is_text(d.new_field.db_type)))
      return 0;
  }
  const typ_sch_frec& o = d.old_field;
  typ_sch_frec& n = d.new_field;
  // Moving into or out of type 8 marks the model, and through_dump in the rebuild reads that mark.
  // This has to follow larger_size: a type 8 kept there no longer counts as a move.
  if ((o.db_type == 8) != (n.db_type == 8) && d.schema) d.schema->flags |= kSchForceDump;
  if ((c.options & kOptOldCase) && !(c.options & kOptNotOldCase) && (o.flags & kFldNoCase) && d.schema &&
      (d.schema->flags & TYP_SCH_OBJECT)) {
    keep_flags(d, n.flags | kFldNoCase);
    if (c.verbose())
      std::fprintf(c.out, "Ignoring change of case for field '%s' of '%s' because USE_OLD_CASE is on\n", safe(n.name),
                   type);
    if (!(c.options & kOptJournal)) return 0;
  }
  dbs_ty_tbl_change ch{};
  ch.schema = d.schema;
  ch.old_db_type = o.db_type;
  ch.new_db_type = n.db_type;
  ch.old_length = o.array_size;
  ch.new_length = n.array_size;
  if (rename) {
    ch.op = DBS_RDB_RENAME_COLUMN;
  } else {
    // Where USE_OLD_CASE has just kept the flag, n carries it again, so the column is listed as
    // DBS_RDB_MODIFY_COLUMN and not as DBS_RDB_CASE_SENSITIVE.
    ch.op = (o.flags & kFldNoCase) && !(n.flags & kFldNoCase) ? DBS_RDB_CASE_SENSITIVE : DBS_RDB_MODIFY_COLUMN;
    if (long st = c.write_journal(7, type, o.name, "''")) return st;
  }
  // The record holds bare pointers and outlives this call, so its texts are copied into the list's
  // pool; default_text in particular is a local string.
  if (long st = c.text(o.name, &ch.name)) return st;
  if (long st = c.text(n.name, &ch.second_name)) return st;
  if (!default_text.empty())
    if (long st = c.text(default_text.c_str(), &ch.default_text)) return st;
  return c.add(ch, type);
}

}  // namespace dbs_rdb
