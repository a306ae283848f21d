/* A host application written in C that moves assets of docs/own_type.sql
 * from location 3 to location 4 in one state: a relate to 4 and an
 * unrelate from 3, in either order, through each form of the relation
 * calls and from either end. Each move is committed in a state of its own;
 * its caller checks with plain SQL that every moved asset is at 4 and that
 * no other row changed.
 *
 *   cpi_c_moves SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when every call went through, 1 otherwise (the failed
 * checks and the client's alerts on standard error). */
#include <stdio.h>

#include "client/cpi_obj.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"

#include "cpi_c_assets.h"

/* How a relation call names its two ends: both by handle, the far end by
 * id, or both by id. */
enum form { BY_HANDLES, FAR_BY_ID, BY_IDS };

/* One end: its handle in the move's state and its id. */
struct end {
  void* object;
  cpi_ty_objid id;
};

struct move_case {
  const char* label;     /* the asset moved, at location 3 before */
  int relate_first;      /* the relate to 4 comes before the unrelate from 3 */
  enum form form;
  int relate_from_asset; /* named from the asset's end (else the location's) */
  int unrelate_from_asset;
};

static const struct move_case moves[] = {
    {"move 1", 1, FAR_BY_ID, 1, 1}, {"move 2", 0, FAR_BY_ID, 1, 1}, {"move 3", 1, BY_IDS, 0, 1},
    {"move 4", 0, BY_IDS, 1, 0},    {"move 5", 1, BY_HANDLES, 1, 0}, {"move 6", 1, FAR_BY_ID, 0, 0},
};

/* Relates (1) or unrelates (0) the asset and the location, named from the
 * asset's end or the location's. */
static long rel(long state, enum form form, int from_asset, const struct end* asset, const struct end* place,
                long mode) {
  const struct end* from = from_asset ? asset : place;
  const struct end* to = from_asset ? place : asset;
  const char* relation = from_asset ? "asset2location" : "location2asset";
  if (form == BY_HANDLES) return cpi_rel_objs(state, from->object, to->object, relation, mode);
  if (form == FAR_BY_ID) return cpi_rel_toid(state, from->object, &to->id, relation, mode);
  return cpi_rel_ids(state, &from->id, &to->id, relation, mode);
}

static void move(long con, const struct move_case* m) {
  long state = 0;
  const int failed_before = failures;
  struct end asset, three, four;
  CHECK(cpi_state_create(con, 0, &state) == 0);
  asset.object = queried(con, state, m->label);
  three.object = queried_one(con, state, "location", "objid", "3");
  four.object = queried_one(con, state, "location", "objid", "4");
  if (asset.object == NULL || three.object == NULL || four.object == NULL) return;
  CHECK(cpi_obj_id(asset.object, &asset.id, NULL, NULL, NULL) == 0);
  CHECK(cpi_obj_id(three.object, &three.id, NULL, NULL, NULL) == 0);
  CHECK(cpi_obj_id(four.object, &four.id, NULL, NULL, NULL) == 0);
  if (!m->relate_first) CHECK(rel(state, m->form, m->unrelate_from_asset, &asset, &three, 0) == 0);
  CHECK(rel(state, m->form, m->relate_from_asset, &asset, &four, 1) == 0);
  if (m->relate_first) CHECK(rel(state, m->form, m->unrelate_from_asset, &asset, &three, 0) == 0);
  CHECK(cpi_state_commit(state) == 0);
  CHECK(cpi_state_rollback(state) == 0);
  if (failures > failed_before) fprintf(stderr, "the failures above: %s\n", m->label);
}

static void steps(long con) {
  size_t i;
  for (i = 0; i < sizeof moves / sizeof moves[0]; ++i) move(con, &moves[i]);
}

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_moves", steps); }
