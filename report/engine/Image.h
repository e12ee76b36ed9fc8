// TppCustomImage: a picture printed in the component's rectangle, at its own size or
// stretched (keeping its proportions on request), centred or at the top left. It counts the
// picture changes of a run so that each picture printed gets a name of its own, which lets
// devices keep one copy of a picture that many pages print. TppImage holds the picture in
// the layout.
#pragma once

#include <memory>

#include "platform/gui/Picture.h"
#include "report/engine/CustomComponent.h"

class TCanvas;

class TppCustomImage : public TppCustomComponent {
  KOVAR_CLASS(TppCustomImage, TppCustomComponent)

  explicit TppCustomImage(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  ~TppCustomImage() override;

  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool DirectDraw() const { return directDraw_; }
  void SetDirectDraw(bool value);
  bool MaintainAspectRatio() const { return maintainAspectRatio_; }
  void SetMaintainAspectRatio(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  void SetTransparent(bool value) override;
  // Picture changes counted since the run began (Init); part of the printed image's name.
  Integer ImageCounter() const { return imageCounter_; }

  // The picture's change handler: sizes an auto-sized component to the picture and counts
  // the change when the page is generated for the first time.
  virtual void PictureChanged();
  virtual TPicture* GetPicture() { return picture_.get(); }
  // Takes a copy.
  virtual void SetPicture(TPicture* value);
  // Paints the component at (0, 0) of the canvas as the designer shows it.
  void PaintDesignControl(TCanvas* aCanvas) override;

  String GetCaption() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void Init() override;
  void ConvertFromVersion(Integer aVersion) override;
  bool HasColor() override { return false; }
  bool HasFontColor() override { return false; }

 protected:
  // The picture itself, for descendants that fill it.
  TPicture* OwnPicture() const { return picture_.get(); }
  // The frame of an empty picture in the designer.
  virtual bool DashedEmptyFrame() const { return false; }
  void BeforeDestruction() override;

 private:
  bool center_ = true;
  bool directDraw_ = false;
  bool maintainAspectRatio_ = false;
  bool stretch_ = false;
  std::unique_ptr<TPicture> picture_;
  Integer imageCounter_ = 0;
};

class TppImage : public TppCustomImage {
  KOVAR_CLASS(TppImage, TppCustomImage)
  using OwnerType = TComponent;

  explicit TppImage(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void PictureClick(TObject* Sender);

  TPicture* Picture() const { return OwnPicture(); }
  void SetAutoSize(bool value) override;
  // In the designer: the open-picture dialog; a chosen file becomes the picture. Needs a
  // band in a report.
  void LoadPictureFromFile();

  static void Publish(TPublisher<TppImage>& p);

 protected:
  bool DashedEmptyFrame() const override { return true; }
};

// Describes TppCustomImage to scripts: the placement switches.
class TraTppCustomImageRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTppCustomImageRTTI, TraTppComponentRTTI)

  TraTppCustomImageRTTI() = default;

  TClass RefClass() const override { return TppCustomImage::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// What every image publishes beyond the basics.
template <class T>
void PublishImageSwitches(TPublisher<T>& p) {
  p.Property("Center", &T::Center, [](T& i, bool v) { i.SetCenter(v); }).Default(true);
  p.Property("DirectDraw", &T::DirectDraw, [](T& i, bool v) { i.SetDirectDraw(v); }).Default(false);
  // Always stored.
  p.Property("MaintainAspectRatio", &T::MaintainAspectRatio, [](T& i, bool v) { i.SetMaintainAspectRatio(v); });
  p.Property("Stretch", &T::Stretch, [](T& i, bool v) { i.SetStretch(v); }).Default(false);
  p.Property("Transparent", &T::Transparent, [](T& i, bool v) { i.SetTransparent(v); }).Default(false);
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& i, bool v) { i.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& i, bool v) { i.SetShiftWithParent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& i, bool v) { i.SetVisible(v); }).Default(true);
  // Published for the designer, never stored.
  p.Property("Font", &T::Font, [](T& i, TFont* v) { i.SetFont(v); }).Stored(false);
}
