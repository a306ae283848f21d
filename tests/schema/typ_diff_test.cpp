// Schema difference records: the sink, print forms, order and the report.
#include <cstring>
#include <string>

#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "schema/typ_diff.h"
#include "schema/typ_fld.h"
#include "schema/typ_rel.h"
#include "schema/typ_sch.h"
#include "schema_fixture.h"

namespace {

// Gives the tests an empty record list on top of the schema fixture. They feed typ_sch_add_diff by
// hand and read back what it stored, without running a comparison.
class typ_diffs : public schema_test {
 protected:
  void SetUp() override {
    schema_test::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a list.
    ASSERT_EQ(utl_col_make("t", TYP_TY_DIFF, 10, 10, 0, 0, &list_), 0);
  }
  void TearDown() override {
    // Freed before the base class cleans up, in the reverse order of SetUp.
    utl_col_free("t", list_);
    schema_test::TearDown();
  }
  // The record belongs to the list, so a pointer from here must not be used after utl_col_reset.
  typ_sch_diff_rec* at(long i) {
    void* e = nullptr;
    utl_col_ith(list_, i, &e);
    return static_cast<typ_sch_diff_rec*>(e);
  }
  long count() {
    long n = 0;
    utl_col_num(list_, &n);
    return n;
  }
  utl_ty_col* list_ = nullptr;
};

// T gets two relations to U so that a modification has something to compare: r has type 1 with no
// table of its own, while m is many-to-many (type 5 at both ends) and has one. Operations are
// given by number, which also lets the rows try 30, a number without a print form.
TEST_F(typ_diffs, PrintFormsOfEveryOperation) {
  typ_sch_srec* t = object("T", 5);
  field(t, "old", 4);
  field(t, "new", 4);
  ASSERT_EQ(rel("T", "r", 1, "U", "ri"), 0);
  object("U", 6);
  ASSERT_EQ(rel("U", "ri", 2, "T", "r"), 0);
  ASSERT_EQ(rel("T", "m", 5, "U", "mi"), 0);
  ASSERT_EQ(rel("U", "mi", 5, "T", "m"), 0);
  ASSERT_EQ(typ_sch_optimize(), 0);
  // Looked up again after typ_sch_optimize, and the field and relation pointers below are taken
  // only then, so that none dates from before the model was rearranged.
  t = sch("T");
  const typ_sch_frec* f0 = &t->fields[0];
  const typ_sch_frec* f1 = &t->fields[1];
  const typ_sch_rel_inst* r0 = &t->rels[0];
  const typ_sch_rel_inst* r1 = &t->rels[1];
  struct row {
    long op;
    // Untyped because the operation decides what is passed: fields for 0 to 3 and 21, relations
    // for 4 to 7, and nothing for the others.
    const void* a;
    const void* b;
    const char* text;
    // Whether the change needs drops to be allowed. Additions do not; deletions, renames and
    // modifications do. Operation 21 prints the same text as 2 and differs from it just here: 0
    // instead of 1.
    char droppable;
  };
  const row rows[] = {
      {0, f0, nullptr, "ADD field 'old' to 'T'\n", 0},
      {1, f0, nullptr, "DELETE field 'old' from 'T'\n", 1},
      {2, f0, f1, "MODIFY field 'old' in 'T'\n", 1},
      {3, f0, f1, "RENAME field 'old' to 'new' in 'T'\n", 1},
      {4, r0, nullptr, "ADD relation 'r/ri' to 'T'\n", 0},
      {5, r0, nullptr, "DELETE relation 'r/ri' from 'T'\n", 1},
      {6, r1, r0,
       "MODIFY relation 'm/mi' in 'T'\n  RELATION changed from type 5 to 1\n"
       "  MTM table name changed from 'mtm_T1_U1' to ''\n",
       1},
      {7, r0, r1, "RENAME relation 'r' to 'm' in 'T'\n", 1},
      {8, nullptr, nullptr, "ADD OBJECT type 'T'\n", 0},
      {9, nullptr, nullptr, "DELETE OBJECT type 'T'\n", 1},
      {10, nullptr, nullptr, "MODIFY OBJECT type 'T'\n", 1},
      {12, nullptr, nullptr, "SCHEMA changed for object 'T'\n", 0},
      {13, nullptr, nullptr, "RECOMPILE INDEXES for object 'T'\n", 0},
      {14, nullptr, nullptr, "RELATION SCHEMA changed for object 'T'\n", 1},
      {20, nullptr, nullptr, "UNKNOWN DIFF OP_TYPE 20\n", 1},
      {21, f0, f1, "MODIFY field 'old' in 'T'\n", 0},
      {30, nullptr, nullptr, "UNKNOWN DIFF OP_TYPE 30\n", 0},
  };
  for (const row& r : rows) {
    // Empties the list so that at(0) below is this row's record.
    utl_col_reset(list_);
    // An ASSERT in here would leave the lambda but not the test, so the status is checked with
    // EXPECT.
    std::string out = schema_stdout_of([&] {
      EXPECT_EQ(typ_sch_add_diff(t, t, r.a, r.b, r.op, list_, TYP_OPT_ALLOW_DROPS), 0);
    });
    EXPECT_EQ(out, "") << r.op;  // drops allowed: no warning
    const typ_sch_diff_rec* d = at(0);
    EXPECT_EQ(d->droppable, r.droppable) << r.op;
    EXPECT_EQ(d->type_id, 5);
    EXPECT_EQ(schema_written([&](FILE* f) { typ_sch_print_diff(f, 0, d, 0, 0, 0); }), r.text) << r.op;
  }
  // Without a new schema: the old schema's type id; the name is not known.
  utl_col_reset(list_);
  ASSERT_EQ(typ_sch_add_diff(t, nullptr, nullptr, nullptr, 9, list_, TYP_OPT_ALLOW_DROPS), 0);
  EXPECT_EQ(schema_written([&](FILE* f) { typ_sch_print_diff(f, 0, at(0), 0, 0, 0); }), "DELETE OBJECT type '5'\n");
  // Relation summaries as seen from the entry's side.
  typ_sch_diff_rel_info info{};
  // Seen from U, the relation is ri with r as its inverse, type 2, leading to T. It is not
  // many-to-many, so its table name is empty, and it was given no generic id, which reads as -1.
  typ_sch_assign_rel_info(&sch("U")->rels[0], &info);
  EXPECT_STREQ(info.name, "ri");
  EXPECT_STREQ(info.inv_name, "r");
  EXPECT_EQ(info.rel_type, 2);
  EXPECT_EQ(info.side, 'f');
  EXPECT_EQ(info.target, sch("T"));
  EXPECT_EQ(info.gen_id, -1);
  EXPECT_STREQ(info.mtm_table, "");
}

// The sink does not store one record per call: repeated changes of a view become one, and an added
// type brings records for its many-to-many relations.
TEST_F(typ_diffs, OneRecompilePerViewAndOneAddPerMtmRelationOfAnAddedType) {
  typ_sch_srec* v = nullptr;
  ASSERT_EQ(typ_sch_define_struct("V", 50, nullptr, nullptr, nullptr, &v), 0);
  object("T", 5);
  object("U", 6);
  ASSERT_EQ(rel("T", "m1", 5, "U", "n1"), 0);
  // Placed between the two many-to-many relations to show that a relation of another type is
  // skipped and the search goes on after it.
  ASSERT_EQ(rel("T", "o", 1, "U", "p"), 0);
  ASSERT_EQ(rel("T", "m2", 5, "U", "n2"), 0);
  ASSERT_EQ(rel("U", "n1", 5, "T", "m1"), 0);
  ASSERT_EQ(rel("U", "p", 2, "T", "o"), 0);
  ASSERT_EQ(rel("U", "n2", 5, "T", "m2"), 0);
  ASSERT_EQ(typ_sch_optimize(), 0);
  ASSERT_EQ(typ_sch_add_diff(nullptr, sch("V"), nullptr, nullptr, 0, list_, 0), 0);
  // Two different operations on the view, 0 and 3, both turn into the recompile (11), and the
  // second adds nothing to the list.
  ASSERT_EQ(typ_sch_add_diff(nullptr, sch("V"), nullptr, nullptr, 3, list_, 0), 0);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(at(0)->op, 11);
  EXPECT_EQ(at(0)->droppable, 0);
  ASSERT_EQ(typ_sch_add_diff(nullptr, sch("T"), nullptr, nullptr, 8, list_, 0), 0);
  // One record from the view, one for the added type, and one each for m1 and m2.
  ASSERT_EQ(count(), 4);
  EXPECT_EQ(at(1)->op, 8);
  EXPECT_EQ(at(2)->op, 4);
  EXPECT_STREQ(at(2)->rel.name, "m1");
  EXPECT_EQ(at(3)->op, 4);
  EXPECT_STREQ(at(3)->rel.name, "m2");
  // Ordered by type id, then operation.
  ASSERT_EQ(utl_col_sort(list_, [](const void* a, const void* b, void*) { return typ_sch_compare_diff(a, b); },
                         nullptr),
            0);
  // Before sorting the operations stood as 11, 8, 4, 4. Type 5 now comes first with 4, 4, 8, and
  // type 50 follows with its 11, so the records of the relations precede that of their type.
  EXPECT_EQ(at(0)->type_id, 5);
  EXPECT_EQ(at(0)->op, 4);
  EXPECT_EQ(at(2)->op, 8);
  EXPECT_EQ(at(3)->type_id, 50);
}

TEST_F(typ_diffs, DropsWarnUnlessAllowedAndOp21IsStoredAsModify) {
  typ_sch_srec* t = object("T", 5);
  field(t, "f", 4);
  // Four calls with drops not allowed. The two deletions warn, once each, while the addition and
  // operation 21 stay silent, so the warning is expected twice.
  std::string out = schema_stdout_of([&] {
    EXPECT_EQ(typ_sch_add_diff(t, t, &t->fields[0], nullptr, 1, list_, 0), 0);
    EXPECT_EQ(typ_sch_add_diff(t, t, &t->fields[0], nullptr, 1, list_, 0), 0);
    EXPECT_EQ(typ_sch_add_diff(t, t, &t->fields[0], nullptr, 0, list_, 0), 0);
    EXPECT_EQ(typ_sch_add_diff(t, t, &t->fields[0], &t->fields[0], 21, list_, 0), 0);
  });
  const std::string warning =
      "  Drops are  not allowed, rename, delete, modifications flagged above changes will not done\n";
  EXPECT_EQ(out, warning + warning);
  // Index 3 exists because the sink stores a record even when it warns. Withdrawing such changes
  // is left to the comparison.
  EXPECT_EQ(at(3)->op, 2);
  EXPECT_EQ(at(3)->droppable, 0);
  EXPECT_STREQ(at(3)->new_field.name, "f");
  out = schema_stdout_of([&] {
    // The same deletion with drops allowed prints no warning.
    EXPECT_EQ(typ_sch_add_diff(t, t, &t->fields[0], nullptr, 1, list_, TYP_OPT_ALLOW_DROPS), 0);
  });
  EXPECT_EQ(out, "");
}

// Samples names inside the known codes and just outside them: 11 is the last with a name, and both
// 12 and -1 must give the fallback text.
TEST_F(typ_diffs, StorageTypeNames) {
  struct row {
    long code;
    const char* name;
  };
  const row rows[] = {{0, "4 byte integer"}, {5, "currency 8 byte float"}, {9, "date/time"},
                      {10, "vtext"},         {11, "decimal"},              {12, "Unknown DB Type"},
                      {-1, "Unknown DB Type"}};
  for (const row& r : rows) EXPECT_STREQ(typ_sch_dtype_name(r.code), r.name) << r.code;
  char custom = 0;
  // The ends of the two custom ranges, 430 to 511 and 2000 to 4999, both inclusive. The second
  // loop takes the ids directly outside them.
  for (long id : {430L, 511L, 2000L, 4999L}) {
    typ_sch_is_custom_table(id, &custom);
    EXPECT_EQ(custom, 1) << id;
  }
  for (long id : {429L, 512L, 1999L, 5000L}) {
    // custom still holds 1 from the first loop, so the function has to write the 0 itself.
    typ_sch_is_custom_table(id, &custom);
    EXPECT_EQ(custom, 0) << id;
  }
}

// A heading is only remembered when set and is written by the next message. It is kept outside
// typ_sch_diff_out, so it passes from one call to the next.
TEST_F(typ_diffs, ReportHeadingIsPrintedOnceBeforeItsFirstMessage) {
  utl_ty_estr* estr = nullptr;
  ASSERT_EQ(utl_estr_create("t", nullptr, 16, 16, &estr), 0);
  std::string file;
  typ_sch_diff_out out{};
  file = schema_written([&](FILE* f) {
    out.stream = f;
    out.estr = estr;
    typ_sch_set_next_diff_type("Empty section");
    // Replaces the heading before it, which had no message and so never appears in the output.
    typ_sch_set_next_diff_type("Fields of T");
    typ_sch_pdiff(&out, "one %ld\n", 1L);
    typ_sch_pdiff(&out, "two %s\n", "x");
  });
  // The newline stands before the heading and none after it, so the first message follows on the
  // same line. The stream and the string receive the same text.
  EXPECT_EQ(file, "\nFields of Tone 1\ntwo x\n");
  EXPECT_STREQ(utl_estr_get(estr), "\nFields of Tone 1\ntwo x\n");
  // Without a stream: the message printer; a long heading is cut at 128.
  const std::string heading(200, 'h');
  typ_sch_set_next_diff_type(heading.c_str());
  std::string printed = schema_stdout_of([&] { typ_sch_pdiff(nullptr, "%s\n", "m"); });
  // 127 characters are left of 200, as the 128 include the terminating zero.
  EXPECT_EQ(printed, "\n" + std::string(127, 'h') + "m\n");
  // The string was only lent to out, so the test frees it.
  utl_estr_free("t", estr);
}

// A report line the C library cannot write (a wide character no locale has
// bytes for) is left out whole, never written empty as if it were the line:
// its status and alert are returned and kept for the comparison, which then
// fails; the pending heading waits for the next line written.
TEST_F(typ_diffs, AReportLineThatCannotBeWrittenIsLeftOutAndKeptForTheComparison) {
  // 0xD800 is half of a surrogate pair and no character by itself, so converting it for %ls fails.
  const wchar_t kLoneSurrogate[] = {0xD800, 0};
  utl_ty_estr* estr = nullptr;
  ASSERT_EQ(utl_estr_create("t", nullptr, 16, 16, &estr), 0);
  cmn_alrt_clear(nullptr);
  // The kept status outlives a single call, so one left from before is taken away first. Otherwise
  // the check at the end could pass on it.
  EXPECT_EQ(typ_sch_pdiff_take_lost(), 0);
  typ_sch_diff_out out{};
  long lost = -1;
  long next = -1;
  const std::string file = schema_written([&](FILE* f) {
    out.stream = f;
    out.estr = estr;
    typ_sch_set_next_diff_type("Fields of T");
    // Part of this line could be written, up to the second name. Neither that part nor the heading
    // may reach the stream or the string.
    lost = typ_sch_pdiff(&out, "  Field '%s' renamed to '%ls'.\n", "title", kLoneSurrogate);
    next = typ_sch_pdiff(&out, "two %s\n", "x");
  });
  EXPECT_EQ(lost, CMN_ALRT_UNEXPECTED);
  // One lost line does not block the next; the failure is kept apart and returned by
  // typ_sch_pdiff_take_lost below.
  EXPECT_EQ(next, 0);
  EXPECT_EQ(file, "\nFields of Ttwo x\n");
  EXPECT_STREQ(utl_estr_get(estr), "\nFields of Ttwo x\n");
  long code = 0;
  const char* text = nullptr;
  ASSERT_EQ(cmn_alrt_top(nullptr, &code, &text), 0);
  EXPECT_EQ(code, CMN_ALRT_UNEXPECTED);
  // The alert quotes the format and not the values, which could not be written.
  EXPECT_STREQ(text, "A report line cannot be written with the format '  Field '%s' renamed to '%ls'.\n'.");
  EXPECT_EQ(typ_sch_pdiff_take_lost(), CMN_ALRT_UNEXPECTED);
  EXPECT_EQ(typ_sch_pdiff_take_lost(), 0);  // taken once
  // Removes the alert so that it does not carry over into later tests.
  cmn_alrt_clear(nullptr);
  utl_estr_free("t", estr);
}

}  // namespace
