// The connection list, the current connection, the driver and server type,
// and the header accessors of the current connection.
#include "adapter/adp_db.h"

#include <cstring>
#include <strings.h>

#include "adapter/adp_conn.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sess.h"
#include "adapter/adp_usr_int.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_sys_cfg.h"

namespace {

// Keeps the process-wide connection list and the current connection, and answers from them which
// server is in use and what its header says. The list is linked through the connections
// themselves, so it allocates nothing and owns nothing. A connection must be listed before it can
// become current, and its destructor clears and unlists it. The header accessors all work on the
// current connection through the small templates: without one, reads give zero or null and writes
// are dropped with status 0.
KAdpConnId* cur_cid = nullptr;
KAdpConnId* adp_db_ccol = nullptr;
char szDbDriver[11] = "";

adp_db_dhead* head() { return cur_cid != nullptr ? cur_cid->GetHeader() : nullptr; }

long server_of_driver(const char* name) {
  // An unknown or null name gives 0, which neither the SQL Server nor the Oracle test accepts.
  if (name == nullptr) return 0;
  if (strcasecmp(name, "oracle") == 0) return ADP_SERVER_ORACLE;
  if (strcasecmp(name, "quill") == 0) return ADP_SERVER_QUILL;
  if (strcasecmp(name, "oledb") == 0) return ADP_SERVER_MSSQL;
  return 0;
}

template <class T>
long set_field(T adp_db_dhead::*field, const T& v) {
  if (adp_db_dhead* h = head()) h->*field = v;
  return 0;
}

template <class T>
T get_field(T adp_db_dhead::*field) {
  adp_db_dhead* h = head();
  return h != nullptr ? h->*field : T{};
}

clktime* date_field(clktime adp_db_dhead::*field) {
  adp_db_dhead* h = head();
  // Points into the connection's own header, so the pointer must not be used after that connection
  // is deleted.
  return h != nullptr ? &(h->*field) : nullptr;
}

long set_date(clktime adp_db_dhead::*field, const clktime* t) {
  if (t != nullptr) set_field(field, *t);
  return 0;
}

}  // namespace

long adp_db_set_db_driver(const char* name) {
  std::strncpy(szDbDriver, name != nullptr ? name : "", sizeof szDbDriver - 1);
  // strncpy writes no terminator when the name fills the space. A 13-character name keeps its
  // first 10. A null or empty name hands the choice back to the configuration string.
  szDbDriver[sizeof szDbDriver - 1] = '\0';
  return 0;
}

const char* adp_sess_driver() {
  if (szDbDriver[0] != '\0') return szDbDriver;
  char* value = nullptr;
  osl_sys_get_config_string("db_driver", &value);
  return value;
}

long adp_db_list_add(KAdpConnId* cid) {
  if (cid == nullptr) return 0;
  // Adding a listed connection again moves it to the head. Without this step, re-adding the head
  // would link it to itself and every walk of the list would run forever.
  adp_db_list_remove(cid);
  cid->SetNext(adp_db_ccol);
  adp_db_ccol = cid;
  return 0;
}

long adp_db_list_remove(KAdpConnId* cid) {
  KAdpConnId* prev = nullptr;
  for (KAdpConnId* c = adp_db_ccol; c != nullptr; prev = c, c = c->GetNext()) {
    if (c != cid) continue;
    if (prev == nullptr) {
      // The head has no predecessor, so the list variable itself has to move on.
      adp_db_ccol = c->GetNext();
    } else {
      prev->SetNext(c->GetNext());
    }
    c->SetNext(nullptr);
    break;
  }
  return 0;
}

KAdpConnId* adp_db_list_head() { return adp_db_ccol; }

KAdpConnId* adp_db_get_conn() { return cur_cid; }

long adp_db_set_conn(KAdpConnId* cid) {
  // Also lets null through when nothing is current. Otherwise null fails the check below, so use
  // adp_db_clear_conn to leave no connection current.
  if (cid == cur_cid) return 0;
  if (long st = adp_db_check_conn(cid)) return st;
  cur_cid = cid;
  return 0;
}

long adp_db_clear_conn(KAdpConnId* cid) {
  if (cur_cid == cid) cur_cid = nullptr;
  return 0;
}

long adp_db_check_conn(KAdpConnId* cid) {
  if (cid != nullptr) {
    for (KAdpConnId* c = adp_db_ccol; c != nullptr; c = c->GetNext()) {
      // Compares addresses and never reads through cid, so an id whose connection is already
      // deleted can be checked too.
      if (c == cid) return 0;
    }
  }
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_CONN, 1, static_cast<void*>(cid));
  return rc != 0 ? rc : ADP_BAD_CONN;
}

long adp_main_server_type() {
  // A current connection decides alone: if its type is not one of the three, the answer is 0 and
  // the driver name is not consulted.
  if (cur_cid != nullptr) {
    KAdpConfig::db_type t{};
    cur_cid->GetConfig().GetDbType(t);
    switch (static_cast<long>(t)) {
      case 0: return ADP_SERVER_ORACLE;
      case 1: return ADP_SERVER_QUILL;
      case 2: return ADP_SERVER_MSSQL;
      default: return 0;
    }
  }
  if (szDbDriver[0] != '\0') return server_of_driver(szDbDriver);
  char* value = nullptr;
  osl_sys_get_config_string("db_driver", &value);
  return server_of_driver(value);
}

long adp_db_is_db_mssql() {
  long t = adp_main_server_type();
  // Both bits are required. ADP_SERVER_MSSQL is 0x205 and passes, while the family bit 1 alone
  // does not.
  return (t & 0x200) != 0 && (t & 0x4) != 0 ? 1 : 0;
}

long adp_db_is_db_oracle() { return (adp_main_server_type() & 0x2) != 0 ? 1 : 0; }

long adp_db_maintains_users() {
  if (adp_db_is_db_oracle()) return 1;
  if (!adp_db_is_db_mssql()) return 0;
  // Only SQL Server gets this far: Oracle has already answered 1 and other servers 0.
  if (KAdpConnId* con = adp_db_get_conn()) return adp_usr_managed(con) ? 1 : 0;
  // No connection yet: what a connection without a driver would say.
  KAdpConnId bare;
  // The temporary connection is never listed or made current, so its destructor leaves the shared
  // state as it was.
  return adp_usr_managed(&bare) ? 1 : 0;
}

long adp_db_is_header_flags_set(const adp_db_dhead* h, long bits, char* out) {
  // One matching bit is enough: flags 0x40 tested with bits 0x41 gives 1. If the header is null,
  // out is not written, so callers should set it beforehand.
  if (h != nullptr && out != nullptr) *out = (h->flags & bits) != 0 ? 1 : 0;
  return 0;
}

adp_db_dhead* adp_db_get_head_addr() { return head(); }

char* adp_db_get_db_name() {
  adp_db_dhead* h = head();
  // This is the header's own buffer, not a copy; a later adp_db_set_db_name changes the text under
  // the caller.
  return h != nullptr ? h->db_name : nullptr;
}

long adp_db_set_db_name(const char* name) {
  if (adp_db_dhead* h = head()) {
    std::strncpy(h->db_name, name != nullptr ? name : "", 63);
    // The field has 64 bytes, so at most 63 characters are kept. A null name empties it.
    h->db_name[63] = '\0';
  }
  return 0;
}

// A 0 from these number accessors can mean a stored zero or no current connection;
// adp_db_get_head_addr tells the two apart.
long adp_db_get_site_id() { return get_field(&adp_db_dhead::site_id); }
long adp_db_set_site_id(long v) { return set_field(&adp_db_dhead::site_id, v); }
long adp_db_get_site_id_offline() { return get_field(&adp_db_dhead::site_id_offline); }
long adp_db_set_site_id_offline(long v) { return set_field(&adp_db_dhead::site_id_offline, v); }
long adp_db_get_schema_rev() { return get_field(&adp_db_dhead::schema_rev); }
long adp_db_set_schema_rev(long v) { return set_field(&adp_db_dhead::schema_rev, v); }
long adp_db_get_cust_int_sch_rev() { return get_field(&adp_db_dhead::cust_int_sch_rev); }
long adp_db_set_cust_int_sch_rev(long v) { return set_field(&adp_db_dhead::cust_int_sch_rev, v); }
long adp_db_get_db_rev() { return get_field(&adp_db_dhead::db_rev); }
long adp_db_set_db_rev(long v) { return set_field(&adp_db_dhead::db_rev, v); }
long adp_db_get_flags() { return get_field(&adp_db_dhead::flags); }
long adp_db_set_flags(long v) { return set_field(&adp_db_dhead::flags, v); }

char* adp_db_get_cust_schema_rev() {
  adp_db_dhead* h = head();
  return h != nullptr ? h->cust_schema_rev : nullptr;
}

long adp_db_set_cust_rev(const char* text) {
  if (adp_db_dhead* h = head()) {
    std::strncpy(h->cust_schema_rev, text != nullptr ? text : "", 64);
    // Overwrites the last byte copied when the text has 64 characters or more, leaving 63.
    h->cust_schema_rev[63] = '\0';
  }
  return 0;
}

// The date getters return null without a current connection, so test the result before reading it.
// The setters copy the time and ignore a null one.
clktime* adp_db_get_last_modify() { return date_field(&adp_db_dhead::last_modify); }
long adp_db_set_last_modify(const clktime* t) { return set_date(&adp_db_dhead::last_modify, t); }
clktime* adp_db_get_create_date() { return date_field(&adp_db_dhead::create_date); }
long adp_db_set_create_date(const clktime* t) { return set_date(&adp_db_dhead::create_date, t); }
clktime* adp_db_get_orb_schema_date() { return date_field(&adp_db_dhead::orb_schema_date); }
long adp_db_set_orb_schema_date(const clktime* t) { return set_date(&adp_db_dhead::orb_schema_date, t); }
clktime* adp_db_get_cust_schema_date() { return date_field(&adp_db_dhead::cust_schema_date); }
long adp_db_set_cust_schema_date(const clktime* t) { return set_date(&adp_db_dhead::cust_schema_date, t); }

long adp_db_get_gmt_diff(KAdpConnId* cid) {
  // A given cid is used without a look at the list, so it has to be a live connection; null means
  // the current one.
  KAdpConnId* c = cid != nullptr ? cid : cur_cid;
  return c != nullptr ? c->GetHeader()->gmt_diff : 0;
}

// The flag belongs to the connection, so making another one current changes the answer.
char adp_db_get_head_read() { return cur_cid != nullptr ? cur_cid->GetHeaderRead() : 0; }

long adp_db_set_head_read(char v) {
  if (cur_cid != nullptr) cur_cid->SetHeaderRead(v);
  return 0;
}
