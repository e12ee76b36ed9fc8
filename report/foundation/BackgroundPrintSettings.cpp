/*
 * Copies the two switches from one settings object to another, publishes them as streamed
 * properties and enters the class in the class registry or takes it out again.
 */
#include "report/foundation/BackgroundPrintSettings.h"

#include "platform/components/ClassRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

void TppBackgroundPrintSettings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppBackgroundPrintSettings*>(Source);
  // A null source or one of another class fails the cast and goes to the inherited Assign; both
  // switches stay untouched here.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  enabled_ = source->enabled_;
  active_ = source->active_;
}

void TppBackgroundPrintSettings::Publish(TPublisher<TppBackgroundPrintSettings>& p) {
  // Enabled first, so that a stream read back can switch Active on.
  p.Property("Enabled", &TppBackgroundPrintSettings::Enabled, &TppBackgroundPrintSettings::SetEnabled)
      .Default(false);
  p.Property("Active", &TppBackgroundPrintSettings::Active, &TppBackgroundPrintSettings::SetActive).Default(false);
}

void RegisterBackgroundPrintSettingsClasses() {
  RegisterClass(TppBackgroundPrintSettings::StaticClass());
}

void UnregisterBackgroundPrintSettingsClasses() {
  UnRegisterClass(TppBackgroundPrintSettings::StaticClass());
}
