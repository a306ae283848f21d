// Setting locale items, and the special case mappings of a language.
#include <cstring>

#include "mbtext/gc_conv.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_item.h"
#include "mbtext/gc_item_int.h"
#include "mbtext/gc_len_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_locobj.h"
#include "mbtext/gc_mem_be_int.h"
#include "mbtext/gc_nav.h"
#include "mbtext/gc_nav_int.h"
#include "mbtext/gc_obj.h"
#include "mbtext/gc_obj_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_types_int.h"

namespace {

constexpr int kMaxText = 32;  // characters of a text set by the caller
constexpr int kMaxName = 32;  // bytes of an object name

// Records the status and gives the 0 that the setters return, so a failing check can end in one
// statement.
int fail(GCLocale* loc, uint32_t st) {
  loc->status = st;
  return 0;
}

// Brings the name into ASCII, looks the object up by class and name, then installs it in the
// locale. The lookup comes before any change, so an unknown name leaves the locale as it was.
int set_object(GCLocale* loc, int item, const char* value, int32_t length) {
  // Cutting here also bounds the copy into name and leaves room for its NUL.
  if (length > kMaxName) length = kMaxName;
  char name[kMaxName + 1];
  const GCObj* cp = loc->codepage;
  if (gcCpIsAsciiBased(cp)) {
    std::memcpy(name, value, size_t(length));
  } else {
    // Object names are ASCII: every byte must be a character of its own.
    const GCObj* ascii = gcCodePageAscii();
    for (int32_t i = 0; i < length; ++i) {
      auto b = uint8_t(value[i]);
      bool whole;
      // Each byte is offered alone, so a byte that only begins a longer character is refused
      // instead of being converted wrongly.
      if (gcNavSpan(loc, &b, 1, &whole) != 1 || !whole || gcCpLeadLen(cp, b) > 1)
        return fail(loc, GC_E_NOT_FOUND);
      char out[4];
      // Goes from the locale's code page through UCS-2 to ASCII; anything that does not give
      // exactly one ASCII byte cannot be part of a name.
      if (GCCpUnicodeToChar(ascii, gcCpByteToUcs2(cp, b), out) != 1) return fail(loc, GC_E_NOT_FOUND);
      name[i] = out[0];
    }
  }
  name[length] = 0;
  GCOctx* ocx = gcObjManager();
  if (!ocx) return fail(loc, GC_E_NOT_FOUND);
  static const uint8_t cls_of[4] = {GC_CLASS_LANGUAGE, GC_CLASS_TERRITORY, GC_CLASS_CODEPAGE,
                                    GC_CLASS_SORT};
  uint8_t cls = cls_of[item == GC_ITEM_LANGUAGE_OBJ    ? 0
                       : item == GC_ITEM_TERRITORY_OBJ ? 1
                       : item == GC_ITEM_CODEPAGE_OBJ  ? 2
                                                       : 3];
  uint32_t st = GC_OK;
  GCObj* obj = GCGetObjFromName(ocx, cls, name, length, GC_FIND_LOAD, &st);
  // Only a sort may come back null, and only with a good status: it means that the locale has no
  // sort object.
  if (!obj && !(cls == GC_CLASS_SORT && st == GC_OK)) return fail(loc, st);
  switch (item) {
    case GC_ITEM_LANGUAGE_OBJ:
      loc->language = obj;
      gcStrSetCaseFlags(loc); // the new language's special upper cases
      break;
    case GC_ITEM_TERRITORY_OBJ: {
      uint32_t r = GCLocaleChangeTerritory(loc, obj);
      if (r != GC_OK) return fail(loc, r);
      break;
    }
    case GC_ITEM_CODEPAGE_OBJ:
      // Setting the code page already in use skips the change and still succeeds.
      if (obj != loc->codepage) {
        uint32_t r = GCLocaleChangeCodePage(loc, obj);
        if (r != GC_OK) return fail(loc, r);
      }
      break;
    default:
      loc->sort = obj;
      // The flag follows the pointer in both directions; GCStrxfrm makes sort keys only with a
      // sort object and the flag clear.
      if (obj) loc->flags = uint16_t(loc->flags & ~GC_LF_NOSORT);
      else loc->flags |= GC_LF_NOSORT;
      break;
  }
  loc->status = GC_OK;
  return 1;
}

// Takes only the first byte of value, which must be a complete character by itself. All checks
// come before the first store, so a refused separator changes nothing.
int set_separator(GCLocale* loc, int i, const char* value) {
  const GCObj* cp = loc->codepage;
  const auto b = uint8_t(value[0]);
  bool whole;
  uint8_t one[2] = {b, 0};
  // A zero byte passes here and empties the separator. It arrives only with an explicit byte
  // length, such as length 1 without 0x4000, since the other forms stop at the NUL and give length
  // 0.
  if (b != 0 && (gcNavSpan(loc, one, 1, &whole) != 1 || !whole || gcCpLeadLen(cp, b) > 1 ||
                 ((loc->flags & GC_LF_SHIFT) && (b == gcCpShiftOut(cp) || b == gcCpShiftIn(cp)))))
    return fail(loc, GC_E_NOT_FOUND);
  if (i != GC_SEP_LIST) {
    // Digits are 0x30 to 0x39 in ASCII and 0xF0 to 0xF9 in EBCDIC; only the list separator may be
    // one.
    bool digit = gcCpIsAsciiBased(cp) ? (b >= 0x30 && b <= 0x39) : (b >= 0xF0 && b <= 0xF9);
    if (digit) return fail(loc, GC_E_NOT_FOUND);
  }
  int partner = i == GC_SEP_DECIMAL       ? GC_SEP_THOUSANDS
                : i == GC_SEP_THOUSANDS   ? GC_SEP_DECIMAL
                : i == GC_SEP_MON_DECIMAL ? GC_SEP_MON_THOUSANDS
                : i == GC_SEP_MON_THOUSANDS ? GC_SEP_MON_DECIMAL
                                            : -1;
  // The decimal and thousands separators must differ unless empty. With "." and "," in place,
  // setting the decimal to "," fails, so swapping them means first moving the thousands separator
  // to another value.
  if (partner >= 0 && b != 0 && loc->sep[partner] == b) return fail(loc, GC_E_NOT_FOUND);
  if ((i == GC_SEP_DECIMAL || i == GC_SEP_MON_DECIMAL) && b == 0) return fail(loc, GC_E_NOT_FOUND);
  loc->sep[i] = b;
  loc->sepU[i] = b == 0 ? 0 : gcCpByteToUcs2(cp, b);
  loc->kept |= GC_KEEP_SEP_FIRST << i;
  loc->status = GC_OK;
  return 1;
}

int set_text(GCLocale* loc, int t, const char* value, int32_t length) {
  const GCObj* cp = loc->codepage;
  // Whole characters only.
  int32_t bytes = 0, chars = 0;
  // Stops at the first cut or invalid character; what precedes it is still stored and the call
  // succeeds.
  while (bytes < length) {
    bool whole;
    int n = gcNavSpan(loc, reinterpret_cast<const uint8_t*>(value) + bytes, length - bytes, &whole);
    if (n < 1 || !whole) break;
    bytes += n;
    ++chars;
  }
  if (chars > kMaxText) return fail(loc, GC_E_ARG);
  auto* text = static_cast<char*>(gcAlloc(uint32_t(bytes) + 1));
  // At most one unit per byte (a UTF-8 character of four bytes gives two).
  auto* textU = static_cast<GCUChar*>(gcAlloc(2 * (uint32_t(bytes) + 1)));
  // Both buffers must exist before the old texts are released, so running out of memory leaves the
  // item unchanged.
  if (!text || !textU) {
    gcFree(text);
    gcFree(textU);
    return fail(loc, GC_E_NOMEM);
  }
  std::memcpy(text, value, size_t(bytes));
  text[bytes] = 0;
  int32_t units = bytes > 0 ? GCCpStrToUnicode(cp, text, bytes, textU) : 0;
  if (units < 0) units = 0;
  textU[units] = 0;
  // The new copy is complete by now, so value may even point into the old text. The locale owns
  // both new buffers from here on.
  gcFree(loc->text[t]);
  gcFree(loc->textU[t]);
  loc->text[t] = text;
  loc->textU[t] = textU;
  loc->kept |= GC_KEEP_TEXT_FIRST << t;
  loc->status = GC_OK;
  return 1;
}

} // namespace

int GCSetLocaleTextInfo(GCLocale* locale, int item, const char* value, int32_t length, uint32_t flags) {
  GCLocale* loc = gcLocaleOrDefault(locale);
  if (flags != 0 && flags != GC_FL_CHARS) return fail(loc, GC_E_ARG);
  // The built-in default locale is shared, read-only data.
  if (!locale && !gcglocale) return fail(loc, GC_E_ARG);
  if (!value && length != 0) return fail(loc, GC_E_ARG);
  if (length < -1) return fail(loc, GC_E_ARG);
  const bool isObj = item == GC_ITEM_LANGUAGE_OBJ || item == GC_ITEM_TERRITORY_OBJ ||
                     item == GC_ITEM_CODEPAGE_OBJ || item == GC_ITEM_SORT_OBJ;
  // At most one kind of setter applies; the territory entry is not needed here, hence the null.
  const int sep = gcItemSepIndex(item), t = gcItemTextIndex(item, nullptr);
  if (!isObj && sep < 0 && t < 0) return fail(loc, GC_E_NO_ITEM);
  // From here on length counts bytes. A length of -1 is measured up to the NUL with or without
  // 0x4000.
  if (flags == GC_FL_CHARS && length >= 1) {
    length = gcCpCharsToBytes(loc->codepage, value, 0, length, false); // stops at the NUL
  } else if (length == -1 && (length = gcTextLen(value)) < 0) {
    return fail(loc, GC_E_ARG);
  }
  // An empty value succeeds but leaves the item as it is; it does not clear it.
  if (length == 0) {
    loc->status = GC_OK;
    return 1;
  }
  if (isObj) return set_object(loc, item, value, length);
  if (sep >= 0) return set_separator(loc, sep, value);
  return set_text(loc, t, value, length);
}

// Searches the records in order for an exact match of both units; without one, out1 and out2 stay
// untouched. Callers pass second as 0 for a mapping of a single character, as toUcs2 does before
// it tries the pair.
int GCLangGetSpecial(const GCObj* language, GCUChar first, GCUChar second, GCUChar* out1,
                     GCUChar* out2, int table) {
  const uint8_t* d = language ? gcObjSection(language) : nullptr;
  if (!d || (table != GC_LANG_TABLE_UPPER && table != GC_LANG_TABLE_LOWER)) return 0;
  uint32_t count = gc_be16(d + (table == GC_LANG_TABLE_UPPER ? GC_LANG_UPPER_COUNT : GC_LANG_LOWER_COUNT));
  // The offsets are 2-byte numbers indexed by table number and counted from the start of the
  // section: table 44 has its offset 88 bytes into that list, table 45 at 90.
  const uint8_t* rec = d + gc_be16(d + GC_LANG_OFFSETS + 2 * table);
  for (uint32_t i = 0; i < count; ++i, rec += GC_LANG_SPECIAL_SIZE) {
    // A record holds four big-endian units: the input pair at bytes 0 and 2, the output pair at 4
    // and 6.
    if (gc_be16(rec) != first || gc_be16(rec + 2) != second) continue;
    GCUChar o1 = gc_be16(rec + 4), o2 = gc_be16(rec + 6);
    if (out1) *out1 = o1;
    if (out2) *out2 = o2;
    // A zero second output unit marks a mapping to one character.
    return o2 == 0 ? 1 : 2;
  }
  return 0;
}

// Walks the same records as GCLangGetSpecial and gathers their first units without repeats, in
// table order.
int gcLangSpecialFirsts(const GCObj* language, int table, GCUChar* firsts, int max) {
  const uint8_t* d = language ? gcObjSection(language) : nullptr;
  if (!d || (table != GC_LANG_TABLE_UPPER && table != GC_LANG_TABLE_LOWER)) return 0;
  uint32_t count = gc_be16(d + (table == GC_LANG_TABLE_UPPER ? GC_LANG_UPPER_COUNT : GC_LANG_LOWER_COUNT));
  const uint8_t* rec = d + gc_be16(d + GC_LANG_OFFSETS + 2 * table);
  int n = 0;
  for (uint32_t i = 0; i < count; ++i, rec += GC_LANG_SPECIAL_SIZE) {
    const GCUChar f = gc_be16(rec);
    bool known = false;
    for (int j = 0; j < n && !known; ++j) known = firsts[j] == f;
    if (known) continue;
    // Only a new character can overflow the list. With max 2, firsts A, B, A give 2, while A, B, C
    // give -1 with A and B already stored.
    if (n == max) return -1;
    firsts[n++] = f;
  }
  return n;
}
