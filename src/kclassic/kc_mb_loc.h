// The core runtime's locale layer runs its multibyte text through the k
// functions: the class library hands them to it at start-up
// (core/loc/loc_kc.h).
#pragma once

namespace KCLASSIC {

// Fills the locale layer's table with the k functions; 0.
long kc_mb_loc_install();

}  // namespace KCLASSIC
