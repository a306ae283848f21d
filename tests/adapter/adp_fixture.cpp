/*
 * Gives each adapter test a known starting state and connections backed by a scripted data
 * service. SetUp initialises the process once, then resets the shared clock, alerts, script, logs
 * and driver name for each test; connect() registers connections that TearDown deletes, and
 * adp_script_sent() picks the SQL out of the recorded calls.
 */
#include "adapter/adp_fixture.h"

#include <fstream>
#include <sstream>

#include "adapter/adp_db.h"
#include "adapter/adp_double.h"
#include "adapter/adp_err.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_sql_log.h"
#include "adapter/adp_time.h"
#include "adapter/adp_trn.h"
#include "core/clk/clk_seam.h"
#include "core/clk_fixture.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_sys_cfg.h"
#include "platform/dataservice/ds_script.h"

std::string adp_script_dll() { return std::string(ADP_DATASVC_DIR) + "/ScriptDataSvc.DLL"; }
std::string adp_nofactory_dll() { return std::string(ADP_TESTLIB_DIR) + "/AdpNoFactory.DLL"; }
std::string adp_missing_dll() { return std::string(ADP_TESTLIB_DIR) + "/NoSuchDataSvc.DLL"; }

void adp_test::SetUp() {
  static bool started = false;
  if (!started) {
    started = true;
    clk_start();
    ASSERT_EQ(adp_str_init(), 0);
    adp_double::install_dbs_messages();
  }
  clk_seam_reset();
  clk_set_us_region();
  ASSERT_EQ(adp_time_install_clock(), 0);
  ASSERT_TRUE(dir_.make("adp"));
  dir_.enter(dir_.path(), dir_.path());
  cmn_alrt_clear(nullptr);
  ds_script::reset();
  KAdpProcessError::Reset();
  adp_sql_log_reset();
  adp_db_set_db_driver("");
  osl_sys_set_config_string("dbcache", "", 0);
  long level = 0;
  // The level is read again after each decrement, so nested levels left by an earlier test unwind
  // to zero.
  for (adp_trn_appl_level(&level); level > 0; adp_trn_appl_level(&level)) adp_trn_appl_dec();
}

void adp_test::TearDown() {
  for (KAdpConnId* c : conns_) delete c;
  conns_.clear();
  KAdpProcessError::Reset();
  adp_sql_log_reset();
  adp_db_set_db_driver("");
  cmn_alrt_clear(nullptr);
  clk_seam_reset();
}

// The connection belongs to conns_, so a test that deletes it early must also clear it there. With
// load false it is current but has no service loaded.
KAdpConnId* adp_test::connect(const char* driver, bool load) {
  adp_db_set_db_driver(driver);
  // The dialect follows the driver, not the connection current before.
  if (KAdpConnId* cur = adp_db_get_conn()) adp_db_clear_conn(cur);
  auto* con = new KAdpConnId(driver);
  conns_.push_back(con);
  KAdpConfig& cfg = con->GetConfig();
  // The script library is stored under the driver's own library id, so "oracle" and "oledb" both
  // load it.
  cfg.SetPOrbDllName(cfg.GetPropertyLong(adp_cfg::kLibraryId), adp_script_dll().c_str());
  cfg.SetPropertyStr(adp_cfg::kServer, "crmsrv");
  cfg.SetPropertyStr(adp_cfg::kLogin, "sa");
  cfg.SetPropertyStr(adp_cfg::kPassword, "secret");
  adp_db_list_add(con);
  adp_db_set_conn(con);
  if (load) {
    EXPECT_EQ(con->LoadDataService(), 0);
    EXPECT_EQ(con->Connect("sa", "secret", nullptr), 0);
  }
  return con;
}

std::string adp_test::file_text(const std::string& name) const {
  std::ifstream in(dir_.path() / name);
  // A missing file reads the same as an empty one.
  if (!in) return "";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> adp_script_sent() {
  std::vector<std::string> out;
  for (const std::string& c : ds_script::calls()) {
    // Prefixes match only at the start, so "ExecQuery select 1" gives "select 1" once; a call with
    // nothing after its prefix is dropped.
    for (const std::string p : {"Statement ", "ExecStatement ", "ExecQuery "}) {
      if (c.rfind(p, 0) == 0 && c.size() > p.size()) out.push_back(c.substr(p.size()));
    }
  }
  return out;
}
