#include "core/cmn/cmn_dec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"

namespace {

cmn_ty_decimal dec(const char* text) {
  cmn_ty_decimal d{};
  std::strncpy(d.text, text, sizeof d.text - 1);
  return d;
}

class CmnDec : public ::testing::Test {
 protected:
  void SetUp() override {
    core_start_cmn();
    cmn_alrt_clear(nullptr);
  }
};

using op_fn = long (*)(const cmn_ty_decimal*, const cmn_ty_decimal*, cmn_ty_decimal*);

struct op_case {
  op_fn op;
  const char* a;
  const char* b;
  const char* text;
  long precision;
  long scale;
};

TEST_F(CmnDec, ResultsAreInNormalForm) {
  const std::string thirds(38, '3'), sixes(38, '6');
  const op_case cases[] = {
      {cmn_dec_plus, "0.1", "0.2", ".3", 1, 1},
      {cmn_dec_minus, "5", "5", "0.0", 2, 1},
      {cmn_dec_plus, "-2", "5", "3", 1, 0},
      {cmn_dec_plus, "2", "-5", "-3", 1, 0},
      {cmn_dec_plus, "-2", "2", "0.0", 2, 1},
      {cmn_dec_minus, "-2", "-2", "0.0", 2, 1},
      {cmn_dec_minus, "1", "1.25", "-.25", 2, 2},
      {cmn_dec_multiply, "-0.5", "0.5", "-.25", 2, 2},
      {cmn_dec_multiply, "-0.5", "0", "0.0", 2, 1},
      {cmn_dec_multiply, "1.5E2", "+002", "300", 3, 0},
      {cmn_dec_multiply, "1E-20", "1E-20", "0.0", 2, 1},  // cut below 38 places
      {cmn_dec_divide, "7", "2", "3.5", 2, 1},
      {cmn_dec_divide, "-1", "4", "-.25", 2, 2},
      {cmn_dec_divide, "1", "3", nullptr, 38, 38},
      {cmn_dec_divide, "2", "3", nullptr, 38, 38},
      {cmn_dec_plus, "1.50", "0", "1.5", 2, 1},
  };
  for (const op_case& c : cases) {
    cmn_ty_decimal a = dec(c.a), b = dec(c.b), r = dec("untouched");
    ASSERT_EQ(c.op(&a, &b, &r), 0) << c.a << " " << c.b;
    std::string want = c.text ? c.text : "." + (std::string(c.a) == "1" ? thirds : sixes);
    EXPECT_EQ(std::string(r.text), want) << c.a << " " << c.b;
    EXPECT_EQ(r.precision, c.precision) << c.a << " " << c.b;
    EXPECT_EQ(r.scale, c.scale) << c.a << " " << c.b;
  }
}

TEST_F(CmnDec, FailuresPushAndLeaveTheResult) {
  const std::string nines(38, '9');
  const std::string big = "1" + std::string(20, '0');
  const op_case cases[] = {
      {cmn_dec_plus, nines.c_str(), nines.c_str(), nullptr, CMN_DEC_OVERFLOW, 0},
      {cmn_dec_multiply, big.c_str(), big.c_str(), nullptr, CMN_DEC_OVERFLOW, 0},
      {cmn_dec_divide, "1", "0.0", nullptr, CMN_DEC_DIVIDE_BY_ZERO, 0},
      {cmn_dec_divide, "0", "-0", nullptr, CMN_DEC_DIVIDE_BY_ZERO, 0},
      {cmn_dec_divide, nines.c_str(), ".1", nullptr, CMN_DEC_OVERFLOW, 0},
      {cmn_dec_plus, "1E38", "1", nullptr, CMN_DEC_OVERFLOW, 0},     // 39 integer digits
      {cmn_dec_plus, "1E-39", "1", nullptr, CMN_DEC_OVERFLOW, 0},    // 39 fraction digits
      {cmn_dec_plus, "12a", "1", nullptr, CMN_DEC_NOT_A_NUMBER, 0},
      {cmn_dec_minus, "1", "(null)", nullptr, CMN_DEC_NOT_A_NUMBER, 0},
      {cmn_dec_minus, "1", "1..2", nullptr, CMN_DEC_NOT_A_NUMBER, 0},
      {cmn_dec_minus, "1", "", nullptr, CMN_DEC_NOT_A_NUMBER, 0},
  };
  for (const op_case& c : cases) {
    cmn_alrt_clear(nullptr);
    cmn_ty_decimal a = dec(c.a), b = dec(c.b), r = dec("untouched");
    EXPECT_EQ(c.op(&a, &b, &r), c.precision) << c.a << " " << c.b;
    EXPECT_STREQ(r.text, "untouched");
    long code = 0;
    cmn_alrt_top(nullptr, &code, nullptr);
    EXPECT_EQ(code, c.precision);
  }
  // Zeros beyond the work form are harmless.
  cmn_ty_decimal a = dec(("000" + nines).c_str()), b = dec("1.000000000000000000000000000000000000000000"), r{};
  EXPECT_EQ(cmn_dec_minus(&a, &b, &r), 0);
  EXPECT_EQ(std::string(r.text), std::string(37, '9') + "8");
}

TEST_F(CmnDec, ComparisonAndUnaryMinus) {
  struct {
    const char* a;
    const char* b;
    long want;
  } cases[] = {{"1.50", "1.5", 0}, {"-1", "1", -1}, {"1", "-1", 1}, {"-2", "-1", -1},
               {"-0", "0.0", 0},  {".5", "0.4999", 1}, {"1E2", "100", 0}};
  for (auto& c : cases) {
    cmn_ty_decimal a = dec(c.a), b = dec(c.b);
    long r = 9;
    ASSERT_EQ(cmn_dec_comp(&a, &b, &r), 0);
    EXPECT_EQ(r, c.want) << c.a << " " << c.b;
  }
  cmn_ty_decimal d = dec("0012.50");
  ASSERT_EQ(cmn_dec_unary_minus(&d), 0);
  EXPECT_STREQ(d.text, "-12.5");
  ASSERT_EQ(cmn_dec_unary_minus(&d), 0);
  EXPECT_STREQ(d.text, "12.5");
  d = dec("0");
  ASSERT_EQ(cmn_dec_unary_minus(&d), 0);
  EXPECT_STREQ(d.text, "0.0");
}

TEST_F(CmnDec, WorkFormRoundTripAndTableArithmetic) {
  char w1[78], w2[78], w3[78];
  long s1 = 9, s2 = 9, cmp = 9;
  cmn_ty_decimal a = dec("-12.5"), b = dec("7.75"), r{};
  ASSERT_EQ(cmn_dec_convert_dec_to_str(&a, w1, &s1), 0);
  ASSERT_EQ(cmn_dec_convert_dec_to_str(&b, w2, &s2), 0);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(std::string(w1, 41), std::string(37, '0') + "1250");
  ASSERT_EQ(cmn_dec_plus_str(w1, w2, w3), 0);
  ASSERT_EQ(cmn_dec_convert_str_to_dec(w3, 1, &r), 0);
  EXPECT_STREQ(r.text, "20.25");
  ASSERT_EQ(cmn_dec_minus_str(w1, w2, w3), 0);
  ASSERT_EQ(cmn_dec_convert_str_to_dec(w3, 0, &r), 0);
  EXPECT_STREQ(r.text, "-4.75");
  cmn_dec_comp_str(w1, w2, &cmp);
  EXPECT_EQ(cmp, 1);
  std::string nines(77, '9');
  nines[0] = '0';
  // The sum reaches the guard digit, which the conversion refuses; a carry
  // out of the guard digit fails at once.
  ASSERT_EQ(cmn_dec_plus_str(nines.c_str(), nines.c_str(), w3), 0);
  EXPECT_EQ(w3[0], '1');
  EXPECT_EQ(cmn_dec_convert_str_to_dec(w3, 1, &r), CMN_DEC_OVERFLOW);
  w3[0] = '9';
  EXPECT_EQ(cmn_dec_plus_str(w3, w3, w1), CMN_DEC_OVERFLOW);
  EXPECT_EQ(table_multiply_2[79], '6');
  EXPECT_EQ(table_minus_2[12], '1');
}

// Reference: scaled 128-bit integers.
using i128 = __int128;

std::string i128_text(i128 v) {
  if (v == 0) return "0";
  std::string s;
  bool neg = v < 0;
  unsigned __int128 m = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  while (m) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return neg ? "-" + s : s;
}

// Normal form of v / 10^scale.
std::string normal_form(i128 v, int scale) {
  if (v == 0) return "0.0";
  std::string digits = i128_text(v < 0 ? -v : v);
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string ip = digits.substr(0, digits.size() - scale), fp = digits.substr(digits.size() - scale);
  while (!ip.empty() && ip[0] == '0') ip.erase(0, 1);
  while (!fp.empty() && fp.back() == '0') fp.pop_back();
  std::string s = (v < 0 ? "-" : "") + ip + (fp.empty() ? "" : "." + fp);
  return s;
}

// Quotient a / b truncated to 38 significant (and fraction) digits.
std::string quotient_form(i128 a, i128 b) {
  bool neg = (a < 0) != (b < 0);
  unsigned __int128 x = a < 0 ? -static_cast<unsigned __int128>(a) : a;
  unsigned __int128 y = b < 0 ? -static_cast<unsigned __int128>(b) : b;
  std::string ip = i128_text(static_cast<i128>(x / y));
  if (ip == "0") ip.clear();
  unsigned __int128 rem = x % y;
  std::string fp;
  for (size_t n = ip.size(); fp.size() < 38 && n < 38; ++n) {
    rem *= 10;  // rem < y < 2^100, no overflow
    fp += static_cast<char>('0' + static_cast<int>(rem / y));
    rem %= y;
  }
  while (!fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip.empty() && fp.empty()) return "0.0";
  return (neg ? "-" : "") + ip + (fp.empty() ? "" : "." + fp);
}

TEST_F(CmnDec, AgreesWithScaledIntegerArithmetic) {
  std::mt19937_64 rng(20261210);
  auto value = [&](int max_digits) {
    int n = 1 + static_cast<int>(rng() % max_digits);
    i128 v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + static_cast<int>(rng() % 10);
    return (rng() & 1) ? -v : v;
  };
  for (int iter = 0; iter < 3000; ++iter) {
    int sa = static_cast<int>(rng() % 12), sb = static_cast<int>(rng() % 12);
    i128 A = value(18), B = value(18);
    std::string ta = normal_form(A, sa), tb = normal_form(B, sb);
    cmn_ty_decimal a = dec(ta.c_str()), b = dec(tb.c_str()), r{};
    // Common scale for sums.
    int s = sa > sb ? sa : sb;
    i128 As = A, Bs = B;
    for (int i = sa; i < s; ++i) As *= 10;
    for (int i = sb; i < s; ++i) Bs *= 10;
    ASSERT_EQ(cmn_dec_plus(&a, &b, &r), 0);
    EXPECT_EQ(std::string(r.text), normal_form(As + Bs, s)) << ta << " + " << tb;
    ASSERT_EQ(cmn_dec_minus(&a, &b, &r), 0);
    EXPECT_EQ(std::string(r.text), normal_form(As - Bs, s)) << ta << " - " << tb;
    ASSERT_EQ(cmn_dec_multiply(&a, &b, &r), 0);
    EXPECT_EQ(std::string(r.text), normal_form(A * B, sa + sb)) << ta << " * " << tb;
    long cmp = 9;
    ASSERT_EQ(cmn_dec_comp(&a, &b, &cmp), 0);
    EXPECT_EQ(cmp, As < Bs ? -1 : (As > Bs ? 1 : 0)) << ta << " ? " << tb;
    if (B != 0) {
      ASSERT_EQ(cmn_dec_divide(&a, &b, &r), 0);
      EXPECT_EQ(std::string(r.text), quotient_form(As, Bs)) << ta << " / " << tb;
      long digits = 0;
      for (const char* p = r.text; *p; ++p) digits += *p >= '0' && *p <= '9';
      EXPECT_EQ(r.precision, digits) << r.text;
    }
  }
}

}  // namespace

namespace {

// Plain texts take a digit-by-digit path; the same operands with an
// exponent mark go through the general one. Both must agree, also where the
// result is cut to 38 digits or overflows.
TEST_F(CmnDec, PlainAndExponentFormsAgree) {
  std::mt19937_64 rng(7);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int iter = 0; iter < 8000; ++iter) {
    // Every other pair has at most 20 digits a part (around the short
    // numbers' limit of 18), the rest up to 38 integer digits.
    int span = iter % 2 == 0 ? 21 : 39;
    int ia = static_cast<int>(rng() % span), fa = static_cast<int>(rng() % (span < 25 ? span : 25));
    int ib = static_cast<int>(rng() % span), fb = static_cast<int>(rng() % (span < 25 ? span : 25));
    if (ia + fa > 42) fa = 42 - ia;
    if (ib + fb > 42) fb = 42 - ib;
    if (ia + fa == 0) ia = 1;
    if (ib + fb == 0) ib = 1;
    std::string a = std::string((rng() & 1) ? "-" : "") + digits(ia) + (fa ? "." + digits(fa) : "");
    std::string b = std::string((rng() & 1) ? "-" : "") + digits(ib) + (fb ? "." + digits(fb) : "");
    if (rng() % 8 == 0) b = a;  // equal magnitudes
    if (rng() % 8 == 0 && a.size() + 6 < sizeof(cmn_ty_decimal::text)) {  // leading and trailing zeros
      a.insert(a[0] == '-' ? 1 : 0, "00");
      if (fa) a += "00";
    }
    cmn_ty_decimal pa = dec(a.c_str()), pb = dec(b.c_str());
    cmn_ty_decimal ea = dec((a + "E0").c_str()), eb = dec((b + "E0").c_str());
    for (op_fn op : {cmn_dec_plus, cmn_dec_minus}) {
      cmn_ty_decimal r1 = dec("x"), r2 = dec("x");
      long rc1 = op(&pa, &pb, &r1), rc2 = op(&ea, &eb, &r2);
      ASSERT_EQ(rc1, rc2) << a << " " << b;
      EXPECT_STREQ(r1.text, r2.text) << a << " " << b;
      EXPECT_EQ(r1.precision, r2.precision) << a << " " << b;
      EXPECT_EQ(r1.scale, r2.scale) << a << " " << b;
    }
  }
}

}  // namespace

namespace {

// Long division on work forms through the digit-table helpers, one
// quotient digit per step: an independent reference for cmn_dec_divide.
// Returns 0 or CMN_DEC_OVERFLOW.
long table_divide(const cmn_ty_decimal& a, const cmn_ty_decimal& b, cmn_ty_decimal* out) {
  char wa[78], wb[78];
  long sa = 1, sb = 1;
  if (cmn_dec_convert_dec_to_str(&a, wa, &sa) != 0 || cmn_dec_convert_dec_to_str(&b, wb, &sb) != 0) return -1;
  std::string rem(77, '0'), quot(77, '0');
  for (int k = 0; k < 115; ++k) {
    if (rem[0] != '0') return CMN_DEC_OVERFLOW;
    rem = rem.substr(1) + (k < 77 ? wa[k] : '0');
    std::string multiple(77, '0');
    int m = 0;
    for (;;) {
      char next[78];
      if (cmn_dec_plus_str(multiple.c_str(), wb, next) != 0) break;
      long cmp = 0;
      cmn_dec_comp_str(next, rem.c_str(), &cmp);
      if (cmp > 0) break;
      multiple = next;
      ++m;
    }
    char diff[78];
    cmn_dec_minus_str(rem.c_str(), multiple.c_str(), diff);
    rem = diff;
    if (m != 0) {
      if (k <= 38) return CMN_DEC_OVERFLOW;
      quot[k - 38] = static_cast<char>('0' + m);
    }
  }
  return cmn_dec_convert_str_to_dec(quot.c_str(), sa == sb ? 1 : 0, out);
}

TEST_F(CmnDec, DivisionAgreesWithDigitByDigitLongDivision) {
  std::mt19937_64 rng(11);
  auto text = [&]() {
    int i = static_cast<int>(rng() % 24), f = static_cast<int>(rng() % 20);
    if (i + f == 0) i = 1;
    std::string s = (rng() & 1) ? "-" : "";
    for (int k = 0; k < i; ++k) s += static_cast<char>('0' + rng() % 10);
    if (f > 0) s += ".";
    for (int k = 0; k < f; ++k) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  int compared = 0;
  for (int iter = 0; iter < 300; ++iter) {
    std::string ta = text(), tb = text();
    cmn_ty_decimal a = dec(ta.c_str()), b = dec(tb.c_str()), got = dec("x"), want = dec("y");
    long zero = 1;
    cmn_ty_decimal z = dec("0");
    cmn_dec_comp(&b, &z, &zero);
    if (zero == 0) continue;
    long rc_want = table_divide(a, b, &want);
    cmn_alrt_clear(nullptr);
    long rc_got = cmn_dec_divide(&a, &b, &got);
    ASSERT_EQ(rc_got, rc_want) << ta << " / " << tb;
    if (rc_got == 0) {
      EXPECT_STREQ(got.text, want.text) << ta << " / " << tb;
      EXPECT_EQ(got.precision, want.precision);
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);
}

// Divisors whose significant digits fill two 18-digit limbs of the working
// form (the integer digits with up to 18 fraction digits, 19 to 36 integer
// digits, or 19 to 36 fraction digits after the 18th): their own division
// path, against the digit-by-digit reference. Edges: the divisor just
// below and at 2^64 (18.446744073709551615 / ...616), at 10^18 + 1, at
// 10^36 - 1, and dividends that make the quotient estimate too large.
TEST_F(CmnDec, TwoLimbDivisorsAgreeWithDigitByDigitLongDivision) {
  std::mt19937_64 rng(56);
  auto digits = [&](int n, bool lead) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>('0' + (k == 0 && lead ? 1 + rng() % 9 : rng() % 10));
    return s;
  };
  auto divisor = [&]() -> std::string {
    switch (rng() % 3) {
      case 0:  // units limb and the first fraction limb
        return digits(1 + static_cast<int>(rng() % 18), true) + "." + digits(1 + static_cast<int>(rng() % 18), false) + "7";
      case 1:  // two integer limbs
        return digits(19 + static_cast<int>(rng() % 18), true);
      default:  // two fraction limbs below the first
        return "0." + std::string(18, '0') + digits(1 + static_cast<int>(rng() % 17), true) + "3";
    }
  };
  auto dividend = [&]() {
    std::string s = digits(1 + static_cast<int>(rng() % 38), true);
    if (rng() % 2) s += "." + digits(1 + static_cast<int>(rng() % 38), false);
    return s;
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"1", "18.446744073709551615"},
      {"1", "18.446744073709551616"},
      {"99999999999999999999999999999999999999", "18.446744073709551616"},
      {"1", "1.000000000000000001"},
      {"12345678901234567890.123456789012345678", "1.000000000000000001"},
      {"1", "999999999999999999999999999999999999"},
      {"99999999999999999999999999999999999999.99999999999999999999999999999999999999",
       "999999999999999999999999999999999999"},
      {"99999999999999999999999999999999999999", "100000000000000000.999999999999999999"},
      {"1", "0.000000000000000000999999999999999999"},
      {"0.00000000000000000000000000000000000001", "0.000000000000000000100000000000000001"},
      {"17014118346046923173168730371588410572", "18446744073709551617"},
  };
  for (int iter = 0; iter < 300; ++iter) cases.emplace_back(dividend(), divisor());
  int compared = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string ta = (i % 2 ? "-" : "") + cases[i].first, tb = (i % 3 ? "" : "-") + cases[i].second;
    cmn_ty_decimal a = dec(ta.c_str()), b = dec(tb.c_str()), got = dec("x"), want = dec("y");
    const long rc_want = table_divide(a, b, &want);
    cmn_alrt_clear(nullptr);
    const long rc_got = cmn_dec_divide(&a, &b, &got);
    ASSERT_EQ(rc_got, rc_want) << ta << " / " << tb;
    if (rc_got != 0) continue;
    EXPECT_STREQ(got.text, want.text) << ta << " / " << tb;
    EXPECT_EQ(got.precision, want.precision) << ta << " / " << tb;
    EXPECT_EQ(got.scale, want.scale) << ta << " / " << tb;
    ++compared;
  }
  EXPECT_GT(compared, 250);
}

}  // namespace

namespace {

// Magnitude N = value * 10^38 as 76 decimal digits, most significant first;
// a schoolbook reference for products at full width.
using digits76 = std::string;

digits76 magnitude(const std::string& text, bool* negative) {
  std::string s = text;
  *negative = !s.empty() && s[0] == '-';
  if (*negative) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  return std::string(38 - ip.size(), '0') + ip + fp + std::string(38 - fp.size(), '0');
}

// Normal form of a 76-digit magnitude: at most 38 significant digits.
std::string normal_of(const digits76& n, bool negative) {
  size_t first = n.find_first_not_of('0');
  if (first == std::string::npos) return "0.0";
  std::string ip = first < 38 ? n.substr(first, 38 - first) : "";
  std::string fp = n.substr(38);
  if (!ip.empty()) fp = fp.substr(0, 38 - ip.size());
  while (!fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip.empty() && fp.empty()) return "0.0";
  return (negative ? "-" : "") + ip + (fp.empty() ? "" : "." + fp);
}

// The product cut below the 38th fraction digit; empty on overflow.
std::string product_of(const std::string& a, const std::string& b) {
  bool na, nb;
  digits76 x = magnitude(a, &na), y = magnitude(b, &nb);
  std::vector<int> p(152, 0);
  for (int i = 75; i >= 0; --i)
    for (int j = 75; j >= 0; --j) p[static_cast<size_t>(i + j + 1)] += (x[i] - '0') * (y[j] - '0');
  for (int k = 151; k > 0; --k) {
    p[static_cast<size_t>(k - 1)] += p[static_cast<size_t>(k)] / 10;
    p[static_cast<size_t>(k)] %= 10;
  }
  for (int k = 0; k < 38; ++k)
    if (p[static_cast<size_t>(k)] != 0) return "";
  digits76 n;
  for (int k = 38; k < 114; ++k) n += static_cast<char>('0' + p[static_cast<size_t>(k)]);
  return normal_of(n, na != nb);
}

// Operands at full width: 38 digits in all, split anywhere around the
// point, and values just beside powers of ten (all nines, a one after
// zeros) where carries run through every limb.
TEST_F(CmnDec, FullWidthOperandsAgreeWithSchoolbookProducts) {
  std::mt19937_64 rng(38);
  auto operand = [&](int digits) {
    int ints = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
    std::string s = (rng() & 1) ? "-" : "";
    int kind = static_cast<int>(rng() % 4);
    for (int k = 0; k < digits; ++k) {
      char c = static_cast<char>('0' + rng() % 10);
      if (kind == 1) c = '9';
      if (kind == 2) c = k == 0 || k == digits - 1 ? '1' : '0';
      if (k == ints) s += s.empty() || s == "-" ? "0." : ".";
      s += c;
    }
    return s;
  };
  int products = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    std::string ta = operand(1 + static_cast<int>(rng() % 38)), tb = operand(1 + static_cast<int>(rng() % 38));
    cmn_ty_decimal a = dec(ta.c_str()), b = dec(tb.c_str()), r = dec("x");
    cmn_alrt_clear(nullptr);
    std::string want = product_of(ta, tb);
    long rc = cmn_dec_multiply(&a, &b, &r);
    ASSERT_EQ(rc, want.empty() ? CMN_DEC_OVERFLOW : 0) << ta << " * " << tb;
    if (rc == 0) {
      EXPECT_EQ(std::string(r.text), want) << ta << " * " << tb;
      ++products;
    }
    // Quotients against the digit-by-digit long division.
    long zero = 1;
    cmn_ty_decimal z = dec("0");
    cmn_dec_comp(&b, &z, &zero);
    if (zero != 0 && iter % 10 == 0) {
      cmn_ty_decimal got = dec("x"), expect = dec("y");
      long rc_want = table_divide(a, b, &expect);
      cmn_alrt_clear(nullptr);
      ASSERT_EQ(cmn_dec_divide(&a, &b, &got), rc_want) << ta << " / " << tb;
      if (rc_want == 0) {
        EXPECT_STREQ(got.text, expect.text) << ta << " / " << tb;
      }
    }
  }
  EXPECT_GT(products, 1000);
}

// Results at the edges of the working form: 38 digits either side, the
// cut below the 38th fraction digit, and zeros that never carry a sign.
TEST_F(CmnDec, EdgesOfTheWorkingForm) {
  const std::string n38(38, '9'), f38 = "." + std::string(37, '0') + "1";
  const std::string two38 = "." + std::string(37, '0') + "2", tenth37 = "-." + std::string(36, '0') + "1";
  const op_case cases[] = {
      {cmn_dec_minus, n38.c_str(), n38.c_str(), "0.0", 2, 1},
      {cmn_dec_plus, f38.c_str(), f38.c_str(), two38.c_str(), 38, 38},
      {cmn_dec_multiply, f38.c_str(), ".1", "0.0", 2, 1},                  // cut to nothing
      {cmn_dec_multiply, f38.c_str(), "-10", tenth37.c_str(), 37, 37},
      {cmn_dec_multiply, "-0.0", "5", "0.0", 2, 1},
      {cmn_dec_multiply, "-1E-20", "1E-20", "0.0", 2, 1},
      {cmn_dec_divide, "-0", "3", "0.0", 2, 1},
      {cmn_dec_divide, f38.c_str(), "-2", "0.0", 2, 1},                    // half the last place is cut
      {cmn_dec_divide, n38.c_str(), "1", n38.c_str(), 38, 0},
  };
  for (const op_case& c : cases) {
    cmn_ty_decimal a = dec(c.a), b = dec(c.b), r = dec("untouched");
    ASSERT_EQ(c.op(&a, &b, &r), 0) << c.a << " " << c.b;
    EXPECT_EQ(std::string(r.text), c.text) << c.a << " " << c.b;
    EXPECT_EQ(r.precision, c.precision) << c.a << " " << c.b;
    EXPECT_EQ(r.scale, c.scale) << c.a << " " << c.b;
  }
  // One significant digit too many: the integer part keeps all 38, the
  // fraction goes.
  cmn_ty_decimal a = dec((n38 + ".5").c_str()), b = dec("0"), r{};
  for (op_fn op : {cmn_dec_plus, cmn_dec_divide}) {
    b = dec(op == cmn_dec_plus ? "0" : "1");
    ASSERT_EQ(op(&a, &b, &r), 0);
    EXPECT_EQ(std::string(r.text), n38);
  }
  a = dec(("1" + std::string(36, '0') + ".5").c_str());
  ASSERT_EQ(cmn_dec_multiply(&a, &a, &r), CMN_DEC_OVERFLOW);
  a = dec(("1" + std::string(18, '0') + ".25").c_str());
  b = dec("1.5");
  ASSERT_EQ(cmn_dec_multiply(&a, &b, &r), 0);
  EXPECT_EQ(std::string(r.text), "15" + std::string(17, '0') + ".375");
  a = dec(("1" + std::string(36, '0') + ".25").c_str());
  ASSERT_EQ(cmn_dec_multiply(&a, &b, &r), 0);
  EXPECT_EQ(std::string(r.text), "15" + std::string(35, '0') + ".3");  // 38 significant digits
  EXPECT_EQ(r.precision, 38);
  // Negative zero in: no sign out, also in place.
  cmn_ty_decimal d = dec("-0.000");
  ASSERT_EQ(cmn_dec_unary_minus(&d), 0);
  EXPECT_STREQ(d.text, "0.0");
  // The whole text field is written: no stale bytes after the NUL.
  cmn_ty_decimal out;
  std::memset(&out, 'x', sizeof out);
  a = dec("2");
  b = dec("3");
  ASSERT_EQ(cmn_dec_multiply(&a, &b, &out), 0);
  EXPECT_EQ(std::string(out.text, sizeof out.text), "6" + std::string(sizeof out.text - 1, '\0'));
}

}  // namespace

namespace {

// Sums of operands with at most 18 digits either side of the point at the
// places where they carry, borrow or reach the 19th integer digit, and just
// past those sizes. Each result also matches
// the same operands written with an exponent (the general path), and the
// whole field is written.
TEST_F(CmnDec, ShortOperandSumsAtTheirEdges) {
  const std::string n18(18, '9'), f18 = "." + std::string(18, '9'), one18 = "." + std::string(17, '0') + "1";
  const std::string top19 = "1" + std::string(18, '0'), n19(19, '9');
  const std::string mixed = n18 + f18, mixed_plus = "1" + std::string(17, '0') + "1";
  struct sum_case {
    op_fn op;
    std::string a, b, text;
    long precision, scale;
  };
  const sum_case cases[] = {
      {cmn_dec_plus, n18, "1", top19, 19, 0},                          // 19th digit
      {cmn_dec_plus, n18, n18, "1" + std::string(17, '9') + "8", 19, 0},
      {cmn_dec_plus, f18, one18, "1", 1, 0},                           // fraction carry
      {cmn_dec_plus, mixed, one18, top19, 19, 0},
      {cmn_dec_plus, mixed, "1" + one18, mixed_plus, 19, 0},
      {cmn_dec_minus, "1", one18, f18, 18, 18},                        // borrow
      {cmn_dec_minus, "1" + std::string(17, '0'), one18, std::string(17, '9') + f18, 35, 18},
      {cmn_dec_minus, one18, "1", "-" + f18, 18, 18},
      {cmn_dec_plus, "-" + mixed, mixed, "0.0", 2, 1},
      {cmn_dec_minus, "-0.0", "0", "0.0", 2, 1},
      {cmn_dec_plus, "-0", "-.5", "-.5", 1, 1},
      {cmn_dec_minus, "-0", "-.5", ".5", 1, 1},
      {cmn_dec_plus, "+5.", ".50", "5.5", 2, 1},
      {cmn_dec_plus, "000012.3400", "-12.34", "0.0", 2, 1},
      {cmn_dec_plus, n19, "1", "1" + std::string(19, '0'), 20, 0},  // past 18 digits
      {cmn_dec_plus, "." + std::string(19, '9'), "." + std::string(18, '0') + "1", "1", 1, 0},
      {cmn_dec_minus, mixed, "-" + n18 + f18, "1" + n18 + "." + std::string(17, '9') + "8", 37, 18},
  };
  for (const sum_case& c : cases) {
    cmn_ty_decimal a = dec(c.a.c_str()), b = dec(c.b.c_str()), r;
    std::memset(&r, 'x', sizeof r);
    ASSERT_EQ(c.op(&a, &b, &r), 0) << c.a << " " << c.b;
    EXPECT_EQ(std::string(r.text, sizeof r.text), c.text + std::string(sizeof r.text - c.text.size(), '\0'))
        << c.a << " " << c.b;
    EXPECT_EQ(r.precision, c.precision) << c.a << " " << c.b;
    EXPECT_EQ(r.scale, c.scale) << c.a << " " << c.b;
    cmn_ty_decimal ea = dec((c.a + "E0").c_str()), eb = dec((c.b + "E0").c_str()), er{};
    ASSERT_EQ(c.op(&ea, &eb, &er), 0) << c.a << " " << c.b;
    EXPECT_EQ(std::string(er.text), c.text) << c.a << " " << c.b;
  }
}

}  // namespace

namespace {

// a + b (or a - b) through the work form, digit by digit with the digit
// tables: the reference for sums of plain texts.
long work_form_sum(const cmn_ty_decimal& a, const cmn_ty_decimal& b, bool subtract, cmn_ty_decimal* out) {
  char wa[CMN_DEC_WORK_LEN + 1], wb[CMN_DEC_WORK_LEN + 1], wr[CMN_DEC_WORK_LEN + 1];
  long sa = 0, sb = 0;  // 1: not negative
  if (long rc = cmn_dec_convert_dec_to_str(&a, wa, &sa); rc != 0) return rc;
  if (long rc = cmn_dec_convert_dec_to_str(&b, wb, &sb); rc != 0) return rc;
  if (subtract) sb = 1 - sb;
  long rc, sign = sa;
  if (sa == sb) {
    rc = cmn_dec_plus_str(wa, wb, wr);
  } else {
    long order = 0;
    cmn_dec_comp_str(wa, wb, &order);
    rc = order >= 0 ? cmn_dec_minus_str(wa, wb, wr) : cmn_dec_minus_str(wb, wa, wr);
    sign = order >= 0 ? sa : sb;
  }
  return rc != 0 ? rc : cmn_dec_convert_str_to_dec(wr, sign, out);
}

// One operation against the work form and against the same operands with
// an exponent mark (the general path): status, the whole field, counts.
void expect_sum_agrees(op_fn op, const std::string& ta, const std::string& tb) {
  const bool subtract = op == cmn_dec_minus;
  const cmn_ty_decimal a = dec(ta.c_str()), b = dec(tb.c_str());
  cmn_ty_decimal got, want, general;
  std::memset(&got, 'x', sizeof got);
  std::memset(&want, 0, sizeof want);
  std::memset(&general, 0, sizeof general);
  const long rc = op(&a, &b, &got);
  const long rc_want = work_form_sum(a, b, subtract, &want);
  // With the mark only where it still fits the field.
  const bool marked = std::max(ta.size(), tb.size()) + 2 < sizeof a.text;
  const cmn_ty_decimal ea = dec((ta + "E0").c_str()), eb = dec((tb + "E0").c_str());
  const long rc_general = marked ? op(&ea, &eb, &general) : rc_want;
  if (!marked) general = want;
  const std::string what = ta + (subtract ? " - " : " + ") + tb;
  ASSERT_EQ(rc, rc_want) << what;
  ASSERT_EQ(rc_general, rc_want) << what;
  if (rc != 0) {
    EXPECT_EQ(std::string(got.text, 4), "xxxx") << what;  // a failure leaves the result
    return;
  }
  EXPECT_EQ(std::string(got.text, sizeof got.text), std::string(want.text, sizeof want.text)) << what;
  EXPECT_EQ(got.precision, want.precision) << what;
  EXPECT_EQ(got.scale, want.scale) << what;
  EXPECT_STREQ(general.text, want.text) << what;
}

// Plain operands of every length up to 38 digits a side (as far as the
// 48-byte field holds them), of random digits or of runs that carry or
// borrow through every eight-digit word: all nines, a one after zeros,
// zeros after a one; equal magnitudes, leading and trailing zeros.
TEST_F(CmnDec, PlainSumsAgreeWithTheDigitByDigitWorkForm) {
  std::mt19937_64 rng(56);
  auto digit_run = [&](int n, int kind) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      char c = static_cast<char>('0' + rng() % 10);
      if (kind == 1) c = '9';
      if (kind == 2) c = i == 0 ? '1' : '0';
      if (kind == 3) c = i == n - 1 ? '1' : '0';
      s += c;
    }
    return s;
  };
  auto operand = [&]() {
    int ints = static_cast<int>(rng() % 39), fracs = static_cast<int>(rng() % 39);
    if (ints + fracs > 45) fracs = 45 - ints;  // sign, point and NUL: 48 bytes
    if (ints + fracs == 0) ints = 1;
    const int kind = static_cast<int>(rng() % 4);
    std::string s = (rng() & 1) ? "-" : "";
    s += digit_run(ints, kind);
    if (fracs > 0 || rng() % 8 == 0) s += "." + digit_run(fracs, kind == 2 ? 0 : kind);
    return s;
  };
  for (int iter = 0; iter < 6000; ++iter) {
    std::string ta = operand(), tb = operand();
    switch (rng() % 6) {
      case 0:  // the same magnitude, either sign
        tb = (rng() & 1) ? "-" + ta.substr(ta[0] == '-' ? 1 : 0) : ta;
        break;
      case 1:  // one unit in the last place away
        tb = ta;
        tb.back() = tb.back() == '9' ? '8' : static_cast<char>(tb.back() + 1);
        break;
      default:
        break;
    }
    expect_sum_agrees(cmn_dec_plus, ta, tb);
    expect_sum_agrees(cmn_dec_minus, ta, tb);
    if (HasFatalFailure()) return;
  }
}

// Operands of up to 17 digits either side, around the 16 the short path
// takes, with the bytes after the NUL (and the counts) full of digits: the
// short path reads whole words past the text. Each sum against the work
// form: status, whole field, counts.
TEST_F(CmnDec, ShortPlainSumsAgreeWithTheWorkForm) {
  std::mt19937_64 rng(1656);
  auto digit_run = [&](int n) {
    std::string s;
    const int kind = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
      char c = static_cast<char>('0' + rng() % 10);
      if (kind == 1) c = '9';
      if (kind == 2) c = '0';
      if (kind == 3) c = i == n - 1 ? '1' : '0';
      s += c;
    }
    return s;
  };
  auto operand = [&]() {
    const int ints = static_cast<int>(rng() % 18), fracs = static_cast<int>(rng() % 18);
    std::string s = (rng() % 3 == 0) ? "-" : (rng() % 8 == 0 ? "+" : "");
    s += digit_run(ints);
    if (fracs > 0 || rng() % 4 == 0) s += "." + digit_run(fracs);
    if (ints + fracs == 0) s += "5";
    return s;
  };
  auto filled = [&](const std::string& text) {
    cmn_ty_decimal d;
    for (char& c : d.text) c = static_cast<char>('0' + rng() % 10);
    std::memcpy(d.text, text.c_str(), text.size() + 1);
    d.precision = static_cast<long>(rng());
    d.scale = static_cast<long>(rng());
    return d;
  };
  for (int iter = 0; iter < 20000; ++iter) {
    const std::string ta = operand();
    std::string tb = operand();
    if (rng() % 8 == 0) tb = (tb[0] == '-' ? "" : "-") + ta.substr(ta[0] == '-' || ta[0] == '+' ? 1 : 0);
    const cmn_ty_decimal a = filled(ta), b = filled(tb);
    for (op_fn op : {cmn_dec_plus, cmn_dec_minus}) {
      cmn_ty_decimal got, want;
      std::memset(&got, 'x', sizeof got);
      std::memset(&want, 0, sizeof want);
      const cmn_ty_decimal clean_a = dec(ta.c_str()), clean_b = dec(tb.c_str());
      const std::string what = ta + (op == cmn_dec_minus ? " - " : " + ") + tb;
      ASSERT_EQ(op(&a, &b, &got), 0) << what;
      ASSERT_EQ(work_form_sum(clean_a, clean_b, op == cmn_dec_minus, &want), 0) << what;
      ASSERT_EQ(std::string(got.text, sizeof got.text), std::string(want.text, sizeof want.text)) << what;
      ASSERT_EQ(got.precision, want.precision) << what;
      ASSERT_EQ(got.scale, want.scale) << what;
    }
  }
}

struct text_sum_case {
  op_fn op;
  std::string a, b, text;
};

// Carries and borrows across each eight-digit boundary on either side of
// the point, the cut at 38 significant digits, zeros of either sign,
// leading and trailing zeros, texts that end before garbage in the field.
TEST_F(CmnDec, PlainSumsAtWordBoundaries) {
  const auto nines = [](int n) { return std::string(static_cast<size_t>(n), '9'); };
  const auto zeros = [](int n) { return std::string(static_cast<size_t>(n), '0'); };
  std::vector<text_sum_case> cases;
  for (int n : {7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 37, 38}) {
    if (n < 38) cases.push_back({cmn_dec_plus, nines(n), "1", "1" + zeros(n)});
    cases.push_back({cmn_dec_minus, "1" + zeros(n - 1), "1", nines(n - 1)});
    cases.push_back({cmn_dec_plus, "." + nines(n), "." + zeros(n - 1) + "1", "1"});
    cases.push_back({cmn_dec_minus, "1", "." + zeros(n - 1) + "1", "." + nines(n)});
    cases.push_back({cmn_dec_minus, "1" + zeros(n - 1) + ".5", ".5", "1" + zeros(n - 1)});
  }
  const std::string n38 = nines(38);
  cases.push_back({cmn_dec_plus, n38, "1", ""});                                  // past 38 digits
  cases.push_back({cmn_dec_minus, "-" + n38, "1", ""});
  cases.push_back({cmn_dec_plus, n38, "-1", nines(37) + "8"});
  cases.push_back({cmn_dec_plus, nines(30) + ".5", "." + nines(14), "1" + zeros(30) + ".4999999"});  // cut
  cases.push_back({cmn_dec_minus, "1" + zeros(30), "." + zeros(6) + "1", nines(30) + ".9999999"});
  cases.push_back({cmn_dec_plus, "1" + zeros(36), "." + zeros(2) + "5", "1" + zeros(36) + ".0"});
  cases.back().text = "1" + zeros(36);  // the fraction cut to nothing
  cases.push_back({cmn_dec_minus, "-5.25", "-5.25", "0.0"});
  cases.push_back({cmn_dec_plus, "-0", "0", "0.0"});
  cases.push_back({cmn_dec_minus, "-0.000", "0", "0.0"});
  cases.push_back({cmn_dec_plus, "-0.0", "-0", "0.0"});
  cases.push_back({cmn_dec_minus, "0", ".001", "-.001"});
  cases.push_back({cmn_dec_plus, "+007.50", "-.5", "7"});
  cases.push_back({cmn_dec_plus, "12.", ".34", "12.34"});
  cases.push_back({cmn_dec_plus, "0000000000000000000000000000000000000001", "1", "2"});  // 40 digits
  for (const text_sum_case& c : cases) {
    cmn_ty_decimal a = dec(c.a.c_str()), b = dec(c.b.c_str()), r;
    std::memset(&r, 'x', sizeof r);
    cmn_alrt_clear(nullptr);
    const long rc = c.op(&a, &b, &r);
    const std::string what = c.a + (c.op == cmn_dec_plus ? " + " : " - ") + c.b;
    if (c.text.empty()) {
      EXPECT_EQ(rc, CMN_DEC_OVERFLOW) << what;
      continue;
    }
    ASSERT_EQ(rc, 0) << what;
    EXPECT_EQ(std::string(r.text, sizeof r.text), c.text + std::string(sizeof r.text - c.text.size(), '\0')) << what;
    long digits = 0;
    for (char ch : c.text) digits += ch >= '0' && ch <= '9';
    if (c.text == "0.0") digits = 2;
    const size_t point = c.text.find('.');
    EXPECT_EQ(r.precision, digits) << what;
    EXPECT_EQ(r.scale, point == std::string::npos ? 0 : static_cast<long>(c.text.size() - point - 1)) << what;
  }
}

// The field past the NUL may hold anything; the result may be an operand.
TEST_F(CmnDec, PlainSumsReadOnlyTheTextAndMayWriteAnOperand) {
  cmn_ty_decimal a, b;
  std::memset(&a, '7', sizeof a);
  std::memset(&b, '9', sizeof b);
  std::memcpy(a.text, "-12.5", 6);
  std::memcpy(b.text, "3.25", 5);
  cmn_ty_decimal r;
  ASSERT_EQ(cmn_dec_plus(&a, &b, &r), 0);
  EXPECT_STREQ(r.text, "-9.25");
  ASSERT_EQ(cmn_dec_minus(&a, &b, &a), 0);
  EXPECT_EQ(std::string(a.text, sizeof a.text), "-15.75" + std::string(sizeof a.text - 6, '\0'));
  ASSERT_EQ(cmn_dec_plus(&b, &b, &b), 0);
  EXPECT_STREQ(b.text, "6.5");
  EXPECT_EQ(b.precision, 2);
  EXPECT_EQ(b.scale, 1);
  // A field of digits with no NUL is no plain text: refused as before.
  std::memset(a.text, '1', sizeof a.text);
  a.precision = 0;
  b = dec("1");
  cmn_alrt_clear(nullptr);
  const long rc = cmn_dec_plus(&a, &b, &r);
  EXPECT_NE(rc, 0);
  // Texts that are no plain number go to the general path and fail there.
  for (const char* bad : {"", ".", "-", "+.", "1.2.3", "1-2", "12a", " 1", "1 "}) {
    cmn_ty_decimal x = dec(bad), out = dec("kept");
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(cmn_dec_plus(&x, &b, &out), CMN_DEC_NOT_A_NUMBER) << '"' << bad << '"';
    EXPECT_STREQ(out.text, "kept") << '"' << bad << '"';
  }
}

}  // namespace
