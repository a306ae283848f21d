/* The states of tests/lib/cpi_c_every_call.c: the handles a host holds in
 * each (none before a session; those of an ended session after its
 * logout; live ones while logged in) and how each state is made. Plain
 * C99. */
#ifndef CPI_C_EVERY_CALL_CTX_H
#define CPI_C_EVERY_CALL_CTX_H

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "client/cpi_main.h"
#include "client/cpi_obj.h"
#include "client/cpi_obj_take.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"

#include "cpi_c_assets.h"

/* The alert each state leaves on the stack for the calls to keep. */
#define HOST_ALERT "the host's own alert"
#define REFUSED_LOGIN_ALERT "Password entered was not acceptable"

struct every_ctx {
  char** login; /* SOCKET DATABASE LOGIN PASSWORD */
  long con, state;
  void *object, *location, *stored, *made;
  cpi_ty_qry_result* result;
  cpi_ty_objid asset_id, location_id;
  char label[40]; /* the stored asset's label and location's name */
  FILE* sink; /* a stream of the host's for the calls that print */
};

/* A session with a handle of each kind: a state holding a new asset, a new
 * location and a stored asset; an asset of no state; a query result
 * without a state; the stored asset's and a stored location's ids (a
 * label of the process's own). */
static inline void every_session(struct every_ctx* c) {
  char** l = c->login;
  void* location = NULL;
  snprintf(c->label, sizeof c->label, "every call %ld", (long)getpid());
  CHECK(cpi_sess_login(l[0], l[1], l[2], l[3], 0, &c->con) == 0);
  store_asset(c->con, c->label, 1);
  store_location(c->con, c->label);
  CHECK(cpi_state_create(c->con, 0, &c->state) == 0);
  CHECK(cpi_obj_create(c->state, "asset", 0, &c->object) == 0);
  CHECK(cpi_obj_set_field(c->object, "label", "every call new", 0) == 0);
  CHECK(cpi_obj_create(c->state, "location", 0, &c->location) == 0);
  c->stored = queried(c->con, c->state, c->label);
  CHECK(c->stored != NULL && cpi_obj_id(c->stored, &c->asset_id, NULL, NULL, NULL) == 0);
  location = loaded_one(c->con, "location", "name", c->label, &c->result);
  CHECK(location != NULL && cpi_obj_id(location, &c->location_id, NULL, NULL, NULL) == 0);
  CHECK(cpi_obj_make("asset", 0, &c->made) == 0);
}

static inline void every_refused(struct every_ctx* c) {
  char** l = c->login;
  long con = 0;
  CHECK(cpi_sess_login(l[0], l[1], l[2], "not the password", 0, &con) != 0);
}

static inline void every_logged_out(struct every_ctx* c) {
  every_session(c);
  CHECK(cpi_sess_logout(c->con) == 0);
}

/* Logged in, the host's alert on the stack, the connection closed: each
 * call's process opens one of its own to be logged in (its calls on the
 * database then share no connection with another process). */
static inline void every_cut(struct every_ctx* c) {
  every_session(c);
  CHECK(cpi_alert_push_message(HOST_ALERT) == 0);
  CHECK(cpi_sess_disconnect() == 0);
}

static inline void every_reconnect(struct every_ctx* c) {
  (void)c;
  CHECK(cpi_sess_reconnect() == 0);
}

#endif
