// Call interface: errors, process-wide settings, dates and handle kinds.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"

#include <cmath>
#include <cstring>

// Reports errors, keeps process-wide settings, converts dates to and from Julian day numbers, and
// tells what kind of object a handle stands for. Most settings are fields of the one Engine
// instance, so a change holds for all connections; the date format is kept behind the detail
// functions. AdsGetLastError is the one function here that does not run inside EngineCall, and it
// returns AE_SUCCESS whatever error it reports.
UNSIGNED32 AdsGetLastError(UNSIGNED32* code, char* text, UNSIGNED16* len) {
  UNSIGNED32 last = 0;
  std::string message;
  LastEngineError(last, message);
  if (code) *code = last;
  if (text && len && *len > 0) {
    // Keeps one byte for the closing zero and cuts longer text: room for 10 holds 9 characters.
    // The test for a length above 0 keeps the subtraction from wrapping. The length handed back
    // leaves out the zero.
    std::size_t n = std::min<std::size_t>(message.size(), *len - 1u);
    std::memcpy(text, message.data(), n);
    text[n] = '\0';
    *len = static_cast<UNSIGNED16>(n);
  }
  return AE_SUCCESS;
}

UNSIGNED32 AdsGetErrorString(UNSIGNED32 code, char* text, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    std::string message = EngineErrorCatalogue(code);
    // A code without a catalogue text still gets one, such as "Error 1234.".
    PutText(message.empty() ? "Error " + std::to_string(code) + "." : message, text, len);
  });
}

UNSIGNED32 AdsSetDateFormat(const char* format) {
  return EngineCall(__func__, [&] {
    // SetDateFormat both judges the format and applies it, so no separate step follows.
    if (format == nullptr || !detail::SetDateFormat(format))
      RaiseEngineError(AE_INVALID_ARGUMENT, std::string("Date format \"") + (format ? format : "") + "\".");
  });
}

UNSIGNED32 AdsGetDateFormat(char* format, UNSIGNED16* len) {
  return EngineCall(__func__, [&] { PutText(detail::DateFormatText(), format, len); });
}

UNSIGNED32 AdsSetDecimals(UNSIGNED16 decimals) {
  return EngineCall(__func__, [&] { Engine::Instance().decimals = decimals; });
}

UNSIGNED32 AdsGetDecimals(UNSIGNED16* decimals) {
  return EngineCall(__func__, [&] {
    RequireOut(decimals);
    *decimals = Engine::Instance().decimals;
  });
}

UNSIGNED32 AdsShowDeleted(UNSIGNED16 show) {
  return EngineCall(__func__, [&] { Engine::Instance().showDeleted = show; });
}

UNSIGNED32 AdsGetDeleted(UNSIGNED16* show) {
  return EngineCall(__func__, [&] {
    RequireOut(show);
    *show = Engine::Instance().showDeleted;
  });
}

UNSIGNED32 AdsSetServerType(UNSIGNED16 serverTypes) {
  return EngineCall(__func__, [&] {
    // The mask 7 covers the lowest three bits, so 1 to 7 are accepted, while 0 and 8 are refused.
    if (serverTypes == 0 || (serverTypes & ~7u) != 0)
      RaiseEngineError(AE_INVALID_ARGUMENT, "Server type " + std::to_string(serverTypes) + ".");
    Engine::Instance().serverTypes = serverTypes;
  });
}

// The argument is ignored and no state changes; the same holds for AdsCacheOpenCursors.
UNSIGNED32 AdsCacheOpenTables(UNSIGNED16) { return EngineCall(__func__, [] {}); }
UNSIGNED32 AdsCacheOpenCursors(UNSIGNED16) { return EngineCall(__func__, [] {}); }

// Counts the engine's cursors, so open SQL results are included along with tables.
UNSIGNED32 AdsGetNumOpenTables(UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    *count = static_cast<UNSIGNED16>(Engine::Instance().cursors.size());
  });
}

// Each output is optional, and the description is written only if its length is given too.
UNSIGNED32 AdsGetVersion(UNSIGNED32* major, UNSIGNED32* minor, char* letter, char* description, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    if (major) *major = 1;
    if (minor) *minor = 0;
    if (letter) *letter = ' ';
    if (description && len) PutText(std::string("Kovar table engine on SQLite ") + sqlite3_libversion(), description, len);
  });
}

UNSIGNED32 AdsConvertJulianToString(double julian, char* text, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    // NaN compares false with both bounds and would pass them, so isfinite is needed as well.
    if (!std::isfinite(julian) || julian < 0 || julian > 5373484)
      RaiseEngineError(AE_INVALID_ARGUMENT, "Julian day out of range.");
    // Days below 1721426 are accepted but give empty text. The cast drops a fraction: 2451545.7 is
    // formatted as day 2451545.
    PutText(julian < 1721426 ? std::string() : detail::FormatDate(static_cast<std::int32_t>(julian)), text, len);
  });
}

UNSIGNED32 AdsConvertStringToJulian(const char* text, UNSIGNED16 len, double* julian) {
  return EngineCall(__func__, [&] {
    RequireOut(julian);
    // Reading stops at len or at a zero byte, whichever comes first, so the text need not be
    // terminated.
    std::string value = text ? std::string(text, strnlen(text, len)) : std::string();
    std::int32_t j = 0;
    if (!detail::ParseDate(value, j)) RaiseEngineError(AE_INVALID_ARGUMENT, "\"" + value + "\" is not a date.");
    *julian = j;
  });
}

UNSIGNED32 AdsGetHandleType(ADSHANDLE handle, UNSIGNED16* kind) {
  return EngineCall(__func__, [&] {
    RequireOut(kind);
    Engine& e = Engine::Instance();
    // Each map is asked in turn. A cursor reports its own kind, because tables and results share
    // one map.
    if (e.connections.count(handle)) *kind = ADS_CONNECTION;
    else if (e.cursors.count(handle)) *kind = e.cursors[handle]->kind;
    else if (e.statements.count(handle)) *kind = ADS_STATEMENT;
    else if (e.finds.count(handle)) *kind = ADS_FIND_HANDLE;
    else if (e.indexes.count(handle)) *kind = ADS_INDEX_ORDER;
    else RaiseEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + ".");
  });
}
