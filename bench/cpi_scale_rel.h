// The cost per relation of relations pending in states of two sizes
// (cpi_scale_rel.cpp): relating by handle and by id, a cancelling unrelate
// (the newest pending first, and the oldest first), the commit of new
// pairs related by handle (beside the commit of the same objects without
// relations), the commit of stored notes each unrelated from its ticket and
// updated (beside the commit of the updates alone), and the cost per object
// of cpi_obj_remove.
#pragma once

#include <functional>
#include <string>

// Registers the cases on the logged-in session `con`, each with `small` and
// `large` tickets (sets the bench's database holds, each ticket with one
// note).
void cpi_scale_rel_register(long con, long small, long large);

// Hands each case to `row` as (label, name at the small size, name at the
// large size).
void cpi_scale_rel_rows(long small, long large,
                        const std::function<void(const std::string&, const std::string&, const std::string&)>& row);
