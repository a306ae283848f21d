// Export control for liborbisan.so.
//
// The shared library is built with hidden visibility: a declaration marked
// ORB_API may be exported, and src/liborbisan.map chooses which of them are
// (what a host process, a host application and a data service call).
// Everything else stays inside the library.
#pragma once

#if defined(__GNUC__)
#define ORB_API __attribute__((visibility("default")))
#else
#define ORB_API
#endif
