// TppBackgroundPrintSettings: a report's background printing switches, streamed with the
// layout. Active can be on only while Enabled is.
#pragma once

#include "platform/components/Component.h"

class TppBackgroundPrintSettings : public TPersistent {
  KOVAR_CLASS(TppBackgroundPrintSettings, TPersistent)

  TppBackgroundPrintSettings() = default;

  void Assign(TPersistent* Source) override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Active() const { return active_; }
  // Stored only while Enabled; false otherwise.
  void SetActive(bool value) { active_ = enabled_ && value; }

  static void Publish(TPublisher<TppBackgroundPrintSettings>& p);

 private:
  bool enabled_ = false;
  bool active_ = false;
};
