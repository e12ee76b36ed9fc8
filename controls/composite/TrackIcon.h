// A small picture the user drags sideways with the left button (the rich-text ruler's indent
// markers). The picture's bottom-left pixel colour shows through.
#pragma once

#include <memory>

#include "platform/gui/WinControl.h"

class TBitmap;

class TwwTrackIcon : public TGraphicControl {
  KOVAR_CLASS(TwwTrackIcon, TGraphicControl)

  explicit TwwTrackIcon(TComponent* AOwner);
  ~TwwTrackIcon() override;

  const String& BitmapName() const { return bitmapName_; }
  // Loads the program's picture of that name (case ignored) and takes its size; a name with
  // no picture leaves an empty picture and a 0×0 control.
  void SetBitmapName(const String& Value);
  // Limits of Left while dragged; 0: no limit.
  Integer MinValue() const { return minValue_; }
  void SetMinValue(Integer Value) { minValue_ = Value; }
  Integer MaxValue() const { return maxValue_; }
  void SetMaxValue(Integer Value) { maxValue_ = Value; }
  TBitmap* Bitmap() const { return bitmap_.get(); }

  // After a drag that moved the icon.
  TNotifyEvent OnIconEndDrag;

  static void Publish(TPublisher<TwwTrackIcon>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // Follows the pointer with the parent form's window holding the capture, until the release
  // or anything else that takes the capture away.
  void StartDrag(Integer X0, Integer Y0);

 private:
  Integer Limited(Integer Left) const;

  std::unique_ptr<TBitmap> bitmap_;
  String bitmapName_;
  Integer minValue_ = 0;
  Integer maxValue_ = 0;
};

// The ruler's marker pictures, "WWRULERUP" and "WWRULERDOWN"; registering twice does nothing.
void RegisterRulerMarkerPictures();
