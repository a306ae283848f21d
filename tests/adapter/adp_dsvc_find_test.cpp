// Finding the data-service library: a plain driver-table name is found in
// "dataservice/" beside the file holding the adapter when the loader's path
// lacks it, and a library found nowhere fails login with an alert that names
// its file and every place searched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "adapter/adp_db.h"
#include "adapter/adp_dsvc_find.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "core/cmn/cmn_alrt.h"

namespace {

class AdpDsvcFind : public adp_test {};

TEST_F(AdpDsvcFind, HomeIsTheBuildFolderHoldingTheServices) {
  // The test program links the adapter; the build puts the services in
  // dataservice/ beside it.
  EXPECT_EQ(adp_dsvc_home() + "/dataservice", std::string(ADP_DATASVC_DIR));
}

TEST_F(AdpDsvcFind, PlainNameLoadsFromBesideTheAdapter) {
  const char* env = std::getenv("LD_LIBRARY_PATH");
  ASSERT_TRUE(env == nullptr || std::string(env).find(ADP_DATASVC_DIR) == std::string::npos)
      << "the loader's path names the services already: " << env;
  KAdpConnId* con = connect("oracle", false);
  con->GetConfig().SetPOrbDllName(4, "ScriptDataSvc.DLL");
  EXPECT_EQ(con->LoadDataService(), 0) << core_alert_texts_joined();
  EXPECT_NE(con->GetDataService(), nullptr);
  EXPECT_EQ(con->Connect("sa", "secret", nullptr), 0);
}

TEST_F(AdpDsvcFind, SearchTextNamesTheFileAndThePlaces) {
  const std::string home = adp_dsvc_home();
  const struct {
    const char* library;
    std::string text;
  } rows[] = {
      {"OraDataSvc.DLL", "libOraDataSvc.so (OraDataSvc.DLL), looked for in the loader's search path "
                         "(LD_LIBRARY_PATH and the system folders), " + home + "/dataservice, " + home},
      // A name with a folder is looked for there alone.
      {"/opt/crm/NoSuch.DLL", "/opt/crm/libNoSuch.so (/opt/crm/NoSuch.DLL), looked for in the loader's search "
                              "path (LD_LIBRARY_PATH and the system folders)"},
  };
  for (const auto& r : rows) EXPECT_EQ(adp_dsvc_search_text(r.library), r.text) << r.library;
  EXPECT_EQ(adp_dsvc_load_beside("NoSuchDataSvc.DLL"), nullptr);
}

TEST_F(AdpDsvcFind, LoginWithAMissingLibraryNamesWhatWasSearched) {
  // The "oledb" driver's library is built nowhere.
  adp_db_set_db_driver("oledb");
  KAdpConnId* cid = nullptr;
  EXPECT_EQ(adp_db_login("crmsrv", "sa", "pw", "crmapp", 0, &cid, 0), ADP_LOAD_FAIL);
  EXPECT_EQ(cid, nullptr);
  ASSERT_FALSE(core_alert_texts().empty());
  const std::string text = core_alert_texts().back();
  EXPECT_NE(text.find("The data-service library libOleDataSvc.so (OleDataSvc.DLL), looked for in the loader's "
                      "search path (LD_LIBRARY_PATH and the system folders), " +
                      adp_dsvc_home() + "/dataservice, " + adp_dsvc_home() + " could not be loaded."),
            std::string::npos)
      << text;
  adp_db_term();
}

}  // namespace
