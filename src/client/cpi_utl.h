// Client interface: alerts and utilities.
#pragma once

#include <stdio.h>

#include "client/cpi_ty.h"
#include "orb_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// A call marked "The library's own" is exported for the library's own
// tools and tests; a host does not call it (the client guide,
// docs/client-interface.md of the source, says what each does).

// Module alert codes: 0x2c00000 + row of the module's message table.
#define CPI_ALRT_BASE 0x2c00000L
#define CPI_ALRT_BAD_PARAMS 0x2c00000L
#define CPI_ALRT_BAD_TYPE 0x2c00001L
#define CPI_ALRT_BAD_STATE 0x2c00002L
#define CPI_ALRT_NOT_PERMANENT 0x2c00003L
#define CPI_ALRT_BAD_CON_ID 0x2c00004L
#define CPI_ALRT_SESSION_EXISTS 0x2c00005L
#define CPI_ALRT_CIRCULAR_MAP 0x2c00006L
#define CPI_ALRT_BAD_PARENT 0x2c00007L
#define CPI_ALRT_BAD_RESULTS 0x2c00008L
#define CPI_ALRT_BAD_PARAM 0x2c00009L
#define CPI_ALRT_NO_SESSION 0x2c0000aL
#define CPI_ALRT_OPTION_NOT_SET 0x2c0000bL
#define CPI_ALRT_NULL_INPUT 0x2c0000cL
#define CPI_ALRT_BAD_OBJECT 0x2c0000dL
#define CPI_ALRT_BAD_OBJID 0x2c0000eL
#define CPI_ALRT_TYPE_CODE 0x2c0000fL
#define CPI_ALRT_NO_FIELD 0x2c00018L
#define CPI_ALRT_APP_ERROR 0x2c00019L
#define CPI_ALRT_NULL_IN_MAP 0x2c0001aL
#define CPI_ALRT_BAD_OBJ_INDEX 0x2c0001bL
#define CPI_ALRT_NULL_STATE 0x2c0001cL
#define CPI_ALRT_DELETE_UNSAVED 0x2c0001dL
#define CPI_ALRT_BAD_RELATION 0x2c0001eL
#define CPI_ALRT_NO_EMPLOYEE 0x2c0001fL
#define CPI_ALRT_NO_LOGIN 0x2c00020L

// The module's 33 messages (ids 10600 to 10632, subsystem 44): compiled
// texts and argument descriptors registered with the message lists.
#define CPI_SUBSYS 44L
#define CPI_FIRST_MSG 10600L
#define CPI_NUM_MSGS 33L
// The library's own (the start of the library calls it): registers them.
ORB_API long cpi_str_init(void);

// Argument checks the interface's calls make (param: 1-based position in
// the public call, name: its name as text); each returns 0 or a pushed code.
// The library's own: an object valid.
ORB_API long cpi_utl_obj_check(void* object, long param, const char* name);
// The library's own: an id of a stored object.
ORB_API long cpi_utl_objid_check(const cpi_ty_objid* objid, long param, const char* name);
// The library's own: a live state.
ORB_API long cpi_utl_state_check(long state, long param, const char* name);
// The library's own: the session's connection id.
ORB_API long cpi_utl_conid_check(long con_id);
// The library's own: two type codes equal.
ORB_API long cpi_utl_type_code_check(long given, long expected);

// Alerts of the current alert stack. Option bit 0 set: the top alert's text
// verbatim; clear: every alert. A null stream is the OS layer's standard output.
ORB_API long cpi_alert_print(FILE* stream, long options);
ORB_API long cpi_alert_clear(void);
// The library's own (the connector's): 1 when a failed call's status (its
// return) is a value of one row that its reader refused, marked where the
// value was read (a number, date, text or bytes its field cannot hold): the
// row's own failure, not its table's or the server's (a missing column, a
// privilege, a failed fetch of the whole result). 0 for any other status.
// Read before the alerts are cleared.
ORB_API long cpi_alert_row_refused(long status);
// The library's own (the connector's): 1 when the statement the server
// refused in the unit of work that failed last writes the table of the CRM
// type `type_name` (a right the login lacks there, say): of a commit's
// several writes, the one that failed. 0 for any other failure. Read right
// after the failed call.
ORB_API long cpi_alert_refused_type(const char* type_name);
ORB_API long cpi_alert_push(const char* proc_name, long code, long argc, ...);
ORB_API long cpi_alert_push_message(const char* text);
ORB_API long cpi_utl_get_msg(long code, long ignored, const char** out_text);
ORB_API long cpi_utl_set_msg_mode(long mode);
ORB_API long cpi_utl_set_stdout(FILE* stream);

// Utilities.
struct clktime;
// out_text holds CPI_TIME_TEXT_SIZE bytes.
#define CPI_TIME_TEXT_SIZE 64L
ORB_API long cpi_utl_current_time(char* out_text);
// The library's own: the same time as the clock's record, which no
// installed header declares.
ORB_API long cpi_utl_current_time_bin(struct clktime* out_clktime);
ORB_API long cpi_utl_num_gen(const char* scheme_name, long size, char* out_buffer);
ORB_API long cpi_utl_id_assign(const cpi_ty_objid* from, cpi_ty_objid* to);
// arg: the address of the site's id whose calendar is asked when the user
// has none of its own (0: none).
ORB_API long cpi_utl_empl_available(const cpi_ty_objid* user_objid, long arg, const char* time_text,
                                    long* out_flag);
ORB_API long cpi_utl_site_in_business(const cpi_ty_objid* site_objid, const char* time_text,
                                      long* out_flag);
ORB_API long cpi_utl_copy(void* dst, const void* src, long n);
ORB_API long cpi_utl_zero(void* p, long n);
// The library's own (it searches the library's collections of objects).
ORB_API long cpi_utl_match_field_in_col(void* col, const char* field_name, const void* value,
                                        long* out_index, void** out_object);
// The library's own (it sorts the library's collections of objects).
ORB_API long cpi_utl_sort_col_by_field(void* col, const char* field_name);
ORB_API long cpi_utl_mem_alloc(const char* proc_name, long size, void** out_block);
ORB_API long cpi_utl_mem_free(const char* proc_name, void* block);
ORB_API long cpi_utl_get_connection_id(long* out_con_id);

#ifdef __cplusplus
}
#endif
