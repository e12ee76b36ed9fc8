// A picture bound to one graphic field of the current record: the field's bytes, read as a
// bitmap or a JPEG by their first bytes, painted like a plain image. The window layer knows no
// datasets, so the data-aware image lives here beside the library's other bound controls.
//
// The data-aware image sits here, not in the window layer, because the window layer may not see
// datasets: it reads its graphic field's bytes as a bitmap or a JPEG by their first bytes and shows
// bytes that are neither, or are damaged, as no picture.
#pragma once

#include <memory>

#include "platform/gui/WinControl.h"

class TDataSource;
class TField;
class TFieldDataLink;
class TPicture;

class TDBImage : public TCustomControl {
  KOVAR_CLASS(TDBImage, TCustomControl)

  explicit TDBImage(TComponent* AOwner);
  ~TDBImage() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  void SetDataField(const String& Value);
  TField* Field() const;
  // The picture of the current record; empty for a null field or bytes that are no picture.
  TPicture* Picture() const { return picture_.get(); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  // The picture is shown only: nothing here writes to the field.
  bool ReadOnly() const { return true; }

  // Reads the field's bytes into the picture again.
  void LoadPicture();

  static void Publish(TPublisher<TDBImage>& p);

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  std::unique_ptr<TFieldDataLink> dataLink_;
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
};
