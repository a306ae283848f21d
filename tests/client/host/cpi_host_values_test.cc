// Values a field can never hold are refused when they are set, naming the
// field and the value, and nothing of the object is written; the values at
// the field's bounds are taken. Checked with plain SQL.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "client/host/host_session.h"
#include "core/cmn/cmn_dec_rec.h"

namespace {

using host::Session;

constexpr long kBadValue = 0x700027;
constexpr long kTooLong = 0x700032;

std::string times(long n, const std::string& piece) {
  std::string out;
  for (long i = 0; i < n; ++i) out += piece;
  return out;
}

cmn_ty_decimal decimal(const std::string& plain) {
  cmn_ty_decimal d{};
  std::snprintf(d.text, sizeof d.text, "%s", host::user_number(plain).c_str());
  return d;
}

// The suite's name: the host program in the C locale, which runs these cases
// too, gives one of its own, so that each test's name is its own in ctest.
#ifndef CLIENT_VALUES_SUITE
#define CLIENT_VALUES_SUITE ClientValuesOnMariaDb
#endif

class CLIENT_VALUES_SUITE : public Session {
 protected:
  // One value through one of the two set calls: the status.
  static long set(void* o, const char* field, const void* value, bool several) {
    if (!several) return cpi_obj_set_field(o, field, value, 0);
    const char* names[] = {field};
    // The mult call takes a date's text and a decimal's pointer as the word,
    // a double by its address.
    void* values[] = {const_cast<void*>(value)};
    return cpi_obj_set_mult_fields(o, 1, names, values, 0);
  }
};

TEST_F(CLIENT_VALUES_SUITE, ValuesTheFieldCannotHoldAreRefusedAtTheSet) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double minus_inf = -inf;
  const cmn_ty_decimal wide = decimal("123456789012345678.5");  // 18 whole digits, the field 17
  const cmn_ty_decimal wider = decimal("-12345678901234567890");
  const std::string long_title = times(81, "\xC3\xBC");
  struct row {
    const char* what;
    const char* field;
    const void* value;
    long code;
    const char* shown;  // what the alert quotes
  } rows[] = {
      {"the day before 1753", "opened", "12/31/1752 23:59:59", kBadValue, "'12/31/1752 23:59:59'"},
      {"a year long before", "opened", "06/01/1066 12:00:00", kBadValue, "'06/01/1066 12:00:00'"},
      {"NaN", "ratio", &nan, kBadValue, "'NaN'"},
      {"infinity", "ratio", &inf, kBadValue, "'Infinity'"},
      {"minus infinity", "ratio", &minus_inf, kBadValue, "'-Infinity'"},
      {"more whole digits than the precision", "amount", &wide, kBadValue, wide.text},
      {"many more, negative", "amount", &wider, kBadValue, wider.text},
      {"81 characters in a title of 80", "title", long_title.c_str(), kTooLong, "is too long for item 'title'"},
  };
  // What a new ticket with a title alone holds.
  const auto defaults = [&](long id) {
    return sql("select opened, ratio, amount from table_ticket where objid = " + std::to_string(id));
  };
  const long plain_state = new_state();
  void* plain = create(plain_state, "ticket");
  ASSERT_NE(plain, nullptr);
  set_text(plain, "title", "a title alone");
  ASSERT_EQ(cpi_state_commit(plain_state), 0) << alerts();
  const std::string plain_row = defaults(id_of(plain));
  EXPECT_EQ(cpi_state_rollback(plain_state), 0);
  const std::string before = sql("select count(*) from table_ticket");
  for (bool several : {false, true}) {
    for (const row& c : rows) {
      SCOPED_TRACE(std::string(c.what) + (several ? " (several fields)" : " (one field)"));
      const long state = new_state();
      void* t = create(state, "ticket");
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(set(t, c.field, c.value, several), c.code);
      const std::string alert = alerts();
      EXPECT_NE(alert.find(c.shown), std::string::npos) << alert;
      EXPECT_NE(alert.find(c.field), std::string::npos) << alert;
      // The object keeps nothing of the refused value: its commit writes a
      // row without it.
      set_text(t, "title", (std::string("refused ") + c.what + (several ? " 2" : " 1")).c_str());
      ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
      const long id = id_of(t);
      EXPECT_EQ(cpi_state_rollback(state), 0);
      EXPECT_EQ(defaults(id), plain_row);
    }
  }
  EXPECT_EQ(sql("select count(*) - 16 from table_ticket"), before);
  EXPECT_EQ(sql("select count(*) from table_ticket where char_length(title) > 80"), "0;");
}

TEST_F(CLIENT_VALUES_SUITE, ValuesAtTheFieldsBoundsAreTaken) {
  const double largest = std::numeric_limits<double>::max();
  // 17 whole digits (2 to the 56th: the service carries it exactly).
  const cmn_ty_decimal widest = decimal("-72057594037927936");
  const std::string title = times(80, "\xC3\xBC");
  const long state = new_state();
  void* t = create(state, "ticket");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(set(t, "opened", "1/2/1753 00:00:00", false), 0) << alerts();
  EXPECT_EQ(set(t, "ratio", &largest, true), 0) << alerts();
  EXPECT_EQ(set(t, "amount", &widest, false), 0) << alerts();
  EXPECT_EQ(set(t, "title", title.c_str(), true), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  const long id = id_of(t);
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select date_format(opened, '%Y-%m-%d'), ratio = 1.7976931348623157e308, amount, char_length(title) "
                "from table_ticket where objid = " + std::to_string(id)),
            "1753-01-02,1,-72057594037927936.00,80;");
}

}  // namespace
