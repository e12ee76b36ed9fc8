/*
 * Resolves a name by walking two constant tables from the top and taking the first row whose name
 * matches. LookupConstant is the entry point that makes values: it tries the colours, then the
 * device types, then the two special names, and wraps whatever it finds in a newly allocated value
 * object. The tables are read-only, so calls share no changing state, and a name found nowhere
 * gives null.
 */
#include "report/script/IdentifierTables.h"

#include "report/script/ObjectValues.h"

#include <array>

#include "platform/runtime/Strings.h"
#include "report/script/TypedValues.h"

namespace {

struct ColorRow {
  const char* Name;
  std::uint32_t Value;
};

// Plain colours keep red in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue
// 0xFF0000. The row count is written by hand: lowering the number of rows without it would leave
// rows with a null Name for the lookup to compare.
constexpr std::array<ColorRow, 43> kColors{{
    {"clAqua", 0xFFFF00},           {"clBlack", 0x000000},          {"clBlue", 0xFF0000},
    {"clDkGray", 0x808080},         {"clFuchsia", 0xFF00FF},        {"clGray", 0x808080},
    {"clGreen", 0x008000},          {"clLime", 0x00FF00},           {"clLtGray", 0xC0C0C0},
    {"clMaroon", 0x000080},         {"clNavy", 0x800000},           {"clOlive", 0x008080},
    {"clPurple", 0x800080},         {"clRed", 0x0000FF},            {"clSilver", 0xC0C0C0},
    {"clTeal", 0x808000},           {"clWhite", 0xFFFFFF},          {"clYellow", 0x00FFFF},
    {"clNone", 0x1FFFFFFF},         {"clBackground", 0x80000001},   {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004},      {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},  {"clMenuText", 0x80000007},     {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},  {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D},    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},      {"clBtnShadow", 0x80000010},    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},      {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014}, {"cl3DDkShadow", 0x80000015},   {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},     {"clInfoBk", 0x80000018},
}};

struct DeviceRow {
  const char* Name;
  const char* Device;
};

constexpr std::array<DeviceRow, 6> kDevices{{
    {"dtArchive", "ArchiveFile"},          {"dtPrinter", "Printer"}, {"dtFile", "TextFile"},
    {"dtTextFile", "TextFile"},            {"dtReportTextFile", "ReportTextFile"}, {"dtScreen", "Screen"},
}};

}  // namespace

bool LookupColor(const String& name, Integer& value) {
  for (const ColorRow& row : kColors) {
    if (!SameText(name, row.Name)) continue;
    // For example clBtnFace, 0x8000000F, becomes -2147483633, while clNone stays positive. On a
    // miss value is left untouched.
    value = static_cast<Integer>(row.Value);  // system colours are negative as 32-bit
    return true;
  }
  return false;
}

bool LookupDeviceType(const String& name, String& deviceName) {
  for (const DeviceRow& row : kDevices) {
    if (!SameText(name, row.Name)) continue;
    deviceName = row.Device;
    return true;
  }
  return false;
}

TraValue* LookupConstant(const String& name) {
  // Left unset on purpose: it is read only after LookupColor has answered true.
  Integer color;
  if (LookupColor(name, color)) return new TraIntegerValue(color);
  String device;
  if (LookupDeviceType(name, device)) return new TraStringValue(device);
  if (SameText(name, "Null")) return new TraVariantValue(Null());
  if (SameText(name, "nil")) {
    auto* nil = new TraObjectValue();
    nil->SetObjectName("nil");
    return nil;
  }
  return nullptr;
}
