// Tests that run in the process locale a host gives: LC_NUMERIC set to the
// named locale for the test's length, checked to have taken (a decimal
// comma under de_DE), and the locale before it put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

// The locales every number test runs under: the C form and one that writes
// a decimal comma and groups with '.'.
inline const char* const kCoreNumLocales[] = {"C.UTF-8", "de_DE.UTF-8"};

class core_num_locale {
 public:
  // Sets LC_NUMERIC to `name`; a missing locale fails the test.
  explicit core_num_locale(const std::string& name) {
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = before != nullptr ? before : "C";
    taken_ = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    EXPECT_TRUE(taken_) << "the locale " << name << " is not installed";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    const std::string want = name.rfind("de_DE", 0) == 0 ? "1,5" : "1.5";
    EXPECT_EQ(std::string(buf), want) << "LC_NUMERIC " << name << " did not take";
    taken_ = taken_ && want == buf;
  }
  ~core_num_locale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  core_num_locale(const core_num_locale&) = delete;
  core_num_locale& operator=(const core_num_locale&) = delete;

  bool taken() const { return taken_; }

 private:
  std::string previous_;
  bool taken_ = false;
};
