// Lists of live records (module internal): records with `next` and `prev`
// members, linked while alive so that a handle can be recognised as one the
// module handed out and has not freed. The membership test is a hash look-up
// (a module may hold many thousands of records: every local object has its
// pool and collections), so checking a handle costs the same however many
// records live. The set is a flat table: linking a record allocates nothing
// of its own.
//
// Threads: a list belongs to its module and is not guarded (no lock).
#pragma once

#include <new>

#include "core/utl/utl_ptr_set.h"

template <class T>
struct utl_live_list {
  T* head = nullptr;
  // The linked records, made at the first link and kept for the life of the
  // process (a list is a module's static and may be used while others are
  // still being made or already gone).
  utl_ptr_set* index = nullptr;

  bool contains(const T* r) const { return index != nullptr && index->contains(r); }

  // Whether one more record can be linked: after true, the next link
  // cannot fail. False when no memory can be had for the index.
  [[nodiscard]] bool room_for_one() {
    if (index == nullptr) index = new (std::nothrow) utl_ptr_set;
    return index != nullptr && index->room_for_one();
  }

  // False, nothing linked, when the index cannot grow (no memory).
  [[nodiscard]] bool link(T* r) {
    if (!room_for_one() || !index->insert(r)) return false;
    r->prev = nullptr;
    r->next = head;
    if (head) head->prev = r;
    head = r;
    return true;
  }

  // Unlinking a record that is not in the list changes nothing.
  void unlink(T* r) {
    if (index == nullptr || index->erase(r) == 0) return;
    if (r->prev) r->prev->next = r->next;
    else head = r->next;
    if (r->next) r->next->prev = r->prev;
    r->next = r->prev = nullptr;
  }
};
