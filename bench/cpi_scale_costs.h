// The cost of one call in everyday shapes of a state that grows
// (cpi_scale_costs.cpp), in the process's own processor time: one end
// named by many relations (a delete at once of another object related to
// it, then more relates to it), a state's calls after another state's
// commits, unrelates of stored pairs that a pending relate moves, deletes at
// once among many pending relations, and the first read by index into a
// state's ends. Each at several sizes; the cost per call at the largest
// should stay within twice the cost at the smallest.
#pragma once

// Registers the cases on the logged-in session `con`.
void cpi_scale_costs_register(long con);
// Prints one line per case: the cost per call at each size, the ratio of
// the largest to the smallest, and whether it is within 2x.
void cpi_scale_costs_print();
