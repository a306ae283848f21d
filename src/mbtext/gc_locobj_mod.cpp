// Filling a locale's items from its territory, and changing its territory
// and code page.
#include <cstring>

#include "mbtext/gc_conv.h"
#include "mbtext/gc_conv_int.h"
#include "mbtext/gc_cp.h"
#include "mbtext/gc_cp_int.h"
#include "mbtext/gc_locale_int.h"
#include "mbtext/gc_locobj.h"
#include "mbtext/gc_locobj_int.h"
#include "mbtext/gc_mem_be_int.h"
#include "mbtext/gc_str_int.h"
#include "mbtext/gc_types_int.h"

namespace {

// Locale flag of each territory flag bit (0x02 .. 0x40).
constexpr uint16_t kFlagFromTerritory[6][2] = {
    {GC_TERRF_CURR_PRECEDES_POS, GC_LF_CURR_PRECEDES_POS}, {GC_TERRF_CURR_SPACE_POS, GC_LF_CURR_SPACE_POS},
    {GC_TERRF_CURR_PRECEDES_NEG, GC_LF_CURR_PRECEDES_NEG}, {GC_TERRF_CURR_SPACE_NEG, GC_LF_CURR_SPACE_NEG},
    {GC_TERRF_FLAG1, GC_LF_TERR_FLAG1},                    {GC_TERRF_FLAG2, GC_LF_TERR_FLAG2}};

// Single byte of u in cp when u converts to exactly one byte that converts
// back to u.
bool single_byte_of(const GCObj* cp, GCUChar u, uint8_t* out) {
  char b[4];
  if (GCCpUnicodeToChar(cp, u, b) != 1) return false;
  // A length of one is not enough: the byte must also read back as u, so a one-byte result that
  // stands for another character is refused.
  if (gcCpByteToUcs2(cp, uint8_t(b[0])) != u) return false;
  *out = uint8_t(b[0]);
  return true;
}

} // namespace

// The callers count the NUL in chars. Four units in a code page of at most 2 bytes a character
// give 4 * (2 + 1) + 2 = 14 bytes.
uint32_t gcLocTextRoom(const GCObj* cp, uint32_t chars) {
  // Each character may need a shift code before it, plus the closing
  // shift-in code and the NUL.
  return chars * uint32_t(gcConvMaxBytes(cp) + 1) + 2;
}

// Reads both the territory and the code page of the locale, so a caller that moves either must
// store the new object first. Items whose kept bit is set are passed over.
void gcLocFillValues(GCLocale* loc) {
  const uint8_t* d = gcObjSection(loc->territory);
  const uint32_t keep = loc->kept;
  if (!(keep & GC_KEEP_DIGITS)) loc->digits = gc_be16(d + GC_TERR_DIGITS);
  if (!(keep & GC_KEEP_CURR_DIGITS)) loc->curr_digits = gc_be16(d + GC_TERR_CURR_DIGITS);
  if (!(keep & GC_KEEP_INTL_DIGITS)) loc->intl_curr_digits = gc_be16(d + GC_TERR_INTL_DIGITS);
  const uint16_t tf = gc_be16(d + GC_TERR_FLAGS);
  // Row i of the table and the i-th kept bit after GC_KEEP_FLAG_FIRST belong together, so the two
  // orders must match. A flag the territory lacks is cleared, or the previous territory's setting
  // would linger.
  for (int i = 0; i < 6; ++i) {
    if (keep & (GC_KEEP_FLAG_FIRST << i)) continue;
    if (tf & kFlagFromTerritory[i][0]) loc->flags = uint16_t(loc->flags | kFlagFromTerritory[i][1]);
    else loc->flags = uint16_t(loc->flags & ~kFlagFromTerritory[i][1]);
  }
  if (!(keep & GC_KEEP_POS_SIGN_POSN)) loc->pos_sign_posn = d[GC_TERR_POS_SIGN_POSN];
  if (!(keep & GC_KEEP_NEG_SIGN_POSN)) loc->neg_sign_posn = d[GC_TERR_NEG_SIGN_POSN];
  for (int i = 0; i < GC_SEP_COUNT; ++i) {
    if (keep & (GC_KEEP_SEP_FIRST << i)) continue;
    loc->sepU[i] = gc_be16(d + GC_TERR_SEPS + 2 * i);
    uint8_t b;
    if (loc->sepU[i] == 0) loc->sep[i] = 0;
    else if (single_byte_of(loc->codepage, loc->sepU[i], &b)) loc->sep[i] = b;
  }
}

// Overwrites text pointers without freeing them, and a failure can come after some items have
// changed. The caller therefore needs a copy of the record, both to roll back and to release the
// replaced texts.
uint32_t GCLocaleSetModifiable(GCLocale* loc) {
  gcLocFillValues(loc);
  const uint8_t* d = gcObjSection(loc->territory);
  for (int t = 0; t < GC_TXT_COUNT; ++t) {
    if (loc->kept & (GC_KEEP_TEXT_FIRST << t)) continue;
    uint32_t own = gc_be16(d + GC_TERR_OFFSETS + 2 * GC_TXT_TERR_ENTRY[t]);
    uint32_t next = gc_be16(d + GC_TERR_OFFSETS + 2 * (GC_TXT_TERR_ENTRY[t] + 1));
    // Offsets are in bytes: 100 and 108 give 4 units, three characters and the NUL. Equal offsets
    // give 1 unit, an empty text.
    uint32_t units = next > own ? (next - own) / 2 : 1; // with the NUL
    auto* text = static_cast<char*>(gcAlloc(gcLocTextRoom(loc->codepage, units)));
    auto* textU = static_cast<GCUChar*>(gcAlloc(2 * units));
    // Both buffers are checked before either pointer is stored, so the item that fails keeps its
    // former pair.
    if (!text || !textU) {
      gcFree(text);
      gcFree(textU);
      return GC_E_NOMEM;
    }
    uint32_t i = 0;
    // The last unit is held back for the terminator; an earlier zero ends the text sooner.
    for (; i + 1 < units; ++i) {
      textU[i] = gc_be16(d + own + 2 * i);
      if (textU[i] == 0) break;
    }
    textU[i] = 0;
    // The code-page form (closed in single-byte mode) and its NUL.
    text[GCCpUnicodeToStr(loc->codepage, textU, 0, -1, text)] = 0;
    loc->text[t] = text;
    loc->textU[t] = textU;
  }
  return GC_OK;
}

// Compares pointers, not contents, since a copied record shares its texts with the original. The
// freed pointers stay in old, so the caller must overwrite or drop that record afterwards.
void GCLocaleFreeOldText(const GCLocale* kept, GCLocale* old) {
  auto in_kept = [kept](const void* p) {
    for (int i = 0; i < GC_TXT_COUNT; ++i)
      if (kept->text[i] == p || kept->textU[i] == p) return true;
    return false;
  };
  for (int i = 0; i < GC_TXT_COUNT; ++i) {
    if (old->text[i] && !in_kept(old->text[i])) gcFree(old->text[i]);
    if (old->textU[i] && !in_kept(old->textU[i])) gcFree(old->textU[i]);
  }
}

uint32_t GCLocaleChangeTerritory(GCLocale* loc, GCObj* territory) {
  if (!loc || !territory || !gcObjSection(territory)) return GC_E_ARG;
  GCLocale saved = *loc;
  loc->territory = territory;
  if (GCLocaleSetModifiable(loc) != GC_OK) {
    // Must come before the restore, which overwrites the only pointers to the new texts.
    GCLocaleFreeOldText(&saved, loc); // the new texts
    *loc = saved;
    return GC_E_NOMEM;
  }
  // Texts with a kept bit have the same pointer in both records and so survive.
  GCLocaleFreeOldText(loc, &saved);
  return GC_OK;
}

// A null dest gives 0; a null text counts as empty and gives 1, the NUL alone.
int32_t GCLocaleCnvText(const GCObj* from, const GCObj* to, const char* text, char* dest) {
  if (!dest) return 0;
  if (!text) text = "";
  GCConvReader r;
  gcConvReaderInit(&r, from, gcCpMaxLen(from) == 1 && !gcCpIsUtf8(from), text,
                   int32_t(std::strlen(text)));
  r.stopNul = true;
  GCConvWriter w;
  gcConvWriterInit(&w, to, false);
  int32_t len = 0;
  GCUChar u[2];
  int32_t next;
  bool sdbcs;
  // One read can yield two units, which the inner loop encodes until all are used. The reader's
  // position and shift state move on only after that, while the writer's state is carried from
  // each encode to the next.
  for (int k; (k = gcConvRead(&r, u, &next, &sdbcs)) > 0;) {
    for (int i = 0; i < k;) {
      uint8_t b[8];
      int used;
      bool ddbcs;
      int m = gcConvEncode(&w, u + i, k - i, b, &used, &ddbcs);
      std::memcpy(dest + len, b, size_t(m));
      len += m;
      w.dbcs = ddbcs;
      i += used;
    }
    r.pos = next;
    r.dbcs = sdbcs;
  }
  if (w.dbcs) dest[len++] = char(gcCpShiftIn(to));
  dest[len++] = 0;
  return len;
}

// Converts the caller's own separators and texts too, whatever their kept bits, and leaves the
// kept bits as they are.
uint32_t GCLocaleChangeCodePage(GCLocale* loc, GCObj* cp) {
  if (!loc || !cp || !gcObjSection(cp)) return GC_E_ARG;
  GCLocale saved = *loc;
  const GCObj* old = loc->codepage;
  loc->codepage = cp;
  loc->flags = uint16_t(loc->flags & ~(GC_LF_SINGLEBYTE | GC_LF_SHIFT));
  if (gcCpMaxLen(cp) == 1 && !gcCpIsUtf8(cp)) loc->flags |= GC_LF_SINGLEBYTE;
  if (gcCpIsShiftState(cp)) loc->flags |= GC_LF_SHIFT;
  gcStrSetCaseFlags(loc);
  for (int i = 0; i < GC_SEP_COUNT; ++i) {
    // A separator without a byte in the old code page is taken from its
    // Unicode value.
    GCUChar u = saved.sep[i] == 0 ? saved.sepU[i] : gcCpByteToUcs2(old, saved.sep[i]);
    uint8_t b = 0;
    // Separators are settled before any text is allocated, so this failure needs only the record
    // copied back, with nothing to free.
    if (u != 0 && !single_byte_of(cp, u, &b)) {
      *loc = saved;
      return GC_E_SEPARATOR;
    }
    loc->sep[i] = b;
  }
  for (int t = 0; t < GC_TXT_COUNT; ++t) {
    if (!saved.text[t]) continue;
    uint32_t chars = uint32_t(std::strlen(saved.text[t]));
    // The byte count serves as an upper bound for the characters, each of which takes at least one
    // byte.
    uint32_t room = gcLocTextRoom(cp, chars + 1);
    auto* big = static_cast<char*>(gcAlloc(room));
    if (!big) {
      GCLocaleFreeOldText(&saved, loc);
      *loc = saved;
      return GC_E_NOMEM;
    }
    int32_t n = GCLocaleCnvText(old, cp, saved.text[t], big);
    auto* exact = static_cast<char*>(gcAlloc(uint32_t(n)));
    // Trimming is optional: when the second allocation fails, the larger buffer stays in use.
    if (exact) {
      std::memcpy(exact, big, size_t(n));
      gcFree(big);
      big = exact;
    }
    loc->text[t] = big;
  }
  // The Unicode texts do not depend on the code page and are still shared by both records, so only
  // the old code-page forms are freed.
  GCLocaleFreeOldText(loc, &saved);
  return GC_OK;
}
