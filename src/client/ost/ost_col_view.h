// A state's collection seen as the array of its entries.
#pragma once

#include <vector>

#include "core/utl/utl_col.h"

template <class T>
struct ost_col_view {
  T* at = nullptr;
  long count = 0;
};

// The entries of `col` (none when there is no collection).
template <class T>
ost_col_view<T> ost_col_view_of(utl_ty_col* col) {
  void* a = nullptr;
  long n = 0;
  if (col) utl_col_get_array(col, &a, &n);
  return {static_cast<T*>(a), n};
}

// Drops the entries marked `gone_flag` from the collection, the rest moved
// up in their order; the number kept.
template <class T>
long ost_col_drop_gone(utl_ty_col* col, unsigned long gone_flag) {
  const ost_col_view<T> es = ost_col_view_of<T>(col);
  long kept = 0;
  for (long i = 0; i < es.count; ++i)
    if (!(es.at[i].flags & gone_flag)) es.at[kept++] = es.at[i];
  for (long i = kept; i < es.count; ++i) utl_col_pop(col);
  return kept;
}

// The same for an index's shadows beside the collection (a shadow marked
// gone for each gone entry): the shadows kept move up in their order, and
// *moved gives each old position its new one (-1 for a gone one). An index
// that no longer matches the `kept` entries forgets the collection it was
// built on, so that it is built again.
template <class Index>
void ost_col_index_drop_gone(Index* x, long kept, std::vector<long>* moved) {
  moved->assign(x->shadows.size(), -1);
  size_t to = 0;
  for (size_t i = 0; i < x->shadows.size(); ++i) {
    if (x->shadows[i].gone) continue;
    (*moved)[i] = static_cast<long>(to);
    x->shadows[to++] = x->shadows[i];
  }
  x->shadows.resize(to);
  x->gone = 0;
  if (static_cast<long>(to) != kept) x->col = nullptr;
}
