// Small helpers the query builders share: the connection's server family,
// phrases and numbers, the case-insensitive search switch, field and
// object-id look-ups and column texts.
#pragma once

#include <string>

#include "adapter/adp_cfg.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "schema/typ_fld.h"
#include "schema/typ_rec.h"

namespace adp_qry {

// Stateless inline look-ups that turn a connection or a schema into the pieces of a query's text.
// Family, phrase, number and header flag are asked of the connection on each call, and nothing is
// cached here. Column texts build on these: the field's own flag and the connection's header
// together choose the column form, which adp_sqlf then writes. Functions that can fail return a
// status, 0 for success, and hand their result back through a pointer.
constexpr long kFamilyOracle = KAdpConfig::DB_ORACLE;
constexpr long kFamilyQuill = KAdpConfig::DB_QUILL;
constexpr long kFamilyMssql = KAdpConfig::DB_OLEDB;
constexpr long kPhraseDateFormat = 34;
constexpr long kPhraseRootAlias = 53;
constexpr long kPhraseSubAlias = 54;
constexpr long kPhraseTableHint = 55;
constexpr long kNumberInChunk = 8;
constexpr long kNumberDupOption = 6;
constexpr long kObjidGeneric = TYP_GENERIC + 3;
constexpr unsigned long kHeadSearchUpper = 1;
constexpr unsigned long kHeadCompanion = 0x10;
constexpr unsigned long kFieldSearchUpper = 0x100;

inline long family(KAdpConnId* con) {
  KAdpConfig::db_type t{};
  // The status is not passed on; t starts at zero, so the result is defined even if the call
  // leaves it unset.
  con->GetConfig().GetDbType(t);
  return static_cast<long>(t);
}
inline bool is_oracle(KAdpConnId* con) { return family(con) == kFamilyOracle; }
inline bool is_mssql(KAdpConnId* con) { return family(con) == kFamilyMssql; }

inline const char* phrase(KAdpConnId* con, long n) {
  KAdpDbOperation* op = con->GetDbOperation();
  const char* s = op != nullptr ? op->GetDbSpecificStr(static_cast<KAdpDbOperation::str_type>(n)) : nullptr;
  // Callers never get null: a missing operation object or phrase reads as empty text.
  return s != nullptr ? s : "";
}
inline long number(KAdpConnId* con, long n) {
  KAdpDbOperation* op = con->GetDbOperation();
  // A missing operation object gives 0, which callers cannot tell from a stored 0.
  return op != nullptr ? op->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(n)) : 0;
}

inline bool header_flag(KAdpConnId* con, unsigned long bits) {
  char set = 0;
  adp_db_is_header_flags_set(con->GetHeader(), static_cast<long>(bits), &set);
  return set != 0;
}

// The upper-case search column is used for this field.
inline bool searched_upper(KAdpConnId* con, const typ_sch_frec* f) {
  // Both switches must be on; the field's bit is tested first, so other fields cost no header
  // look-up.
  return (f->flags & kFieldSearchUpper) != 0 && header_flag(con, kHeadSearchUpper);
}

inline long field_of(typ_sch_srec* schema, long id, typ_sch_frec** out) {
  long index = 0;
  // On failure *out stays untouched; on success it points into the schema's own array, so it must
  // not outlive it.
  if (long st = typ_sch_map(schema, id, &index)) return st;
  *out = &schema->fields[index];
  return 0;
}
inline long objid_of(typ_sch_srec* schema, typ_sch_frec** out) { return field_of(schema, kObjidGeneric, out); }

// [alias "."]["S_"]name; the alias, the caller's own, is a name like the
// column's.
inline long column(KAdpConnId* con, const typ_sch_frec* f, const char* alias, std::string* out) {
  const bool upper = searched_upper(con, f);
  // Only a null alias drops the dot. With alias "T", a field takes the T.S_ form when searched in
  // upper case, else T. and its plain name.
  if (alias == nullptr) return adp_sqlf(out, upper ? "S_%P" : "%I", f->name);
  return adp_sqlf(out, upper ? "%I.S_%P" : "%I.%I", alias, f->name);
}

}  // namespace adp_qry
