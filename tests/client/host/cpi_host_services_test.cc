// The application services under the client interface on the real server:
// numbering schemes (counter, zero fill, date parts, a missing scheme) and
// the business-calendar answers for sites and employees.
#include <cstdio>
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kNoScheme = 0x1D000CF;
constexpr long kSiteType = 52;
constexpr long kUserType = 20;

class ClientServicesOnMariaDb : public Session {};

TEST_F(ClientServicesOnMariaDb, SchemesGiveTheirNextNumbersInTheirTemplates) {
  const std::string month = sql("select date_format(sysdate(), '%Y/%m')");
  struct scheme_case {
    const char* scheme;
    std::string first;
    std::string second;
    const char* counter_after;
  } cases[] = {
      {"Case ID", "C41", "C42", "43;"},
      {"Dated", month.substr(0, 7) + "-05", month.substr(0, 7) + "-06", "7;"},
  };
  for (const scheme_case& c : cases) {
    SCOPED_TRACE(c.scheme);
    char number[32] = "";
    ASSERT_EQ(cpi_utl_num_gen(c.scheme, sizeof number, number), 0) << alerts();
    EXPECT_EQ(number, c.first);
    ASSERT_EQ(cpi_utl_num_gen(c.scheme, sizeof number, number), 0) << alerts();
    EXPECT_EQ(number, c.second);
    EXPECT_EQ(sql(std::string("select next_value from table_num_scheme where name = '") + c.scheme + "'"),
              c.counter_after);
  }
  // The schemes read in one session serve the next one too.
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  ASSERT_EQ(login(), 0) << alerts();
  char number[32] = "";
  ASSERT_EQ(cpi_utl_num_gen("Case ID", sizeof number, number), 0) << alerts();
  EXPECT_STREQ(number, "C43");
  std::snprintf(number, sizeof number, "unchanged");
  EXPECT_EQ(cpi_utl_num_gen("No such scheme", sizeof number, number), kNoScheme);
  EXPECT_EQ(top_alert(),
            "The numbering scheme No such scheme does not exist.  Please check with your database administrator");
}

}  // namespace
