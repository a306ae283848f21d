/* A host application written in C: it includes every public header of the
 * client interface, links liborbisan.so by the interface's C names and calls
 * a few of them that need no database. Built as C99 with strict prototypes,
 * so a C++-only construct in a public header fails the build. */
#include <stdio.h>
#include <string.h>

#include "client/cpi_main.h"
#include "client/cpi_obj.h"
#include "client/cpi_obj_take.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_ty.h"
#include "client/cpi_utl.h"

static int failures = 0;

#define CHECK(cond)                                                  \
  do {                                                               \
    if (!(cond)) {                                                   \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

/* What cpi_alert_print writes for the current alert stack (options: 1 the
 * top alert's text alone, 0 every alert). */
static size_t printed_alerts(long options, char* text, size_t size) {
  FILE* f = tmpfile();
  size_t n = 0;
  text[0] = '\0';
  if (f == NULL) return 0;
  CHECK(cpi_alert_print(f, options) == 0);
  rewind(f);
  n = fread(text, 1, size - 1, f);
  text[n] = '\0';
  fclose(f);
  return n;
}

static void trav_map_defaults(void) {
  cpi_ty_trav_map maps[2];
  long i;
  memset(maps, 0x5a, sizeof maps);
  maps[1].flag = 'x';
  CHECK(cpi_qry_trav_map_init(2, maps) == 0);
  for (i = 0; i < 2; ++i) {
    CHECK(maps[i].rel_name == NULL && maps[i].type_name == NULL);
    CHECK(maps[i].parent == -1 && maps[i].kind == CPI_KIND_TYPE);
    CHECK(maps[i].cond_count == 0 && maps[i].conds == NULL);
    CHECK(maps[i].order_count == 0 && maps[i].orders == NULL);
    CHECK(maps[i].result == NULL);
  }
  CHECK(maps[1].flag == 'x');
}

static void objid_copy(void) {
  cpi_ty_objid from = {41, 1234567890123L, 7};
  cpi_ty_objid to = {0, 0, 0};
  CHECK(cpi_utl_id_assign(&from, &to) == 0);
  CHECK(to.type_word == 41 && to.id_number == 1234567890123L && to.id_ext == 7);
}

/* Once started, and without a session, every connection id but 0 is
 * refused; the alert's text reaches the host's stream and clearing empties
 * the stack. */
static void alerts_reach_the_host(void) {
  char text[2048];
  CHECK(cpi_main_init() == 0);
  CHECK(cpi_main_is_init_done() == 1);
  CHECK(cpi_utl_conid_check(12345) == CPI_ALRT_BAD_CON_ID);
  printed_alerts(1, text, sizeof text);
  CHECK(strstr(text, "'12345' is not valid") != NULL);
  printed_alerts(0, text, sizeof text);
  CHECK(strstr(text, "(1 entries)") != NULL && strstr(text, "(0x2c00004)") != NULL);
  CHECK(cpi_alert_clear() == 0);
  printed_alerts(0, text, sizeof text);
  CHECK(strstr(text, "(0 entries)") != NULL && strstr(text, "12345") == NULL);
  CHECK(cpi_main_term() == 0);
}

int main(void) {
  trav_map_defaults();
  objid_copy();
  alerts_reach_the_host();
  if (failures != 0) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  printf("the client interface links and runs from C\n");
  return 0;
}
