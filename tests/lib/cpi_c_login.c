/* A host application written in C that only logs in to a CRM database and
 * out again: what its caller checks is what a login leaves behind (the
 * server's count of refused attempts, server.log in the working folder).
 *
 *   cpi_c_login SOCKET DATABASE LOGIN PASSWORD
 *
 * Exit status 0 when the login and logout went through, 1 otherwise (the
 * client's alerts on standard error). */
#include "cpi_c_check.h"

static void no_steps(long con) { (void)con; }

int main(int argc, char** argv) { return cpi_c_run_logged_in(argc, argv, "cpi_c_login", no_steps); }
