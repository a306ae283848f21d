// GenBOHandler: building, logging and tracing broker messages.
#include <string>

#include "connector/conn_globals.h"
#include "connector/conn_handler.h"
#include "connector/conn_msg.h"
#include "connector/conn_steps.h"

namespace {
// Builds message texts and passes them to the log or the trace. The variadic methods wrap their
// arguments in a va_list and go through vgenerateTraceMsg, which decides whether a text is made at
// all. A suppressed message comes back as this shared empty buffer, not as null, so callers test
// the first character before writing.
char conn_handler_empty[1] = "";
}

char* GenBOHandler::vgenerateTraceMsg(int number, int type, const char* info, int count,
                                      va_list args) {
  int level = globals ? globals->traceLevel : 0;
  // Without globals the level counts as 0, where errors and fatal errors still get a text but a
  // warning sent through logMessage is dropped.
  if (level == 0 && type != KzMsgFormat::ORB_ERROR && type != KzMsgFormat::ORB_FATAL) {
    conn_handler_empty[0] = '\0';
    return conn_handler_empty;
  }
  return conn_msg_generate(
      level, traceBuf, sizeof traceBuf, count, args,
      [&](va_list a) {
        return JToCPPVeneer::getTheHandlerStuff()->generateMsg(number, type, info, count, a);
      },
      [&](const char* text, int lvl) { dbgMsg(text, lvl); });
}

char* GenBOHandler::generateTraceMsg(int number, int type, const char* info, int count, ...) {
  va_list args;
  va_start(args, count);
  char* text = vgenerateTraceMsg(number, type, info, count, args);
  va_end(args);
  return text;
}

void GenBOHandler::dbgMsg(const char* text, int level) {
  if (level >= 1) BOHandlerCPP::traceWrite(level, text, nullptr);
}

void GenBOHandler::logMessage(int number, int type, int count, ...) {
  va_list args;
  va_start(args, count);
  char* text = vgenerateTraceMsg(number, type, nullptr, count, args);
  va_end(args);
  if (*text) JToCPPVeneer::getTheHandlerStuff()->logMsg(text, type);
}

void GenBOHandler::warnKeyRows(BusinessObject& bo, const char* table, long rows) {
  // One row is no ambiguity, and a child object is not reported.
  if (rows < 2 || bo.getParent()) return;
  const char* first = conn_step_value(bo.getAttrValue(0));
  // A single key reads like "Id=52", or "Id=" when the value is null.
  std::string key = multiKeyRetrieve ? conn_step_key_text(bo)
                                     : std::string(bo.getAttrName(0)) + "=" + (first ? first : "");
  globals->logWarning(CONN_MSG_KEY_ROWS, 4, std::to_string(rows).c_str(), table, key.c_str(), bo.getName());
}

void GenBOHandler::traceMessage(int level, int number, int type, int count, ...) {
  va_list args;
  va_start(args, count);
  char* text = vgenerateTraceMsg(number, type, nullptr, count, args);
  va_end(args);
  if (*text) JToCPPVeneer::getTheHandlerStuff()->traceWrite(level, text, nullptr);
}
