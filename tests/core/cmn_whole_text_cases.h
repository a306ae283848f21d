// The cases of the one rule for a whole number's text
// (core/cmn/cmn_cnum_whole.h) within the CRM's 32 bits, shared by the tests
// of every reader that keeps it: the connector's conn_num_read_whole, the
// core's cmn_cnum_whole_text and the data services' ora_cnum::read_whole.
// A number is read from its digits, never through a double; an empty text
// is each reader's own case.
#pragma once

#include "core/cmn/cmn_cnum_whole.h"

struct cmn_whole_text_case {
  const char* text;
  cmn_whole_fault fault;
  long value;  // when read
};

// What a refused text leaves in the output.
inline constexpr long kCmnWholeUntouched = -99;

inline const cmn_whole_text_case kCmnWholeTextCases[] = {
      {"2147483647", cmn_whole_fault::none, 2147483647L},
      {"-2147483648", cmn_whole_fault::none, -2147483648L},
      {"+12", cmn_whole_fault::none, 12},
      {" 42\t", cmn_whole_fault::none, 42},
      {"7.0", cmn_whole_fault::none, 7},
      {"1e3", cmn_whole_fault::none, 1000},
      {"-2.5e1", cmn_whole_fault::none, -25},
      {"2147483648", cmn_whole_fault::out_of_range, 0},
      {"-2147483649", cmn_whole_fault::out_of_range, 0},
      {"9223372036854775807", cmn_whole_fault::out_of_range, 0},
      {"99999999999999999999", cmn_whole_fault::out_of_range, 0},
      {"1e10", cmn_whole_fault::out_of_range, 0},
      {"1e99999", cmn_whole_fault::out_of_range, 0},
      {"2.5", cmn_whole_fault::not_whole, 0},
      {"2,5", cmn_whole_fault::not_a_number, 0},
      {"1.234,5", cmn_whole_fault::not_a_number, 0},
      {"12abc", cmn_whole_fault::not_a_number, 0},
      {"0x10", cmn_whole_fault::not_a_number, 0},
      {"--1", cmn_whole_fault::not_a_number, 0},
      {".", cmn_whole_fault::not_a_number, 0},
      {"1e", cmn_whole_fault::not_a_number, 0},
      {"inf", cmn_whole_fault::not_a_number, 0},
      // Read from the digits: a fraction of zeros only is the number, any
      // other digit past the point is a fraction, however far out.
      {"900240.000", cmn_whole_fault::none, 900240},
      {"900240.", cmn_whole_fault::none, 900240},
      {"9.0024e5", cmn_whole_fault::none, 900240},
      {"90024000e-2", cmn_whole_fault::none, 900240},
      {"0.00090024e9", cmn_whole_fault::none, 900240},
      {"-0.0", cmn_whole_fault::none, 0},
      {"0e99999", cmn_whole_fault::none, 0},
      {"000.000e-7", cmn_whole_fault::none, 0},
      {"2147483647.0000000000000000000", cmn_whole_fault::none, 2147483647L},
      {"214748364.7e1", cmn_whole_fault::none, 2147483647L},
      {"900239.99999999999999999", cmn_whole_fault::not_whole, 0},
      {"900240.0000000000000001", cmn_whole_fault::not_whole, 0},
      {"1.0000000000000001", cmn_whole_fault::not_whole, 0},
      {"0.99999999999999999999", cmn_whole_fault::not_whole, 0},
      {"9002405e-1", cmn_whole_fault::not_whole, 0},
      {"1e-99999", cmn_whole_fault::not_whole, 0},
      {"2147483647.5", cmn_whole_fault::not_whole, 0},
      {"2147483648.000", cmn_whole_fault::out_of_range, 0},
      {"2.147483648e9", cmn_whole_fault::out_of_range, 0},
    // A cell of a decimal column as the server writes it.
    {"3.00", cmn_whole_fault::none, 3},
    {"2.75", cmn_whole_fault::not_whole, 0},
    {"-0.75", cmn_whole_fault::not_whole, 0},
    {"60.5", cmn_whole_fault::not_whole, 0},
    {"3000000000", cmn_whole_fault::out_of_range, 0},
};
