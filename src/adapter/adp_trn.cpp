// The application transaction level.
#include "adapter/adp_trn.h"

#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_refused.h"
#include "core/cmn/cmn_alrt.h"

namespace {

long appl_trans_level = 0;

// The end of a transaction the service refused (its status st): a lost
// connection is the cause and says so on top (the server ended the
// transaction with it); any other refusal is pushed over the service's.
long refused(long st) {
  if (st == DBS_SERVER_CONNECTION_FAIL) return st;
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_TRN_REFUSED, 0);
  return rc != 0 ? rc : ADP_TRN_END_FAIL;
}

}  // namespace

long adp_trn_begin(KAdpConnId* cid) {
  if (long st = adp_db_check_conn(cid)) return st;
  if (appl_trans_level == 0) {
    adp_refused_forget();
    if (long st = cid->BeginTransaction()) return st;
  }
  ++appl_trans_level;
  return 0;
}

long adp_trn_commit(KAdpConnId* cid) {
  if (long st = adp_db_check_conn(cid)) return st;
  if (appl_trans_level == 1)
    if (long st = cid->EndTransaction(1, 1)) return refused(st);
  if (appl_trans_level >= 1) --appl_trans_level;
  return 0;
}

long adp_trn_rollback(KAdpConnId* cid) {
  if (long st = adp_db_check_conn(cid)) return st;
  if (long st = cid->EndTransaction(0, 1)) return refused(st);
  appl_trans_level = 0;
  return 0;
}

long adp_trn_appl_inc() {
  ++appl_trans_level;
  return 0;
}

long adp_trn_appl_dec() {
  if (appl_trans_level > 0) --appl_trans_level;
  return 0;
}

long adp_trn_appl_level(long* out) {
  if (out != nullptr) *out = appl_trans_level;
  return 0;
}

long adp_trn_scope::begin() {
  const long outer = appl_trans_level;
  if (long st = adp_trn_begin(m_cid)) return st;
  m_outer = outer;
  return 0;
}

void adp_trn_scope::adopt() { m_outer = appl_trans_level > 0 ? appl_trans_level - 1 : -1; }

long adp_trn_scope::commit() {
  if (m_outer < 0) return 0;
  if (long st = adp_trn_commit(m_cid)) return st;
  m_outer = -1;
  return 0;
}

adp_trn_scope::~adp_trn_scope() {
  if (m_outer < 0 || appl_trans_level <= m_outer) return;
  if (m_outer == 0) {
    adp_trn_rollback(m_cid);
  } else {
    --appl_trans_level;
  }
}
