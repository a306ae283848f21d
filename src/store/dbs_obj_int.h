// Internal helpers shared by the local-object and field modules.
#pragma once

#include "schema/typ_rec.h"
#include "store/dbs_obj.h"

// Puts every field of the object to its initial value; with fresh set the
// boxed values are taken anew from the pool, else their storage is reused
// (keep_decimals then leaves decimal values alone).
long dbs_obj_init_fields(dbs_ty_lobj* object, bool fresh, bool keep_decimals);
// Sizes of a fresh object of a schema (dbs_obj_sizes, dbs_obj.h).
dbs_obj_sizes dbs_obj_fresh_sizes(const typ_sch_srec* schema);
// Puts every field of an object whose pool is new to its initial value;
// sizes are the schema's fresh sizes.
long dbs_obj_init_new(dbs_ty_lobj* object, const dbs_obj_sizes& sizes);
// A fresh object's values of a schema laid out once (dbs_obj_fresh_image).
void dbs_obj_fresh_image_make(const typ_sch_srec* schema, const dbs_obj_sizes& sizes, dbs_obj_fresh_image* image);
// dbs_obj_init_new with the values copied from the schema's image.
long dbs_obj_init_from_image(dbs_ty_lobj* object, const dbs_obj_sizes& sizes, const dbs_obj_fresh_image& image);
// True when the object passes the checks that need no alert (on the debug
// list in debug mode; schema, pool and slots present).
bool dbs_obj_is_valid(const dbs_ty_lobj* object);
// The element address of a field's value for the registry's compare and
// print procedures, and its cell (address of the stored value) for
// cmn_typ_val and conversions.
const void* dbs_fld_element(const dbs_ty_lobj* object, long index);
void* dbs_fld_cell(dbs_ty_lobj* object, long index);
// Object-id field number of an object (0 when the schema has none).
long dbs_obj_id_field(dbs_ty_lobj* object);
// Rounds a decimal value to its own scale in place.
void dbs_dec_round(void* decimal);
