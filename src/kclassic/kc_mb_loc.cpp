// The k functions handed to the core runtime's locale layer.
#include "kclassic/kc_mb_loc.h"

#include "core/loc/loc_kc.h"
#include "kclassic/kc_err.h"
#include "kclassic/kc_mb.h"

namespace KCLASSIC {
namespace {

// Called inside the locale layer's catch block: rethrows what it caught.
long caught_error() {
  try {
    throw;
  } catch (KErr* e) {
    long n = e->GetErrorNum();
    delete e;
    return n;
  } catch (...) {
    return 0;
  }
}

}  // namespace

long kc_mb_loc_install() {
  static const loc_ty_kc_procs procs{
      .vsprintf = kvsprintf,
      .strconvert = kstrconvert,
      .mbstowcsz = kmbstowcsz,
      .mbstowcs = kmbstowcs,
      .wcstombcsz = kwcstombcsz,
      .isalnum = kisalnum,
      .isalpha = kisalpha,
      .isdigit = kisdigit,
      .islower = kislower,
      .isupper = kisupper,
      .isspace = kisspace,
      .toupper = ktoupper,
      .tolower = ktolower,
      .strupper = kstrupper,
      .strlower = kstrlower,
      .strcpy = kstrcpy,
      .strcat = kstrcat,
      .strlen = kstrlen,
      .chrlen = kchrlen,
      .strcoll = kstrcoll,
      .strcmp = kstrcmp,
      .atof = katof,
      .atol = katol,
      .strchr = kstrchr,
      .strrchr = kstrrchr,
      .strstr = kstrstr,
      .caught_error = caught_error,
  };
  return loc_kc_install(&procs);
}

}  // namespace KCLASSIC
