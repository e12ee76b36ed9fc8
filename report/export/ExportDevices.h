// The nine export devices, one per format, each with its writer and the texts it is chosen
// and offered by. RegisterExportDevices starts the export unit (the global option set, then
// the nine device classes in their order); UnregisterExportDevices ends it. A program that
// exports calls them, as it registers its report classes.
#pragma once

#include "report/export/ExtraDevice.h"

#define KOVAR_EXPORT_DEVICE(Name, Parent)                 \
  KOVAR_CLASS(Name, Parent)                               \
  using OwnerType = TComponent;                           \
  explicit Name(TComponent* aOwner);                      \
  static String DeviceName();                             \
  static String DefaultExt();                             \
  static String DefaultExtFilter();                       \
  static String DeviceDescription(Integer aLanguageIndex);

class TWK1Device : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TWK1Device, TExtraDevice)
};

class TWQ1Device : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TWQ1Device, TExtraDevice)
};

class TXLSDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TXLSDevice, TExtraDevice)
};

class TGraphicDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TGraphicDevice, TExtraDevice)
};

class THTMLDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(THTMLDevice, TExtraDevice)
};

// Its only writer is an XHTML one.
class TXHTMLDevice : public THTMLDevice {
  KOVAR_EXPORT_DEVICE(TXHTMLDevice, THTMLDevice)
};

class TRTFDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TRTFDevice, TExtraDevice)
};

class TPDFDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TPDFDevice, TExtraDevice)
};

class TPRNDevice : public TExtraDevice {
  KOVAR_EXPORT_DEVICE(TPRNDevice, TExtraDevice)
};

#undef KOVAR_EXPORT_DEVICE

// Registers or unregisters one format's device class (the Visible options do this).
template <class Device>
void ppSetExportDeviceRegistered(bool aRegistered) {
  if (aRegistered)
    ppRegisterDeviceClass<Device>();
  else
    ppUnregisterDeviceClass(Device::StaticClass());
}

// The export unit's start and end; a second start before an end does nothing.
// The start also registers the option component class, so that forms can carry it.
// Explicit because static libraries would drop a registration object that nothing refers to.
void RegisterExportDevices();
void UnregisterExportDevices();
