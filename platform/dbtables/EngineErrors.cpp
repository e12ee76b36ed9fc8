/*
 * Turns result codes into messages and exceptions, trying the text kept by RefuseWith, then the
 * engine's last error, then its general text for the code.
 */
#include "platform/dbtables/EngineErrors.h"

namespace {

struct LayerFailure {
  DBIResult code = 0;
  String text;
};
thread_local LayerFailure lastLayerFailure;

}  // namespace

DBIResult RefuseWith(DBIResult code, const String& text) {
  lastLayerFailure = {code, text};
  return code;
}

String EngineErrorText(UNSIGNED32 code) {
  if (code == lastLayerFailure.code) return lastLayerFailure.text;
  char text[600] = {};
  UNSIGNED16 len = sizeof text;
  UNSIGNED32 last = 0;
  // The last error counts only when its code matches; otherwise its text belongs to another
  // failure.
  if (AdsGetLastError(&last, text, &len) == AE_SUCCESS && last == code && len > 0) return String(text, len);
  // The call above may have changed the length.
  len = sizeof text;
  if (AdsGetErrorString(code, text, &len) == AE_SUCCESS) return String(text, len);
  return "Engine error " + std::to_string(code);
}

void CheckEngine(UNSIGNED32 result) {
  if (result == AE_SUCCESS) return;
  String text = EngineErrorText(result);
  if (result == AE_TABLE_NOT_FOUND || result == AE_NO_TABLE_FOUND) throw EDBEngineError(DBIResults::NoSuchTable, text);
  throw EDBEngineError(result, text);
}
