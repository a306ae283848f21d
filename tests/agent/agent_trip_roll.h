// The round trip's draws from a generator of their own: a number from 0 to
// `high`, and one of a list.
#pragma once

#include <random>
#include <vector>

namespace agent_test {

using trip_engine = std::mt19937_64;

inline int trip_roll(trip_engine& rng, int high) { return std::uniform_int_distribution<int>(0, high)(rng); }

template <typename T>
const T& trip_pick(trip_engine& rng, const std::vector<T>& from) {
  return from[static_cast<size_t>(trip_roll(rng, static_cast<int>(from.size()) - 1))];
}

}  // namespace agent_test
