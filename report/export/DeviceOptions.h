// The options that know their device: control options on the option component and the global
// set's format options whose Visible registers their format's device class when it turns on
// and unregisters it when it turns off; the option component TExtraOptions, which registers
// with the global set while it exists; and the global set itself, which lives from the
// export unit's start to its end (ExportDevices.h).
#pragma once

#include "report/export/ExtraComponent.h"
#include "report/export/FormatsOptions.h"

#define KOVAR_DEVICE_CONTROL_OPTIONS(Name, Parent) \
  class Name : public Parent {                     \
    KOVAR_CLASS(Name, Parent)                      \
    void SetVisible(bool Value) override;          \
  };

KOVAR_DEVICE_CONTROL_OPTIONS(THTMLDeviceControlOptions, THTMLControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TXHTMLDeviceControlOptions, TXHTMLControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TRTFDeviceControlOptions, TRTFControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TWK1DeviceControlOptions, TWK1ControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TWQ1DeviceControlOptions, TWQ1ControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TXLSDeviceControlOptions, TXLSControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TPDFDeviceControlOptions, TPDFControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TGraphicDeviceControlOptions, TGraphicControlOptions)
KOVAR_DEVICE_CONTROL_OPTIONS(TPRNDeviceControlOptions, TPRNControlOptions)

#undef KOVAR_DEVICE_CONTROL_OPTIONS

#define KOVAR_DEVICE_OPTIONS(Name, Parent)         \
  class Name : public Parent {                     \
    KOVAR_CLASS(Name, Parent)                      \
    Name() = default;                              \
    void SetVisibleOption(bool Value) override;    \
  };

KOVAR_DEVICE_OPTIONS(THTMLDeviceOptions, THTMLFormatOptions)
KOVAR_DEVICE_OPTIONS(TXHTMLDeviceOptions, TXHTMLFormatOptions)
KOVAR_DEVICE_OPTIONS(TRTFDeviceOptions, TRTFFormatOptions)
KOVAR_DEVICE_OPTIONS(TWK1DeviceOptions, TWK1FormatOptions)
KOVAR_DEVICE_OPTIONS(TWQ1DeviceOptions, TWQ1FormatOptions)
KOVAR_DEVICE_OPTIONS(TXLSDeviceOptions, TXLSFormatOptions)
KOVAR_DEVICE_OPTIONS(TPDFDeviceOptions, TPDFFormatOptions)
KOVAR_DEVICE_OPTIONS(TGraphicDeviceOptions, TGraphicFormatOptions)
KOVAR_DEVICE_OPTIONS(TPRNDeviceOptions, TPRNFormatOptions)

#undef KOVAR_DEVICE_OPTIONS

// The global set: device options at their constructor defaults.
class TExtraDevicesOptions : public TExtraFormatsOptions {
  KOVAR_CLASS(TExtraDevicesOptions, TExtraFormatsOptions)

  TExtraDevicesOptions();
  ~TExtraDevicesOptions() override;
};

// The option component a form carries. The most recently created one supplies the options of
// every export job; once used, its values stay in the global set after it is freed.
class TExtraOptions : public TExtraComponent {
  KOVAR_CLASS(TExtraOptions, TExtraComponent)
  using OwnerType = TComponent;

  explicit TExtraOptions(TComponent* AOwner);
  ~TExtraOptions() override;

  String About() const override;
};

// The global set; null outside the export unit's lifetime.
TExtraDevicesOptions* ExtraDevicesOptions();
// The unit's start and end make and free it (RegisterExportDevices, UnregisterExportDevices).
void CreateExtraDevicesOptions();
void FreeExtraDevicesOptions();
