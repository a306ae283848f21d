// View definitions read from the dictionary: a view's joins
// (adp_view_join_info) and the origins of its fields (adp_view_field_info),
// with the aliases of the joined tables collected beside their type names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_sch.h"
#include "schema/typ_view.h"

namespace {

// Fills a view's joins and the origins of its fields from two dictionary tables. For joins, the
// view's alias collections are fetched or made, its old joins are emptied, the rows are read into
// memory, and then each row is turned into a join. For fields, each usable row becomes an origin
// record hung on the field's uptr. Both paths feed the same pair of parallel collections, aliases
// and type names. The lookup functions at the end of each half read the results, and the one for
// fields loads missing origins itself.
constexpr long kRevJoinFlag = 10;
// Set in a relation or field number to give it a second meaning. In a field origin it says that
// the rest of the number is a relation, not a field.
constexpr long kRelMark = 0x4000;
constexpr unsigned long kJoinRelMarked = 0x10000000;
constexpr long kOrderRevNumber = 12;  // dialect number: revision that orders field rows
constexpr long kAliasSize = 129;

// join_flag stays 0 when the revision is below 10, because the column is then neither selected nor
// bound.
struct join_row {
  long type_id = 0, rel = 0, flags = 0, join_flag = 0;
  char palias[kAliasSize] = "", falias[kAliasSize] = "";
};

struct field_row {
  long spec = 0, type_id = 0, field = 0, flags = 0;
  char alias[kAliasSize] = "";
};

// A missing collection counts as empty, so loops over it simply do not run.
long count_of(utl_ty_col* col) {
  long n = 0;
  if (col != nullptr) utl_col_num(col, &n);
  return n;
}

const char* text_at(utl_ty_col* col, long i) {
  void* e = nullptr;
  if (col == nullptr || utl_col_ith(col, i, &e) != 0 || e == nullptr) return "";
  return static_cast<const char*>(e);
}

// Appends alias and its type name unless the alias is empty or known.
long note_alias(utl_ty_col* types, utl_ty_col* aliases, const char* alias, const char* type_name) {
  // Entry i of aliases belongs to entry i of types, so the two must grow together. The comparison
  // is case-sensitive and the first type wins: once alias a is noted for one type, a later a for
  // another type is ignored.
  if (alias[0] == '\0' || types == nullptr || aliases == nullptr) return 0;
  for (long i = 0; i < count_of(aliases); ++i)
    if (std::strcmp(text_at(aliases, i), alias) == 0) return 0;
  if (long st = utl_col_push(aliases, alias, nullptr)) return st;
  return utl_col_push(types, type_name, nullptr);
}

// The view's alias block, made when it lacks either collection.
long alias_block(typ_sch_srec* view, utl_ty_col** types, utl_ty_col** aliases) {
  void* word = nullptr;
  typ_sch_uptr_get(view, &word);
  auto* blk = static_cast<typ_sch_alias_blk*>(word);
  // An existing block is reused with its contents. If one of its two collections is missing, both
  // are made anew.
  if (blk == nullptr || blk->types == nullptr || blk->aliases == nullptr) {
    utl_ty_col* t = nullptr;
    utl_ty_col* a = nullptr;
    if (long st = utl_col_make("adp_sch_fetch_joins", CMN_TYP_CHAR_P, 2, 5, 0, 0, &t)) return st;
    if (long st = utl_col_make("adp_sch_fetch_joins", CMN_TYP_CHAR_P, 2, 5, 0, 0, &a)) return st;
    // The block is registered the way the schema language registers it.
    const unsigned long saved = view->flags;
    view->flags |= TYP_SCH_CONSTRUCT;
    long st = typ_sch_make_view_alias(view, t, a);
    // Put back before the result is tested, so a failed call does not leave the extra flag on the
    // view.
    view->flags = saved;
    if (st != 0) return st;
    // Read again because the pointer fetched at the top is the old one, null or incomplete.
    typ_sch_uptr_get(view, &word);
    blk = static_cast<typ_sch_alias_blk*>(word);
  }
  if (types != nullptr) *types = blk->types;
  if (aliases != nullptr) *aliases = blk->aliases;
  return 0;
}

// First-definition rule: rows of the redefinition (flags 1) count only
// while no row of the first definition (flags 0) has been read.
struct first_def_filter {
  // Rows with flags 0 must arrive first, so the queries sort by flags. Flags 0, 0, 1 keep the
  // first two rows; 1, 1 keep both, as no first definition was seen. With on false nothing is
  // skipped.
  bool on;
  bool seen_first = false;
  bool skip(long flags) {
    if (flags == 0) seen_first = true;
    return on && flags == 1 && seen_first;
  }
};

// Runs the batch's statement and keeps the rows the first-definition rule
// lets through (row is the bound destination).
template <class Row>
long collect_rows(KAdpSqlBatch* b, const Row& row, bool first_def, std::vector<Row>& rows) {
  // row must be a reference to the very variable bound to the batch: each fetch refills it and
  // push_back stores a copy. All rows are read and the batch is reset before the caller uses them,
  // so no statement is open while the model is changed.
  if (long st = b->GetStatus()) return st;
  if (long st = b->GetNextResult(nullptr)) return st;
  first_def_filter filter{first_def};
  while (b->GetNextRow() == 1) {
    if (!filter.skip(row.flags)) rows.push_back(row);
  }
  long st = b->GetStatus();
  b->Reset();
  return st;
}

long add_join(typ_sch_srec* view, const join_row& r, utl_ty_col* types, utl_ty_col* aliases) {
  typ_sch_srec* s = nullptr;
  typ_sch_find_handle(r.type_id, nullptr, &s);
  long rel = r.rel;
  unsigned long option = 0;
  // For example, 0x4003 means relation 3 with the marked option. The mark has to be removed before
  // the range check, which would otherwise reject the number.
  if ((rel & kRelMark) != 0) {
    rel &= ~kRelMark;
    option = kJoinRelMarked;
  }
  if (s == nullptr || rel >= s->nrels) {
    osl_print_mes("%s: view '%s' joins to unknown relation %ld of object type '%s'\n", "", view->info->name, rel,
                  s != nullptr ? s->info->name : "");
    return 1;
  }
  // The dictionary numbers relations within their type, while the join needs the model-wide index;
  // the type's relation instance supplies it.
  const typ_sch_rel_inst& inst = s->rels[rel];
  if (long st = typ_sch_add_join_info(view, -1, inst.rel_index, r.palias, r.falias, option, "", r.join_flag))
    return st;
  const typ_sch_rrec* rr = inst.rel;
  // If an end has no schema its type name is noted as an empty text, which keeps the two
  // collections the same length.
  const char* pname = rr != nullptr && rr->pschema != nullptr ? rr->pschema->info->name : "";
  const char* fname = rr != nullptr && rr->fschema != nullptr ? rr->fschema->info->name : "";
  if (long st = note_alias(types, aliases, r.palias, pname)) return st;
  return note_alias(types, aliases, r.falias, fname);
}

long empty_joins(typ_sch_srec* view) {
  if (view->rcol != nullptr) {
    if (long st = utl_col_reset(view->rcol)) return st;
  }
  typ_sch_publish_relations(view);
  return 0;
}

// The view's alias collections handed out and its joins emptied, before
// they are read again.
long start_joins(typ_sch_srec* view, utl_ty_col** types, utl_ty_col** aliases, utl_ty_col** t, utl_ty_col** a) {
  // Only the joins are emptied; the alias collections keep what they hold, and the duplicate check
  // in note_alias stops a reload from adding an alias twice. The pointers handed out are the
  // view's own collections, not copies, so callers must not free them.
  if (long st = alias_block(view, t, a)) return st;
  if (types != nullptr) *types = *t;
  if (aliases != nullptr) *aliases = *a;
  return empty_joins(view);
}

long attach_origin(typ_sch_srec* view, const field_row& r, utl_ty_col* types, utl_ty_col* aliases, bool only_empty,
                   bool rel_origin) {
  // A row that names a position the view does not have is ignored without an error.
  if (r.spec < 0 || r.spec >= view->nfields) return 0;
  typ_sch_frec& f = view->fields[r.spec];
  // Lets a late load fill the gaps without replacing origins already attached.
  if (only_empty && f.uptr != nullptr) return 0;
  typ_sch_srec* src = nullptr;
  if (long st = adp_sch_shandle_find(r.type_id, &src)) return st;
  long field = r.field;
  if (rel_origin && (field & kRelMark) != 0 && src != nullptr) {
    long rel = field & ~kRelMark;
    // Turns a relation's position within its type into the model-wide index and keeps the mark:
    // 0x4002 with rel_index 17 at position 2 becomes 0x4011. A position beyond the type's
    // relations leaves the number as read.
    if (rel < src->nrels) field = src->rels[rel].rel_index + kRelMark;
  }
  typ_sch_vinfo* vi = nullptr;
  if (long st = typ_sch_make_vinfo(typ_sch_index_of(src), nullptr, field, nullptr, r.alias, 0, &vi)) return st;
  if (long st = typ_sch_field_uptr_set(&f, vi)) return st;
  return note_alias(types, aliases, r.alias, src != nullptr ? src->info->name : "");
}

long view_field_rows(KAdpConnId* con, typ_sch_srec* view, std::vector<field_row>& rows) {
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  field_row r;
  // Without a dialect operation the limit is 0, so the ordering is asked for at any revision from
  // 0 up. No definition is filtered out here; the order just decides which row for a field is
  // applied first.
  const long order_rev = con->GetDbOperation() != nullptr
                             ? con->GetDbOperation()->GetDbSpecificLong(
                                   static_cast<KAdpDbOperation::long_type>(kOrderRevNumber))
                             : 0;
  b->AppendSqlf("select view_spec_field_id, from_obj_type, from_field_id, alias from adp_view_field_info "
                     "where view_type_id=%ld%s",
                     view->type_id, con->GetRevision(0) >= order_rev ? " order by flags" : "");
  *b << KAdpBindCol(r.spec) << KAdpBindCol(r.type_id) << KAdpBindCol(r.field) << KAdpBindCol(r.alias, kAliasSize);
  if (long st = b->GetStatus()) return st;
  if (long st = b->GetNextResult(nullptr)) return st;
  while (b->GetNextRow() == 1) rows.push_back(r);
  long st = b->GetStatus();
  b->Reset();
  return st;
}

}  // namespace

long adp_sch_fetch_joins(KAdpConnId* con, typ_sch_srec* view, char reload, char first_def, utl_ty_col** types,
                         utl_ty_col** aliases) {
  // A view that already has relations is left alone unless a reload is asked for. In that case
  // types and aliases are not written, so the caller should set them beforehand.
  if (view->nrels > 0 && reload == 0) return 0;
  utl_ty_col* t = nullptr;
  utl_ty_col* a = nullptr;
  if (long st = start_joins(view, types, aliases, &t, &a)) return st;
  const bool join_flag = con->GetRevision(0) >= kRevJoinFlag;
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  join_row r;
  *b << (join_flag ? "SELECT obj_type_id, obj_spec_rel_id, palias, falias,     flags, join_flag FROM "
                     "adp_view_join_info WHERE view_type_id = "
                   : "SELECT obj_type_id, obj_spec_rel_id, palias, falias,     flags FROM adp_view_join_info WHERE "
                     "view_type_id = ")
     << KAdpBindParam(view->type_id) << " ORDER BY flags " << KAdpBindCol(r.type_id) << KAdpBindCol(r.rel)
     << KAdpBindCol(r.palias, kAliasSize) << KAdpBindCol(r.falias, kAliasSize) << KAdpBindCol(r.flags);
  // Bound last because join_flag is the last column of the longer select.
  if (join_flag) *b << KAdpBindCol(r.join_flag);
  std::vector<join_row> rows;
  if (long st = collect_rows(b, r, first_def == 1, rows)) return st;
  for (const join_row& row : rows) {
    // A row that cannot be added ends the call with its error, and the joins added before it stay
    // in the view.
    if (long rc = add_join(view, row, t, a)) return rc;
  }
  return 0;
}

long adp_sch_get_view_rel(KAdpConnId* con, typ_sch_srec* view, char reload, utl_ty_col** types,
                          utl_ty_col** aliases, utl_ty_col* /*first*/, utl_ty_col* /*second*/) {
  if (view->nrels > 0 && reload == 0) return 0;
  utl_ty_col* t = nullptr;
  utl_ty_col* a = nullptr;
  if (long st = start_joins(view, types, aliases, &t, &a)) return st;
  const bool join_flag = con->GetRevision(0) >= kRevJoinFlag;
  std::vector<join_row> rows;
  // Applies the first-definition rule by query instead of by filter: flags 0 is read first, and
  // flags 1 only if that gave no rows.
  for (long definition = 0; definition <= 1 && rows.empty(); ++definition) {
    KAdpSqlBatch* b = con->GetSqlBatch(1);
    join_row r;
    b->AppendSqlf("select obj_type_id, obj_spec_rel_id, palias, falias, %scomments%s from adp_view_join_info "
                       "where view_type_id=%ld and flags=%ld",
                       definition == 0 ? "" : "\t\t\t\t", join_flag ? ", join_flag" : "", view->type_id, definition);
    // Selected and bound to keep the columns in line, with join_flag after it; its text is not
    // used.
    char comment[256] = "";
    *b << KAdpBindCol(r.type_id) << KAdpBindCol(r.rel) << KAdpBindCol(r.palias, kAliasSize)
       << KAdpBindCol(r.falias, kAliasSize) << KAdpBindCol(comment, sizeof comment);
    if (join_flag) *b << KAdpBindCol(r.join_flag);
    if (long st = b->GetStatus()) return st;
    if (long st = b->GetNextResult(nullptr)) return st;
    while (b->GetNextRow() == 1) rows.push_back(r);
    long st = b->GetStatus();
    // The batch is reset before the loop can ask for it again for the second definition.
    b->Reset();
    if (st != 0) return st;
  }
  for (const join_row& row : rows) {
    if (long rc = add_join(view, row, t, a)) return rc;
  }
  return 0;
}

long adp_sch_get_join_info(KAdpConnId* /*unused*/, typ_sch_srec* view, long n, typ_sch_rrec** rel,
                           const char** palias, const char** falias) {
  // Joins are numbered from 0, and the view's joins must have been fetched before, as this
  // function loads nothing itself.
  if (n < 0 || n >= view->nrels) {
    osl_print_mes("%s: join %ld does not exist for view '%s'\n", "", n, view->info->name);
    return 1;
  }
  const typ_sch_rel_inst& inst = view->rels[n];
  typ_sch_rrec* r = inst.rel;
  if (rel != nullptr) *rel = r;
  // An empty alias falls back to the name of the type at that end: a parent alias of "" on type
  // order gives order. The texts belong to the model and are not copied for the caller.
  const char* pa = inst.join != nullptr ? inst.join->palias : "";
  const char* fa = inst.join != nullptr ? inst.join->falias : "";
  if (palias != nullptr)
    *palias = pa[0] != '\0' || r == nullptr || r->pschema == nullptr ? pa : r->pschema->info->name;
  if (falias != nullptr)
    *falias = fa[0] != '\0' || r == nullptr || r->fschema == nullptr ? fa : r->fschema->info->name;
  return 0;
}

long adp_sch_fetch_org_view_fields(KAdpConnId* con, typ_sch_srec* view, utl_ty_col* types, utl_ty_col* aliases) {
  KAdpSqlBatch* b = con->GetSqlBatch(1);
  field_row r;
  *b << "SELECT view_spec_field_id, from_obj_type,     from_field_id, alias, flags FROM adp_view_field_info WHERE "
        "view_type_id = "
     << KAdpBindParam(view->type_id) << " ORDER BY flags " << KAdpBindCol(r.spec) << KAdpBindCol(r.type_id)
     << KAdpBindCol(r.field) << KAdpBindCol(r.alias, kAliasSize) << KAdpBindCol(r.flags);
  std::vector<field_row> rows;
  // The first-definition rule is fixed on here, unlike in adp_sch_fetch_joins, where the caller
  // chooses.
  if (long st = collect_rows(b, r, true, rows)) return st;
  for (const field_row& row : rows) {
    // Marked relation numbers are stored as the dictionary has them, without conversion to the
    // model-wide index.
    if (long rc = attach_origin(view, row, types, aliases, false, false)) return rc;
  }
  return 0;
}

long adp_sch_fetch_view_fields(KAdpConnId* con, typ_sch_srec* view, utl_ty_col* types, utl_ty_col* aliases) {
  std::vector<field_row> rows;
  if (long st = view_field_rows(con, view, rows)) return st;
  for (const field_row& row : rows) {
    // Takes the rows of both definitions and converts marked numbers. Existing origins are not
    // spared, so a field with several rows is set once per row.
    if (long rc = attach_origin(view, row, types, aliases, false, true)) return rc;
  }
  return 0;
}

long adp_sch_view_field_info(KAdpConnId* con, typ_sch_srec* view, long index, typ_sch_srec** source,
                             long* source_field, const char** alias) {
  if (index < 0 || index >= view->nfields) {
    osl_print_mes("%s: cannot get view field info for view '%s', field=%ld\n", "", view->info->name, index);
    return 1;
  }
  // The first request for a field without an origin reads the rows of the whole view and fills its
  // other empty fields too, which saves later calls the query. No alias collections are passed, so
  // the aliases are not noted.
  if (view->fields[index].uptr == nullptr) {
    std::vector<field_row> rows;
    if (long st = view_field_rows(con, view, rows)) return st;
    for (const field_row& row : rows) {
      if (long rc = attach_origin(view, row, nullptr, nullptr, true, true)) return rc;
    }
  }
  const auto* vi = static_cast<const typ_sch_vinfo*>(view->fields[index].uptr);
  // Still null when no row named this field, which is reported as an error.
  if (vi == nullptr) {
    osl_print_mes("%s: cannot get view field info for view '%s', field=%ld\n", "", view->info->name, index);
    return 1;
  }
  typ_sch_srec* src = nullptr;
  // A plain field number goes with a schema index, which is checked against the model's range; a
  // marked one is resolved through the type id.
  if (vi->src_field < kRelMark) {
    src = vi->src_schema >= 0 && vi->src_schema < typ_sch_num_schs ? &typ_sch_schemas[vi->src_schema] : nullptr;
  } else {
    typ_sch_find_handle(vi->src_type_id, nullptr, &src);
  }
  if (src == nullptr) {
    osl_print_mes("%s: view '%s', field %ld refers to non-existent type %ld\n", "", view->info->name, index,
                  vi->src_type_id);
    return 1;
  }
  if (source != nullptr) *source = src;
  // For a relation the number still carries 0x4000, so the caller has to remove it: 0x4011 stands
  // for relation index 17.
  if (source_field != nullptr) *source_field = vi->src_field;
  if (alias != nullptr) *alias = vi->alias;
  return 0;
}
