// A public call's work that throws, or that a pool refused for want of
// memory: the call answers an alert (the memory alert 0x100003 naming the
// bytes, or 0x100018 for anything else) and nothing leaves it.
#include <new>
#include <stdexcept>
#include <string>

#include "client/cpi/cpi_guard.h"
#include "client/cpi_fixture.h"
#include "core/cmn/cmn_alrt.h"
#include "core/utl/utl_alrt.h"
#include "core/utl/utl_msg.h"

namespace {

class cpi_guard_test : public cpi_test {};

TEST_F(cpi_guard_test, AnExceptionIsAnsweredWithAnAlert) {
  struct row {
    const char* what;
    long (*body)();
    long code;
    const char* text;
  } rows[] = {
      {"no memory", []() -> long { throw std::bad_alloc(); }, CMN_ALRT_NO_MEMORY, "Not enough memory"},
      {"another exception", []() -> long { throw std::runtime_error("x"); }, CMN_ALRT_UNEXPECTED, ""},
      {"an int thrown", []() -> long { throw 7; }, CMN_ALRT_UNEXPECTED, ""},
  };
  for (const row& r : rows) {
    cmn_alrt_clear(nullptr);
    EXPECT_EQ(cpi_guarded("cpi_guarded_call", r.body), r.code) << r.what;
    EXPECT_EQ(top_code(), r.code) << r.what;
    EXPECT_NE(top_text().find(r.text), std::string::npos) << r.what << ": " << top_text();
  }
}

TEST_F(cpi_guard_test, ACallOfAnotherTypeAnswersItsEmptyValue) {
  const char* text = cpi_guarded("cpi_guarded_call", []() -> const char* { throw std::bad_alloc(); });
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(top_code(), CMN_ALRT_NO_MEMORY);
  EXPECT_EQ(cpi_guarded("cpi_guarded_call", [] { return 5L; }), 5L);
}

TEST_F(cpi_guard_test, APoolRefusalIsAnsweredWithTheMemoryAlertAndItsBytes) {
  cmn_alrt_clear(nullptr);
  const long answer = cpi_guarded("cpi_guarded_call", [] { return utl_alrt(UTL_NO_MEMORY, 336L, "a pool"); });
  EXPECT_EQ(answer, CMN_ALRT_NO_MEMORY);
  EXPECT_EQ(top_code(), CMN_ALRT_NO_MEMORY);
  EXPECT_NE(top_text().find("336"), std::string::npos) << top_text();
  EXPECT_NE(top_text().find("cpi_guarded_call"), std::string::npos) << top_text();
}

}  // namespace
