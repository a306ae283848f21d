// The record set's typed access through language-neutral text, copying of
// cells, rows and records, and the dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kc_rectest.h"
#include "kc_testerr.h"
#include "kc_testloc.h"
#include "kclassic/kc_bstr.h"
#include "kclassic/kc_ln.h"
#include "kclassic/kc_rec.h"

using namespace KCLASSIC;
using namespace kctest;

namespace {

// Each test body runs after startLocales, so the locales named in a test are bound only once that
// call is done.
class RecTyped : public ::testing::Test {
 protected:
  void SetUp() override { startLocales(); }
};

constexpr const char* kNotLong = "Cell data can not be converted to long";

// One column of every typed letter: float, double, currency, decimal, date,
// then a long, a text and a nested record.
void typedColumns(KUtlRecord& r) {
  // The null column list leaves the record without columns, and the calls below then build them
  // from index 0 upwards. Tests address the columns by these numbers: 5 is the long, 6 the text
  // and 7 the nested record.
  r.RemoveAll("typed", nullptr);
  r.SetColType(0, 0, "f", UTL_DB_FLOAT);
  r.SetColType(1, 0, "g", UTL_DB_DOUBLE);
  r.SetColType(2, 0, "c", UTL_DB_CURRENCY);
  r.SetColType(3, 0, "m", UTL_DB_DECIMAL);
  r.SetColType(4, 0, "d", UTL_DB_DATE);
  r.SetColType(5, 0, "l", UTL_DB_LONG);
  r.SetColType(6, 0, "s", UTL_DB_VARSTR);
  r.SetColType(7, 0, "r", UTL_DB_RECORD);
}

} // namespace

// Text is read as a long under narrow rules. Blanks may lead the digits or follow a minus, and an
// empty text or a lone minus counts as 0. A blank before the minus, a plus, a trailing blank, a
// decimal point or a value beyond 32 bits is refused.
TEST_F(RecTyped, GetLongValOfTexts) {
  KUtlRecord r;
  r.RemoveAll(nullptr, "SA");
  struct Case {
    const char* text;
    long value;
    // When this is false the value beside it is not looked at, and the read must throw instead.
    bool ok;
  } cases[] = {{"-12", -12, true},     {"- 7", -7, true},         {"  42", 42, true},        {"", 0, true},
               {"-", 0, true},         {"2147483647", 2147483647, true}, {"-2147483648", -2147483648L, true},
               {" -5", 0, false},      {"+3", 0, false},          {"4 ", 0, false},          {"1.5", 0, false},
               {"2147483648", 0, false}, {"-2147483649", 0, false}, {"99999999999999999999", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same cell is rewritten on each turn, so a refused text must not spoil the next read.
    r.SetString(0, 0, c.text);
    if (c.ok) {
      EXPECT_EQ(r.GetLongVal(0, 0), c.value);
    } else {
      expectErr(*thrown([&] { r.GetLongVal(0, 0); }), KERR_RECORD_ACCESS, "KUtlRecord::GetLongVal", kNotLong);
    }
  }
  // A null text reads as 0, the same as the empty text in the table.
  r.SetString(0, 0, nullptr);
  EXPECT_EQ(r.GetLongVal(0, 0), 0);
  KUtlRecord b;
  b.RemoveAll(nullptr, "BA");
  b.GetCellIndex(0, 0, 0, 1);
  // A byte-string cell is refused with the same id, method and text as an unreadable number, so
  // the error does not tell a wrong kind of cell from wrong content.
  expectErr(*thrown([&] { b.GetLongVal(0, 0); }), KERR_RECORD_ACCESS, "KUtlRecord::GetLongVal", kNotLong);
}

// Each typed cell is written by its own setter and read back both as a value and as text. The run
// is repeated under an English and a German locale with the same expected texts, so the stored
// form must keep the point as decimal sign whatever the thread's locale is.
TEST_F(RecTyped, ValuesThroughTheirLetters) {
  for (const char* locale : {kEnglish, kGerman}) {
    SCOPED_TRACE(locale);
    ThreadLocale use(locale);
    KUtlRecord r;
    typedColumns(r);
    r.SetFloat(0, 0, 1.5f);
    EXPECT_EQ(r.GetFloat(0, 0), 1.5f);
    r.SetDouble(0, 1, 2.25);
    EXPECT_STREQ(r.GetString(0, 1), "2.250000");
    EXPECT_EQ(r.GetDouble(0, 1), 2.25);
    // Currency is a whole number of ten-thousandths: 125000 / 10000 gives 12.5, and the text shows
    // all four decimals.
    r.SetCurrency(0, 2, tagKCY{125000});
    EXPECT_STREQ(r.GetString(0, 2), "12.5000");
    EXPECT_EQ(r.GetCurrency(0, 2).int64, 125000);
    // The trailing zero of -1.250 must survive both ways, so a decimal carries its number of
    // decimals along with its value.
    r.SetDecimal(0, 3, UtlLnStringToDecimal("-1.250"));
    EXPECT_STREQ(r.GetString(0, 3), "-1.250");
    EXPECT_STREQ(UtlDecimalToLnString(r.GetDecimal(0, 3)), "-1.250");
    // The whole part counts days, 37986 being 2003-12-31, and the fraction is the time of day:
    // 14:05:09 is 50709 seconds of 86400, about 0.587.
    const double date = 37986.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;
    r.SetDate(0, 4, date);
    EXPECT_STREQ(r.GetString(0, 4), "2003-12-31 14:05:09");
    // The cell's text ends at whole seconds and the fraction is not exact in binary, so the date
    // is compared with a tolerance of 1e-9 day, less than a tenth of a millisecond.
    EXPECT_NEAR(r.GetDate(0, 4), date, 1e-9);

    // Text forms of long and float cells.
    KZString s;
    // GetStringVal and SetStringVal work on cells of several kinds, converting through text, while
    // GetString is used here on the cells that show their text directly.
    r.GetStringVal(0, 0, s);
    EXPECT_STREQ(s, "1.500000");
    r.SetStringVal(0, 0, "0.25");
    EXPECT_EQ(r.GetFloat(0, 0), 0.25f);
    r.SetStringVal(0, 5, "-42");
    EXPECT_EQ(r.GetLongVal(0, 5), -42);
    r.GetStringVal(0, 5, s);
    EXPECT_STREQ(s, "-42");
    // A null text clears by kind of cell: the long becomes 0 here, and the text cell below reads
    // back as an empty string.
    r.SetStringVal(0, 5, nullptr);
    EXPECT_EQ(r.GetLongVal(0, 5), 0);
    r.SetStringVal(0, 6, "text");
    r.GetStringVal(0, 6, s);
    EXPECT_STREQ(s, "text");
    r.SetStringVal(0, 6, nullptr);
    r.GetStringVal(0, 6, s);
    EXPECT_STREQ(s, "");
    // A nested record has no text form in either direction, and the setter reports the same words
    // as the getter.
    expectErr(*thrown([&] { r.GetStringVal(0, 7, s); }), KERR_RECORD_ACCESS, "KUtlRecord::GetStringVal",
              "Cell data can not be converted to string");
    expectErr(*thrown([&] { r.SetStringVal(0, 7, "x"); }), KERR_RECORD_ACCESS, "KUtlRecord::SetStringVal",
              "Cell data can not be converted to string");
  }
}

// Each typed getter and setter is called on a long and on a text column. It must throw its own
// message and leave both cells as they were.
TEST_F(RecTyped, WrongLettersRefusedAndCellsKept) {
  KUtlRecord r;
  typedColumns(r);
  r.SetString(0, 6, "keep");
  r.SetLongVal(0, 5, 17);
  struct Case {
    const char* method;
    const char* insert;
    // The lambdas below capture nothing, which is what lets them turn into this plain function
    // pointer; the record and column therefore come in as arguments.
    void (*call)(KUtlRecord&, long col);
  } cases[] = {
      {"KUtlRecord::GetFloat", "GetFloat() requires database type as float.",
       [](KUtlRecord& x, long c) { x.GetFloat(0, c); }},
      {"KUtlRecord::SetFloat", "SetFloat() requires database type as float.",
       [](KUtlRecord& x, long c) { x.SetFloat(0, c, 3.0f); }},
      {"KUtlRecord::GetDouble", "Getdouble() requires database type as double.",
       [](KUtlRecord& x, long c) { x.GetDouble(0, c); }},
      {"KUtlRecord::SetDouble", "SetDouble() requires database type as double.",
       [](KUtlRecord& x, long c) { x.SetDouble(0, c, 1.0); }},
      {"KUtlRecord::GetCurrency", "GetCurrency() requires database type as Currency.",
       [](KUtlRecord& x, long c) { x.GetCurrency(0, c); }},
      {"KUtlRecord::SetCurrency", "SetCurrency() requires database type as currency.",
       [](KUtlRecord& x, long c) { x.SetCurrency(0, c, tagKCY{1}); }},
      {"KUtlRecord::GetDecimal", "GetDecimal() requires database type as Decimal.",
       [](KUtlRecord& x, long c) { x.GetDecimal(0, c); }},
      {"KUtlRecord::SetDecimal", "SetDecimal() requires database type as Decimal.",
       [](KUtlRecord& x, long c) { x.SetDecimal(0, c, UtlLnStringToDecimal("1")); }},
      {"KUtlRecord::GetDate", "GetDate() requires database type as Date.",
       [](KUtlRecord& x, long c) { x.GetDate(0, c); }},
      {"KUtlRecord::SetDate", "SetDate() requires database type as Date.",
       [](KUtlRecord& x, long c) { x.SetDate(0, c, 1.0); }},
  };
  for (const Case& c : cases) {
    // Ten methods on two columns give twenty refusals, all on the same record.
    for (long col : {5L, 6L}) {
      SCOPED_TRACE(testing::Message() << c.method << " on column " << col);
      expectErr(*thrown([&] { c.call(r, col); }), KERR_RECORD_ACCESS, c.method, c.insert);
      // Both cells are read again after every call, so a setter has to check the column's type
      // before it writes anything.
      EXPECT_EQ(r.GetLongVal(0, 5), 17);
      EXPECT_STREQ(r.GetString(0, 6), "keep");
    }
  }
  // A float column that does not hold text is no double, whatever is asked.
  expectErr(*thrown([&] { r.GetDouble(0, 0); }), KERR_RECORD_ACCESS, "KUtlRecord::GetDouble",
            "Getdouble() requires database type as double.");
}

// Rows are copied into a record with the same columns, and nothing may be shared with the source.
// The row count goes from 4 after CopyRow to 6 after Append, and to 12 when the record is appended
// to itself.
TEST_F(RecTyped, CopyCellsRowsAndAppend) {
  KUtlRecord src;
  src.RemoveAll("src", "LId,SName,Rsub,Bblob,Xpad");
  src.SetLongVal(0, 0, 1);
  src.SetString(0, 1, "one");
  src.GetRecordPtr(0, 2)->RemoveAll("inner", "SV");
  src.GetRecordPtr(0, 2)->SetString(0, 0, "deep");
  src.SetKBstr(0, 3, KBinSysAllocStringByteLen("\x01\x02", 2), 0);
  // Row 1 gets only its long, so Append also meets a row whose other cells were never set.
  src.SetLongVal(1, 0, 2);

  KUtlRecord dst;
  dst.RemoveAll("dst", "LId,SName,Rsub,Bblob,Xpad");
  // Writing to row 3 of an empty record makes rows 0 to 3, hence the count of 4.
  dst.CopyRow(src, 0, 3);
  EXPECT_EQ(dst.GetRows(), 4);
  EXPECT_EQ(dst.GetLongVal(3, 0), 1);
  EXPECT_STREQ(dst.GetString(3, 1), "one");
  // Different addresses with equal content show a real copy; the nested record and the byte string
  // are checked the same way below.
  EXPECT_NE(dst.GetString(3, 1), src.GetString(0, 1));
  EXPECT_STREQ(dst.GetRecordPtr(3, 2)->GetString(0, 0), "deep");
  EXPECT_NE(dst.GetRecordPtr(3, 2), src.GetRecordPtr(0, 2));
  EXPECT_NE(dst.GetKBstr(3, 3, 0), src.GetKBstr(0, 3, 0));
  EXPECT_EQ(std::memcmp(dst.GetKBstr(3, 3, 0), "\x01\x02", 2), 0);

  dst.Append(src);
  EXPECT_EQ(dst.GetRows(), 6);
  EXPECT_EQ(dst.GetLongVal(5, 0), 2);
  // Source and target are the same here, so the number of rows to copy has to be fixed at 6
  // beforehand, or the record would keep growing ahead of the copying. Old row 3 comes back as row
  // 6 + 3 = 9.
  dst.Append(dst);
  EXPECT_EQ(dst.GetRows(), 12);
  EXPECT_STREQ(dst.GetString(9, 1), "one");
}

// The second argument of FromUtlRecord chooses between copying (0), which leaves the source whole,
// and moving (1), which hands its cells over and leaves it with no rows or columns.
TEST_F(RecTyped, FromUtlRecordCopyAndMove) {
  KUtlRecord src;
  src.RemoveAll("src", "LId,SName,Rsub");
  src.SetTypeName("Kind");
  src.SetLongVal(0, 0, 5);
  src.SetString(0, 1, "five");
  src.GetRecordPtr(0, 2)->RemoveAll(nullptr, "LV");
  src.GetRecordPtr(0, 2)->SetLongVal(0, 0, 55);
  src.SetLongVal(1, 0, 6); // row 1 has an empty nested cell

  KUtlRecord copy;
  // The target starts with another column and four rows, which must all be gone after the call
  // rather than merged.
  copy.RemoveAll("old", "SOther");
  copy.SetString(3, 0, "dropped");
  copy.FromUtlRecord(&src, 0);
  EXPECT_STREQ(copy.GetRecordName(), "src");
  // The record name comes over from the source, but its type name does not: "Kind" stays behind
  // and the copy says "Record".
  EXPECT_STREQ(copy.GetTypeName(), "Record");
  EXPECT_EQ(columnsOf(copy), columnsOf(src));
  EXPECT_EQ(copy.GetRows(), 2);
  EXPECT_STREQ(copy.GetString(0, 1), "five");
  EXPECT_EQ(copy.GetRecordPtr(0, 2)->GetLongVal(0, 0), 55);
  EXPECT_EQ(copy.GetLongVal(1, 0), 6);
  EXPECT_EQ(src.GetRows(), 2);
  EXPECT_STREQ(src.GetString(0, 1), "five");
  // Copying a record onto itself must leave it alone; clearing the target first would lose the
  // rows.
  copy.FromUtlRecord(&copy, 0);
  EXPECT_EQ(copy.GetRows(), 2);

  // These addresses are taken before the move, because afterwards the source has no cells to ask.
  // Finding the same addresses in the target proves that the cells changed owner without being
  // copied.
  const char* text = src.GetString(0, 1);
  KUtlRecord* nested = src.GetRecordPtr(0, 2);
  KUtlRecord moved;
  moved.RemoveAll("m", "LX");
  moved.SetLongVal(0, 0, 1);
  moved.FromUtlRecord(&src, 1);
  EXPECT_EQ(src.GetRows(), 0);
  EXPECT_EQ(src.GetColumns(), 0);
  EXPECT_EQ(moved.GetString(0, 1), text);
  EXPECT_EQ(moved.GetRecordPtr(0, 2), nested);
  EXPECT_STREQ(moved.GetRecordName(), "src");

  // A null source empties the columns but keeps the record name from the earlier move.
  moved.FromUtlRecord(nullptr, 0);
  EXPECT_EQ(moved.GetColumns(), 0);
  EXPECT_STREQ(moved.GetRecordName(), "src");
}

// A copy owns copies of every text and byte string (embedded NULs kept),
// takes longs and negative longs as they are, and leaves empty cells empty.
TEST_F(RecTyped, FromUtlRecordCopiesEveryCellKind) {
  KUtlRecord src;
  src.RemoveAll("kinds", "LId,SName,BRaw,Rsub");
  // The length is given because a string built from the literal alone would stop at the first NUL
  // and hold just "a".
  const std::string raw("a\0b\0", 4);
  struct row_case {
    long id;
    const char* name;  // null: the cell is left empty
    bool has_raw;
  };
  // Row 1 leaves text and bytes unset while row 2 holds an empty text. The two must stay apart: an
  // unset cell reads as null, an empty text as "".
  const row_case rows[] = {{7, "seven", true}, {-3, nullptr, false}, {0, "", true}};
  for (long r = 0; r < 3; ++r) {
    const row_case& c = rows[r];
    src.SetLongVal(r, 0, c.id);
    if (c.name) src.SetString(r, 1, c.name);
    if (c.has_raw)
      src.SetKBstr(r, 2, KBinSysAllocStringByteLen(raw.data(), static_cast<unsigned>(raw.size())), 0);
  }
  KUtlRecord copy;
  copy.FromUtlRecord(&src, 0);
  ASSERT_EQ(copy.GetRows(), 3);
  for (long r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const row_case& c = rows[r];
    EXPECT_EQ(copy.GetLongVal(r, 0), c.id);
    if (c.name) {
      EXPECT_STREQ(copy.GetString(r, 1), c.name);
      EXPECT_NE(copy.GetString(r, 1), src.GetString(r, 1));
    } else {
      EXPECT_EQ(copy.GetString(r, 1), nullptr);
    }
    char* bytes = copy.GetKBstr(r, 2, 0);
    if (c.has_raw) {
      ASSERT_NE(bytes, nullptr);
      // The byte length stored with the string is used, so the NULs inside and at the end take
      // part in the comparison.
      EXPECT_EQ(std::string(bytes, KBinSysStringByteLen(bytes)), raw);
      EXPECT_NE(bytes, src.GetKBstr(r, 2, 0));
    } else {
      EXPECT_EQ(bytes, nullptr);
    }
  }
  // The copy lives on once its source is emptied.
  src.RemoveAll(nullptr, nullptr);
  EXPECT_STREQ(copy.GetString(0, 1), "seven");
  EXPECT_EQ(KBinSysStringByteLen(copy.GetKBstr(2, 2, 0)), raw.size());
}

// Source and target overlap here, once in each direction, and both the copying and the moving form
// must cope with it.
TEST_F(RecTyped, FromUtlRecordOfItsOwnTree) {
  for (int move : {0, 1}) {
    SCOPED_TRACE(move);
    // Replaced by its own nested record.
    KUtlRecord r;
    r.RemoveAll("outer", "Rsub,LV");
    r.SetLongVal(0, 1, 1);
    KUtlRecord* sub = r.GetRecordPtr(0, 0);
    sub->RemoveAll("inner", "SText");
    sub->SetString(1, 0, "kept");
    // The source lives in a cell of the target, so it has to be secured before the target's old
    // cells are released.
    r.FromUtlRecord(sub, move);
    EXPECT_STREQ(r.GetRecordName(), "inner");
    EXPECT_EQ(columnsOf(r), "1000/H/Text");
    EXPECT_STREQ(r.GetString(1, 0), "kept");

    // A record copied into its own nested cell.
    KUtlRecord t;
    t.RemoveAll("t", "Rsub,LV");
    t.SetLongVal(0, 1, 9);
    // The new child shows the outer record as it was before the call, with its two columns and the
    // value 9.
    t.SetRecord(0, 0, t, move);
    KUtlRecord* child = t.GetRecordPtr(0, 0);
    EXPECT_EQ(columnsOf(*child), "1b00/O/sub;0a04/A/V");
    EXPECT_EQ(child->GetLongVal(0, 1), 9);
    // The outer record keeps its own value even with the move flag set, unlike the source of a
    // plain move.
    EXPECT_EQ(t.GetLongVal(0, 1), 9);
  }
}

// The dump has a line with name and type, a line of column letters with names, then one line per
// row, joined by CR LF with none at the end. The letters are the record's own, not those of the
// column list: "La" prints as "Aa" and "Sb" as "Hb".
TEST_F(RecTyped, PrintText) {
  KUtlRecord r;
  r.RemoveAll("r", "La,Sb");
  r.SetLongVal(0, 0, 5);
  r.SetString(0, 1, "x");
  EXPECT_STREQ(r.Print(), "r, Record \r\nAa, Hb\r\n5, x");
  KUtlRecord f;
  f.RemoveAll("f", "Fv,Sn,Rs,Xe");
  f.SetFloat(0, 0, 1.5f);
  // A long written to the float column is converted, so this row prints 0.000000. Unset texts
  // print as nothing, and the R and X columns as <...>.
  f.SetLongVal(1, 0, 0);
  EXPECT_STREQ(f.Print(), "f, Record \r\nDv, Hn, Os, Pe\r\n1.500000, , <...>, <...>\r\n0.000000, , <...>, <...>");
}
