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
constexpr long kEmployeeType = 44;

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

// Site 1 works Monday to Friday from 2000 on, site 2 has no calendar;
// employee 2 has an appointment on Wednesday 10 March 2004, 10:00 to 14:00.
TEST_F(ClientServicesOnMariaDb, CalendarsAndAppointmentsSayWhoIsAtWork) {
  const cpi_ty_objid site1{kSiteType, 1, 0};
  const cpi_ty_objid site2{kSiteType, 2, 0};
  const cpi_ty_objid never_saved{kSiteType, 0, 0};
  struct site_case {
    const cpi_ty_objid* site;
    const char* moment;
    long in_business;
  } sites[] = {
      {&site1, "03/10/2004 12:00:00", 1},  // a Wednesday
      {&site1, "03/07/2004 12:00:00", 0},  // a Sunday
      {&site1, "06/06/1999 12:00:00", 1},  // a Sunday before the calendar
      {&site2, "03/07/2004 12:00:00", 1},
      {&never_saved, "03/07/2004 12:00:00", 1},
  };
  for (const site_case& c : sites) {
    SCOPED_TRACE(std::to_string(c.site->id_number) + " at " + c.moment);
    long flag = 7;
    EXPECT_EQ(cpi_utl_site_in_business(c.site, c.moment, &flag), 0) << alerts();
    EXPECT_EQ(flag, c.in_business);
  }
  struct employee_case {
    long employee;
    const char* moment;
    long available;
  } employees[] = {
      {1, "03/10/2004 12:00:00", 1},
      {1, "03/07/2004 12:00:00", 0},
      {2, "03/10/2004 12:00:00", 0},
      {2, "03/10/2004 15:00:00", 1},
  };
  for (const employee_case& c : employees) {
    SCOPED_TRACE(std::to_string(c.employee) + " at " + c.moment);
    const cpi_ty_objid employee{kEmployeeType, c.employee, 0};
    long flag = 7;
    EXPECT_EQ(cpi_utl_empl_available(&employee, reinterpret_cast<long>(&site1), c.moment, &flag), 0) << alerts();
    EXPECT_EQ(flag, c.available);
  }
}

}  // namespace
