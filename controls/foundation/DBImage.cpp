/*
 * Keeps a decoded copy of one field's picture in step with the current record and draws it. The
 * data link calls DataChange, LoadPicture then rebuilds picture_ from the field's bytes and
 * invalidates the control, and Paint draws what picture_ holds without going back to the field.
 * The data source can be freed before this control, so SetDataSource asks to be told of that and
 * Notification drops it.
 */
#include "controls/foundation/DBImage.h"

#include "platform/data/BlobFields.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/Streams.h"

namespace {

// The picture class the bytes begin like; null for anything else.
std::unique_ptr<TGraphic> DBImageGraphicFor(const String& Bytes) {
  if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M') return std::make_unique<TBitmap>();
  // Bytes holds plain char, which may be signed, and 0xFF would then compare as -1 without the
  // casts.
  if (Bytes.size() >= 3 && static_cast<Byte>(Bytes[0]) == 0xFF && static_cast<Byte>(Bytes[1]) == 0xD8 &&
      static_cast<Byte>(Bytes[2]) == 0xFF)
    return std::make_unique<TJPEGImage>();
  return nullptr;
}

}  // namespace

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), dataLink_(std::make_unique<TFieldDataLink>()), picture_(std::make_unique<TPicture>()) {
  controlStyle_.Include(csOpaque);
  SetBounds(Left(), Top(), 105, 105);
  SetTabStop(true);
  dataLink_->OnDataChange = TNotifyEvent(this, &TDBImage::DataChange);
}

TDBImage::~TDBImage() {
  Destroying();
  // Detaching the source keeps a late data change from reaching a control that is being torn down.
  dataLink_->SetDataSource(nullptr);
  DestroyHandle();
}

TDataSource* TDBImage::DataSource() const { return dataLink_->DataSource(); }

void TDBImage::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const String& TDBImage::DataField() const { return dataLink_->FieldName(); }

void TDBImage::SetDataField(const String& Value) { dataLink_->SetFieldName(Value); }

TField* TDBImage::Field() const { return dataLink_->Field(); }

void TDBImage::SetStretch(bool Value) {
  if (stretch_ == Value) return;
  stretch_ = Value;
  Invalidate();
}

void TDBImage::SetCenter(bool Value) {
  if (center_ == Value) return;
  center_ = Value;
  Invalidate();
}

void TDBImage::DataChange(TObject*) { LoadPicture(); }

void TDBImage::LoadPicture() {
  // Clearing first means that a null field, another field type, unknown bytes or a failed load
  // ends with no picture instead of the last record's.
  picture_->SetGraphic(nullptr);
  auto* blob = dynamic_cast<TBlobField*>(Field());
  if (blob && !blob->IsNull()) {
    const String bytes = blob->AsString();
    if (std::unique_ptr<TGraphic> graphic = DBImageGraphicFor(bytes)) {
      TMemoryStream stream;
      stream.Write(bytes.data(), static_cast<Integer>(bytes.size()));
      // Write leaves the position behind the last byte, and loading reads from the current
      // position.
      stream.SetPosition(0);
      try {
        graphic->LoadFromStream(stream);
        if (!graphic->Empty()) picture_->SetGraphic(graphic.get());
      } catch (const std::exception&) {
        // Damaged picture bytes show as an empty image; the record itself stays readable.
      }
    }
  }
  Invalidate();
}

void TDBImage::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(ClientRect());
  TGraphic* graphic = picture_->Graphic();
  if (!graphic || graphic->Empty()) return;
  TRect r;
  // Stretch wins over Center and does not keep proportions. Centring a picture 45 wide in a client
  // width of 105 gives a left edge of (105 - 45) / 2 = 30; one 205 wide gives -50, so equal strips
  // are cut off on both sides.
  if (stretch_) r = ClientRect();
  else if (center_)
    r = Bounds((ClientWidth() - graphic->Width()) / 2, (ClientHeight() - graphic->Height()) / 2, graphic->Width(),
               graphic->Height());
  else r = Bounds(0, 0, graphic->Width(), graphic->Height());
  canvas->StretchDraw(r, graphic);
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // DataSource() reads through dataLink_, so the null test has to come before it.
  if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

void TDBImage::Publish(TPublisher<TDBImage>& p) {
  // The defaults given here have to match the initial values of center_ and stretch_ in the class.
  p.Property("Center", &TDBImage::Center, &TDBImage::SetCenter).Default(false);
  p.Property("DataField", &TDBImage::DataField, &TDBImage::SetDataField);
  p.Property("DataSource", &TDBImage::DataSource, &TDBImage::SetDataSource);
  p.Property("Stretch", &TDBImage::Stretch, &TDBImage::SetStretch).Default(false);
}
