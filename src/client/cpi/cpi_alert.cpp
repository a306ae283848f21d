// Alerts at the client interface: printing, clearing and pushing on the
// current alert stack, message texts and the OS layer's output settings.
// The alert calls work on an alert stack at any time: before the first
// login and after a logout they start the client stack first, as a refused
// call does (cpi_main_ready), so that what a host pushes lands on the stack
// and is printed once by cpi_alert_print, never lost or printed aside.
#include <cstdarg>
#include <cstdio>

#include "adapter/adp_refused.h"
#include "client/cpi/cpi_guard.h"
#include "client/cpi/cpi_int.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_alrt_mark.h"
#include "core/osl/osl_file.h"
#include "core/osl/osl_print.h"

namespace {

constexpr long kTopOnly = 1;
constexpr long kMaxPushArgs = 5;

long cpi_alert_print_do(FILE* stream, long options) {
  cpi_main_ready();
  if (!(options & kTopOnly)) return cmn_alrt_dump(stream, 1, "", nullptr);
  long code = 0;
  const char* text = nullptr;
  if (long st = cmn_alrt_top(nullptr, &code, &text)) return st;
  std::fputs(text ? text : "", stream ? stream : osl_file_stdout());
  return 0;
}

long cpi_alert_clear_do() {
  cpi_main_ready();
  cmn_alrt_clear(nullptr);
  return 0;
}

long cpi_alert_push_message_do(const char* text) {
  cpi_main_ready();
  return cmn_alrt_push_msg(nullptr, CPI_ALRT_APP_ERROR, text);
}

long cpi_utl_get_msg_do(long code, long, const char** out_text) {
  if (long st = cpi_ptr_check(out_text, 3, "text")) return st;
  cpi_main_ready();
  // A code without a message leaves no earlier text in the caller's hands.
  const long st = cmn_alrt_get_msg(code, out_text);
  if (st != 0 || *out_text == nullptr) *out_text = "";
  return st;
}

long cpi_utl_set_msg_mode_do(long mode) {
  osl_print_set_msg_mode(mode);
  return 0;
}

long cpi_utl_set_stdout_do(FILE* stream) {
  osl_file_set_stdout(stream);
  return 0;
}

}  // namespace

long cpi_alert_print(FILE* stream, long options) { return CPI_GUARDED(cpi_alert_print_do(stream, options)); }
long cpi_alert_clear() { return CPI_GUARDED(cpi_alert_clear_do()); }
long cpi_alert_row_refused(long status) { return status != 0 && cmn_alrt_marked(nullptr, status) ? 1 : 0; }
long cpi_alert_refused_type(const char* type_name) { return CPI_GUARDED(adp_refused_type_is(type_name)); }

// At most five arguments are handed on, each one word wide.
long cpi_alert_push(const char* proc_name, long code, long argc, ...) {
  long words[kMaxPushArgs] = {};
  va_list args;
  va_start(args, argc);
  for (long i = 0; i < argc && i < kMaxPushArgs; ++i) words[i] = va_arg(args, long);
  va_end(args);
  cpi_main_ready();
  return cmn_alrt_push(nullptr, proc_name, code, argc, words[0], words[1], words[2], words[3], words[4]);
}

long cpi_alert_push_message(const char* text) { return CPI_GUARDED(cpi_alert_push_message_do(text)); }
long cpi_utl_get_msg(long code, long ignored, const char** out_text) { return CPI_GUARDED(cpi_utl_get_msg_do(code, ignored, out_text)); }
long cpi_utl_set_msg_mode(long mode) { return CPI_GUARDED(cpi_utl_set_msg_mode_do(mode)); }
long cpi_utl_set_stdout(FILE* stream) { return CPI_GUARDED(cpi_utl_set_stdout_do(stream)); }
