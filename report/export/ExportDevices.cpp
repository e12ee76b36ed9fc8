// The nine export devices: their writers, their texts and the export unit's start and end.
#include "report/export/ExportDevices.h"

#include "platform/components/ClassRegistry.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportFormats.h"

namespace {

// The texts a device is chosen and offered by; the language index is not used.
struct DeviceTexts {
  // Plain C strings let the tables below be constexpr; the accessors turn them into a String on
  // each call.
  const char* Name;
  // Written without the dot.
  const char* Ext;
  // Pairs of label and pattern joined by "|": "Excel files|*.XLS|All files|*.*" offers two
  // choices.
  const char* Filter;
  const char* Description;
};

constexpr DeviceTexts kWK1{"LotusFile", "WK1", "123 files|*.WK1|All files|*.*", "Lotus File"};
constexpr DeviceTexts kWQ1{"QuattroFile", "WQ1", "Quattro files|*.WQ1|All files|*.*", "Quattro File"};
constexpr DeviceTexts kXLS{"ExcelFile", "XLS", "Excel files|*.XLS|All files|*.*", "Excel File"};
// Unlike the other filters this one has no "All files" choice, but one pattern for each picture
// type. The default extension matches the first pattern.
constexpr DeviceTexts kGraphic{"GraphicFile", "BMP", "BMP files|*.BMP|JPEG files|*.JPG|TIFF files|*.TIF|WMF files|*.WMF",
                               "Graphic File"};
constexpr DeviceTexts kHTML{"HTMLFile", "HTM", "HTML files|*.HTM|All files|*.*", "HTML File"};
// Shares its extension with HTML, so only the device name and the label tell the two apart.
constexpr DeviceTexts kXHTML{"XHTMLFile", "HTM", "XHTML files|*.HTM|All files|*.*", "XHTML File"};
constexpr DeviceTexts kRTF{"RTFFile", "RTF", "RTF files|*.RTF|All files|*.*", "RTF File"};
constexpr DeviceTexts kPDF{"PDFFile", "PDF", "PDF files|*.PDF|All files|*.*", "PDF File"};
constexpr DeviceTexts kPRN{"PrinterFile", "PRN", "Printer File|*.PRN|All files|*.*", "Printer File"};

}  // namespace

#define KOVAR_EXPORT_DEVICE_TEXTS(Device, Texts)                                    \
  String Device::DeviceName() { return Texts.Name; }                                 \
  String Device::DefaultExt() { return Texts.Ext; }                                  \
  String Device::DefaultExtFilter() { return Texts.Filter; }                         \
  String Device::DeviceDescription(Integer) { return Texts.Description; }

// These are static functions, so nothing overrides at run time: a class is asked by its own name.
// TXHTMLDevice therefore needs its own set, or the calls would find the texts of its parent
// THTMLDevice.
KOVAR_EXPORT_DEVICE_TEXTS(TWK1Device, kWK1)
KOVAR_EXPORT_DEVICE_TEXTS(TWQ1Device, kWQ1)
KOVAR_EXPORT_DEVICE_TEXTS(TXLSDevice, kXLS)
KOVAR_EXPORT_DEVICE_TEXTS(TGraphicDevice, kGraphic)
KOVAR_EXPORT_DEVICE_TEXTS(THTMLDevice, kHTML)
KOVAR_EXPORT_DEVICE_TEXTS(TXHTMLDevice, kXHTML)
KOVAR_EXPORT_DEVICE_TEXTS(TRTFDevice, kRTF)
KOVAR_EXPORT_DEVICE_TEXTS(TPDFDevice, kPDF)
KOVAR_EXPORT_DEVICE_TEXTS(TPRNDevice, kPRN)

#undef KOVAR_EXPORT_DEVICE_TEXTS

TWK1Device::TWK1Device(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TWK1Format>()); }
TWQ1Device::TWQ1Device(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TWQ1Format>()); }
TXLSDevice::TXLSDevice(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TXLSFormat>()); }
// These two writers can put every page into a file of its own, leaving the main file empty.
TGraphicDevice::TGraphicDevice(TComponent* aOwner) : TExtraDevice(aOwner) {
  SetFormat(std::make_unique<TGraphicFormat>());
  SetRemovesEmptyMainFile(true);
}
THTMLDevice::THTMLDevice(TComponent* aOwner) : TExtraDevice(aOwner) {
  // This body also runs first for every TXHTMLDevice, so the main file setting below is made for
  // that device too, before it puts in its own writer.
  SetFormat(std::make_unique<THTMLFormat>());
  SetRemovesEmptyMainFile(true);
}
// The HTML writer the parent made is freed here; the XHTML one is the device's only writer.
TXHTMLDevice::TXHTMLDevice(TComponent* aOwner) : THTMLDevice(aOwner) { SetFormat(std::make_unique<TXHTMLFormat>()); }
TRTFDevice::TRTFDevice(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TRTFFormat>()); }
TPDFDevice::TPDFDevice(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TPDFFormat>()); }
TPRNDevice::TPRNDevice(TComponent* aOwner) : TExtraDevice(aOwner) { SetFormat(std::make_unique<TPRNFormat>()); }

namespace {

// Both directions walk the classes in the same order, which is the order of registration at the
// unit's start. A new device needs a line here to be registered by default.
void SetAllRegistered(bool aRegistered) {
  ppSetExportDeviceRegistered<TWK1Device>(aRegistered);
  ppSetExportDeviceRegistered<TWQ1Device>(aRegistered);
  ppSetExportDeviceRegistered<TXLSDevice>(aRegistered);
  ppSetExportDeviceRegistered<TGraphicDevice>(aRegistered);
  ppSetExportDeviceRegistered<THTMLDevice>(aRegistered);
  ppSetExportDeviceRegistered<TXHTMLDevice>(aRegistered);
  ppSetExportDeviceRegistered<TRTFDevice>(aRegistered);
  ppSetExportDeviceRegistered<TPDFDevice>(aRegistered);
  ppSetExportDeviceRegistered<TPRNDevice>(aRegistered);
}

}  // namespace

void RegisterExportDevices() {
  // The global set doubles as the sign that the unit has started, so a second start registers
  // nothing twice.
  if (ExtraDevicesOptions()) return;
  // Made before the device classes are registered, so no class is on offer while the set is
  // missing.
  CreateExtraDevicesOptions();
  SetAllRegistered(true);
  RegisterClass(TExtraOptions::StaticClass());  // forms carry the option component
}

void UnregisterExportDevices() {
  // An end without a start, or a second end, stops here and unregisters nothing.
  if (!ExtraDevicesOptions()) return;
  // Clears the started sign as well, so a later RegisterExportDevices starts afresh with a new
  // set. Option components that outlive this call find no set in their destructor and skip their
  // removal from it.
  FreeExtraDevicesOptions();
  SetAllRegistered(false);
  UnRegisterClass(TExtraOptions::StaticClass());
}
