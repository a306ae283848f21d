// A view in the dictionary and in the database: its field rows, the origin
// of each view field (adp_view_field_info) and its joins
// (adp_view_join_info), an optimised view's earlier definition first, then
// the view itself built by the dialect, granted, and on Oracle made public.
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sch_write_int.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_trn.h"
#include "adapter/adp_usr.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

constexpr long kRevJoinFlag = 10;                 // join_flag written from here
constexpr unsigned long kEliminatedJoin = 0x10000000;  // entry bit 28: the join's relation number carries 0x4000

const char* text_of(const char* text) { return text != nullptr ? text : ""; }

// The definition an optimised view had before its joins were eliminated.
typ_sch_srec* earlier_definition(typ_sch_srec* view) {
  // The user pointer is read as an alias block only when the optimised flag is set, because the
  // flag is what tells its type. The block's copy may itself be null, which callers treat as
  // having no earlier definition.
  if ((view->flags & TYP_SCH_VIEW_OPT) == 0 || view->info->uptr == nullptr) return nullptr;
  return static_cast<typ_sch_alias_blk*>(view->info->uptr)->copy;
}


// Prefers the position in the loaded schema table and falls back to a lookup by type id when that
// position is out of range. The lookup's status is not passed on; a type that is not found shows
// as null.
typ_sch_srec* source_schema(const typ_sch_vinfo& origin) {
  if (origin.src_schema >= 0 && origin.src_schema < typ_sch_num_schs) return &typ_sch_schemas[origin.src_schema];
  typ_sch_srec* found = nullptr;
  typ_sch_find_handle(origin.src_type_id, nullptr, &found);
  return found;
}

// The field's origin as stored: source type, field (or relation) number and
// the comment (the field's own, else the source field's).
struct field_origin {
  // Both numbers start at -1, and a relation origin whose index is out of range is stored with
  // that field number.
  long type_id = -1;
  long field_id = -1;
  std::string comment;
};

// Resolves where a view field comes from. The type id is taken from the loaded source schema if
// there is one, else from the origin itself, so a source that is not loaded still gets a row.
field_origin origin_of(const typ_sch_frec& f, const typ_sch_vinfo& origin) {
  field_origin out;
  const typ_sch_srec* src = source_schema(origin);
  out.type_id = src != nullptr ? src->type_id : origin.src_type_id;
  // For a relation the marker is subtracted to get the index, and added again to the relation's
  // fspec for storage. With the marker 0x4000, src_field2 0x4007 means relation 7; if its fspec is
  // 3, 0x4003 is stored. No comment is set in this case.
  if ((origin.src_field2 & TYP_VINFO_REL) != 0) {
    const long rel = origin.src_field2 - TYP_VINFO_REL;
    if (rel >= 0 && rel < typ_sch_num_rels) out.field_id = typ_sch_relations[rel].fspec + TYP_VINFO_REL;
    return out;
  }
  out.field_id = origin.src_field;
  out.comment = text_of(f.comment);
  // The source field's comment is borrowed only when the view field has none, and the range test
  // protects the array access.
  if (out.comment.empty() && src != nullptr && origin.src_field >= 0 && origin.src_field < src->nfields) {
    out.comment = text_of(src->fields[origin.src_field].comment);
  }
  return out;
}

// Inserts one origin row per field. view_id is passed apart from rows because an earlier
// definition is stored under the current view's id, with flags telling the two sets apart.
long field_rows(KAdpConnId* con, long view_id, typ_sch_srec* rows, long flags) {
  return adp_sch_in_transaction(con, [&]() -> long {
    std::vector<long> ids;
    if (long st = adp_sch_row_ids(con, rows->nfields, &ids)) return st;
    for (long i = 0; i < rows->nfields; ++i) {
      const typ_sch_frec& f = rows->fields[i];
      const auto* origin = static_cast<const typ_sch_vinfo*>(f.uptr);
      // A field without an origin is skipped but keeps its number. With three fields and no origin
      // on the second, the rows written are numbered 0 and 2, and they still use ids[0] and
      // ids[2].
      if (origin == nullptr) continue;
      const field_origin o = origin_of(f, *origin);
      const std::string comment = adp_sch_server_text(con, o.comment.c_str());
      const long* id = ids.empty() ? nullptr : &ids[static_cast<size_t>(i)];
      if (long st = adp_sch_run(con, [&](KAdpSqlBatch& b) {
            b << "INSERT INTO adp_view_field_info "
              << "(view_type_id, view_spec_field_id,from_obj_type, from_field_id, alias, flags, comments ";
            if (id != nullptr) b << ", objid, dev";
            b << ")" << "VALUES (" << KAdpBindParam(view_id) << "," << KAdpBindParam(i) << ","
              << KAdpBindParam(o.type_id) << "," << KAdpBindParam(o.field_id) << ","
              << KAdpBindParam(text_of(origin->alias)) << "," << KAdpBindParam(flags) << ","
              << KAdpBindParam(comment.c_str());
            if (id != nullptr) b << "," << KAdpBindParam(*id) << ", 1";
            b << ")";
          })) {
        return st;
      }
    }
    return 0;
  });
}

// Works like field_rows, but over the relation entries, and has the same signature so that
// with_earlier can call either. An entry without a relation record is skipped, and a relation
// without an f schema gets target -1.
long join_rows(KAdpConnId* con, long view_id, typ_sch_srec* rows, long flags) {
  return adp_sch_in_transaction(con, [&]() -> long {
    std::vector<long> ids;
    if (long st = adp_sch_row_ids(con, rows->nrels, &ids)) return st;
    const bool join_flag = con->GetRevision(0) >= kRevJoinFlag;
    for (long i = 0; i < rows->nrels; ++i) {
      const typ_sch_rel_inst& e = rows->rels[i];
      const typ_sch_rrec* r = adp_sch_entry_rel(e);
      if (r == nullptr) continue;
      const long target = r->fschema != nullptr ? r->fschema->type_id : -1;
      // An eliminated join is stored with the relation marker added to its number: fspec 3 becomes
      // 0x4003, while a join still in use stays 3.
      const long spec = r->fspec + ((e.flags & kEliminatedJoin) != 0 ? TYP_VINFO_REL : 0);
      // The join block may be missing; its aliases and text are then written as empty strings.
      const typ_sch_join_blk* j = e.join;
      const std::string text = adp_sch_server_text(con, j != nullptr ? text_of(j->text) : "");
      const long* id = ids.empty() ? nullptr : &ids[static_cast<size_t>(i)];
      if (long st = adp_sch_run(con, [&](KAdpSqlBatch& b) {
            b << "INSERT INTO adp_view_join_info (view_type_id, "
              << "obj_type_id, obj_spec_rel_id, palias, falias, comments, flags";
            if (join_flag) b << ", join_flag";
            if (id != nullptr) b << ", objid, dev";
            b << ")" << " VALUES (" << KAdpBindParam(view_id) << "," << KAdpBindParam(target) << ","
              << KAdpBindParam(spec) << "," << KAdpBindParam(j != nullptr ? text_of(j->palias) : "") << ","
              << KAdpBindParam(j != nullptr ? text_of(j->falias) : "") << "," << KAdpBindParam(text.c_str()) << ","
              << KAdpBindParam(flags);
            if (join_flag) b << "," << KAdpBindParam(e.join_kind);
            if (id != nullptr) b << "," << KAdpBindParam(*id) << ", 1";
            b << ")";
          })) {
        return st;
      }
    }
    return 0;
  });
}

using row_writer = long (*)(KAdpConnId*, long, typ_sch_srec*, long);

// The earlier definition's rows (flags 0) before the current ones (flags 1).
long with_earlier(KAdpConnId* con, typ_sch_srec* view, row_writer write) {
  // A view with no earlier definition writes its only set with flags 0. Flags 1 therefore occurs
  // only next to an earlier set, and a row with flags 0 alone does not say whether the view was
  // optimised.
  typ_sch_srec* earlier = earlier_definition(view);
  if (earlier == nullptr) return write(con, view->type_id, view, 0);
  if (long st = write(con, view->type_id, earlier, 0)) return st;
  return write(con, view->type_id, view, 1);
}

// Builds the database view under its physical name, dropping an existing one first because the
// definition is run as a new creation. Dictionary rows are not touched here.
long create_view(KAdpConnId* con, typ_sch_srec* view) {
  const std::string name = adp_sch_phys(con, view->info->name, adp_name::kTable);
  char exists = 0;
  if (long st = adp_sch_does_view_exist(con, name.c_str(), &exists)) return st;
  if (exists != 0) {
    if (long st = adp_sqlf_exec_query(con, "DROP VIEW %I", name)) return st;
  }
  utl_ty_estr* def = nullptr;
  if (long st = adp_sch_view_def(con, view, &def)) return st;
  // run_ddl receives a string copy of the definition, so the buffer can be freed right after it.
  // Freeing comes before the status test, which releases the buffer on failure too.
  long st = adp_sch_run_ddl(con, def != nullptr ? utl_estr_get(def) : "", false);
  if (def != nullptr) utl_estr_free("adp_sch_write_view", def);
  if (st != 0) return st;
  if (long g = adp_usr_table_grant(con, name.c_str(), 0, 0)) return g;
  // The synonym is the one step whose failure is tolerated: the alert it raised is cleared and the
  // view still counts as created. This covers a synonym left over from an earlier creation, since
  // dropping a view in Oracle does not drop its public synonym.
  if (adp_db_is_db_oracle() &&
      adp_sqlf_exec_query(con, "create public synonym %I for %I", name, name) != 0) {
    cmn_alrt_clear(nullptr);
  }
  return 0;
}

}  // namespace

long adp_sch_write_view_fields(KAdpConnId* con, typ_sch_srec* view) { return with_earlier(con, view, field_rows); }

long adp_sch_write_view_joins(KAdpConnId* con, typ_sch_srec* view) { return with_earlier(con, view, join_rows); }

// Writes the fields, their origins and the joins, then builds the view. The three writers only
// insert, so for a known view adp_sch_write has already deleted the old rows.
long adp_sch_write_view(KAdpConnId* con, typ_sch_srec* view, char create) {
  if (long st = adp_sch_write_fields(con, view, view->nfields, view->fields)) return st;
  if (long st = adp_sch_write_view_fields(con, view)) return st;
  if (long st = adp_sch_write_view_joins(con, view)) return st;
  // Zero means that adp_sch_write began a transaction, which is committed here so that the
  // dictionary rows are stored before the view is dropped and created.
  if (create == 0) {
    if (long st = adp_trn_commit(con)) return st;
  }
  return create_view(con, view);
}

// The dialect forms the text. On success the caller owns the buffer and releases it with
// utl_estr_free, as create_view does; it may be null. When the connection check fails, text is
// left untouched.
long adp_sch_view_def(KAdpConnId* con, typ_sch_srec* view, utl_ty_estr** text) {
  if (long st = adp_db_check_conn(con)) return st;
  return con->GetDbOperation()->SchViewDefSql(con, view, text);
}
