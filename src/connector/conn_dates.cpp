// Dates read from CRM fields: the placeholders of the unknown and the
// open-ended date become the dates they stand for.
#include "connector/conn_dates.h"

#include "client/cpi_obj.h"
#include "client/cpi_utl.h"
#include "connector/conn_cond.h"
#include "connector/conn_map.h"
#include "connector/conn_msg.h"
#include "core/clk/clk_text.h"
#include "core/clk/clk_time.h"
#include "core/loc/loc_reg.h"

namespace {

// The placeholders in the default form, which a field may hold whatever
// the region's form.
constexpr const char* CONN_UNKNOWN_DATE = "?/?/? ?:?:?";
constexpr const char* CONN_OPEN_DATE = "*/*/* *:*:*";
// The marks the region's placeholders repeat in each part.
constexpr const char* CONN_UNKNOWN_MARK = "?";
constexpr const char* CONN_OPEN_MARK = "*";
// Region text kind of a date with its time.
constexpr long CONN_DATE_TIME_KIND = 6;

// True when text is the placeholder of mark, in the default form or the
// region's (the region's unknown-date text with the time).
bool conn_date_is_placeholder(const std::string& text, const char* slash_form, const char* mark) {
  if (text == slash_form) return true;
  // The region's placeholder repeats the mark in every part: a text without
  // it is none (and costs no formatting of the placeholder).
  if (text.find(mark) == std::string::npos || !loc_reg_is_inited()) return false;
  char form[CLK_TEXT_SIZE] = {};
  loc_reg_unknown_date(form, sizeof form, mark, 0);
  return text == form;
}

// The region's date-time text of midnight starting the day (as stored,
// without the client's time zone); the default form's text when no region
// is set or it writes none.
std::string conn_date_text_of(long day, const char* default_text) {
  if (!loc_reg_is_inited()) return default_text;
  const clktime midnight{day, 0};
  char text[CLK_TEXT_SIZE] = {};
  if (clk_time_clk_to_cstr_adjust(&midnight, text, sizeof text, CONN_DATE_TIME_KIND, 0) != 0) {
    cpi_alert_clear();
    return default_text;
  }
  return text[0] != '\0' ? text : default_text;
}

// The time a date field of the object holds; null for a field that is no
// date.
const clktime* conn_date_held(void* object, const char* field) {
  long word = 0, type = 0;
  if (cpi_obj_get_mult_fields(object, 1, &field, 0, &word, &type) != 0) {
    cpi_alert_clear();
    return nullptr;
  }
  if ((type != CLK_TYP_TIME && type != CLK_TYP_DATE_ONLY) || word == 0) return nullptr;
  return reinterpret_cast<const clktime*>(word);
}

// The time as the CRM writes it, in the server's clock, with its time on
// the calendar's last day ("12/30/4712 23:00:00", the unknown date as
// "01/01/1753 00:00:00").
std::string conn_date_server_text(const clktime& time) {
  char text[CLK_TEXT_SIZE] = {};
  if (clk_time_clk_to_str_option(CLK_STR_NO_FAR, &time, text, sizeof text) != 0) cpi_alert_clear();
  return conn_date_deliver(text);
}

}  // namespace

std::string conn_date_deliver(const std::string& text) {
  if (conn_date_is_placeholder(text, CONN_UNKNOWN_DATE, CONN_UNKNOWN_MARK))
    return conn_date_text_of(CLK_NULL_DAY, CONN_NULL_DATE);
  if (conn_date_is_placeholder(text, CONN_OPEN_DATE, CONN_OPEN_MARK))
    return conn_date_text_of(CLK_FAR_FUTURE_DAY, CONN_MAX_DATE);
  return text;
}

bool conn_date_read_drops_time(const char* held, const char* text) {
  return conn_date_is_placeholder(held, CONN_OPEN_DATE, CONN_OPEN_MARK) && conn_date_deliver(held) == text;
}

bool conn_date_key_text(void* object, const char* field, std::string* text) {
  const clktime* time = conn_date_held(object, field);
  if (time == nullptr || !clk_time_is_far(*time)) return false;
  // As every date is read (in client time), without the far-future mark.
  char out[CLK_TEXT_SIZE] = {};
  if (clk_time_clk_to_str_option(CLK_STR_ADJUST | CLK_STR_NO_FAR, time, out, sizeof out) != 0) {
    cpi_alert_clear();
    return false;
  }
  *text = out;
  return true;
}

bool conn_date_from_server(const std::string& text, std::string* given, std::string* why) {
  why->clear();
  if (text.empty() || !loc_reg_is_inited()) {
    *given = text;
    return true;
  }
  // A placeholder stands for a date, not for a time of the server's.
  clktime stored{};
  if (conn_date_deliver(text) != text || clk_time_str_to_clk_adj(0, text.c_str(), &stored) != 0 ||
      clk_time_is_null(stored)) {
    cpi_alert_clear();
    *given = text;
    return true;
  }
  // As a key's date is read: in client time, with its time on the
  // calendar's last day as well.
  char out[CLK_TEXT_SIZE] = {};
  if (clk_time_clk_to_str_option(CLK_STR_ADJUST | CLK_STR_NO_FAR, &stored, out, sizeof out) != 0) {
    cpi_alert_clear();
    *given = text;
    return true;
  }
  *why = conn_date_names_other(out, stored);
  if (!why->empty()) return false;
  *given = out;
  return true;
}

std::string conn_date_names_other(const std::string& text, const clktime& stored) {
  const std::string delivered = conn_date_deliver(text);
  clktime named{};
  if (clk_time_str_to_clk(delivered.c_str(), &named) != 0) {
    cpi_alert_clear();
    return "";
  }
  if (named.day == stored.day && named.ticks == stored.ticks) return "";
  const char* named_as = clk_time_is_null(named)  ? ", the unknown date's text,"
                     : clk_time_is_far(named) ? ", the open-ended date's text,"
                                              : "";
  return "is written in the agent's clock as \"" + delivered + "\"" + named_as +
         " which as a key finds another row, the one stored at " + conn_date_server_text(named) +
         ": no key is handed out for it (the agent run in the server's time zone reads it)";
}

std::string conn_date_key_names_other(void* object, const char* field, const std::string& text) {
  const clktime* held = conn_date_held(object, field);
  return held != nullptr ? conn_date_names_other(text, *held) : "";
}

std::string conn_date_stored_text(void* object, const char* field) {
  const clktime* held = conn_date_held(object, field);
  return held != nullptr ? conn_date_server_text(*held) : "";
}

bool conn_date_reads_back(void* object, const char* field, const std::string& text) {
  const clktime* held = conn_date_held(object, field);
  if (held == nullptr) return true;
  clktime sent{};
  if (clk_time_str_to_clk(text.c_str(), &sent) != 0) {
    cpi_alert_clear();
    return true;
  }
  return sent.day == held->day && sent.ticks == held->ticks;
}

const char* conn_date_cond_refusal(long field_type, int type_code, const char* text) {
  if (text == nullptr || !loc_reg_is_inited() || conn_field_kind(field_type, type_code).kind != cmn_fkind::date)
    return nullptr;
  clktime time{};
  // A time the clock reads before the calendar's first day (in the
  // server's clock) is no date the CRM holds: its search would fail.
  if (clk_time_str_to_clk(text, &time) == 0) return time.day < CLK_NULL_DAY ? CONN_DATE_BEFORE_FIRST : nullptr;
  cpi_alert_print(nullptr, 0);
  cpi_alert_clear();
  return CONN_DATE_NOT_TAKEN;
}
