// Where the data-service library is looked for: first by its plain file
// name through the loader's search path (LD_LIBRARY_PATH, the cache, the
// system folders), then in "dataservice/" beside the library that holds
// the adapter (liborbisan.so, or a program that links it), then in that
// folder itself, so a build's own services are found without set-up.
#pragma once

#include <string>

// The folder of the file that holds the adapter's code ("" when unknown).
std::string adp_dsvc_home();
// Loads library (a driver-table name such as "OraDataSvc.DLL") from the
// places after the loader's own search, in order; null when none holds it.
void* adp_dsvc_load_beside(const char* library);
// The library's file name and every place searched, for the user:
// "libOraDataSvc.so (OraDataSvc.DLL), looked for in the loader's search
// path (LD_LIBRARY_PATH and the system folders), /x/dataservice, /x".
std::string adp_dsvc_search_text(const char* library);
