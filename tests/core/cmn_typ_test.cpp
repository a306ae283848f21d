// The data-type registry: built-in types, installs, groups, special and
// composite classes, names and the memory procedures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_typ.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/cmn/cmn_typ_int.h"
#include "core/cmn_main_fixture.h"
#include "core/core_fixture.h"

namespace {

class CmnTyp : public ::testing::Test {
 protected:
  // Each test starts on the registry as compiled in, and leaves it so: the
  // groups, classes and methods a test installs would answer for the next
  // suite's ids.
  void SetUp() override {
    core_fresh_cmn();
    // The alert list must start empty, because tests below count alerts exactly (four in
    // InvalidIds, one in each slot case) and read them by position from zero.
    cmn_alrt_clear(nullptr);
  }
  void TearDown() override { core_fresh_cmn(); }
};

// cmp_a and cmp_b ignore their arguments and return different constants, so the value
// cmn_typ_valcomp hands back tells which type's method ran. This also lets tests pass null for
// both values.
long cmp_a(const void*, const void*) { return 1; }
long cmp_b(const void*, const void*) { return 2; }
// Used only for its address: the tests compare it with what the registry hands back, in the print
// slot and also in the get_name slot, and do not call it.
long print_x(FILE*, long, const void*, long, long) { return 0; }

// One row per built-in type. The size is in bytes as cmn_typ_info reports it, and class_code is
// checked against the stored record, since cmn_typ_info has no output for it here.
struct builtin_case {
  long id;
  const char* name;
  long class_code;
  long flags;
  long size;
};

class CmnTypBuiltin : public CmnTyp, public ::testing::WithParamInterface<builtin_case> {};

TEST_P(CmnTypBuiltin, NameFlagsAndSize) {
  const builtin_case& c = GetParam();
  long id_word = 0, flags = 0, size = 0;
  const char* name = nullptr;
  // Outputs the caller does not want may be null; here the four method outputs are skipped and the
  // call still succeeds.
  ASSERT_EQ(cmn_typ_info(c.id, &id_word, &flags, &name, &size, nullptr, nullptr, nullptr, nullptr), 0);
  // The id word is stored apart from the id used to look the type up. For 670 the two differ, so
  // the test expects 573 there and the type's own id in the other rows.
  EXPECT_EQ(id_word, c.id == 670 ? 573 : c.id);
  EXPECT_STREQ(name, c.name);
  // For a built-in type the full query, the name call and the class name call must all agree on
  // the same text.
  EXPECT_STREQ(cmn_typ_name(c.id), c.name);
  EXPECT_STREQ(cmn_typ_class_name(c.id), c.name);
  EXPECT_EQ(flags, c.flags);
  EXPECT_EQ(cmn_typ_get_flags(c.id), c.flags);
  EXPECT_EQ(size, c.size);
  cmn_ty_obj_info rec;
  ASSERT_EQ(cmn_typ_get_obj_info(c.id, &rec), 0);
  EXPECT_EQ(rec.class_code, c.class_code);
  long found = 0;
  ASSERT_EQ(cmn_typ_name_to_id(c.name, &found), 0);
  EXPECT_EQ(found <= c.id, true);  // a repeated name gives its first id
  EXPECT_STREQ(cmn_typ_name(found), c.name);
  EXPECT_EQ(cmn_typ_is_valid_type(c.id), 1);
  // Built-in types are valid but are not database types. That answer becomes 1 only for ids inside
  // a group made with cmn_typ_construct_object, as the group test shows.
  EXPECT_EQ(cmn_typ_is_valid_db_type(c.id), 0);
}

// Sizes that depend on the platform's word are written as multiples of W. With an 8-byte long,
// "object id" is 3 * W = 24 bytes and "decimal" is 48 + 2 * W = 64.
constexpr long W = static_cast<long>(sizeof(long));

INSTANTIATE_TEST_SUITE_P(
    Types, CmnTypBuiltin,
    ::testing::Values(builtin_case{512, "long integer", 0, 7, W}, builtin_case{513, "short integer", 1, 7, 2},
                      builtin_case{514, "float", 2, 3, 4}, builtin_case{515, "char", 3, 1, 1},
                      builtin_case{516, "char pointer", 4, 2, W}, builtin_case{517, "void pointer", 5, 1, W},
                      builtin_case{518, "collection header", 300, 0, W},
                      builtin_case{523, "schema", 0, 1, 0},
                      builtin_case{527, "CMN alert message", 0, 1, 2 * W},
                      builtin_case{561, "Test structure", 1, 1, 4 * W},
                      builtin_case{577, "relation", 0, 7, W}, builtin_case{580, "query condition", 0, 1, 3 * W},
                      builtin_case{594, "object id", 11, 1, 3 * W}, builtin_case{596, "Name Value Pair", 0, 1, 3 * W},
                      builtin_case{597, "Value", 0, 1, 2 * W}, builtin_case{609, "clk_ty_time", 1400, 3, 0},
                      builtin_case{613, "double", 0, 3, 8}, builtin_case{614, "money", 0, 3, 8},
                      builtin_case{604, "logic-desc edt ", 0, 1, 0},
                      builtin_case{670, "Object Relation", 0, 1, 0},
                      builtin_case{689, "Long Integer Triple", 0, 1, 6 * W},
                      builtin_case{738, "Long Integer Dozen", 0, 1, 12 * W},
                      builtin_case{746, "Boolean", 0, 1, 0},
                      builtin_case{766, "decimal", 6, 3, 48 + 2 * W},
                      builtin_case{811, "Configurator Role Type", 0, 1, 0}));

// Several built-in types may carry the same name, so a name does not identify one type. The lookup
// must settle on the lowest id, or callers would get an answer that depends on search order.
TEST_F(CmnTyp, RepeatedBuiltinNamesGiveTheFirstId) {
  long id = 0;
  ASSERT_EQ(cmn_typ_name_to_id("field schema", &id), 0);
  EXPECT_EQ(id, 524);
  ASSERT_EQ(cmn_typ_name_to_id("Query Expression", &id), 0);
  EXPECT_EQ(id, 586);
}

TEST_F(CmnTyp, InvalidIds) {
  // 511 and 812 sit just outside the built-in range of 512 to 811, so they catch an off-by-one at
  // either end. 511 is refused only while no group covers it; ObjectTypeNames makes 0 to 511
  // valid.
  for (long id : {511L, 812L, 5000L, -1L}) {
    EXPECT_STREQ(cmn_typ_name(id), "unknown data type") << id;
    EXPECT_EQ(cmn_typ_is_valid_type(id), 0) << id;
    EXPECT_EQ(cmn_typ_get_flags(id), 0) << id;
    EXPECT_STREQ(cmn_typ_class_name(id), "Unknown Class") << id;
    EXPECT_EQ(cmn_typ_name_id(id), 0) << id;
  }
  EXPECT_EQ(cmn_typ_install(5000, -1, -1, nullptr, 4, nullptr, nullptr, nullptr, nullptr), 0x100000);
  // An unknown type gives 0x100019 here but 0x100000 from the install, info and size calls, so
  // callers cannot test for one common status.
  EXPECT_EQ(cmn_typ_get_obj_info(5000, nullptr), 0x100019);
  EXPECT_EQ(cmn_typ_info(5000, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0x100000);
  long size = 0;
  EXPECT_EQ(cmn_typ_get_size(nullptr, 5000, &size), 0x100000);
  // The four failing calls after the loop account for all four alerts. The name, flag and validity
  // queries in the loop answer with fallback values and raise none.
  ASSERT_EQ(core_num_alerts(), 4);
  const char* text = nullptr;
  // Alerts are numbered from zero in the order raised, so index 1 belongs to the
  // cmn_typ_get_obj_info call.
  cmn_alrt_ith(nullptr, 1, nullptr, &text);
  EXPECT_STREQ(text, "Invalid class 5000.");
}

TEST_F(CmnTyp, InstallSetsSizeAndMethods) {
  // A number of -1 or a null name means "not given" and leaves the stored entry alone. Method
  // arguments differ: a null one is read back as null.
  ASSERT_EQ(cmn_typ_install(640, -1, -1, nullptr, 24, nullptr, core_long_cmp, nullptr, print_x), 0);
  long size = 0;
  cmn_ty_compare_proc compare = nullptr;
  cmn_ty_print_proc print = nullptr;
  cmn_ty_length_proc length = core_str_len;  // must be overwritten with null
  ASSERT_EQ(cmn_typ_info(640, nullptr, nullptr, nullptr, &size, &length, &compare, nullptr, &print), 0);
  EXPECT_EQ(size, 24);
  EXPECT_EQ(compare, &core_long_cmp);
  EXPECT_EQ(print, &print_x);
  EXPECT_EQ(length, nullptr);
  long a = 3, b = 9, r = 0;
  // The return value is only the status; the outcome of the comparison goes to r. Comparing 3 with
  // 9 through core_long_cmp gives -1.
  ASSERT_EQ(cmn_typ_valcomp(640, &a, &b, &r), 0);
  EXPECT_EQ(r, -1);
  // With no length method installed, the size is the fixed 24 from the install, whatever the value
  // holds.
  ASSERT_EQ(cmn_typ_get_size(&a, 640, &size), 0);
  EXPECT_EQ(size, 24);
  // Only the given arguments change; the name and flags stay.
  EXPECT_STREQ(cmn_typ_name(640), "DE Import Object Info");
  EXPECT_EQ(cmn_typ_get_flags(640), 1);
  // No compare method.
  EXPECT_EQ(cmn_typ_valcomp(641, &a, &b, &r), 0x100000);
}

TEST_F(CmnTyp, LengthMethodOverridesTheSize) {
  ASSERT_EQ(cmn_typ_install(642, -1, -1, nullptr, 8, core_str_len, nullptr, nullptr, nullptr), 0);
  long size = 0;
  // "hello" has five characters and core_str_len counts the terminator, so the answer is 6. The
  // installed size of 8 is used only when there is no length method.
  ASSERT_EQ(cmn_typ_get_size("hello", 642, &size), 0);
  EXPECT_EQ(size, 6);
}

TEST_F(CmnTyp, InstallInfoAndReadBack) {
  cmn_ty_type_info info;
  // The structure must be initialised before single fields are set, because -1 and null are what
  // mark the other fields as not given.
  cmn_typ_init_info(&info);
  EXPECT_EQ(info.reserved, -1);
  EXPECT_EQ(info.class_code, -1);
  EXPECT_EQ(info.size, -1);
  EXPECT_EQ(info.compare, nullptr);
  info.class_code = 77;
  info.compare = cmn_typ_proc(cmp_a);
  info.get_name = cmn_typ_proc(print_x);
  info.extra = 999;  // not stored
  ASSERT_EQ(cmn_typ_install_info(643, &info), 0);
  cmn_ty_type_info back;
  ASSERT_EQ(cmn_typ_get_info(643, &back), 0);
  EXPECT_EQ(back.class_code, 77);
  // The size was left at -1, and that marker must not reach the registry: the stored size reads
  // back as 0.
  EXPECT_EQ(back.size, 0);
  EXPECT_EQ(back.compare, cmn_typ_proc(cmp_a));
  EXPECT_EQ(back.get_name, cmn_typ_proc(print_x));
  EXPECT_EQ(back.extra, 0);
  // The access table has its own order of eight entries, in which get_name is at index 6. The
  // compare method installed above does not show up at index 0.
  cmn_ty_method_proc access[8];
  ASSERT_EQ(cmn_typ_access_methods(643, access), 0);
  EXPECT_EQ(access[6], cmn_typ_proc(print_x));
  EXPECT_EQ(access[0], nullptr);
  // A type without methods is not an error. The call succeeds and must overwrite all eight
  // entries, which still hold the pointers of type 643.
  ASSERT_EQ(cmn_typ_access_methods(644, access), 0);
  for (auto* p : access) EXPECT_EQ(p, nullptr);
}

TEST_F(CmnTyp, MethodInstallErrors) {
  cmn_ty_method list[] = {{11, cmn_typ_proc(cmp_a)}, {40, cmn_typ_proc(cmp_b)}, {6, cmn_typ_proc(print_x)}};
  // Pairs are written in list order and the first bad number stops the call without undoing
  // earlier ones. Slot 11 is therefore set, 40 is refused and 6 stays empty.
  EXPECT_EQ(cmn_typ_install_methods(645, 3, list), 0x10001a);
  cmn_ty_method_proc p = nullptr;
  ASSERT_EQ(cmn_typ_find_callback(645, 11, &p), 0);
  EXPECT_EQ(p, cmn_typ_proc(cmp_a));  // written before the bad pair
  ASSERT_EQ(cmn_typ_find_callback(645, 6, &p), 0);
  EXPECT_EQ(p, nullptr);  // not reached
  const char* text = nullptr;
  cmn_alrt_ith(nullptr, 0, nullptr, &text);
  EXPECT_STREQ(text, "Invalid message ID 40.");
  EXPECT_EQ(cmn_typ_install_callback(645, 33, cmn_typ_proc(cmp_b)), 0x100001);
  EXPECT_EQ(cmn_typ_find_callback(645, 33, &p), 0x100001);
  // A slot number out of range has two statuses: 0x100001 from the two callback calls and 0x10001a
  // from the method search.
  EXPECT_EQ(cmn_typ_find_single_method(645, 33, &p, nullptr), 0x10001a);
  // Slot 12 is in range but empty. cmn_typ_find_single_method treats that as an error, while
  // cmn_typ_find_callback succeeds with a null pointer, as for slot 6 above.
  EXPECT_EQ(cmn_typ_find_single_method(645, 12, &p, nullptr), 0x10001e);
  cmn_alrt_top(nullptr, nullptr, &text);
  EXPECT_STREQ(text, "There is no method installed for message 12 in class Data Generator Relation Clause.");
}

// Every call on one method slot of a type checks the slot number before the
// type, and reports a bad slot with one alert of the code it returns.
struct slot_case {
  const char* call;
  long (*run)(long id, long number);
  long id;
  long number;
  long status;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// slot_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const slot_case& c, std::ostream* os) {
  *os << c.call << "(" << c.id << ", " << c.number << ")";
}

// This and the next three wrappers give calls with different parameters the one signature that
// slot_case::run needs. Results are dropped, since each row expects an error.
long install_callback(long id, long number) { return cmn_typ_install_callback(id, number, cmn_typ_proc(cmp_a)); }
long find_callback(long id, long number) {
  cmn_ty_method_proc p = nullptr;
  return cmn_typ_find_callback(id, number, &p);
}
long find_single_method(long id, long number) {
  cmn_ty_method_proc p = nullptr;
  return cmn_typ_find_single_method(id, number, &p, nullptr);
}
long find_methods(long id, long number) {
  long count = 0;
  return cmn_typ_find_methods(id, number, nullptr, &count, nullptr, nullptr);
}

class CmnTypSlot : public CmnTyp, public ::testing::WithParamInterface<slot_case> {};

TEST_P(CmnTypSlot, BadSlotOrTypeIsOneAlert) {
  const slot_case& c = GetParam();
  EXPECT_EQ(c.run(c.id, c.number), c.status);
  ASSERT_EQ(core_num_alerts(), 1);
  long code = 0;
  cmn_alrt_top(nullptr, &code, nullptr);
  EXPECT_EQ(code, c.status);
}

// Type 645 exists and 5000 does not. The rows with 5000 and CMN_TYP_NUM_METHODS are wrong in both
// arguments, so the slot status they expect proves that the slot is checked first.
// CMN_TYP_NUM_METHODS itself is the first number past the end.
INSTANTIATE_TEST_SUITE_P(
    Calls, CmnTypSlot,
    ::testing::Values(slot_case{"install_callback", install_callback, 645, -1, CMN_TYP_BAD_CALLBACK},
                      slot_case{"install_callback", install_callback, 5000, CMN_TYP_NUM_METHODS,
                                CMN_TYP_BAD_CALLBACK},
                      slot_case{"install_callback", install_callback, 5000, 11, CMN_TYP_BAD_CLASS},
                      slot_case{"find_callback", find_callback, 645, -1, CMN_TYP_BAD_CALLBACK},
                      slot_case{"find_callback", find_callback, 5000, CMN_TYP_NUM_METHODS, CMN_TYP_BAD_CALLBACK},
                      slot_case{"find_callback", find_callback, 5000, 11, CMN_TYP_BAD_CLASS},
                      slot_case{"find_single_method", find_single_method, 645, -1, CMN_TYP_BAD_METHOD},
                      slot_case{"find_single_method", find_single_method, 5000, CMN_TYP_NUM_METHODS,
                                CMN_TYP_BAD_METHOD},
                      slot_case{"find_single_method", find_single_method, 5000, 11, CMN_TYP_BAD_CLASS},
                      slot_case{"find_methods", find_methods, 645, -1, CMN_TYP_BAD_METHOD},
                      slot_case{"find_methods", find_methods, 5000, CMN_TYP_NUM_METHODS, CMN_TYP_BAD_METHOD},
                      slot_case{"find_methods", find_methods, 5000, 11, CMN_TYP_BAD_CLASS}));

TEST_F(CmnTyp, CallbacksAndSharedTables) {
  ASSERT_EQ(cmn_typ_install_callback(650, 12, cmn_typ_proc(cmp_a)), 0);
  // From here 651 has no table of its own; the shared flag records that it uses the table of 650.
  ASSERT_EQ(cmn_typ_install_same_as(651, 650), 0);
  EXPECT_NE(cmn_typ_get_flags(651) & CMN_TYP_FLAG_SHARED, 0);
  cmn_ty_method_proc p = nullptr;
  ASSERT_EQ(cmn_typ_find_callback(651, 12, &p), 0);
  EXPECT_EQ(p, cmn_typ_proc(cmp_a));
  // A callback written through the sharing type lands in the shared table.
  ASSERT_EQ(cmn_typ_install_callback(651, 13, cmn_typ_proc(cmp_b)), 0);
  ASSERT_EQ(cmn_typ_find_callback(650, 13, &p), 0);
  EXPECT_EQ(p, cmn_typ_proc(cmp_b));
  // Adding methods copies the shared table first: the other type keeps its own.
  cmn_ty_method more[] = {{11, cmn_typ_proc(core_long_cmp)}};
  // The copy keeps what was shared, so slot 12 still answers for 651, while the new slot 11 must
  // not appear in 650. The flag is cleared because 651 now has its own table.
  ASSERT_EQ(cmn_typ_add_methods(651, 1, more), 0);
  EXPECT_EQ(cmn_typ_get_flags(651) & CMN_TYP_FLAG_SHARED, 0);
  ASSERT_EQ(cmn_typ_find_callback(651, 12, &p), 0);
  EXPECT_EQ(p, cmn_typ_proc(cmp_a));
  ASSERT_EQ(cmn_typ_find_callback(650, 11, &p), 0);
  EXPECT_EQ(p, nullptr);
  // Installing replaces a shared table with a fresh one.
  ASSERT_EQ(cmn_typ_install_same_as(652, 650), 0);
  // Unlike adding, installing does not carry the old entries over. Slot 12 came from 650 and must
  // be empty afterwards.
  ASSERT_EQ(cmn_typ_install_methods(652, 1, more), 0);
  ASSERT_EQ(cmn_typ_find_callback(652, 12, &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(cmn_typ_install_same_as(652, 5000), 0x100019);
}

TEST_F(CmnTyp, GroupsShareOneTableUntilAnIdGetsItsOwn) {
  cmn_ty_type_info info;
  cmn_typ_init_info(&info);
  info.compare = cmn_typ_proc(cmp_a);
  // Both ends of the range belong to the group: 2010 is valid and 2011 is not. The size was left
  // at -1, and members then report the size of a pointer.
  ASSERT_EQ(cmn_typ_construct_object(2000, 2010, &info), 0);
  for (long id : {2000L, 2005L, 2010L}) {
    EXPECT_EQ(cmn_typ_is_valid_db_type(id), 1) << id;
    long r = 0;
    ASSERT_EQ(cmn_typ_valcomp(id, nullptr, nullptr, &r), 0);
    EXPECT_EQ(r, 1) << id;
    long size = 0;
    ASSERT_EQ(cmn_typ_get_size(nullptr, id, &size), 0);
    EXPECT_EQ(size, static_cast<long>(sizeof(void*)));
  }
  EXPECT_EQ(cmn_typ_is_valid_type(2011), 0);
  cmn_ty_method own[] = {{11, cmn_typ_proc(cmp_b)}};
  // Giving 2005 its own methods must split it from the group. Its neighbours 2004 and 2006 are
  // checked because a wrong split of the range would show there first.
  ASSERT_EQ(cmn_typ_install_methods(2005, 1, own), 0);
  long r = 0;
  ASSERT_EQ(cmn_typ_valcomp(2005, nullptr, nullptr, &r), 0);
  EXPECT_EQ(r, 2);
  for (long id : {2000L, 2004L, 2006L}) {
    ASSERT_EQ(cmn_typ_valcomp(id, nullptr, nullptr, &r), 0);
    EXPECT_EQ(r, 1) << id;
  }
  // The special class keeps being found and updated in place.
  cmn_ty_method again[] = {{11, cmn_typ_proc(core_long_cmp)}};
  ASSERT_EQ(cmn_typ_add_methods(2005, 1, again), 0);
  // core_long_cmp reads its arguments, so real values are needed from here on for 2005. Equal
  // values give 0, which neither cmp_a nor cmp_b can return.
  long a = 1, b = 1;
  ASSERT_EQ(cmn_typ_valcomp(2005, &a, &b, &r), 0);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(cmn_typ_valcomp(2006, nullptr, nullptr, &r), 0);
  EXPECT_EQ(r, 1);
}

long fake_get_name(long id, long, const char** name, const char**) {
  // The text is static because the caller gets a pointer into it that must outlive the call. The
  // next call overwrites it, so a name has to be used before another is asked for.
  static std::string text;
  text = "schema type " + std::to_string(id);
  *name = text.c_str();
  return 0;
}

long fake_name_to_id(const char* name, const char*, long* id, long*) {
  // Any name but "contract" is refused with a status not used elsewhere in this test, so the test
  // can tell that it passed through the registry unchanged.
  if (std::strcmp(name, "contract") != 0) return 0x500008;
  *id = 4242;
  return 0;
}

TEST_F(CmnTyp, ObjectTypeNames) {
  // Without a group, object type ids are not valid.
  EXPECT_STREQ(cmn_typ_name(0), "unknown data type");
  cmn_ty_type_info info;
  cmn_typ_init_info(&info);
  // The group has no methods. It only makes the ids 0 to 511 valid, and the names found next come
  // from the registry's own list.
  ASSERT_EQ(cmn_typ_construct_object(0, 511, &info), 0);
  EXPECT_STREQ(cmn_typ_name(0), "Case");
  EXPECT_STREQ(cmn_typ_name(52), "Site");
  // Types 0 and 56 are both called "Case" and share one message id, so the reverse lookup below
  // must choose, and it gives 0.
  EXPECT_EQ(cmn_typ_name_id(0), 0x100025);
  EXPECT_EQ(cmn_typ_name_id(56), 0x100025);  // "Case" again
  // Type 6 has no name in the registry's list and its group has no get_name method, so a fixed
  // text is returned in place of a null pointer.
  EXPECT_STREQ(cmn_typ_name(6), "cannot find get_name method");
  long id = -1;
  ASSERT_EQ(cmn_typ_name_to_id("Case", &id), 0);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(cmn_typ_name_to_id("Lead", &id), 0);
  // The id found lies outside the group of 0 to 511: a name lookup does not require the id to be
  // valid at the moment.
  EXPECT_EQ(id, 5312);
  // A name missing from the list is passed on to an installed name_to_id method. None exists yet,
  // so the call fails, and the alert shows the name asked for where a class name normally stands.
  EXPECT_EQ(cmn_typ_name_to_id("contract", &id), 0x10001e);
  const char* text = nullptr;
  cmn_alrt_top(nullptr, nullptr, &text);
  EXPECT_STREQ(text, "There is no method installed for message 32 in class contract.");

  cmn_ty_type_info obj;
  cmn_typ_init_info(&obj);
  obj.get_name = cmn_typ_proc(fake_get_name);
  obj.name_to_id = cmn_typ_proc(fake_name_to_id);
  // The same methods go to built-in type 634 and to the new group. After this, names the registry
  // does not hold can be resolved in both directions.
  ASSERT_EQ(cmn_typ_install_info(634, &obj), 0);
  ASSERT_EQ(cmn_typ_construct_object(100000, 109999, &obj), 0);
  // Object types above 10000 are not taken for run-time record types.
  EXPECT_STREQ(cmn_typ_name(100007), "schema type 100007");
  long size = 0, flags = 0;
  ASSERT_EQ(cmn_typ_info(100007, nullptr, &flags, nullptr, &size, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(size, static_cast<long>(sizeof(void*)));
  EXPECT_EQ(flags, 33);
  EXPECT_EQ(cmn_typ_get_flags(100007), 33);
  ASSERT_EQ(cmn_typ_name_to_id("contract", &id), 0);
  EXPECT_EQ(id, 4242);
  EXPECT_EQ(cmn_typ_name_to_id("nothing", &id), 0x500008);
}

TEST_F(CmnTyp, LocalisedBuiltinNameReplacesTheStaticOnce) {
  cmn_ty_obj_info rec;
  ASSERT_EQ(cmn_typ_get_obj_info(660, &rec), 0);
  // The record is read, changed and put back whole, so its other fields keep their values.
  rec.flags |= CMN_TYP_FLAG_LOCALISE;
  rec.name_msg = 0x1000ab;  // "greater than"
  ASSERT_EQ(cmn_typ_put_obj_info(660, &rec), 0);
  // The message id must be asked for before the name. The first cmn_typ_name call fetches the
  // text, stores it as the plain name and clears the flag.
  EXPECT_EQ(cmn_typ_name_id(660), 0x1000ab);
  EXPECT_STREQ(cmn_typ_name(660), "greater than");
  EXPECT_EQ(cmn_typ_get_flags(660) & CMN_TYP_FLAG_LOCALISE, 0);
}

TEST_F(CmnTyp, CompositeClasses) {
  // 900 is not a registered type, and one bad trait is enough to refuse the whole class.
  const long bad[] = {512, 900};
  long id = 0;
  EXPECT_EQ(cmn_typ_construct_class("bad", 512, 2, bad, &id), 0x10001b);
  // Trait 653 carries compare a, trait 654 compare b, trait 655 none.
  cmn_ty_method a[] = {{11, cmn_typ_proc(cmp_a)}};
  cmn_ty_method b[] = {{11, cmn_typ_proc(cmp_b)}};
  ASSERT_EQ(cmn_typ_install_methods(653, 1, a), 0);
  ASSERT_EQ(cmn_typ_install_methods(654, 1, b), 0);
  const long one[] = {655, 653};
  ASSERT_EQ(cmn_typ_construct_class("Single", 597, 2, one, &id), 0);
  EXPECT_GE(id, CMN_TYP_FIRST_COMPOSITE);
  EXPECT_EQ(cmn_typ_is_comp_class(id), 1);
  EXPECT_STREQ(cmn_typ_name(id), "Single");
  EXPECT_STREQ(cmn_typ_class_name(id), "Single");
  long value_class = 0;
  EXPECT_EQ(cmn_typ_comp_value_class(id, &value_class), 0);
  EXPECT_EQ(value_class, 597);
  // A status of 1 means "not a composite" and is an answer, not a failure code like those of the
  // other calls.
  EXPECT_EQ(cmn_typ_comp_value_class(512, &value_class), 1);
  cmn_ty_method_proc p = nullptr;
  // The start value -5 cannot be a trait position, so a correct answer must have been written by
  // the call.
  long trait = -5;
  ASSERT_EQ(cmn_typ_find_single_method(id, 11, &p, &trait), 0);
  EXPECT_EQ(p, cmn_typ_proc(cmp_a));
  // This is the position in the trait list, counted from zero, not a type id. Trait 655 has no
  // method and is passed over, so 653 at position 1 answers.
  EXPECT_EQ(trait, 1);

  const long two[] = {653, 654};
  long both = 0;
  ASSERT_EQ(cmn_typ_construct_class("Double", 597, 2, two, &both), 0);
  EXPECT_EQ(both, id + 1);
  // Both traits fill slot 11. The search refuses to pick one by order and reports the clash with a
  // status different from the one for no method at all.
  EXPECT_EQ(cmn_typ_find_single_method(both, 11, &p, &trait), 0x10001d);
  const char* text = nullptr;
  cmn_alrt_top(nullptr, nullptr, &text);
  EXPECT_STREQ(text, "There can only be one method for message 11 installed for class Double.");
  EXPECT_EQ(cmn_typ_find_single_method(both, 6, &p, &trait), 0x10001e);

  cmn_ty_method_proc own = cmn_typ_proc(core_long_cmp);
  long count = 0;
  const long* ids = nullptr;
  const cmn_ty_method_proc* procs = nullptr;
  // This call returns every candidate where the single search would fail. ids and procs run in
  // parallel, in trait order, and own is reserved for a method installed on the class itself. It
  // starts non-null here to show that it gets cleared.
  ASSERT_EQ(cmn_typ_find_methods(both, 11, &own, &count, &ids, &procs), 0);
  EXPECT_EQ(own, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 653);
  EXPECT_EQ(procs[0], cmn_typ_proc(cmp_a));
  EXPECT_EQ(procs[1], cmn_typ_proc(cmp_b));
  // A plain type has no traits, so only own is filled. The count becomes 0 and ids null, replacing
  // the values left from the composite.
  ASSERT_EQ(cmn_typ_find_methods(653, 11, &own, &count, &ids, &procs), 0);
  EXPECT_EQ(own, cmn_typ_proc(cmp_a));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);

  // The composite's own method and a trait's collide too.
  ASSERT_EQ(cmn_typ_install_methods(id, 1, b), 0);
  EXPECT_EQ(cmn_typ_find_single_method(id, 11, &p, &trait), 0x10001d);
  ASSERT_EQ(cmn_typ_install_same_as(both, id), 0);
  EXPECT_EQ(cmn_typ_comp_traits(512, &count, &ids), 0x10001c);
  // Installing methods on a composite leaves its trait list as it was.
  ASSERT_EQ(cmn_typ_comp_traits(id, &count, &ids), 0);
  EXPECT_EQ(count, 2);
}

struct idcode_case {
  long n;
  long rc;
};

class CmnTypIdcode : public CmnTyp, public ::testing::WithParamInterface<idcode_case> {};

// Subsystem numbers run from 1 to 164, and zero is refused. The rows test both limits and the
// value just beyond each.
TEST_P(CmnTypIdcode, SubsystemNumberCheck) { EXPECT_EQ(cmn_typ_chk_idcode(GetParam().n), GetParam().rc); }

INSTANTIATE_TEST_SUITE_P(Numbers, CmnTypIdcode,
                         ::testing::Values(idcode_case{0, 0x100004}, idcode_case{1, 0}, idcode_case{164, 0},
                                           idcode_case{165, 0x100004}, idcode_case{-1, 0x100004}));

TEST(CmnGfld, GenericFieldCodes) {
  struct {
    // A code is accepted either bare or added to 0x1000000, up to an offset of 153. 0x1000099 is
    // offset 153 and passes; 0x100009A is offset 154 and fails, just as the bare 154 does.
    long code, expected;
  } cases[] = {{0x1000000, 1}, {0x1000005, 1}, {0x1000099, 1}, {153, 1}, {0x100009A, 0}, {154, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(cmn_gfld_check(c.code), c.expected) << c.code;
}

int g_allocs = 0;
// Places the pieces one after another in a static block, so two sizes of 8 give addresses 8 bytes
// apart. Each call starts again at the beginning, so results of an earlier call are overwritten,
// and the sizes of one call must fit in 256 bytes.
long fake_alloc(const char*, long count, const long*, const long* sizes, void** addresses) {
  ++g_allocs;
  static char block[256];
  long at = 0;
  for (long i = 0; i < count; ++i) {
    addresses[i] = sizes[i] > 0 ? block + at : nullptr;
    at += sizes[i];
  }
  return 0;
}
int g_frees = 0;
// Only counts, because the block is static and must not go to a real free.
long fake_free(const char*, void*) {
  ++g_frees;
  return 0;
}

TEST_F(CmnTyp, ConversionMemory) {
  g_allocs = 0;
  g_frees = 0;
  long type = 512, size = 32;
  void* p = nullptr;
  ASSERT_EQ(cmn_typ_alloc("t", 1, &type, &size, &p), 0);
  ASSERT_NE(p, nullptr);
  // Writing all 32 bytes checks that the default procedure returned real memory of the size asked
  // for.
  std::memset(p, 0xab, 32);
  EXPECT_EQ(cmn_typ_dealloc("t", p), 0);
  long types[2] = {512, 513}, sizes[2] = {8, 8};
  void* two[2] = {};
  // The default procedure serves one address per call and answers 1 for two. Other tests use this
  // result as a sign that no memory procedures are installed.
  EXPECT_EQ(cmn_typ_alloc("t", 2, types, sizes, two), 1);
  ASSERT_EQ(cmn_typ_install_mem_procs(fake_alloc, fake_free), 0);
  ASSERT_EQ(cmn_typ_alloc("t", 2, types, sizes, two), 0);
  EXPECT_EQ(static_cast<char*>(two[1]) - static_cast<char*>(two[0]), 8);
  EXPECT_EQ(cmn_typ_dealloc("t", two[0]), 0);
  // One run each shows that the earlier single allocation and its release, made before the
  // install, did not go through these procedures.
  EXPECT_EQ(g_allocs, 1);
  EXPECT_EQ(g_frees, 1);
  cmn_typ_install_mem_procs(nullptr, nullptr);
}

// Knows the single type 10000. The refusal for other ids lets the tests see how the registry turns
// a module's failure into its own answer.
long dyn_name(long id, const char** name) {
  if (id != 10000) return 0x10000f;
  *name = "Runtime Thing";
  return 0;
}
long dyn_size(long id, long* size) {
  if (id != 10000) return 0x10000f;
  *size = 40;
  return 0;
}
long dyn_print(FILE*, long, const void*, long, long) { return 0; }

TEST_F(CmnTyp, RuntimeRecordTypesAnswerThroughTheirModule) {
  // Without a module, a run-time id still gets a fallback name and flags of 1 instead of being
  // treated as an unknown type.
  EXPECT_STREQ(cmn_typ_name(10000), "unknown dynamic data type");
  EXPECT_EQ(cmn_typ_get_flags(10000), 1);
  ASSERT_EQ(cmn_typ_install_dyn_procs(dyn_name, dyn_size, dyn_print), 0);
  long id_word = 0, flags = 0, size = 0;
  const char* name = nullptr;
  cmn_ty_print_proc print = nullptr;
  ASSERT_EQ(cmn_typ_info(10000, &id_word, &flags, &name, &size, nullptr, nullptr, nullptr, &print), 0);
  EXPECT_EQ(id_word, 10000);
  EXPECT_EQ(flags, 1);
  EXPECT_STREQ(name, "Runtime Thing");
  EXPECT_EQ(size, 40);
  EXPECT_EQ(print, &dyn_print);
  EXPECT_STREQ(cmn_typ_name(10000), "Runtime Thing");
  EXPECT_STREQ(cmn_typ_name(10001), "unknown dynamic data type");
  ASSERT_EQ(cmn_typ_get_size(nullptr, 10000, &size), 0);
  EXPECT_EQ(size, 40);
  // The module refuses 10001 with 0x10000f, but the caller sees the registry's 0x100000. The name
  // call above hides the refusal behind the fallback text.
  EXPECT_EQ(cmn_typ_info(10001, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0x100000);
  cmn_typ_install_dyn_procs(nullptr, nullptr, nullptr);
}

// A runtime started by an earlier test in the same process leaves none of
// its procedures in a registry put back as compiled in.
TEST_F(CmnTyp, AFreshRegistryKeepsNoProcedureOfAStartedRuntime) {
  core_start_runtime();
  core_fresh_cmn();
  long types[2] = {512, 513}, sizes[2] = {8, 8};
  void* two[2] = {};
  EXPECT_EQ(cmn_typ_alloc("t", 2, types, sizes, two), 1);
  EXPECT_STREQ(cmn_typ_name(10000), "unknown dynamic data type");
}

int g_builtin_runs = 0;
// Succeeds on the first run and fails on later ones, so one test sees both outcomes. The counter
// must be set to zero before use.
long builtin_methods() {
  ++g_builtin_runs;
  return g_builtin_runs == 1 ? 0 : 0x10001a;
}

TEST_F(CmnTyp, StartUpRunsTheBuiltinMethodInstaller) {
  g_builtin_runs = 0;
  // Starting without an installer is allowed and succeeds.
  EXPECT_EQ(cmn_typ_init(), 0);
  ASSERT_EQ(cmn_typ_install_builtin_methods_proc(builtin_methods), 0);
  EXPECT_EQ(cmn_typ_init(), 0);
  // Each start runs the installer again, with no memory of an earlier success, and returns its
  // status as its own.
  EXPECT_EQ(cmn_typ_init(), 0x10001a);
  EXPECT_EQ(g_builtin_runs, 2);
  cmn_typ_install_builtin_methods_proc(nullptr);
  EXPECT_EQ(cmn_typ_term(), 0);
}

long refusing_lookup(long, void**) { return 0x10000f; }

// Put back as compiled in, the registry keeps none of the procedures
// installed into it, and its own start runs no installer left behind.
TEST_F(CmnTyp, ResetDropsEveryInstalledProcedure) {
  g_builtin_runs = 0;
  ASSERT_EQ(cmn_typ_install_mem_procs(fake_alloc, fake_free), 0);
  ASSERT_EQ(cmn_typ_install_dyn_procs(dyn_name, dyn_size, dyn_print), 0);
  ASSERT_EQ(cmn_typ_install_dyn_conv_lookup(refusing_lookup), 0);
  ASSERT_EQ(cmn_typ_install_builtin_methods_proc(builtin_methods), 0);
  long value = 7, out = 0;
  // The lookup's own status coming back proves that it is in place before the reset. Without this
  // the last check could pass for the wrong reason.
  ASSERT_EQ(cmn_typ_convert(10000, CMN_TYP_LONG, &value, CMN_TYP_LONG, &out, sizeof out, nullptr), 0x10000f);
  ASSERT_EQ(cmn_typ_reset(), 0);
  EXPECT_EQ(g_builtin_runs, 0);
  long types[2] = {512, 513}, sizes[2] = {8, 8};
  void* two[2] = {};
  EXPECT_EQ(cmn_typ_alloc("t", 2, types, sizes, two), 1);
  EXPECT_STREQ(cmn_typ_name(10000), "unknown dynamic data type");
  // Only the lookup's status is ruled out. Which status a conversion gives without a lookup is
  // left open here.
  EXPECT_NE(cmn_typ_convert(10000, CMN_TYP_LONG, &value, CMN_TYP_LONG, &out, sizeof out, nullptr), 0x10000f);
}

}  // namespace
