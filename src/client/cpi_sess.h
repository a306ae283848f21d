// Client interface: the one database session of the process.
#pragma once

#include "client/cpi_ty.h"
#include "orb_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// A call marked "The library's own" is exported for the library's own
// tools and tests; a host does not call it (the client guide,
// docs/client-interface.md of the source, says what each does).

ORB_API long cpi_sess_login(const char* server_name, const char* database_name,
                            const char* login_name, const char* password, long reserved,
                            long* out_con_id);
ORB_API long cpi_sess_login_with_options(const char* server_name, const char* database_name,
                                         const char* login_name, const char* password,
                                         long reserved, long* out_con_id, const char* cache_dir);
ORB_API long cpi_sess_logout(long con_id);
// Nonzero: the database connection is lost.
ORB_API long cpi_sess_ping(long con_id);
// The library's own: makes con_id the id the session takes for its
// connection, unchecked.
ORB_API long cpi_sess_use(long con_id);
ORB_API long cpi_sess_reconnect(void);
ORB_API long cpi_sess_disconnect(void);
ORB_API long cpi_sess_set_option(long con_id, long option, const cpi_ty_opt_value* value);
ORB_API long cpi_sess_get_option(long con_id, long option, cpi_ty_opt_value* out_value);
ORB_API long cpi_sess_switch_user(const char* current_login_name, const char* new_login_name,
                                  long con_id);
ORB_API long cpi_sess_revert_user(char* out_login_name);
ORB_API long cpi_sess_validate_user(const char* login_name, const char* password, long reserved,
                                    long* out_valid);
// The library's own (a switch and a revert call it): frees the session's
// cache of the acting user's dispatch rows.
ORB_API long cpi_sess_dspch_flush_cache(void);
// The library's own (a switch and a revert call it): frees the session's
// cache of the acting user's accept rows.
ORB_API long cpi_sess_acpt_flush_cache(void);

#ifdef __cplusplus
}
#endif
