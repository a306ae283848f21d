// SQL Server stored-procedure calls: a T-SQL batch that declares one
// variable per output, runs the procedure with the inputs written in line
// ("exec P in, ..., @o0 output, ...") and selects the outputs as one row.
#include <cstdlib>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sce.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_time.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_proc.h"
#include "core/clk/clk_text.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_cnum.h"
#include "core/utl/utl_pl.h"
#include "kclassic/kc_rec.h"

namespace {

constexpr const char kOwner[] = "KAdpMssqlOperation::SqlExecuteProc";
constexpr long kPoolExtent = 1024;
constexpr long kTypeTextSize = 64;
// Column-type codes of the declared output variables.
constexpr long kDbInt = 0, kDbReal = 3, kDbVarchar = 7, kDbDatetime = 9;

// The work pool; texts returned into it live until the next call.
utl_ty_pool* adp_sql_exec_pool = nullptr;

// The first call creates the pool and later ones rewind it, which ends the life of the text and
// date buffers handed out before. A caller that reuses an output value must set such an address to
// null first, or it is taken for a buffer of the caller's own.
long ready_pool() {
  if (adp_sql_exec_pool != nullptr) return utl_pl_reset(adp_sql_exec_pool);
  return utl_pl_create(kOwner, kPoolExtent, &adp_sql_exec_pool);
}

// "declare @oK <type>\n" of output k.
long declare_output(KAdpSqlBatch& b, long k, const cmn_ty_value& v, const long* lengths) {
  // The int default serves longs, shorts and any type not tested below. The length stays 0 except
  // for texts.
  long db_type = kDbInt, length = 0;
  if (v.type == ADP_VT_FLOAT) db_type = kDbReal;
  if (v.type == ADP_VT_CLK) db_type = kDbDatetime;
  if (v.type == ADP_VT_STRING) {
    db_type = kDbVarchar;
    length = adp_dbop_proc_text_cap(lengths, k);
  }
  char type_text[kTypeTextSize] = "";
  if (long st = adp_sch_convert_to_string(db_type, length, 0, 0, type_text, kTypeTextSize)) return st;
  return b.AppendSqlf("declare @o%ld %s\n", k, type_text);
}

// A text in line: N'...' in a Unicode database, else '...', quotes doubled.
long text_input(KAdpSqlBatch& b, const char* text, bool unicode) {
  std::string literal;
  // O'Brien becomes N'O''Brien' in a Unicode database. The finished literal goes to AppendSql
  // rather than AppendSqlFormat, so that a percent sign in the text is not read as a conversion.
  if (long st = adp_sqlf(&literal, unicode ? "N%Q\n" : " %Q\n", text)) return st;
  return b.AppendSql(literal.c_str());
}

// Writes one input as a literal, ending in a line break. Text and date inputs must hold a valid
// address, since the value is used as a pointer.
long write_input(KAdpSqlBatch& b, const cmn_ty_value& v, bool unicode) {
  switch (v.type) {
    case ADP_VT_FLOAT: {
      std::string number;
      // The decimal mark has to be a point, because a comma would split the number into two
      // arguments of exec.
      if (long st = cmn_cnum_format(&number, " %f\n", static_cast<double>(adp_dbop_proc_float_in(v)))) return st;
      return b.AppendSql(number.c_str());
    }
    case ADP_VT_STRING:
      return text_input(b, reinterpret_cast<const char*>(v.value), unicode);
    case ADP_VT_CLK: {
      char when[CLK_TEXT_SIZE] = "";
      if (long st = adp_time_clk_to_str(reinterpret_cast<const clktime*>(v.value), when)) return st;
      return text_input(b, when, unicode);
    }
    default:
      return b.AppendSqlFormat(" %ld\n", v.value);
  }
}

// Input 5, input 'a' and one long output of P give, line breaks aside, "declare @o0 int exec P 5,
// N'a', @o0 output select @o0". The declarations come first because exec names the variables, and
// the select comes last because they are filled by then. Without outputs, neither declare nor
// select is written.
long build_batch(KAdpSqlBatch& b, const char* name, long n_in, const cmn_ty_value* in, long n_out,
                 const cmn_ty_value* out, const long* lengths, bool unicode) {
  for (long k = 0; k < n_out; ++k) {
    if (long st = declare_output(b, k, out[k], lengths)) return st;
  }
  if (long st = b.AppendSqlf("exec %I ", name)) return st;
  for (long i = 0; i < n_in; ++i) {
    if (i > 0) b << ", ";
    if (long st = write_input(b, in[i], unicode)) return st;
  }
  // No separator before a first output that follows no input.
  for (long k = 0; k < n_out; ++k) {
    if (long st = b.AppendSqlFormat(n_in + k > 0 ? ", @o%ld output " : "@o%ld output ", k)) return st;
  }
  for (long k = 0; k < n_out; ++k) {
    if (long st = b.AppendSqlFormat(k == 0 ? " select @o%ld" : ", @o%ld", k)) return st;
  }
  b << KAdpSqlBatch::kEndStmt;
  // The << calls above hand back no status, so the batch is asked for it at the end.
  return b.GetStatus();
}

// A float from a float cell, or from the text a service handed back.
long read_float(KAdpUtlRecord& rec, long k, float* out) {
  if (rec.GetColCellType(k) != KCLASSIC::UTL_CELL_STRING) return rec.GetDataValue(0, k, *out);
  const char* text = nullptr;
  if (long st = rec.GetStringPtr(0, k, text)) return st;
  return adp_dbop_proc_float_text(text, out);
}

// Takes output k from row 0, column k, the place that the final select gives @oK. The cases must
// agree with the types chosen in declare_output.
long read_output(KAdpUtlRecord& rec, long k, cmn_ty_value* v, const long* lengths) {
  switch (v->type) {
    case ADP_VT_FLOAT: {
      float f = 0;
      if (long st = read_float(rec, k, &f)) return st;
      adp_dbop_proc_float_out(v, f);
      return 0;
    }
    case ADP_VT_CLK: {
      clktime t{};
      if (long st = rec.GetDataValue(0, k, t, nullptr)) return st;
      return adp_dbop_proc_clk_out(v, t, adp_sql_exec_pool);
    }
    case ADP_VT_STRING: {
      const char* text = nullptr;
      if (long st = rec.GetDataValue(0, k, &text, nullptr)) return st;
      return adp_dbop_proc_text_out(v, text, adp_dbop_proc_text_cap(lengths, k), adp_sql_exec_pool);
    }
    default:
      // Whole numbers go straight into the value field and need no buffer.
      return rec.GetDataValue(0, k, v->value);
  }
}

long push_columns_mismatch(const char* name, long n_out, long columns) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_PROC_COLUMNS, 3, name, n_out, columns);
  return rc != 0 ? rc : ADP_PROC_COLUMNS;
}

}  // namespace

// Unlike the Oracle version, this begins no transaction of its own. When reading output k fails,
// outputs 0 to k-1 have already been overwritten.
long KAdpMssqlOperation::SqlExecuteProc(char* name, long n_in, cmn_ty_value* in_values, long n_out,
                                        long* out_lengths, cmn_ty_value* out_values, long) {
  return adp_err_guard([&]() -> long {
    KAdpConnId* con = GetConnection();
    if (long st = ready_pool()) return st;
    char unicode = 0;
    if (long st = adp_sch_is_db_unicode_enabled(&unicode)) return st;
    void* stmt = nullptr;
    if (long st = adp_sql_create(con, &stmt)) return st;
    KAdpSqlBatch& b = *static_cast<KAdpSqlBatch*>(stmt);
    if (long st = build_batch(b, name, n_in, in_values, n_out, out_values, out_lengths, unicode != 0)) return st;
    KAdpUtlRecord rec;
    if (long st = b.ExecProc(rec, name, n_in)) return st;
    long columns = 0;
    rec.GetColCount(columns);
    // Checked before any output is written, so that each column read below exists. The procedure
    // has already run by now, so this error does not mean that its changes were undone.
    if (columns != n_out) return push_columns_mismatch(name, n_out, columns);
    for (long k = 0; k < n_out; ++k) {
      if (long st = read_output(rec, k, &out_values[k], out_lengths)) return st;
    }
    b.Reset();
    return 0L;
  });
}
