// Body of the block scans (gc_str_scan_int.h, gc_str_case_scan_int.h),
// written once for any block width: included by gc_str_scan16.cpp and
// gc_str_scan32.cpp inside an unnamed namespace after each defines `Blocks`:
//   Blocks::kWidth                bytes in a block (a power of two, at most 32)
//   Blocks::Vec                   one block
//   Blocks::load(p)               the block at p (any alignment)
//   Blocks::stopsOf(x, y)         zero bytes where blocks x and y differ or x has a NUL
//   Blocks::stops(a, b)           the same for the blocks at a and b (b's read as an operand)
//   Blocks::hasZero(x)            whether x has a zero byte
//   Blocks::lowest(x, y)          bytewise minimum
//   Blocks::zeros(x)              bit k set when byte k of x is zero
//
// The comparison by value reads no byte of either text past its NUL: the
// bytes are taken in runs whose ends are known, each run measured first
// (strnlen) and then compared (memcmp), the runs growing as the texts go on
// agreeing, so that texts that differ early are decided early and long ones
// cost a few calls per run. The C library's routines read only what they
// are asked for as far as any memory checker sees, and the sanitizers and
// valgrind check each call by the text's own bounds.

constexpr uintptr_t kPage = 4096;
constexpr size_t kWidth = Blocks::kWidth;
constexpr size_t kStep = 4 * kWidth;
// Three blocks, the head the case-blind bodies look at first.
constexpr size_t kHead = 3 * kWidth;

inline size_t toPageEnd(const uint8_t* p) { return kPage - (reinterpret_cast<uintptr_t>(p) & (kPage - 1)); }

// The zero bits of two blocks side by side (stops, or NULs of one text).
inline uint64_t stopBits(typename Blocks::Vec x, typename Blocks::Vec y) {
  return uint64_t(Blocks::zeros(x)) | uint64_t(Blocks::zeros(y)) << kWidth;
}

// The place of the lowest bit of m (not 0) as a full-width number: the
// builtin's int would be widened again by an instruction of its own.
inline size_t lowestBit(uint64_t m) {
  size_t k;
  __asm__("rep bsf %1, %0" : "=r"(k) : "r"(m) : "cc");
  return k;
}

// Length of the text at p (its bytes alone read).
inline size_t measure(const uint8_t* p) { return std::strlen(reinterpret_cast<const char*>(p)); }

// A text this long or longer is refused where its length is needed.
constexpr size_t kTooLong = size_t(INT32_MAX);

// Where a comparison's status goes: a word of its own, or the locale's
// (GCStrcmp's). The locale's is written as its field, so that the word's
// address is worked out only on the ways that hand it on.
struct StatusWord {
  uint32_t* word;
  void set(uint32_t v) const { *word = v; }
  uint32_t* at() const { return word; }
};

struct LocaleStatus {
  GCLocale* loc;
  void set(uint32_t v) const { loc->status = v; }
  uint32_t* at() const { return &loc->status; }
};

// The result where the texts agree through i and one ends there, the
// other's length to be measured on from i (la or lb is kUnknown): the
// difference of the lengths, or GC_E_ARG and 0 when either has 2 GiB or
// more.
constexpr size_t kUnknown = SIZE_MAX;

template <class Status>
int byLengths(Status status, const uint8_t* a, size_t la, const uint8_t* b, size_t lb, size_t i) {
  if (la == kUnknown) la = i + measure(a + i);
  if (lb == kUnknown) lb = i + measure(b + i);
  if ((la >= kTooLong) | (lb >= kTooLong)) {
    status.set(GC_E_ARG);
    return 0;
  }
  status.set(GC_OK);
  return int(int32_t(la) - int32_t(lb));
}

// The first run's bytes and the most a run grows to.
constexpr size_t kFirstRun = 256;
constexpr size_t kLongestRun = size_t(1) << 16;

// What a missing text is read as: no characters.
constexpr uint8_t kNoText[1] = {0};

// The comparison of two NUL-terminated texts by value (as measuring both
// and comparing their bytes: negative, 0 or positive, a proper prefix
// giving the difference of the lengths), its status in *status: GC_OK, or
// GC_E_ARG with the result 0 where a text of 2 GiB or more ends where they
// stop agreeing or is measured from there. The first bytes decide most
// comparisons without a call.
template <class Status>
int compare(Status status, const uint8_t* a, const uint8_t* b) {
  if (a == nullptr) a = kNoText;
  if (b == nullptr) b = kNoText;
  if (a[0] != b[0] && a[0] != 0 && b[0] != 0) {
    status.set(GC_OK);
    return a[0] < b[0] ? -1 : 1;
  }
  size_t i = 0;
  for (size_t run = kFirstRun;; run = std::min(2 * run, kLongestRun)) {
    // a's bytes before a + i + na are no NUL; where na < run, a ends there.
    const size_t na = strnlen(reinterpret_cast<const char*>(a + i), run);
    // b's likewise before b + i + nb, nb at most na.
    const size_t nb = strnlen(reinterpret_cast<const char*>(b + i), na);
    if (const int c = std::memcmp(a + i, b + i, nb); c != 0) {
      status.set(GC_OK);
      return c < 0 ? -1 : 1;
    }
    if (nb < na) return byLengths(status, a, kUnknown, b, i + nb, i + nb);
    i += na;
    if (na < run) return byLengths(status, a, i, b, b[i] == 0 ? i : kUnknown, i);
  }
}

// Whether GCStrcmp by value (flags 0) on this build compares the texts
// itself: both NUL-terminated, in a given locale (every other call goes on
// to gcStrcmpOther).
inline bool byValueTerminated(const GCLocale* loc, int32_t len1, int32_t len2) {
  return ((len1 & len2) < 0) & (loc != nullptr);
}

// The comparison with kGCStrTooLong for a refusal.
inline int compareOrTooLong(const uint8_t* a, const uint8_t* b) {
  uint32_t status = GC_OK;
  const int r = compare(StatusWord{&status}, a, b);
  return status == GC_OK ? r : kGCStrTooLong;
}
