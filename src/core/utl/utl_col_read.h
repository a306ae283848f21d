/* Collections as a host application meets them: a query's result hands out
 * its objects in a collection (cpi_ty_qry_result's objects_col), walked with
 * utl_col_num and utl_col_ith; some client calls take a collection a host
 * makes with utl_col_make, fills with utl_col_push and frees with
 * utl_col_free. C and C++ hosts alike include this header; the calls have C
 * linkage. utl_col.h declares the rest of the collection module.
 *
 * The element address of index i (utl_col_ith) is the slot's address for a
 * type whose elements are stored in their slots, else the pointer the slot
 * holds; an object collection's slots hold object handles, so element i's
 * handle is *(void**)element. Calls return 0 or a status (utl_msg.h); an
 * index outside the collection is status 17. */
#pragma once

#include "orb_api.h"

typedef struct utl_ty_col utl_ty_col;

#ifdef __cplusplus
extern "C" {
#endif

ORB_API long utl_col_make(const char* owner, long type, long capacity, long extend, long ext, long options,
                          utl_ty_col** col);
ORB_API long utl_col_free(const char* owner, utl_ty_col* col);
ORB_API long utl_col_num(utl_ty_col* col, long* count);
ORB_API long utl_col_ith(utl_ty_col* col, long index, void** element);
ORB_API long utl_col_push(utl_ty_col* col, const void* element, void** stored);

#ifdef __cplusplus
}
#endif
