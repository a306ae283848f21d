// The locale layer's calls up into the class library's multibyte functions
// (KCLASSIC::k*). The class library sits above the core runtime: it fills
// this table when it starts (kclassic/kc_mb_loc.cpp), so the core links and
// is tested alone. Each slot has the library function's own signature.
//
// An empty slot is a class library that has not started: the call answers as
// when the library fails (the C library's function of the byte, or the
// failure the call documents); it never formats or converts on its own.
// An exception a library function throws is caught here and named by the
// `caught_error` slot, which also frees the library's error object, so no
// exception leaves a procedural call.
//
// Threads: the slots are filled at start-up and only read afterwards.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "orb_api.h"

struct loc_ty_kc_procs {
  int (*vsprintf)(char* out, const char* format, va_list args);
  long (*strconvert)(char* out, const char* text, long length, long size, const char* to_cp, const char* from_cp);
  long (*mbstowcsz)(wchar_t* out, const char* text, long size);
  long (*mbstowcs)(wchar_t* out, const char* text, long size);
  long (*wcstombcsz)(char* out, const wchar_t* wide, long size);
  int (*isalnum)(unsigned c);
  int (*isalpha)(unsigned c);
  int (*isdigit)(unsigned c);
  int (*islower)(unsigned c);
  int (*isupper)(unsigned c);
  int (*isspace)(unsigned c);
  unsigned (*toupper)(unsigned c);
  unsigned (*tolower)(unsigned c);
  char* (*strupper)(char* out, long out_size, const char* text, long size, long* written);
  char* (*strlower)(char* out, long out_size, const char* text, long size, long* written);
  char* (*strcpy)(char* out, const char* text);
  char* (*strcat)(char* out, const char* text);
  size_t (*strlen)(const char* text);
  long (*chrlen)(const char* text);
  int (*strcoll)(const char* a, const char* b);
  int (*strcmp)(const char* a, const char* b);
  double (*atof)(const char* text);
  long (*atol)(const char* text);
  char* (*strchr)(const char* text, unsigned c);
  char* (*strrchr)(const char* text, unsigned c);
  char* (*strstr)(const char* text, const char* part);
  // Called while an exception is handled: the library's error number of it
  // (its error object freed), or 0 when it is no error object of the library.
  long (*caught_error)();
};

// Copies every non-null slot of procs into the table; 0.
ORB_API long loc_kc_install(const loc_ty_kc_procs* procs);
// Empties every slot; 0.
ORB_API long loc_kc_reset();
ORB_API const loc_ty_kc_procs& loc_kc_procs();
// The error number of the exception being handled (caught_error), 0 when the
// slot is empty. Call it only inside a catch block.
long loc_kc_caught();

// Calls call(slot) when the slot is filled; the fallback when it is empty or
// the call threw. *error receives the library's error number of a throw (0
// for anything else), and is left alone otherwise.
template <class Slot, class Call, class Fallback>
auto loc_kc_call(Slot slot, Call&& call, Fallback&& fallback, long* error = nullptr) -> decltype(call(slot)) {
  if (slot == nullptr) return fallback();
  try {
    return call(slot);
  } catch (...) {
    long n = loc_kc_caught();
    if (error != nullptr) *error = n;
  }
  return fallback();
}

// A character given as a long: a single byte (also when sign-extended from
// a char) as 0..255, a packed multibyte character (lead byte highest) as is.
inline unsigned loc_kc_char(long c) {
  if (c < 0 || c <= 0xFF) return static_cast<unsigned>(c & 0xFF);
  return static_cast<unsigned>(c);
}
