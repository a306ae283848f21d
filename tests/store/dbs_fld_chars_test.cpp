// Text limits of a UTF-8 client: a column holds its length in characters,
// and an accented letter is one character of two bytes. The multibyte
// library runs on the build's locale data, so these tests keep a file (and
// a shuffled run) of their own.
#include <cstdlib>
#include <optional>
#include <string>

#include "kclassic/kc_loc.h"
#include "store/dbs_fld.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"
#include "store_fixture.h"

namespace {

class utf8_fields : public store_test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("GC_LOCALEDIR", ORB_TEST_LOCALEDIR, 1), 0);
    store_test::SetUp();
    small_dictionary();
    load_model();
    o = make(17);
    KCLASSIC::UtlSetThreadLocale("language_neutral.UTF-8@Default");
    ASSERT_EQ(KCLASSIC::UtlGetThreadLocale().GetWin32CodePage(), 65001)
        << "no UTF-8 locale from the locale data in " << ORB_TEST_LOCALEDIR;
  }
  void TearDown() override {
    KCLASSIC::UtlSetThreadLocale("");
    dbs_obj_free_local("test", o);
    store_test::TearDown();
    if (localedir_before_)
      setenv("GC_LOCALEDIR", localedir_before_->c_str(), 1);
    else
      unsetenv("GC_LOCALEDIR");
  }
  std::string text(long id) {
    long w = 0;
    EXPECT_EQ(dbs_fld_get(o, id, &w, nullptr), 0);
    return reinterpret_cast<const char*>(w);
  }
  dbs_ty_lobj* o = nullptr;
  // GC_LOCALEDIR before the test, set back after it.
  std::optional<std::string> localedir_before_ = [] {
    const char* v = getenv("GC_LOCALEDIR");
    return v ? std::optional<std::string>(v) : std::nullopt;
  }();
};

}  // namespace

// The title holds 25 characters; in a UTF-8 client an accented letter is
// one character of two bytes.
TEST_F(utf8_fields, TextLimitsCountCharactersOfTheClientsCodePage) {
  std::string e25, e26 = "x";
  for (int i = 0; i < 25; ++i) e25 += "\xC3\xA9";  // é
  e26 += e25;
  struct row {
    std::string text;
    long flags;
    long status;
    std::string stored;
  } rows[] = {
      {e25, 0, 0, e25},
      {e26, DBS_FLD_MARK4, DBS_TOO_LONG, e25},  // left as it was
      {e26, DBS_FLD_CUT, 0, e25.substr(0, 48).insert(0, "x")},  // whole characters
      {"\xE6\x9D\xB1\xE4\xBA\xAC" + std::string(23, 'k'), 0, 0, "\xE6\x9D\xB1\xE4\xBA\xAC" + std::string(23, 'k')},
  };
  for (const row& r : rows) {
    const char* p = r.text.c_str();
    EXPECT_EQ(dbs_fld_set_it(o, 1, &p, r.flags), r.status) << r.text;
    EXPECT_EQ(text(1), r.stored) << r.text;
  }
}

