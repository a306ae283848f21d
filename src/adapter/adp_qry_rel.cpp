// Relation queries: the link-table form joins target, from and link table;
// the foreign-key form selects the targets whose key (or object id) lies in
// a sub-select of the from objects, or in their listed ids. Relations with
// relation flags are read through their physical-name column and the focus
// column of the table that holds it.
#include "adapter/adp_qry_rel.h"

#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_qry_run.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_alrt.h"

using namespace adp_qry;

namespace {

// The aliases follow the role in the query, not the side of the relation: T1 is the from table and
// T2 the target, whichever of them is side 'p'.
constexpr const char* kFromAlias = "T1";
constexpr const char* kTargetAlias = "T2";

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }
// Gives an empty text when there is no schema or info, so the alerts below have a name to print.
const char* name_of(typ_sch_srec* s) { return s != nullptr && s->info != nullptr ? s->info->name : ""; }

// What look_up finds for one query. The side is that of the from object: with 'p' the from type is
// the relation's pschema, with 'f' its fschema.
struct rel_parts {
  typ_sch_srec* from = nullptr;
  typ_sch_srec* target = nullptr;
  const char* from_table = nullptr;
  const char* target_table = nullptr;
  long index = 0;
  char side = 0;
  typ_sch_rrec* rel = nullptr;
};

// n says how many of a, b and c go to the alert and has to match the arguments given; names are
// passed as pointers cast to long.
long push(long code, long n, long a = 0, long b = 0, long c = 0) {
  long rc = n == 1 ? cmn_alrt_push(nullptr, nullptr, code, 1, a)
                   : (n == 2 ? cmn_alrt_push(nullptr, nullptr, code, 2, a, b) : cmn_alrt_push(nullptr, nullptr, code, 3, a, b, c));
  (void)rc;
  return code;
}

long look_up(const adp_ty_rel_query& q, rel_parts& p) {
  if (long st = adp_sch_shandle_find(q.from->type_id, &p.from)) return st;
  if (long st = adp_sch_shandle_find(q.target->type_id, &p.target)) return st;
  if (long st = adp_sch_tbl_find(q.from->type_id, &p.from_table)) return st;
  if (long st = adp_sch_tbl_find(q.target->type_id, &p.target_table)) return st;
  // The relation id is resolved in the from schema, so index and side describe the relation as the
  // from object sees it.
  if (long st = typ_sch_rel_map(p.from, q.rel_id, &p.index)) return st;
  p.side = p.from->rels[p.index].side;
  p.rel = p.from->rels[p.index].rel;
  if (p.rel == nullptr || (p.side != 'p' && p.side != 'f'))
    return push(ADP_REL_BAD_SIDE, 2, p.index, reinterpret_cast<long>(name_of(p.from)));
  return 0;
}

// The type can carry an index mark besides its kind; without masking it out, a marked link-table
// relation would be taken for a foreign-key one.
bool many_to_many(const typ_sch_rrec* r) { return (r->type & ~TYP_REL_INDEX_MARK) == TYP_REL_MTM; }
// All three parts are needed, since the queries write the physical name and the focus column into
// their text.
bool focus(const typ_sch_rrec* r) { return r->exclusive != 0 && r->phys_name != nullptr && r->focus_field != nullptr; }

// The text starts with " AND (" and so needs a condition before it; where_plain starts with a
// bracket and needs a "where" or "(" instead.
long where_alias(KAdpConnId* con, void* stmt, typ_sch_srec* s, const char* alias, const adp_ty_qry* d, char parsed) {
  return parsed == 1 ? adp_qry_where_wtbl_name_parsed(con, stmt, s, alias, d)
                     : adp_qry_where_with_tbl_name(con, stmt, s, alias, d);
}
// Subobject conditions are not allowed here: for unparsed ones adp_qry_where returns 1, which ends
// the building of the relation query.
long where_plain(KAdpConnId* con, void* stmt, typ_sch_srec* s, const adp_ty_qry* d, char parsed) {
  return parsed == 1 ? adp_qry_where_parsed(con, stmt, s, d) : adp_qry_where(con, stmt, s, d, 0, 0);
}

// The target level's own conditions, over the rows the statement reads,
// as its row keys (see adp_qry_row_keys); not for a text written into a
// caller's statement, which may read other rows.
void target_row_keys(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p, void* stmt, char parsed) {
  if (q.text_into == nullptr && q.result == ADP_REL_OBJECTS) adp_qry_row_keys(con, stmt, p.target, q.target, parsed);
}

long run_statement(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p, void* stmt) {
  // A text written for a caller is not executed here; the caller owns the statement and goes on
  // with it.
  if (q.text_into != nullptr) return batch(stmt)->GetStatus();
  const long type = q.target->type_id;
  switch (q.result) {
    case ADP_REL_COUNT: return adp_qry_process_num(con, stmt, type, p.target, q.count);
    case ADP_REL_IDS:
      // When the open batch takes the statement, it must not be processed here as well, so only
      // the status of the text is returned. Objects are offered to the batch only when the query
      // asks for it, and counts not at all.
      if (adp_qry_join_open_batch(con, stmt, type, q.out)) return batch(stmt)->GetStatus();
      return adp_qry_process_id(con, stmt, type, p.target, q.limit, q.out);
    default:
      if (q.to_batch == 1 && adp_qry_join_open_batch(con, stmt, type, nullptr)) return batch(stmt)->GetStatus();
      return adp_qry_process(con, stmt, type, p.target, q.limit, q.out);
  }
}

// The target's columns under its alias, as written into a caller's
// statement (dates as the server gives them).
long alias_select_list(KAdpSqlBatch* b, typ_sch_srec* target) {
  *b << "select";
  for (long i = 0; i < target->nfields; ++i) b->AppendSqlf(i == 0 ? " %I.%I" : ", %I.%I", kTargetAlias, target->fields[i].name);
  return b->GetStatus();
}

// Link-table form.
long link_query(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p) {
  const typ_sch_rrec* r = p.rel;
  // The link table's pname column holds ids of the pschema side and fname those of the fschema
  // side. With side 'p' the from table T1 is matched with pname and the target T2 with fname; with
  // side 'f' it is the other way round.
  const char* palias = p.side == 'p' ? kFromAlias : kTargetAlias;
  const char* falias = p.side == 'p' ? kTargetAlias : kFromAlias;
  typ_sch_frec* pid = nullptr;
  typ_sch_frec* fid = nullptr;
  typ_sch_frec* tid = nullptr;
  if (long st = objid_of(r->pschema, &pid)) return st;
  if (long st = objid_of(r->fschema, &fid)) return st;
  if (long st = objid_of(p.target, &tid)) return st;
  void* stmt = nullptr;
  long st = 0;
  if (q.result == ADP_REL_COUNT) {
    if ((st = adp_qry_prepare_num(con, q.target->type_id, p.target, &stmt)) != 0) return st;
    // Continues the text begun by adp_qry_prepare_num. The target's alias comes first, so that
    // text has to end with the target's table name.
    batch(stmt)->AppendSqlf(" %I, %I %I, %I ", kTargetAlias, p.from_table, kFromAlias, r->mtm_table);
  } else {
    // Three ways to the same point: the caller's statement gets a plain select list, an object
    // query a prepared one and an id query a new statement. Each leaves the text just before "
    // from ", which is then written once for all of them.
    if (q.text_into != nullptr) {
      stmt = q.text_into;
      st = q.result == ADP_REL_OBJECTS ? alias_select_list(batch(stmt), p.target)
                                       : batch(stmt)->AppendSqlf("select %I.%I", kTargetAlias, tid->name);
    } else if (q.result == ADP_REL_OBJECTS) {
      st = adp_qry_prepare_with_tbl_name(con, q.target->type_id, p.target, kTargetAlias, &stmt, q.flags);
    } else if ((st = adp_sql_create(con, &stmt)) == 0) {
      batch(stmt)->AppendSqlf("select %I.%I", kTargetAlias, tid->name);
    }
    if (st != 0) return st;
    batch(stmt)->AppendSqlf("\n from %I %I, %I %I, %I ", p.target_table, kTargetAlias, p.from_table,
                                 kFromAlias, r->mtm_table);
  }
  KAdpSqlBatch* b = batch(stmt);
  // These two joins have to stay first, because the conditions of both tables are added with a
  // leading AND.
  b->AppendSqlf("\n where %I.%I = %I.%I ", palias, pid->name, r->mtm_table, r->pname);
  b->AppendSqlf("AND %I.%I = %I.%I ", falias, fid->name, r->mtm_table, r->fname);
  const char parsed = q.result == ADP_REL_COUNT ? 0 : q.parsed;
  if ((st = where_alias(con, stmt, p.from, kFromAlias, q.from, parsed)) != 0) return st;
  if ((st = where_alias(con, stmt, p.target, kTargetAlias, q.target, parsed)) != 0) return st;
  target_row_keys(con, q, p, stmt, parsed);
  // A count returns one number, so an ordering is left out.
  if (q.result != ADP_REL_COUNT &&
      (st = adp_qry_order_with_tbl_name(con, stmt, p.target, q.norder, q.orders, kTargetAlias)) != 0)
    return st;
  return run_statement(con, q, p, stmt);
}

// Every from condition is an equality on the object id.
bool all_objid_equalities(const adp_ty_rel_query& q, const rel_parts& p) {
  typ_sch_frec* id = nullptr;
  // A failed lookup is an answer here and not an error: the query falls back to the sub-select.
  // The alert is popped so that it does not show up later as the failure of a query that worked.
  if (objid_of(p.from, &id) != 0) {
    long code = 0;
    const char* text = nullptr;
    cmn_alrt_pop(nullptr, &code, &text);
    return false;
  }
  for (long i = 0; i < q.from->count; ++i) {
    long field = 0, op = 0;
    if (q.parsed == 1) {
      const auto& c = static_cast<const adp_ty_qry_pcond*>(q.from->conds)[i];
      field = c.field, op = c.op;
    } else {
      const auto& c = static_cast<const adp_ty_qry_cond*>(q.from->conds)[i];
      field = c.field, op = c.op;
    }
    typ_sch_frec* f = nullptr;
    // Field records are compared by address, so an index and a generic id that lead to the same
    // field both match. With another operator field_of is not called, which is why the alert below
    // is popped only for an equality without a field.
    if (op != ADP_OPR_EQ || field_of(p.from, field, &f) != 0 || f != id) {
      if (op == ADP_OPR_EQ && f == nullptr) {
        long code = 0;
        const char* text = nullptr;
        cmn_alrt_pop(nullptr, &code, &text);
      }
      return false;
    }
  }
  // An empty condition list also ends here as true, so callers have to check the count themselves.
  return true;
}

// The from objects are listed by id (an AND list of more than one, unparsed,
// is not a list: it can match one object at most).
bool objid_shortcut(const adp_ty_rel_query& q, const rel_parts& p) {
  // Only with side 'p' does the target hold the from object's id as its key. With side 'f' the key
  // is in the from table and has to be read by a sub-select.
  if (p.side != 'p' || q.from->count < 1) return false;
  if (q.parsed != 1 && q.from->count > 1 && (q.from->join_flags & ADP_QRY_JOIN_AND) != 0) return false;
  return all_objid_equalities(q, p);
}

// The from side is exactly one object given by its id: its number.
bool one_object(const adp_ty_rel_query& q, const rel_parts& p, long* number) {
  // The value word can be used as the number itself, since the test has made sure that the
  // condition is an equality on the object id.
  if (q.from->count != 1 || !all_objid_equalities(q, p)) return false;
  *number = q.parsed == 1 ? static_cast<const adp_ty_qry_pcond*>(q.from->conds)[0].value
                          : static_cast<const adp_ty_qry_cond*>(q.from->conds)[0].value;
  return true;
}

// Unparsed conditions become bound parameters, parsed ones plain numbers in the text. Callers make
// sure that there is at least one, as "()" is not a valid list.
long id_list(const adp_ty_rel_query& q, KAdpSqlBatch* b) {
  *b << "(";
  for (long i = 0; i < q.from->count; ++i) {
    if (i > 0) *b << ", ";
    if (q.parsed == 1) b->AppendSqlFormat("%ld", static_cast<const adp_ty_qry_pcond*>(q.from->conds)[i].value);
    else *b << KAdpBindParam(static_cast<const adp_ty_qry_cond*>(q.from->conds)[i].value);
  }
  *b << ")";
  return b->GetStatus();
}

long fk_prepare(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p, void** stmt) {
  if (q.text_into != nullptr) {
    *stmt = q.text_into;
    if (q.result == ADP_REL_OBJECTS) return adp_qry_prepare_sql(con, *stmt, q.target->type_id, p.target, q.flags);
    return adp_qry_prepare_id(con, q.target->type_id, p.target, 0, 0, stmt);
  }
  switch (q.result) {
    case ADP_REL_COUNT: return adp_qry_prepare_num(con, q.target->type_id, p.target, stmt);
    case ADP_REL_IDS: return adp_qry_prepare_id(con, q.target->type_id, p.target, 0, 1, stmt);
    default: return adp_qry_prepare(con, q.target->type_id, p.target, q.flags, stmt);
  }
}

// Foreign-key form.
long fk_query(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p) {
  const typ_sch_rrec* r = p.rel;
  // The text is built from the columns of both schemas, so the relation has to join exactly these
  // two types in this direction. Otherwise the key column would be looked for in a table that
  // lacks it.
  const bool joins = p.side == 'p' ? (r->pschema == p.from && r->fschema == p.target)
                                   : (r->fschema == p.from && r->pschema == p.target);
  if (!joins)
    return push(ADP_REL_NOT_JOINING, 3, reinterpret_cast<long>(name_of(p.from)), q.rel_id,
                reinterpret_cast<long>(name_of(p.target)));
  typ_sch_frec* from_id = nullptr;
  typ_sch_frec* target_id = nullptr;
  if (long st = objid_of(p.from, &from_id)) return st;
  if (long st = objid_of(p.target, &target_id)) return st;
  const char* fk = focus(r) ? r->phys_name : r->fname;
  // With side 'p' the targets are those whose key is in a set of from ids: key IN (select id from
  // the from table). With side 'f' they are those whose own id is among the keys of the from
  // objects: id IN (select key from the from table).
  const char* outer = p.side == 'p' ? fk : target_id->name;
  const char* inner = p.side == 'p' ? from_id->name : fk;
  void* stmt = nullptr;
  if (long st = fk_prepare(con, q, p, &stmt)) return st;
  KAdpSqlBatch* b = batch(stmt);
  // The target's conditions are bracketed before the AND, so an OR among them cannot reach past
  // the relation test.
  if (q.target->count > 0) {
    *b << "\n where (";
    if (long st = where_plain(con, stmt, p.target, q.target, q.parsed)) return st;
    target_row_keys(con, q, p, stmt, q.parsed);
    *b << ") \n     AND ";
  } else {
    *b << "\n where ";
  }
  if (q.result == ADP_REL_OBJECTS && q.extra != nullptr) b->AppendSqlf(" (%s)\n AND ", q.extra);
  // The focus column lies in the table that holds the key.
  if (focus(r) && p.side == 'p') b->AppendSqlf("( %I = %ld ) AND ", r->focus_field, q.from->type_id);
  b->AppendSqlf("%I IN ", outer);
  if (objid_shortcut(q, p)) {
    if (long st = id_list(q, b)) return st;
  } else {
    // Duplicate values in the sub-select do not change which targets IN finds; distinct affects
    // only how the server works out the set.
    const bool distinct = q.result == ADP_REL_COUNT || q.distinct_sub != 0;
    b->AppendSqlf(distinct ? "(select distinct %I \n     from %I" : "(select %I \n     from %I",
                       inner, p.from_table);
    // With side 'f' the key and its focus column are in the from table, so the test moves into the
    // sub-select and compares with the target's type id.
    const bool inner_focus = focus(r) && p.side == 'f';
    if (q.from->count > 0) {
      *b << "\n     where ";
      if (long st = where_plain(con, stmt, p.from, q.from, q.parsed)) return st;
      // The from conditions are already closed in their own brackets, so this AND applies to all
      // of them.
      if (inner_focus) b->AppendSqlf(" AND ( %I = %ld )", r->focus_field, q.target->type_id);
    } else if (inner_focus) {
      b->AppendSqlf("\n     where ( %I = %ld )", r->focus_field, q.target->type_id);
    }
    *b << "\n     )";
  }
  // Written after the closing bracket of the sub-select, so it orders the targets and not the from
  // rows.
  if (q.result != ADP_REL_COUNT) {
    if (long st = adp_qry_order(con, stmt, p.target, q.norder, q.orders)) return st;
  }
  return run_statement(con, q, p, stmt);
}

// The link-table id query of one from object: the link table alone when
// nothing is asked of the targets, else the targets joined to it.
long link_ids_of_one(KAdpConnId* con, const adp_ty_rel_query& q, const rel_parts& p, long number) {
  // Writes into q.text_into and runs nothing, so the caller must have set it. The from table is
  // not read at all, because the object's id is already known.
  const typ_sch_rrec* r = p.rel;
  const char* from_col = p.side == 'p' ? r->pname : r->fname;
  const char* target_col = p.side == 'p' ? r->fname : r->pname;
  KAdpSqlBatch* b = batch(q.text_into);
  // The link rows hold the target ids themselves, so the target table is not needed. An ordering
  // or a condition uses the target's columns and therefore takes the join below.
  if (q.target->count <= 0 && q.norder <= 0) {
    b->AppendSqlf("select %I", target_col);
    b->AppendSqlf("\n from %I ", r->mtm_table);
    b->AppendSqlf("\n where %I = %ld ", from_col, number);
    return b->GetStatus();
  }
  typ_sch_frec* tid = nullptr;
  if (long st = objid_of(p.target, &tid)) return st;
  b->AppendSqlf("select %I.%I", kTargetAlias, tid->name);
  b->AppendSqlf("\n from %I %I, %I ", p.target_table, kTargetAlias, r->mtm_table);
  b->AppendSqlf("\n where %I.%I = %I.%I ", kTargetAlias, tid->name, r->mtm_table, target_col);
  // The from id is compared in the link table. This and the join above come before the target's
  // conditions, which start with AND.
  b->AppendSqlf("\n AND ( %I.%I = %ld )", r->mtm_table, from_col, number);
  if (long st = where_alias(con, q.text_into, p.target, kTargetAlias, q.target, q.parsed)) return st;
  if (long st = adp_qry_order_with_tbl_name(con, q.text_into, p.target, q.norder, q.orders, kTargetAlias)) return st;
  return b->GetStatus();
}

}  // namespace

long adp_qry_rel_text(KAdpConnId* con, const adp_ty_rel_query& q) {
  // A count has no text form here, and without a statement there is nowhere to write; both are
  // refused before any lookup.
  if (q.text_into == nullptr || q.result == ADP_REL_COUNT) {
    long rc = cmn_alrt_push(nullptr, nullptr, ADP_SQL_NULL_POINTER, 0);
    (void)rc;
    return ADP_SQL_NULL_POINTER;
  }
  rel_parts p;
  if (long st = look_up(q, p)) return st;
  return adp_err_guard([&]() -> long {
    // The short form for one object is tried only for ids through a link table; the foreign-key
    // form has its own shortcut for listed ids.
    if (!many_to_many(p.rel)) return fk_query(con, q, p);
    long number = 0;
    if (q.result == ADP_REL_IDS && one_object(q, p, &number)) return link_ids_of_one(con, q, p, number);
    return link_query(con, q, p);
  });
}

long adp_qry_rel_run(KAdpConnId* con, const adp_ty_rel_query& q) {
  rel_parts p;
  if (long st = look_up(q, p)) return st;
  const bool mtm = many_to_many(p.rel);
  // The link-table form does not write the extra condition, so accepting it would return more
  // objects than asked for.
  if (mtm && q.extra != nullptr) return push(ADP_REL_MTM_EXTRA, 1, reinterpret_cast<long>(p.rel->pname));
  if (q.extra != nullptr && !adp_qry_sql_text_is_safe(q.extra)) return push(ADP_QRY_REFUSED, 1, reinterpret_cast<long>(q.extra));
  // The lookup is done once, outside the retry. Everything that builds and runs the statement is
  // inside it, so a further attempt starts with a new statement instead of adding to the failed
  // one.
  return adp_qry_with_retry(con, [&]() -> long {
    return adp_err_guard([&] { return mtm ? link_query(con, q, p) : fk_query(con, q, p); });
  });
}
