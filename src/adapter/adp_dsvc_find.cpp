// Finding the data-service library beside the adapter's own file.
#include "adapter/adp_dsvc_find.h"

#include <dlfcn.h>

#include "kclassic/kc_err.h"
#include "kclassic/kc_handle.h"

namespace {

constexpr const char kServiceFolder[] = "/dataservice";

// The file name a driver-table name loads as ("libOraDataSvc.so"); the
// name itself when it cannot be converted.
std::string file_name_of(const char* library) {
  char converted[KCLASSIC::KLIB_PATH_SIZE] = "";
  try {
    KCLASSIC::ConvertToLibrary(library, converted);
  } catch (KCLASSIC::KErr* e) {
    delete e;
    return library != nullptr ? library : "";
  }
  return converted;
}

// The folders searched after the loader's path, in order.
std::string places_beside(int which) {
  std::string home = adp_dsvc_home();
  if (home.empty()) return "";
  return which == 0 ? home + kServiceFolder : home;
}

}  // namespace

std::string adp_dsvc_home() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&adp_dsvc_home), &info) == 0 || info.dli_fname == nullptr) return "";
  std::string file = info.dli_fname;
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
}

void* adp_dsvc_load_beside(const char* library) {
  std::string name = file_name_of(library);
  // A name with a folder of its own is looked for there alone.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  for (int which = 0; which < 2; ++which) {
    std::string folder = places_beside(which);
    if (folder.empty()) continue;
    if (void* handle = dlopen((folder + "/" + name).c_str(), RTLD_LAZY)) return handle;
  }
  return nullptr;
}

std::string adp_dsvc_search_text(const char* library) {
  std::string name = file_name_of(library);
  std::string text = name;
  if (library != nullptr && name != library) text += std::string(" (") + library + ")";
  text += ", looked for in the loader's search path (LD_LIBRARY_PATH and the system folders)";
  if (name.find('/') == std::string::npos) {
    for (int which = 0; which < 2; ++which) {
      std::string folder = places_beside(which);
      if (!folder.empty()) text += ", " + folder;
    }
  }
  return text;
}
