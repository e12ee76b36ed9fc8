// Windowless drawing controls: TBevel (lines and boxes), TShape (a figure with pen and
// brush), TPaintBox (drawn by OnPaint) and TImage (a picture, or a bitmap to draw on).
#pragma once

#include <memory>

#include "platform/gui/Picture.h"
#include "platform/gui/WinControl.h"

// The four line shapes are two pixels thick, one in each bevel colour. bsSpacer paints nothing and
// just takes up room.
KOVAR_ENUM_TYPE(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
KOVAR_ENUM_TYPE(TBevelStyle, bsLowered, bsRaised)
KOVAR_ENUM_TYPE(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TBevel : public TGraphicControl {
  KOVAR_CLASS(TBevel, TGraphicControl)
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle value);
  static void Publish(TPublisher<TBevel>& p);

 protected:
  void Paint() override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

class TShape : public TGraphicControl {
  KOVAR_CLASS(TShape, TGraphicControl)
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType value);
  TPen* Pen() const { return pen_.get(); }
  // Assigns into the owned pen, so the pen object and the OnChange hook on it stay in place.
  // SetBrush does the same.
  void SetPen(TPen* value) { pen_->Assign(value); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  static void Publish(TPublisher<TShape>& p);

 protected:
  void Paint() override;

 private:
  TShapeType shape_ = stRectangle;
  // Created in the constructor and kept for the control's whole life; Pen() and Brush() lend them
  // out.
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

class TPaintBox : public TGraphicControl {
  KOVAR_CLASS(TPaintBox, TGraphicControl)
  explicit TPaintBox(TComponent* AOwner);
  // Called from Paint with the box as Sender. Drawing done elsewhere is lost at the next repaint,
  // so it belongs here.
  TNotifyEvent OnPaint;
  static void Publish(TPublisher<TPaintBox>& p);

 protected:
  void Paint() override;
};

class TImage : public TGraphicControl {
  KOVAR_CLASS(TImage, TGraphicControl)
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return picture_.get(); }
  // The picture object itself stays the same, so its change hook still leads to PictureChanged.
  void SetPicture(TPicture* value) { picture_->Assign(value); }
  // Drawing on the image's canvas draws on its bitmap (made when there is none).
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  // Stretching takes precedence: while it is on, Center has no effect on where the picture is
  // drawn.
  void SetStretch(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  static void Publish(TPublisher<TImage>& p);

 protected:
  void Paint() override;

 private:
  // Runs on every change the picture reports, and also from SetAutoSize and SetTransparent to
  // apply their new value.
  void PictureChanged();
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool autoSize_ = false;
  // Kept here and not just on the graphic, so that it can be applied again when the picture gets
  // another one.
  bool transparent_ = false;
};
