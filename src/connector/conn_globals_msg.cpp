// OrbisanGlobals: building, logging and tracing broker messages.
#include <cstdlib>

#include "connector/conn_globals.h"
#include "connector/conn_msg.h"

namespace {
// Writable because the trace methods return it as char*.
char conn_empty_text[1] = "";
}

// Sets traceLevel from the property on each call, before the gate and before vbuildMsg passes it
// on.
char* OrbisanGlobals::vgenerateTraceMsg(int number, int type, const char* info, int count,
                                        va_list args) {
  // A level of no use is 0, as the first start says (numberProp).
  if (!conn_prop_whole(readProp("AgentTraceLevel", 24), 0, &traceLevel)) traceLevel = 0;
  // At level 0 an ORB_WARNING comes back as "", while an ORB_ERROR is still built.
  if (traceLevel == 0 && type != KzMsgFormat::ORB_ERROR && type != KzMsgFormat::ORB_FATAL) {
    // Earlier callers got this same buffer and may have written to it.
    conn_empty_text[0] = '\0';
    return conn_empty_text;
  }
  return vbuildMsg(number, type, info, count, args);
}

char* OrbisanGlobals::vbuildMsg(int number, int type, const char* info, int count, va_list args) {
  return conn_msg_generate(
      traceLevel, msgBuf, sizeof msgBuf, count, args,
      [&](va_list a) {
        // Takes the list handed in, not args: a va_list already walked cannot be walked again.
        return JToCPPVeneer::getTheHandlerStuff()->generateMsg(number, type, info, count, a);
      },
      [&](const char* text, int level) { dbgMsg(text, level); });
}

char* OrbisanGlobals::generateTraceMsg(int number, int type, const char* info, int count, ...) {
  va_list args;
  va_start(args, count);
  char* text = vgenerateTraceMsg(number, type, info, count, args);
  va_end(args);
  return text;
}

void OrbisanGlobals::dbgMsg(const char* text, int level) {
  if (level >= 1) traceWrite(level, text, nullptr);
}

// The gate looks at type, not log_type: ORB_INFO at trace level 0 logs nothing, even with log_type
// ORB_ERROR.
void OrbisanGlobals::logMessage(int log_type, int number, int type, int count, ...) {
  va_list args;
  va_start(args, count);
  char* text = vgenerateTraceMsg(number, type, nullptr, count, args);
  va_end(args);
  if (text && *text) logMsg(text, log_type);
}

// Bypasses the gate in vgenerateTraceMsg, so logWarning and logInfo still log at trace level 0.
void OrbisanGlobals::vlogBuilt(int type, int number, int count, va_list args) {
  char* text = vbuildMsg(number, type, nullptr, count, args);
  if (text && *text) logMsg(text, type);
}

void OrbisanGlobals::logWarning(int number, int count, ...) {
  va_list args;
  va_start(args, count);
  vlogBuilt(KzMsgFormat::ORB_WARNING, number, count, args);
  va_end(args);
}

void OrbisanGlobals::logInfo(int number, int count, ...) {
  va_list args;
  va_start(args, count);
  vlogBuilt(KzMsgFormat::ORB_INFO, number, count, args);
  va_end(args);
}
