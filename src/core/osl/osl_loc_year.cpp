// The one rule that widens a year written with few digits.
#include "core/osl/osl_loc.h"

// Widens a year by how many digits it was written with: up to two digits, 30 becomes 1930 and 29
// becomes 2029; with three, 100 to 199 become 2000 to 2099. osl_loc_full_year_of counts the digits
// of a bare number first, taking 0 as one digit.
long osl_loc_full_year(long value, long digits) {
  constexpr long kWindow = 30, kCentury = 100, kLongFormLast = 199;
  constexpr long kLastCentury = 1900, kThisCentury = 2000;
  if (value < 0) return value;
  if (digits <= 2) return value + (value >= kWindow ? kLastCentury : kThisCentury);
  if (digits == 3 && value >= kCentury && value <= kLongFormLast) return value + kLastCentury;
  return value;
}

long osl_loc_full_year_of(long value) {
  long digits = 1;
  for (long rest = value / 10; rest > 0; rest /= 10) ++digits;
  return osl_loc_full_year(value, digits);
}
