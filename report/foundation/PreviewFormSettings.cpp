/*
 * Carries the window state and zoom of a preview window, and registers the class and its two enum
 * types for streaming. Each setter stores its value and then raises OnChange, so a handler reads
 * the new state. Assign writes the fields directly and stays silent.
 */
#include "report/foundation/PreviewFormSettings.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

// A null source, or one of another class, fails the cast and goes to the inherited Assign; the
// three fields are then not touched here.
void TppPreviewFormSettings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppPreviewFormSettings*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  windowState_ = source->windowState_;
  zoomPercentage_ = source->zoomPercentage_;
  zoomSetting_ = source->zoomSetting_;
}

void TppPreviewFormSettings::SetWindowState(TWindowState value) {
  windowState_ = value;
  Changed();
}

void TppPreviewFormSettings::SetZoomSetting(TppZoomSettingType value) {
  zoomSetting_ = value;
  Changed();
}

void TppPreviewFormSettings::SetZoomPercentage(Integer value) {
  // 400 is stored as 250 and 10 as 25. The percentage is stored before SetZoomSetting raises
  // OnChange, so a handler called from there already reads it.
  zoomPercentage_ = std::clamp<Integer>(value, 25, 250);
  SetZoomSetting(zsPercentage);
  Changed();
}

void TppPreviewFormSettings::Publish(TPublisher<TppPreviewFormSettings>& p) {
  p.Property("WindowState", &TppPreviewFormSettings::WindowState, &TppPreviewFormSettings::SetWindowState)
      .Default(wsNormal);
  p.Property("ZoomSetting", &TppPreviewFormSettings::ZoomSetting, &TppPreviewFormSettings::SetZoomSetting)
      .Default(zsWholePage);
  p.Property("ZoomPercentage", &TppPreviewFormSettings::ZoomPercentage,
             &TppPreviewFormSettings::SetZoomPercentage)
      .Default(100);
}

void RegisterPreviewFormSettingsClasses() {
  RegisterClass(TppPreviewFormSettings::StaticClass());
  ppRegisterEnumType("TppZoomSettingType", TypeInfo<TppZoomSettingType>());
  ppRegisterEnumType("TWindowState", TypeInfo<TWindowState>());
}

// Undoes the registration in reverse order; a type added to one function belongs in the other too.
void UnregisterPreviewFormSettingsClasses() {
  ppUnregisterEnumType("TWindowState");
  ppUnregisterEnumType("TppZoomSettingType");
  UnRegisterClass(TppPreviewFormSettings::StaticClass());
}
