// Objects and fields at the client interface: making, adding, updating,
// deleting by each flag, copying, ids, and values of every kind both ways.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/cpi/cpi_fld.h"
#include "client/cpi_fixture.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dec.h"
#include "core/cmn/cmn_fkind.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_num.h"
#include "core/loc/loc_reg.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

// Drives the public object and field calls and checks the status answered, the alert left and the
// value that ends up in the object or the store. Objects from local and stored_account are noted
// in locals_ and freed in TearDown before the rig goes down, while objects created in or added to
// a state are left to that state and its rollback. Handles are opaque to the interface's callers;
// cpi_obj_of turns one into the store's object where a test has to look behind the interface.
// cpi_path_test extends the fixture for values reached through relations.
class cpi_obj_test : public cpi_test {
 protected:
  void TearDown() override {
    for (void* o : locals_) cpi_obj_free(o);
    cpi_test::TearDown();
  }
  // A local object of the type, freed after the test.
  void* local(const char* type) {
    void* o = nullptr;
    EXPECT_EQ(cpi_obj_make(type, 0, &o), 0);
    locals_.push_back(o);
    return o;
  }
  // A stored account read as a local object, freed after the test.
  void* stored_account(long number, const std::string& name) {
    // The size is ten times the number, so later values can be worked out: account 2 has size 20,
    // account 4 has 40.
    seed(ACCOUNT, number, name, number * 10);
    void* o = read(ACCOUNT, number);
    locals_.push_back(o);
    return o;
  }
  static void set_clock(void* o, long day, long ticks) {
    clktime t{day, ticks};
    // The store's set takes the address of a pointer to the clock value, hence the extra variable.
    // It bypasses date texts, so exact days and ticks can be put in.
    const clktime* p = &t;
    EXPECT_EQ(dbs_fld_set(cpi_obj_of(o), F_OPENED, &p), 0);
  }
  std::vector<void*> locals_;
};

TEST_F(cpi_obj_test, MakeAndCreateCheckTheirArgumentsInOrder) {
  void* o = nullptr;
  struct row {
    const char* what;
    std::function<long()> call;
    long code;
    std::string text;
  } rows[] = {
      {"make without type", [&] { return cpi_obj_make(nullptr, 0, nullptr); }, CPI_ALRT_BAD_PARAM,
       "Parameter number '1', 'obj_type' is invalid.\n"},
      {"make without output", [&] { return cpi_obj_make("account", 0, nullptr); }, CPI_ALRT_BAD_PARAM,
       "Parameter number '3', 'obj' is invalid.\n"},
      {"make of an unknown type", [&] { return cpi_obj_make("acount", 0, &o); }, CPI_ALRT_BAD_TYPE,
       "Object type 'acount' is not valid.\n"},
      {"create in no state", [&] { return cpi_obj_create(0, "account", 0, &o); }, CPI_ALRT_BAD_PARAM,
       "Parameter number '1', 'tstate' is invalid.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.call(), r.code);
    EXPECT_EQ(top_text(), r.text);
    // A refused call leaves the output as it was.
    EXPECT_EQ(o, nullptr);
  }
  long s = state();
  EXPECT_EQ(cpi_obj_create(s, nullptr, 0, &o), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '2', 'obj_type' is invalid.\n");
  // The type name is found whatever its case.
  EXPECT_EQ(cpi_obj_create(s, "ACCOUNT", 0, &o), 0);
  long type = 0;
  EXPECT_EQ(cpi_obj_get_obj_type(o, &type), 0);
  EXPECT_EQ(type, ACCOUNT);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

TEST_F(cpi_obj_test, EveryKindOfValueGoesInAndComesBack) {
  void* a = local("account");
  long size = 42;
  float ratio = 0.25f;
  double weight = 1234.5;
  cmn_ty_decimal balance{};
  // Decimals cross the interface in the form of the user's region, so the mark may be a comma
  // here.
  std::strcpy(balance.text, user_number("12.50").c_str());
  // 12.50 has four digits, two of them after the mark.
  balance.precision = 4;
  balance.scale = 2;
  ASSERT_EQ(cpi_obj_set_field(a, "name", "north", 0), 0);
  ASSERT_EQ(cpi_obj_set_field(a, "size", &size, 0), 0);
  ASSERT_EQ(cpi_obj_set_field(a, "ratio", &ratio, 0), 0);
  ASSERT_EQ(cpi_obj_set_field(a, "weight", &weight, 0), 0);
  ASSERT_EQ(cpi_obj_set_field(a, "opened", "03/04/2025 10:20:30", 0), 0) << alert_texts();
  ASSERT_EQ(cpi_obj_set_field(a, "balance", &balance, 0), 0) << alert_texts();
  // One slot receives each kind: numbers are written into it directly, while for texts, dates and
  // decimals it gets a pointer.
  union {
    long l;
    float f;
    double d;
    const char* s;
    void* p;
  } slot{};
  long type = 0;
  ASSERT_EQ(cpi_obj_get_field(a, "name", 0, &slot, &type), 0);
  EXPECT_STREQ(slot.s, "north");
  EXPECT_EQ(type, CPI_FT_TEXT);
  ASSERT_EQ(cpi_obj_get_field(a, "size", 0, &slot, &type), 0);
  EXPECT_EQ(slot.l, 42);
  EXPECT_EQ(type, CPI_FT_LONG);
  // The type output may be left out.
  ASSERT_EQ(cpi_obj_get_field(a, "ratio", 0, &slot, nullptr), 0);
  EXPECT_FLOAT_EQ(slot.f, 0.25f);
  ASSERT_EQ(cpi_obj_get_field(a, "weight", 0, &slot, nullptr), 0);
  EXPECT_DOUBLE_EQ(slot.d, 1234.5);
  ASSERT_EQ(cpi_obj_get_field(a, "opened", 0, &slot, &type), 0);
  // Read singly, a date comes back as text and not as a clock value.
  EXPECT_STREQ(slot.s, "03/04/2025 10:20:30");
  EXPECT_EQ(type, CPI_FT_DATE);
  ASSERT_EQ(cpi_obj_get_field(a, "balance", 0, &slot, &type), 0);
  EXPECT_EQ(type, CPI_FT_DECIMAL);
  EXPECT_STREQ(static_cast<cmn_ty_decimal*>(slot.p)->text, user_number("12.50").c_str());
  // The store holds the number in its plain form, whatever the region's.
  long stored = 0;
  // The store's get puts a pointer to the decimal into the long, which is why it is cast back
  // below.
  ASSERT_EQ(dbs_fld_get_by_name(static_cast<dbs_ty_lobj*>(a), "balance", &stored, &type), 0);
  EXPECT_STREQ(reinterpret_cast<const cmn_ty_decimal*>(stored)->text, "12.50");
  // For a field the type lacks, the status answered is also the code of the newest alert.
  long st = cpi_obj_get_field(a, "nothing", 0, &slot, &type);
  EXPECT_NE(st, 0);
  EXPECT_EQ(top_code(), st);
  EXPECT_EQ(cpi_obj_get_field(nullptr, "name", 0, &slot, &type), CPI_ALRT_BAD_PARAM);
}

// The region's number symbols: the decimal and the group symbol, grouped
// by threes.
void set_number_symbols(const char* dec, const char* group) {
  loc_ty_region* r = loc_reg_get_region();
  ASSERT_NE(r, nullptr);
  std::strcpy(r->dec_sym, dec);
  std::strcpy(r->group_sym, group);
  // A byte of value 3, not the digit '3': grouping is given as counts of digits.
  std::strcpy(r->grouping, "\3");
  // Number settings are cached, so a changed region takes effect only after the cache is dropped.
  loc_st_num_cache_reset();
}

// A decimal read comes in the user's number form with every digit: grouped
// when the grouped text fits the decimal's text, else without group marks;
// never cut.
TEST_F(cpi_obj_test, ADecimalReadKeepsEveryDigitInTheUsersForm) {
  // The last two long cases show where grouping gives way. 32 whole digits with one decimal need
  // 10 group marks, 44 characters together, and come grouped. 28 whole and 10 decimal digits would
  // need 9 marks, 48 characters together, and so come without them.
  struct Case {
    const char* dec;
    const char* group;
    const char* stored;
    const char* read;
  } cases[] = {
      {".", ",", "-1234.5", "-1,234.5"},
      {",", ".", "-1234.5", "-1.234,5"},
      {".", ",", "1234567890123456789012345678.1234567891", "1234567890123456789012345678.1234567891"},
      {",", ".", "1234567890123456789012345678.1234567891", "1234567890123456789012345678,1234567891"},
      {",", ".", "-99999999999999999999999999999999999999", "-99999999999999999999999999999999999999"},
      {",", ".", "12345678901234567890123456789012.5", "12.345.678.901.234.567.890.123.456.789.012,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " with '" + c.dec + "'");
    void* a = local("account");
    cmn_ty_decimal balance{};
    std::strcpy(balance.text, c.stored);
    const std::string stored = c.stored;
    const size_t point = stored.find('.');
    // Precision counts the digits and scale those behind the point, with sign and point skipped:
    // "-1234.5" gives 5 and 1.
    for (size_t k = 0; k < stored.size(); ++k) {
      if (stored[k] < '0' || stored[k] > '9') continue;
      ++balance.precision;
      if (point != std::string::npos && k > point) ++balance.scale;
    }
    // In as a query puts a value the database gives (more whole digits than
    // the field's precision, which a host's set refuses): the store's set.
    const cmn_ty_decimal* given = &balance;
    ASSERT_EQ(dbs_fld_set_by_name(cpi_obj_of(a), "balance", &given), 0) << alert_texts();
    // Changed only after the value is stored, since the store takes the plain form with '.' in
    // each case.
    set_number_symbols(c.dec, c.group);
    void* block = nullptr;
    // The status is kept and checked after the region is reset. An ASSERT that failed before the
    // reset would leave the changed symbols to later tests.
    const long st = cpi_obj_get_field(a, "balance", 0, &block, nullptr);
    loc_reg_reset();
    loc_st_num_cache_reset();
    ASSERT_EQ(st, 0) << alert_texts();
    EXPECT_STREQ(static_cast<cmn_ty_decimal*>(block)->text, c.read);
  }
}

// A long field holds 32 bits, though its value crosses as a long: a wider
// value is refused by either set call with an alert naming the value and
// the field, and the field keeps what it held.
TEST_F(cpi_obj_test, AWholeNumberWiderThanItsFieldIsRefused) {
  // The rows stand on both sides of the limits: 2147483647 is taken and 3000000000 is not,
  // -2147483648 is taken and one less is not.
  const struct {
    long value;
    bool taken;
  } cases[] = {
      {3000000000L, false}, {-2147483649L, false}, {LONG_MAX, false}, {LONG_MIN, false},
      {2147483647L, true},  {-2147483648L, true},  {0, true},
  };
  void* a = local("account");
  long held = 7;
  ASSERT_EQ(cpi_obj_set_field(a, "size", &held, 0), 0);
  for (const auto& c : cases) {
    for (bool several : {false, true}) {
      SCOPED_TRACE(std::to_string(c.value) + (several ? " (several)" : " (one)"));
      const char* names[] = {"size"};
      // The call for several fields takes the number itself as the value word, whereas the call
      // for one field takes its address.
      void* values[] = {reinterpret_cast<void*>(c.value)};
      const long st = several ? cpi_obj_set_mult_fields(a, 1, names, values, 0)
                              : cpi_obj_set_field(a, "size", &c.value, 0);
      if (c.taken) {
        EXPECT_EQ(st, 0) << alert_texts();
        // Follows the last value taken, which is what the field must still show after a refusal.
        held = c.value;
      } else {
        EXPECT_EQ(st, 0x700027);
        EXPECT_EQ(top_text(), "The value '" + std::to_string(c.value) +
                                  "' for field 'size' of 'account' (-2147483648 to 2147483647) is not valid.\n");
        // Leaves the next refusal to be judged by its own alert.
        cmn_alrt_clear(nullptr);
      }
      long slot = 0;
      ASSERT_EQ(cpi_obj_get_field(a, "size", 0, &slot, nullptr), 0);
      EXPECT_EQ(slot, held);
    }
  }
}

// A decimal text longer than the record holds, or one that fills it with
// no end, is refused and never cut; the field keeps what it held.
TEST_F(cpi_obj_test, ADecimalTextLongerThanItsRecordIsRefused) {
  void* a = local("account");
  cmn_ty_decimal held{};
  std::strcpy(held.text, user_number("2.5").c_str());
  held.precision = 2;
  held.scale = 1;
  ASSERT_EQ(cpi_obj_set_field(a, "balance", &held, 0), 0) << alert_texts();
  // The longest text the record holds, within the field's precision.
  const std::string longest = user_number("0." + std::string(CMN_FKIND_DECIMAL_TEXT_MAX - 2, '9'));
  // One digit more than the longest text.
  const std::string too_long = user_number("0." + std::string(CMN_FKIND_DECIMAL_TEXT_MAX - 1, '1'));
  // Fills the record's text to its last byte, leaving no place for the end.
  const std::string no_end(sizeof held.text, '1');
  const struct {
    std::string text;
    bool taken;
  } cases[] = {{too_long, false}, {no_end, false}, {longest, true}};
  // The refused texts come first, while the field still holds 2.5; the accepted one replaces that
  // value and skips the checks below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cmn_ty_decimal d{};
    // Copied by length, because a string copy of a text that is too long would run past the
    // record. The zeroed record supplies the end of a shorter one.
    std::memcpy(d.text, c.text.data(), std::min(c.text.size(), sizeof d.text));
    d.scale = CMN_FKIND_DECIMAL_TEXT_MAX - 2;  // the longest text's digits after the mark
    const long st = cpi_obj_set_field(a, "balance", &d, 0);
    if (c.taken) {
      EXPECT_EQ(st, 0) << alert_texts();
      continue;
    }
    EXPECT_EQ(st, CMN_TYP_DECIMAL_TOO_LONG);
    // The alert quotes as much of the text as the record could carry.
    EXPECT_NE(top_text().find(c.text.substr(0, sizeof d.text)), std::string::npos) << top_text();
    cmn_alrt_clear(nullptr);
    void* block = nullptr;
    ASSERT_EQ(cpi_obj_get_field(a, "balance", 0, &block, nullptr), 0);
    EXPECT_STREQ(static_cast<cmn_ty_decimal*>(block)->text, user_number("2.5").c_str());
  }
}

TEST_F(cpi_obj_test, ANullDateReadsAsTheClocksNullDateTextThatLivesWithTheObject) {
  void* a = local("account");
  const char* text = nullptr;
  ASSERT_EQ(cpi_obj_get_field(a, "opened", 0, &text, nullptr), 0);
  clktime null_date{CPI_NULL_DATE_DAY, 0};
  char expected[CPI_DATE_TEXT_SIZE] = {};
  // The expected text is made by the clock's own conversion and not written out, so the test holds
  // for whatever form the region gives dates.
  clk_time_clk_to_str(&null_date, expected, sizeof expected);
  EXPECT_STREQ(text, expected);
  const char* again = nullptr;
  // A second read makes a new text at another address. The first one must stay readable beside it,
  // since callers may keep both as long as the object lives.
  ASSERT_EQ(cpi_obj_get_field(a, "opened", 0, &again, nullptr), 0);
  EXPECT_STREQ(text, expected);
  EXPECT_NE(text, again);
}

TEST_F(cpi_obj_test, SeveralFieldsAreSetAllOrNone) {
  void* a = local("account");
  // The fourth name is not a field of the account; the count passed decides whether a call gets
  // that far.
  const char* names[] = {"name", "opened", "size", "nothing", "weight"};
  double weight = 2;
  // One value word per name: a long field's word is the number itself.
  void* const values[] = {const_cast<char*>("east"), const_cast<char*>("01/02/2024 00:00:00"),
                          reinterpret_cast<void*>(7L), reinterpret_cast<void*>(7L), &weight};
  // A count of 0 is accepted and sets nothing.
  EXPECT_EQ(cpi_obj_set_mult_fields(a, 0, names, values, 0), 0);
  // A name the type does not have: none of the fields before it is set.
  EXPECT_NE(cpi_obj_set_mult_fields(a, 5, names, values, 0), 0);
  EXPECT_EQ(name_of(cpi_obj_of(a)), "");
  EXPECT_EQ(long_of(cpi_obj_of(a), F_SIZE), 0);
  EXPECT_EQ(cpi_obj_set_mult_fields(a, 3, names, values, 0), 0);
  EXPECT_EQ(name_of(cpi_obj_of(a)), "east");
  EXPECT_EQ(long_of(cpi_obj_of(a), F_SIZE), 7);
  long words[2] = {};
  const char* read_names[] = {"opened", "size"};
  long types[2] = {};
  ASSERT_EQ(cpi_obj_get_mult_fields(a, 2, read_names, 0, words, types), 0);
  // Read together with others, a date comes as a pointer to the clock value, unlike the text that
  // cpi_obj_get_field gives.
  const auto* opened = reinterpret_cast<const clktime*>(words[0]);
  ASSERT_NE(opened, nullptr);
  char text[CPI_DATE_TEXT_SIZE] = {};
  clk_time_clk_to_str(opened, text, sizeof text);
  EXPECT_STREQ(text, "01/02/2024 00:00:00");
  EXPECT_EQ(words[1], 7);
  EXPECT_EQ(types[0], CPI_FT_DATE);
  EXPECT_EQ(types[1], CPI_FT_LONG);
}

TEST_F(cpi_obj_test, ExtremeDatesAreTold) {
  void* a = local("account");
  struct row {
    // Kind 1 is the null date, 2 the far future and 0 an ordinary date. The null date needs its
    // exact day with 0 ticks, so 5 ticks on that day make it ordinary. The far future begins at
    // its day and takes in what follows, whatever the ticks.
    long day, ticks, kind;
  } rows[] = {{CPI_NULL_DATE_DAY, 0, 1},
              {CPI_NULL_DATE_DAY, 5, 0},
              {CPI_FAR_FUTURE_DAY - 1, 0, 0},
              {CPI_FAR_FUTURE_DAY, 0, 2},
              {CPI_FAR_FUTURE_DAY + 9, 7, 2},
              {46000, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.day);
    set_clock(a, r.day, r.ticks);
    // Starting at 9, a value no answer uses, shows that both outputs are written.
    long is_date = 9, kind = 9;
    EXPECT_EQ(cpi_obj_check_minmax_date(a, "opened", 0, &is_date, &kind), 0);
    EXPECT_EQ(is_date, 1);
    EXPECT_EQ(kind, r.kind);
  }
  long is_date = 9, kind = 9;
  // A field that is not a date is no error: both answers are 0.
  EXPECT_EQ(cpi_obj_check_minmax_date(a, "name", 0, &is_date, &kind), 0);
  EXPECT_EQ(is_date, 0);
  EXPECT_EQ(kind, 0);
}

TEST_F(cpi_obj_test, UpdateRefusesAnObjectNeverSavedUnlessAsked) {
  long s = state();
  void* fresh = local("account");
  // The object has no number yet, so there is no stored row to update.
  EXPECT_EQ(cpi_obj_update(s, fresh, 0), CPI_ALRT_NOT_PERMANENT);
  void* a = stored_account(5, "north");
  ASSERT_EQ(cpi_obj_update(s, a, 0), 0);
  // Changed after the update call: the state holds the object itself, so the commit still picks up
  // the new name.
  ASSERT_EQ(cpi_obj_set_field(a, "name", "south", 0), 0);
  ASSERT_EQ(cpi_state_commit(s), 0) << alert_texts();
  EXPECT_EQ(adp_mem::field_text({ACCOUNT, 5, 0}, F_NAME), "south");
  long found = 0;
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(s, a, 0, &found), 0);
  EXPECT_EQ(found, 1);
  cpi_ty_objid id = objid(ACCOUNT, 5);
  void* held = nullptr;
  EXPECT_EQ(cpi_obj_find_byid(s, &id, 0, &held), 0);
  // The state gives back the very handle it was given, not a second object for the same row.
  EXPECT_EQ(held, a);
  // Removing takes the object out of the state without freeing it; it is still in locals_ and is
  // freed in TearDown.
  EXPECT_EQ(cpi_obj_remove(s, a), 0);
  EXPECT_EQ(cpi_obj_find_obj_hdl_in_state(s, a, 0, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

TEST_F(cpi_obj_test, DeleteGoesByItsFlags) {
  seed(ACCOUNT, 1, "a");
  seed(ACCOUNT, 2, "b");
  seed(ACCOUNT, 3, "c");
  seed(ACCOUNT, 4, "d");
  long s = state();
  void* unsaved = nullptr;
  ASSERT_EQ(cpi_obj_create(s, "account", 0, &unsaved), 0);
  EXPECT_EQ(cpi_obj_delete(s, unsaved, 0), CPI_ALRT_DELETE_UNSAVED);
  EXPECT_EQ(top_text(), "A record with objid = 0 cannot be deleted (it must have a valid objid).\n");
  // The flag decides when the row goes and whether the handle stays. 0 and 1 delete at once and
  // take the handle out of the state, 2 waits for the commit, and 3 deletes at once but keeps the
  // handle. These handles are not put in locals_, because each is added to the state.
  void* kept = read(ACCOUNT, 3);
  // Without a state the call is refused, and row 3 is still there for the delete below.
  EXPECT_EQ(cpi_obj_delete(0, kept, 3), CPI_ALRT_BAD_PARAM);
  ASSERT_EQ(cpi_obj_add(s, kept, 0), 0);
  ASSERT_EQ(cpi_obj_delete(s, kept, 3), 0);
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 3, 0}));
  // The kept handle can still be read after its row is gone, number included.
  EXPECT_EQ(number_of(cpi_obj_of(kept)), 3);
  void* later = read(ACCOUNT, 2);
  ASSERT_EQ(cpi_obj_add(s, later, 0), 0);
  ASSERT_EQ(cpi_obj_delete(s, later, 2), 0);
  // The row has to outlast the call; it goes with the commit further down.
  EXPECT_TRUE(adp_mem::has_row({ACCOUNT, 2, 0}));
  void* now = read(ACCOUNT, 1);
  ASSERT_EQ(cpi_obj_add(s, now, 0), 0);
  ASSERT_EQ(cpi_obj_delete(s, now, 0), 0);
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 1, 0}));
  void* forced = read(ACCOUNT, 4);
  ASSERT_EQ(cpi_obj_add(s, forced, 0), 0);
  ASSERT_EQ(cpi_obj_delete(s, forced, 1), 0);
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 4, 0}));
  long n = 0;
  EXPECT_EQ(cpi_state_count(s, "account", &n), 0);
  EXPECT_EQ(n, 3);  // the new one, the kept handle and the one deleted at commit
  ASSERT_EQ(cpi_state_commit(s), 0) << alert_texts();
  EXPECT_FALSE(adp_mem::has_row({ACCOUNT, 2, 0}));
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

TEST_F(cpi_obj_test, CopyIdAndExistence) {
  void* a = stored_account(6, "west");
  void* copy = nullptr;
  EXPECT_EQ(cpi_obj_copy(a, nullptr, 0), CPI_ALRT_BAD_PARAMS);
  ASSERT_EQ(cpi_obj_copy(a, &copy, 1), 0);
  // The copy belongs to the caller, so it is freed with the other local objects.
  locals_.push_back(copy);
  EXPECT_EQ(name_of(cpi_obj_of(copy)), "west");
  cpi_ty_objid id{9, 9, 9};
  long saved = 9, number = 9;
  const char* type_name = nullptr;
  ASSERT_EQ(cpi_obj_id(copy, &id, &saved, &type_name, &number), 0);
  // A copy takes over the field values but not the identity: number 0 and not saved, until it is
  // stored in its own right.
  EXPECT_EQ(id.id_number, 0);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(number, 0);
  EXPECT_STREQ(type_name, "account");
  ASSERT_EQ(cpi_obj_id(a, &id, &saved, &type_name, &number), 0);
  // The type word can carry more than the type, so it is masked before the comparison.
  EXPECT_EQ(id.type_word & CPI_OBJID_TYPE_MASK, ACCOUNT);
  EXPECT_EQ(id.id_number, 6);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(number, 6);
  EXPECT_EQ(cpi_obj_id(nullptr, &id, &saved, nullptr, nullptr), CPI_ALRT_BAD_PARAM);
  // Even a refused call clears the id, so a caller cannot go on with the number read before.
  EXPECT_EQ(id.id_number, 0);
  long exists = 9;
  EXPECT_EQ(cpi_obj_exists(copy, 0, &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(cpi_obj_exists(a, 0, &exists), 0);
  EXPECT_EQ(exists, 1);
  // Deleted behind the interface: the handle still has number 6, so the answer 0 shows that the
  // store is asked each time.
  adp_mem::obj_delete({ACCOUNT, 6, 0});
  EXPECT_EQ(cpi_obj_exists(a, 0, &exists), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(cpi_obj_exists(a, 0, nullptr), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '3', 'exists' is invalid.\n");
}

TEST_F(cpi_obj_test, TypesFieldsAndLengthsByName) {
  void* a = local("account");
  long n = 0;
  EXPECT_EQ(cpi_obj_num_fields(a, 0, &n), 0);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(cpi_obj_num_fields(a, 0, nullptr), CPI_ALRT_BAD_PARAM);
  EXPECT_STREQ(cpi_obj_typename(ACCOUNT), "account");
  // For a number that is no object type the name of the plain value type is given.
  EXPECT_STREQ(cpi_obj_typename(512), cmn_typ_name(512));
  // A type the schema does not know clears nothing: the refusal before stays.
  EXPECT_EQ(top_code(), CPI_ALRT_BAD_PARAM);
  // Field names are found whatever their case.
  const char* names[] = {"NAME", "Balance"};
  long ids[2] = {}, types[2] = {};
  EXPECT_EQ(cpi_obj_get_field_ids(ACCOUNT, 2, names, ids, types), 0);
  EXPECT_EQ(ids[0], F_NAME);
  EXPECT_EQ(ids[1], F_BALANCE);
  EXPECT_EQ(types[1], CPI_FT_DECIMAL);
  const char* wrong[] = {"name", "colour"};
  // One unknown name fails the call, and the alert names that field and the type.
  EXPECT_EQ(cpi_obj_get_field_ids(ACCOUNT, 2, wrong, ids, nullptr), CPI_ALRT_NO_FIELD);
  EXPECT_EQ(top_text(), "Field name 'colour' does not exist for object type 'account'.\n");
  long length = 0;
  EXPECT_EQ(cpi_obj_get_field_length("account", "name", &length), 0);
  EXPECT_EQ(length, 30);
}

TEST_F(cpi_obj_test, DirtyFieldsBecomeConditions) {
  void* a = local("account");
  long dirty = 9;
  // Null and the empty name both ask about the object as a whole; a name asks about that field
  // alone.
  EXPECT_EQ(cpi_obj_check_dirty(a, nullptr, &dirty), 0);
  EXPECT_EQ(dirty, 0);
  long size = 3;
  ASSERT_EQ(cpi_obj_set_field(a, "name", "no", 0), 0);
  ASSERT_EQ(cpi_obj_set_field(a, "size", &size, 0), 0);
  EXPECT_EQ(cpi_obj_check_dirty(a, "Name", &dirty), 0);
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(cpi_obj_check_dirty(a, "balance", &dirty), 0);
  EXPECT_EQ(dirty, 0);
  EXPECT_EQ(cpi_obj_check_dirty(a, "", &dirty), 0);
  EXPECT_EQ(dirty, 1);
  utl_ty_col* conds = nullptr;
  ASSERT_EQ(utl_col_make("t", OST_TY_COND, 4, 4, 0, 0, &conds), 0);
  // No object means no conditions: the call answers 0 and adds nothing.
  EXPECT_EQ(cpi_obj_to_conds(nullptr, conds, 0), 0);
  ASSERT_EQ(cpi_obj_to_conds(a, conds, 0), 0);
  long n = 0;
  utl_col_num(conds, &n);
  // Only the two fields that were set become conditions; the untouched ones are left out.
  ASSERT_EQ(n, 2);
  void* e = nullptr;
  utl_col_ith(conds, 0, &e);
  // A condition is read here as a row of long words: field, operator, value.
  const long* c = static_cast<const long*>(e);
  EXPECT_EQ(c[0], F_NAME);
  // A text asks for a beginning, so "no" would also find "north", while a number asks for
  // equality.
  EXPECT_EQ(c[1], CPI_OP_STARTS_WITH);
  // For a text the value word is a pointer; for a number it is the value itself, as c[2] below
  // shows.
  EXPECT_STREQ(reinterpret_cast<const char*>(c[2]), "no");
  utl_col_ith(conds, 1, &e);
  c = static_cast<const long*>(e);
  EXPECT_EQ(c[0], F_SIZE);
  EXPECT_EQ(c[1], CPI_OP_EQUAL);
  EXPECT_EQ(c[2], 3);
  utl_col_free("t", conds);
}

// A collection of field names.
utl_ty_col* name_list(std::initializer_list<const char*> names) {
  utl_ty_col* col = nullptr;
  EXPECT_EQ(utl_col_make("t", 516, 4, 4, 0, 0, &col), 0);
  // The text itself is handed to the push, not the address of a pointer as for collections of
  // objects.
  for (const char* n : names) EXPECT_EQ(utl_col_push(col, n, nullptr), 0);
  return col;
}

TEST_F(cpi_obj_test, TransformCopiesByNamePairsAndRefusesALongerTargetList) {
  void* a = stored_account(4, "ann");
  void* s = local("scratch");
  utl_ty_col* from = name_list({"name", "size"});
  utl_ty_col* too_many = name_list({"name", "rank", "synced"});
  // Three targets for two sources: refused before the first pair is copied, as the empty name
  // below proves.
  EXPECT_EQ(cpi_obj_transform(a, from, s, too_many), CPI_ALRT_BAD_PARAMS);
  EXPECT_EQ(name_of(cpi_obj_of(s)), "");
  utl_ty_col* to = name_list({"NAME", "rank"});
  ASSERT_EQ(cpi_obj_transform(a, from, s, to), 0) << alert_texts();
  EXPECT_EQ(name_of(cpi_obj_of(s)), "ann");
  // Size 40 of account 4 lands in rank: fields are paired by position in the lists, so their names
  // may differ.
  EXPECT_EQ(long_of(cpi_obj_of(s), F_RANK), 40);
  for (utl_ty_col* c : {from, too_many, to}) utl_col_free("t", c);
}

class cpi_path_test : public cpi_obj_test {
 protected:
  // The path value's text and found flag; the text is freed here.
  long path_value(void* root, const char* path, std::string* text, long* found) {
    // Stays null when the call makes no text, in which case there is nothing to copy or free.
    void* out = nullptr;
    long st = cpi_obj_get_path_value(root, path, '[', ']', &out, found);
    if (out) {
      *text = utl_estr_get(static_cast<utl_ty_estr*>(out));
      utl_estr_free("t", static_cast<utl_ty_estr*>(out));
    }
    return st;
  }
};

TEST_F(cpi_path_test, PathValuesComeFromTheObjectOrItsRelatives) {
  void* a = stored_account(2, "north");
  seed(CONTACT, 8, "ann");
  seed(CONTACT, 9, "bob");
  // Both contacts point at account 2, so the relation gives one object from the contact's side and
  // two from the account's.
  seed_fk(8, 2);
  seed_fk(9, 2);
  void* c = read(CONTACT, 8);
  locals_.push_back(c);
  // The marks go round the whole answer and not round each value: two contacts give "[annbob]". An
  // unknown field or relation is no failure; found is 0 and the text is left at the opening mark.
  struct row {
    void* root;
    const char* path;
    std::string text;
    long found;
  } rows[] = {
      {a, "[name]", "[north]", 1},
      {a, "size", "[20]", 1},
      {c, "contact2account:name", "[north]", 1},
      {a, "account2contact:name", "[annbob]", 1},
      {a, "colour", "[", 0},
      {a, "nowhere:name", "[", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    std::string text;
    long found = 9;
    EXPECT_EQ(path_value(r.root, r.path, &text, &found), 0);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ(found, r.found);
  }
  // The paths that led nowhere must leave no alert either.
  EXPECT_EQ(top_code(), 0);
}

TEST_F(cpi_path_test, PathArgumentsAreCheckedInOrder) {
  void* a = local("account");
  void* out = nullptr;
  long found = 0;
  EXPECT_EQ(cpi_obj_get_path_value(nullptr, "name", '[', ']', &out, &found), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '1', 'root_obj_hdl' is invalid.\n");
  EXPECT_EQ(cpi_obj_get_path_value(a, "", '[', ']', &out, &found), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '2', 'path' is invalid.\n");
  EXPECT_EQ(cpi_obj_get_path_value(a, "name", '[', ']', nullptr, &found), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '5', 'value' is invalid.\n");
  // Each call before this one has a single bad argument. Here the output is good and found is
  // missing, yet out stays null: the check comes before any text is made.
  EXPECT_EQ(cpi_obj_get_path_value(a, "name", '[', ']', &out, nullptr), CPI_ALRT_BAD_PARAM);
  EXPECT_EQ(top_text(), "Parameter number '6', 'found' is invalid.\n");
  EXPECT_EQ(out, nullptr);
}

}  // namespace

namespace {

TEST_F(cpi_obj_test, OpenEndedDateTextsAndTheFlagsLowByte) {
  void* a = local("account");
  // "*" stands for the far future (kind 2) and "?" for the null date (kind 1). The flag counts by
  // its low byte: 257 is 0x101 and acts as 1. An ordinary date text is converted as usual.
  struct row {
    const char* text;
    long flag;
    long kind;
  } rows[] = {{"*", 1, 2}, {"?", 257, 1}, {"*", 0, 2}, {"05/06/2020 00:00:00", 1, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_EQ(cpi_obj_set_field_inf(a, "opened", r.text, 0, r.flag), 0) << alert_texts();
    long is_date = 0, kind = 9;
    EXPECT_EQ(cpi_obj_check_minmax_date(a, "opened", 0, &is_date, &kind), 0);
    EXPECT_EQ(kind, r.kind);
  }
  long size = 12;
  // For a field that is not a date the value is taken as in the plain set call.
  EXPECT_EQ(cpi_obj_set_field_inf(a, "size", &size, 0, 1), 0);
  EXPECT_EQ(long_of(cpi_obj_of(a), F_SIZE), 12);
  void* block = nullptr;
  ASSERT_EQ(cpi_obj_allocate(a, 10, &block), 0);
  std::memset(block, 'x', 11);
  // Every block is aligned for any value, whatever was taken before it.
  for (long n : {1L, 2L, 7L, 0L}) {
    ASSERT_EQ(cpi_obj_allocate(a, n, &block), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(cmn_ty_decimal), 0u) << n;
  }
}

// The level's names in order.
std::string level_names(cpi_ty_qry_result* r) {
  long n = 0;
  void** objects = nullptr;
  EXPECT_EQ(cpi_qry_get_result(r, 0, 0, &n, &objects), 0);
  std::string all;
  for (long i = 0; i < n; ++i) {
    const char* name = nullptr;
    cpi_obj_get_field(objects[i], "name", 0, &name, nullptr);
    // Each name is followed by a blank, so a level with the one object "new" reads "new " and an
    // empty level reads "".
    all += std::string(name ? name : "?") + " ";
  }
  return all;
}

TEST_F(cpi_obj_test, RelatedObjectsAsTheStateHoldsThemComeAsOneLevel) {
  seed(ACCOUNT, 1, "north");
  seed(CONTACT, 10, "ann");
  seed_fk(10, 1);
  long s = state();
  void *fresh_account = nullptr, *fresh = nullptr;
  ASSERT_EQ(cpi_obj_create(s, "account", 0, &fresh_account), 0);
  ASSERT_EQ(cpi_obj_create(s, "contact", 0, &fresh), 0);
  ASSERT_EQ(cpi_obj_set_field(fresh, "name", "new", 0), 0);
  // Neither object has a row yet, so the relation can be found only in the state.
  ASSERT_EQ(cpi_rel_objs(s, fresh_account, fresh, "account2contact", 1), 0);
  cpi_ty_qry_result* r = nullptr;
  ASSERT_EQ(cpi_obj_find_related_in_state(s, fresh_account, "account2contact", 0, &r), 0) << alert_texts();
  EXPECT_EQ(level_names(r), "new ");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  // A stored object's relations come from the state's relation cache only.
  void* stored = read(ACCOUNT, 1);
  ASSERT_EQ(cpi_obj_add(s, stored, 0), 0);
  ASSERT_EQ(cpi_obj_find_related_in_state(s, stored, "account2contact", 0, &r), 0) << alert_texts();
  // The store does relate ann to north, but that relation was never brought into the state, so the
  // level is empty and no error is raised.
  EXPECT_EQ(level_names(r), "");
  // Freed before r is used again. The result does not own the objects it lists: they are still
  // counted in the state at the end.
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  // An unknown relation is an error, unlike a known one with nothing in it.
  long st = cpi_obj_find_related_in_state(s, stored, "account2nothing", 0, &r);
  EXPECT_NE(st, 0);
  EXPECT_EQ(top_code(), st);
  // A local object not in the state is freed; the state's own are kept.
  void* loose = nullptr;
  // Not noted in locals_, because the call below frees it and TearDown would do so again.
  ASSERT_EQ(cpi_obj_make("tag", 0, &loose), 0);
  EXPECT_EQ(cpi_obj_free_not_in_state(s, loose), 0);
  EXPECT_EQ(cpi_obj_free_not_in_state(s, fresh), 0);
  EXPECT_EQ(cpi_obj_free_not_in_state(s, nullptr), 0);
  long held = 0;
  EXPECT_EQ(cpi_state_count(s, nullptr, &held), 0);
  // The new account, the new contact and the stored account; neither the frees nor the searches
  // changed what the state holds.
  EXPECT_EQ(held, 3);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

// A freed object's handle is not given out again soon after: every call that takes
// an object refuses it as not valid, without reading it, and the objects
// made after it (any of which memory coming back could have placed there)
// keep their values.
TEST_F(cpi_obj_test, AFreedObjectIsRefusedByEveryCallWhateverIsMadeAfterIt) {
  long s = state();
  void* gone = nullptr;
  ASSERT_EQ(cpi_obj_make("account", 0, &gone), 0);
  ASSERT_EQ(cpi_obj_free(gone), 0);
  std::vector<void*> later;
  // Objects of the same type as the freed one are the likeliest to be placed in its memory, should
  // that be given out again.
  for (int i = 0; i < 4; ++i) {
    void* o = local("account");
    ASSERT_EQ(cpi_obj_set_field(o, "name", "later", 0), 0);
    later.push_back(o);
  }
  void* held = nullptr;
  ASSERT_EQ(cpi_obj_create(s, "account", 0, &held), 0);
  later.push_back(held);
  for (void* o : later) EXPECT_NE(o, gone);
  utl_ty_col* conds = nullptr;
  ASSERT_EQ(utl_col_make("t", OST_TY_COND, 4, 4, 0, 0, &conds), 0);
  // Serves as input to the set call and as output of the get call; still 5 afterwards, it shows
  // that the refused read wrote nothing.
  long size = 5, found = 0;
  void* out = nullptr;
  cpi_ty_objid id{};
  // The calls that take two objects get a good one beside the freed one, so the refusal can only
  // be due to the latter.
  const struct row {
    const char* what;
    std::function<long()> call;
  } rows[] = {
      {"free", [&] { return cpi_obj_free(gone); }},
      {"free not in state", [&] { return cpi_obj_free_not_in_state(s, gone); }},
      {"add", [&] { return cpi_obj_add(s, gone, 0); }},
      {"set", [&] { return cpi_obj_set_field(gone, "size", &size, 0); }},
      {"get", [&] { return cpi_obj_get_field(gone, "size", 0, &size, nullptr); }},
      {"id", [&] { return cpi_obj_id(gone, &id, nullptr, nullptr, nullptr); }},
      {"copy", [&] { return cpi_obj_copy(gone, &out, 0); }},
      {"transform from", [&] { return cpi_obj_transform(gone, nullptr, held, nullptr); }},
      {"transform to", [&] { return cpi_obj_transform(held, nullptr, gone, nullptr); }},
      {"conditions", [&] { return cpi_obj_to_conds(gone, conds, 0); }},
      {"in state", [&] { return cpi_obj_find_obj_hdl_in_state(s, gone, 0, &found); }},
      {"relate", [&] { return cpi_rel_objs(s, held, gone, "account2contact", 1); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.call(), CPI_ALRT_BAD_OBJECT);
    EXPECT_EQ(top_code(), CPI_ALRT_BAD_OBJECT);
    // Each row must raise its own alert, not find the one left by the row before.
    cmn_alrt_clear(nullptr);
  }
  EXPECT_EQ(size, 5);
  EXPECT_EQ(out, nullptr);
  long n = 0;
  utl_col_num(conds, &n);
  EXPECT_EQ(n, 0);
  utl_col_free("t", conds);
  for (void* o : later) {
    const char* name = nullptr;
    // The state's object was never given a name, so it has none to compare.
    if (o == held) continue;
    ASSERT_EQ(cpi_obj_get_field(o, "name", 0, &name, nullptr), 0);
    EXPECT_STREQ(name, "later");
  }
  long count = 0;
  EXPECT_EQ(cpi_state_count(s, nullptr, &count), 0);
  // Only the object created in the state: the refused add did not bring the freed handle in.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cpi_state_rollback(s), 0);
}

TEST_F(cpi_obj_test, DumpPrintsTheObjectWithItsFields) {
  void* a = local("account");
  ASSERT_EQ(cpi_obj_set_field(a, "name", "harbour", 0), 0);
  // The dump goes to a memory stream, so its text can be searched without a file.
  std::string text = written([&](FILE* f) { EXPECT_EQ(cpi_obj_dump(a, f), 0); });
  EXPECT_NE(text.find("harbour"), std::string::npos) << text;
  EXPECT_EQ(cpi_obj_dump(nullptr, stdout), CPI_ALRT_BAD_PARAM);
}

}  // namespace
