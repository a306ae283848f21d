// The SELECT text of a power query: the head, the FROM list of every table a
// marked path crosses (link tables, aliases, recursions), the joins, the two
// condition lists with their connectors and OR groups, and the sort keys.
// The marks the paths leave on the schema model are cleared on every return.
#include <cstring>
#include <set>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch.h"
#include "core/cmn/cmn_alrt.h"
#include "schema/typ_path.h"

using namespace adp_qry;

namespace {

// Builds a power query's SELECT in two passes over marks left on the schema model. build_text
// first marks the path of each condition and sort key, from_list turns the marks into tables and
// aliases, and joins walks the same marks again, clearing them as it writes. Conditions then fill
// the placeholders of their list's pattern, and sort keys close the text. When some conditions are
// optional, the marks are wiped and set again path by path, so that each optional condition
// carries its own joins. Text is appended at one moving end pointer, and adp_pwr_qry_construct
// sets its bound and cleans up afterwards.
constexpr const char* kExpressionMark = "1753-01-01";
constexpr unsigned long kSchemaMarks = TYP_SCH_VISITED | TYP_SCH_COUNT_TARGET | TYP_SCH_RECURSIVE | TYP_SCH_RECUR_COUNT;
constexpr unsigned long kByteMask = 0xff;

// True from the first to the last of neighbouring "is in" conditions on one field. conds can
// return early with it set, which is why adp_pwr_qry_construct resets it.
bool g_or_group = false;

const char* name_of(const typ_sch_srec* s) { return s != nullptr && s->info != nullptr ? s->info->name : ""; }
// The side letter tells which end of the relation the walk stands on: from 'p' it leads to the
// foreign schema, otherwise to the primary one.
typ_sch_srec* other_of(const typ_sch_rel_inst& e) {
  if (e.rel == nullptr) return nullptr;
  return e.side == 'p' ? e.rel->fschema : e.rel->pschema;
}
bool mtm(const typ_sch_rrec* r) { return (r->type & ~TYP_REL_INDEX_MARK) == TYP_REL_MTM; }
bool typed(const typ_sch_rrec* r) { return r->exclusive != 0 && r->phys_name != nullptr && r->focus_field != nullptr; }
// Numbers are packed as bytes beside the marks: in 0x0203, shift 0 gives 3 and shift 8 gives 2.
long byte_of(unsigned long bits, int shift) { return static_cast<long>((bits >> shift) & kByteMask); }

// A relation of a type with itself crossed once or more: its recursion
// number and count of extra repetitions. The same entry crossed again keeps
// the count with the mark of a repeated step.
bool recursion(const typ_sch_rel_inst& e) {
  if ((e.trav & TYP_TRAV_RECURSIVE) != 0) return true;
  return (e.trav & TYP_TRAV_PREV) != 0 && e.rel != nullptr && e.rel->pschema == e.rel->fschema;
}

// Initialised by position in adp_pwr_qry_construct, so the order of the fields matters. The
// pointers are borrowed, and end is the caller's cursor, moved by each append.
struct builder {
  KAdpConnId* con;
  typ_sch_srec* root;
  char** end;
  std::string root_alias;
  std::string hint;
  // Types already listed in FROM without an alias, so that several paths to one type name its
  // table once.
  std::set<const typ_sch_srec*> plain_tables;

  // The type's table as the statement names it (checked).
  long table(const typ_sch_srec* s, std::string* out) const {
    const char* t = nullptr;
    if (adp_sch_tbl_find(s->type_id, &t) == 0 && t != nullptr) return adp_sqlf(out, "%I", t);
    // A type without a registered table is no error here: the alert is taken off again and the
    // name is built, so type "case" gives "table_case".
    cmn_alrt_pop(nullptr, nullptr, nullptr);
    return adp_sqlf(out, "table_%P", name_of(s));
  }
  // A side without an alias: the root by its alias, another by its table.
  long plain(const typ_sch_srec* s, std::string* out) const {
    if (s != root) return table(s, out);
    *out = root_alias;
    return 0;
  }
  long put(const char* text) const { return adp_pwr_string_append(end, text); }
  // A text of the SQL formatter; a qualifier or table above goes in as %s.
  template <class... A>
  long putf(const char* format, const A&... a) const {
    return adp_pwr_sqlf_append(end, format, a...);
  }

  long link_join(const typ_sch_rrec* r, const std::string& pq, const typ_sch_frec* pid, const std::string& fq,
                 const typ_sch_frec* fid) const;
  long key_join(const typ_sch_rrec* r, const std::string& held, const typ_sch_frec* id, const std::string& holder,
                const typ_sch_srec* primary) const;
  long sides(const typ_sch_srec* s, const typ_sch_srec* t, const typ_sch_rel_inst& e, std::string* src,
            std::string* dst) const;
  long from_list(typ_sch_srec* s);
  long joins(typ_sch_srec* s, bool top, char* written);
  long recur_join(typ_sch_srec* s, typ_sch_rel_inst& e, bool top);
  long conds(dbs_ty_pwr_list* list, char* written);
  long opt_conds(dbs_ty_pwr_list* list, char* written);
  long orders(const adp_ty_pwr_sort* sorts, bool walk_expressions);
};

// A link-table relation's join: the primary side's id through the link
// table's two columns to the foreign side's id.
long builder::link_join(const typ_sch_rrec* r, const std::string& pq, const typ_sch_frec* pid, const std::string& fq,
                        const typ_sch_frec* fid) const {
  // For example "table_a.objid = link_ab.a_id AND link_ab.b_id = table_b.objid", where link_ab is
  // the link table.
  return putf("%s.%I = %I.%I AND %I.%I = %s.%I", pq, pid->name, r->mtm_table, r->pname, r->mtm_table, r->fname, fq,
              fid->name);
}

// A key relation's join: the held side's id is the holder's key column;
// with a type column, that column names the primary type too.
long builder::key_join(const typ_sch_rrec* r, const std::string& held, const typ_sch_frec* id,
                       const std::string& holder, const typ_sch_srec* primary) const {
  // Without a type column the join is one equation, such as "table_a.objid = table_b.b2a"; with
  // one, the key alone could match an object of another type, so the type id is compared as well.
  if (!typed(r)) return putf("%s.%I = %s.%I", held, id->name, holder, r->fname);
  return putf("%s.%I = %s.%I AND %s.%I = %d", held, id->name, holder, r->phys_name, holder, r->focus_field,
              static_cast<long>(primary->type_id));
}

// FROM: the tables the marked entries reach from s.
long builder::from_list(typ_sch_srec* s) {
  // Set before the entries are walked, so a cycle of relations ends here. joins later descends
  // only into types that carry this mark.
  s->flags |= TYP_SCH_VISITED;
  for (long i = 0; i < s->nrels; ++i) {
    typ_sch_rel_inst& e = s->rels[i];
    if ((e.flags & TYP_MARK_TRAVERSED) == 0 || e.rel == nullptr) continue;
    typ_sch_srec* t = other_of(e);
    if (t == nullptr) continue;
    // The link table takes no alias and comes before the target, as link_join names it directly.
    if (mtm(e.rel)) {
      if (long st = putf(", %I%s", e.rel->mtm_table, hint)) return st;
    }
    std::string tt, alias;
    if (long st = table(t, &tt)) return st;
    if (recursion(e)) {
      const long r = byte_of(e.trav, 0), c = byte_of(e.trav, 8);
      // The count is of extra repetitions, so the loop includes c: recursion 1 with c = 2 lists
      // name_1_0, name_1_1 and name_1_2.
      for (long k = 0; k <= c; ++k) {
        if (long st = adp_pwr_recur_alias_text(t, r, k, &alias)) return st;
        if (long st = putf(", %s %s%s", tt, alias, hint)) return st;
      }
      continue;
    }
    // A type visited before can still need a new alias for this entry; only the walk through its
    // own entries is skipped.
    const bool visited = (t->flags & TYP_SCH_VISITED) != 0;
    if ((e.flags & TYP_MARK_COUNT) != 0) {
      if (long st = adp_pwr_alias_text(t, byte_of(e.flags, 0), &alias)) return st;
      if (long st = putf(", %s %s%s", tt, alias, hint)) return st;
    } else if (t != root && plain_tables.insert(t).second) {
      // A type also reached through an alias is named by its table alone.
      const bool aliased = (t->flags & TYP_SCH_COUNT_TARGET) != 0;
      if (long st = putf(", %s%s", tt, aliased ? "" : hint)) return st;
    }
    if (!visited) {
      if (long st = from_list(t)) return st;
    }
  }
  return 0;
}

// Chains the aliases from_list listed for a self relation. From the foreign side, with base "a",
// key column "parent", recursion 1 and c = 1, a key relation gives "x_1_0.objid = a.parent AND
// x_1_1.objid = x_1_0.parent". The byte positions and the 0 to c range must match from_list, or an
// alias is joined that FROM does not have.
long builder::recur_join(typ_sch_srec* s, typ_sch_rel_inst& e, bool top) {
  const typ_sch_rrec* r = e.rel;
  typ_sch_frec* id = nullptr;
  if (long st = objid_of(s, &id)) return st;
  const long rn = byte_of(e.trav, 0), c = byte_of(e.trav, 8);
  std::string base;
  if (long st = top ? plain(root, &base) : table(s, &base)) return st;
  std::string prev = base;
  for (long k = 0; k <= c; ++k) {
    std::string q;
    if (long st = adp_pwr_recur_alias_text(s, rn, k, &q)) return st;
    if (k > 0 && put(" AND ")) return ADP_PWR_TOO_LONG;
    if (mtm(r)) {
      const std::string& a = e.side == 'f' ? base : q;
      const std::string& b = e.side == 'f' ? q : base;
      if (long st = link_join(r, a, id, b, id)) return st;
    } else {
      // Each repetition follows the previous one.
      const std::string& holder = e.side == 'f' ? prev : q;
      const std::string& held = e.side == 'f' ? q : prev;
      if (long st = key_join(r, held, id, holder, r->pschema)) return st;
    }
    prev = q;
  }
  return 0;
}

// The names the two sides of an entry go by: an alias of a repeated step
// or a counted path, else the root's alias or the table.
long builder::sides(const typ_sch_srec* s, const typ_sch_srec* t, const typ_sch_rel_inst& e, std::string* src,
                    std::string* dst) const {
  // The low byte of e.flags numbers the target's alias and the next byte the source's: with both
  // marks set, 0x0102 in those bytes gives name_1 for the source and name_2 for the target.
  long st = 0;
  if ((e.trav & TYP_TRAV_PREV) != 0) {
    st = adp_pwr_recur_alias_text(s, byte_of(e.trav, 0), byte_of(e.trav, 8), src);
  } else if ((e.flags & TYP_MARK_PREV_COUNT) != 0) {
    st = adp_pwr_alias_text(s, byte_of(e.flags, 8), src);
  } else {
    st = plain(s, src);
  }
  if (st != 0) return st;
  if ((e.flags & TYP_MARK_COUNT) != 0) return adp_pwr_alias_text(t, byte_of(e.flags, 0), dst);
  return plain(t, dst);
}

long builder::joins(typ_sch_srec* s, bool top, char* written) {
  // Drops the visited mark before descending, so a relation leading back to s does not walk it a
  // second time.
  s->flags &= ~kSchemaMarks;
  bool opened = false;
  for (long i = 0; i < s->nrels; ++i) {
    typ_sch_rel_inst& e = s->rels[i];
    if ((e.flags & TYP_MARK_TRAVERSED) == 0 || e.rel == nullptr) continue;
    e.flags &= ~TYP_MARK_TRAVERSED;
    typ_sch_srec* t = other_of(e);
    if (t == nullptr) continue;
    // The top call opens one parenthesis at its first join and closes it at the end. Nested calls
    // run after that, so they can start each join with " AND "; with no join at all nothing is
    // written and *written stays as it was.
    if (top && !opened) {
      if (*written != 0 && put(" AND ")) return ADP_PWR_TOO_LONG;
      *written = 1;
      opened = true;
      if (long st = put("(")) return st;
    } else if (long st = put(" AND ")) {
      return st;
    }
    const typ_sch_rrec* r = e.rel;
    if (recursion(e)) {
      if (long st = recur_join(s, e, top)) return st;
      // The recursion numbers sit in the low two bytes and go with their marks, after recur_join
      // has read them.
      e.trav &= ~(TYP_TRAV_RECURSIVE | TYP_TRAV_PREV | 0xffffUL);
      continue;
    }
    std::string src, dst;
    if (long st = sides(s, t, e, &src, &dst)) return st;
    // Must follow sides, which reads these marks and numbers to choose the aliases.
    e.flags &= ~(TYP_MARK_COUNT | TYP_MARK_PREV_COUNT | 0xffffUL);
    e.trav &= ~(TYP_TRAV_PREV | 0xffffUL);
    // link_join and key_join expect the primary side first, whichever way the path was walked, so
    // source and target are sorted into those roles here.
    const bool primary_walked = e.side == 'p';
    typ_sch_srec* ps = primary_walked ? s : t;
    typ_sch_srec* fs = primary_walked ? t : s;
    const std::string& pq = primary_walked ? src : dst;
    const std::string& fq = primary_walked ? dst : src;
    typ_sch_frec* pid = nullptr;
    typ_sch_frec* fid = nullptr;
    if (long st = objid_of(ps, &pid)) return st;
    if (long st = objid_of(fs, &fid)) return st;
    if (long st = mtm(r) ? link_join(r, pq, pid, fq, fid) : key_join(r, pq, pid, fq, ps)) return st;
    if ((t->flags & TYP_SCH_VISITED) != 0) {
      if (long st = joins(t, false, written)) return st;
    }
  }
  if (opened) return put(")");
  return 0;
}

long count_placeholders(const char* format) {
  long n = 0;
  for (const char* p = format; (p = std::strstr(p, "%s")) != nullptr; p += 2) ++n;
  return n;
}

// Returns the fixed code whatever the push answers, so a bad pattern always stops the build. It
// serves both a wrong number of placeholders and unmatched parentheses.
long unbalanced() {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_PWR_UNBALANCED, 0);
  (void)rc;
  return ADP_PWR_UNBALANCED;
}

const char* first_step_end(const char* path) { return path != nullptr ? std::strchr(path, ':') : nullptr; }

// The aliased first step another condition of the list shares with this
// one (rel and rel(N)), or "".
std::string group_path(const dbs_ty_pwr_list* list, long i) {
  // With conditions on "rel:x" and "rel(2):y", the call for the first returns "rel(2)", so its
  // column is taken from the alias the second one uses. A path with no relation step, or one that
  // already has a number, gets "".
  const char* path = list->conds[i].field;
  const char* colon = first_step_end(path);
  if (colon == nullptr) return "";
  const std::string s(path, colon);
  if (s.find(')') != std::string::npos) return "";
  for (long j = 0; j < list->count; ++j) {
    const char* other = list->conds[j].field;
    const char* oc = first_step_end(other);
    if (j == i || oc == nullptr) continue;
    const std::string t(other, oc);
    const size_t paren = t.find('(');
    if (t != s && t.find(s) != std::string::npos && paren != std::string::npos && paren >= s.size()) return t;
  }
  return "";
}

bool same_in(const dbs_ty_pwr_cond& a, const dbs_ty_pwr_cond& b) {
  return a.op == ADP_PWR_IN && b.op == ADP_PWR_IN && a.field != nullptr && b.field != nullptr &&
         std::strcmp(a.field, b.field) == 0;
}

long builder::conds(dbs_ty_pwr_list* list, char* written) {
  if (list == nullptr || list->count <= 0 || list->pattern == nullptr) return 0;
  // Checked before anything is appended: the loop below uses up one placeholder per condition.
  if (count_placeholders(list->pattern) != list->count) return unbalanced();
  if (long st = put(*written != 0 ? " AND (" : " (")) return st;
  *written = 1;
  const char* cursor = list->pattern;
  long depth = 0;
  for (long i = 0; i < list->count; ++i) {
    const dbs_ty_pwr_cond& c = list->conds[i];
    if (long st = adp_pwr_format_str_append(end, &cursor, &depth)) return st;
    // Neighbours alone are compared: for conditions a, a, b, where both a's are "is in" on one
    // field, "(" goes before the first and ")" after the second. The flag is up while their texts
    // are written, and the condition writers can ask for it.
    if (!g_or_group && i + 1 < list->count && same_in(c, list->conds[i + 1])) {
      g_or_group = true;
      if (long st = put("(")) return st;
    }
    // Reads the store's record in place, without copying, so pwr_cond must keep the same layout as
    // dbs_ty_pwr_cond.
    const auto* cond = reinterpret_cast<const pwr_cond*>(&c);
    const std::string group = group_path(list, i);
    long st = group.empty() ? adp_pwr_qry_one_cond(con, root, cond, end)
                            : adp_pwr_qry_one_cond_new(con, root, cond, end, group.c_str());
    if (st != 0) return st;
    if (g_or_group && !(i + 1 < list->count && same_in(c, list->conds[i + 1]))) {
      g_or_group = false;
      if (long s2 = put(")")) return s2;
    }
  }
  // Copies what follows the last placeholder, such as closing parentheses; depth can be judged
  // only after that.
  if (long st = adp_pwr_format_str_append(end, &cursor, &depth)) return st;
  if (depth != 0) return unbalanced();
  return put(")");
}

long mark_path(typ_sch_srec* root, const char* path) {
  if (long st = typ_sch_field_path_mark(root, path)) return st;
  // joins descends only into types with the visited mark. from_list, which sets it for the main
  // walk, is not run again for single paths, so the marking is done here.
  return typ_sch_mark_visited_table(root, 0);
}

// The first pattern_count conditions share one set of joins, and each later one gets its own. With
// three conditions, two of them shared, and the pattern "%s and %s or %s", the result is "((j) AND
// (c0 and c1) or ((k) AND c2))", where j and k are the joins. That keeps an optional condition's
// joins from restricting the rows the other branch finds.
long builder::opt_conds(dbs_ty_pwr_list* list, char* written) {
  if (list == nullptr || list->count <= 0 || list->pattern == nullptr) return 0;
  if (count_placeholders(list->pattern) != list->count) return unbalanced();
  if (*written != 0 && put(" AND ")) return ADP_PWR_TOO_LONG;
  *written = 1;
  long shared = list->pattern_count;
  // A count out of range makes all conditions shared.
  if (shared < 0 || shared > list->count) shared = list->count;
  for (long i = 0; i < shared; ++i)
    if (long st = mark_path(root, list->conds[i].field)) return st;
  const char* cursor = list->pattern;
  long depth = 0;
  if (long st = put("(")) return st;
  char joined = 0;
  if (long st = joins(root, true, &joined)) return st;
  if (joined != 0 && put(" AND ")) return ADP_PWR_TOO_LONG;
  for (long i = 0; i < list->count; ++i) {
    const auto* cond = reinterpret_cast<const pwr_cond*>(&list->conds[i]);
    if (i >= shared) {
      // Marked only now, so that the joins below belong to this condition alone.
      if (long st = mark_path(root, cond->field)) return st;
    }
    if (long st = adp_pwr_format_str_append(end, &cursor, &depth)) return st;
    if ((i == 0 || i >= shared) && put("(")) return ADP_PWR_TOO_LONG;
    if (i >= shared) {
      char own = 0;
      if (long st = joins(root, true, &own)) return st;
      if (own != 0 && put(" AND ")) return ADP_PWR_TOO_LONG;
    }
    if (long st = adp_pwr_qry_one_cond(con, root, cond, end)) return st;
    if ((i == shared - 1 || i >= shared) && put(")")) return ADP_PWR_TOO_LONG;
    typ_sch_clear_recur_mark(root, cond->field);
  }
  if (long st = adp_pwr_format_str_append(end, &cursor, &depth)) return st;
  if (depth != 0) return unbalanced();
  return put(")");
}

// A sort key containing this date text is taken as an SQL expression, not as a field path.
bool expression(const char* key) { return key != nullptr && std::strstr(key, kExpressionMark) != nullptr; }

long builder::orders(const adp_ty_pwr_sort* sorts, bool) {
  if (sorts == nullptr) return 0;
  for (long i = 0; i < sorts->num_sorts; ++i) {
    const char* key = sorts->sorts[i];
    if (long st = put(i == 0 ? " order by " : ", ")) return st;
    if (expression(key)) {
      if (!adp_qry_sql_text_is_safe(key)) return adp_pwr_refuse(key);
      // An expression key goes in as it reads, with no "asc" or "desc" added; the descending
      // setting applies to path keys.
      if (long st = put(key)) return st;
      continue;
    }
    std::string q;
    typ_sch_frec* f = nullptr;
    if (long st = adp_pwr_path_column(con, root, key, nullptr, &q, &f)) return st;
    // Fields searched in upper case are sorted by their "S_" copy.
    const char* sep = searched_upper(con, f) ? ".S_" : ".";
    std::string column;
    if (long st = adp_pwr_column_text(q.c_str(), sep, f->name, &column)) return st;
    if (long st = putf(sorts->descending == 1 ? "%s desc" : "%s asc", column)) return st;
  }
  return 0;
}

// Every mark a path may have left, on every schema reachable from s.
void clear_all(typ_sch_srec* s, std::set<typ_sch_srec*>& seen) {
  // The seen set ends cycles here, as the marks themselves are being wiped. The walk covers every
  // reachable schema, not just marked ones, because a build that stopped halfway may have cleared
  // the marks leading to others.
  if (s == nullptr || !seen.insert(s).second) return;
  s->flags &= ~kSchemaMarks;
  for (long i = 0; i < s->nrels; ++i) {
    typ_sch_rel_inst& e = s->rels[i];
    if ((e.flags & TYP_MARK_COUNT) != 0) e.flags &= ~(TYP_MARK_COUNT | kByteMask);
    if ((e.flags & TYP_MARK_PREV_COUNT) != 0) e.flags &= ~(TYP_MARK_PREV_COUNT | 0xff00UL);
    e.flags &= ~TYP_MARK_TRAVERSED;
    e.trav &= ~(TYP_TRAV_RECURSIVE | TYP_TRAV_PREV | 0xffffUL);
    clear_all(other_of(e), seen);
  }
}

void log_opt(const char* which) {
  KAdpProcessError::AddToServerLog(nullptr, "%s", which);
}

// Brings an optional count into range: 5 with three conditions becomes 3. For the object list the
// value is also written back into the caller's record; the keyword list is left unchanged.
long opt_count(KAdpConnId* con, dbs_ty_pwr_list* list, bool object_list) {
  if (list == nullptr) return 0;
  long n = list->pattern_count;
  if (n < 0 || n > list->count) {
    if (is_mssql(con))
      log_opt(object_list ? "\n The value of obj_conds->num_opt_conds is greater than obj_conds->num_conds.\n"
                          : "\n The value of keyword_conds->num_opt_conds is greater than keyword_conds->num_conds.\n");
    n = list->count;
    if (object_list) list->pattern_count = n;
  }
  return n;
}

// A list without a pattern counts as empty, in step with conds, which writes nothing for it;
// otherwise " where " could stand with nothing after it.
long count_of(const dbs_ty_pwr_list* list) { return list != nullptr && list->pattern != nullptr ? list->count : 0; }

long build_text(builder& b, dbs_ty_pwr_list* obj, dbs_ty_pwr_list* kw, const adp_ty_pwr_sort* sorts) {
  KAdpConnId* con = b.con;
  typ_sch_frec* id = nullptr;
  if (long st = objid_of(b.root, &id)) return st;
  const bool sorted = sorts != nullptr && sorts->num_sorts > 0;
  // DISTINCT is left out when there are sort keys, since the servers require the sort columns of a
  // SELECT DISTINCT to be in its select list, and only the id is selected. A sorted query may
  // therefore return an id more than once.
  if (long st = b.putf(sorted ? "select %s.%I from " : "select DISTINCT %s.%I from ", b.root_alias, id->name))
    return st;
  // Condition and sort paths are all marked before from_list runs, so FROM has each table the
  // later parts name.
  for (long i = 0; obj != nullptr && i < obj->count; ++i)
    if (long st = typ_sch_field_path_mark(b.root, obj->conds[i].field)) return st;
  for (long i = 0; kw != nullptr && i < kw->count; ++i) {
    if (is_oracle(con)) {
      long rc = cmn_alrt_push(nullptr, nullptr, ADP_PWR_KEYWORD_ORACLE, 0);
      (void)rc;
    }
    if (long st = typ_sch_field_path_mark(b.root, kw->conds[i].field)) return st;
  }
  for (long i = 0; sorted && i < sorts->num_sorts; ++i)
    if (!expression(sorts->sorts[i]))
      if (long st = typ_sch_field_path_mark(b.root, sorts->sorts[i])) return st;
  std::string root_table;
  if (long st = b.table(b.root, &root_table)) return st;
  if (long st = b.putf("%s %s%s", root_table, b.root_alias, b.hint)) return st;
  if (long st = b.from_list(b.root)) return st;
  const long total = count_of(obj) + count_of(kw);
  const long shared = opt_count(con, obj, true) + opt_count(con, kw, false);
  // Read before joins clears the marks: a sort path alone can need a join, and so a " where ",
  // without any condition.
  bool joins_follow = false;
  for (long i = 0; i < b.root->nrels; ++i) joins_follow |= (b.root->rels[i].flags & TYP_MARK_TRAVERSED) != 0;
  // " where " exactly when conditions or joins follow.
  if (total > 0 || joins_follow) {
    if (long st = b.put(" where ")) return st;
  }
  char written = 0;
  // True when no condition is optional: two of two object conditions and one of one keyword
  // conditions give 3 >= 3, while one of two gives 1 < 2 and takes the longer way below.
  if (shared >= total) {
    if (long st = b.joins(b.root, true, &written)) return st;
    if (long st = b.conds(obj, &written)) return st;
    if (long st = b.conds(kw, &written)) return st;
    return b.orders(sorts, false);
  }
  std::set<typ_sch_srec*> seen;
  // FROM is written by now, so its marks can go; left in place, the first joins call would write
  // the joins of every condition at once.
  clear_all(b.root, seen);
  if (long st = b.opt_conds(obj, &written)) return st;
  if (long st = b.opt_conds(kw, &written)) return st;
  if (!sorted) return 0;
  for (long i = 0; i < sorts->num_sorts; ++i)
    if (long st = typ_sch_field_path_mark(b.root, sorts->sorts[i])) return st;
  typ_sch_mark_visited_table(b.root, 0);
  // Starts from written so that the sort keys' joins are tied to the conditions before them with "
  // AND ".
  char own = written;
  if (long st = b.joins(b.root, true, &own)) return st;
  return b.orders(sorts, true);
}

}  // namespace

bool adp_pwr_or_group_is_open() { return g_or_group; }

long adp_pwr_qry_construct(KAdpConnId* con, typ_sch_srec* schema, void* list, void* list2, void* client_query,
                           char* sql) {
  if (long st = adp_db_check_conn(con)) return st;
  if (schema == nullptr || sql == nullptr) return adp_pwr_refuse("power query");
  char* end = sql;
  *end = '\0';
  char* previous = nullptr;
  // Keeps the last byte for the terminator. The checks above return before this point, so they
  // have no bound to put back.
  adp_pwr_set_limit(sql + ADP_PWR_TEXT_LIMIT - 1, &previous);
  builder b{con, schema, &end, phrase(con, kPhraseRootAlias), phrase(con, kPhraseTableHint), {}};
  // build_text leaves from many places; its result is held in st so that the clean-up below runs
  // on failure too.
  long st = adp_err_guard([&] {
    return build_text(b, static_cast<dbs_ty_pwr_list*>(list), static_cast<dbs_ty_pwr_list*>(list2),
                      static_cast<const adp_ty_pwr_sort*>(client_query));
  });
  // Puts back the bound that was in force before, so a build started within another one does not
  // disturb it.
  adp_pwr_set_limit(previous, nullptr);
  // Marks, recursion marks and the group flag never outlive the build.
  std::set<typ_sch_srec*> seen;
  clear_all(schema, seen);
  g_or_group = false;
  return st;
}
