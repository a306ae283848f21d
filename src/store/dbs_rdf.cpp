// The schema cache file reader.
#include "store/dbs_rdf.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adapter/adp_db.h"
#include "adapter/adp_time.h"
#include "adapter/adp_sch_load.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/loc/loc_st.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_obj.h"

namespace {

// Rebuilds the schema model from a text cache in two stages: dbs_rdf_schema checks revisions and
// time, parses three blocks into a cache_file in memory, and only then clears the adapter's types
// and fills them again. In the second stage types go in first, fields define the schemas, and
// relations come last because they attach to schemas that must exist. The line parsers share a
// cursor that moves past each field they accept. kStale means the file does not fit; statuses of
// called functions are passed on unchanged.
constexpr long kStale = 1;

// A last line without its newline still counts, because any records that something was read; a
// blank line gives true with empty text. Carriage returns are dropped, so "ab\r\n" becomes "ab".
bool read_line(FILE* f, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  return any;
}

bool is_number(const char* from, const char* to) {
  if (from < to && *from == '-') ++from;
  if (from >= to) return false;
  for (; from < to; ++from)
    if (*from < '0' || *from > '9') return false;
  return true;
}

// Longest number text a line may hold.
constexpr long kNumberChars = 19;

// The number text [from, to) read whole; false when it is no number or
// beyond a long.
bool read_number(const char* from, const char* to, long* value) {
  // The character check is needed because from_chars would stop at the first foreign character.
  // Range is left to from_chars: 9999999999999999999 has 19 digits and passes the length test, yet
  // fails as out of range.
  if (!is_number(from, to) || to - from > kNumberChars) return false;
  long v = 0;
  const auto [end, error] = std::from_chars(from, to, v);
  if (error != std::errc() || end != to) return false;
  if (value) *value = v;
  return true;
}

// Reads one number field ending in ',' (more follow) or ')' (last); false
// when it is missing or no number.
bool take_long(const char*& p, long* value, bool last) {
  const char* end = p;
  while (*end && *end != ',' && *end != ')') ++end;
  if (last ? *end != ')' : *end != ',') return false;
  if (!read_number(p, end, value)) return false;
  // From "12,7)" the value is 12 and p moves to "7)". For a last field p stays on the ')' so the
  // caller can test what follows. After a failure p has not moved.
  p = last ? end : end + 1;
  return true;
}

// Copies one text field ending in ',' into out (size bytes).
bool take_text(const char*& p, char* out, size_t size) {
  const char* end = std::strchr(p, ',');
  // The size includes the terminating zero, so a 128-byte name takes at most 127 characters;
  // longer text is refused, not cut.
  if (!end || static_cast<size_t>(end - p) >= size) return false;
  std::memcpy(out, p, static_cast<size_t>(end - p));
  out[end - p] = '\0';
  p = end + 1;
  return true;
}

// The rest up to the line's last ')', which must end the line.
bool take_rest(const char* p, char* out, size_t size) {
  // Searching from the back lets the text itself hold commas and brackets: "f(1,2))" is copied as
  // "f(1,2)".
  const char* end = std::strrchr(p, ')');
  if (!end || end[1] != '\0' || static_cast<size_t>(end - p) >= size) return false;
  std::memcpy(out, p, static_cast<size_t>(end - p));
  out[end - p] = '\0';
  return true;
}

struct type_row {
  long type_id, flags;
  std::string name;
};

struct cache_file {
  std::vector<type_row> types;
  std::vector<dbs_ty_rdf_field> fields;
  std::vector<dbs_ty_rdf_rel> rels;
};

// The name is whatever stands between the second comma and the closing bracket, so it may hold
// commas: "(100,2,a,b)" gives id 100, flags 2, name "a,b".
long parse_type(const std::string& line, type_row* out) {
  if (line.empty() || line[0] != '(') return kStale;
  const char* p = line.c_str() + 1;
  if (!take_long(p, &out->type_id, false) || !take_long(p, &out->flags, false)) return kStale;
  if (line.back() != ')') return kStale;
  out->name.assign(p, line.c_str() + line.size() - 1);
  return 0;
}

// Reads one block "{" .. "}"; every line goes to parse. A block without
// its "}" makes the file stale.
template <class Parse>
long read_block(FILE* f, Parse parse) {
  std::string line;
  if (!read_line(f, line) || line.empty() || line[0] != '{') return kStale;
  while (read_line(f, line)) {
    if (!line.empty() && line[0] == '}') return 0;
    if (long st = parse(line)) return st;
  }
  return kStale;
}

// The blocks are told apart by order alone: types, fields, relations. Each read starts where the
// previous one stopped, and what follows the third block stays unread.
long read_file(FILE* f, cache_file* file) {
  if (long st = read_block(f, [&](const std::string& l) {
        type_row r{};
        if (parse_type(l, &r)) return kStale;
        file->types.push_back(std::move(r));
        return 0L;
      }))
    return st;
  if (long st = read_block(f, [&](const std::string& l) {
        dbs_ty_rdf_field r{};
        if (dbs_rdf_parse_field(l.c_str(), &r)) return kStale;
        file->fields.push_back(r);
        return 0L;
      }))
    return st;
  return read_block(f, [&](const std::string& l) {
    dbs_ty_rdf_rel r{};
    if (dbs_rdf_parse_relation(l.c_str(), &r)) return kStale;
    file->rels.push_back(r);
    return 0L;
  });
}

// The first line of a file: a word, then the database's and the schema's
// revision, blank-separated; false when a revision is missing, no number or
// beyond a long.
bool read_header_numbers(const std::string& line, long* db, long* sch) {
  const char* blanks = " \t\r";
  size_t at = line.find_first_not_of(blanks);
  // The null entry steps over the leading word. "ORBISAN_SCHEMA: 12 7" sets db to 12 and sch to 7;
  // further words are ignored.
  long* targets[] = {nullptr, db, sch};
  for (long* target : targets) {
    if (at == std::string::npos) return false;
    size_t end = std::min(line.find_first_of(blanks, at), line.size());
    if (target && !read_number(line.data() + at, line.data() + end, target)) return false;
    at = line.find_first_not_of(blanks, end);
  }
  return true;
}

long check_header(FILE* f, long db_rev, long schema_rev) {
  std::string line;
  if (!read_line(f, line)) return kStale;
  long file_db = 0, file_sch = 0;
  if (!read_header_numbers(line, &file_db, &file_sch)) return kStale;
  // The prefix has 12 characters, quote included, so the time starts at index 12. A shorter line
  // compares unequal and never reaches find or substr.
  if (!read_line(f, line) || line.compare(0, 12, "TIMESTAMP: '") != 0) return kStale;
  size_t close = line.find('\'', 12);
  if (close == std::string::npos) return kStale;
  std::string text = line.substr(12, close - 12);
  clktime when{};
  // Two time notations are tried. The top alert is popped before the second attempt, so that a
  // first failure does not stay stacked when the second succeeds. If both fail, the second's
  // status is returned, not kStale.
  if (adp_time_str_to_clk(text.c_str(), &when) != 0) {
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    if (long st = clk_time_str_to_clk(text.c_str(), &when)) return st;
  }
  const clktime* modified = adp_db_get_last_modify();
  // Only equality counts: a file time later than the last change is as stale as an earlier one.
  if (!modified || modified->day != when.day || modified->ticks != when.ticks) {
    std::fputs("Cached data dictionary file is out of date; recaching from database...\n", stdout);
    return kStale;
  }
  if (file_db != db_rev || file_sch != schema_rev || db_rev != adp_db_get_db_rev()) return kStale;
  return 0;
}

// The type id no schema has; a line that names it makes the file stale.
constexpr long kNoType = -1;

// A new schema is opened whenever the type id differs from the previous line's, so a type's lines
// must stand together. The counts are gathered beforehand because the definition calls take them.
long build_fields(const cache_file& file, utl_ty_col* counts) {
  long current = kNoType;
  typ_sch_srec* s = nullptr;
  for (const dbs_ty_rdf_field& r : file.fields) {
    // current starts as kNoType, so a first line with that id would look like a continuation and
    // reach typ_sch_fadd with s still null.
    if (r.type_id == kNoType) return kStale;
    if (r.type_id != current) {
      current = r.type_id;
      long flags = 0, nf = 0, nr = 0;
      const char* name = nullptr;
      typ_sch_srec* slot = nullptr;
      if (long st = adp_sch_type_info_get(current, &flags, &name, &slot)) return st;
      if (long st = adp_sch_find_fld_rel_cnt(counts, current, &nf, &nr)) return st;
      long st = 0;
      // Bits are tested in the order 2, 8, 4 and the first hit decides: flags 6 defines an object,
      // flags 12 a subobject. With none of them set the file is stale.
      if (flags & 2) {
        st = typ_sch_define_object(name, current, "", "", nf, nr, &s);
        if (st == 0) s->flags |= static_cast<unsigned long>(flags);
      } else if (flags & 8) {
        st = typ_sch_define_subobj(name, current, "", "", &s);
      } else if (flags & 4) {
        st = typ_sch_define_structure(name, current, "", "", nullptr, nf, nr, &s);
      } else {
        return kStale;
      }
      if (st) return st;
    }
    long pos = -1;
    if (long st = typ_sch_fadd(s, r.name, r.cmn_type, r.db_type, r.gen_id, -1, static_cast<unsigned long>(r.flags),
                               r.array_size, r.precision, r.scale, 0, 0, r.def[0] ? r.def : nullptr, "", &pos))
      return st;
    // The position the model assigned must match the file's, so a lost or reordered line is
    // noticed, not taken as a shifted field.
    if (pos != r.spec_id) return kStale;
  }
  return 0;
}

// Looks schemas up where build_fields defines them, so it has to run after it. Returning to an
// earlier type merely repeats the lookup.
long build_rels(const cache_file& file) {
  long current = kNoType;
  typ_sch_srec* s = nullptr;
  for (const dbs_ty_rdf_rel& r : file.rels) {
    if (r.type_id == kNoType) return kStale;
    if (r.type_id != current) {
      current = r.type_id;
      long flags = 0;
      const char* name = nullptr;
      if (long st = adp_sch_type_info_get(current, &flags, &name, &s)) return st;
      if (!s) return kStale;
    }
    long pos = -1;
    if (long st = typ_sch_define_rel(s, r.name, r.rel_type, r.target, r.gen_id, &pos, r.inverse, r.rel_flags,
                                     r.phys_name, r.focus_field, "", "", static_cast<unsigned long>(r.flags),
                                     r.excl_set))
      return st;
    if (pos != r.spec_id) return kStale;
  }
  return 0;
}

// Adds the file's fields and relations to the count records {type id,
// field count, relation count} of counts; a type without a record gets one,
// in the order the file first names it.
long add_counts(const cache_file& file, utl_ty_col* counts) {
  std::map<long, long> index;  // type id -> record position
  long n = 0;
  if (long st = utl_col_num(counts, &n)) return st;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (long st = utl_col_ith(counts, i, &e)) return st;
    index.emplace(static_cast<obj_id*>(e)->type, i);
  }
  auto bump = [&](long type, long obj_id::*count) -> long {
    auto it = index.find(type);
    // The new record starts at zero and is indexed at n, which then grows. With two records
    // present, the first field of type 30 lands at position 2 and makes its num 1.
    if (it == index.end()) {
      const obj_id fresh{type, 0, 0};
      if (long st = utl_col_push(counts, &fresh, nullptr)) return st;
      it = index.emplace(type, n++).first;
    }
    void* e = nullptr;
    if (long st = utl_col_ith(counts, it->second, &e)) return st;
    ++(static_cast<obj_id*>(e)->*count);
    return 0;
  };
  for (const auto& f : file.fields)
    if (long st = bump(f.type_id, &obj_id::num)) return st;
  for (const auto& r : file.rels)
    if (long st = bump(r.type_id, &obj_id::sub)) return st;
  return 0;
}

long make_counts(const cache_file& file, utl_ty_col** out) {
  if (long st = utl_col_make("dbs_rdf_schema", DBS_TY_OID, 20, 20, 0, 0, out)) return st;
  return add_counts(file, *out);
}

}  // namespace

const char* dbs_rdf_getint(const char* p, long* value) {
  const char* end = p;
  while (*end && *end != ',' && *end != ')') ++end;
  if (value) *value = loc_st_atol(std::string(p, end).c_str());
  return *end == ',' ? end + 1 : end;
}

long dbs_rdf_parse_field(const char* line, dbs_ty_rdf_field* r) {
  if (!line || line[0] != '(') return kStale;
  const char* p = line + 1;
  if (!take_text(p, r->name, sizeof r->name)) return kStale;
  long* nums[] = {&r->cmn_type, &r->db_type, &r->array_size, &r->precision, &r->scale,
                  &r->flags,    &r->gen_id,  &r->spec_id,    &r->type_id};
  // The loop stops before the type id, which may end in ',' or ')'. "(age,1,2,0,10,0,0,5,3,100)"
  // gives precision 10, spec_id 3, type_id 100 and an empty default.
  for (size_t i = 0; i + 1 < sizeof nums / sizeof nums[0]; ++i)
    if (!take_long(p, nums[i], false)) return kStale;
  // The type id ends the line or is followed by the default, which runs to
  // the line's last ')'.
  const char* end = p;
  while (*end && *end != ',' && *end != ')') ++end;
  if (*end == ')') {
    if (!take_long(p, &r->type_id, true) || p[1] != '\0') return kStale;
    r->def[0] = '\0';
    return 0;
  }
  if (*end != ',' || !read_number(p, end, &r->type_id)) return kStale;
  return take_rest(end + 1, r->def, sizeof r->def) ? 0 : kStale;
}

long dbs_rdf_parse_relation(const char* line, dbs_ty_rdf_rel* r) {
  if (!line || line[0] != '(') return kStale;
  const char* p = line + 1;
  // Each call moves p for the next, so the chain fixes the field order. It ends at the first
  // failure, with the record possibly half filled.
  bool ok = take_text(p, r->name, sizeof r->name) && take_long(p, &r->rel_type, false) &&
            take_text(p, r->target, sizeof r->target) && take_long(p, &r->gen_id, false) &&
            take_long(p, &r->spec_id, false) && take_text(p, r->inverse, sizeof r->inverse) &&
            take_long(p, &r->rel_flags, false) && take_text(p, r->phys_name, sizeof r->phys_name) &&
            take_text(p, r->focus_field, sizeof r->focus_field) && take_long(p, &r->flags, false) &&
            take_long(p, &r->type_id, false) && take_rest(p, r->excl_set, sizeof r->excl_set);
  return ok ? 0 : kStale;
}

long dbs_rdf_count_fields_and_rels(FILE* f, utl_ty_col* counts) {
  if (!f || !counts) return kStale;
  const long start = std::ftell(f);
  if (start < 0) return kStale;
  cache_file file;
  long st = read_file(f, &file);
  if (!st) st = add_counts(file, counts);
  // The rewind is tried after a failure too, and an earlier status wins over the seek's kStale.
  if (std::fseek(f, start, SEEK_SET) != 0 && !st) st = kStale;
  return st;
}

long dbs_rdf_schema(KAdpConnId*, FILE* f, long db_rev, long schema_rev) {
  // No stream means nothing is loaded, yet the result is 0.
  if (!f) return 0;
  if (long st = check_header(f, db_rev, schema_rev)) return st;
  // The whole file is read and checked before anything reaches the model.
  cache_file file;
  if (long st = read_file(f, &file)) return st;
  // Clearing waits for the parse, so a malformed file leaves the old types in place.
  if (long st = adp_sch_types_clear()) return st;
  for (const type_row& t : file.types)
    if (long st = adp_sch_type_insert(t.type_id, t.flags, t.name.c_str())) return st;
  utl_ty_col* counts = nullptr;
  if (long st = make_counts(file, &counts)) return st;
  long st = build_fields(file, counts);
  // Freed before st is tested, so a failed build releases it too.
  utl_col_free("dbs_rdf_schema", counts);
  if (st) return st;
  if (long s2 = adp_sch_types_sch_init()) return s2;
  return build_rels(file);
}
