// Database login, open, create and the header.
#include "store/dbs_db.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_loc.h"
#include "adapter/adp_sql.h"
#include "adapter/adp_main.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sch_del.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_time.h"
#include "store/dbs_rdb.h"
#include "core/clk/clk_srv.h"
#include "core/clk/clk_time.h"
#include "core/clk/clk_tz.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_val.h"
#include "core/loc/loc_reg.h"
#include "core/loc/loc_st.h"
#include "core/osl/osl_loc_region.h"
#include "core/osl/osl_sys_cfg.h"
#include "schema/typ_acc.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "store/dbs_fld.h"
#include "store/dbs_ids.h"
#include "store/dbs_main.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"
#include "store/dbs_rdf.h"
#include "store/dbs_usr.h"

namespace {

// The revision the application expects, shared by all connections. The value -1 lets dbs_db_open
// accept whatever the header holds; a successful comparison there then stores the header's
// revision here, so later opens are held to it. dbs_db_create stamps this value on a new header.
long appl_schema_rev = 0;
// Room for 64 characters and the terminator, the cut that dbs_db_assert_cust_schema_rev applies.
char cust_schema_rev[65];

constexpr long kCustRevMax = 64;

// Only the presence of the argument counts; the text after "=" is not used here.
void apply_char_set() {
  char* arg = nullptr;
  if (osl_sys_has_arg("-char_set=*", 1, &arg)) adp_sql_set_client_charset();
}

// Takes the client's short date format, when a region is known, and the clock difference between
// client and server. The difference is cached in steps of 300, the unit dbs_db_open also
// multiplies by: 3600 is cached as 12, and so is 3700, since the division drops the rest. The zone
// difference is rounded by its own rule from the full value, not from the cached one.
long set_clock() {
  if (loc_ty_region* region = loc_reg_get_region()) clk_time_sdate_set(region->short_date);
  clktime local{}, server{};
  long diff = 0;
  if (long st = clk_time_diff_get(&local, &server, &diff)) return st;
  clk_time_diff_cache_set(diff / 300);
  clk_time_zone_diff_set(clk_time_zone_round(diff));
  return 0;
}

// Whether the alerts from the `from`th up (those of one call) hold `code`.
bool alerts_since_hold(long from, long code) {
  // Stays 0 when the alerts cannot be counted, which makes the answer false.
  long count = 0;
  cmn_alrt_num(nullptr, &count);
  for (long i = from; i < count; ++i) {
    long held = 0;
    if (cmn_alrt_ith(nullptr, i, &held, nullptr) == 0 && held == code) return true;
  }
  return false;
}

// A login call with the scrambled password, then, when scrambling changed
// it and the server refused, once more with the password as given, in
// place of the first: the first call's alerts go, so that each is told
// once. A server that cannot be reached is not tried again.
template <class Call>
long with_fallback(const char* password, const std::string& scrambled, Call call) {
  // The alert count before the first call is the mark that separates this login's alerts from
  // those already waiting.
  long before = 0;
  cmn_alrt_num(nullptr, &before);
  long st = call(scrambled.c_str());
  // A null password is compared as the empty text. When scrambling changed nothing, a second try
  // would send the same password again, so the first result stands.
  if (st == 0 || scrambled == (password ? password : "")) return st;
  // The unreachable server may show as the status or only as an alert under another status, so
  // both are looked at.
  if (st == ADP_NO_SUCH_SERVER || alerts_since_hold(before, ADP_NO_SUCH_SERVER)) return st;
  // Pops back to the mark: with 2 alerts before and 5 now, three go and the caller's 2 remain. It
  // also ends when the count itself fails.
  for (long n = 0; cmn_alrt_num(nullptr, &n) == 0 && n > before;) cmn_alrt_pop(nullptr, nullptr, nullptr);
  return call(password);
}

// A setting that is absent or null counts as false; the comparison ignores case.
bool config_true(const char* name) {
  char* v = nullptr;
  return osl_sys_get_config_string(name, &v) == 0 && v && loc_st_strcmpi(v, "TRUE") == 0;
}

// The types must be set up before the rest is read. A null stream means that no cache file is
// being written.
long read_from_db(KAdpConnId* cid, FILE* stream) {
  if (long st = adp_sch_types_init(cid, stream)) return st;
  return adp_sch_read_all(cid, stream);
}

// Reads the model from the cache file; 0 when it was current and loaded.
long read_cache(KAdpConnId* cid, const char* file, long db_rev, long sch_rev) {
  // "r+" opens only a file that exists and may be written, and never creates one. A failure here
  // is simply a cache miss for load_schema.
  FILE* f = std::fopen(file, "r+");
  if (!f) return 1;
  std::fputs("Reading data schema from file...\n", stdout);
  long st = dbs_rdf_schema(cid, f, db_rev, sch_rev);
  std::fclose(f);
  if (st) return st;
  std::fputs("Checking relations...\n", stdout);
  // The relation check and the optimizing work on the loaded model, so they come after the read. A
  // failure in either counts as a miss too, and load_schema goes on to the database.
  if (long s2 = typ_sch_rel_check()) return s2;
  std::fputs("Optimizing schema...\n", stdout);
  if (long s2 = typ_sch_optimize()) return s2;
  std::fputs("Done with schema\n", stdout);
  return 0;
}

// Loads from the database and writes a new cache file. The file is written
// under a temporary name beside its own and renamed only after the load
// succeeded, so that a header never stands over a partial body.
long write_cache(KAdpConnId* cid, const char* file, long db_rev, long sch_rev) {
  std::string tmp = std::string(file) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  // Without a writable place the model is still loaded, just not cached.
  if (!f) return read_from_db(cid, nullptr);
  char when[128] = "";
  adp_time_clk_to_str(adp_db_get_last_modify(), when);
  // The two revisions lead the file, for example "ORBISAN_SCHEMA: 15 7", followed by the header's
  // last modification time.
  std::fprintf(f, "ORBISAN_SCHEMA: %ld %ld\n", db_rev, sch_rev);
  std::fprintf(f, "TIMESTAMP: '%s'\n", when);
  long st = read_from_db(cid, f);
  // Closing flushes the buffered output, so a full disk may show only here; the status set then
  // keeps the incomplete file from being renamed.
  if (std::fclose(f) != 0 && st == 0) st = 1;
  // When only the rename fails, st is still 0: the temporary file is removed and the open goes on
  // with the model already in memory.
  if (st == 0 && std::rename(tmp.c_str(), file) == 0) return 0;
  std::remove(tmp.c_str());
  return st;
}

// Any use_cache other than 1, or SCHEMA_DOWNLOAD set to TRUE, goes past the cache both ways: no
// file is read and none is written.
long load_schema(KAdpConnId* cid, const char* name, char use_cache, long db_rev, long sch_rev) {
  if (use_cache != 1 || config_true("SCHEMA_DOWNLOAD")) return read_from_db(cid, nullptr);
  char file[1024];
  if (long st = dbs_db_cache_name(name, sch_rev, file, sizeof file)) return st;
  if (read_cache(cid, file, db_rev, sch_rev) == 0) return 0;
  // A cache miss is no error for the caller, so what the failed read reported is dropped before
  // the database is tried.
  cmn_alrt_clear(nullptr);
  return write_cache(cid, file, db_rev, sch_rev);
}

// Fetches the header only when it is not in memory yet. The functions that change one header value
// call this first, because dbs_db_put_header writes the whole header and the other values must be
// the database's own.
long header_read(KAdpConnId* cid) {
  if (adp_db_get_head_read()) return 0;
  adp_db_dhead* h = nullptr;
  return dbs_db_get_header(cid, &h);
}

}  // namespace

long dbs_db_init() { return dbs_rdb_init(); }
long dbs_db_term() { return 0; }

long dbs_db_login(const char* server, const char* login, const char* password, const char* app_name, long timeout,
                  KAdpConnId** cid, KAdpConnId* session_info, char utf8) {
  const char* scr = nullptr;
  if (long st = dbs_usr_password_encrypt(nullptr, login, password, 0, &scr, nullptr)) return st;
  // The copy keeps the scrambled text at hand for the login call, whatever later becomes of the
  // pointer handed back.
  std::string scrambled = scr ? scr : "";
  long st = with_fallback(password, scrambled, [&](const char* pw) {
    return adp_db_login(server, login, pw, app_name, timeout, cid, utf8);
  });
  if (st) return st;
  // The password is recorded as given, not scrambled, which is the form dbs_db_fast_reconnect
  // expects. The record goes under session_info when there is one, else under the new connection.
  adp_db_info_set(session_info ? session_info : (cid ? *cid : nullptr), nullptr, login, password, server);
  apply_char_set();
  return set_clock();
}

// Takes the user from the connection, so only the password is needed. Unlike dbs_db_login it
// leaves the recorded login data and the clock differences as they are.
long dbs_db_fast_reconnect(KAdpConnId* cid, const char* password, long timeout, char utf8) {
  const char* user = nullptr;
  if (long st = adp_db_cid_user(cid, &user)) return st;
  const char* scr = nullptr;
  if (long st = dbs_usr_password_encrypt(cid, user, password, 0, &scr, nullptr)) return st;
  std::string scrambled = scr ? scr : "";
  long st = with_fallback(password, scrambled,
                          [&](const char* pw) { return adp_db_fast_reconnect(cid, pw, timeout, utf8); });
  if (st) return st;
  apply_char_set();
  return 0;
}

// The object cache is given back while the connection still stands; if that fails, the session
// stays logged in.
long dbs_db_logout(KAdpConnId* cid) {
  if (long st = dbs_obj_return_cache(cid)) return st;
  return adp_db_logout(cid);
}

long dbs_db_cache_name(const char* db_name, long schema_rev, char* out, long size) {
  char* prefix = nullptr;
  if (long st = osl_sys_get_config_string("dbcache", &prefix)) return st;
  // Only the first eight characters of the name are used and the revision is padded to three
  // digits: prefix "/tmp/", name "ORDERSTOCK" and revision 7 give "/tmp/ORDERSTO.007".
  std::snprintf(out, static_cast<size_t>(size), "%s%.8s.%3.3ld", prefix ? prefix : "", db_name ? db_name : "",
                schema_rev);
  return 0;
}

// The order matters: the model's storage comes first, then the header, whose revisions decide
// whether the schema may be loaded and which cache file fits, and the names are mapped only once
// the model is there.
long dbs_db_open(KAdpConnId* cid, const char* name, char use_cache) {
  static const char* const kProc = "dbs_db_open";
  if (long st = typ_sch_alloc()) return st;
  if (long st = adp_sch_alloc()) return st;
  if (long st = adp_db_open(cid, name)) return st;
  adp_db_dhead* h = nullptr;
  if (long st = dbs_db_get_header(cid, &h)) return st;
  if (long st = adp_db_check(cid, name)) return st;
  long db_rev = adp_db_get_db_rev();
  long sch_rev = adp_db_get_schema_rev();
  // Only an older structure is refused: 14 stops here, while 15 and above go on.
  if (db_rev < DBS_DB_REV) return dbs_alrt(kProc, DBS_OLD_DB_REV, name, db_rev, DBS_DB_REV);
  if (appl_schema_rev != -1 && appl_schema_rev != sch_rev)
    return dbs_alrt(kProc, DBS_SCHEMA_REV, name, sch_rev, appl_schema_rev);
  // From here on the application expects this revision, also when it had accepted any with -1.
  appl_schema_rev = sch_rev;
  if (long st = adp_db_assert_revs(cid, db_rev, sch_rev)) return st;
  // A model the adapter already holds is used again, without file or database reads.
  if (!adp_db_is_schema_cached()) {
    if (long st = load_schema(cid, name, use_cache, db_rev, sch_rev)) return st;
  }
  if (long st = adp_sch_map_names(cid)) return st;
  // The header's difference is kept in steps of 300, so 12 becomes 3600.
  clk_time_mzone_diff_set(adp_db_get_gmt_diff(cid) * 300);
  return 0;
}

// The model is freed only after the adapter has closed the database; a failed close leaves it
// usable.
long dbs_db_close(KAdpConnId* cid) {
  if (long st = adp_db_close(cid)) return st;
  return typ_sch_free();
}

long dbs_db_create(KAdpConnId* cid, const char* name, long a, long b, long c, long d, long site_id,
                   long offline_site_id, unsigned long options) {
  // This bit hands the whole options word to the schema builder, before anything is created.
  if (options & 0x400000) typ_sch_set_bld_options(options);
  if (long st = adp_db_create(cid, name, a, b, c, d)) return st;
  if (long st = adp_db_open(cid, name)) return st;
  if (options & 1) {
    if (long st = adp_db_trunc_log(cid)) return st;
  }
  if (long st = adp_db_cr_header(cid, 0)) return st;
  if (long st = adp_db_init_header(cid)) return st;
  adp_db_set_db_name(name);
  clktime now{};
  if (long st = clk_time_get(&now)) return st;
  adp_db_set_site_id(site_id);
  adp_db_set_site_id_offline(offline_site_id);
  adp_db_set_db_rev(DBS_DB_REV);
  // Both revisions are what the application asserted last, so dbs_db_assert_schema_rev and
  // dbs_db_assert_cust_schema_rev have to be called before the create.
  adp_db_set_schema_rev(appl_schema_rev);
  adp_db_set_cust_rev(cust_schema_rev);
  // Replaces all flags, so a new database starts with the zez, secure and roamer bits off.
  adp_db_set_flags(DBS_HDR_CREATED);
  adp_db_set_init_dates(cid, &now);
  // The header was filled in memory; the mark tells the readers here that it needs no fetch.
  adp_db_set_head_read(1);
  if (long st = dbs_db_put_header(cid, adp_db_get_head_addr())) return st;
  adp_db_add_comment(cid, "Initially created new database %s.", reinterpret_cast<long>(name), 0, 0, 0, 0);
  // The new database is left closed, and the caller opens it with dbs_db_open.
  return adp_db_close(cid);
}

// Only remembers the revision; the comparison with the header happens in dbs_db_open and
// dbs_db_convert.
long dbs_db_assert_schema_rev(void*, long revision) {
  appl_schema_rev = revision;
  return 0;
}

long dbs_db_get_schema_rev(KAdpConnId*, long* revision) {
  *revision = appl_schema_rev;
  return 0;
}

long dbs_db_change_schema_rev(KAdpConnId* cid, long revision) {
  if (long st = header_read(cid)) return st;
  appl_schema_rev = revision;
  long old = adp_db_get_schema_rev();
  // The notice is for a real change of revision; -1 and -2 are written to the header without it.
  if (revision != -1 && revision != -2 && revision != old)
    std::printf("Database %s has schema revision %ld; object schema file has revision %ld\n", adp_db_get_db_name(),
                old, revision);
  adp_db_set_schema_rev(revision);
  return dbs_db_put_header(cid, adp_db_get_head_addr());
}

long dbs_db_get_cust_int_sch_rev(KAdpConnId* cid, long* out) {
  if (long st = header_read(cid)) return st;
  *out = adp_db_get_cust_int_sch_rev();
  return 0;
}

long dbs_db_change_cust_int_sch_rev(KAdpConnId* cid, long value) {
  if (long st = header_read(cid)) return st;
  adp_db_set_cust_int_sch_rev(value);
  return dbs_db_put_header(cid, adp_db_get_head_addr());
}

long dbs_db_assert_cust_schema_rev(void*, const char* text) {
  // A null text is stored as the empty text, and a longer one is cut after 64 characters.
  std::snprintf(cust_schema_rev, sizeof cust_schema_rev, "%.64s", text ? text : "");
  return 0;
}

// Hands out the module's own buffer, whose contents change with the next assert.
long dbs_db_get_cust_schema_rev(void*, const char** text) {
  *text = cust_schema_rev;
  return 0;
}

long dbs_db_change_cust_schema_rev(KAdpConnId* cid, const char* text) {
  if (long st = header_read(cid)) return st;
  // Goes through the module's buffer first, so that the header gets the text already cut to 64
  // characters.
  dbs_db_assert_cust_schema_rev(nullptr, text);
  adp_db_set_cust_rev(cust_schema_rev);
  return dbs_db_put_header(cid, adp_db_get_head_addr());
}

long dbs_db_get_header(KAdpConnId* cid, adp_db_dhead** header) {
  // The header is read into the adapter's single buffer; the pointer handed out is that buffer,
  // not a copy, and the next read fills it again.
  adp_db_dhead* h = adp_db_get_head_addr();
  if (long st = adp_db_get_header(cid, h)) return st;
  if (header) *header = h;
  return 0;
}

long dbs_db_find_header(KAdpConnId* cid) { return header_read(cid); }

long dbs_db_put_header(KAdpConnId* cid, adp_db_dhead* header) {
  clktime now{};
  if (long st = clk_time_get(&now)) return st;
  // Every header write made here renews the modification time, the one write_cache puts on its
  // TIMESTAMP line.
  adp_db_set_last_modify(&now);
  return adp_db_put_header(cid, header ? header : adp_db_get_head_addr());
}

long dbs_db_convert(KAdpConnId* cid, const char* argument) {
  if (long st = header_read(cid)) return st;
  long old = adp_db_get_db_rev();
  // Any difference starts the conversion. Coming from 13, the comment added afterwards reads
  // "Converted database from DB rev 13 to 15".
  if (old != DBS_DB_REV) {
    if (long st = adp_db_convert_db(cid, argument, adp_db_get_head_addr(), DBS_DB_REV)) return st;
    adp_db_add_comment(cid, "Converted database from DB rev %ld to %ld", old, DBS_DB_REV, 0, 0, 0);
  }
  // Only the structure is converted. A schema revision other than the expected one ends in a
  // message and status 1, after the structure conversion has been done.
  if (appl_schema_rev != -1 && appl_schema_rev != adp_db_get_schema_rev()) {
    std::printf("%s: no conversion procedure to go to schema revision %ld\n", adp_db_get_db_name(), appl_schema_rev);
    return 1;
  }
  return 0;
}

// Does not fetch the header by itself: without a connection or a header already read it returns 1
// and leaves *flags alone.
long dbs_db_get_flags(KAdpConnId* cid, long* flags) {
  if (!cid || !adp_db_get_head_read()) return 1;
  *flags = adp_db_get_flags();
  return 0;
}

// Replaces the whole flag word. To add a bit, get the flags first and combine them: 2 with
// DBS_HDR_ZEZ gives 6. Unless write is 1 the change stays in memory.
long dbs_db_set_flags(KAdpConnId* cid, long flags, char write) {
  if (!cid || !adp_db_get_head_read()) return 1;
  adp_db_set_flags(flags);
  return write == 1 ? dbs_db_put_header(cid, adp_db_get_head_addr()) : 0;
}

namespace {
// Gives 1 or 0 for a single bit; with flags 10 the secure test (8) gives 1 and the zez test (4)
// gives 0. On failure *out is not touched.
long flag_test(KAdpConnId* cid, long bit, char* out) {
  long flags = 0;
  if (long st = dbs_db_get_flags(cid, &flags)) return st;
  *out = (flags & bit) ? 1 : 0;
  return 0;
}
}  // namespace

long dbs_db_if_zez_enabled(KAdpConnId* cid, char* out) { return flag_test(cid, DBS_HDR_ZEZ, out); }
long dbs_db_if_roamer_enabled(KAdpConnId* cid, char* out) { return flag_test(cid, DBS_HDR_ROAMER, out); }
long dbs_db_if_secure_enabled(KAdpConnId* cid, char* out) { return flag_test(cid, DBS_HDR_SECURE, out); }

long dbs_db_get_site_id(KAdpConnId*, long* site_id) {
  if (!adp_db_get_head_read()) return 1;
  *site_id = adp_db_get_site_id();
  return 0;
}

long dbs_db_check() {
  static const char* const kProc = "dbs_db_check";
  // Zeroed first, so that a global that is not set reads as null below.
  cmn_ty_value user{}, wipbin{};
  dbs_main_get_global(1, &user);
  dbs_main_get_global(0, &wipbin);
  auto* u = reinterpret_cast<dbs_ty_lobj*>(user.value);
  if (!u) return dbs_alrt(kProc, DBS_NO_USER);
  if (dbs_main_is_remote()) {
    const char* remote = dbs_main_get_remote_id();
    long word = 0;
    // Field 23 is a text, so the word that comes back is the address of the user object's own
    // string, not a copy.
    if (long st = dbs_fld_get(u, 23, &word, nullptr)) return st;
    const char* node = reinterpret_cast<const char*>(word);
    if (!node || !remote || loc_st_strcmpi(node, remote) != 0)
      return dbs_alrt(kProc, DBS_WRONG_NODE, remote ? remote : "");
  }
  if (!wipbin.value) return dbs_alrt(kProc, DBS_NO_WIPBIN);
  return adp_db_check_objid();
}

// Acts only for server types with the lowest bit set; for others it succeeds without doing
// anything.
long dbs_db_set_client_charset() { return (dbs_main_server_type() & 1) ? adp_sql_set_client_charset() : 0; }

long dbs_db_exist(KAdpConnId* cid, const char* name, char* out) { return adp_db_exist(cid, name, out); }
long dbs_db_delete(KAdpConnId* cid, const char* name) { return adp_db_delete(cid, name); }
long dbs_db_info_get(KAdpConnId* cid, adp_db_dhead** header, const char** login, const char** password,
                     const char** server) {
  return adp_db_info_get(cid, header, login, password, server);
}
long dbs_db_fast_disconnect(KAdpConnId* cid) { return adp_db_fast_disconnect(cid); }
long dbs_db_add_comment(KAdpConnId* cid, const char* format, long a1, long a2, long a3, long a4, long a5) {
  return adp_db_add_comment(cid, format, a1, a2, a3, a4, a5);
}
long dbs_db_reset_fail_num() { return adp_db_reset_fail_num(); }
long dbs_db_test_fired() { return adp_db_test_fired(); }
long dbs_db_disable_fail_mode() { return adp_db_disable_fail_mode(); }
long dbs_db_check_trigger(KAdpConnId* cid, const char* name, char* out) {
  // The adapter gives two answers; the first is not wanted here and goes into scratch.
  char scratch = 0;
  return adp_sch_get_trigger(cid, name, 1, &scratch, out);
}
long dbs_db_set_no_dump_tran() { return adp_db_set_no_dump_tran(); }
long dbs_db_set_timeout() { return adp_db_set_timeout(); }
long dbs_db_set_textlimit() { return adp_db_set_textlimit(); }
long dbs_db_disable_ansi_to_oem() { return adp_db_disable_ansi_to_oem(); }
long dbs_db_set_db_driver(const char* name) { return adp_db_set_db_driver(name); }
char* const* dbs_db_get_lcid_charactersetname_list(long** lcids) { return adp_db_get_lcid_charactersetname_list(lcids); }
long dbs_db_name_get(const char** name) {
  *name = adp_db_get_db_name();
  return 0;
}
// Any flag other than 1 is a successful no-op.
long dbs_db_upgrade(long flag) { return flag == 1 ? adp_db_upgrade() : 0; }
long dbs_db_set_dbcodepage(const char* code_page) {
  if (dbs_main_server_type() & 1) adp_db_set_db_codepage(code_page);
  return 0;
}
long dbs_db_is_db_unicode_enabled(char* out) {
  adp_sch_is_db_unicode_enabled(out);
  return 0;
}
long dbs_db_set_user_locale(void* ignored, long locale_id) { return adp_db_set_user_locale(ignored, locale_id); }
long dbs_db_get_globalc_charset_name(long id, const char** out) { return adp_db_get_globalc_charset_name(id, out); }
long dbs_db_get_globalc_locale_name(long id, const char** out) { return adp_db_get_globalc_locale_name(id, out); }
long dbs_db_get_code_page_from_lcid(long id, long* out) { return adp_db_get_code_page_from_lcid(id, out); }
long dbs_db_get_lcid_from_code_page(long cp, long* out) { return adp_db_get_lcid_from_code_page(cp, out); }
FILE* dbs_db_get_log() {
  // Stays null when the adapter supplies no log stream.
  FILE* log = nullptr;
  adp_sql_get_log(&log);
  return log;
}
long dbs_db_log_sql(FILE* stream) { return adp_sql_log_sql(stream); }
