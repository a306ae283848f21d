/* What the C hosts of the tests share beyond their check: decimals in the
 * user's form and one-level queries by a condition. Plain C99. */
#ifndef CPI_C_VALUES_H
#define CPI_C_VALUES_H

#include <locale.h>
#include <string.h>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_state.h"
#include "core/cmn/cmn_dec_rec.h"

/* A number written with '.' in the form a decimal field takes and gives:
 * the user's region's, whose decimal point is the process locale's once
 * logged in ("42,75" under a German locale). */
static inline void user_form(const char* text, char* out, size_t size) {
  const char* point = localeconv()->decimal_point;
  size_t n = 0;
  for (; *text != '\0' && n + strlen(point) < size; ++text) {
    if (*text == '.') {
      strcpy(out + n, point);
      n += strlen(point);
    } else {
      out[n++] = *text;
    }
  }
  out[n] = '\0';
}

/* A decimal record from its text with '.': digits, and those after the
 * point; the text in the user's form. */
static inline void decimal_of(const char* text, cmn_ty_decimal* d) {
  const char* point = strchr(text, '.');
  memset(d, 0, sizeof *d);
  user_form(text, d->text, sizeof d->text);
  d->scale = point != NULL ? (long)strlen(point + 1) : 0;
  d->precision = (long)strlen(text) - (point != NULL ? 1 : 0);
}

/* The objects of `type` meeting one condition, added to `state`: the query's
 * status, the count in *n and the first object in *first (when any). */
static inline long query_one_level(long con, long state, const char* type, const cpi_ty_fcond* cond, long* n,
                            void** first) {
  cpi_ty_trav_map map;
  cpi_ty_qry_result* result = NULL;
  void** objects = NULL;
  long status;
  *n = -1;
  if (first != NULL) *first = NULL;
  cpi_qry_trav_map_init(1, &map);
  map.type_name = type;
  map.cond_count = 1;
  map.conds = (cpi_ty_fcond*)cond;
  status = cpi_qry_traverse_map(con, state, NULL, 1, &map, 0, &result);
  if (status == 0) status = cpi_qry_get_result(result, 0, 0, n, &objects);
  if (status == 0 && first != NULL && *n > 0) *first = objects[0];
  if (result != NULL) cpi_qry_free_results(result);
  return status;
}

#endif
