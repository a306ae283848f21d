// Binary arrays: reading the arrays of a list of objects, a chunk of ids per
// query, with row locks when asked.
#include <map>
#include <string>
#include <vector>

#include "adapter/adp_bar.h"
#include "adapter/adp_bar_int.h"
#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"
#include "kclassic/kc_bstr.h"
#include "store/dbs_main.h"

namespace {

// Reads side-table rows and joins them back into whole arrays. adp_bar_get splits the ids into
// chunks; for each one query_text builds a select and read_chunk passes its rows to a single
// array_reader that lives across all chunks. The reader collects bytes until row 32767 arrives,
// then adds the array to the set. This depends on the order by objid and seq_num, which keeps an
// object's rows together with the last row at the end.
constexpr long kChunkNumber = 8;
constexpr long kNoRowLocks = 8;  // the store's super flag

// Gathers the rows of one object at a time; the row numbered 32767 ends the
// object's array.
class array_reader {
 public:
  array_reader(const std::string& table, long options, utl_ty_col* set)
      : m_table(table), m_options(options), m_set(set) {}

  // Rows carry only the objid number, so the full id is kept here under that number and must be
  // registered before the chunk is read.
  void expect(const obj_id& id) { m_ids[id.num] = id; }

  long row(long id_number, long seq_num, const char* data) {
    if (id_number != m_current) {
      // A new objid means no more rows of the previous object will follow, so leftover bytes are
      // dropped before they can mix with this object's.
      end_object();
      m_current = id_number;
    }
    // The length is taken from the byte string, since stored words contain zero bytes.
    if (data != nullptr) m_bytes.append(data, KCLASSIC::KBinSysStringByteLen(data));
    m_open = true;
    if (seq_num != ADP_BAR_LAST_ROW) return 0;
    m_open = false;
    obj_id id = m_ids.count(id_number) != 0 ? m_ids[id_number] : obj_id{0, id_number, 0};
    // For 100 numbers, row 1 brings 252 bytes and row 32767 brings 148; 400 / 4 gives 100.
    const long count = static_cast<long>(m_bytes.size()) / ADP_BAR_WORD_BYTES;
    // The bytes are still stored words, so the big-endian option is added to the caller's form
    // option.
    long st = adp_bar_add_to_array(m_set, &id, count, m_bytes.data(), m_options | ADP_BAR_OPT_BIG_ENDIAN);
    m_bytes.clear();
    if (st != 0) osl_print_mes("%s: Cannot add array to array collection\n", m_table.c_str());
    return st;
  }

  // An object whose rows did not end with the last row gives no array.
  void end_object() {
    if (m_open) {
      adp_db_log_msg("%s: the array of object %ld has no last row and is not read\n", m_table.c_str(), m_current);
    }
    m_open = false;
    m_bytes.clear();
  }

 private:
  // A reference, so the table name must outlive the reader.
  const std::string& m_table;
  long m_options;
  utl_ty_col* m_set;
  std::map<long, obj_id> m_ids;
  long m_current = 0;
  // True while rows of m_current have been gathered without its row 32767.
  bool m_open = false;
  std::string m_bytes;
};

long query_text(const std::string& table, const std::vector<long>& numbers, bool lock, std::string* out) {
  const bool mssql = adp_db_is_db_mssql() != 0;
  std::string text;
  // SQL Server takes the lock as a table hint, the others as a closing "for update". Ids 7 and 9
  // give "in (7,9)"; numbers must not be empty, or the list would have no members.
  if (long st = adp_sqlf(&text, lock && mssql ? "select objid, seq_num, data from %I HOLDLOCK where objid in ("
                                              : "select objid, seq_num, data from %I where objid in (",
                         table)) {
    return st;
  }
  for (size_t i = 0; i < numbers.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(numbers[i]);
  text += ") order by objid, seq_num";
  if (lock && !mssql) text += " for update";
  *out = std::move(text);
  return 0;
}

long read_chunk(KAdpConnId* con, const std::string& text, array_reader& reader) {
  void* stmt = nullptr;
  if (long st = adp_sql_create(con, &stmt)) return st;
  auto* b = static_cast<KAdpSqlBatch*>(stmt);
  if (long st = b->AppendSql(text.c_str())) return st;
  long id_number = 0;
  long seq_num = 0;
  char* data = nullptr;
  if (long st = adp_sql_parse(con, b)) return st;
  // The defines follow the column order of the select, and each fetch refills these same three
  // variables.
  if (long st = adp_sql_define(con, KAdpBindCol(id_number))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(seq_num))) return st;
  if (long st = adp_sql_define(con, KAdpBindCol(static_cast<char>(0), &data))) return st;
  char more = 0;
  long st = adp_sql_exec_and_fetch(con, &more);
  while (st == 0 && more != 0) {
    st = reader.row(id_number, seq_num, data);
    KCLASSIC::KBinSysFreeString(data);
    // Reset so that the free after the loop does not release the same string twice.
    data = nullptr;
    if (st == 0) st = adp_sql_nextrow(con, nullptr, &more);
  }
  KCLASSIC::KBinSysFreeString(data);
  // Closes the chunk's last object, which has no following objid to do it. An id without any rows
  // leaves no array and no log line.
  reader.end_object();
  if (st != 0) return st;
  return adp_sql_free(con, b);
}

}  // namespace

long adp_bar_get(KAdpConnId* con, long type_id, long array_number, utl_ty_col* ids, long options,
                 utl_ty_col** set, long flags) {
  std::string table;
  if (long st = adp_bar_side_table(con, type_id, array_number, table); st != 0 && st != ADP_BAR_NAME_TOO_LONG) {
    return st;
  }
  // Made before the ids are looked at, so an empty id list still yields an empty set. A set passed
  // in keeps its arrays and gains the new ones, in objid order within each chunk rather than in
  // the order of ids.
  if (*set == nullptr) {
    if (long st = adp_bar_make_set(options, set)) return st;
  }
  const long chunk =
      con->GetDbOperation()->GetDbSpecificLong(static_cast<KAdpDbOperation::long_type>(kChunkNumber));
  const bool lock = (flags & ADP_BAR_GET_LOCK) != 0 && (dbs_main_get_super_flag() & kNoRowLocks) == 0;
  array_reader reader(table, options, *set);
  long n = 0;
  if (ids != nullptr) {
    if (long st = utl_col_num(ids, &n)) return st;
  }
  std::vector<long> numbers;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    if (long st = utl_col_ith(ids, i, &e)) return st;
    const obj_id& id = *static_cast<const obj_id*>(e);
    reader.expect(id);
    numbers.push_back(id.num);
    // Sends a query when the chunk is full or the ids run out: with a limit of 100, 250 ids go as
    // 100, 100 and 50. A limit of 1 or less sends each id alone.
    if (static_cast<long>(numbers.size()) < chunk && i + 1 < n) continue;
    std::string text;
    if (long st = query_text(table, numbers, lock, &text)) return st;
    if (long st = read_chunk(con, text, reader)) return st;
    numbers.clear();
  }
  return 0;
}
