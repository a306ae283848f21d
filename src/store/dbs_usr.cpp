// Password scrambling.
#include "store/dbs_usr.h"

#include <cstring>
#include <string>

#include "adapter/adp_obj.h"
#include "core/cmn/cmn_alrt.h"
#include "core/loc/loc_st.h"
#include "store/dbs_db.h"
#include "store/dbs_msg.h"
#include "store/dbs_obj.h"

namespace {

char encrypt_password = 1;
char scrambled_text[64];

// A password that fails the object-name check: the check's alert says why
// without the password itself (which no alert, log or dump may show), and
// 0x700035 goes on top of it.
long refuse_password(const char* fault) {
  static const char* const kProc = "dbs_usr_password_encrypt";
  std::string why = std::string("(a password, not shown: ") + fault + "; the connector takes " +
                    dbs_obj_name_rule() + ")";
  dbs_alrt(kProc, DBS_BAD_NAME, why.c_str());
  return dbs_alrt(kProc, DBS_BAD_PASSWORD);
}

}  // namespace

long dbs_usr_password_encrypt(KAdpConnId* con, const char* login, const char* password, char force,
                              const char** out, char* scrambled) {
  if (scrambled) *scrambled = 0;
  if (!password || !*password) {
    scrambled_text[0] = '\0';
    *out = scrambled_text;
    return 0;
  }
  const char* admin = nullptr;
  adp_usr_admin_login_get(&admin);
  if (admin && login && loc_st_strcmpi(admin, login) == 0) {
    *out = password;
    return 0;
  }
  if (const char* fault = dbs_obj_name_fault(password)) return refuse_password(fault);
  bool scramble = force != 0;
  if (!scramble && encrypt_password) {
    long flags = 0;
    if (dbs_db_get_flags(con, &flags) != 0) {
      flags = 2;  // header not read (no alert is left): flag 2 is assumed
    }
    scramble = (flags & 2) != 0;
  }
  if (!scramble) {
    *out = password;
    return 0;
  }
  Orbn_dbs_password_encrypt(password, scrambled_text);
  *out = scrambled_text;
  if (scrambled) *scrambled = 1;
  return 0;
}

long dbs_usr_set_encryption_flag(char flag) {
  encrypt_password = flag;
  return 0;
}
