// The map's error messages, built by the globals and logged through the
// handler.
#pragma once

#include "connector/conn_globals.h"

template <class... Texts>
void conn_map_log(int number, Texts... texts) {
  OrbisanGlobals* globals = OrbisanGlobals::current();
  if (!globals) return;
  char* text = globals->generateTraceMsg(number, KzMsgFormat::ORB_ERROR, nullptr,
                                         static_cast<int>(sizeof...(texts)), texts...);
  if (*text) globals->getBOHandlerforBO(nullptr)->logMsg(text, KzMsgFormat::ORB_ERROR);
}
