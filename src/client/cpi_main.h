// Client interface: start-up and shut-down of the whole client stack.
#pragma once

#include "orb_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// A call marked "The library's own" is exported for the library's own
// tools and tests; a host does not call it (the client guide,
// docs/client-interface.md of the source, says what each does).

// The library's own (the login calls it): starts every module once (0 at
// once when already started). A failure stops, in reverse order, what this
// call started and returns its code.
ORB_API long cpi_main_init(void);
// The library's own (the logout calls it): stops what cpi_main_init started
// (0 when nothing is started).
ORB_API long cpi_main_term(void);
// The library's own (its tests): sets the start flag to the low byte of
// flag, starting and stopping nothing; 0.
ORB_API long cpi_main_set_init_done(long flag);
// 1 when the start flag is set.
ORB_API long cpi_main_is_init_done(void);
// Whether the database is reached through a remote object service.
ORB_API signed char cpi_main_is_remote(void);
// The library's own (its message lists): the compiled-in message table of
// the module whose first message id is given; null for any other id.
ORB_API const char* const* cpi_table_get_res_table(long first_message_id);

#ifdef __cplusplus
}
#endif
