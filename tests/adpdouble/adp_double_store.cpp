// The store's adapter calls, answering from the double's state.
#include "adpdouble/adp_double_store.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_main.h"
#include "adapter/adp_obj.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "adpdouble/adp_double.h"
#include "adpdouble/adp_double_mem.h"
#include "core/clk/clk_seam.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_list.h"
#include "core/loc/loc_str.h"
#include "core/utl/utl_col.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"

namespace adp_store {

// Answers the store's login, header, transaction, object and id calls from one shared state
// reached through st(). Most calls record their arguments first, and a nonzero status from record
// usually skips the change that would follow. Objects go to the adp_mem tables when those are on;
// otherwise created ids are kept in st().rows. The header has two copies: adp_db_get_header loads
// stored into current, the getters and setters work on current, and adp_db_put_header saves it
// back. adp_main_init comes first, since it installs the clock functions and registers the message
// texts.
state& st() {
  static state s;
  return s;
}

// Replaces the shared state only. Statics in this file, such as sql_log, user_codepage and
// clock_con, keep their values across a reset.
void reset() { st() = state{}; }

}  // namespace adp_store

using adp_double::record;
using adp_store::st;

namespace {

std::string num(long n) { return std::to_string(n); }
std::string txt(const char* t) { return t ? t : "null"; }

adp_db_dhead head_record;  // the connection's header, in step with st().current

// The adapter's own message texts that the store raises or reads.
const char* adp_texts[132];
const loc_ty_arg_table<132> adp_args(0);

long register_adp_list() {
  // Slots that are not assigned stay null, because the array has static storage.
  adp_texts[0x06] = "Type %ld is not in the type cache.\n";
  adp_texts[0x20] = "Retrieving result from the sql buffer failed.\n";
  adp_texts[0x29] = "%s\n";
  adp_texts[0x35] = "Cannot generate new object ID's for Object type %ld as Objid range is used up.\n";
  if (long s = cmn_list_install_res_table(2000, 132, adp_texts)) return s;
  // 2000 to 2131 is 132 numbers, the length of adp_texts and adp_args, so the range and both
  // tables have to change together.
  return loc_str_init_list("adp", 6, 2000, 2131, 132, adp_args.bytes);
}

// The server's clock is the local one.
long time_get(clktime* out) {
  // A fixed time is returned as it was set, without the calendar conversion below, which keeps
  // time-dependent tests repeatable.
  if (st().fixed_time) {
    *out = st().server_time;
    return 0;
  }
  struct tm t{};
  if (long s = clk_seam_local_time(&t)) return s;
  clk_ty_cmp c{};
  // struct tm counts years from 1900 and days of the year from 0, so tm_year 124 and tm_yday 0
  // become year 2024 and day 1.
  c.year = t.tm_year + 1900L;
  c.yday = t.tm_yday + 1L;
  c.hour = t.tm_hour;
  c.minute = t.tm_min;
  c.second = t.tm_sec;
  return clk_time_cmp_to_time_adj(0, &c, out);
}
// The clock gets the header's value times 60, so 2 becomes 120, whereas adp_db_get_gmt_diff
// returns it unscaled.
long gmt_diff(void*) { return st().current.gmt_diff * 60; }
// The connection the clock reads the server time on.
void* clock_con = nullptr;
void* get_clock_con() { return clock_con; }
long set_clock_con(void* con) {
  clock_con = con;
  return 0;
}

adp_ty_oid_get_proc oid_get_proc = nullptr;

}  // namespace

// Module and server.
long adp_main_init() {
  long s = record("adp_main_init", {});
  // A scripted failure returns before the clock functions and message texts are in place.
  if (s) return s;
  // Value-initialized, so members not assigned below are zero or null and not indeterminate.
  clk_ty_seams seams{};
  seams.time_get = time_get;
  seams.db_get_gmt_diff = gmt_diff;
  seams.db_get_conn = get_clock_con;
  seams.db_set_conn = set_clock_con;
  seams.str_to_clk = adp_time_str_to_clk;
  clk_seam_install(&seams);
  return register_adp_list();
}
long adp_main_term() { return record("adp_main_term", {}); }
long adp_main_server_type() { return st().server_type; }
long adp_main_is_remote() { return st().is_remote; }
// The pointer refers to the state's own string, so it holds until remote_id changes or the state
// is reset.
const char* adp_main_get_remote_id(void*) { return st().remote_id.c_str(); }
long adp_db_set_log_last_sql() { return record("adp_db_set_log_last_sql", {}); }
long adp_sce_defer_col_init(long on, const char* file) {
  return record("adp_sce_defer_col_init", {num(on), txt(file)});
}
namespace {
FILE* sql_log = nullptr;
}
long adp_sql_log_sql(FILE* stream) {
  // Set before the recording, so the stream is switched even when the status is a failure. A null
  // stream clears it, and the stream stays the caller's to close.
  sql_log = stream;
  return record("adp_sql_log_sql", {stream ? "stream" : "null"});
}
long adp_sql_get_log(FILE** out) {
  *out = sql_log;
  return 0;
}
long adp_sql_print_out(KAdpConnId*, const char* text) {
  // Kept before the status is known, so a print that a script fails is still in the list; a null
  // text is kept as "null".
  st().printed.push_back(txt(text));
  return record("adp_sql_print_out", {txt(text)});
}
long adp_sql_set_client_charset() { return record("adp_sql_set_client_charset", {}); }

// Transactions.
long adp_trn_begin(KAdpConnId*) {
  // The recorded level is the one before the call: an outer begin records 0 and leaves 1, a nested
  // one records 1 and leaves 2.
  long s = record("adp_trn_begin", {num(st().trn_level)});
  if (!s) ++st().trn_level;
  if (!s && adp_mem::on()) adp_mem::trn_begin();
  return s;
}
long adp_trn_commit(KAdpConnId*) {
  long s = record("adp_trn_commit", {num(st().trn_level)});
  // The test for a level above 0 keeps an unmatched commit from driving the count negative.
  if (!s && st().trn_level > 0) --st().trn_level;
  // The memory tables are told of inner commits as well as the outermost one; the level is not
  // passed to them.
  if (!s && adp_mem::on()) adp_mem::trn_commit();
  return s;
}
long adp_trn_rollback(KAdpConnId*) {
  long s = record("adp_trn_rollback", {num(st().trn_level)});
  // A rollback ends all levels at once, from 3 straight to 0, and does so even when the recorded
  // status is a failure.
  st().trn_level = 0;
  if (adp_mem::on()) adp_mem::trn_rollback();
  return s;
}
long adp_trn_appl_level(long* out) {
  *out = st().trn_level;
  return 0;
}

// Login and databases.
long adp_db_login(const char* server, const char* login, const char* password, const char*, long timeout,
                  KAdpConnId** cid, char) {
  long s = record("adp_db_login", {txt(server), txt(login), txt(password), std::to_string(timeout)});
  if (s) return s;
  if (password && st().accepted_password == password) {
    // The address of this static serves as a non-null connection handle. Successful logins share
    // it, and it must not be dereferenced as a real connection.
    static long connection = 0;
    if (cid) *cid = reinterpret_cast<KAdpConnId*>(&connection);
    return 0;
  }
  // A refusal both raises the alert and returns its code, so callers can look at either.
  cmn_alrt_push(nullptr, "adp_db_login", 0x600029, 1, "login refused");
  return 0x600029;
}
long adp_db_fast_reconnect(KAdpConnId*, const char* password, long, char) {
  long s = record("adp_db_fast_reconnect", {txt(password)});
  if (s) return s;
  // Only the password is compared; the connection passed in is not examined or replaced.
  if (password && st().accepted_password == password) return 0;
  cmn_alrt_push(nullptr, "adp_db_fast_reconnect", 0x600029, 1, "login refused");
  return 0x600029;
}
long adp_db_logout(KAdpConnId*) { return record("adp_db_logout", {}); }
long adp_db_cid_user(KAdpConnId*, const char** user) {
  *user = st().cid_user.c_str();
  // The user is already filled in when the status comes back, so it is available on a failure too.
  // The pointer refers to the state's own string.
  return record("adp_db_cid_user", {});
}
long adp_db_info_set(KAdpConnId*, const char* db, const char* login, const char* password, const char* server) {
  return record("adp_db_info_set", {txt(db), txt(login), txt(password), txt(server)});
}
long adp_db_open(KAdpConnId*, const char* name) { return record("adp_db_open", {txt(name)}); }
long adp_db_check(KAdpConnId*, const char* name) { return record("adp_db_check", {txt(name)}); }
long adp_db_close(KAdpConnId*) { return record("adp_db_close", {}); }
long adp_db_create(KAdpConnId*, const char* name, long, long, long, long) {
  return record("adp_db_create", {txt(name)});
}
long adp_db_trunc_log(KAdpConnId*) { return record("adp_db_trunc_log", {}); }
long adp_db_cr_header(KAdpConnId*, long) { return record("adp_db_cr_header", {}); }
long adp_db_init_header(KAdpConnId*) {
  // Only the current copy is cleared; the stored header keeps its values until adp_db_put_header.
  st().current.gmt_diff = 0;
  st().current.flags = 0;
  return record("adp_db_init_header", {});
}
long adp_db_assert_revs(KAdpConnId*, long a, long b) { return record("adp_db_assert_revs", {num(a), num(b)}); }
long adp_db_is_schema_cached() { return st().schema_cached; }
long adp_db_add_comment(KAdpConnId*, const char* format, long a1, long a2, long, long, long) {
  char line[256];
  // When the format contains "%s", a1 carries a text pointer in a long and is read back as one.
  // The format itself is not expanded: "rev %ld" with 3 and 4 gives "rev %ld|3|4". The line is cut
  // at 255 characters.
  if (format && std::strstr(format, "%s"))
    std::snprintf(line, sizeof line, "%s|%s", format, reinterpret_cast<const char*>(a1));
  else
    std::snprintf(line, sizeof line, "%s|%ld|%ld", txt(format).c_str(), a1, a2);
  return record("adp_db_add_comment", {line});
}
long adp_db_convert_db(KAdpConnId*, const char* name, adp_db_dhead*, long target) {
  return record("adp_db_convert_db", {txt(name), num(target)});
}
long adp_db_check_objid() { return record("adp_db_check_objid", {}); }
// The lowest bit of the server type decides: type 3 answers 0, type 2 answers 1.
long adp_db_is_db_oracle() { return (st().server_type & 1) ? 0 : 1; }

// The header.
adp_db_dhead* adp_db_get_head_addr() { return &head_record; }
long adp_db_get_header(KAdpConnId*, adp_db_dhead*) {
  long s = record("adp_db_get_header", {});
  if (s) return s;
  // A way to fail apart from the scripted status: this one also raises an alert. In both cases
  // current and head_read stay as they were.
  if (st().fail_get_header) {
    cmn_alrt_push(nullptr, "adp_db_get_header", 0x600029, 1, "no header");
    return 0x600029;
  }
  // Overwrites the whole current header, so values set since the last adp_db_put_header are lost.
  st().current = st().stored;
  st().head_read = 1;
  return 0;
}
long adp_db_put_header(KAdpConnId*, adp_db_dhead*) {
  long s = record("adp_db_put_header", {});
  // Saves what the setters put in current; the header argument is not used. On a failure the
  // stored copy stays as it was.
  if (!s) st().stored = st().current;
  return s;
}
char adp_db_get_head_read() { return static_cast<char>(st().head_read); }
long adp_db_set_head_read(char read) {
  st().head_read = read;
  return 0;
}
long adp_db_get_db_rev() { return st().current.db_rev; }
long adp_db_set_db_rev(long rev) {
  st().current.db_rev = rev;
  return 0;
}
long adp_db_get_schema_rev() { return st().current.schema_rev; }
long adp_db_set_schema_rev(long rev) {
  st().current.schema_rev = rev;
  return 0;
}
long adp_db_get_cust_int_sch_rev() { return st().current.cust_int_rev; }
long adp_db_set_cust_int_sch_rev(long rev) {
  st().current.cust_int_rev = rev;
  return 0;
}
// Returns the buffer inside the current header, so later changes by adp_db_set_cust_rev or
// adp_db_get_header show through the same pointer.
char* adp_db_get_cust_schema_rev() { return st().current.cust_rev; }
long adp_db_set_cust_rev(const char* text) {
  // Two limits apply, 64 characters and the size of the field, and the shorter one wins. A null
  // text clears the field.
  std::snprintf(st().current.cust_rev, sizeof st().current.cust_rev, "%.64s", text ? text : "");
  return 0;
}
long adp_db_get_flags() { return st().current.flags; }
long adp_db_set_flags(long flags) {
  st().current.flags = flags;
  return 0;
}
long adp_db_get_site_id() { return st().current.site_id; }
long adp_db_set_site_id(long site) {
  st().current.site_id = site;
  return 0;
}
long adp_db_set_site_id_offline(long site) {
  st().current.site_offline = site;
  return 0;
}
long adp_db_set_init_dates(KAdpConnId*, const clktime* time) {
  st().current.created = *time;
  st().current.last_modify = *time;
  return 0;
}
clktime* adp_db_get_last_modify() { return &st().current.last_modify; }
long adp_db_set_last_modify(const clktime* time) {
  st().current.last_modify = *time;
  return 0;
}
char* adp_db_get_db_name() { return st().current.db_name; }
long adp_db_set_db_name(const char* name) {
  std::snprintf(st().current.db_name, sizeof st().current.db_name, "%.63s", name ? name : "");
  return 0;
}
long adp_db_get_gmt_diff(KAdpConnId*) { return st().current.gmt_diff; }

// The server's clock text: "D<day> T<ticks>".
long adp_time_clk_to_str(const clktime* time, char* out) {
  // Day 5 and ticks 1200 give "D5 T1200". No size is passed, so the caller's buffer must have room
  // for both numbers.
  std::sprintf(out, "D%ld T%ld", time->day, time->ticks);
  return 0;
}
long adp_time_str_to_clk(const char* text, clktime* out) {
  long d = 0, t = 0;
  // Both numbers must be read: "D5 T1200" gives day 5 and ticks 1200, while "D5" yields one number
  // and is refused with an alert, leaving out unwritten.
  if (!text || std::sscanf(text, "D%ld T%ld", &d, &t) != 2) {
    cmn_alrt_push(nullptr, "adp_time_str_to_clk", 0x600029, 1, "bad time text");
    return 0x600029;
  }
  *out = {d, t};
  return 0;
}

// Objects.
long adp_obj_create(KAdpConnId*, obj_id* id, dbs_ty_lobj* object) {
  long s = record("adp_obj_create", {num(id->type) + "/" + num(id->num) + "/" + num(id->sub)});
  // With the memory tables on, the object is kept there and st().rows gets no entry; row_there
  // makes the same choice when it looks.
  if (!s && adp_mem::on()) return adp_mem::obj_create(*id, object);
  if (!s) st().rows.push_back({*id, id->type});
  return s;
}
long adp_obj_get(KAdpConnId*, long type, long number, long option, dbs_ty_lobj* object) {
  long s = record("adp_obj_get", {num(type), num(number), num(option)});
  if (!s && adp_mem::on()) return adp_mem::obj_get(type, number, object);
  // With the memory tables off, status 0 comes back although the object was not filled in.
  return s;
}
long adp_obj_put_options(KAdpConnId*, dbs_ty_lobj* object, long options) {
  long s = record("adp_obj_put_options", {num(options)});
  if (!s && adp_mem::on()) return adp_mem::obj_put(object);
  return s;
}
long adp_obj_delete(KAdpConnId*, obj_id* id, long force) {
  long s = record("adp_obj_delete", {num(id->type) + "/" + num(id->num), num(force)});
  if (!s && adp_mem::on()) return adp_mem::obj_delete(*id);
  return s;
}
namespace {
// Whether the double's rows (or its memory tables, when on) hold the number.
char row_there(long type, long number) {
  // The memory lookup is made with sub 0, and the loop below compares type and number only, so sub
  // plays no part in whether a row counts as there.
  if (adp_mem::on()) return adp_mem::has_row({type, number, 0}) ? 1 : 0;
  for (const auto& r : st().rows)
    if (r.id.type == type && r.id.num == number) return 1;
  return 0;
}
}  // namespace
long adp_obj_exist(KAdpConnId*, long type, long number, long, char* out) {
  *out = row_there(type, number);
  // The answer is written before the recording and therefore stands even when the status is a
  // failure.
  return record("adp_obj_exist", {num(type), num(number)});
}
long adp_obj_exist_many(KAdpConnId*, long type, const long* numbers, long count, char* found) {
  // found needs room for count entries; each number is looked up separately, so duplicates get the
  // same answer.
  for (long i = 0; i < count; ++i) found[i] = row_there(type, numbers[i]);
  return record("adp_obj_exist_many", {num(type), num(count)});
}
long adp_obj_valid_number(long type, long) { return record("adp_obj_valid_number", {num(type)}); }
long adp_obj_incr_field(KAdpConnId*, long type_id, const char* key, const char* key_column, long number,
                        const char* field, long* out) {
  long s = record("adp_obj_incr_field", {num(type_id), txt(key), txt(key_column), num(number), txt(field)}, {out});
  // The memory tables pick the row by type and number; key and key_column are recorded but not
  // passed on. A null field is passed as an empty name.
  if (!s && adp_mem::on()) return adp_mem::incr_field(type_id, number, field ? field : "", out);
  return s;
}
long adp_obj_not_unique_fields(long* type_id, const char** fields) {
  if (type_id) *type_id = -1;
  if (fields) *fields = "";
  return record("adp_obj_not_unique_fields", {});
}
// Without a named parameter the arguments cannot be read, so the call is recorded by name alone.
long adp_obj_get_multi_fk_cols_sql(...) { return record("adp_obj_get_multi_fk_cols_sql", {}); }
long adp_obj_subnumber(KAdpConnId*, long* out) {
  *out = ++st().subnumber;
  // The counter has already advanced, so a failing status still uses up a subnumber.
  return record("adp_obj_subnumber", {});
}

long adp_obj_number_batch(KAdpConnId*, long n, const long* types, long* last, const long* counts) {
  std::string args;
  // Types 5 and 7 with counts 10 and 2 are recorded as "5:10 7:2 ", including the trailing blank.
  for (long i = 0; i < n; ++i) args += num(types[i]) + ":" + num(counts[i]) + " ";
  long s = record("adp_obj_number_batch", {num(n), args});
  // Returning here leaves the counters alone, so a failed request consumes no numbers.
  if (s) return s;
  for (long i = 0; i < n; ++i) {
    // A reference, so the addition updates the state itself. If a type occurs twice in one batch,
    // the second request continues where the first ended.
    long& c = st().counters[types[i]];
    c += counts[i];
    // The caller receives the highest number of its range: a counter at 100 and a count of 10 give
    // 110, standing for 101 to 110.
    last[i] = c;
  }
  return 0;
}
long adp_obj_atou_init(KAdpConnId*, utl_ty_col* col) {
  long s = record("adp_obj_atou_init", {});
  if (s) return s;
  std::map<long, long> counts;
  // Ranges of the same type are added up, so counts 3 and 4 for type 5 yield one record with the
  // total 7. The map also puts the records in ascending type order.
  for (const auto& r : st().unused) counts[r.type_id] += r.count;
  for (auto& [type, count] : counts) {
    adp_ty_oid_range rec{type, count, 0};
    utl_col_push(col, &rec, nullptr);
  }
  return 0;
}
long adp_obj_numbers_atou(KAdpConnId*, utl_ty_col* col) {
  long s = record("adp_obj_numbers_atou", {});
  if (s) return s;
  long n = 0;
  utl_col_num(col, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    // Points at the element in the caller's list, so writing base and count below is what delivers
    // the answer.
    auto* rec = static_cast<adp_ty_oid_range*>(e);
    auto& rows = st().unused;
    auto best = rows.end();
    // Picks the range with the lowest base for the type: of bases 300 and 100, the one at 100 is
    // handed out first.
    for (auto it = rows.begin(); it != rows.end(); ++it)
      if (it->type_id == rec->type_id && (best == rows.end() || it->base < best->base)) best = it;
    // With no unused range for the type, the record keeps the values it came with and the loop
    // goes on.
    if (best == rows.end()) continue;
    rec->base = best->base;
    rec->count = best->count;
    // Erased so that another record of the same type gets the next range. It must follow the two
    // copies, because erasing invalidates best.
    rows.erase(best);
  }
  return 0;
}
long adp_obj_return_cache(KAdpConnId*, utl_ty_col* col) {
  long n = 0;
  utl_col_num(col, &n);
  std::string args;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    utl_col_ith(col, i, &e);
    auto* rec = static_cast<adp_ty_oid_range*>(e);
    // Returned ranges become available to adp_obj_numbers_atou again. This happens before the
    // recording, so a failing status does not undo it.
    st().unused.push_back({rec->type_id, rec->base, rec->count});
    args += num(rec->type_id) + ":" + num(rec->base) + ":" + num(rec->count) + " ";
  }
  return record("adp_obj_return_cache", {args});
}
long adp_obj_set_negative_number(KAdpConnId*, long type, long last, long gap, long site) {
  return record("adp_obj_set_negative_number", {num(type), num(last), num(gap), num(site)});
}
long adp_obj_oid_init(KAdpConnId*, long type, long argument) {
  return record("adp_obj_oid_init", {num(type), num(argument)});
}
long adp_obj_set_oid_get_proc(adp_ty_oid_get_proc proc) {
  oid_get_proc = proc;
  return 0;
}
long adp_usr_admin_login_get(const char** login) {
  *login = st().admin_login.c_str();
  return 0;
}

long adp_obj_get_col(KAdpConnId*, long type, utl_ty_col* ids, long count, long options, utl_ty_col* objects,
                     long flag) {
  long n = 0;
  utl_col_num(objects, &n);
  // Records both the caller's count and n, the number of entries already in objects; the lists go
  // along as pointers.
  return record("adp_obj_get_col", {num(type), num(count), num(options), num(n), num(flag)}, {ids, objects});
}
long adp_obj_put_col(KAdpConnId*, utl_ty_col* objects) {
  long n = 0;
  utl_col_num(objects, &n);
  return record("adp_obj_put_col", {num(n)});
}

// Plain calls the store forwards.
long adp_db_exist(KAdpConnId*, const char* name, char* out) {
  *out = name && std::strcmp(name, st().current.db_name) == 0;
  // The one database that exists is the one named in the current header, compared with case. A
  // null name answers 0.
  return record("adp_db_exist", {txt(name)});
}
long adp_db_delete(KAdpConnId*, const char* name) { return record("adp_db_delete", {txt(name)}); }
long adp_db_info_get(KAdpConnId*, adp_db_dhead** header, const char** login, const char**, const char**) {
  // Header and login are optional outputs; the two unnamed ones after them are not written.
  if (header) *header = &head_record;
  if (login) *login = st().cid_user.c_str();
  return record("adp_db_info_get", {});
}
long adp_db_fast_disconnect(KAdpConnId*) { return record("adp_db_fast_disconnect", {}); }
long adp_db_upgrade() { return record("adp_db_upgrade", {}); }
long adp_db_set_db_codepage(const char* name) { return record("adp_db_set_db_codepage", {txt(name)}); }
long adp_db_set_user_locale(void*, long id) { return record("adp_db_set_user_locale", {num(id)}); }
long adp_db_get_globalc_charset_name(long id, const char** out) {
  *out = "UTF8";
  // This lookup and the three after it give one fixed answer whatever id or code page is asked
  // for, so the argument matters for the record only.
  return record("adp_db_get_globalc_charset_name", {num(id)});
}
long adp_db_get_globalc_locale_name(long id, const char** out) {
  *out = "en_US";
  return record("adp_db_get_globalc_locale_name", {num(id)});
}
long adp_db_get_code_page_from_lcid(long id, long* out) {
  *out = 1252;
  return record("adp_db_get_code_page_from_lcid", {num(id)});
}
long adp_db_get_lcid_from_code_page(long cp, long* out) {
  *out = 1033;
  return record("adp_db_get_lcid_from_code_page", {num(cp)});
}
long adp_sch_is_db_unicode_enabled(char* out) {
  *out = (st().current.flags & 0x40) ? 1 : 0;
  // The answer comes from bit 0x40 of the current header's flags: 0x41 gives 1 and 0x01 gives 0.
  return record("adp_sch_is_db_unicode_enabled", {});
}
long adp_rel_set_max_per_batch(long count) { return record("adp_rel_set_max_per_batch", {num(count)}); }
long adp_qry_no_optimize_create() { return record("adp_qry_no_optimize_create", {}); }
long adp_qry_set_dlg_error(adp_ty_dlg_error_proc) { return record("adp_qry_set_dlg_error", {}); }

namespace {
long user_codepage = 0;
}
long adp_main_user_codepage_id_get() { return user_codepage; }
// The double has no connection of its own: its texts cross in the user code page.
long adp_main_conn_codepage() { return user_codepage; }
// Code page 0, the value before any is set, counts as the system default.
long adp_main_is_codepage_sys_default(char* out) {
  *out = user_codepage == 0;
  return 0;
}
long adp_main_set_user_codepage_id(long code_page) {
  // Set before the recording, so the change holds even on a failing status, and
  // adp_main_conn_codepage follows it at once.
  user_codepage = code_page;
  return record("adp_main_set_user_codepage_id", {num(code_page)});
}
