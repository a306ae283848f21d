// Initial values of local objects: every boxed value on its own 8-byte
// boundary inside the object's pool, values apart from one another, default
// texts longer than the pool's extent, the same values after a clear, in
// objects made in the blocks of freed ones and from a maker, and writes by
// position and of decimals.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/utl/utl_mem.h"
#include "core/utl/utl_pl.h"
#include "core/utl/utl_pl_cache.h"
#include "schema/typ_rec.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"
#include "store_fixture.h"

namespace {

const std::string kLongDefault(150, 'd');  // more than a new object's extent

class object_init : public store_test {
 protected:
  void SetUp() override {
    store_test::SetUp();
    small_dictionary();
    auto& s = adp_store::st();
    s.types.push_back({19, 2, "memo"});
    const std::vector<adp_store::dict_field> memo = {
        {"objid", 512, 0, 0, -1, -1, 0x11, 3, 0, 19, ""},
        {"body", 516, 10, 0, -1, -1, 0x1, -1, 1, 19, kLongDefault},
        {"ratio", 514, 6, 0, -1, -1, 0x1, -1, 2, 19, ""},
        {"first", 516, 3, 20, -1, -1, 0x1, -1, 3, 19, ""},
        {"rate", 613, 4, 0, -1, -1, 0x1, -1, 4, 19, ""},
        {"level", 512, 0, 0, -1, -1, 0x1, -1, 5, 19, "42"},
        {"second", 516, 3, 20, -1, -1, 0x1, -1, 6, 19, ""},
        {"amount", 766, 11, 0, 10, 2, 0x1, -1, 7, 19, ""},
        {"price", 614, 5, 0, -1, -1, 0x1, -1, 8, 19, ""},
        {"when", 609, 9, 0, -1, -1, 0x1, -1, 9, 19, ""},
        {"code", 516, 3, 8, -1, -1, 0x1, -1, 10, 19, "abc"},
    };
    s.fields.insert(s.fields.end(), memo.begin(), memo.end());
    load_model();
  }

  // Checks the initial value of every field of a memo object.
  static void expect_initial(dbs_ty_lobj* o) {
    const dbs_ty_slot* v = o->slots;
    EXPECT_EQ(v[0].l, 0);
    EXPECT_EQ(static_cast<const char*>(v[1].p), kLongDefault);
    EXPECT_EQ(*static_cast<const float*>(v[2].p), 0.0f);
    EXPECT_STREQ(static_cast<const char*>(v[3].p), "");
    EXPECT_EQ(*static_cast<const double*>(v[4].p), 0.0);
    EXPECT_EQ(v[5].l, 42);
    EXPECT_STREQ(static_cast<const char*>(v[6].p), "");
    const auto* d = static_cast<const cmn_ty_decimal*>(v[7].p);
    EXPECT_STREQ(d->text, "0.0");
    EXPECT_EQ(d->precision, 2);
    EXPECT_EQ(d->scale, 1);
    EXPECT_EQ(*static_cast<const double*>(v[8].p), 0.0);
    const auto* c = static_cast<const clktime*>(v[9].p);
    EXPECT_EQ(c->day, -53690);
    EXPECT_EQ(c->ticks, 0);
    EXPECT_STREQ(static_cast<const char*>(v[10].p), "abc");
    for (long i = 0; i < o->schema->nfields; ++i) EXPECT_EQ(o->dirty[i], 0) << i;
  }
};

struct boxed_field {
  long index;
  size_t size;
};
const boxed_field kBoxes[] = {{2, sizeof(float)}, {4, sizeof(double)},         {7, sizeof(cmn_ty_decimal)},
                              {8, sizeof(double)}, {9, sizeof(clktime)}};

}  // namespace

TEST_F(object_init, EveryValueLiesAlignedInTheObjectsPoolAndApart) {
  dbs_ty_lobj* o = make(19);
  ASSERT_NE(o, nullptr);
  expect_initial(o);
  for (const boxed_field& b : kBoxes) {
    const void* p = o->slots[b.index].p;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << b.index;
    long inside = 0;
    EXPECT_EQ(utl_pl_contains(o->pool, p, static_cast<long>(b.size), &inside), 0) << b.index;
    EXPECT_EQ(inside, 1) << b.index;
  }
  for (long text : {1, 3, 6, 10}) {
    long inside = 0;
    const auto* t = static_cast<const char*>(o->slots[text].p);
    EXPECT_EQ(utl_pl_contains(o->pool, t, static_cast<long>(std::strlen(t)) + 1, &inside), 0) << text;
    EXPECT_EQ(inside, 1) << text;
  }
  EXPECT_EQ(o->slots[3].p, o->slots[6].p);  // one empty text for the fields without a default

  // Each boxed value written to its last byte leaves every other value whole.
  for (const boxed_field& b : kBoxes) std::memset(o->slots[b.index].p, 0x7f, b.size);
  for (const boxed_field& b : kBoxes) {
    const auto* bytes = static_cast<const unsigned char*>(o->slots[b.index].p);
    for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(bytes[k], 0x7f) << b.index << " byte " << k;
  }
  EXPECT_EQ(static_cast<const char*>(o->slots[1].p), kLongDefault);
  EXPECT_STREQ(static_cast<const char*>(o->slots[3].p), "");
  EXPECT_STREQ(static_cast<const char*>(o->slots[10].p), "abc");
  EXPECT_EQ(dbs_obj_free_local("test", o), 0);
}

TEST_F(object_init, ClearAndResetGiveTheInitialValuesAgain) {
  dbs_ty_lobj* o = make(19);
  ASSERT_NE(o, nullptr);
  const char* text = "a text longer than the default one of the code field";
  ASSERT_EQ(dbs_fld_set(o, 10, &text), 0);
  ASSERT_EQ(dbs_fld_set(o, 3, &text), 0);
  long level = 9;
  ASSERT_EQ(dbs_fld_set(o, 5, &level), 0);
  clktime when{1000, 300};
  clktime* wp = &when;
  ASSERT_EQ(dbs_fld_set(o, 9, &wp), 0);
  double rate = 2.5;
  double* rp = &rate;
  ASSERT_EQ(dbs_fld_set(o, 4, &rp), 0);

  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(dbs_obj_clear(o), 0);
    expect_initial(o);
    ASSERT_EQ(dbs_fld_set(o, 3, &text), 0);
    ASSERT_EQ(dbs_fld_set(o, 9, &wp), 0);
    ASSERT_EQ(dbs_obj_reset_fields(o, 0), 0);
    expect_initial(o);
  }
  EXPECT_EQ(dbs_obj_free_local("test", o), 0);
}

// A query's objects are freed together and the next query makes as many
// again: their pools' blocks are kept and reused, and an object made in a
// reused block reads exactly as one made in a block fresh from the heap.
TEST_F(object_init, ObjectsInReusedBlocksReadAsFreshOnes) {
  ASSERT_EQ(utl_mem_is_mode_on(), 0);
  utl_pl_term();  // no kept block of an earlier test
  // The extents (size, bytes left) of an object made in fresh blocks.
  auto extents = [](const dbs_ty_lobj* o) {
    std::vector<std::pair<long, long>> e;
    for (const utl_ty_pool_extent* x = o->pool->first; x; x = x->next) e.emplace_back(x->size, x->left);
    return e;
  };
  dbs_ty_lobj* fresh = make(19);
  ASSERT_NE(fresh, nullptr);
  const auto fresh_extents = extents(fresh);

  const char* text = "a text longer than the default one of the code field, and than a new object's extent too";
  long level = 9;
  clktime when{1000, 300};
  clktime* wp = &when;
  double rate = 2.5;
  double* rp = &rate;
  std::vector<dbs_ty_lobj*> objs;
  std::vector<const void*> pools;
  for (int i = 0; i < 20; ++i) {
    dbs_ty_lobj* o = make(19);
    ASSERT_NE(o, nullptr);
    for (long f : {1L, 3L, 6L, 10L}) ASSERT_EQ(dbs_fld_set(o, f, &text), 0);
    ASSERT_EQ(dbs_fld_set(o, 5, &level), 0);
    ASSERT_EQ(dbs_fld_set(o, 9, &wp), 0);
    ASSERT_EQ(dbs_fld_set(o, 4, &rp), 0);
    // Every byte of the object's own extent dirty as well.
    std::memset(o->pool->own + 1, 0x5a, static_cast<size_t>(o->pool->own->size));
    objs.push_back(o);
    pools.push_back(o->pool);
  }
  for (dbs_ty_lobj* o : objs) ASSERT_EQ(dbs_obj_free_local("test", o), 0);
  EXPECT_GE(utl_pl_cache_blocks(), 20);

  for (int i = 0; i < 20; ++i) {
    dbs_ty_lobj* o = make(19);
    ASSERT_NE(o, nullptr);
    SCOPED_TRACE(i);
    EXPECT_NE(std::find(pools.begin(), pools.end(), o->pool), pools.end());  // a kept block
    EXPECT_EQ(extents(o), fresh_extents);
    expect_initial(o);
    objs[static_cast<size_t>(i)] = o;
  }
  for (dbs_ty_lobj* o : objs) ASSERT_EQ(dbs_obj_free_local("test", o), 0);
  EXPECT_EQ(dbs_obj_free_local("test", fresh), 0);
}

// A write by position and the same write through the generic id reach the
// same slot with the same marks; ids that are no position still go through
// the map and are refused as before.
TEST_F(object_init, WritesByPositionAndByMapAgree) {
  dbs_ty_lobj* o = make(19);
  ASSERT_NE(o, nullptr);
  long number = 77;
  ASSERT_EQ(dbs_fld_set_it(o, 0, &number, DBS_FLD_OID_OK | DBS_FLD_MARK2), 0);
  EXPECT_EQ(o->slots[0].l, 77);
  EXPECT_EQ(o->dirty[0], 3);
  number = 78;
  ASSERT_EQ(dbs_fld_set_it(o, TYP_GENERIC | 3, &number, DBS_FLD_OID_OK | DBS_FLD_MARK4), 0);
  EXPECT_EQ(o->slots[0].l, 78);
  EXPECT_EQ(o->dirty[0], 7);
  EXPECT_NE(dbs_fld_set_it(o, 0, &number, 0), 0);  // the object id needs its flag by position too

  const long refused[] = {-1, 11, 12, 1000, TYP_GENERIC | 99};
  for (long id : refused) {
    EXPECT_NE(dbs_fld_set_it(o, id, &number, DBS_FLD_CUT), 0) << id;
    cmn_alrt_clear(nullptr);
  }
  for (long i = 0; i < o->schema->nfields; ++i) EXPECT_EQ(o->dirty[i] & 1, i == 0 ? 1 : 0) << i;
  EXPECT_EQ(dbs_obj_free_local("test", o), 0);
}

// Decimals are rounded to their scale in the object's own box: the
// caller's value is left as given, and a value written onto itself (a
// field copied to the same field) stays whole.
TEST_F(object_init, DecimalsRoundInTheirBoxAndLeaveTheCallersValue) {
  const struct {
    const char* given;
    long scale;
    const char* stored;
  } cases[] = {{"1.005", 2, "1.01"}, {"2.5", 0, "3"}, {"9.999", 2, "10.00"}, {"-0.125", 2, "-0.13"},
               {"12.34", 2, "12.34"}, {"7", 2, "7"},  {"-5.", 2, "-5."}, {"42.125", -1, "42.125"},
               {"", 2, ""}, {"0.5", 0, "1"}};
  dbs_ty_lobj* o = make(19);
  ASSERT_NE(o, nullptr);
  void* const box = o->slots[7].p;
  for (const auto& c : cases) {
    cmn_ty_decimal d{};
    std::strcpy(d.text, c.given);
    d.precision = 10;
    d.scale = c.scale;
    cmn_ty_decimal* dp = &d;
    ASSERT_EQ(dbs_fld_set(o, 7, &dp), 0) << c.given;
    EXPECT_EQ(o->slots[7].p, box);  // the fresh box is reused
    const auto* stored = static_cast<const cmn_ty_decimal*>(o->slots[7].p);
    EXPECT_STREQ(stored->text, c.stored) << c.given;
    EXPECT_EQ(stored->scale, c.scale);
    EXPECT_STREQ(d.text, c.given);
  }
  ASSERT_EQ(dbs_fld_copy(o, 7, o, 7), 0);
  EXPECT_STREQ(static_cast<const cmn_ty_decimal*>(o->slots[7].p)->text, "1");
  clktime when{1234, 5678};
  clktime* wp = &when;
  ASSERT_EQ(dbs_fld_set(o, 9, &wp), 0);
  ASSERT_EQ(dbs_fld_copy(o, 9, o, 9), 0);
  const auto* c = static_cast<const clktime*>(o->slots[9].p);
  EXPECT_EQ(c->day, 1234);
  EXPECT_EQ(c->ticks, 5678);
  EXPECT_EQ(dbs_obj_free_local("test", o), 0);
}

// A decimal whose text is no number is refused whatever its scale (a
// negative scale is never rounded, so nothing else would clean it): the
// object keeps its value and stays clean, and the caller learns why.
TEST_F(object_init, DecimalsThatAreNoNumberAreRefusedAtEveryScale) {
  const char* const texts[] = {"1,title='INJECTED'", "1.2x", "1 ", " 1", "1.2.3", "--1", "-", ".", "1e5",
                               "+1", "0x10", "1;drop table t", "NULL", "'1'"};
  const long scales[] = {-1, 0, 2};
  dbs_ty_lobj* o = make(19);
  ASSERT_NE(o, nullptr);
  cmn_ty_decimal good{};
  std::strcpy(good.text, "12.5");
  good.precision = 3;
  good.scale = -1;
  cmn_ty_decimal* gp = &good;
  ASSERT_EQ(dbs_fld_set(o, 7, &gp), 0);
  o->dirty[7] = 0;
  for (const char* text : texts) {
    for (long scale : scales) {
      SCOPED_TRACE(std::string(text) + " scale " + std::to_string(scale));
      cmn_ty_decimal d{};
      std::strcpy(d.text, text);
      d.precision = 10;
      d.scale = scale;
      cmn_ty_decimal* dp = &d;
      cmn_alrt_clear(nullptr);
      EXPECT_EQ(dbs_fld_set(o, 7, &dp), CMN_DEC_NOT_A_NUMBER);
      long code = 0;
      const char* message = nullptr;
      ASSERT_EQ(cmn_alrt_top(nullptr, &code, &message), 0);
      EXPECT_EQ(code, CMN_DEC_NOT_A_NUMBER);
      EXPECT_STREQ(static_cast<const cmn_ty_decimal*>(o->slots[7].p)->text, "12.5");
      EXPECT_EQ(o->dirty[7], 0);
    }
  }
  // A text that fills its field without an end is no number either.
  cmn_ty_decimal full{};
  std::memset(full.text, '1', sizeof full.text);
  cmn_ty_decimal* fp = &full;
  EXPECT_EQ(dbs_fld_set(o, 7, &fp), CMN_DEC_NOT_A_NUMBER);
  EXPECT_STREQ(static_cast<const cmn_ty_decimal*>(o->slots[7].p)->text, "12.5");
  cmn_alrt_clear(nullptr);
  EXPECT_EQ(dbs_obj_free_local("test", o), 0);
}

// An object shares one block with the pool made with it; a move hands that
// pool to another object, so a block goes only when both its object and its
// pool are gone. Every order of moves and frees leaves no block behind and
// reads no freed memory (checked under the sanitizers).
TEST_F(object_init, MovedPoolsAndTheirObjectsAreFreedInAnyOrder) {
  ASSERT_EQ(utl_mem_set_mode(1), 0);  // checked blocks, counted
  // The owners' names are kept (in blocks of their own) at their first use.
  ASSERT_EQ(dbs_obj_free_local("test", make(19)), 0);
  const long before = utl_mem_num_checked();
  const char* texts[3] = {"first object", "second object", "third object"};
  for (int order = 0; order < 4; ++order) {
    SCOPED_TRACE(order);
    dbs_ty_lobj* o[3] = {make(19), make(19), make(19)};
    ASSERT_TRUE(o[0] && o[1] && o[2]);
    // One block each, and one extent each for the default longer than it.
    EXPECT_EQ(utl_mem_num_checked() - before, 6);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(dbs_fld_set(o[i], 3, &texts[i]), 0);
    dbs_obj_incr_ref(o[1]);                // held elsewhere: left empty by the move
    ASSERT_EQ(dbs_obj_move(o[0], o[1]), 0);  // o[0] takes o[1]'s pool
    EXPECT_STREQ(static_cast<const char*>(o[0]->slots[3].p), texts[1]);
    expect_initial(o[1]);
    if (order & 1) {
      ASSERT_EQ(dbs_obj_move(o[2], o[0]), 0);  // o[0] is freed, its pool goes on in o[2]
      EXPECT_STREQ(static_cast<const char*>(o[2]->slots[3].p), texts[1]);
      o[0] = nullptr;
    }
    const int frees[2][3] = {{0, 1, 2}, {2, 1, 0}};
    for (int i : frees[order >> 1]) {
      if (o[i]) {
        EXPECT_EQ(dbs_obj_free_local("test", o[i]), 0);
      }
    }
    EXPECT_EQ(utl_mem_num_checked(), before);
  }
  utl_mem_set_mode(0);
}

// Objects made from a maker found once (a query's rows) are the objects
// dbs_obj_make makes; a type without schema is refused by both alike.
TEST_F(object_init, AMakerMakesWhatMakeMakes) {
  dbs_ty_obj_maker maker;
  ASSERT_EQ(dbs_obj_maker_init(19, &maker), 0);
  dbs_ty_lobj* kept = nullptr;
  for (int i = 0; i < 3; ++i) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(dbs_obj_make_with(&maker, &o), 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->schema, maker.schema);
    EXPECT_EQ(o->ref_count, 1);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(o->pool->own->size, maker.sizes.extent);
    expect_initial(o);
    // Each object's values lie aligned in its own pool, the empty texts shared.
    for (const boxed_field& b : kBoxes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(o->slots[b.index].p) % 8, 0u) << b.index;
      long inside = 0;
      EXPECT_EQ(utl_pl_contains(o->pool, o->slots[b.index].p, static_cast<long>(b.size), &inside), 0);
      EXPECT_EQ(inside, 1) << b.index;
    }
    long inside = 0;
    EXPECT_EQ(utl_pl_contains(o->pool, o->slots[10].p, 4, &inside), 0);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(o->slots[3].p, o->slots[6].p);
    // Values written into one object leave the next one's initial.
    for (const boxed_field& b : kBoxes) std::memset(o->slots[b.index].p, 0x7f, b.size);
    static_cast<char*>(o->slots[10].p)[0] = 'x';
    o->dirty[0] = 1;
    if (kept == nullptr) {
      kept = o;
      continue;
    }
    EXPECT_EQ(dbs_obj_free_local("test", o), 0);
  }
  EXPECT_EQ(dbs_obj_free_local("test", kept), 0);
  dbs_ty_lobj* o = nullptr;
  const long refused = dbs_obj_make(nullptr, 4711, &o);
  EXPECT_NE(refused, 0);
  cmn_alrt_clear(nullptr);
  dbs_ty_obj_maker none;
  EXPECT_EQ(dbs_obj_maker_init(4711, &none), refused);
  EXPECT_EQ(none.schema, nullptr);
}
