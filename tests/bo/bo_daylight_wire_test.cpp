// Daylight periods read from a message take only dates their writer can
// write again: a date before 1753 is refused on reading.
#include <gtest/gtest.h>

#include <string>

#include "bo/bo_daylight.h"
#include "bohost_msg.h"
#include "kclassic/kc_testerr.h"

using namespace KCLASSIC;

namespace {

constexpr const char* kWireFormat = "%Y-%m-%d %H:%M:%S";

// A message holding one period with these date texts.
void put(KHostMsg& msg, const char* start, const char* end) {
  msg.WriteLong(7);
  msg.WriteString(KZString("PST"));
  msg.WriteString(KZString(start));
  msg.WriteString(KZString(end));
}

TEST(DaylightWire, DatesTheWriterCannotWriteAreRefusedOnReading) {
  struct {
    const char* start;
    const char* end;
    bool refused;
  } cases[] = {
      {"2004-04-04 02:00:00", "2004-10-31 01:59:59", false},
      {"1753-06-01 00:00:00", "1753-10-01 00:00:00", false},
      {"1700-04-04 02:00:00", "2004-10-31 01:59:59", true},
      {"2004-04-04 02:00:00", "1752-12-31 23:59:59", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    KHostMsg msg;
    put(msg, c.start, c.end);
    KDdDaylight got;
    kctest::Thrown t = kctest::catchKErr([&] { got.Read(msg); });
    EXPECT_EQ(t.thrown, c.refused);
    if (c.refused) {
      EXPECT_EQ(t.id, KERR_ILLEGAL_ARGUMENT);
      EXPECT_EQ(t.method, "KDdDaylight::Read");
      continue;
    }
    // What was read is written again as it came.
    KHostMsg again;
    got.Write(again);
    long id = 0;
    KZString zone, start, end;
    again.ReadLong(id);
    again.ReadString(zone);
    again.ReadString(start);
    again.ReadString(end);
    EXPECT_EQ(std::string(start), c.start);
    EXPECT_EQ(std::string(end), c.end);
    EXPECT_EQ(std::string(got.GetDstStart().Format(kWireFormat)), c.start);
  }
}

}  // namespace
