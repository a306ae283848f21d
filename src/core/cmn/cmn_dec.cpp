// Signed decimal operations on cmn_ty_decimal.
#include "core/cmn/cmn_dec.h"

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec_int.h"

namespace {

// Pushes the alert and hands the code back, so a caller can report and return in one statement.
// Only the not-a-number alert carries a parameter: the operand's text, or an empty one when there
// is no culprit.
long fail(const char* proc, long code, const cmn_ty_decimal* culprit) {
  if (code == CMN_DEC_NOT_A_NUMBER)
    cmn_alrt_push(nullptr, proc, code, 1, culprit != nullptr ? culprit->text : "");
  else
    cmn_alrt_push(nullptr, proc, code, 0);
  return code;
}

// Reads both operands; on failure pushes and returns the code.
long read_two(const char* proc, const cmn_ty_decimal* a, const cmn_ty_decimal* b, cmn_dec_num* x,
              cmn_dec_num* y) {
  long rc = cmn_dec_num_parse(a, x);
  if (rc != 0) return fail(proc, rc, a);
  rc = cmn_dec_num_parse(b, y);
  if (rc != 0) return fail(proc, rc, b);
  return 0;
}

using binary_op = long (*)(const cmn_dec_num&, const cmn_dec_num&, cmn_dec_num*);

// Both operands are parsed into locals before the result is written, so the result may be one of
// them; any failure returns before the write.
long run(const char* proc, binary_op op, const cmn_ty_decimal* a, const cmn_ty_decimal* b,
         cmn_ty_decimal* result) {
  cmn_dec_num x, y, r;
  long rc = read_two(proc, a, b, &x, &y);
  if (rc != 0) return rc;
  rc = op(x, y, &r);
  if (rc != 0) return fail(proc, rc, nullptr);
  cmn_dec_num_format(r, result);
  return 0;
}

// This and sub fix the negate flag of cmn_dec_num_add, since binary_op has no place for it.
long add(const cmn_dec_num& a, const cmn_dec_num& b, cmn_dec_num* r) {
  return cmn_dec_num_add(a, b, false, r);
}
long sub(const cmn_dec_num& a, const cmn_dec_num& b, cmn_dec_num* r) {
  return cmn_dec_num_add(a, b, true, r);
}

}  // namespace

// The alert names the public operation, plus or minus, not this function.
long cmn_dec_sum_general(const cmn_ty_decimal* a, const cmn_ty_decimal* b, bool negate_b, cmn_ty_decimal* result) {
  return negate_b ? run("cmn_dec_minus", sub, a, b, result) : run("cmn_dec_plus", add, a, b, result);
}

long cmn_dec_plus(const cmn_ty_decimal* a, const cmn_ty_decimal* b, cmn_ty_decimal* result) {
  return cmn_dec_sum(a, b, false, result);
}

long cmn_dec_minus(const cmn_ty_decimal* a, const cmn_ty_decimal* b, cmn_ty_decimal* result) {
  return cmn_dec_sum(a, b, true, result);
}

long cmn_dec_multiply(const cmn_ty_decimal* a, const cmn_ty_decimal* b, cmn_ty_decimal* result) {
  return run("cmn_dec_multiply", cmn_dec_num_mul, a, b, result);
}

long cmn_dec_divide(const cmn_ty_decimal* a, const cmn_ty_decimal* b, cmn_ty_decimal* result) {
  return run("cmn_dec_divide", cmn_dec_num_div, a, b, result);
}

long cmn_dec_comp(const cmn_ty_decimal* a, const cmn_ty_decimal* b, long* result) {
  cmn_dec_num x, y;
  long rc = read_two("cmn_dec_comp", a, b, &x, &y);
  if (rc != 0) return rc;
  long c;
  // Different signs decide alone. With equal signs the magnitudes do, turned round for negatives:
  // for -3 and -2 the magnitudes compare as 1, so the result is -1.
  if (x.negative != y.negative)
    c = x.negative ? -1 : 1;
  else
    c = x.negative ? -cmn_dec_num_cmp_mag(x, y) : cmn_dec_num_cmp_mag(x, y);
  *result = c;
  return 0;
}

long cmn_dec_unary_minus(cmn_ty_decimal* d) {
  cmn_dec_num x;
  long rc = cmn_dec_num_parse(d, &x);
  if (rc != 0) return fail("cmn_dec_unary_minus", rc, d);
  // Flips the sign but never leaves a negative zero: 5 becomes -5, -5 becomes 5, and 0 stays not
  // negative.
  x.negative = !x.negative && !cmn_dec_num_is_zero(x);
  cmn_dec_num_format(x, d);
  return 0;
}
