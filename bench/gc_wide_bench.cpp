// The wide grid of comparison rows: texts of 8 to 4 096 bytes in each code
// page family (single-byte Latin1, UTF-8, a double-byte page) that differ
// at the start, in the middle or at the end, placed at aligned and at
// unaligned addresses; by value (against strcmp), ignoring case (against
// strcasecmp_l), in collation order (against strcoll_l) and through sort
// keys (against strxfrm_l).
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "gc_bench.h"
#include "mbtext/gc_coll.h"
#include "mbtext/gc_key.h"
#include "mbtext/gc_str.h"

namespace gcbench {

namespace {

enum class Page { latin1, utf8, dbcs };
enum class Where { start, middle, end };

const char* pageName(Page p) { return p == Page::latin1 ? "Latin1" : p == Page::utf8 ? "UTF-8" : "DBCS"; }
const char* whereName(Where w) { return w == Where::start ? "start" : w == Where::middle ? "middle" : "end"; }
std::string sizeName(size_t n) { return n >= 1024 ? std::to_string(n / 1024) + " KB" : std::to_string(n) + " B"; }

// A text and which of its bytes are ASCII letters standing as characters
// of their own (never the trail byte of a double-byte character).
struct Text {
  std::string s;
  std::vector<bool> letter;
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ASCII words with a double-byte character of the test page (full-width
// A, a, 0 or the wide space) about every sixth character.
Text dbcsText(size_t n, unsigned seed) {
  static const char* const kWide[] = {"\x82\x60", "\x82\x81", "\x82\x4F", "\x81\x40"};
  std::string words = asciiText(n, seed);
  std::mt19937 rng(seed * 3 + 5);
  Text t;
  for (char c : words) {
    if (rng() % 6 == 0) {
      if (t.s.size() + 2 > n) break;
      t.s += kWide[rng() % 4];
      t.letter.insert(t.letter.end(), {false, false});
    } else {
      if (t.s.size() + 1 > n) break;
      t.s += c;
      t.letter.push_back(isAsciiLetter(c));
    }
  }
  while (t.s.size() < n) {
    t.s += 'x';
    t.letter.push_back(true);
  }
  return t;
}

Text text(Page p, size_t n, unsigned seed) {
  if (p == Page::dbcs) return dbcsText(n, seed);
  Text t{p == Page::latin1 ? latin1Text(n, seed) : utf8Text(n, seed), {}};
  for (char c : t.s) t.letter.push_back(isAsciiLetter(c));
  return t;
}

// The letter nearest to where the texts are to differ (after it first).
size_t placeOf(const Text& t, Where w) {
  const size_t n = t.s.size();
  size_t at = w == Where::start ? std::min<size_t>(2, n - 1) : w == Where::middle ? n / 2 : n - 1;
  for (size_t i = at; i < n; ++i)
    if (t.letter[i]) return i;
  for (size_t i = at + 1; i-- > 0;)
    if (t.letter[i]) return i;
  std::abort(); // every builder's text has letters
}

// Both texts of each pair copied once into one block at chosen offsets
// from 64-byte boundaries.
struct Placed {
  std::vector<const char*> a, b;
  std::unique_ptr<char[]> block;
};

std::shared_ptr<Placed> place(const std::vector<std::pair<std::string, std::string>>& pairs, bool aligned) {
  auto out = std::make_shared<Placed>();
  size_t room = 0;
  for (const auto& [a, b] : pairs) room += a.size() + b.size() + 2 * 128;
  out->block.reset(new char[room + 64]);
  char* base = out->block.get();
  char* at = base + (64 - reinterpret_cast<uintptr_t>(base) % 64) % 64;
  auto put = [&at](const std::string& s, size_t off) {
    char* p = at + off;
    std::memcpy(p, s.c_str(), s.size() + 1);
    at += (off + s.size() + 1 + 63) / 64 * 64;
    return p;
  };
  for (const auto& [a, b] : pairs) {
    out->a.push_back(put(a, aligned ? 0 : 1));
    out->b.push_back(put(b, aligned ? 0 : 7));
  }
  return out;
}

int sign(long v) { return v < 0 ? -1 : v > 0; }

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Eight pairs: each text with one letter changed at the place (to another
// lower-case letter; every fourth pair left equal). caseBlind: the second
// text of every other pair has its ASCII letters in upper case, and the
// changed letters differ in more than case. lower: ASCII letters in lower
// case first (the collation rows: upper-case letters order differently in
// the native locale's tables at the third level).
Pairs makePairs(Page page, size_t n, Where w, bool caseBlind, bool lower) {
  Pairs p;
  for (unsigned i = 0; i < 8; ++i) {
    Text t = text(page, n, 100 + 7 * i + unsigned(n));
    if (lower)
      for (char& c : t.s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    std::string a = t.s, b = t.s;
    const size_t at = placeOf(t, w);
    if (i % 4 != 3) {
      a[at] = char('a' + i);
      b[at] = char('n' + i);
      if (i % 2) std::swap(a, b);
    }
    if (caseBlind && i % 2 == 0)
      for (size_t k = 0; k < b.size(); ++k)
        if (t.letter[k] && b[k] >= 'a' && b[k] <= 'z') b[k] = char(b[k] - 32);
    p.emplace_back(a, b);
  }
  return p;
}

template <class Ours, class Ref>
void row(const std::string& name, double target, std::shared_ptr<Placed> t, Ours ours, Ref ref) {
  addRow({name, target,
          [=] {
            for (size_t i = 0; i < t->a.size(); ++i) {
              const char *a = t->a[i], *b = t->b[i];
              if (sign(ours(a, b)) != sign(ref(a, b)) || sign(ours(b, a)) != sign(ref(b, a)))
                return "pair " + std::to_string(i) + ": " + std::to_string(ours(a, b)) + " vs " +
                       std::to_string(ref(a, b));
            }
            return std::string();
          },
          [=] {
            for (size_t i = 0; i < t->a.size(); ++i) sink(ours(t->a[i], t->b[i]));
          },
          [=] {
            for (size_t i = 0; i < t->a.size(); ++i) sink(ref(t->a[i], t->b[i]));
          }});
}

GCLocale* pageLocale(Page p, bool sorted) {
  const Locales& L = locales();
  if (p == Page::latin1) return sorted ? L.sorted : L.latin1;
  if (p == Page::utf8) return sorted ? L.sortedUtf8 : L.utf8;
  return L.dbcs;
}

locale_t nativeOf(Page p) { return p == Page::latin1 ? locales().deLatin1 : locales().deUtf8; }

std::string label(const char* what, Page p, size_t n, Where w, bool aligned) {
  return std::string(what) + " " + pageName(p) + " " + sizeName(n) + " " + whereName(w) + (aligned ? "" : " u");
}

// GCStrcmp reads texts only as far as their result needs, as strcmp does:
// their lengths only where one is a prefix of the other.
void valueRows(Page p, size_t n, Where w, bool aligned) {
  GCLocale* loc = pageLocale(p, false);
  auto ours = [loc](const char* a, const char* b) { return GCStrcmp(loc, a, -1, b, -1, 0); };
  row(label("strcmp", p, n, w, aligned), 1.2, place(makePairs(p, n, w, false, false), aligned), ours,
      [](const char* a, const char* b) { return std::strcmp(a, b); });
}

// The same holds without regard to case.
void caseRows(Page p, size_t n, Where w, bool aligned) {
  GCLocale* loc = pageLocale(p, false);
  // Native case folding of ASCII letters is the same in every locale; the
  // double-byte texts' own bytes stay the same on both sides.
  locale_t nat = p == Page::latin1 ? locales().deLatin1 : locales().deUtf8;
  auto ours = [loc](const char* a, const char* b) { return GCStrcmp(loc, a, -1, b, -1, GC_FL_EXTENDED | GC_FL_ICASE); };
  row(label("icase", p, n, w, aligned), 1.2, place(makePairs(p, n, w, true, false), aligned), ours,
      [nat](const char* a, const char* b) { return strcasecmp_l(a, b, nat); });
}

void collRows(Page p, size_t n, Where w, bool aligned) {
  GCLocale* loc = pageLocale(p, true);
  locale_t nat = nativeOf(p);
  row(label("coll", p, n, w, aligned), 1.0, place(makePairs(p, n, w, false, true), aligned),
      [loc](const char* a, const char* b) { return GCStrcoll(loc, a, -1, b, -1, 0); },
      [nat](const char* a, const char* b) { return strcoll_l(a, b, nat); });
}

int keyCmp(const std::string& a, const std::string& b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c ? c : a.size() < b.size() ? -1 : a.size() > b.size();
}

// Sort keys of the first text of each pair; the check orders the keys of
// both texts as the native keys order.
void keyRows(Page p, size_t n, Where w) {
  GCLocale* loc = pageLocale(p, true);
  locale_t nat = nativeOf(p);
  auto t = place(makePairs(p, n, w, false, true), true);
  auto buf = std::make_shared<std::string>(16 * n + 64, '\0');
  auto key = [loc](const char* s, std::string& out) {
    int32_t k = GCStrxfrm(loc, out.data(), int32_t(out.size()), s, -1, 0);
    return k < 0 ? std::string() : out.substr(0, size_t(k));
  };
  auto ckey = [nat](const char* s, std::string& out) { return out.substr(0, strxfrm_l(out.data(), s, out.size(), nat)); };
  std::string name = std::string("xfrm ") + pageName(p) + " " + sizeName(n) + " " + whereName(w);
  addRow({name, 1.0,
          [=] {
            std::string o(64 * 1024, '\0');
            for (size_t i = 0; i < t->a.size(); ++i)
              if (sign(keyCmp(key(t->a[i], o), key(t->b[i], o))) != sign(keyCmp(ckey(t->a[i], o), ckey(t->b[i], o))))
                return "pair " + std::to_string(i);
            return std::string();
          },
          [=] {
            for (const char* a : t->a) sink(GCStrxfrm(loc, buf->data(), int32_t(buf->size()), a, -1, 0));
          },
          [=] {
            for (const char* a : t->a) sink(long(strxfrm_l(buf->data(), a, buf->size(), nat)));
          }});
}

} // namespace

void addWideRows() {
  const Where wheres[] = {Where::start, Where::middle, Where::end};
  for (size_t n : {size_t(8), size_t(64), size_t(512), size_t(4096)})
    for (Where w : wheres)
      for (bool aligned : {true, false}) {
        valueRows(Page::latin1, n, w, aligned);
        caseRows(Page::latin1, n, w, aligned);
        collRows(Page::latin1, n, w, aligned);
      }
  for (Page p : {Page::utf8, Page::dbcs})
    for (size_t n : {size_t(8), size_t(64), size_t(4096)})
      for (Where w : wheres)
        for (bool aligned : {true, false}) {
          valueRows(p, n, w, aligned);
          caseRows(p, n, w, aligned);
          if (p == Page::utf8) collRows(p, n, w, aligned);
        }
  for (Page p : {Page::latin1, Page::utf8})
    for (size_t n : {size_t(8), size_t(64), size_t(4096)})
      for (Where w : wheres) keyRows(p, n, w);
}

} // namespace gcbench
