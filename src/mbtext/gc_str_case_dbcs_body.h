// Body of the case-blind comparison of two NUL-terminated texts in a
// double-byte page whose ASCII bytes may be trail bytes: included by
// gc_str_case_scan_body.h after its helpers.
//
// The texts are read only as far as the first byte that does not agree (the
// same byte in both, or ASCII letters of the same upper case) or ends a, as
// strcasecmp reads them. A byte that differs between the texts agrees only
// where it is no trail byte: where the run of lead bytes before it is even.
// The head's blocks (the first decides short texts without more) fold the
// case of a letter only where the byte before it is not above 0x7F; a
// letter that differs in case right after such a byte stops a block, whose
// lead bytes are then looked up to decide it and every such letter after
// it in the block (the state of its first byte found from the text's start
// or counted back, within the head, where it matters);
// past the head, windows of two blocks are passed over on one test where
// they are the same byte for byte, until one is not: from there on every
// window is compared up to case at once, its trail bytes found from its lead
// bytes and the state carried from the window before. At the stop, two ASCII
// bytes decide, and so does a lead byte against an ASCII byte (characters of
// different lengths); a NUL of one text leaves it to the lengths (the other
// text measured from there, 2 GiB or more refused); any other byte above
// 0x7F there, or a trail byte that differs, leaves it to the whole
// comparison (gcStrCompareIgnoringCaseTerminated).

using CaseBytes = int8_t __attribute__((vector_size(kWidth)));
using CaseUBytes = uint8_t __attribute__((vector_size(kWidth)));
using CaseVec = typename Blocks::Vec;

inline CaseBytes caseBytesOf(const int8_t* p) {
  CaseBytes v;
  std::memcpy(&v, p, kWidth);
  return v;
}

// The block at p as an operand: the compiler may read it where it is used
// (Blocks::load holds a block in a register). The block may lie at any
// address: declared by typedef, as both GCC and clang take aligned(1) on a
// vector type only there (clang ignores it in an alias declaration and
// would load the block as aligned).
typedef int8_t CaseBytesAnywhere __attribute__((vector_size(kWidth), aligned(1), may_alias));
static_assert(alignof(CaseBytesAnywhere) == 1, "a block of text may lie at any address");
__attribute__((always_inline, no_sanitize_address)) inline CaseBytes caseBytesAt(const uint8_t* p) {
  return *reinterpret_cast<const CaseBytesAnywhere*>(p);
}

// Bit k set where byte k of x is a lead byte of the page cp: by its two
// ranges where GCObj::leadRanges holds them (kRanged, its leadRanged;
// constants read from memory as operands), else by the nibble table.
template <bool kRanged>
inline uint32_t leadsOf(CaseVec x, const GCObj* cp) {
  if (!kRanged) return Blocks::leads(x, cp->leadNibbles);
  const auto outside = [&x, cp](int r) {
    const CaseBytes moved = CaseBytes(CaseUBytes(CaseBytes(x)) + CaseUBytes(caseBytesOf(cp->leadRanges[2 * r])));
    return moved > caseBytesOf(cp->leadRanges[2 * r + 1]);
  };
  return ~Blocks::highs(CaseVec(outside(0) & outside(1))) & kAllOfBlock;
}

inline uint32_t leadsIn(CaseVec x, const GCObj* cp) {
  return cp->leadRanged ? leadsOf<true>(x, cp) : leadsOf<false>(x, cp);
}

// Bit k set where byte k of x is zero, or where the mask m is 0 there.
inline uint32_t stopsWhere(CaseVec x, CaseBytes m) { return Blocks::zeros(Blocks::lowest(x, CaseVec(m))); }

// The bits of two blocks side by side.
inline uint64_t pairBits(uint32_t first, uint32_t second) { return first | uint64_t(second) << kWidth; }

// The bits of a window of n bytes.
template <size_t n>
constexpr uint64_t kAllOf = n == 64 ? ~0ull : (1ull << n) - 1;

constexpr uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;

// The trail bytes of a window of n bytes (leads: its lead bytes; carry:
// its byte 0 is a trail byte), lead bytes among them, with whether the
// byte after the window is one (*next). A lead byte that is no trail byte
// starts a run of lead bytes counted from it (starts): shifted on by one
// and with every odd bit set, less the starts, the bits of a run counted
// from an even bit borrow through it, so that after the odd bits are
// flipped back each byte after a character's lead byte is set, and the
// bytes of the runs other than those lead bytes; the runs themselves
// flipped out leave the trail bytes.
template <size_t n>
inline uint64_t windowTrails(uint64_t leads, uint64_t carry, uint64_t* next) {
  const uint64_t starts = leads & ~carry;
  const uint64_t code = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
  *next = (code & leads) >> (n - 1) & 1;
  return (code ^ (leads | carry)) & kAllOf<n>;
}

// Whether byte i of a is a trail byte, as far as the scan knows it: from
// the window before (known), else counted back.
struct TrailState {
  uint64_t trail = 0;
  bool known = false;
};

// The result from the stop i (every byte before it agreeing, no NUL among
// them, each byte that differs right after one above 0x7F up to it a
// character start, where not itself a lead byte): two ASCII bytes decide,
// as does a lead byte against an ASCII byte where it starts a character
// (characters of different lengths: the longer is the greater); where one
// text ends there, the lengths (the other measured from i); any other byte
// above 0x7F leaves it to the whole comparison.
__attribute__((noinline)) int dbcsAtOther(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const uint8_t* nib,
                                          size_t i, uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((ca | cb) >= 0x80) {
    const bool oneHigh = (ca != 0) & (cb != 0) & ((ca ^ cb) >= 0x80);
    if (!oneHigh || !isLead(nib, ca >= 0x80 ? ca : cb) || (i > 0 && a[i - 1] >= 0x80 && trailAt(a, nib, i)))
      return gcStrCompareIgnoringCaseTerminated(loc, a, b, status);
    *status = GC_OK;
    return ca >= 0x80 ? 1 : -1;
  }
  const size_t la = ca != 0 ? i + measure(a + i) : i;
  const size_t lb = cb != 0 ? i + measure(b + i) : i;
  if (la >= size_t(INT32_MAX) || lb >= size_t(INT32_MAX)) {
    *status = GC_E_ARG;
    return 0;
  }
  *status = GC_OK;
  return int32_t(la) - int32_t(lb);
}

// The common ways (two ASCII bytes, neither a NUL; both NULs, the same
// texts) without a frame; the others out of line.
inline int dbcsAt(const GCLocale* loc, const uint8_t* a, const uint8_t* b, const uint8_t* nib, size_t i,
                  uint32_t* status) {
  const uint8_t ca = a[i], cb = b[i];
  if ((int8_t(ca) > 0) & (int8_t(cb) > 0)) {
    *status = GC_OK;
    return int(kAsciiUpper.b[ca]) - int(kAsciiUpper.b[cb]);
  }
  if (ca == cb) { // a stop where the bytes are the same is a's NUL
    *status = GC_OK;
    return 0;
  }
  return dbcsAtOther(loc, a, b, nib, i, status);
}

// Where a pass resumes, in one word (so that the calls that hand it on
// keep their arguments in registers): the offset i and what is known of
// byte i there (TrailState).
inline uint64_t resumeAt(size_t i, TrailState st) { return uint64_t(i) << 2 | uint64_t(st.known) << 1 | st.trail; }

#include "mbtext/gc_str_case_dbcs_pass_body.h"
#include "mbtext/gc_str_case_dbcs_head_body.h"
