// Reading a view's schema record for its CREATE VIEW text (both dialects).
#include "adapter/dialects/adp_dbop_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_qry_rec.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_fld.h"
#include "schema/typ_msg.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"

namespace adp_view {
namespace {

constexpr long kObjidField = TYP_GENERIC | 3;  // the generic id of the object id
constexpr long kRelNumberMask = 0xBFFF;        // a relation origin's number without its mark
constexpr long kHeaderSearch = 1;              // header flag: search columns exist
constexpr long kFieldsPerLine = 5;             // column list of an SQL-defined view
constexpr long kEstrExtend = 5000;

// Hands back a code that callers can return at once: the result of cmn_alrt_vpush when that is
// nonzero, else the message code itself. A push that succeeds therefore still reads as a failure
// of the calling method.
long push(long code, long nargs, ...) {
  va_list args;
  va_start(args, nargs);
  long rc = cmn_alrt_vpush(nullptr, nullptr, code, nargs, args);
  va_end(args);
  return rc != 0 ? rc : code;
}

const char* text_at(utl_ty_col* col, long i) {
  void* e = nullptr;
  if (col == nullptr || utl_col_ith(col, i, &e) != 0 || e == nullptr) return "";
  return static_cast<const char*>(e);
}

const char* or_empty(const char* s) { return s != nullptr ? s : ""; }

// All parts must be there: the flag, the id column's name and the type column's name. With one of
// them missing or empty the relation counts as a plain one, and key_column falls back to fname.
bool exclusive(const typ_sch_rrec* r) {
  return r->exclusive != 0 && r->phys_name != nullptr && *r->phys_name != '\0' && r->focus_field != nullptr &&
         *r->focus_field != '\0';
}

// The key column of a relation: an exclusive set's id column, else the
// foreign side's relation name.
const char* key_column(const typ_sch_rrec* r) { return exclusive(r) ? r->phys_name : or_empty(r->fname); }

}  // namespace

// Formats into a local string first, so a refused name leaves out as it was, without half a
// clause. The failure stays in status_ and turns later puts into no-ops, which lets callers write
// a run of puts and test status once at the end.
void reader::put_list(std::string& out, const char* format, const adp_sqlf_arg* args, std::size_t n) const {
  if (status_ != 0) return;
  std::string text;
  status_ = adp_sqlf_list(&text, format, args, n);
  if (status_ == 0) out += text;
}

std::string reader::phys(KAdpNameMapper::convert_type kind, const char* logical) const {
  return static_cast<const char*>(
      con_->GetPhys(or_empty(logical), kind, 0, nullptr));
}
std::string reader::table(const char* logical) const { return phys(adp_name::kTable, logical); }
std::string reader::column(const char* logical) const { return phys(adp_name::kColumn, logical); }
std::string reader::rel_column(const char* logical) const { return phys(adp_name::kRelColumn, logical); }
std::string reader::search(const char* logical) const { return phys(adp_name::kSearchColumn, logical); }

const char* reader::name() const { return view_->info != nullptr ? view_->info->name : ""; }

// Finds the source through the view field's vinfo record. A missing or unresolved record and a
// schema number outside typ_sch_schemas are refused before the number serves as an index. On
// success out->alias and out->column are never null.
long reader::origin_of(long field, origin* out) const {
  typ_sch_frec* f = &view_->fields[field];
  void* word = nullptr;
  typ_sch_field_uptr_get(f, &word);
  const auto* vi = static_cast<const typ_sch_vinfo*>(word);
  if (vi == nullptr || vi->unresolved != 0 || vi->src_schema < 0 || vi->src_schema >= typ_sch_num_schs)
    return push(TYP_VIEW_NO_TYPE, 3, vi != nullptr ? or_empty(vi->src_type_name) : "", or_empty(f->name), name());
  out->type = &typ_sch_schemas[vi->src_schema];
  out->alias = or_empty(vi->alias);
  // Join elimination leaves the relation in the second source number.
  const long from = (vi->src_field2 & TYP_VINFO_REL) != 0 ? vi->src_field2 : vi->src_field;
  out->relation = (from & TYP_VINFO_REL) != 0;
  if (out->relation) {
    // Clearing the mark bit leaves the index: 0x4007 & 0xBFFF is 7. The mask also removes the
    // sign, so only the upper bound needs a test.
    const long rel = from & kRelNumberMask;
    if (rel >= typ_sch_num_rels) return push(TYP_BAD_SPEC_REL, 1, rel);
    out->column = key_column(&typ_sch_relations[rel]);
  } else {
    if (from < 0 || from >= out->type->nfields)
      return push(TYP_VIEW_NO_FIELD, 3, or_empty(f->name), out->type->info->name, name());
    out->column = or_empty(out->type->fields[from].name);
  }
  return 0;
}

long reader::join_at(long i, join* out) const {
  const typ_sch_rel_inst& e = view_->rels[i];
  typ_sch_rrec* r = typ_sch_entry_rel(&e);
  if (r == nullptr || r->pschema == nullptr || r->fschema == nullptr) return push(TYP_BAD_SPEC_REL, 1, e.rel_index);
  out->rel = r;
  out->flag = e.join_kind;
  out->column_join = (e.flags & kColumnJoin) != 0;
  out->mtm = r->type == TYP_REL_MTM;
  out->exclusive = exclusive(r);
  out->palias = e.join != nullptr ? or_empty(e.join->palias) : "";
  out->falias = e.join != nullptr ? or_empty(e.join->falias) : "";
  out->key = key_column(r);
  return 0;
}

long reader::objid_column(const typ_sch_srec* type, const char** out) const {
  long index = -1;
  // The generic id has to be turned into this type's own field index, which is tested before it
  // goes into fields.
  if (long st = typ_sch_gen_to_sp(const_cast<typ_sch_srec*>(type), kObjidField, &index)) return st;
  if (index < 0 || index >= type->nfields) return push(TYP_BAD_GEN_FIELD, 2, kObjidField, type->info->name);
  *out = or_empty(type->fields[index].name);
  return 0;
}

long reader::search_columns(bool* out) const {
  char set = 0;
  if (long st = adp_db_is_header_flags_set(adp_db_get_head_addr(), kHeaderSearch, &set)) return st;
  *out = set != 0;
  return 0;
}

// Collects from the field origins and then from the joins, comparing record pointers, so a type
// met several times is listed once. Aliased uses are left out because the builders list them from
// alias_pairs.
long reader::table_set(std::vector<const typ_sch_srec*>* out) const {
  auto add = [out](const typ_sch_srec* s) {
    if (std::find(out->begin(), out->end(), s) == out->end()) out->push_back(s);
  };
  for (long i = 0; i < fields(); ++i) {
    origin o;
    if (long st = origin_of(i, &o)) return st;
    if (*o.alias == '\0') add(o.type);
  }
  for (long i = 0; i < joins(); ++i) {
    join j;
    if (long st = join_at(i, &j)) return st;
    // A plain column join that is inner or has an optional primary side reads just the foreign
    // table, so the join alone is no reason to list its primary type. With the foreign side
    // optional both tables are compared, and both are needed.
    if (*j.palias == '\0' && !(j.column_join && j.flag != kForeignOptional)) add(j.rel->pschema);
    if (*j.falias == '\0') add(j.rel->fschema);
  }
  return 0;
}

std::vector<std::pair<const char*, const char*>> reader::alias_pairs() const {
  std::vector<std::pair<const char*, const char*>> pairs;
  void* word = nullptr;
  typ_sch_uptr_get(view_, &word);
  const auto* block = static_cast<const typ_sch_alias_blk*>(word);
  if (block == nullptr || block->aliases == nullptr) return pairs;
  long n = 0;
  utl_col_num(block->aliases, &n);
  // The two columns run in parallel: entry i of types belongs to entry i of aliases. The length
  // comes from aliases, and an entry that cannot be read gives "".
  for (long i = 0; i < n; ++i) pairs.emplace_back(text_at(block->types, i), text_at(block->aliases, i));
  return pairs;
}

long reader::mtm_outer(const join& j, const char* primary, const char* foreign) const {
  const char* p = "";
  const char* f = "";
  if (long st = objid_column(j.rel->pschema, &p)) return st;
  if (long st = objid_column(j.rel->fschema, &f)) return st;
  return push(ADP_VIEW_MTM_OUTER, 5, primary, p, foreign, f, name());
}

long reader::sql_defined(bool oracle, std::string* out) const {
  std::string s;
  put(s, oracle ? "create view %I\n (" : "CREATE VIEW %I\n", table(name()));
  for (long i = 0; i < fields(); ++i) {
    const char* lead = i != 0 ? "," : oracle ? " " : "(";
    // Breaks the line after each fifth column: i = 4, 9, 14 and so on end in a line break, the
    // others in a blank.
    const char* trail = i % kFieldsPerLine == kFieldsPerLine - 1 ? "\n" : " ";
    put(s, "%s%I%s", lead, column(field_name(i)), trail);
  }
  if (status_ != 0) return status_;
  // The view's own query is SQL by its definition: written as it stands,
  // one statement without a comment.
  const char* sql = or_empty(view_->info->sql);
  // The text goes in through %s, not %I, so this check has to come before it is written. A text
  // that fails is refused and out stays untouched.
  if (*sql != '\0' && !adp_qry_sql_text_is_safe(sql)) return push(ADP_QRY_REFUSED, 1, sql);
  put(s, ")\n AS \n%s\n", sql);
  if (status_ != 0) return status_;
  *out = std::move(s);
  return 0;
}

long hand_out(const std::string& text, utl_ty_estr** out) {
  return utl_estr_create("SchViewDefSql", text.c_str(), static_cast<long>(text.size()) + 1, kEstrExtend, out);
}

// Has to run before either builder, as they read view->flags and view->info without a test. The
// message carries the view's address as a number, 0 for a null view.
long check_arguments(const typ_sch_srec* view, utl_ty_estr** out) {
  if (view != nullptr && view->info != nullptr && out != nullptr) return 0;
  return push(TYP_BAD_HANDLE, 1, static_cast<long>(reinterpret_cast<intptr_t>(view)));
}

}  // namespace adp_view
