// Binary arrays: the side tables (names, creation), deleting one object's
// array, and the helpers the array calls share.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/adp_bar.h"
#include "adapter/adp_bar_int.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_name.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sch_cache.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_pl.h"
#include "kclassic/kc_bstr.h"

namespace {

// Turns a type and array number into a side-table name, packs numbers into stored words and back,
// and walks array sets for the put, get and dump calls. Calls that take a type id check the
// connection first, then find the type name and map it to the table. adp_bar_each is the shared
// loop over a set: it fetches each array through adp_bar_array_at, and the checks made before
// writing run inside it. The first nonzero status ends a walk and goes back to the caller.
constexpr long kNameLimitNumber = 0;

// The array-table name of a type name: by the connection's mapper when
// there is one (the rule does not depend on the server).
std::string array_table_name(KAdpConnId* con, const char* type_name, long array_number) {
  const auto type = adp_name::kArrayTable;
  if (con != nullptr) return static_cast<const char*>(con->GetPhys(type_name, type, array_number, nullptr));
  // Serves a null con, which adp_bar_table_name can pass on from adp_db_get_conn; the mapper is
  // built on first use and then kept.
  static const KAdpNameMapper mapper;
  return static_cast<const char*>(mapper.GetPhys(type_name, type, array_number, nullptr));
}

}  // namespace

long adp_bar_side_table(KAdpConnId* con, long type_id, long array_number, std::string& table) {
  if (long st = adp_db_check_conn(con)) return st;
  const char* type_name = nullptr;
  if (long st = adp_sch_type_name_find(type_id, &type_name)) return st;
  // The name is stored before its length is tested, so table is filled even when
  // ADP_BAR_NAME_TOO_LONG comes back; adp_bar_get relies on this and goes on with the name.
  table = array_table_name(con, type_name, array_number);
  const long limit =
      con->GetDbOperation()->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kNameLimitNumber));
  return static_cast<long>(table.size()) > limit ? ADP_BAR_NAME_TOO_LONG : 0;
}

long adp_bar_set_size(utl_ty_col* set) {
  long n = 0;
  // A null set and a failed count both give 0, so loops over the set do not run.
  if (set != nullptr && utl_col_num(set, &n) != 0) return 0;
  return n;
}

char* adp_bar_row_data(const long* numbers, long count) {
  std::vector<char> bytes(static_cast<size_t>(count * ADP_BAR_WORD_BYTES));
  for (long i = 0; i < count; ++i) {
    // The cast keeps the low 32 bits, and the highest byte is written first: 258 becomes 00 00 01
    // 02 and -1 becomes FF FF FF FF. Callers check the range beforehand, since a larger number
    // would lose its upper bits here.
    const auto word = static_cast<uint32_t>(numbers[i]);
    for (long k = 0; k < ADP_BAR_WORD_BYTES; ++k) {
      bytes[static_cast<size_t>(i * ADP_BAR_WORD_BYTES + k)] =
          static_cast<char>((word >> (8 * (ADP_BAR_WORD_BYTES - 1 - k))) & 0xFF);
    }
  }
  return KCLASSIC::KBinSysAllocStringByteLen(bytes.data(), static_cast<unsigned>(bytes.size()));
}

long adp_bar_word(const unsigned char* bytes) {
  uint32_t word = 0;
  for (long k = 0; k < ADP_BAR_WORD_BYTES; ++k) word = (word << 8) | bytes[k];
  // Going through int32_t restores the sign: FF FF FF FE is read as 4294967294 and returned as -2.
  return static_cast<int32_t>(word);
}

long adp_bar_each(utl_ty_col* set, long form, const std::function<long(const adp_bar_array&)>& visit) {
  // The size is read once, so a visitor must not add or remove arrays. The numbers it sees still
  // belong to the set.
  const long n = adp_bar_set_size(set);
  for (long i = 0; i < n; ++i) {
    adp_bar_array a{i, {}, 0, nullptr};
    if (long st = adp_bar_array_at(set, form, i, &a.id, &a.count, &a.numbers)) return st;
    if (long st = visit(a)) return st;
  }
  return 0;
}

long adp_bar_check_numbers(const long* numbers, long count, const char* where) {
  for (long i = 0; i < count; ++i) {
    const long n = numbers[i];
    if (n >= INT32_MIN && n <= INT32_MAX) continue;
    osl_print_mes("%s: Binary array number %ld does not fit in 32 bits\n", where, n);
    return ADP_BAR_OUT_OF_RANGE;
  }
  return 0;
}

long adp_bar_check_arrays(utl_ty_col* set, long form, const char* table) {
  return adp_bar_each(set, form, [&](const adp_bar_array& a) -> long {
    // The count is tested first, so an oversized array is refused without scanning its numbers.
    // Both refusals return 1; the printed message tells them apart.
    if (a.count > ADP_BAR_MAX_NUMBERS) {
      osl_print_mes("%s: Binary array is too large (> %ld bytes)\n", table, ADP_BAR_MAX_NUMBERS);
      return ADP_BAR_TOO_LARGE;
    }
    return adp_bar_check_numbers(a.numbers, a.count, table);
  });
}

long adp_bar_init() { return 0; }
long adp_bar_term() { return 0; }

long adp_bar_create(KAdpConnId* cid, long type_id, long gen_id) {
  if (long st = adp_db_check_conn(cid)) return st;
  const char* type_name = nullptr;
  if (long st = adp_sch_type_name_find(type_id, &type_name)) return st;
  // gen_id is used twice: as the array number in the name and as the argument of the dialect's
  // create call.
  return adp_bar_create_with_name(cid, array_table_name(cid, type_name, gen_id).c_str(), gen_id);
}

long adp_bar_create_with_name(KAdpConnId* con, const char* name, long gen_id) {
  if (long st = adp_db_check_conn(con)) return st;
  std::string table = name != nullptr ? name : "";
  return con->GetDbOperation()->BarCreateWithName(table.data(), gen_id);
}

long adp_bar_table_name(const char* type_name, utl_ty_pool* pool, long gen_id, char** out) {
  void* buffer = nullptr;
  if (long st = utl_pl_alloc(pool, ADP_BAR_TABLE_NAME_SIZE, &buffer)) return st;
  const std::string name = array_table_name(adp_db_get_conn(), type_name != nullptr ? type_name : "", gen_id);
  // Longer names are cut to 256 characters, leaving one byte for the terminator. The buffer comes
  // from the caller's pool.
  const size_t n = std::min(name.size(), static_cast<size_t>(ADP_BAR_TABLE_NAME_SIZE - 1));
  auto* text = static_cast<char*>(buffer);
  name.copy(text, n);
  text[n] = '\0';
  *out = text;
  return 0;
}

long adp_bar_delete(KAdpConnId* con, long type_id, long array_number, const obj_id* id) {
  std::string table;
  // Unlike the read, a delete stops on a name over the limit. adp_bar_append also comes here for
  // arrays that are empty.
  if (long st = adp_bar_side_table(con, type_id, array_number, table)) return st;
  return adp_sqlf_exec_query(con, "delete from %I where objid = %ld", table, id->num);
}
