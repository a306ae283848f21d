// Taking one stored row at the client interface.
#include "client/cpi_obj_take.h"

#include "adapter/adp_obj_take.h"
#include "client/cpi/cpi_connector.h"
#include "client/cpi/cpi_guard.h"
#include "client/cpi/cpi_int.h"

namespace {

// Checks the arguments of the take, drop and first-rows calls, turns the type name into a type id
// and hands the request to the adapter, whose status becomes the result. The inner functions share
// one order: the output slot is checked and emptied, then the connection and the remaining
// arguments are checked, and the type lookup comes last. Any nonzero status ends the call at once.
// The number given to cpi_bad_param is the argument's position, counted from 1, in the public
// function, so the public functions pass their arguments on in the same order.
long cpi_obj_take_field_do(long con_id, const char* type_name, long id_number, const char* field_name,
                           const char* from, const char* to, long* out_taken) {
  if (!out_taken) return cpi_bad_param(7, "taken");
  *out_taken = 0;
  // The count is already 0 here, so a call refused by this or a later check never leaves the
  // caller with a count from an earlier call.
  if (long st = cpi_utl_conid_check(con_id)) return st;
  if (!type_name) return cpi_bad_param(2, "type_name");
  if (!field_name) return cpi_bad_param(4, "field_name");
  if (!from) return cpi_bad_param(5, "from");
  if (!to) return cpi_bad_param(6, "to");
  long type_id = -1;
  // A failed lookup returns before the adapter is called, so the starting -1 is not passed on as a
  // type after a failure.
  if (long st = cpi_type_id(type_name, &type_id)) return st;
  return adp_obj_take_field(cpi_con_of(con_id), type_id, id_number, field_name, from, to, out_taken);
}

// Same sequence as the take by number, but the row is named by a text key, which as a pointer
// needs its own null check as argument 3.
long cpi_obj_take_key_do(long con_id, const char* type_name, const char* key, const char* field_name,
                         const char* from, const char* to, long* out_taken) {
  if (!out_taken) return cpi_bad_param(7, "taken");
  *out_taken = 0;
  if (long st = cpi_utl_conid_check(con_id)) return st;
  if (!type_name) return cpi_bad_param(2, "type_name");
  if (!key) return cpi_bad_param(3, "key");
  if (!field_name) return cpi_bad_param(4, "field_name");
  if (!from) return cpi_bad_param(5, "from");
  if (!to) return cpi_bad_param(6, "to");
  long type_id = -1;
  if (long st = cpi_type_id(type_name, &type_id)) return st;
  return adp_obj_take_key(cpi_con_of(con_id), type_id, key, field_name, from, to, out_taken);
}

// Takes a single value where the take functions have a from and to pair, so the output slot is
// argument 6 here and not 7.
long cpi_obj_drop_key_do(long con_id, const char* type_name, const char* key, const char* field_name,
                         const char* value, long* out_dropped) {
  if (!out_dropped) return cpi_bad_param(6, "dropped");
  *out_dropped = 0;
  if (long st = cpi_utl_conid_check(con_id)) return st;
  if (!type_name) return cpi_bad_param(2, "type_name");
  if (!key) return cpi_bad_param(3, "key");
  if (!field_name) return cpi_bad_param(4, "field_name");
  if (!value) return cpi_bad_param(5, "value");
  long type_id = -1;
  if (long st = cpi_type_id(type_name, &type_id)) return st;
  return adp_obj_drop_key(cpi_con_of(con_id), type_id, key, field_name, value, out_dropped);
}

// The checks the two first-rows reads share, up to the maximum count (the
// type is looked up after the caller's slots are checked).
long cpi_first_rows_check(long con_id, const char* type_name, const char* field_name, const char* value,
                          long order_count, const char* const* order_fields, long max_rows) {
  // The connection comes before the arguments: with both a bad connection and a null type_name,
  // the caller gets the connection's status.
  if (long st = cpi_utl_conid_check(con_id)) return st;
  if (!type_name) return cpi_bad_param(2, "type_name");
  if (!field_name) return cpi_bad_param(3, "field_name");
  if (!value) return cpi_bad_param(4, "value");
  // Ordering is optional: a count of 0 passes with a null order_fields, while a count of 2 with a
  // null array is refused. Only the array pointer is tested here, not the names inside it.
  if (order_count < 0 || (order_count > 0 && !order_fields)) return cpi_bad_param(6, "order_fields");
  // At least one row must be asked for, so 0 is refused and does not mean "no limit".
  if (max_rows <= 0) return cpi_bad_param(7, "max_rows");
  return 0;
}

long cpi_obj_first_keys_do(long con_id, const char* type_name, const char* field_name, const char* value,
                           long order_count, const char* const* order_fields, long max_rows,
                           std::vector<std::string>* keys) {
  if (!keys) return cpi_bad_param(8, "keys");
  // Emptied before the other checks, so a vector reused from an earlier call holds no old keys
  // when this call is refused.
  keys->clear();
  if (long st = cpi_first_rows_check(con_id, type_name, field_name, value, order_count, order_fields, max_rows))
    return st;
  long type_id = -1;
  if (long st = cpi_type_id(type_name, &type_id)) return st;
  return adp_obj_first_keys(cpi_con_of(con_id), type_id, field_name, value, order_count, order_fields, max_rows,
                            keys);
}

long cpi_obj_first_numbers_do(long con_id, const char* type_name, const char* field_name, const char* value,
                              long order_count, const char* const* order_fields, long max_rows, long* numbers,
                              long* out_count) {
  if (!out_count) return cpi_bad_param(9, "count");
  *out_count = 0;
  if (long st = cpi_first_rows_check(con_id, type_name, field_name, value, order_count, order_fields, max_rows))
    return st;
  // Tested after the shared checks, so a max_rows of 0 is reported as argument 7 even when numbers
  // is null too. The array belongs to the caller, and max_rows is the only bound handed down with
  // it.
  if (!numbers) return cpi_bad_param(8, "numbers");
  long type_id = -1;
  if (long st = cpi_type_id(type_name, &type_id)) return st;
  return adp_obj_first_numbers(cpi_con_of(con_id), type_id, field_name, value, order_count, order_fields, max_rows,
                               numbers, out_count);
}

}  // namespace

long cpi_obj_first_numbers(long con_id, const char* type_name, const char* field_name, const char* value,
                           long order_count, const char* const* order_fields, long max_rows, long* numbers,
                           long* out_count) {
  return CPI_GUARDED(cpi_obj_first_numbers_do(con_id, type_name, field_name, value, order_count, order_fields, max_rows, numbers,
                                  out_count));
}

long cpi_obj_take_field(long con_id, const char* type_name, long id_number, const char* field_name, const char* from,
                        const char* to, long* out_taken) {
  return CPI_GUARDED(cpi_obj_take_field_do(con_id, type_name, id_number, field_name, from, to, out_taken));
}

long cpi_obj_first_keys(long con_id, const char* type_name, const char* field_name, const char* value,
                        long order_count, const char* const* order_fields, long max_rows,
                        std::vector<std::string>* keys) {
  return cpi_obj_first_keys_do(con_id, type_name, field_name, value, order_count, order_fields, max_rows, keys);
}

long cpi_obj_take_key(long con_id, const char* type_name, const char* key, const char* field_name, const char* from,
                      const char* to, long* out_taken) {
  return cpi_obj_take_key_do(con_id, type_name, key, field_name, from, to, out_taken);
}

long cpi_obj_drop_key(long con_id, const char* type_name, const char* key, const char* field_name, const char* value,
                      long* out_dropped) {
  return cpi_obj_drop_key_do(con_id, type_name, key, field_name, value, out_dropped);
}
