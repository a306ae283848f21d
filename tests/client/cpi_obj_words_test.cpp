// Several fields at once cross the client interface as value words, one per
// name: the store's own word (a long's number, a pointer for the other
// kinds), dates set from their texts and decimals from the user's number
// form.
#include <cstring>
#include <string>
#include <vector>

#include "client/cpi/cpi_fld.h"
#include "client/cpi_fixture.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_dec.h"

namespace {

// Keeps the one object a test makes in a member, so TearDown frees it even when a failed ASSERT
// leaves the test body early.
class cpi_obj_words_test : public cpi_test {
 protected:
  void TearDown() override {
    // Stays null when a test never calls account(), and the object goes before the base fixture is
    // torn down.
    if (object_ != nullptr) cpi_obj_free(object_);
    cpi_test::TearDown();
  }
  void* account() {
    EXPECT_EQ(cpi_obj_make("account", 0, &object_), 0);
    return object_;
  }
  void* object_ = nullptr;
};

// Packs the value itself into the pointer's bits: word_of(21L) is the number 21, not an address,
// and must not be dereferenced.
template <class T>
void* word_of(T value) {
  return reinterpret_cast<void*>(value);
}

TEST_F(cpi_obj_words_test, EachKindOfFieldGoesInAndComesBackAsItsWord) {
  void* a = account();
  ASSERT_NE(a, nullptr);
  float ratio = 0.25f;
  double weight = 1234.5;
  cmn_ty_decimal balance{};
  std::strcpy(balance.text, user_number("12.50").c_str());
  // "12.50" has four digits in all, two of them after the point.
  balance.precision = 4;
  balance.scale = 2;
  const char* opened_text = "03/04/2025 10:20:30";
  clktime opened{};
  ASSERT_EQ(clk_time_str_to_clk(opened_text, &opened), 0);

  struct field {
    const char* name;
    void* word;
    long type;
  } fields[] = {
      {"name", const_cast<char*>("north"), CPI_FT_TEXT},
      {"size", word_of(21L), CPI_FT_LONG},
      {"ratio", &ratio, CPI_FT_FLOAT},
      {"weight", &weight, CPI_FT_DOUBLE},
      {"opened", const_cast<char*>(opened_text), CPI_FT_DATE},
      {"balance", &balance, CPI_FT_DECIMAL},
  };
  std::vector<const char*> names;
  std::vector<void*> values;
  // Both arrays are filled in one pass, so index i means the same field in names, values, words,
  // types and fields.
  for (const field& f : fields) {
    names.push_back(f.name);
    values.push_back(f.word);
  }
  const long n = static_cast<long>(names.size());
  ASSERT_EQ(cpi_obj_set_mult_fields(a, n, names.data(), values.data(), 0), 0) << alert_texts();

  std::vector<long> words(names.size(), -1);
  std::vector<long> types(names.size(), -1);
  ASSERT_EQ(cpi_obj_get_mult_fields(a, n, names.data(), 0, words.data(), types.data()), 0) << alert_texts();
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(types[i], fields[i].type);
    // A long's word is its number, so zero would be legitimate there. Every other kind comes back
    // as a pointer, and the ASSERT ends the test before a null one is dereferenced below.
    if (fields[i].type != CPI_FT_LONG) {
      ASSERT_NE(words[i], 0);
    }
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(words[0]), "north");
  EXPECT_EQ(words[1], 21);
  EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(words[2]), 0.25f);
  EXPECT_DOUBLE_EQ(*reinterpret_cast<const double*>(words[3]), 1234.5);
  // The date went in as text but comes back as a clktime; opened was parsed from the same text, so
  // the two must agree on day and ticks.
  const auto* clock = reinterpret_cast<const clktime*>(words[4]);
  EXPECT_EQ(clock->day, opened.day);
  EXPECT_EQ(clock->ticks, opened.ticks);
  // Set in the user's form, the decimal reads back as the store's word: the
  // plain number, whatever the region's form.
  EXPECT_STREQ(reinterpret_cast<const cmn_ty_decimal*>(words[5])->text, "12.50");

  // The one-field read sees what the several-field set wrote.
  long size = 0;
  ASSERT_EQ(cpi_obj_get_field(a, "size", 0, &size, nullptr), 0);
  EXPECT_EQ(size, 21);
}

TEST_F(cpi_obj_words_test, TheReadStopsAtTheFirstUnknownNameAndChecksTheObjectAsArgumentTwo) {
  void* a = account();
  ASSERT_NE(a, nullptr);
  void* const values[] = {word_of(5L)};
  const char* size_name[] = {"size"};
  ASSERT_EQ(cpi_obj_set_mult_fields(a, 1, size_name, values, 0), 0);
  const char* names[] = {"size", "nothing", "name"};
  long words[3] = {-1, -1, -1};
  // "size" is read as 5, "nothing" ends the read, and "name" keeps its -1 although it is a real
  // field.
  const long st = cpi_obj_get_mult_fields(a, 3, names, 0, words, nullptr);
  EXPECT_NE(st, 0);
  EXPECT_EQ(top_code(), st);
  EXPECT_EQ(words[0], 5);
  EXPECT_EQ(words[2], -1);
  // Only the object is bad here: with a count of 1, the names array is read no further than
  // "size".
  EXPECT_EQ(cpi_obj_get_mult_fields(nullptr, 1, names, 0, words, nullptr), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '2', 'obj' is invalid.\n");
  EXPECT_EQ(cpi_obj_set_mult_fields(nullptr, 1, size_name, values, 0), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '1', 'obj' is invalid.\n");
}

}  // namespace
