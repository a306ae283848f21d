// The seeded round trip's seed as ORBISAN_TRIP_SEED gives it: digits are
// that seed, `random` draws one, and any other text (a placeholder copied
// from a document, a number with more after it, a sign) is refused naming
// it, never read as seed 0 or as its leading digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "agent_trip_cases.h"

namespace {

// Sets ORBISAN_TRIP_SEED for the scope, and puts back what was there.
class SeedSetting {
 public:
  explicit SeedSetting(const char* value) {
    if (const char* was = std::getenv(kName)) was_ = was;
    setenv(kName, value, 1);
  }
  ~SeedSetting() {
    if (was_) setenv(kName, was_->c_str(), 1);
    else unsetenv(kName);
  }
  SeedSetting(const SeedSetting&) = delete;
  SeedSetting& operator=(const SeedSetting&) = delete;

 private:
  static constexpr const char* kName = "ORBISAN_TRIP_SEED";
  std::optional<std::string> was_;
};

TEST(AgentTripSeed, DigitsAreTheSeedAndAnyOtherTextIsRefusedNamingIt) {
  const struct {
    const char* value;
    unsigned long seed;
  } taken[] = {{"17", 17}, {"0", 0}, {"000123", 123}, {"999999999999999999", 999999999999999999UL}};
  for (const auto& c : taken) {
    SeedSetting set(c.value);
    EXPECT_EQ(agent_test::trip_seed(), c.seed) << c.value;
  }
  for (const char* value : {"N", "17x", "-1", "+5", " 17", "1.5", "Random", "1234567890123456789"}) {
    SCOPED_TRACE(value);
    SeedSetting set(value);
    try {
      const unsigned long seed = agent_test::trip_seed();
      ADD_FAILURE() << "taken as seed " << seed;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string("ORBISAN_TRIP_SEED=\"") + value + "\" is no seed: ", 0), 0u)
          << e.what();
    }
  }
  SeedSetting set("random");
  EXPECT_LT(agent_test::trip_seed(), 1000000u);
}

}  // namespace
