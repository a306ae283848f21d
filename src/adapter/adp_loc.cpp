// Locales of table_locale and the look-ups on them, the thread locale, the
// code pages of the current connection, the code page chosen from the
// command line, and the texts handed between local and server code page.
#include "adapter/adp_loc.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_db.h"
#include "adapter/adp_main.h"
#include "adapter/adp_sql.h"
#include "core/cmn/cmn_cnum.h"
#include "core/osl/osl_sys_cfg.h"
#include "kclassic/kc_loc.h"

namespace {

// Also accepted in place of a locale id by adp_db_set_user_locale.
constexpr long kUtf8CodePage = 65001;
constexpr char kUtf8Locale[] = "language_neutral.UTF-8@Default";
constexpr long kLocaleNameSize = 512;

KAdpConnId* cur() { return adp_db_get_conn(); }

// Position of the first listed locale that passes the test, or -1.
template <class Pred>
long find_locale(Pred pred) {
  // The list belongs to the current connection, so without one nothing is found. A position of 0
  // or more therefore tells callers that cur() is not null, and they use it unchecked.
  KAdpConnId* c = cur();
  if (c == nullptr) return -1;
  char* const* names = c->GetLocaleNames();
  // The list ends at its first null name or at kMaxLocales; the bound is tested first so that
  // names is not read past its end.
  for (long i = 0; i < KAdpConnId::kMaxLocales && names[i] != nullptr; ++i)
    if (pred(i, names[i])) return i;
  return -1;
}

long by_lcid(long lcid) {
  // 0 stands for no locale id and is not searched for, which sends the look-ups to the default
  // locale.
  if (lcid == 0) return -1;
  return find_locale([&](long i, const char*) { return cur()->GetLcids()[i] == lcid; });
}

KCLASSIC::KUtlLocale& default_locale() { return KCLASSIC::UtlGetLocaleRef(""); }

// The text of a look-up: the found one, else the default locale's.
const char* text_or_default(const char* found, void (KCLASSIC::KUtlLocale::*getter)(KCLASSIC::KZString&) const,
                            KCLASSIC::KZString& keep) {
  // An empty listed text counts as not found. The default's text is stored in keep, and the
  // returned pointer refers to it, so keep must outlive the call; the callers pass a static one,
  // which a later fall-back overwrites.
  if (found != nullptr && found[0] != '\0') return found;
  (default_locale().*getter)(keep);
  return keep;
}

// One direction's buffer for the converted texts.
long convert(KAdpConnId* cid, const char* text, const char** out, std::string& buffer, bool to_server) {
  KAdpConnId* c = cid != nullptr ? cid : cur();
  // With this property set the caller gets its own pointer back and the buffer is not touched.
  if (c != nullptr && c->GetConfig().GetPropertyBool(adp_cfg::kNoConversion)) {
    *out = text;
    return 0;
  }
  if (text == nullptr || text[0] == '\0') {
    buffer.clear();
    *out = to_server ? buffer.c_str() : text;
    return 0;
  }
  // The result points into the buffer and lasts until the next call in the same direction that
  // refills it. Each direction has its own buffer, so a text made local survives a call towards
  // the server.
  buffer = text;
  *out = buffer.c_str();
  return 0;
}

}  // namespace

long adp_db_read_locale_data(KAdpConnId* cid) {
  if (long st = adp_db_check_conn(cid)) return st;
  KAdpSqlBatch* b = cid->GetSqlBatch(1);
  long lcid = 0;
  char name[kLocaleNameSize] = "";
  *b << "select win32_lcid, crt_locale from table_locale " << KAdpBindCol(lcid) << KAdpBindCol(name, kLocaleNameSize);
  if (long st = b->GetStatus()) return st;
  if (long st = b->GetNextResult(nullptr)) return st;
  // pos counts the rows read, including skipped ones, so a locale's position is its row's place in
  // the result. Positions filled by an earlier read are kept, which makes a repeated call harmless
  // to them.
  for (long pos = 0; b->GetNextRow() == 1; ++pos) {
    // Rows past the list's end are skipped; a listed position stays.
    if (pos >= KAdpConnId::kMaxLocales || cid->GetLocaleNames()[pos] != nullptr) continue;
    KCLASSIC::KZString charset;
    // The character set is not read from the table but derived from the row's locale name.
    KCLASSIC::UtlGetLocaleRef(name).GetCharsetName(charset);
    cid->SetLocale(pos, name, lcid, charset);
  }
  // The loop ends on any answer other than 1, so the batch's status has to tell the end of the
  // rows from a failure. It is taken before the batch is freed and reset.
  long st = b->GetStatus();
  adp_sql_free(cid, b);
  b->Reset();
  return st;
}

long adp_db_get_globalc_charset_name(long locale_id, const char** out) {
  static KCLASSIC::KZString keep;
  long i = by_lcid(locale_id);
  *out = text_or_default(i >= 0 ? cur()->GetCharsetNames()[i] : nullptr, &KCLASSIC::KUtlLocale::GetCharsetName,
                         keep);
  return 0;
}

long adp_db_get_globalc_locale_name(long locale_id, const char** out) {
  static KCLASSIC::KZString keep;
  long i = by_lcid(locale_id);
  *out = text_or_default(i >= 0 ? cur()->GetLocaleNames()[i] : nullptr, &KCLASSIC::KUtlLocale::GetCrtLocaleName,
                         keep);
  return 0;
}

long adp_db_get_code_page_from_lcid(long locale_id, long* out) {
  long i = by_lcid(locale_id);
  long cp = i >= 0 ? KCLASSIC::UtlGetLocaleRef(cur()->GetLocaleNames()[i]).GetWin32CodePage() : 0;
  *out = cp != 0 ? cp : default_locale().GetWin32CodePage();
  return 0;
}

long adp_db_get_lcid_from_code_page(long code_page, long* out) {
  // Several locales may share a code page; the first one listed decides the id returned.
  long i = code_page == 0 ? -1 : find_locale([&](long, const char* name) {
    return KCLASSIC::UtlGetLocaleRef(name).GetWin32CodePage() == code_page;
  });
  long lcid = i >= 0 ? cur()->GetLcids()[i] : 0;
  *out = lcid != 0 ? lcid : static_cast<long>(default_locale().GetWin32Lcid());
  return 0;
}

long adp_db_set_user_locale(void* /*ignored*/, long locale_id) {
  if (locale_id == kUtf8CodePage) {
    KCLASSIC::UtlSetThreadLocale(kUtf8Locale);
    return 0;
  }
  const char* name = nullptr;
  // An id that is not listed yields the default locale's name, so the thread locale is set in
  // every case.
  adp_db_get_globalc_locale_name(locale_id, &name);
  KCLASSIC::UtlSetThreadLocale(name);
  return 0;
}

long adp_db_get_thread_lcid() { return static_cast<long>(KCLASSIC::UtlGetThreadLocale().GetWin32Lcid()); }

char* const* adp_db_get_lcid_charactersetname_list(long** lcids) {
  KAdpConnId* c = cur();
  if (c == nullptr) {
    if (lcids != nullptr) *lcids = nullptr;
    return nullptr;
  }
  // Both lists are the connection's own and run in parallel: entry i of each describes the same
  // locale.
  if (lcids != nullptr) *lcids = const_cast<long*>(c->GetLcids());
  return c->GetCharsetNames();
}

long adp_db_set_db_codepage(const char* name) {
  if (KAdpConnId* c = cur()) c->GetConfig().SetDBCodepageID(name);
  return 0;
}

long adp_db_convert_str_to_local(KAdpConnId* cid, const char* text, const char** out) {
  static std::string buffer;
  return convert(cid, text, out, buffer, false);
}

long adp_db_convert_str_to_server(KAdpConnId* cid, const char* text, const char** out) {
  static std::string buffer;
  return convert(cid, text, out, buffer, true);
}

long adp_sch_is_db_unicode_enabled(char* out) {
  adp_db_dhead* h = adp_db_get_head_addr();
  if (out != nullptr) *out = h != nullptr && (h->flags & ADP_HEAD_UNICODE) != 0 ? 1 : 0;
  return 0;
}

long adp_main_user_codepage_id_get() {
  KAdpConnId* c = cur();
  return c != nullptr ? c->GetConfig().GetUserCodepageId() : 0;
}

long adp_main_is_codepage_sys_default(char* out) {
  KAdpConnId* c = cur();
  if (c == nullptr) return adp_db_check_conn(c);
  return c->IsDefaultCodepageId(out);
}

long adp_main_set_user_codepage_id(long code_page) {
  if (KAdpConnId* c = cur()) c->SetUserCodepageId(code_page);
  return 0;
}

long adp_main_conn_codepage() {
  KAdpConnId* c = cur();
  if (c == nullptr) return 0;
  // The UTF-8 flag outranks the stored user code page, which is not consulted while the flag is
  // set.
  return c->GetUTF8Flag() != 0 ? kUtf8CodePage : c->GetConfig().GetUserCodepageId();
}

long adp_main_conn_char_bytes() {
  // Bytes of one character of the multi-byte code pages a connection can
  // speak (the data service's list); the others take one byte each.
  struct widest {
    long code_page;
    long bytes;
  };
  static constexpr widest kWidest[] = {{kUtf8CodePage, 4}, {932, 2},   {936, 2},   {949, 2},  {950, 2},
                                       {51949, 2},         {51936, 2}, {20932, 3}, {51932, 3}};
  const long cp = adp_main_conn_codepage();
  // With the UTF-8 flag set the code page is 65001 and the answer 4; code page 932 gives 2.
  // Without a connection the code page is 0, which matches no entry and gives 1.
  for (const widest& w : kWidest)
    if (w.code_page == cp) return w.bytes;
  return 1;
}

long adp_main_get_app_codepage() {
  KAdpConnId* c = cur();
  if (c == nullptr) return 0;
  // 0 means that no code page was chosen yet; the default locale's is then handed to the
  // connection before it is returned.
  if (long cp = c->GetConfig().GetUserCodepageId()) return cp;
  long cp = default_locale().GetWin32CodePage();
  if (long st = c->SetUserCodepageId(cp)) return st;
  return cp;
}

long adp_main_set_globlac_codepage(long code_page) {
  long i = find_locale([&](long, const char* name) {
    return KCLASSIC::UtlGetLocaleRef(name).GetWin32CodePage() == code_page;
  });
  // A code page no listed locale has leaves the thread locale as it was, and the result is still
  // 0.
  if (i >= 0) KCLASSIC::UtlSetThreadLocale(cur()->GetLocaleNames()[i]);
  return 0;
}

long adp_main_set_cmdline_codepage() {
  char unicode = 0;
  adp_sch_is_db_unicode_enabled(&unicode);
  if (!unicode) return 0;
  KAdpConnId* c = cur();
  // The locales must be loaded before "-lcid" is handled, since adp_db_set_user_locale finds the
  // id in this list and would otherwise take the default locale. The status is not looked at: a
  // failed read does not stop the choice.
  if (c != nullptr) adp_db_read_locale_data(c);
  const char start_utf8 = c != nullptr ? c->GetStartAppInUTF8Flag() : 0;
  char* arg = nullptr;
  // "-lcid" comes before "-unicode" and ends the function either way: without a value, nothing is
  // changed and "-unicode" is not considered.
  if (osl_sys_has_arg("-lcid", 0, &arg)) {
    char* value = nullptr;
    osl_sys_has_arg_and_value("-lcid", 0, &arg, &value);
    if (value == nullptr || value[0] == '\0' || c == nullptr) return 0;
    adp_db_set_user_locale(nullptr, cmn_cnum_atol(value));
    // The code page is read back from the thread locale, so this has to follow the line that sets
    // it.
    c->SetUserCodepageId(KCLASSIC::UtlGetThreadLocale().GetWin32CodePage());
    // A flag left set would make adp_main_conn_codepage go on answering UTF-8 in spite of the
    // chosen locale.
    c->SetUTF8Flag(0);
    return 0;
  }
  // The connection's start flag has the same effect as "-unicode" on the command line.
  if (c != nullptr && (osl_sys_has_arg("-unicode", 0, &arg) || start_utf8 == 1)) {
    adp_db_set_user_locale(nullptr, kUtf8CodePage);
    c->SetUserCodepageId(KCLASSIC::UtlGetThreadLocale().GetWin32CodePage());
    c->SetUTF8Flag(1);
  }
  return 0;
}
