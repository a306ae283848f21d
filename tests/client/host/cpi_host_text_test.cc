// Texts of a host started under LC_ALL=C (a container's usual default),
// whose code page is US-ASCII: they cross byte for byte, both ways. What a
// host writes as UTF-8 is stored as those bytes, read back as them and found
// by them; a text stored by others reads as its UTF-8 bytes; bytes that are
// no UTF-8 are refused and nothing of the commit is written. And the library
// finds the locale data the build generates beside itself. The program runs
// in a process of its own: the C locale is set before anything reads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/host/host_session.h"
#include "client/host/host_width.h"
#include "kclassic/kc_zstr.h"
#include "testdb/testdb_hex.h"

namespace {

using host::Session;

[[maybe_unused]] const bool host_in_c_locale = [] {
  setenv("LC_ALL", "C", 1);
  return true;
}();

class ClientTextInTheCLocale : public Session {
 protected:
  // The titles of the tickets whose title meets the condition.
  std::string titles_where(int op, const char* value) {
    const long state = new_state();
    cpi_ty_qry_result* r = nullptr;
    std::string out;
    for (void* t : find(state, "ticket", {cpi_ty_fcond{op, "title", value}}, &r)) out += text_of(t, "title") + ";";
    if (r != nullptr) {
      EXPECT_EQ(cpi_qry_free_results(r), 0);
    }
    EXPECT_EQ(cpi_state_rollback(state), 0);
    return out;
  }
};

TEST_F(ClientTextInTheCLocale, UnicodeTextsCrossByteForByteBothWays) {
  struct row {
    const char* what;
    std::string text;  // UTF-8, as the host has it
    const char* prefix;
  } rows[] = {
      {"Latin letters", "M\xC3\xBCller-N", "M\xC3\xBCller"},
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1"},
      {"four-byte", "smile \xF0\x9F\x98\x80", "smile"},
      {"quotes and a backslash", "it's \"so\" \\", "it's"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    const long state = new_state();
    void* t = create(state, "ticket");
    ASSERT_NE(t, nullptr);
    set_text(t, "title", c.text.c_str());
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    const long id = id_of(t);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    EXPECT_EQ(sql("select hex(title) from table_ticket where objid = " + std::to_string(id)), testdb::hex(c.text) + ";");
    EXPECT_EQ(titles_where(CPI_OP_EQUAL, c.text.c_str()), c.text + ";");
    EXPECT_EQ(titles_where(CPI_OP_STARTS_WITH, c.prefix), c.text + ";");
  }
}

TEST_F(ClientTextInTheCLocale, TextsStoredByOthersReadAsTheirBytes) {
  ASSERT_TRUE(db().run("insert into table_ticket(objid, dev, title, S_title, count) values(9001, 1, "
                       "_utf8mb4 x'5365C3A16E', _utf8mb4 x'5345C3816E', 0)"));
  const long state = new_state();
  cpi_ty_qry_result* r = nullptr;
  void* t = fetch(state, "ticket", 9001, &r);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(testdb::hex(text_of(t, "title")), "5365C3A16E");  // "Seán", not the byte 0xE1
  if (r != nullptr) {
    EXPECT_EQ(cpi_qry_free_results(r), 0);
  }
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientTextInTheCLocale, BytesThatAreNoUtf8AreRefusedAndNothingIsWritten) {
  const std::string before = sql("select count(*) from table_ticket");
  const long state = new_state();
  void* t = create(state, "ticket");
  void* n = create(state, "note");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(n, nullptr);
  set_text(t, "title", "Se\xE1n");  // Latin-1, not UTF-8
  set_text(n, "text", "beside a bad title");
  EXPECT_NE(cpi_state_commit(state), 0);
  EXPECT_NE(alerts().find("Incorrect string value"), std::string::npos);
  EXPECT_EQ(cpi_state_rollback(state), 0);
  EXPECT_EQ(sql("select count(*) from table_ticket"), before);
  EXPECT_EQ(sql("select count(*) from table_note where text = 'beside a bad title'"), "0;");
}

// A column's width counts characters: texts of as many characters of two to
// four bytes read back whole, not cut to as many bytes.
class ClientTextAtWidthInTheCLocale : public host::TextsAtTheirWidth {};

TEST_F(ClientTextAtWidthInTheCLocale, TextsAtTheirColumnsWidthReadBackWhole) { expect_whole_at_width(); }

// A host without any locale data (a copy of the library alone in a folder,
// no GC_LOCALEDIR) runs on the built-in US-ASCII, which carries code page
// 1252: its texts cross byte for byte all the same. This program runs again
// on such a copy (LD_LIBRARY_PATH goes before its run path); there the text
// tests pass and the locale-data test fails, as no data is found.
TEST(ClientLocaleData, WithoutLocaleDataTextsCrossByteForByteToo) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&cpi_sess_login), &info), 0);
  const std::string folder = host::make_cache_folder("no_locale");
  ASSERT_FALSE(folder.empty());
  std::filesystem::copy_file(info.dli_fname, folder + "/liborbisan.so");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string command = "env -u GC_LOCALEDIR LD_LIBRARY_PATH=" + folder + " " + self +
                              " --gtest_filter='ClientTextInTheCLocale.*:ClientTextAtWidthInTheCLocale.*:ClientLocaleData.TheBuilds*' 2>&1";
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  std::filesystem::remove_all(folder);
  for (const char* passed : {"[       OK ] ClientTextInTheCLocale.UnicodeTextsCrossByteForByteBothWays",
                             "[       OK ] ClientTextInTheCLocale.TextsStoredByOthersReadAsTheirBytes",
                             "[       OK ] ClientTextInTheCLocale.BytesThatAreNoUtf8AreRefusedAndNothingIsWritten",
                             "[       OK ] ClientTextAtWidthInTheCLocale.TextsAtTheirColumnsWidthReadBackWhole",
                             "[  FAILED  ] ClientLocaleData.TheBuildsLocaleDataBesideTheLibraryIsFound ("})
    EXPECT_NE(out.find(passed), std::string::npos) << passed << "\n" << out;
}

// A host linking the build's liborbisan.so, with no GC_LOCALEDIR, gets its
// locale's code page from the build's locale data beside the library: a
// German UTF-8 host's text of U+00FC is its two UTF-8 bytes (the built-in
// US-ASCII alone would make it "?"). In a fresh process, before any locale
// of the library is made.
TEST(ClientLocaleData, TheBuildsLocaleDataBesideTheLibraryIsFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("GC_LOCALEDIR");
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        const KCLASSIC::KZString text(L"\u00fc");
        _exit(std::strcmp(text, "\xC3\xBC") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
