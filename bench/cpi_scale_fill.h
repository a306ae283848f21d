// The cost per object of filling states of two sizes (cpi_scale_fill.cpp):
// an update of the state's own query objects, an update of the objects of a
// query result without a state, an add into a second state, a create, and a
// free refused because the state holds the object.
#pragma once

#include <functional>
#include <string>

// Registers the cases on the logged-in session `con`, each with `small` and
// `large` tickets (sets the bench's database holds).
void cpi_scale_fill_register(long con, long small, long large);

// Hands each case to `row` as (label, name at the small size, name at the
// large size).
void cpi_scale_fill_rows(long small, long large,
                         const std::function<void(const std::string&, const std::string&, const std::string&)>& row);
