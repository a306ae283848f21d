// The GET procedure of an object type, which returns every column of one
// object by its id: its name and text in both dialects (StpConstructGet;
// SQL Server adds the "v_" companion of a long-text column, Oracle returns
// dates as text), and Oracle's triggers of a type's table as ready-to-run
// DDL (StpGetTableTrigger), read whole from the catalogue.
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_err.h"
#include "adapter/adp_sch.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_sqlf.h"
#include "adapter/adp_stp.h"
#include "adapter/dialects/adp_dbop_mssql.h"
#include "adapter/dialects/adp_dbop_ora.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_rec.h"
#include "schema/typ_sch.h"

namespace {

constexpr long kCompanionFlag = 16;  // header: long texts have a "v_" column
constexpr long kLongTextType = 10;
constexpr long kDateType = 9;
constexpr long kTriggerQueryPhrase = 49;
constexpr long kTriggerHeadPhrase = 50;
constexpr long kTriggerTextSize = 400;
constexpr long kNameSize = 31;
constexpr const char kOwner[] = "StpGetTableTrigger";

// Both dialects build into these two statics and hand out pointers into them, so a name or text
// lasts only until the next StpConstructGet of either dialect, and the caller must not free it.
char g_name[kNameSize];
std::string g_text;

const char* text_or_empty(const char* t) { return t != nullptr ? t : ""; }

// Steps both dialects share: the type's fields, or no procedure when the
// type has no id field of column type 0. 1 when there is nothing to build.
long get_prologue(char* type_name, long id_index, long id_type, long n_fields, char** field_names, FILE* log,
                  char* no_id, typ_sch_srec** schema, typ_sch_frec** fields, bool* done) {
  *done = true;
  if (no_id != nullptr) *no_id = 0;
  g_name[0] = '\0';
  g_text.clear();
  typ_sch_srec* s = nullptr;
  if (long st = typ_sch_find_handle(-1, type_name, &s)) return st;
  if (id_index == -1 || id_type != 0) {
    if (log != nullptr) {
      std::fprintf(log, "WARNING: type '%s' doesn't have ID field (this is ok...)\n", text_or_empty(type_name));
    }
    // This is not an error: the 0 returned here leaves done true, so both callers stop with 0 and
    // do not write proc_name or proc_text.
    if (no_id != nullptr) *no_id = 1;
    return 0;
  }
  long count = 0;
  if (typ_sch_find_finfo(-1, type_name, &s, &count, fields) != 0) return 1;
  *schema = s;
  // Later code relies on these bounds: n_fields of at least 1 gives the Oracle text a last column,
  // id_index picks the name in the where clause, and n_fields within count keeps fields[i] in
  // db_type_of inside the schema's array. With 5 schema fields, an n_fields of 6 is refused.
  if (n_fields <= 0 || field_names == nullptr || id_index < 0 || id_index >= n_fields || n_fields > count) return 1;
  *done = false;
  // The prefix has 8 characters and the type name gives at most 22, which with the end fill the 31
  // bytes of g_name; a type name of 25 characters loses its last 3.
  std::snprintf(g_name, sizeof g_name, "csp_get_%.22s", text_or_empty(type_name));
  return 0;
}

// The column type of a named field: the schema's field of that name, else
// the field at the name's position.
long db_type_of(typ_sch_srec* s, typ_sch_frec* fields, long i, const char* name) {
  // Searching by name keeps the type right when field_names is in another order than the schema.
  // The comparison is case-sensitive, so a name in another case gets the type at position i.
  for (long k = 0; s != nullptr && k < s->nfields; ++k) {
    if (s->fields[k].name != nullptr && std::strcmp(s->fields[k].name, name) == 0) return s->fields[k].db_type;
  }
  return fields[i].db_type;
}

// Hands the name and text out, or refuses a text too long for its buffer.
long hand_out(char** proc_name, char** proc_text) {
  // The end character needs a place too, so a text of exactly ADP_STP_TEXT_SIZE characters is
  // already refused.
  if (static_cast<long>(g_text.size()) >= ADP_STP_TEXT_SIZE) {
    g_name[0] = '\0';
    g_text.clear();
    if (proc_name != nullptr) *proc_name = nullptr;
    if (proc_text != nullptr) *proc_text = nullptr;
    return 1;
  }
  if (proc_name != nullptr) *proc_name = g_name;
  if (proc_text != nullptr) *proc_text = g_text.data();
  return 0;
}

// One piece of the procedure's text (a format of adp_sqlf): empty once a
// piece was refused, whose code *st keeps.
template <class... A>
std::string piece(long* st, const char* format, const A&... a) {
  std::string out;
  // Only the first failure is kept, and no format runs after it. Callers can chain pieces
  // unchecked, but must test *st before hand_out, or a text with gaps would go out.
  if (*st == 0) *st = adp_sqlf(&out, format, a...);
  return out;
}

}  // namespace

long KAdpMssqlOperation::StpConstructGet(char* type_name, char* table_name, long id_index, long id_type,
                                         long n_fields, char** field_names, FILE* log, char** proc_name,
                                         char** proc_text, char* no_id) {
  return adp_err_guard([&]() -> long {
    char companions = 0;
    if (long st = adp_db_is_header_flags_set(adp_db_get_head_addr(), kCompanionFlag, &companions)) return st;
    typ_sch_srec* schema = nullptr;
    typ_sch_frec* fields = nullptr;
    bool done = true;
    if (long st = get_prologue(type_name, id_index, id_type, n_fields, field_names, log, no_id, &schema, &fields, &done)) {
      return st;
    }
    if (done) return 0L;
    long st = 0;
    g_text = piece(&st, "create procedure %I (@oid int) as \n select ", g_name);
    // A companion directly follows its own column: fields objid and notes, with notes of type 10
    // and the flag set, give objid, notes, v_notes. Code that reads the row by position has to
    // count it.
    for (long i = 0; i < n_fields; ++i) {
      const char* f = text_or_empty(field_names[i]);
      g_text += piece(&st, i == 0 ? "%I" : ", %I", f);
      if (companions != 0 && db_type_of(schema, fields, i, f) == kLongTextType) g_text += piece(&st, ", v_%I", f);
    }
    g_text += piece(&st, "\n from %I where %I = @oid", text_or_empty(table_name), text_or_empty(field_names[id_index]));
    if (st != 0) return st;
    return hand_out(proc_name, proc_text);
  });
}

long KAdpOraOperation::StpConstructGet(char* type_name, char* table_name, long id_index, long id_type, long n_fields,
                                       char** field_names, FILE* log, char** proc_name, char** proc_text,
                                       char* no_id) {
  return adp_err_guard([&]() -> long {
    typ_sch_srec* schema = nullptr;
    typ_sch_frec* fields = nullptr;
    bool done = true;
    if (long st = get_prologue(type_name, id_index, id_type, n_fields, field_names, log, no_id, &schema, &fields, &done)) {
      return st;
    }
    if (done) return 0L;
    const char* date_format = GetDbSpecificStr(adp_phrase::kDateFormat);
    auto name = [&](long i) { return text_or_empty(field_names[i]); };
    auto type_text = [&](long i) { return adp_sch_type_to_string(db_type_of(schema, fields, i, name(i))); };
    auto is_date = [&](long i) { return db_type_of(schema, fields, i, name(i)) == kDateType; };
    // The last field is written outside the loops because it closes each list instead of adding a
    // comma. With a single field last is 0, the loops do not run and only the closing pieces are
    // written.
    const long last = n_fields - 1;
    long st = 0;
    g_text = piece(&st, "create procedure %I (oid number,", g_name);
    // The out parameters, the select list and the into list must name the same fields in the same
    // order, since PL/SQL pairs them by position. A date is declared varchar2 because the select
    // below turns it into text with TO_CHAR, so both choices have to change together.
    for (long i = 0; i < last; ++i) {
      g_text += is_date(i) ? piece(&st, "sp_%I out varchar2,\n", name(i))
                           : piece(&st, "sp_%I out %s,\n", name(i), type_text(i));
    }
    g_text += is_date(last) ? piece(&st, "sp_%I out varchar2) as\nbegin\nselect ", name(last))
                            : piece(&st, "sp_%I out %s) as\nbegin\nselect ", name(last), type_text(last));
    for (long i = 0; i < last; ++i) {
      g_text += is_date(i) ? piece(&st, "TO_CHAR(%I, %Q),\n", name(i), date_format) : piece(&st, "%I,\n", name(i));
    }
    g_text += is_date(last) ? piece(&st, "TO_CHAR(%I, %Q) into ", name(last), date_format)
                            : piece(&st, "%I into ", name(last));
    for (long i = 0; i < last; ++i) g_text += piece(&st, "sp_%I,\n", name(i));
    g_text += piece(&st, "sp_%I", name(last));
    // Oracle raises NO_DATA_FOUND when a select into matches no row, so an unknown id ends the
    // procedure with an error, not with empty parameters.
    g_text += piece(&st, "\n from %I where %I = oid;\nend;", text_or_empty(table_name), name(id_index));
    if (st != 0) return st;
    return hand_out(proc_name, proc_text);
  });
}

long KAdpOraOperation::StpGetTableTrigger(typ_sch_srec* schema, void* triggers_arg) {
  return adp_err_guard([&]() -> long {
    auto* triggers = static_cast<utl_ty_col*>(triggers_arg);
    if (triggers == nullptr) return 0L;
    KAdpConnId* con = GetConnection();
    const char* type = schema != nullptr && schema->info != nullptr ? schema->info->name : "";
    char* description = nullptr;
    char* body = nullptr;
    // The phrase is converted from a printf format to one of adp_sqlf before the type name is put
    // in. From here on st holds the first failure, and the later query steps run only while it is
    // 0.
    long st = adp_sqlf_parse_now(
        con, adp_sqlf_of_printf(GetDbSpecificStr(static_cast<str_type>(kTriggerQueryPhrase))).c_str(), type);
    if (st == 0) st = adp_sql_define(con, KAdpBindCol(&description, 0));
    if (st == 0) st = adp_sql_define(con, KAdpBindCol(&body, 0));
    char more = 0;
    if (st == 0) st = adp_sql_exec_and_fetch(con, &more);
    while (st == 0 && more != 0) {
      utl_ty_estr* text = nullptr;
      if ((st = utl_estr_create(kOwner, nullptr, kTriggerTextSize, kTriggerTextSize, &text)) != 0) break;
      const char* parts[] = {GetDbSpecificStr(static_cast<str_type>(kTriggerHeadPhrase)), text_or_empty(description),
                             "\n", text_or_empty(body)};
      for (const char* p : parts) {
        if (st == 0) st = utl_estr_append(text, p);
      }
      if (st == 0) st = utl_col_push(triggers, &text, nullptr);
      // A failure seen here means the text did not get into the list, so it is freed on the spot.
      // Texts of earlier rows stay in the list for the caller, even though the call returns an
      // error.
      if (st != 0) {
        utl_estr_free(kOwner, text);
        break;
      }
      // The text is in the list by now, so a failure here ends the loop through st and must not
      // reach the free above.
      st = adp_sql_nextrow(con, nullptr, &more);
    }
    return st;
  });
}
