// The locale registry: locales by name, by LCID and per thread, the system
// locale and the lazy start of the multibyte library. The registry is made
// on first use and never destroyed, so it serves every static initialiser
// and outlives every static user.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/osl/osl_file.h"
#include "kclassic/kc_err.h"
#include "kclassic/kc_loc.h"
#include "kclassic/kc_loc_int.h"
#include "kclassic/kc_map.h"
#include "kclassic/kc_mb.h"
#include "kclassic/kc_sect.h"
#include "kclassic/kc_sys.h"
#include "mbtext/gc_file.h"
#include "mbtext/gc_obj_int.h"
#include "mbtext/gc_types.h"

namespace KCLASSIC {

namespace {

typedef KAutoDeleteTypedPtrMap<KMapStringToPtr, KZString, KUtlLocale*> LocaleByName;
typedef KMap<unsigned long, unsigned long, KUtlLocale*, KUtlLocale&> LocaleById;

// The file this code was loaded from (malloc'd), as an absolute path when it
// can be resolved; null when it cannot be told.
char* own_file() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&GetInstalledLocalePath), &info) || !info.dli_fname) return nullptr;
  char* resolved = realpath(info.dli_fname, nullptr);
  return resolved ? resolved : strdup(info.dli_fname);
}

// The locale data a build generates ("locale" in the build folder) beside
// this library, when the library is a file of its own rather than part of
// the program (a host linking the build's liborbisan.so); else "".
std::string built_locale_dir() {
  char* file = own_file();
  char* program = realpath("/proc/self/exe", nullptr);
  std::string dir;
  if (file && (!program || std::strcmp(file, program) != 0)) {
    dir = file;
    dir.erase(dir.find_last_of('/') + 1);
    dir += "locale";
  }
  std::free(file);
  std::free(program);
  return dir.size() < 1000 ? dir : std::string();
}

// A place of locale data that is not used, and why, on the message stream
// (whatever the message mode: the texts then read otherwise than the data
// would have them).
void say_skipped(const std::string& dir, const std::string& why) {
  std::fprintf(osl_file_stdout(), "Locale data in '%s' skipped: %s; the next place is tried, else the built-in English.\n",
               dir.c_str(), why.c_str());
  std::fflush(osl_file_stdout());
}

// The first file the started library's control file lists that cannot be
// read, "" when all can (or the built-in objects serve).
std::string missing_file() {
  const GCOctx* ocx = gcObjManager();
  if (!ocx || !ocx->datadir[0]) return "";
  char name[GC_PATH_MAX + 1];
  for (uint32_t i = 0; i < ocx->count; ++i) {
    const GCObj& e = ocx->dir[i];
    if (!GCGetDataFileName(ocx->datadir, e.cls, e.id, name, sizeof name) || access(name, R_OK) != 0)
      return std::strrchr(name, '/') ? std::strrchr(name, '/') + 1 : name;
  }
  return "";
}

// Starts the library on dir (null: GC_LOCALEDIR, else the fixed folder) when
// its data is whole; a folder beside the library that is there without its
// control file, or whose control file lists a file that is not there, is
// named and skipped.
bool start_on(const char* dir) {
  if (dir) {
    if (access(dir, F_OK) != 0) return false;
    if (access((std::string(dir) + "/control.nls").c_str(), R_OK) != 0) {
      say_skipped(dir, "it holds no readable control.nls");
      return false;
    }
  }
  const uint32_t status = GCInit(dir, nullptr, nullptr, nullptr, 0);
  if (status == 0) {
    const std::string missing = missing_file();
    if (missing.empty()) return true;
    say_skipped(gcObjManager()->datadir, "its control.nls lists " + missing + ", which cannot be read");
  } else if (status == GC_S_DEFAULTS && dir) {
    say_skipped(dir, "its control.nls cannot be read");
  }
  if (status == 0 || status == GC_S_DEFAULTS) GCTerm();
  return false;
}

// The library on the first place whose data is whole: GC_LOCALEDIR or the
// fixed folder, "Locale" beside the library, the build's generated "locale"
// beside it; else on the built-in objects (the data found first is set
// aside for them when it is not whole).
bool start_library() {
  char* installed = GetInstalledLocalePath();
  const std::string beside = installed;
  delete[] installed;
  const std::string built = built_locale_dir();
  if (start_on(nullptr) || (!beside.empty() && start_on(beside.c_str())) || (!built.empty() && start_on(built.c_str())))
    return true;
  const uint32_t status = GCInit(nullptr, nullptr, nullptr, nullptr, 0);
  if (status == 0 && !missing_file().empty()) GCLoadDefaults(gcObjManager());
  return status == 0 || status == GC_S_DEFAULTS;
}

struct Registry {
  LocaleByName g_LocaleMap{10};
  LocaleById g_ThreadLocale{10};
  LocaleById g_LCIDLocale{10};
  KUtlCrSect g_LocaleSync;
  KUtlLocaleManager g_LocaleManager;
  KUtlLocale* system = nullptr;

  Registry() {
    g_LocaleMap.InitHashTable(70, 1);
    g_ThreadLocale.InitHashTable(17, 1);
    g_LCIDLocale.InitHashTable(17, 1);
  }
};

Registry& reg() {
  static Registry* r = new Registry;
  return *r;
}

// The calling thread's locale, once bound. A thread that has not bound one
// yet ignores an entry that a thread with the same (reused) id left behind.
thread_local KUtlLocale* t_locale = nullptr;

KUtlLocale* find_name(const char* name) {
  KUtlLocale* l = nullptr;
  KUtlCrSync lock(reg().g_LocaleSync);
  return reg().g_LocaleMap.Lookup(name ? name : "", l) ? l : nullptr;
}

void bind_thread(KUtlLocale* l) {
  KUtlCrSync lock(reg().g_LocaleSync);
  reg().g_ThreadLocale[KGetCurrentThreadId()] = l;
  t_locale = l;
}

} // namespace

GCLocale* kcThreadLocale() { return UtlGetThreadLocale().GetHandle(); }

KUtlLocaleManager& KGetLocaleManager() { return reg().g_LocaleManager; }

int KUtlLocaleManager::Init(char* path) {
  if (GCInit(path, nullptr, nullptr, nullptr, 0) == 0) m_bInit = 1;
  return m_bInit;
}

KUtlLocale& UtlGetLocaleRef(const char* name) { return name ? UtlGetLocale(name) : UtlGetThreadLocale(); }

KUtlLocale& UtlGetLocale(const char* name) {
  if (!name) name = "";
  if (KUtlLocale* l = find_name(name)) return *l;
  return *AddLocale(name);
}

KUtlLocale& UtlGetLocale(unsigned long lcid) {
  KUtlLocale* l = nullptr;
  {
    KUtlCrSync lock(reg().g_LocaleSync);
    reg().g_LCIDLocale.Lookup(lcid, l);
  }
  if (!l) {
    KZString insert;
    insert.Format("Invalid LCID : %ld", static_cast<long>(lcid));
    throw new KErr(KERR_ILLEGAL_ARGUMENT, "UtlGetLocale", insert);
  }
  return *l;
}

KUtlLocale* UtlGetSystemLocale() {
  Registry& r = reg();
  KUtlCrSync lock(r.g_LocaleSync);
  if (!r.system) r.system = new KUtlLocale("");
  return r.system;
}

KUtlLocale* AddLocale(const char* name) {
  Registry& r = reg();
  {
    KUtlCrSync lock(r.g_LocaleSync);
    KUtlLocaleManager& mgr = r.g_LocaleManager;
    if (!mgr.m_bInit) {
      if (start_library()) mgr.m_bInit = 1;
      if (!mgr.m_bInit)
        throw new KErr(KERR_INTERNAL, "AddLocale", "Global C has not been initialized.");
    }
  }
  if (!name || !*name) return UtlGetSystemLocale();
  auto* made = new KUtlLocale(name);
  if (KUtlLocale* known = find_name(made->GetName())) {
    delete made;
    return known;
  }
  KUtlLocale* l = made;
  LocaleMapGetSet(name, l);
  unsigned long lcid = l->GetWin32Lcid();
  KUtlCrSync lock(r.g_LocaleSync);
  r.g_LCIDLocale[lcid] = l;
  return l;
}

void LocaleMapGetSet(const char* name, KUtlLocale*& locale) {
  Registry& r = reg();
  KUtlCrSync lock(r.g_LocaleSync);
  KUtlLocale* known = nullptr;
  if (r.g_LocaleMap.Lookup(name ? name : "", known)) {
    if (locale != known) delete locale;
    locale = known;
    return;
  }
  r.g_LocaleMap[name ? name : ""] = locale;
}

KUtlLocale& UtlGetThreadLocale() {
  if (t_locale) return *t_locale;
  return UpdateCreateLocale("");
}

void UtlSetThreadLocale(const char* name) { UpdateCreateLocale(name); }

KUtlLocale& UpdateCreateLocale(const char* name) {
  if (!name) name = "";
  if (!t_locale) {
    bind_thread(AddLocale(name));
    return *t_locale;
  }
  if (kstrcmp(t_locale->GetName(), name) != 0) {
    KUtlLocale* l = find_name(name);
    bind_thread(l ? l : AddLocale(name));
  }
  return *t_locale;
}

char* GetInstalledLocalePath() {
  char* path = new char[1000];
  path[0] = 0;
  // The library is not started yet, so the file's name is cut byte by byte.
  char* file = own_file();
  if (file && std::strlen(file) < 1000) {
    char dir[1000];
    std::strcpy(dir, file);
    if (char* slash = std::strrchr(dir, '/')) *slash = 0;
    else std::strcpy(dir, ".");
    if (std::snprintf(path, 1000, "%s/Locale", dir) >= 1000) path[0] = 0;
  }
  std::free(file);
  return path;
}

void GetCurrentDir(char* path) {
  if (!path) return;
  char* last = nullptr;
  for (char* p = path; *p; p = kstrinc(p)) {
    if (*p == '\\' || *p == '/' || *p == ':') last = p;
  }
  if (!last) return;
  if (*last == ':') last[1] = 0;
  else *last = 0;
}

} // namespace KCLASSIC
