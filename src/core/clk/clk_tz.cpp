// Zone records, daylight periods, conversion between zones and the
// client/server adjustment.
#include <cstdlib>
#include <initializer_list>

#include "core/clk/clk_seam.h"
#include "core/clk/clk_tz.h"
#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_mem.h"
#include "core/utl/utl_col.h"

namespace {

// Keeps the server and site zone records, converts clock times between zones by way of standard
// time, and shifts times between the stored server form and the client's. The zone calls go
// through clk_tz_init_tz_info, which makes the daylight collections on first use and lets the
// registered callback fill the server record. Conversion takes the source's daylight hour off,
// adds the difference of the GMT offsets, then puts the target's daylight hour on. The two adjust
// functions read the process-wide settings made by the setters and use either zone records or
// plain tick differences.
constexpr long kHalfHour = 540000;  // ticks
constexpr long kServerType64 = 64;

clk_ty_tz g_server{};
clk_ty_tz g_site{};
clk_ty_server_tz_proc g_server_proc = nullptr;

// Client/server adjustment.
clk_ty_tz* g_server_tz = nullptr;
// These zone pointers are stored as given, not copied, so the caller's records must outlive their
// use here.
clk_ty_tz* g_master_tz = nullptr;
clk_ty_tz* g_client_tz = nullptr;
bool g_adjust_client = true;
long g_zone_diff = 0;       // ticks
long g_mzone_diff = 0;      // ticks
long g_mzone_neg_secs = 0;  // -(master difference) in seconds

long make_col(utl_ty_col** col) {
  // An existing collection is kept, which lets clk_tz_init_tz_info finish a set that was only
  // partly made.
  if (*col != nullptr) return 0;
  return utl_col_make("clk_tz_init_tz_info", CLK_TYP_TIME, 10, 10, 0, 0, col);
}

void free_col(utl_ty_col** col) {
  if (*col != nullptr) utl_col_free("clk_tz", *col);
  *col = nullptr;
}

// Instants of the collection at or before time, scanned from the start.
long count_upto(utl_ty_col* col, const clktime* time) {
  long n = 0, count = 0;
  utl_col_num(col, &n);
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    // Stopping at the first later instant is only right because the collections are ascending.
    if (utl_col_ith(col, i, &e) != 0 || clk_time_cmp(e, time) > 0) break;
    ++count;
  }
  return count;
}

const clk_ty_tz* or_server(const clk_ty_tz* zone) { return zone != nullptr ? zone : &g_server; }

bool has_dlight(const clk_ty_tz* zone) { return zone->dl_starts != nullptr && zone->dl_ends != nullptr; }

}  // namespace

long clk_tz_init() {
  cmn_ty_type_info info{};
  cmn_typ_init_info(&info);
  info.convert = cmn_typ_proc(clk_tz_convert_time_zone);
  if (long st = cmn_typ_install_info(CLK_TYP_TZ_TIME, &info)) return st;
  // Releasing before the records are zeroed keeps a repeated init from losing the collections and
  // the name they hold.
  clk_tz_release();
  g_server = clk_ty_tz{};
  g_site = clk_ty_tz{};
  return 0;
}

long clk_tz_release() {
  free_col(&g_server.dl_starts);
  free_col(&g_server.dl_ends);
  // The server record's name is the copy its filler made (the services'
  // zone reader); it goes with the record.
  if (g_server.name != nullptr) osl_mem_free("clk_tz_release", const_cast<char*>(g_server.name));
  g_server.name = nullptr;
  free_col(&g_site.dl_starts);
  free_col(&g_site.dl_ends);
  return 0;
}

long clk_tz_init_tz_info() {
  // Both server collections being present marks the records as set up, so the callback does not
  // run again until a release.
  if (g_server.dl_starts != nullptr && g_server.dl_ends != nullptr) return 0;
  for (utl_ty_col** col : {&g_server.dl_starts, &g_server.dl_ends, &g_site.dl_starts, &g_site.dl_ends})
    if (long st = make_col(col)) return st;
  return g_server_proc != nullptr ? g_server_proc(&g_server) : 0;
}

// The callback must be registered before the zone records are first used; after that
// clk_tz_init_tz_info returns early without calling it.
long clk_tz_reg_db_server_tz_proc(clk_ty_server_tz_proc proc) {
  g_server_proc = proc;
  return 0;
}

long clk_tz_set_time_zone(const clk_ty_tz* record) {
  if (long st = clk_tz_init_tz_info()) return st;
  g_site.zone_word = record->zone_word;
  g_site.gmt_offset = record->gmt_offset;
  utl_ty_col* cols[2][2] = {{record->dl_starts, nullptr}, {record->dl_ends, nullptr}};
  // Both new collections are made before the old ones are freed, so a failed copy leaves the
  // site's old daylight instants in place, and record may be the site record itself. A null source
  // collection becomes an empty one.
  for (auto& c : cols) {
    long st = c[0] != nullptr ? utl_col_copy("clk_tz_set_time_zone", c[0], &c[1]) : make_col(&c[1]);
    if (st != 0) {
      free_col(&cols[0][1]);
      return st;
    }
  }
  free_col(&g_site.dl_starts);
  free_col(&g_site.dl_ends);
  g_site.dl_starts = cols[0][1];
  g_site.dl_ends = cols[1][1];
  return 0;
}

long clk_tz_get_server_tz(clk_ty_tz** out) {
  if (long st = clk_tz_init_tz_info()) return st;
  *out = &g_server;
  return 0;
}

long clk_tz_get_site_tz(clk_ty_tz** out) {
  if (long st = clk_tz_init_tz_info()) return st;
  *out = &g_site;
  return 0;
}

long clk_tz_normal_dlight(const clk_ty_tz* zone, long shift, const clktime* time, clktime* out) {
  if (long st = clk_tz_init_tz_info()) return st;
  clktime t = *time;
  if (zone != nullptr && has_dlight(zone)) {
    // With one start passed and its end still to come the count is 0 - 1 = -1. A shift of 3600
    // then turns 14:00 into 13:00 (daylight to standard), and -3600 turns 13:00 into 14:00.
    // Outside a period the counts cancel and the time stays.
    long count = count_upto(zone->dl_ends, time) - count_upto(zone->dl_starts, time);
    if (count != 0) clk_time_add(&t, count * shift, &t);
  }
  *out = t;
  return 0;
}

long clk_tz_convert_clk_time(long flags, const clk_ty_tz* source, const clktime* time, const clk_ty_tz* target,
                             clktime* out) {
  if (long st = clk_tz_init_tz_info()) return st;
  // A copy of the source that carries the daylight instants to use.
  clk_ty_tz src = *or_server(source);
  // Only the local copy borrows the server's collections, so the caller's record is not changed
  // and nothing here may free them.
  if (!has_dlight(&src)) {
    src.dl_starts = g_server.dl_starts;
    src.dl_ends = g_server.dl_ends;
  }
  const clk_ty_tz* dst = or_server(target);
  // The null date must leave before the arithmetic, which would turn it into an ordinary date.
  if (clk_time_is_null(*time)) {
    *out = *time;
    return 0;
  }
  clktime t = *time;
  if (!(flags & 1))
    if (long st = clk_tz_normal_dlight(&src, 3600, &t, &t)) return st;
  // Both offsets are seconds east of GMT: from 3600 to -18000 the time moves by -21600, six hours
  // back.
  clk_time_add(&t, dst->gmt_offset - src.gmt_offset, &t);
  if (!(flags & 2))
    if (long st = clk_tz_normal_dlight(dst, -3600, &t, &t)) return st;
  *out = t;
  return 0;
}

long clk_tz_convert_col_clk_time(long flags, const clk_ty_tz* source, utl_ty_col* times, const clk_ty_tz* target,
                                 utl_ty_col* out) {
  if (long st = clk_tz_init_tz_info()) return st;
  // The output is emptied before the input is read, so out and times must be different
  // collections. On a failure out keeps the times converted so far.
  if (long st = utl_col_reset(out)) return st;
  long n = 0;
  if (long st = utl_col_num(times, &n)) return st;
  for (long i = 0; i < n; ++i) {
    void* e = nullptr;
    clktime t{};
    if (long st = utl_col_ith(times, i, &e)) return st;
    if (long st = clk_tz_convert_clk_time(flags, source, static_cast<const clktime*>(e), target, &t)) return st;
    if (long st = utl_col_push(out, &t, nullptr)) return st;
  }
  return 0;
}

long clk_tz_time_add(long flags, const clk_ty_tz* zone, const clktime* time, long seconds, clktime* out) {
  if (long st = clk_tz_init_tz_info()) return st;
  const clk_ty_tz* z = or_server(zone);
  clktime t = *time;
  if (!(flags & 1))
    if (long st = clk_tz_normal_dlight(z, 3600, &t, &t)) return st;
  // The seconds are added in standard time, so a daylight change on the way shows in the result:
  // 10:00 on the day before a daylight start plus 86400 gives 11:00 the next day.
  clk_time_add(&t, seconds, &t);
  if (!(flags & 2))
    if (long st = clk_tz_normal_dlight(z, -3600, &t, &t)) return st;
  *out = t;
  return 0;
}

long clk_tz_time_diff(long flags, const clk_ty_tz* zone, const clktime* a, const clktime* b, long* seconds) {
  if (long st = clk_tz_init_tz_info()) return st;
  const clk_ty_tz* z = or_server(zone);
  clktime x = *a, y = *b;
  // Here flag 1 leaves a as it is and flag 2 leaves b. Otherwise each is brought to standard time,
  // so 01:00 before a daylight start and 04:00 after it lie two hours apart.
  if (!(flags & 1))
    if (long st = clk_tz_normal_dlight(z, 3600, &x, &x)) return st;
  if (!(flags & 2))
    if (long st = clk_tz_normal_dlight(z, 3600, &y, &y)) return st;
  return clk_time_diff(&x, &y, seconds);
}

long clk_time_zone_round(long ticks) {
  long q = ticks / kHalfHour, r = ticks % kHalfHour;
  // The remainder has the sign of ticks, so each side needs its own test: 820000 leaves 280000 and
  // rounds to 1080000, and -820000 rounds to -1080000.
  if (r > kHalfHour / 2) ++q;
  else if (r < -kHalfHour / 2) --q;
  return q * kHalfHour;
}

long clk_time_server_master_tz_set(clk_ty_tz* server, clk_ty_tz* master, long flags) {
  g_server_tz = server;
  g_master_tz = master;
  // The flag can only switch the adjustment off; clk_time_set_adjust_client or a reset switches it
  // on again.
  if (flags & 1) g_adjust_client = false;
  return 0;
}

long clk_time_client_tz_set(clk_ty_tz* client) {
  g_client_tz = client;
  return 0;
}

long clk_time_set_adjust_client(long on) {
  g_adjust_client = on != 0;
  return 0;
}

long clk_time_get_adjust_client() { return g_adjust_client ? 1 : 0; }

long clk_time_zone_diff_set(long ticks) {
  g_zone_diff = ticks;
  return 0;
}

long clk_time_zone_diff_get() { return g_zone_diff; }

long clk_time_mzone_diff_set(long ticks) {
  g_mzone_diff = ticks;
  // Kept in step with g_mzone_diff here; the division drops any part of a second.
  g_mzone_neg_secs = -(ticks / CLK_TICKS_PER_SEC);
  return 0;
}

long clk_time_mzone_diff_get() { return g_mzone_diff; }

long clk_time_mzone_neg_secs() { return g_mzone_neg_secs; }

long clk_time_adjust_reset() {
  g_server_tz = g_master_tz = g_client_tz = nullptr;
  g_adjust_client = true;
  g_zone_diff = 0;
  // Going through the setter clears the negated seconds as well.
  clk_time_mzone_diff_set(0);
  return 0;
}

long clk_time_adjust_to_client(clktime* time) {
  if (!g_adjust_client || clk_time_is_null(*time)) return 0;
  // For this server type the time goes straight between master and client zones, and the tick
  // differences are not used. If either zone is missing the time stays as it is.
  if (clk_seam_server_type() == kServerType64) {
    if (g_master_tz != nullptr && g_client_tz != nullptr)
      return clk_tz_convert_clk_time(0, g_master_tz, time, g_client_tz, time);
    return 0;
  }
  if (g_master_tz != nullptr && g_server_tz != nullptr) {
    // Flag 1 leaves the master time's daylight hour alone, while the server zone's is still put
    // on.
    if (long st = clk_tz_convert_clk_time(1, g_master_tz, time, g_server_tz, time)) return st;
  } else {
    clk_time_add_ticks(time, g_mzone_diff);
  }
  clk_time_add_ticks(time, g_zone_diff);
  return 0;
}

long clk_time_adjust_to_server(clktime* time) {
  if (!g_adjust_client || clk_time_is_null(*time)) return 0;
  if (clk_seam_server_type() == kServerType64) {
    if (g_master_tz != nullptr && g_client_tz != nullptr)
      return clk_tz_convert_clk_time(0, g_client_tz, time, g_master_tz, time);
    return 0;
  }
  // Undoes clk_time_adjust_to_client in reverse order: the zone difference comes off first, then
  // the master step. Flag 2 mirrors flag 1 there, taking the server's daylight hour off without
  // putting the master's on.
  clk_time_add_ticks(time, -g_zone_diff);
  if (g_master_tz != nullptr && g_server_tz != nullptr)
    return clk_tz_convert_clk_time(2, g_server_tz, time, g_master_tz, time);
  clk_time_add_ticks(time, -g_mzone_diff);
  return 0;
}
