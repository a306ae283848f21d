// Formatting rows (GCVsprintf against snprintf) and number parsing rows
// (GCStringToDouble against strtod, GCStringToLong against strtol).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "gc_bench.h"
#include "mbtext/gc_fmt.h"
#include "mbtext/gc_strto.h"

namespace gcbench {

namespace {

// Has the same signature as cf below, so a row can hand either one to the same lambda and both
// sides pay alike for passing on the variable arguments.
int gcf(char* buf, int32_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = GCVsprintf(locales().ascii, buf, size, fmt, -1, 0, ap);
  va_end(ap);
  return n;
}

// One formatting row: call(fn, buf, size, i) formats input i with fn
// (gcf or snprintf).
using Fmt = int (*)(char*, int32_t, const char*, ...);
// Needed because snprintf takes its size as size_t and so does not match the Fmt pointer type.
int cf(char* buf, int32_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, size_t(size), fmt, ap);
  va_end(ap);
  return n;
}

// The row's format and arguments are written once, inside call, so the two sides cannot be given
// different ones. room must exceed the longest output, since vsnprintf returns the length the
// whole text needs even when it cuts it, and m is used below as the length to compare.
template <class Call>
void fmtRow(const std::string& name, int inputs, int32_t room, Call call) {
  auto buf = std::make_shared<std::string>(size_t(room), '\0');
  addRow({name, 1.2,
          [=] {
            std::string a(size_t(room), '\0'), b(size_t(room), '\0');
            for (int i = 0; i < inputs; ++i) {
              int k = call(Fmt(gcf), a.data(), room, i);
              int m = call(Fmt(cf), b.data(), room, i);
              // In the message a negative k is replaced by 0, because as a size_t it would make
              // substr return the whole buffer.
              if (k != m || a.compare(0, size_t(m), b, 0, size_t(m)) != 0)
                return "input " + std::to_string(i) + ": \"" + a.substr(0, size_t(k > 0 ? k : 0)) + "\" vs \"" +
                       b.substr(0, size_t(m)) + "\"";
            }
            return std::string();
          },
          [=] {
            for (int i = 0; i < inputs; ++i) sink(call(Fmt(gcf), buf->data(), room, i));
          },
          [=] {
            for (int i = 0; i < inputs; ++i) sink(call(Fmt(cf), buf->data(), room, i));
          }});
}

struct Vals {
  int d[8];
  double f;
  const char* s;
};

// The fixed seed gives the same inputs in every run. The s pointers refer to string literals, so
// they stay valid when the vector is moved or copied.
std::vector<Vals> values() {
  std::mt19937 rng(5);
  static const char* const words[] = {"alpha", "b", "gamma delta", "", "x y z", "epsilon", "pi", "omega"};
  std::vector<Vals> v(8);
  for (int i = 0; i < 8; ++i) {
    // The shift of 0 to 27 bits varies the number of digits and keeps the sign: a shift of 27
    // leaves values from -16 to 15.
    for (int& d : v[i].d) d = int(rng()) >> (rng() % 28);
    // The cast to int comes before the subtraction, since unsigned arithmetic would wrap instead
    // of going negative. The numerator runs from -1000000 to 1000000 and the divisor from 1 to
    // 997, so zero is never a divisor.
    v[i].f = double(int(rng() % 2000001) - 1000000) / double(1 + rng() % 997);
    v[i].s = words[i];
  }
  return v;
}

// Moves the inputs behind one shared pointer, so that a row's three functions share them instead
// of each copying the vector.
template <class T>
std::shared_ptr<std::vector<T>> shared(std::vector<T> v) {
  return std::make_shared<std::vector<T>>(std::move(v));
}

// Texts of one to six characters as forms, counts and codes are read:
// digits with and without a sign, leading blanks, trailing text.
std::vector<std::string> shortNumbers() {
  return {"7", "42", "-13", "+905", " 12", "0", "65535", "-1", "300x", "99 ", "  8", "-0", "1234", "56", "\t+3", "10"};
}

// GCStringToLong against strtol (base 10) on each text: the same value and end.
void longRow(const std::string& name, std::shared_ptr<std::vector<std::string>> texts) {
  GCLocale* loc = locales().ascii;
  addRow({name, 1.5,
          [=] {
            for (const std::string& s : *texts) {
              const char* e1;
              char* e;
              long a = GCStringToLong(loc, s.c_str(), int32_t(s.size()), &e1, 10, 0);
              long r = std::strtol(s.c_str(), &e, 10);
              // Both end pointers point into the same string, so they can be compared directly.
              // For "300x" both must stop at the x, with the value 300.
              if (a != r || e1 != e) return "\"" + s + "\"";
            }
            return std::string();
          },
          [=] {
            for (const std::string& s : *texts) {
              const char* e;
              sink(GCStringToLong(loc, s.c_str(), int32_t(s.size()), &e, 10, 0));
            }
          },
          [=] {
            for (const std::string& s : *texts) {
              char* e;
              sink(std::strtol(s.c_str(), &e, 10));
            }
          }});
}

void numRows() {
  std::mt19937_64 rng(3);
  std::vector<std::string> dbl, lng;
  char b[64];
  for (int i = 0; i < 16; ++i) {
    // Shifting by 11 leaves 53 bits, which a double holds exactly. The exponent runs from -60 to
    // 19, so sizes stay below 2^72, and every third value is negative.
    double x = std::ldexp(double(rng() >> 11), int(rng() % 80) - 60) * (i % 3 == 0 ? -1 : 1);
    // The four forms take turns: 17 significant digits, perhaps with an exponent; six decimals,
    // which can be a long run of digits or nearly all zeros; three decimals; and a short number
    // such as 12.5.
    if (i % 4 == 0) std::snprintf(b, sizeof b, "%.17g", x);
    else if (i % 4 == 1) std::snprintf(b, sizeof b, "%.6f", x);
    else if (i % 4 == 2) std::snprintf(b, sizeof b, "%.3f", double(int64_t(rng() % 200000) - 100000) / 7.0);
    else std::snprintf(b, sizeof b, "%d.%d", int(rng() % 1000), int(rng() % 100));
    dbl.push_back(b);
    // Shifts of 0 to 30 give numbers from full 32-bit size down to the range -2 to 1.
    std::snprintf(b, sizeof b, "%d", int32_t(uint32_t(rng())) >> (rng() % 31)); // a 32-bit reader
    lng.push_back(i % 5 == 0 ? std::string("  ") + b : std::string(b));
  }
  GCLocale* loc = locales().ascii;
  auto d = shared(dbl), l = shared(lng);
  addRow({"GCStringToDouble / strtod", 1.5,
          [=] {
            for (const std::string& s : *d) {
              const char *e1, *e2;
              char* e;
              double a = GCStringToDouble(loc, s.c_str(), int32_t(s.size()), &e1, 0);
              double r = std::strtod(s.c_str(), &e);
              e2 = e;
              // Comparing the bytes demands the same last bit and also tells -0.0 from 0.0, which
              // == would treat as equal.
              if (std::memcmp(&a, &r, sizeof a) != 0 || e1 != e2) return "\"" + s + "\"";
            }
            return std::string();
          },
          [=] {
            for (const std::string& s : *d) {
              const char* e;
              sink(long(GCStringToDouble(loc, s.c_str(), int32_t(s.size()), &e, 0)));
            }
          },
          [=] {
            for (const std::string& s : *d) {
              char* e;
              sink(long(std::strtod(s.c_str(), &e)));
            }
          }});
  longRow("GCStringToLong / strtol", l);
  longRow("GCStringToLong / strtol short", shared(shortNumbers()));
}

} // namespace

void addFmtRows() {
  auto v = shared(values());
  fmtRow("\"%d %s %.2f %x\"", 8, 256, [v](Fmt f, char* b, int32_t n, int i) {
    const Vals& x = (*v)[size_t(i)];
    return f(b, n, "%d %s %.2f %x", x.d[0], x.s, x.f, unsigned(x.d[1]));
  });
  // Eight numbers of at most 11 characters and seven spaces make 95 characters, well within 256.
  fmtRow("eight \"%d\"", 8, 256, [v](Fmt f, char* b, int32_t n, int i) {
    const int* d = (*v)[size_t(i)].d;
    return f(b, n, "%d %d %d %d %d %d %d %d", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  });
  fmtRow("mixed flags", 8, 256, [v](Fmt f, char* b, int32_t n, int i) {
    const Vals& x = (*v)[size_t(i)];
    // The mask keeps %#o short: 65535 prints as 0177777. %10.3s both cuts and pads, so "alpha"
    // becomes seven blanks and "alp". The cast to long comes before the multiplication, which
    // could overflow an int.
    return f(b, n, "%-8d|%+5d|%05x|%#o|%10.3s|%c|%-12.3f|%ld|%%", x.d[2], x.d[3], unsigned(x.d[4]),
             unsigned(x.d[5] & 0xFFFF), x.s, 'A' + i, x.f, long(x.d[6]) * 1000);
  });
  // The 4096 characters, two brackets and the terminator take 4099 bytes, which is why this row
  // asks for 4200.
  auto big = std::make_shared<std::string>(asciiText(4096, 9));
  fmtRow("\"[%s]\" 4 KB", 1, 4200, [big](Fmt f, char* b, int32_t n, int) { return f(b, n, "[%s]", big->c_str()); });
}

void addNumRows() { numRows(); }

} // namespace gcbench
