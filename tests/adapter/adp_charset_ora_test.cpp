// The connection speaks the client's code page (its locale), so the server
// converts between it and each column's character set: a UTF-8 client and a
// Latin-1 client store the same characters, checked by their stored bytes;
// a character the column's character set cannot hold fails the statement
// and stores nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_ora_session.h"
#include "adapter/adp_rec.h"
#include "core/cmn/cmn_alrt.h"
#include "core/core_fixture.h"
#include "kclassic/kc_loc.h"
#include "kclassic/kc_testdir.h"

namespace {

constexpr char kUtf8Client[] = "language_neutral.UTF-8@Default";
constexpr char kLatin1Client[] = "English_UnitedStates.Latin1@Default";
// The C locale's: a host that can name no other character, yet holds bytes.
constexpr char kAsciiClient[] = "English_UnitedStates.US-ASCII@Binary";

class AdpCharset : public adp_ora_test {
 protected:
  // The clients' code pages come from the build's locale data;
  // GC_LOCALEDIR is as it was again after the test.
  kctest::EnvVar localedir_{"GC_LOCALEDIR", ORB_TEST_LOCALEDIR};
  void SetUp() override {
    adp_ora_test::SetUp();
    for (const char* locale : {kUtf8Client, kLatin1Client}) {
      KCLASSIC::UtlSetThreadLocale(locale);
      ASSERT_NE(KCLASSIC::UtlGetThreadLocale().GetWin32CodePage(), 1252)
          << locale << ": no locale data in " << ORB_TEST_LOCALEDIR;
    }
    ASSERT_TRUE(db_.run("create table table_cs(objid number not null, u varchar(12) character set utf8mb4 null, "
                        "l varchar(12) character set latin1 null)"));
  }
  void TearDown() override {
    KCLASSIC::UtlSetThreadLocale("");
    adp_ora_test::TearDown();
  }
  // A session of a client in that locale.
  KAdpConnId* client(const char* locale) {
    while (KAdpConnId* c = adp_db_list_head()) delete c;
    KCLASSIC::UtlSetThreadLocale(locale);
    return session();
  }
  // The text of the newest alert.
  static std::string last_alert() {
    const char* text = nullptr;
    long n = core_num_alerts();
    if (n > 0) cmn_alrt_ith(nullptr, n - 1, nullptr, &text);
    return text != nullptr ? text : "";
  }
  static long insert(KAdpConnId* c, long id, const char* column, const std::string& text) {
    long rows = 0;
    std::string sql = "insert into table_cs(objid, " + std::string(column) + ") values (" + std::to_string(id) +
                      ", '" + text + "')";
    return c->ExecDmlStmt(nullptr, sql.c_str(), &rows);
  }
};

TEST_F(AdpCharset, EachClientStoresItsCharactersAsTheColumnHoldsThem) {
  struct Case {
    const char* locale;
    std::string text;  // in the client's code page
    const char* hex;   // stored in the utf8mb4 column
  } cases[] = {
      {kUtf8Client, "Gr\xC3\xBC\xC3\x9F" "e", "4772C3BCC39F65"},
      {kUtf8Client, "\xE6\x9D\xB1\xE4\xBA\xAC", "E69DB1E4BAAC"},
      {kUtf8Client, "\xF0\x9F\x98\x80", "F09F9880"},
      {kLatin1Client, "Gr\xFC\xDF" "e", "4772C3BCC39F65"},
      {kLatin1Client, "Zo\xEB", "5A6FC3AB"},
      // US-ASCII crosses byte for byte, never read as Latin-1.
      {kAsciiClient, "M\xC3\xBCller-N", "4DC3BC6C6C65722D4E"},
      {kAsciiClient, "\xE6\x9D\xB1\xE4\xBA\xAC", "E69DB1E4BAAC"},
      {kAsciiClient, "plain", "706C61696E"},
  };
  long id = 0;
  for (const Case& c : cases) {
    KAdpConnId* cid = client(c.locale);
    ASSERT_NE(cid, nullptr) << c.locale;
    ++id;
    ASSERT_EQ(insert(cid, id, "u", c.text), 0) << c.locale << " " << c.hex << ": " << last_alert();
    EXPECT_EQ(value("select hex(u) from table_cs where objid = " + std::to_string(id)), c.hex) << c.locale;
    // Read back in the client's own code page.
    KAdpUtlRecord rec;
    std::string sql = "select u from table_cs where objid = " + std::to_string(id);
    ASSERT_EQ(cid->ExecSelectStmt(nullptr, sql.c_str(), rec), 0);
    const char* back = nullptr;
    rec.GetStringPtr(0, 0, back);
    EXPECT_EQ(std::string(back != nullptr ? back : ""), c.text) << c.locale << " " << c.hex;
  }
  // Latin-1 text in the latin1 column is stored as Latin-1 from both.
  ASSERT_EQ(insert(client(kUtf8Client), 10, "l", "\xC3\xA9t\xC3\xA9"), 0);
  ASSERT_EQ(insert(client(kLatin1Client), 11, "l", "\xE9t\xE9"), 0);
  EXPECT_EQ(value("select hex(l) from table_cs where objid = 10"), "E974E9");
  EXPECT_EQ(value("select hex(l) from table_cs where objid = 11"), "E974E9");
}

// "-unicode" sets the UTF-8 flag after login, "-lcid" a user code page: the
// connection follows from the next statement on.
TEST_F(AdpCharset, ACodePageChosenAfterLoginIsFollowed) {
  KAdpConnId* cid = client(kLatin1Client);
  ASSERT_NE(cid, nullptr);
  ASSERT_EQ(insert(cid, 1, "u", "Zo\xEB"), 0);
  cid->SetUTF8Flag(1);
  ASSERT_EQ(insert(cid, 2, "u", "Zo\xC3\xAB"), 0) << last_alert();
  cid->SetUTF8Flag(0);
  cid->GetConfig().SetUserCodepageId(28591);
  ASSERT_EQ(insert(cid, 3, "u", "Zo\xEB"), 0) << last_alert();
  EXPECT_EQ(value("select count(*) from table_cs where hex(u) = '5A6FC3AB'"), "3");
  // A code page the server has no character set for is refused, not guessed.
  cid->GetConfig().SetUserCodepageId(50930);
  EXPECT_NE(insert(cid, 4, "u", "Zo"), 0);
  EXPECT_NE(last_alert().find("code page 50930 has no character set on the server"), std::string::npos)
      << last_alert();
  EXPECT_EQ(value("select count(*) from table_cs"), "3");
}

TEST_F(AdpCharset, ACharacterTheColumnCannotHoldFailsAndStoresNothing) {
  KAdpConnId* cid = client(kUtf8Client);
  ASSERT_NE(cid, nullptr);
  for (const std::string& text : {std::string("Tokyo \xE6\x9D\xB1\xE4\xBA\xAC"), std::string("\xF0\x9F\x98\x80")}) {
    EXPECT_NE(insert(cid, 20, "l", text), 0) << text;
    EXPECT_NE(last_alert().find("Incorrect string value"), std::string::npos) << last_alert();
    EXPECT_EQ(value("select count(*) from table_cs"), "0") << text;
  }
  // Bytes that are no UTF-8 text are refused too, not stored as others:
  // from a UTF-8 client and from a US-ASCII one alike.
  EXPECT_NE(insert(cid, 21, "u", "Gr\xFC\xDF" "e"), 0);
  EXPECT_NE(insert(client(kAsciiClient), 22, "u", "Se\xE1n"), 0);
  EXPECT_EQ(value("select count(*) from table_cs"), "0");
}

}  // namespace
