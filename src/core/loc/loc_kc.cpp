// The table of the class library's multibyte functions.
#include "core/loc/loc_kc.h"

namespace {

// Starts with every slot null, which callers read as a class library that has not started.
loc_ty_kc_procs g_procs{};

// A null value leaves the slot as it was, so several partial installs add up; emptying a slot
// takes loc_kc_reset.
template <class T>
void take(T& slot, T value) {
  if (value != nullptr) slot = value;
}

}  // namespace

// Copies slot by slot, so the caller's table need not outlive the call. A slot added to
// loc_ty_kc_procs needs its own line here, or installing it has no effect.
long loc_kc_install(const loc_ty_kc_procs* p) {
  if (p == nullptr) return 0;
  take(g_procs.vsprintf, p->vsprintf);
  take(g_procs.strconvert, p->strconvert);
  take(g_procs.mbstowcsz, p->mbstowcsz);
  take(g_procs.mbstowcs, p->mbstowcs);
  take(g_procs.wcstombcsz, p->wcstombcsz);
  take(g_procs.isalnum, p->isalnum);
  take(g_procs.isalpha, p->isalpha);
  take(g_procs.isdigit, p->isdigit);
  take(g_procs.islower, p->islower);
  take(g_procs.isupper, p->isupper);
  take(g_procs.isspace, p->isspace);
  take(g_procs.toupper, p->toupper);
  take(g_procs.tolower, p->tolower);
  take(g_procs.strupper, p->strupper);
  take(g_procs.strlower, p->strlower);
  take(g_procs.strcpy, p->strcpy);
  take(g_procs.strcat, p->strcat);
  take(g_procs.strlen, p->strlen);
  take(g_procs.chrlen, p->chrlen);
  take(g_procs.strcoll, p->strcoll);
  take(g_procs.strcmp, p->strcmp);
  take(g_procs.atof, p->atof);
  take(g_procs.atol, p->atol);
  take(g_procs.strchr, p->strchr);
  take(g_procs.strrchr, p->strrchr);
  take(g_procs.strstr, p->strstr);
  take(g_procs.caught_error, p->caught_error);
  return 0;
}

long loc_kc_reset() {
  g_procs = loc_ty_kc_procs{};
  return 0;
}

// Refers to the live table, so later installs and resets show through it.
const loc_ty_kc_procs& loc_kc_procs() { return g_procs; }

long loc_kc_caught() { return g_procs.caught_error != nullptr ? g_procs.caught_error() : 0; }
