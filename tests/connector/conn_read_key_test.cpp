// The text a key hands out for the number its field holds: the read's
// digits when they give that number back, else the shortest text that does;
// under a locale whose decimal point is ','.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "connector/conn_map.h"
#include "connector/conn_read_number.h"

namespace {

class conn_read_key_test : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale de_DE.UTF-8 is not installed";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, old_.c_str()); }

 private:
  std::string old_;
};

// Whether a key's text reads back (in the C locale) as the field's number.
bool finds(const std::string& text, double number, int own_code) {
  char* end = nullptr;
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  const double back = strtod_l(text.c_str(), &end, c);
  freelocale(c);
  if (*end != '\0') return false;
  return own_code == CONN_TC_FLOAT ? static_cast<float>(back) == static_cast<float>(number) : back == number;
}

TEST_F(conn_read_key_test, a_key_is_handed_out_in_the_digits_that_find_its_number) {
  const struct Case {
    double number;
    int own_code;  // the field's own number: a float or a double
    const char* read;
    const char* key;
  } cases[] = {
      {1.2345678901234567, CONN_TC_DOUBLE, "1.23456789012346", "1.2345678901234567"},
      {0.30000000000000004, CONN_TC_DOUBLE, "0.3", "0.30000000000000004"},
      {9876543.210987654, CONN_TC_DOUBLE, "9876543.21098765", "9876543.210987654"},
      {1.2345678901234567, CONN_TC_DOUBLE, "1.23457", "1.2345678901234567"},  // a Float code's read
      {123456789.12345679, CONN_TC_DOUBLE, "1.23457e+08", "123456789.12345679"},
      // Digits that already give the number back are kept as they are.
      {0.3, CONN_TC_DOUBLE, "0.3", "0.3"},
      {0.3, CONN_TC_DOUBLE, "0.29999999999999999", "0.29999999999999999"},
      {2.5, CONN_TC_DOUBLE, "2.5", "2.5"},
      {1e22, CONN_TC_DOUBLE, "1e+22", "1e+22"},
      {-0.0, CONN_TC_DOUBLE, "-0", "-0"},
      // A float field's number is found as the float it narrows to.
      {static_cast<float>(123456.7), CONN_TC_FLOAT, "123457", "123456.7"},
      {static_cast<float>(7654321.5), CONN_TC_FLOAT, "7.65432e+06", "7654321.5"},
      {static_cast<float>(99999.9), CONN_TC_FLOAT, "99999.9", "99999.9"},
      {static_cast<float>(0.1), CONN_TC_FLOAT, "0.1", "0.1"},
      {static_cast<float>(1.0 / 3), CONN_TC_FLOAT, "0.333", "0.33333334"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conn_read_key_text(c.number, c.own_code, c.read), c.key) << c.read;
    EXPECT_TRUE(finds(c.key, c.number, c.own_code)) << c.key;
  }
}

// Whatever the digits, every double's and every float's key text reads back
// as its number, and is never longer than the shortest such text when the
// digits do not give the number back.
TEST_F(conn_read_key_test, every_key_text_reads_back_at_every_digit_count) {
  std::mt19937_64 random(130);
  const conn_read_digits counts[] = {{1, 1}, {3, 6}, {6, 15}, {9, 17}};
  for (int n = 0; n < 4000; ++n) {
    const uint64_t bits = random();
    double number = 0;
    static_assert(sizeof number == sizeof bits);
    std::memcpy(&number, &bits, sizeof number);
    if (!std::isfinite(number)) continue;
    const double single = static_cast<float>(number);
    for (const conn_read_digits& digits : counts) {
      std::string read;
      ASSERT_EQ(conn_read_number_as(number, CONN_TC_DOUBLE, digits, &read), conn_num_fault::none);
      const std::string key = conn_read_key_text(number, CONN_TC_DOUBLE, read);
      EXPECT_TRUE(finds(key, number, CONN_TC_DOUBLE)) << read << " -> " << key;
      EXPECT_LE(key.size(), finds(read, number, CONN_TC_DOUBLE) ? read.size() : 24u) << key;
      if (!std::isfinite(single) || (single == 0 && number != 0)) continue;
      ASSERT_EQ(conn_read_number_as(single, CONN_TC_FLOAT, digits, &read), conn_num_fault::none);
      const std::string float_key = conn_read_key_text(single, CONN_TC_FLOAT, read);
      EXPECT_TRUE(finds(float_key, single, CONN_TC_FLOAT)) << read << " -> " << float_key;
      EXPECT_LE(float_key.size(), finds(read, single, CONN_TC_FLOAT) ? read.size() : 15u) << float_key;
    }
  }
}

}  // namespace
