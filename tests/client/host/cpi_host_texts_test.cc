// A refusal reads its own text through liborbisan.so on MariaDB: a query
// condition that is no number for a double field is refused with the core's
// message, not with a placeholder naming the message.
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kBadReal = 0x100016;

class ClientTextsOnMariaDb : public Session {};

TEST_F(ClientTextsOnMariaDb, AConditionThatIsNoNumberIsRefusedWithItsText) {
  const struct {
    const char* value;
    std::string text;
  } cases[] = {
      {"1e3", "Value '1e3' must be a real value."},
      {"abc", "Value 'abc' must be a real value."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    cpi_alert_clear();
    cpi_ty_qry_result* result = nullptr;
    EXPECT_EQ(query(0, "ticket", {{CPI_OP_EQUAL, "ratio", c.value}}, &result), kBadReal);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(top_alert(), c.text);
  }
}

}  // namespace
