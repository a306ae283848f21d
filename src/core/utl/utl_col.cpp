/*
 * Keeps growable arrays of same-typed elements, each behind a reference-counted header with a
 * magic word. An element sits in its slot as bytes or, when its type has a length procedure, is
 * copied into the collection's pool while the slot keeps the copy's address. A general insert
 * settles the element first, then makes room, then writes the slot, because growing may move the
 * array. Flags decide how an insert treats order and duplicates; inserts and removals are refused
 * on reference copies. Removing near the front may advance the array past its allocation's start;
 * a side map records the distance, which growing, resetting and freeing account for.
 */
#include "core/utl/utl_col.h"
#include "core/utl/utl_col_near.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <limits>
#include <unordered_map>

#include "core/cmn/cmn_typ.h"
#include "core/osl/osl_mem_std.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_alrt.h"
#include "core/utl/utl_col_int.h"
#include "core/utl/utl_live.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_msg.h"

namespace {

constexpr long kDefaultCapacity = 5;

long g_override = 0;
// While 1, utl_col_check also looks the collection up in g_live, and utl_col_check_all walks that
// list.
long g_checking = 0;
utl_live_list<utl_ty_col> g_live;

const char* owner_name() { return utl_mem_name(); }

// Returns the alert's code for a reference copy, so callers can pass the result straight on as
// their own status.
long refuse_ref_copy(const utl_ty_col* col) {
  if (col->flags & UTL_COL_REF_COPY)
    return utl_alrt(UTL_REF_READONLY, utl_col_handle(col), owner_name());
  return 0;
}

bool in_array(const utl_ty_col* col, const void* p) {
  // Compared as integers because p may belong to an unrelated object. The range runs to the
  // capacity, not the count, so an address in an unused slot counts as inside; the end address
  // itself does not.
  auto a = reinterpret_cast<uintptr_t>(p);
  auto s = reinterpret_cast<uintptr_t>(col->array);
  return a >= s && a < s + static_cast<uintptr_t>(col->capacity * col->slot_size);
}

// Whether element e goes into slot index as its bytes with nothing more to
// settle: an element kept in its slot, from outside the array, appended
// where the array has room.
bool appends_in_place(const utl_ty_col* col, const void* e, long index) {
  // Slots that hold pool addresses never qualify, since their element must first be copied into
  // the pool. An element inside the array is left to prepare_slot, which sets its bytes aside.
  return (col->flags & UTL_COL_IN_SLOT) && col->slot_size > 0 && e != nullptr && index == col->count &&
         index < col->capacity && !in_array(col, e);
}

// The common way of filling a collection (appends_in_place holds): the
// element's bytes straight into the next slot, which the array already has.
long append_in_place(utl_ty_col* col, const void* e, void** stored) {
  const long index = col->count;
  std::memcpy(utl_col_slot(col, index), e, col->slot_size);
  col->count = index + 1;
  // The new last element was not compared with the one before it, so the order is no longer known.
  col->flags &= ~UTL_COL_SORTED;
  if (stored) *stored = utl_col_elem(col, index);
  return 0;
}

// What a slot receives for element e, settled before the array may move: for
// pointer slots the address of a pool copy of the element; for elements kept
// in slots the element's bytes (zeros for null), set aside only when the
// element lies in the collection's own array.
struct slot_source {
  // Null stands for a slot of zeros. For pointer slots this points at pool_copy in the same
  // object, and it may also point into own, so a filled slot_source must stay where it is,
  // uncopied, until store_slot has run.
  const void* bytes = nullptr;
  void* pool_copy = nullptr;
  osl_vector<char> own;
};

long prepare_slot(utl_ty_col* col, const void* e, slot_source* out) {
  if (!(col->flags & UTL_COL_IN_SLOT)) {
    // The type's length procedure gives the bytes to copy from this particular element. A null
    // element, or a length below 1, is refused here, whereas an in-slot element may be null.
    cmn_ty_length_proc length = nullptr;
    utl_col_type_procs(col->type, &length, nullptr);
    long len = (e && length) ? length(e) : 0;
    if (!e || len < 1) return utl_alrt(UTL_BAD_ELEM_SIZE, len, utl_col_handle(col), owner_name());
    if (long st = utl_pl_alloc(col->pool, len, &out->pool_copy)) return st;
    std::memcpy(out->pool_copy, e, len);
    // The slot is to receive the address itself, so bytes points at the variable holding it;
    // store_slot then copies slot_size bytes, the size of a pointer, from there.
    out->bytes = &out->pool_copy;
    return 0;
  }
  if (col->slot_size == 0) return utl_alrt(UTL_ZERO_SIZE_TYPE, cmn_typ_name(col->type));
  // Growing could free these bytes and shifting could overwrite them. For example, inserting the
  // element of slot 2 at index 0 moves old slot 1 into slot 2 before the new slot is written.
  if (e && in_array(col, e)) {
    const auto* b = static_cast<const char*>(e);
    long st = osl_mem_guard(
        [&] {
          out->own.assign(b, b + col->slot_size);
          return 0L;
        },
        [&] { return utl_alrt(UTL_NO_MEMORY, col->slot_size, owner_name()); });
    if (st != 0) return st;
    e = out->own.data();
  }
  out->bytes = e;
  return 0;
}

void store_slot(utl_ty_col* col, long index, const slot_source& src) {
  char* slot = utl_col_slot(col, index);
  if (src.bytes) std::memcpy(slot, src.bytes, col->slot_size);
  else std::memset(slot, 0, col->slot_size);
}

// The slots each collection let go of before its array by
// utl_col_remove_near (none for most: the map is empty). Never destroyed:
// collections are made and freed from static constructors to the
// process's end.
std::unordered_map<const utl_ty_col*, long>& fronts() {
  // An entry of n means that the allocation starts n slots before col->array and holds capacity +
  // n slots. Code that hands the array back to the allocator must subtract those n slots first.
  static auto* map = new std::unordered_map<const utl_ty_col*, long>;
  return *map;
}

// The collection's slots before its array, forgotten.
long take_front(const utl_ty_col* col) {
  // The entry is erased as it is read, so the caller must use the result at once to restore or
  // free the allocation; a second call gives 0.
  auto& front_of = fronts();
  if (front_of.empty()) return 0;
  auto it = front_of.find(col);
  if (it == front_of.end()) return 0;
  const long front = it->second;
  front_of.erase(it);
  return front;
}

// The slots before the array are the array's again: its elements back at
// the start of the allocation, the slots after them zero.
void take_back_front(utl_ty_col* col) {
  const long front = take_front(col);
  if (front == 0) return;
  // With 5 slots allocated and 2 let go of, the array starts at slot 2 with capacity 3. Three
  // elements move back to slots 0 to 2, slots 3 and 4 are zeroed, and the capacity is 5 again.
  // Element addresses handed out earlier no longer hold.
  char* start = col->array - front * col->slot_size;
  std::memmove(start, col->array, col->count * col->slot_size);
  std::memset(start + col->count * col->slot_size, 0, front * col->slot_size);
  col->array = start;
  col->capacity += front;
}

}  // namespace

void utl_col_type_procs(long type, cmn_ty_length_proc* length, cmn_ty_compare_proc* compare) {
  cmn_ty_length_proc l = nullptr;
  cmn_ty_compare_proc c = nullptr;
  // A type that cannot be looked up yields null for both procedures, not an error, so callers must
  // test what they get.
  if (cmn_typ_info(type, nullptr, nullptr, nullptr, nullptr, &l, &c, nullptr, nullptr) != 0) {
    l = nullptr;
    c = nullptr;
  }
  if (length) *length = l;
  if (compare) *compare = c;
}

void utl_col_release_source(utl_ty_col* source) {
  // The live list is asked before the source is read, so a source that has already been freed is
  // left alone. The flag falls with the last copy, which lets the source be reset or freed again.
  if (!source || !g_live.contains(source)) return;
  if (source->ref_copies > 0) --source->ref_copies;
  if (source->ref_copies == 0) source->flags &= ~UTL_COL_HAS_REF;
}

long utl_col_check(utl_ty_col* col) {
  if (!col) return utl_alrt(UTL_BAD_LIST, 0L);
  // The list look-up comes before the magic word is read, so with checking on a pointer to a freed
  // collection is reported without reading its header. With checking off only the magic word is
  // tested.
  if (g_checking && !g_live.contains(col)) return utl_alrt(UTL_BAD_LIST, utl_col_handle(col));
  if (col->magic != UTL_COL_MAGIC) return utl_alrt(UTL_BAD_LIST, utl_col_handle(col));
  return 0;
}

long utl_col_make(const char* owner, long type, long capacity, long extend, long ext,
                  long options, utl_ty_col** out) {
  if (capacity <= 0) capacity = kDefaultCapacity;
  // The override is applied before the test, so while it is set even a zero or negative extend
  // from the caller is accepted.
  if (g_override >= 1) extend = g_override;
  if (extend <= 0) return UTL_BAD_ARG;
  long size = 0;
  cmn_ty_length_proc length = nullptr;
  if (long st = cmn_typ_info(type, nullptr, nullptr, nullptr, &size, &length, nullptr, nullptr,
                             nullptr))
    return st;
  // A length procedure means elements of varying size, so slots hold addresses into the pool;
  // otherwise a slot is exactly one element of the type's size.
  long slot = length ? static_cast<long>(sizeof(void*)) : size;
  if (slot <= 0) return utl_alrt(UTL_ZERO_SIZE_TYPE, cmn_typ_name(type));
  // Dividing avoids an overflow in capacity * slot. It is the same quarter-of-range limit that
  // utl_col_grow_check keeps, so later growth can rely on capacity being no larger than it.
  if (capacity > std::numeric_limits<long>::max() / 4 / slot)
    return utl_alrt(UTL_TOO_LARGE, capacity);

  const long htype = UTL_COL_HEADER_TYPE;
  const long hsize = sizeof(utl_ty_col);
  // Room in the live list is made before anything is allocated, so linking at the end needs no
  // failure path. From here on, each failing step frees what the earlier ones allocated.
  if (!g_live.room_for_one()) return utl_alrt(UTL_NO_MEMORY, hsize, owner ? owner : "");
  void* haddr = nullptr;
  if (long st = utl_mem_alloc(owner, 1, &htype, &hsize, &haddr)) return st;
  auto* col = static_cast<utl_ty_col*>(haddr);
  std::memset(col, 0, sizeof(*col));
  const long asize = capacity * slot;
  void* aaddr = nullptr;
  if (long st = utl_mem_alloc(owner, 1, &type, &asize, &aaddr)) {
    utl_mem_free(owner, col);
    return st;
  }
  std::memset(aaddr, 0, asize);
  // Pointer slots cannot work without a pool. The option gives an in-slot collection one too,
  // which its own inserts do not use but utl_col_get_pool hands out.
  if (length || (options & UTL_COL_OPT_POOL)) {
    if (long st = utl_pl_create(owner, UTL_COL_POOL_EXTENT, &col->pool)) {
      utl_mem_free(owner, aaddr);
      utl_mem_free(owner, col);
      return st;
    }
  }
  col->magic = UTL_COL_MAGIC;
  col->type = type;
  col->capacity = capacity;
  col->extend = extend;
  col->ext = ext;
  col->slot_size = slot;
  col->array = static_cast<char*>(aaddr);
  // The maker holds the first reference, so one utl_col_free without any utl_col_add_ref destroys
  // the collection.
  col->refs = 1;
  if (!length) col->flags |= UTL_COL_IN_SLOT;
  if (options & UTL_COL_OPT_NO_DUPLS) col->flags |= UTL_COL_NO_DUPLS;
  if (options & UTL_COL_OPT_KEEP_SORTED) col->flags |= UTL_COL_KEEP_SORTED;
  if (options & UTL_COL_OPT_DROP_DUPLS) col->flags |= UTL_COL_DROP_DUPLS;
  (void)g_live.link(col);  // room was made above
  *out = col;
  return 0;
}

long utl_col_free(const char* owner, utl_ty_col* col) {
  if (!col) return 0;
  if (long st = utl_col_check(col)) return st;
  // Each call gives up one reference, and the storage goes only with the last one.
  --col->refs;
  if (col->refs > 0) return 0;
  if (col->flags & UTL_COL_HAS_REF)
    return utl_alrt(UTL_FREE_HAS_REF, utl_col_handle(col), owner_name());
  if ((col->flags & UTL_COL_REF_COPY) && col->source) utl_col_release_source(col->source);
  utl_pl_free(owner, col->pool);
  // The allocator needs the address it gave out: after 3 near removals with 8-byte slots that is
  // 24 bytes before the array. Taking the count also erases the map entry, so a later collection
  // at the same address does not inherit it.
  utl_mem_free(owner, col->array - take_front(col) * col->slot_size);
  g_live.unlink(col);
  // Spoiled before the header is released, so that it no longer carries the mark of a valid
  // collection.
  col->magic = -1;
  utl_mem_free(owner, col);
  return 0;
}

long utl_col_add_ref(utl_ty_col* col) {
  if (!col) return 0;
  if (long st = utl_col_check(col)) return st;
  // Every added reference must be matched by one utl_col_free.
  ++col->refs;
  return 0;
}

long utl_col_get_ref(utl_ty_col* col, long* count) {
  if (!col) return 0;
  if (long st = utl_col_check(col)) return st;
  if (count) *count = col->refs;
  return 0;
}

long utl_col_set_ref(utl_ty_col* col, long count) {
  // A null collection or a count below 1 is ignored and still returns 0.
  if (!col || count < 1) return 0;
  if (long st = utl_col_check(col)) return st;
  col->refs = count;
  return 0;
}

long utl_col_reset(utl_ty_col* col) {
  if (long st = utl_col_check(col)) return st;
  // Reference copies still rely on the elements, so the source must outlast them unchanged.
  if (col->flags & UTL_COL_HAS_REF)
    return utl_alrt(UTL_RESET_HAS_REF, utl_col_handle(col), owner_name());
  // The count is cleared first, so taking back the front slots has no elements to move. The array
  // keeps its capacity for reuse.
  col->count = 0;
  take_back_front(col);
  if (col->pool) utl_pl_reset(col->pool);
  if (col->flags & UTL_COL_REF_COPY) {
    // The copy no longer shares its source's elements.
    utl_col_release_source(col->source);
    col->source = nullptr;
    col->flags &= ~UTL_COL_REF_COPY;
  }
  return 0;
}

long utl_col_num(utl_ty_col* col, long* count) {
  if (long st = utl_col_check(col)) return st;
  *count = col->count;
  return 0;
}

long utl_col_get_array(utl_ty_col* col, void** array, long* count) {
  if (long st = utl_col_check(col)) return st;
  // This is the first slot's address; for pointer slots the array holds element addresses, not
  // elements. Growing, resetting or utl_col_remove_near can change it, so fetch it again after
  // those calls.
  if (array) *array = col->array;
  if (count) *count = col->count;
  return 0;
}

long utl_col_info(utl_ty_col* col, long* type, long* count, long* capacity, long* extend,
                  long* slot_size, long* flags) {
  if (long st = utl_col_check(col)) return st;
  if (type) *type = col->type;
  if (count) *count = col->count;
  if (capacity) *capacity = col->capacity;
  if (extend) *extend = col->extend;
  if (slot_size) *slot_size = col->slot_size;
  if (flags) *flags = col->flags;
  return 0;
}

long utl_col_ith(utl_ty_col* col, long index, void** element) {
  if (long st = utl_col_check(col)) return st;
  if (index < 0 || index >= col->count) return utl_alrt(UTL_BAD_INDEX, index, col->count);
  *element = utl_col_elem(col, index);
  return 0;
}

long utl_col_last(utl_ty_col* col, long* index, void** element) {
  if (long st = utl_col_check(col)) return st;
  // An empty collection is no error here: the index is -1, the element null and the status 0.
  long i = col->count - 1;
  if (index) *index = i;
  if (element) *element = i >= 0 ? utl_col_elem(col, i) : nullptr;
  return 0;
}

long utl_col_grow_check(const utl_ty_col* col, long index) {
  if (index < col->capacity) return 0;
  // The array never passes a quarter of the address range, so every slot
  // offset and count computed from an index below this limit fits in a long.
  const long limit = std::numeric_limits<long>::max() / 4 / col->slot_size;
  if (index >= limit) {
    // These two steps only shape the size reported in the alert. Both index + 1 and the product
    // are held at the largest long, so an index of that very value does not overflow.
    long slots = index < std::numeric_limits<long>::max() ? index + 1 : index;
    long bytes = slots > std::numeric_limits<long>::max() / col->slot_size
                     ? std::numeric_limits<long>::max()
                     : slots * col->slot_size;
    return utl_alrt(UTL_TOO_LARGE, bytes);
  }
  return 0;
}

namespace {

// Room for slot index in a checked collection.
long reach_slot(utl_ty_col* col, long index) {
  if (index < col->capacity) return 0;
  // Slots let go of at the front may already be enough, and if not, the reallocation below needs
  // the address where the allocation starts.
  take_back_front(col);
  if (index < col->capacity) return 0;
  if (long st = utl_col_grow_check(col, index)) return st;
  const long limit = std::numeric_limits<long>::max() / 4 / col->slot_size;
  // Growth is by extend, cut at the limit, or to the index when that is farther. With capacity 5
  // and extend 5, index 5 gives 10 slots, while index 12 gives 13.
  long cap = col->capacity + std::min(col->extend, limit - col->capacity);
  if (cap < index + 1) cap = index + 1;
  const long size = cap * col->slot_size;
  void* addr = col->array;
  // The header is updated only after this succeeds, so a refused reallocation leaves the elements
  // and the capacity valid.
  if (long st = utl_mem_realloc(owner_name(), 1, &size, &addr)) return st;
  col->array = static_cast<char*>(addr);
  // Only the added slots are cleared; the earlier ones keep their bytes.
  std::memset(col->array + col->capacity * col->slot_size, 0,
              (cap - col->capacity) * col->slot_size);
  col->capacity = cap;
  return 0;
}

}  // namespace

long utl_col_extend(utl_ty_col* col, long index) {
  if (long st = utl_col_check(col)) return st;
  return reach_slot(col, index);
}

long utl_col_insert_at(utl_ty_col* col, const void* element, long index, void** stored) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  // An index below the count replaces that element without shifting any; utl_col_insert_expand is
  // the call that shifts. An index past the end is accepted.
  if (index < 0) index = col->count;
  if (appends_in_place(col, element, index)) return append_in_place(col, element, stored);
  // A slot that cannot exist is refused before anything is copied.
  if (long st = utl_col_grow_check(col, index)) return st;
  slot_source src;
  // This must precede reach_slot, which may move the array the element lies in.
  if (long st = prepare_slot(col, element, &src)) return st;
  if (long st = reach_slot(col, index)) return st;
  store_slot(col, index, src);
  // Writing past the end takes the slots between into the collection: with count 3, index 6 makes
  // the count 7.
  if (col->count < index + 1) col->count = index + 1;
  col->flags &= ~UTL_COL_SORTED;
  if (stored) *stored = utl_col_elem(col, index);
  return 0;
}

long utl_col_push(utl_ty_col* col, const void* element, void** stored) {
  return utl_col_insert_at(col, element, -1, stored);
}

long utl_col_insert_expand(utl_ty_col* col, const void* element, long index, void** stored) {
  if (long st = utl_col_check(col)) return st;
  // Nothing has to be shifted for these indexes, so the plain insert handles them, appending for a
  // negative one.
  if (index < 0 || index >= col->count) return utl_col_insert_at(col, element, index, stored);
  if (long st = refuse_ref_copy(col)) return st;
  slot_source src;
  if (long st = prepare_slot(col, element, &src)) return st;
  if (long st = reach_slot(col, col->count)) return st;
  // With count 4 and index 1, slots 1 to 3 move to 2 to 4. The ranges overlap, hence memmove, and
  // the call above made sure that slot 4 exists.
  std::memmove(utl_col_slot(col, index + 1), utl_col_slot(col, index),
               (col->count - index) * col->slot_size);
  store_slot(col, index, src);
  ++col->count;
  col->flags &= ~UTL_COL_SORTED;
  if (stored) *stored = utl_col_elem(col, index);
  return 0;
}

long utl_col_insert_obj(utl_ty_col* col, const void* element, long index) {
  return utl_col_insert_expand(col, element, index, nullptr);
}

long utl_col_insert_ret_index(utl_ty_col* col, const void* element, void** stored, long* index) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  // Without duplicate or order rules nothing has to be searched. The index is taken before the
  // append raises the count.
  if (!(col->flags & (UTL_COL_NO_DUPLS | UTL_COL_KEEP_SORTED)) && appends_in_place(col, element, col->count)) {
    if (index) *index = col->count;
    return append_in_place(col, element, stored);
  }
  long spot = -1;
  if (col->flags & UTL_COL_NO_DUPLS) {
    long found = -1;
    void* fe = nullptr;
    if (long st = utl_col_find_spot(col, element, &found, &fe, &spot)) return st;
    if (found >= 0) {
      // Dropping a duplicate counts as success: the caller gets the element already present and
      // its index, and nothing is stored.
      if (col->flags & UTL_COL_DROP_DUPLS) {
        if (stored) *stored = fe;
        if (index) *index = found;
        return 0;
      }
      return utl_alrt(UTL_DUPLICATE);
    }
  }
  long at = -1;
  if (!(col->flags & UTL_COL_KEEP_SORTED)) {
    // The duplicate search may also have named a place for the element; when it did not, spot is
    // still -1 and the element is appended.
    if (spot >= 0) {
      if (long st = utl_col_insert_expand(col, element, spot, stored)) return st;
      at = spot;
    } else {
      if (long st = utl_col_insert_at(col, element, -1, stored)) return st;
      at = col->count - 1;
    }
  } else {
    // Keep sorted: order the collection first when it is not sorted now,
    // then insert after any equal elements so that the order holds and the
    // index returned is where the element really is.
    if (!(col->flags & UTL_COL_SORTED)) {
      if (long st = utl_col_sort_it(col, nullptr, nullptr, false)) return st;
    }
    at = utl_col_upper_spot(col, element);
    if (long st = utl_col_insert_expand(col, element, at, stored)) return st;
    // The insert cleared this mark as it does for any position; the chosen spot kept the order, so
    // it is set again and the next insert need not sort.
    col->flags |= UTL_COL_SORTED;
  }
  if (index) *index = at;
  return 0;
}

long utl_col_insert(utl_ty_col* col, const void* element, void** stored) {
  return utl_col_insert_ret_index(col, element, stored, nullptr);
}

long utl_col_pop(utl_ty_col* col) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  // Popping an empty collection does nothing and returns 0. Otherwise only the count drops: the
  // slot's bytes stay, and so does the sorted mark, since losing the last element cannot break the
  // order.
  if (col->count > 0) --col->count;
  return 0;
}

long utl_col_remove(utl_ty_col* col, const void* element, long index) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  // Only -1 means removal by value; other indexes go by position and ignore element.
  if (index == -1) {
    if (!element) return utl_alrt(UTL_REMOVE_NULL);
    long found = -1;
    if (long st = utl_col_find(col, element, &found)) return st;
    if (found < 0) return utl_alrt(UTL_NO_ELEM_REMOVE, utl_col_handle(col), owner_name());
    index = found;
  }
  if (index < 0 || index >= col->count) return UTL_BAD_ARG;
  // Closing the gap keeps the remaining order, so the sorted mark stays valid. The slot freed at
  // the end is then zeroed.
  std::memmove(utl_col_slot(col, index), utl_col_slot(col, index + 1),
               (col->count - index - 1) * col->slot_size);
  --col->count;
  std::memset(utl_col_slot(col, col->count), 0, col->slot_size);
  return 0;
}

long utl_col_room_for_one(utl_ty_col* col) {
  if (long st = utl_col_check(col)) return st;
  if (col->count < col->capacity) return 0;
  // Asking for at least half the count again makes large collections grow in proportion, so
  // repeated appends reallocate rarely. With extend 5 and 100 of 100 slots used, slot 149 is
  // requested and the capacity becomes 150; at 5 of 5 it becomes 10.
  return reach_slot(col, col->count + std::max(col->extend, col->count / 2) - 1);
}

long utl_col_remove_near(utl_ty_col* col, long index) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  if (index < 0 || index >= col->count) return UTL_BAD_ARG;
  // From the middle on, the entries behind the index are the fewer to move. A collection with a
  // pool also takes this ordinary way.
  if (index >= col->count / 2 || col->pool) return utl_col_remove(col, nullptr, index);
  // The slot the array lets go of is counted first: with no memory for
  // that count, the entries behind it move instead, and the array stays
  // where its allocation starts (a removal never fails for memory).
  long* front = nullptr;
  try {
    front = &fronts()[col];
  } catch (const std::bad_alloc&) {
    return utl_col_remove(col, nullptr, index);
  }
  // With count 10 and index 2, slots 0 and 1 move up by one and the array then starts one slot
  // later, so two elements move instead of seven. Elements behind the index keep their addresses.
  std::memmove(utl_col_slot(col, 1), utl_col_slot(col, 0), index * col->slot_size);
  std::memset(col->array, 0, col->slot_size);
  col->array += col->slot_size;
  ++*front;
  // The slot given up at the front is no longer reachable by index, so the capacity shrinks with
  // the count until take_back_front restores it.
  --col->capacity;
  --col->count;
  return 0;
}

long utl_col_swap(utl_ty_col* col, long i, long j) {
  if (long st = utl_col_check(col)) return st;
  if (long st = refuse_ref_copy(col)) return st;
  if (i < 0 || i >= col->count || j < 0 || j >= col->count) return UTL_BAD_ARG;
  // An early return keeps the sorted mark and avoids swap_ranges on one and the same range, which
  // it does not allow.
  if (i == j) return 0;
  char* a = utl_col_slot(col, i);
  std::swap_ranges(a, a + col->slot_size, utl_col_slot(col, j));
  col->flags &= ~UTL_COL_SORTED;
  return 0;
}

long utl_col_set_sorted(utl_ty_col* col, long on) {
  if (long st = utl_col_check(col)) return st;
  if (on) {
    // Sorting comes first, so a failed sort leaves the keep-sorted rule as it was.
    if (long st = utl_col_sort_it(col, nullptr, nullptr, false)) return st;
    col->flags |= UTL_COL_KEEP_SORTED;
  } else {
    col->flags &= ~UTL_COL_KEEP_SORTED;
  }
  return 0;
}

long utl_col_is_sorted(utl_ty_col* col) {
  // A bad collection also gives 0, so the result alone does not tell it from an unsorted one.
  if (utl_col_check(col)) return 0;
  return (col->flags & UTL_COL_SORTED) ? 1 : 0;
}

long utl_col_mark_unsorted(utl_ty_col* col, long value) {
  if (long st = utl_col_check(col)) return st;
  // Only the mark changes and nothing is sorted or checked. With a value other than 1 the caller
  // vouches for the order, which later keep-sorted inserts rely on to skip sorting.
  if (value == 1) col->flags &= ~UTL_COL_SORTED;
  else col->flags |= UTL_COL_SORTED;
  return 0;
}

long utl_col_set_dupls(utl_ty_col* col, long allow) {
  if (long st = utl_col_check(col)) return st;
  // The rule applies to later utl_col_insert calls; duplicates already present are not looked for,
  // and utl_col_push does not test it.
  if (allow == 0) col->flags |= UTL_COL_NO_DUPLS;
  else col->flags &= ~UTL_COL_NO_DUPLS;
  return 0;
}

long utl_col_allows_dupls(utl_ty_col* col) {
  // A bad collection gives 0 as well, the same answer as when duplicates are forbidden.
  if (utl_col_check(col)) return 0;
  return (col->flags & UTL_COL_NO_DUPLS) ? 0 : 1;
}

long utl_col_get_pool(utl_ty_col* col, utl_ty_pool** pool) {
  if (long st = utl_col_check(col)) return st;
  *pool = col->pool;
  return 0;
}

long utl_col_set_ext(utl_ty_col* col, long word) {
  if (long st = utl_col_check(col)) return st;
  col->ext = word;
  return 0;
}

long utl_col_get_ext(utl_ty_col* col, long* word) {
  if (long st = utl_col_check(col)) return st;
  *word = col->ext;
  return 0;
}

long utl_col_set_extend_num_override(long n) {
  if (n < 0) {
    osl_print_mes("--Error in utl_col_set_extend_num_override.  override = %ld\n", n);
    return 0;
  }
  // Zero switches the override off. Existing collections keep their own extend, since only
  // utl_col_make reads this value.
  g_override = n;
  return 0;
}

long utl_col_set_checking(long flag) {
  g_checking = flag ? 1 : 0;
  return 0;
}

long utl_col_get_checking() { return g_checking; }

long utl_col_check_all() {
  // With checking off the list is not walked, so 0 then says nothing about the collections.
  if (!g_checking) return 0;
  for (utl_ty_col* c = g_live.head; c; c = c->next)
    if (c->magic != UTL_COL_MAGIC) return utl_alrt(UTL_BAD_LIST, utl_col_handle(c));
  return 0;
}

long utl_col_verify(utl_ty_col*) { return 0; }
long utl_col_dump(FILE*, long, const char*, utl_ty_col*, long) { return 0; }
long utl_col_print(utl_ty_col*) { return 0; }
long utl_col_dump_all() { return 0; }
long utl_col_print_elems(utl_ty_col*) { return 0; }
