// Result-code texts and interface-id text forms.
#include "platform/runtime/Com.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

// Turns result codes into fixed English texts and converts interface ids between their binary form
// and the braced 38-character text. Parsing runs from StringToGUID through TryStringToGUID, which
// checks the layout before ReadHex decodes the digit groups. StringToGUID differs from
// TryStringToGUID in raising where the latter returns false. No state is shared between calls.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

String HResultText(HRESULT hr) {
  switch (hr) {
    case S_OK: return "The operation completed successfully";
    case S_FALSE: return "The operation completed with a false result";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_FAIL: return "Unspecified error";
    case E_INVALIDARG: return "The parameter is incorrect";
    case DISP_E_UNKNOWNINTERFACE: return "Unknown interface";
    case DISP_E_MEMBERNOTFOUND: return "Member not found";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found";
    case DISP_E_TYPEMISMATCH: return "Type mismatch";
    case DISP_E_UNKNOWNNAME: return "Unknown name";
    case DISP_E_EXCEPTION: return "Exception occurred";
    case DISP_E_BADINDEX: return "Invalid index";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters";
    case CONNECT_E_NOCONNECTION: return "The connection does not exist";
    case CONNECT_E_CANNOTCONNECT: return "The sink does not support the event interface";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CO_E_CLASSSTRING: return "Invalid class string";
    case CO_E_NOTINITIALIZED: return "The object library has not been initialized";
    case RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients";
    case RPC_S_SERVER_UNAVAILABLE_HR: return "The RPC server is unavailable";
    // The number keeps an unlisted code apart from E_FAIL, whose text is the same words without
    // it.
    default: return "Unspecified error (0x" + IntToHex(static_cast<Integer>(hr), 8) + ")";
  }
}

namespace {

// Does no bounds check: the caller must ensure that at + digits stays within text. More than 16
// digits would overflow value. On false, value holds the digits read so far. "1F" gives 1 * 16 +
// 15 = 31.
bool ReadHex(const String& text, size_t at, size_t digits, std::uint64_t& value) {
  value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    value = value * 16 + static_cast<std::uint64_t>(d);
  }
  return true;
}

}  // namespace

bool TryStringToGUID(const String& text, GUID& result) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    return false;
  std::uint64_t v;
  // Parsing fills a local copy, so result stays untouched when a later group turns out to be
  // malformed.
  GUID g;
  if (!ReadHex(text, 1, 8, v)) return false;
  g.data1 = static_cast<std::uint32_t>(v);
  if (!ReadHex(text, 10, 4, v)) return false;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!ReadHex(text, 15, 4, v)) return false;
  g.data3 = static_cast<std::uint16_t>(v);
  // Start of each two-digit byte; the step from 22 to 25 jumps the dash at 24.
  static constexpr size_t kBytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytes[i], 2, v)) return false;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  result = g;
  return true;
}

GUID StringToGUID(const String& text) {
  GUID g;
  if (!TryStringToGUID(text, g)) throw EConvertError("'" + text + "' is not a valid GUID value");
  return g;
}

String GUIDToString(const GUID& g) {
  // Widening to Int64 keeps a data1 of 0x80000000 or more positive.
  String s = "{" + IntToHex(static_cast<Int64>(g.data1), 8) + "-" + IntToHex(static_cast<Integer>(g.data2), 4) + "-" +
             IntToHex(static_cast<Integer>(g.data3), 4) + "-";
  for (int i = 0; i < 8; ++i) {
    // The fourth dash falls after the first two bytes of data4, matching the layout
    // TryStringToGUID expects.
    if (i == 2) s += "-";
    s += IntToHex(static_cast<Integer>(g.data4[i]), 2);
  }
  return s + "}";
}
