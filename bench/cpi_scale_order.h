// The cost per call of taking a state apart in random order and of reading
// it by index, in states of two sizes (cpi_scale_order.cpp): cancelling
// unrelates of relations pending by handle, by id and by handle named from
// the far end, removals (by handle, and of an object found by its id), and
// cpi_state_get_obj_by_index at the first, middle and last index of the
// state's own objects and of the ends its relations hold.
#pragma once

#include <functional>
#include <string>

// Registers the cases on the logged-in session `con`, each with `small` and
// `large` tickets (sets the bench's database holds, each ticket with one
// note).
void cpi_scale_order_register(long con, long small, long large);

// Hands each case to `row` as (label, name at the small size, name at the
// large size).
void cpi_scale_order_rows(long small, long large,
                          const std::function<void(const std::string&, const std::string&, const std::string&)>& row);
