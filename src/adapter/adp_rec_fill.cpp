// KAdpUtlRecord: result rows into object ids, local objects and schema
// column declarations.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_rec.h"
#include "adapter/adp_rec_cells.h"
#include "adapter/adp_rec_store.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_alrt_mark.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "kclassic/kc_bstr.h"
#include "schema/typ_rec.h"
#include "store/dbs_oid.h"

namespace {

constexpr long kTypeMask = 0x1FFFF;  // type id bits of an object id's type word
constexpr long kMoneyDbType = 5;     // declared as a double column
// Fixed text is declared as varying text: both are text cells, and a
// column declared as fixed text is how a batch asks the service for a bytes
// column's hexadecimal text, where a field over a raw column of any kind
// reads the column's bytes (written back as the same bytes).
constexpr long kFixedTextDbType = KCLASSIC::UTL_DB_FIXSTR;
constexpr long kLastDbType = 11;

}  // namespace

long KAdpUtlRecord::FillObjidCollection(void* collection, long type, long maximum) {
  auto* col = static_cast<utl_ty_col*>(collection);
  long elem_type = 0, n = 0, cap = 0, ext = 0, slot = 0, flags = 0;
  if (long st = utl_col_info(col, &elem_type, &n, &cap, &ext, &slot, &flags)) return st;
  long rows = GetRows();
  for (long i = 0; i < rows && i != maximum; ++i) {
    long id = 0;
    if (long st = GetDataValue(i, 0, id)) return st;
    if (long st = InsertObjid(col, type, id)) return st;
  }
  return 0;
}

long KAdpUtlRecord::InsertObjid(void* collection, long type, long id) {
  auto* col = static_cast<utl_ty_col*>(collection);
  if (id == 0) return 0;
  if (type == -1) return utl_col_insert(col, &id, nullptr);
  obj_id oid{type & kTypeMask, id, 0};
  return utl_col_insert(col, &oid, nullptr);
}

namespace {

// "table_<type name in lower case>", as the server names the table.
std::string table_of(const typ_sch_srec& schema) {
  std::string table = "table_";
  for (const char* c = cmn_typ_name(schema.type_id); c != nullptr && *c != '\0'; ++c)
    table += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return table;
}

std::string field_of(const typ_sch_srec& schema, long field) {
  return std::string(" (field ") + schema.fields[field].name + " of " + table_of(schema) + ")";
}

}  // namespace

long adp_rec_refuse_date(const char* text, const typ_sch_srec& schema, long field, long status) {
  if (!cmn_alrt_marked(nullptr, status)) return status;
  const std::string said = std::string("value is not a date the CRM holds (1753 to 4712): ") +
                           (text != nullptr ? text : "") + field_of(schema, field);
  adp_rec_refuse(status, said.c_str());
  return status;
}

long adp_rec_name_field(long status, const typ_sch_srec& schema, long field) {
  long code = 0;
  const char* text = nullptr;
  if (!cmn_alrt_marked(nullptr, status) || cmn_alrt_top(nullptr, &code, &text) != 0 || code != status) return status;
  const std::string said = std::string(text != nullptr ? text : "") + field_of(schema, field);
  cmn_alrt_pop(nullptr, nullptr, nullptr);
  return adp_rec_refuse(status, said.c_str());
}

namespace {

// A stored date the CRM cannot hold (before 1753, after 4712, or no date):
// the read fails naming the value, its field and its table (the reader's
// own alerts said only that it is not a date). The reader's status.
long refuse_stored_date(KAdpUtlRecord& rec, long row, long col, const typ_sch_srec& schema, long status) {
  const char* text = nullptr;
  if (rec.GetStringPtr(row, col, text) != 0 || text == nullptr) text = "";
  return adp_rec_refuse_date(text, schema, col, status);
}

}  // namespace

long KAdpUtlRecord::FillObjectCollection(void* collection, typ_sch_srec* schema, long first, long maximum) {
  auto* col = static_cast<utl_ty_col*>(collection);
  long rows = GetRows();
  for (long r = 0; r < rows && r != maximum; ++r) {
    void* elem = nullptr;
    if (long st = utl_col_ith(col, r + first, &elem)) return st;
    auto* object = *static_cast<dbs_ty_lobj**>(elem);
    for (long j = 0; j < schema->nfields; ++j) {
      const typ_sch_frec& f = schema->fields[j];
      // The store takes an integer as a long and every other value through
      // a pointer to it.
      long lv = 0;
      float fv = 0;
      double dv = 0;
      char* bytes = nullptr;
      clktime tv{-53690, 0};
      cmn_ty_decimal decv{};
      const char* text = nullptr;
      const void* boxed = nullptr;
      void* value = &boxed;
      long st = 0;
      switch (f.data_type) {
        case ADP_VT_LONG:
        case ADP_VT_SHORT:
          st = GetDataValue(r, j, lv);
          value = &lv;
          break;
        case ADP_VT_FLOAT: st = GetDataValue(r, j, fv); boxed = &fv; break;
        case ADP_VT_DOUBLE:
        case ADP_VT_MONEY: st = GetDataValue(r, j, dv); boxed = &dv; break;
        case ADP_VT_BINARY: st = GetDataValue(r, j, static_cast<char>(0), &bytes); value = &bytes; break;
        case ADP_VT_CLK:
          st = GetDataValue(r, j, tv, nullptr);
          if (st != 0) st = refuse_stored_date(*this, r, j, *schema, st);
          boxed = &tv;
          break;
        case ADP_VT_DECIMAL:
          std::strcpy(decv.text, "0.0");
          st = GetDataValue(r, j, decv, nullptr);
          boxed = &decv;
          break;
        case ADP_VT_STRING:
        case 515:
          st = GetDataValue(r, j, &text, nullptr);
          value = &text;
          break;
        default: {
          long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_VALUE_TYPE, 1, f.data_type);
          (void)rc;
          return ADP_BAD_VALUE_TYPE;
        }
      }
      if (st != 0 && f.data_type != ADP_VT_CLK) st = adp_rec_name_field(st, *schema, j);
      if (st == 0) st = dbs_fld_set_local(object, j, value, 1);
      if (bytes != nullptr) KCLASSIC::KBinSysFreeString(bytes);
      if (st != 0) return st;
    }
    if (long st = dbs_obj_mark_dirty(object, 0)) return st;
  }
  return 0;
}

namespace {

// A column kind that holds a number: whole (long, short, byte), float,
// double, money or decimal.
bool number_kind(long db) {
  return (db >= KCLASSIC::UTL_DB_LONG && db <= kMoneyDbType) || db == KCLASSIC::UTL_DB_DECIMAL;
}

// The kind a field's column is declared of in a record read for it; -1 for
// none (left to the service's own type). A float or a double field over a
// column of any number kind (a decimal's 11, as a number(p,s) decimal
// field's, a whole number's, the other's) is declared of its own number's
// kind: the service hands its cell over as the field reads it, as for a
// float or a double column.
long declared_kind(const typ_sch_frec& f) {
  const long db = f.db_type;
  if (db < 0 || db > kLastDbType) return -1;
  if (number_kind(db) && f.data_type == ADP_VT_FLOAT) return KCLASSIC::UTL_DB_FLOAT;
  if (number_kind(db) && f.data_type == ADP_VT_DOUBLE) return KCLASSIC::UTL_DB_DOUBLE;
  if (db == kMoneyDbType) return KCLASSIC::UTL_DB_DOUBLE;
  if (db == kFixedTextDbType) return KCLASSIC::UTL_DB_VARSTR;
  return db;
}

long declare_from_schema(KAdpUtlRecord& rec, const typ_sch_srec* schema) {
  for (long j = 0; j < schema->nfields; ++j) {
    const long db = declared_kind(schema->fields[j]);
    if (db < 0) continue;
    if (long st = rec.SetColType(j, 0, nullptr, db)) return st;
  }
  return 0;
}

// Empty records declared from the fields' declared kinds, kept by the
// thread with those kinds (the declarations depend on nothing else).
struct declared_record {
  std::vector<long> db_types;
  std::unique_ptr<KAdpUtlRecord> record;
};
constexpr size_t kDeclaredKept = 32;

// The kept record declared as the schema's fields say, made at the first
// use; null when it cannot be declared (the caller declares its own and
// meets the failure).
const KAdpUtlRecord* declared_for(const typ_sch_srec* schema) {
  thread_local std::vector<declared_record> kept;
  thread_local std::vector<long> types;
  types.clear();
  for (long j = 0; j < schema->nfields; ++j) types.push_back(declared_kind(schema->fields[j]));
  for (const declared_record& d : kept)
    if (d.db_types == types) return d.record.get();
  auto rec = std::make_unique<KAdpUtlRecord>();
  if (declare_from_schema(*rec, schema) != 0) return nullptr;
  if (kept.size() >= kDeclaredKept) kept.erase(kept.begin());
  kept.push_back({types, std::move(rec)});
  return kept.back().record.get();
}

}  // namespace

long KAdpUtlRecord::SetColTypesFromSchema(typ_sch_srec* schema) {
  // A fresh record takes the declarations over in one copy.
  if (GetColumns() == 0 && GetRows() == 0) {
    if (const KAdpUtlRecord* declared = declared_for(schema)) {
      return adp_err_guard([&] {
        FromUtlRecord(const_cast<KAdpUtlRecord*>(declared), 0);
        return 0L;
      });
    }
  }
  return declare_from_schema(*this, schema);
}
