// The locale layer's table of the class library's multibyte functions, with
// the core alone: empty slots answer as a library that has not started,
// filled slots are called, and what a slot throws never leaves the layer.
#include "core/loc/loc_kc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/loc/loc_st.h"

namespace {

// Empties the table for a test and empties it again afterwards.
class LocKc : public ::testing::Test {
 protected:
  void SetUp() override { loc_kc_reset(); }
  void TearDown() override { loc_kc_reset(); }
};

TEST_F(LocKc, EmptySlotsAnswerAsALibraryThatHasNotStarted) {
  EXPECT_EQ(loc_kc_procs().chrlen, nullptr) << "the core links no class library";
  char text[] = "Mixed Case 1";
  EXPECT_STREQ(loc_st_strupper(text), "MIXED CASE 1");
  EXPECT_STREQ(loc_st_strlower(text), "mixed case 1");
  EXPECT_EQ(loc_st_toupper('q'), 'Q');
  EXPECT_EQ(loc_st_isdigit('7'), 1);
  EXPECT_EQ(loc_st_isalpha('7'), 0);
  EXPECT_EQ(loc_st_char_length_at("abc"), 1);
  EXPECT_EQ(loc_st_strlen("abcd"), 4);
  EXPECT_EQ(loc_st_atol("42"), 42);
  EXPECT_EQ(loc_st_strcmp("a", "b") < 0, true);
  const char* hay = "find the needle";
  EXPECT_EQ(loc_st_strchr(hay, 'n'), hay + 2);
  EXPECT_EQ(loc_st_strrchr(hay, 'n'), hay + 9);
  EXPECT_EQ(loc_st_strstr(hay, "needle"), hay + 9);
  EXPECT_EQ(loc_st_strchr(hay, 0x8260), nullptr) << "a multibyte character is not searched bytewise";
  // No formatter and no converter of its own: the calls fail.
  char out[32] = "kept";
  EXPECT_LT(loc_st_sprintf(out, "%d", 5), 0);
  EXPECT_STREQ(out, "");
  EXPECT_LT(loc_st_strconvert(out, "abc", 3, sizeof out, "UTF-8", "ISO-8859-1"), 0);
}

// Filled slots are what the layer calls; a null slot in an install keeps
// what the table holds.
TEST_F(LocKc, FilledSlotsAreCalled) {
  loc_ty_kc_procs procs{};
  procs.chrlen = [](const char* text) -> long { return text[0] == '\x81' ? 2 : 1; };
  procs.toupper = [](unsigned c) -> unsigned { return c == 'a' ? 'Z' : c; };
  ASSERT_EQ(loc_kc_install(&procs), 0);
  EXPECT_EQ(loc_st_char_length_at("\x81\x40x"), 2);
  EXPECT_EQ(loc_st_toupper('a'), 'Z');
  loc_ty_kc_procs more{};
  more.atol = [](const char*) -> long { return 7; };
  ASSERT_EQ(loc_kc_install(&more), 0);
  EXPECT_EQ(loc_st_atol("1"), 7);
  EXPECT_EQ(loc_st_char_length_at("\x81\x40x"), 2) << "an install of other slots keeps this one";
}

// What a slot throws gives the fallback; the caught_error slot names it
// while it is handled.
TEST_F(LocKc, AThrowGivesTheFallbackAndItsNumber) {
  loc_ty_kc_procs procs{};
  procs.atol = [](const char*) -> long { throw std::string("refused"); };
  procs.chrlen = [](const char*) -> long { throw 3; };
  procs.caught_error = []() -> long {
    try {
      throw;
    } catch (const std::string&) {
      return 0x51;
    } catch (...) {
      return 0;
    }
  };
  ASSERT_EQ(loc_kc_install(&procs), 0);
  EXPECT_EQ(loc_st_atol("12"), 12) << "the C library's answer";
  EXPECT_EQ(loc_st_char_length_at("ab"), 1);
  long error = -1;
  auto call = [](auto k) { return k("x"); };
  EXPECT_EQ(loc_kc_call(procs.atol, call, [] { return -5L; }, &error), -5);
  EXPECT_EQ(error, 0x51);
  EXPECT_EQ(loc_kc_call(procs.chrlen, call, [] { return -6L; }, &error), -6);
  EXPECT_EQ(error, 0);
  error = 9;
  EXPECT_EQ(loc_kc_call(static_cast<long (*)(const char*)>(nullptr), call, [] { return -4L; }, &error), -4);
  EXPECT_EQ(error, 9) << "an empty slot leaves the error alone";
}

}  // namespace
