// One way of reading texts for the comparisons (gc_str_reads_int.h) for a
// scope: the fast way (whole blocks within pages, where the scans' ways
// past blocks and page ends are tested) or the exact one; the way this
// process chose again after it.
#pragma once

#include <gtest/gtest.h>

#include "mbtext/gc_str_reads_int.h"

namespace gctest {

class ReadWay {
 public:
  explicit ReadWay(bool exact) { gcStrSetExactReads(exact); }
  ~ReadWay() { gcStrSetExactReads(gcStrExactReadsWanted()); }
  ReadWay(const ReadWay&) = delete;
  ReadWay& operator=(const ReadWay&) = delete;
};

// The fixture of tests of the scans themselves: the fast way throughout.
class FastReadsTest : public ::testing::Test {
 private:
  ReadWay fast_{false};
};

} // namespace gctest
