// The cases of the one rule for a float's text (core/cmn/cmn_cnum_float.h),
// shared by the tests of every reader that keeps it: the core's
// cmn_cnum_read_float and the data services' ora_cnum::read_float. A decimal
// number in the C locale with blanks around it only, finite and rounding to
// a finite float (to zero only when it is zero) is read; anything else is
// refused and leaves the output as it was.
#pragma once

#include <cfloat>
#include <string>

struct cmn_float_text_case {
  const char* text;
  bool read;
  float value;  // when read
};

// What a refused text leaves in the output.
inline constexpr float kCmnFloatUntouched = -99.0f;

inline const cmn_float_text_case kCmnFloatTextCases[] = {
    {"12.5", true, 12.5f},
    {"-0.75", true, -0.75f},
    {"+1e3", true, 1000.0f},
    {".5", true, 0.5f},
    {"7.", true, 7.0f},
    {"  3.25\t", true, 3.25f},
    {"\n-2 ", true, -2.0f},
    {"3.4028235e38", true, FLT_MAX},  // the largest float's shortest text
    {"-3.4028235e38", true, -FLT_MAX},
    {"3.40282356e38", true, FLT_MAX},  // just below the midpoint to 2^128
    {"1e-45", true, 1e-45f},           // the smallest float, 2^-149
    {"8e-46", true, 1e-45f},           // above half of it: rounds up to it
    {"-0.0", true, -0.0f},
    {"0e-99", true, 0.0f},
    {"1e-50", false, 0},               // rounds to zero: it is no float
    {"-1e-50", false, 0},
    {"7e-46", false, 0},               // below half the smallest float
    {"3.4028236e38", false, 0},        // rounds to infinity
    {"1e39", false, 0},
    {"-1e39", false, 0},
    {"1e400", false, 0},
    {"2,5", false, 0},  // a decimal comma is no point here
    {"1.5abc", false, 0},
    {"1.5 x", false, 0},
    {"12 34", false, 0},
    {"1e", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {".", false, 0},
    {"-", false, 0},
    {"abc", false, 0},
    {"inf", false, 0},
    {"-infinity", false, 0},
    {"nan", false, 0},
    {"0x1p3", false, 0},
    {"-0X10", false, 0},
    {nullptr, false, 0},
};

inline std::string cmn_float_text_shown(const cmn_float_text_case& c) {
  return c.text != nullptr ? "\"" + std::string(c.text) + "\"" : "(null)";
}
