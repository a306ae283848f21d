// Coded fields read as words: activity codes, condition codes, location
// types, through the conversions and the registry's methods.
#include <cstring>
#include <initializer_list>
#include <string>

#include "adpdouble/adp_double_store.h"
#include "client/client_fixture.h"
#include "client/oab/oab_fld.h"
#include "client/oab/oab_msg.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/cmn/cmn_typ.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

using get_proc = long (*)(void*, long*, long, void*, long*);
using set_proc = long (*)(void*, long*, void*);
using convert_proc = long (*)(long, long, void*, long, void*, long, long*);

// These index the eight-entry table that cmn_typ_access_methods fills. method() returns an untyped
// procedure, so a test must pair each slot with its own signature: kGet with get_proc, kSet with
// set_proc, kConvert with convert_proc.
constexpr long kGet = 0;
constexpr long kSet = 1;
constexpr long kConvert = 5;

// Fixture for the coded field types. The helpers fetch a type's procedure from the registry and
// call it the way the registry's users do, with a spec array naming the other side's type.
class oab_fld_test : public client_test {
 protected:
  void SetUp() override {
    client_test::SetUp();
    // Asserted here because a fatal failure in SetUp makes googletest skip the test body, so no
    // test goes on to look up a type that failed to register.
    ASSERT_EQ(oab_fld_init(), 0);
  }
  // The table starts zeroed, so a slot the registry leaves alone reads as null. Only the EXPECT
  // forms can be used, since ASSERT needs a void function; a missing procedure is therefore
  // reported and still returned, and the caller's next call would crash. The slot must be 0 to 7.
  static cmn_ty_method_proc method(long type, long which) {
    cmn_ty_method_proc out[8] = {};
    EXPECT_EQ(cmn_typ_access_methods(type, out), 0);
    EXPECT_NE(out[which], nullptr) << type << " " << which;
    return out[which];
  }
  // Looks at the top alert without clearing it; the caller clears the stack once it has compared
  // the code.
  static long top_code() {
    long code = 0;
    const char* text = nullptr;
    cmn_alrt_top(nullptr, &code, &text);
    return code;
  }
  // One value given to the type's set method: its source type, the text or
  // number, and the status and code it must leave.
  struct set_row {
    // Goes into word 3 of the spec, which tells the set method how to read the value.
    long source_type;
    // When not null this is the value given and number is ignored; a null text selects number.
    const char* text;
    long number;
    long status;
    // What the code cell holds afterwards. A refused value must leave -1 there, not the earlier
    // content.
    long stored;
  };
  // Runs each row through the type's set method and compares status, stored cell and top alert. A
  // row with a nonzero status must also have pushed an alert carrying that same status.
  static void check_sets(long type, std::initializer_list<set_row> rows) {
    auto set = cmn_typ_proc_as<set_proc>(method(type, kSet));
    for (const set_row& r : rows) {
      SCOPED_TRACE(r.source_type);
      // 77 is no expected result in any row, so a set method that returns without writing the cell
      // fails the comparison.
      long stored = 77;
      long spec[CMN_SPEC_WORDS] = {0, type, 0, r.source_type, 0, 0};
      // The set method takes the address of the value. For text that is a pointer to a char
      // pointer, so the row's fields are copied into locals whose addresses can be passed.
      const char* text = r.text;
      long number = r.number;
      void* value = r.text != nullptr ? static_cast<void*>(&text) : static_cast<void*>(&number);
      EXPECT_EQ(set(&stored, spec, value), r.status);
      EXPECT_EQ(stored, r.stored);
      if (r.status != 0) {
        EXPECT_EQ(top_code(), r.status);
      }
      // Cleared for each row, or the alert of one refused value could satisfy the check of the
      // next.
      cmn_alrt_clear(nullptr);
    }
  }
  // The text the type's get method gives for a code, with the buffer size.
  static std::string get_text(long type, long code, long size, long* allocated, long* status) {
    // The buffer holds 128 bytes whatever size the caller names; size is only what the method is
    // told, so it must not exceed 128. The initial word shows up in the result if the method
    // writes nothing.
    char buf[128] = "unchanged";
    // The method receives the address of this pointer and may aim it at a buffer of its own, which
    // is why the text is read through slot and not through buf.
    void* slot = buf;
    long spec[CMN_SPEC_WORDS] = {0, type, 0, CMN_TYP_CHAR_P, 0, 0};
    *status = cmn_typ_proc_as<get_proc>(method(type, kGet))(&code, spec, size, &slot, allocated);
    // Copied out first, because the next line may release the memory slot points to.
    std::string out = static_cast<char*>(slot);
    // Exactly 1 means the method made the buffer and the caller must free it. Callers start the
    // flag at -1, so a flag that was never written does not free the local array.
    if (*allocated == 1) cmn_typ_dealloc("t", slot);
    return out;
  }
};

TEST_F(oab_fld_test, ActivityCodesBothWays) {
  const struct {
    long code;
    const char* name;
  } rows[] = {{200, "Case Close"}, {0, "Null"}, {9500, "Upgrade"}, {20300, "Roamer Conflict"}, {13800, "Contract Closed"}};
  for (const auto& r : rows) {
    const char* text = nullptr;
    ASSERT_EQ(oab_fld_actcode_to_str(r.code, &text), 0) << r.code;
    EXPECT_STREQ(text, r.name);
    // A start value that is no activity code, so a lookup that reports success without storing
    // anything is caught.
    long code = -5;
    ASSERT_EQ(oab_fld_str_to_actcode(r.name, &code), 0);
    if (r.code != 13800) {
      EXPECT_EQ(code, r.code);  // 13800 and 13500 share a name: the first row wins
    }
  }
  long code = -5;
  // Names match by exact case: "Case Close" is 200, while "case close" is refused.
  EXPECT_EQ(oab_fld_str_to_actcode("case close", &code), OAB_ACT_NAME);
  EXPECT_EQ(core_top_alert_text(), "Unknown activity code name case close.\n");
  cmn_alrt_clear(nullptr);
  // Starts non-empty to prove that a failed lookup sets the text to "" and does not leave the old
  // pointer behind.
  const char* text = "x";
  EXPECT_EQ(oab_fld_actcode_to_str(150, &text), OAB_ACT_UNKNOWN);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(core_top_alert_text(), "Unrecognized activity code 150.\n");
  cmn_alrt_clear(nullptr);
}

TEST_F(oab_fld_test, TheGetMethodMakesABufferWhenTheCallersIsShort) {
  // The limit is a fixed 64 bytes, not the length of the word: "Case Close" needs only 11 with its
  // terminator, yet a buffer of 63 is passed over for an allocated one and 64 is used as it is.
  const struct {
    long size;
    long allocated;
  } rows[] = {{10, 1}, {63, 1}, {64, 0}, {128, 0}};
  for (const auto& r : rows) {
    long allocated = -1;
    long status = -1;
    EXPECT_EQ(get_text(OAB_FLD_ACTCODE, 200, r.size, &allocated, &status), "Case Close");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(allocated, r.allocated) << r.size;
  }
  long allocated = -1;
  long status = -1;
  // 256 | 1 is 257, two conditions at once. Their words are joined with no separator, "New" for 1
  // and then "Temporarily Opened" for 256.
  EXPECT_EQ(get_text(OAB_FLD_CONDCODE, 256 | 1, 10, &allocated, &status), "NewTemporarily Opened");
  EXPECT_EQ(allocated, 1);
  long code = 200;
  long value = 0;
  long* slot = &value;
  // Word 3 now asks for a float, a target the get method refuses with its own status instead of
  // writing a number.
  long spec[CMN_SPEC_WORDS] = {0, OAB_FLD_ACTCODE, 0, CMN_TYP_FLOAT, 0, 0};
  EXPECT_EQ(cmn_typ_proc_as<get_proc>(method(OAB_FLD_ACTCODE, kGet))(&code, spec, 8, &slot, &allocated),
            OAB_ACT_TO);
  cmn_alrt_clear(nullptr);
}

TEST_F(oab_fld_test, TheSetMethodStoresTheCodeOrMinusOne) {
  // A number is stored as given, while text goes through the exact-case name lookup. The float row
  // carries no text, so check_sets passes the address of its number; the source type alone gets it
  // refused.
  check_sets(OAB_FLD_ACTCODE, {{CMN_TYP_CHAR_P, "Case Close", 0, 0, 200},
                               {CMN_TYP_LONG, nullptr, 4500, 0, 4500},
                               {CMN_TYP_CHAR_P, "CASE CLOSE", 0, OAB_ACT_NAME, -1},
                               {CMN_TYP_FLOAT, nullptr, 0, OAB_ACT_FROM, -1}});
}

TEST_F(oab_fld_test, ConditionCodesBothWays) {
  const struct {
    long code;
    const char* text;
  } rows[] = {{2, "Open"}, {1 | 4, "NewClosed"}, {512, "Returned"}, {0, ""}, {128 | 32, "ForwardedNo Link"}};
  // A condition code is a set of bits: 1 | 4 is 5 and reads "NewClosed", 128 | 32 is 160 and reads
  // "ForwardedNo Link". Zero has no bits set and gives empty text with status 0, not an error.
  for (const auto& r : rows) {
    std::string text;
    ASSERT_EQ(oab_fld_condcode_to_str(r.code, &text), 0) << r.code;
    EXPECT_EQ(text, r.text);
  }
  // A round trip for each single name, so no bit values are repeated here. The code starts at 0,
  // which reads back as "", so a lookup that stored nothing would fail the final comparison.
  for (const char* name : {"New", "Open", "Closed", "Dispatched", "Rejected", "Forwarded", "No Link",
                           "Temporarily Opened", "Returned"}) {
    long code = 0;
    ASSERT_EQ(oab_fld_str_to_condcode(name, &code), 0) << name;
    std::string back;
    ASSERT_EQ(oab_fld_condcode_to_str(code, &back), 0);
    EXPECT_EQ(back, name);
  }
  std::string text;
  // One unknown bit refuses the whole value: 64 | 1 is 65, and although 1 alone reads "New", the
  // call fails and the alert names the full number.
  EXPECT_EQ(oab_fld_condcode_to_str(64 | 1, &text), OAB_COND_NUM);
  EXPECT_EQ(core_top_alert_text(), "Unknown condition code number 65.\n");
  long code = 0;
  EXPECT_EQ(oab_fld_str_to_condcode("open", &code), OAB_COND_NAME);
  cmn_alrt_clear(nullptr);
}

TEST_F(oab_fld_test, LocationTypesConvert) {
  auto convert = cmn_typ_proc_as<convert_proc>(method(OAB_FLD_LOC_TYPE, kConvert));
  // Converting to text does not fail on a strange number: 7 and -1 both read "UNKN", the same word
  // as 0, and the status stays 0.
  const struct {
    long value;
    const char* name;
  } to_text[] = {{0, "UNKN"}, {3, "RSEL"}, {4, "INDV"}, {7, "UNKN"}, {-1, "UNKN"}};
  for (const auto& r : to_text) {
    char buf[64] = "";
    void* slot = buf;
    long allocated = -1;
    long value = r.value;
    ASSERT_EQ(convert(OAB_FLD_LOC_TYPE, CMN_TYP_LONG, &value, CMN_TYP_CHAR_P, &slot, sizeof buf, &allocated), 0);
    EXPECT_STREQ(static_cast<char*>(slot), r.name) << r.value;
  }
  // Unlike activity names, an unknown or wrongly cased location name is no error; "rsel" and
  // "nowhere" both give 0 with status 0.
  const struct {
    const char* name;
    long value;
  } to_long[] = {{"RSEL", 3}, {"CUST", 1}, {"rsel", 0}, {"nowhere", 0}};
  for (const auto& r : to_long) {
    // -9 tells a 0 that was written from a cell that was never touched.
    long out = -9;
    void* slot = &out;
    long allocated = -1;
    const char* text = r.name;
    ASSERT_EQ(convert(OAB_FLD_LOC_TYPE, CMN_TYP_CHAR_P, &text, CMN_TYP_LONG, &slot, sizeof out, &allocated), 0);
    EXPECT_EQ(out, r.value) << r.name;
  }
}

TEST_F(oab_fld_test, TheCodeConvertRefusesOtherPairs) {
  auto convert = cmn_typ_proc_as<convert_proc>(method(OAB_FLD_ACTCODE, kConvert));
  long out = 0;
  void* slot = &out;
  long allocated = 0;
  const char* text = "Dispatch";
  // The size given is 2, too small for a long, so the method has to allocate its own and repoint
  // slot. The result is read through slot, since out is not where it lands.
  ASSERT_EQ(convert(OAB_FLD_ACTCODE, CMN_TYP_CHAR_P, &text, CMN_TYP_LONG, &slot, 2, &allocated), 0);
  EXPECT_EQ(allocated, 1);  // a short buffer is replaced
  EXPECT_EQ(*static_cast<long*>(slot), 900);
  cmn_typ_dealloc("t", slot);
  double d = 0;
  EXPECT_EQ(convert(OAB_FLD_ACTCODE, CMN_TYP_DOUBLE, &d, CMN_TYP_LONG, &slot, 8, &allocated), OAB_NO_CONVERT);
  // The numbers in the text are, in order, the source type, the destination type and the type
  // whose convert method was called.
  EXPECT_EQ(core_top_alert_text(),
            "Cannot convert from source type 613 to destination type 512 for conversion type 619.\n");
  cmn_alrt_clear(nullptr);
}

TEST_F(oab_fld_test, ConditionCodesAreSetFromTheirNamesAndBothCodeTypesGiveTheirAddress) {
  // Same contract as for activity codes: text by exact name, a number as given, and -1 in the cell
  // after a refusal. check_sets also requires the top alert to carry the status of each refused
  // row.
  check_sets(OAB_FLD_CONDCODE, {{CMN_TYP_CHAR_P, "Open", 0, 0, 2},
                                 {CMN_TYP_LONG, nullptr, 256, 0, 256},
                                 {CMN_TYP_CHAR_P, "open", 0, 0xE00013, -1},
                                 {CMN_TYP_FLOAT, nullptr, 0, 0xE00015, -1}});
  using gaddr_proc = long (*)(void*, void*, void**, long*);
  constexpr long kAddress = 2;
  for (long type : {OAB_FLD_ACTCODE, OAB_FLD_CONDCODE}) {
    long cell = 200;
    void* address = nullptr;
    // Here the spec is output. It starts zeroed so that the checks below show the method filled in
    // both words.
    long spec[CMN_SPEC_WORDS] = {};
    EXPECT_EQ(cmn_typ_proc_as<gaddr_proc>(method(type, kAddress))(&cell, nullptr, &address, spec), 0);
    // The address is that of the caller's own cell, not of a copy, so writing through it changes
    // the code itself.
    EXPECT_EQ(address, &cell);
    EXPECT_EQ(spec[CMN_SPEC_ADDR1], 1);
    EXPECT_EQ(spec[CMN_SPEC_ADDR2], type);
  }
}

// The site (88) and contact-role (289) views: their status fields, and the
// site's location type, read as words; any other field as it is stored.
class oab_fld_view_test : public oab_fld_test {
 protected:
  void define_dictionary() override {
    // The base dictionary comes first; the two views are added to it.
    oab_fld_test::define_dictionary();
    auto& s = adp_store::st();
    s.types.push_back({OAB_FLD_SITE_VIEW, 2, "site_view"});
    s.types.push_back({OAB_FLD_ROLE_VIEW, 2, "role_view"});
    // A field's id is its place among its type's fields: objid, name, then
    // numbers up to the view's last coded field (site: location type 3 and
    // status 9; contact role: status 30).
    const long views[][2] = {{OAB_FLD_SITE_VIEW, 9}, {OAB_FLD_ROLE_VIEW, 30}};
    for (const auto& v : views) {
      // Push order matters because a field's id is its place within its type: objid gets 0, name
      // gets 1, and the loop continues from 2. Adding a field before these would shift the coded
      // fields off 3, 9 and 30.
      s.fields.push_back({"objid", 512, 0, 0, -1, -1, 0x11, 3, 0, v[0], ""});
      s.fields.push_back({"name", 516, 3, 30, -1, -1, 0x1, -1, 0, v[0], ""});
      for (long id = 2; id <= v[1]; ++id)
        s.fields.push_back({"f" + std::to_string(id), 512, 0, 0, -1, -1, 0x11, -1, 0, v[0], ""});
    }
  }
};

TEST_F(oab_fld_view_test, StatusAndLocationFieldsReadAsWords) {
  // Status 0 reads "Active" and the other values tried, 1 and 2, read "Inactive". A location type
  // outside the table reads "UNKN", as in the plain conversion, and the name field comes back as
  // the text that was stored.
  const struct {
    long view;
    long field;
    long value;  // -1: the name field, set to "Main"
    const char* text;
  } rows[] = {{OAB_FLD_SITE_VIEW, 9, 0, "Active"},   {OAB_FLD_SITE_VIEW, 9, 1, "Inactive"},
              {OAB_FLD_SITE_VIEW, 3, 3, "RSEL"},     {OAB_FLD_SITE_VIEW, 3, 9, "UNKN"},
              {OAB_FLD_SITE_VIEW, 1, -1, "Main"},    {OAB_FLD_ROLE_VIEW, 30, 0, "Active"},
              {OAB_FLD_ROLE_VIEW, 30, 2, "Inactive"}, {OAB_FLD_ROLE_VIEW, 1, -1, "Main"}};
  using object_get = long (*)(dbs_ty_lobj*, dbs_ty_fld_desc*, long, void*, long*);
  for (const auto& r : rows) {
    dbs_ty_lobj* o = nullptr;
    ASSERT_EQ(dbs_obj_make(nullptr, r.view, &o), 0) << r.view;
    const char* name = "Main";
    // Both branches pass the address of the value: for text the address of the pointer, for a
    // number the address of the long in the row.
    if (r.value < 0) ASSERT_EQ(dbs_fld_set_local(o, r.field, &name, 1), 0);
    else ASSERT_EQ(dbs_fld_set_local(o, r.field, &r.value, 1), 0);
    // Names the field to read and asks for it as text, the part the spec array plays for a single
    // coded field.
    dbs_ty_fld_desc desc{r.field, 0, nullptr, CMN_TYP_CHAR_P, 0, 0};
    char buf[64] = "unchanged";
    void* slot = buf;
    long allocated = 0;
    // A view's get method works on an object and a field descriptor, not on a code cell and spec
    // words, so the same slot needs the object_get signature here.
    EXPECT_EQ(cmn_typ_proc_as<object_get>(method(r.view, kGet))(o, &desc, sizeof buf, &slot, &allocated), 0)
        << r.view << " " << r.field;
    EXPECT_STREQ(static_cast<char*>(slot), r.text) << r.view << " " << r.field << " " << r.value;
    if (allocated == 1) cmn_typ_dealloc("t", slot);
    // The object is released for each row, apart from any text buffer the get method made.
    dbs_obj_free_local("test", o);
  }
}

}  // namespace
