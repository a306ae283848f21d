// The application transaction level: the adapter and the object store nest
// their units of work, and only the outermost begin, commit or rollback
// reaches the database. Process-wide and unguarded.
#pragma once

#include "orb_api.h"

class KAdpConnId;

// Level + 1; the first level begins a database transaction. A begin the
// database refuses returns its code with the level unchanged.
ORB_API long adp_trn_begin(KAdpConnId* cid);
// At level 1 commits (refused: 0x60004D pushed, 0x60002D returned, level
// unchanged; refused for a lost connection: its 0x70002E returned, on top);
// then level - 1 when above 0.
ORB_API long adp_trn_commit(KAdpConnId* cid);
// Rolls back at any level (refused as for commit); the level becomes 0.
ORB_API long adp_trn_rollback(KAdpConnId* cid);
ORB_API long adp_trn_appl_inc();
ORB_API long adp_trn_appl_dec();
ORB_API long adp_trn_appl_level(long* out);

// One writer's own level: begin() takes it, commit() gives it back after
// the work; a scope left with the level still taken (a step failed, or the
// commit was refused) ends it: the outermost level rolls the database
// transaction back, an inner one is handed back to the enclosing unit of
// work (level - 1), which receives the failure and decides.
class ORB_API adp_trn_scope {
 public:
  explicit adp_trn_scope(KAdpConnId* cid) : m_cid(cid) {}
  adp_trn_scope(const adp_trn_scope&) = delete;
  adp_trn_scope& operator=(const adp_trn_scope&) = delete;
  ~adp_trn_scope();
  long begin();
  // Takes as its own the level the caller has just begun.
  void adopt();
  long commit();

 private:
  KAdpConnId* m_cid;
  long m_outer = -1;  // the level before begin(); -1 when none is held
};
