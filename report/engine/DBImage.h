// TppDBImage: a picture read from its data pipeline's field whenever data is available: a
// blob of the registered picture type named by GraphicType, or a file named by a string
// field; an OnGetPicture handler (or a listener of event 69) may supply it instead. Each
// record's picture gets one name, so a page generated again names it as before.
#pragma once

#include "report/engine/Image.h"

using TppPictureEvent = TMethodRef<void(TObject* Sender, TPicture* aPicture)>;

class TppDBImage : public TppCustomImage {
  KOVAR_CLASS(TppDBImage, TppCustomImage)
  using OwnerType = TComponent;

  explicit TppDBImage(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  // Binds the picture-type sub-items to this image and checks its type.
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void GraphicTypeClick(TObject* Sender);

  bool AutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value);
  const String& GraphicType() const { return graphicType_; }
  // Ignored unless the name is a registered graphic type (ignoring case). A metafile type,
  // named exactly "MetaFile", is drawn directly.
  void SetGraphicType(const String& value);
  bool GraphicTypeStored() const { return graphicType_ != "Bitmap"; }

  // Empties the picture and fills it again from the handler or the field. Undecodable data
  // cancels the report while it generates (message 290) and leaves the picture empty
  // otherwise; a file name naming no file leaves it empty.
  void LoadPicture();
  // OnGetPicture, then event 69 with the picture as "aPicture".
  void DoOnGetPicture();

  TPicture* GetPicture() override;
  void PictureChanged() override;
  void PaintDesignControl(TCanvas* aCanvas) override;
  void SetDataField(const String& value) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  String GetDescription() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  bool IsDataAware() override { return true; }

  TppPictureEvent OnGetPicture;

  static void Publish(TPublisher<TppDBImage>& p);

 private:
  void LoadFromField();
  void LoadFromFile(const String& aFileName);
  // The report's error path while its engine generates; an empty picture otherwise.
  void InvalidImage();

  bool autoDisplay_ = true;
  String graphicType_ = "Bitmap";
};

// Describes TppDBImage to scripts: OnGetPicture (event 69).
class TraTppDBImageRTTI : public TraTppCustomImageRTTI {
  KOVAR_CLASS(TraTppDBImageRTTI, TraTppCustomImageRTTI)

  TraTppDBImageRTTI() = default;

  TClass RefClass() const override { return TppDBImage::StaticClass(); }
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
};
