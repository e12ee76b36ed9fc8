// TppPreviewFormSettings: how a producer's preview window opens (window state and zoom).
// The producer owns one, streams it with the layout and applies it to an open preview
// through the change handler.
#pragma once

#include "platform/components/Component.h"
#include "platform/gui/Form.h"

KOVAR_ENUM_TYPE(TppZoomSettingType, zsWholePage, zsPageWidth, zs100Percent, zsPercentage)

class TppPreviewFormSettings : public TPersistent {
  KOVAR_CLASS(TppPreviewFormSettings, TPersistent)

  TppPreviewFormSettings() = default;

  // Copies the three values as they are: no clamping, no change notice.
  void Assign(TPersistent* Source) override;

  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState value);
  TppZoomSettingType ZoomSetting() const { return zoomSetting_; }
  void SetZoomSetting(TppZoomSettingType value);
  Integer ZoomPercentage() const { return zoomPercentage_; }
  // Clamped to 25..250; switches the zoom setting to zsPercentage.
  void SetZoomPercentage(Integer value);

  TNotifyEvent OnChange;

  static void Publish(TPublisher<TppPreviewFormSettings>& p);

 private:
  void Changed() { OnChange.CallIfAssigned(this); }

  TWindowState windowState_ = wsNormal;
  TppZoomSettingType zoomSetting_ = zsWholePage;
  Integer zoomPercentage_ = 100;
};
