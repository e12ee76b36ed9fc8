/*
 * Decodes the rest of a stream into a bitmap for drawing and keeps the bytes it came from for
 * saving, replacing both together.
 */
#include "platform/gui/QtImageGraphic.h"

#include <QtGui/QPainter>

void TQtImageGraphic::LoadFromStream(TStream& stream) {
  const Int64 remaining = stream.Size() - stream.Position();
  if (remaining <= 0) throw EInvalidGraphic(InvalidMessage());
  std::vector<Byte> bytes(static_cast<size_t>(remaining));
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(remaining));
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), Format()))
    throw EInvalidGraphic(InvalidMessage());
  // Icons and GIFs carry transparency: keep it through the transparent colour.
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    // Fully transparent pixels come out white and partly transparent ones are blended with white.
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    image = flat;
  }
  // Reached only after decoding succeeded, so a failed load leaves the earlier picture and bytes
  // in place.
  bitmap_.SetImage(image);
  data_ = std::move(bytes);
  Changed();
}

void TQtImageGraphic::SaveToStream(TStream& stream) {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<Integer>(data_.size()));
}

void TQtImageGraphic::Draw(TCanvas* canvas, const TRect& rect) { bitmap_.Draw(canvas, rect); }

void TQtImageGraphic::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TQtImageGraphic*>(Source);
  // The kept bytes are in the format of their own class, so an icon does not take them from a GIF.
  if (!other || other->ClassType() != ClassType()) return inherited::Assign(Source);
  bitmap_.Assign(&other->bitmap_);
  data_ = other->data_;
  Changed();
}
