// A state's collection seen as the array of its entries.
#pragma once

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
