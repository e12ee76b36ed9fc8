// Options whose Visible adds and removes their device, the option component and the global set.
#include "report/export/DeviceOptions.h"

#include <memory>

#include "report/export/ExportDevices.h"

namespace {

// The pointer starts null and is handed out by reference, so creating, reading and freeing all act
// on this one static object.
std::unique_ptr<TExtraDevicesOptions>& GlobalDevicesOptions() {
  static std::unique_ptr<TExtraDevicesOptions> options;
  return options;
}

}  // namespace

TExtraDevicesOptions* ExtraDevicesOptions() { return GlobalDevicesOptions().get(); }

// A repeated call keeps the existing set, so pointers already obtained from ExtraDevicesOptions()
// stay valid.
void CreateExtraDevicesOptions() {
  if (!GlobalDevicesOptions()) GlobalDevicesOptions() = std::make_unique<TExtraDevicesOptions>();
}

// reset() stores null before it deletes the old set, so code run by the set's destructor already
// gets null from ExtraDevicesOptions().
void FreeExtraDevicesOptions() { GlobalDevicesOptions().reset(); }

// A change of Visible registers (on) or unregisters (off) the device first, then stores it.
#define KOVAR_DEVICE_VISIBLE(Name, Device, Setter, Current)         \
  void Name::Setter(bool Value) {                                   \
    if (Value != (Current)) ppSetExportDeviceRegistered<Device>(Value); \
    inherited::Setter(Value);                                       \
  }

// The setter compares with the old value, so it must do so before the inherited setter stores the
// new one. Setting Visible to true while it is already true leaves the registration alone but
// still calls the inherited setter. The control options read Visible through a method and the
// format options as a field, hence the Current argument.
KOVAR_DEVICE_VISIBLE(THTMLDeviceControlOptions, THTMLDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TXHTMLDeviceControlOptions, TXHTMLDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TRTFDeviceControlOptions, TRTFDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TWK1DeviceControlOptions, TWK1Device, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TWQ1DeviceControlOptions, TWQ1Device, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TXLSDeviceControlOptions, TXLSDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TPDFDeviceControlOptions, TPDFDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TGraphicDeviceControlOptions, TGraphicDevice, SetVisible, Visible())
KOVAR_DEVICE_VISIBLE(TPRNDeviceControlOptions, TPRNDevice, SetVisible, Visible())

KOVAR_DEVICE_VISIBLE(THTMLDeviceOptions, THTMLDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TXHTMLDeviceOptions, TXHTMLDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TRTFDeviceOptions, TRTFDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TWK1DeviceOptions, TWK1Device, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TWQ1DeviceOptions, TWQ1Device, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TXLSDeviceOptions, TXLSDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TPDFDeviceOptions, TPDFDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TGraphicDeviceOptions, TGraphicDevice, SetVisibleOption, Visible)
KOVAR_DEVICE_VISIBLE(TPRNDeviceOptions, TPRNDevice, SetVisibleOption, Visible)

#undef KOVAR_DEVICE_VISIBLE

TExtraDevicesOptions::TExtraDevicesOptions() {
  // Each entry is the device-aware subclass, so a virtual SetVisibleOption call through the base
  // class also updates the device registration.
  HTML_ = std::make_unique<THTMLDeviceOptions>();
  XHTML_ = std::make_unique<TXHTMLDeviceOptions>();
  RTF_ = std::make_unique<TRTFDeviceOptions>();
  PDF_ = std::make_unique<TPDFDeviceOptions>();
  WK1_ = std::make_unique<TWK1DeviceOptions>();
  XLS_ = std::make_unique<TXLSDeviceOptions>();
  WQ1_ = std::make_unique<TWQ1DeviceOptions>();
  Graphic_ = std::make_unique<TGraphicDeviceOptions>();
  PRN_ = std::make_unique<TPRNDeviceOptions>();
}

// The entries go here, before the base class's own destructor starts.
TExtraDevicesOptions::~TExtraDevicesOptions() { FreeEntries(); }

namespace {

// Builds the device-aware group for each format. The caller receives ownership of them all in one
// object, which TExtraOptions passes on to its base constructor.
TExtraControlOptionObjects DeviceAwareGroups() {
  TExtraControlOptionObjects o;
  o.HTML = std::make_unique<THTMLDeviceControlOptions>();
  o.XHTML = std::make_unique<TXHTMLDeviceControlOptions>();
  o.RTF = std::make_unique<TRTFDeviceControlOptions>();
  o.Lotus = std::make_unique<TWK1DeviceControlOptions>();
  o.Quattro = std::make_unique<TWQ1DeviceControlOptions>();
  o.Excel = std::make_unique<TXLSDeviceControlOptions>();
  o.Graphic = std::make_unique<TGraphicDeviceControlOptions>();
  o.PDF = std::make_unique<TPDFDeviceControlOptions>();
  o.DotMatrix = std::make_unique<TPRNDeviceControlOptions>();
  return o;
}

// Registers the component before the inherited constructor sets the defaults.
TExtraControlOptionObjects RegisteredGroups(TExtraComponent* aComponent) {
  // This runs while the base constructor's arguments are evaluated, so aComponent is only an
  // address here: no member may be used yet. Without a global set the groups are still made, and
  // the component is simply not added.
  if (TExtraDevicesOptions* global = ExtraDevicesOptions()) global->AddComponent(aComponent);
  return DeviceAwareGroups();
}

}  // namespace

TExtraOptions::TExtraOptions(TComponent* AOwner) : TExtraComponent(AOwner, RegisteredGroups(this)) {}

TExtraOptions::~TExtraOptions() {
  // The component leaves the set before its base part is destroyed. The set may already be gone
  // when the export unit ended first, hence the test.
  if (TExtraDevicesOptions* global = ExtraDevicesOptions()) global->RemoveComponent(this);
}

String TExtraOptions::About() const { return "Kovar Report Export 1.0"; }
