/*
 * Loads, saves, copies and draws a picture held either as a QPicture recording or as the raw bytes
 * of a metafile, with a bitmap when one can be decoded from those bytes. TMetafileCanvas records
 * into its own QPicture and hands it over in its destructor, so the metafile shows the new drawing
 * once the canvas is gone. Loading and recording both clear the other form first, which lets
 * saving and drawing test the forms in turn.
 */
#include "platform/gui/Metafile.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <algorithm>
#include <cstring>

#include "platform/gui/MetafileBytes.h"

namespace {
// Recordings saved by earlier versions start with this tag; stored files still hold them.
constexpr char kTag[8] = {'K', 'V', 'R', 'P', 'I', 'C', '1', 0};
}

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

void TMetafile::LoadFromStream(TStream& stream) {
  // The metafile runs from the current position to the end of the stream, so nothing else may
  // follow it there.
  const Int64 remaining = stream.Size() - stream.Position();
  if (remaining <= 0) throw EInvalidGraphic("Metafile is not valid");
  std::vector<Byte> bytes(static_cast<size_t>(remaining));
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(remaining));
  // The old picture is dropped after the read, so a ReadBuffer that throws leaves it in place,
  // while a format error below does not.
  recording_.reset();
  foreign_.clear();
  loaded_.reset();
  // At least 17 bytes are needed: the tag, two 4-byte sizes and one byte of picture.
  if (bytes.size() > sizeof kTag + 8 && std::equal(kTag, kTag + sizeof kTag, bytes.begin())) {
    std::memcpy(&width_, bytes.data() + sizeof kTag, 4);
    std::memcpy(&height_, bytes.data() + sizeof kTag + 4, 4);
    auto picture = std::make_unique<QPicture>();
    const size_t offset = sizeof kTag + 8;
    // setData copies the data, so the recording outlives the local buffer.
    picture->setData(reinterpret_cast<const char*>(bytes.data() + offset), static_cast<uint>(bytes.size() - offset));
    if (picture->isNull()) throw EInvalidGraphic("Metafile is not valid");
    recording_ = std::move(picture);
  } else {
    // Placeable (0x9AC6CDD7) and enhanced (record 1 with " EMF") headers give the size.
    foreign_ = std::move(bytes);
    // Reads past the end give 0, so short input fails the header tests instead of overrunning.
    auto u32 = [&](size_t at) {
      return at + 4 <= foreign_.size() ? foreign_[at] | (foreign_[at + 1] << 8) | (foreign_[at + 2] << 16) | (foreign_[at + 3] << 24) : 0;
    };
    auto i16 = [&](size_t at) { return at + 2 <= foreign_.size() ? static_cast<std::int16_t>(foreign_[at] | (foreign_[at + 1] << 8)) : 0; };
    if (static_cast<std::uint32_t>(u32(0)) == 0x9AC6CDD7u) {
      // With 1440 units an inch, a box 2880 units wide becomes 2880 * 96 / 1440 = 192 pixels.
      const int inch = i16(14) ? i16(14) : 1440;
      width_ = MulDiv(i16(10) - i16(6), 96, inch);
      height_ = MulDiv(i16(12) - i16(8), 96, inch);
      enhanced_ = false;
    } else if (u32(0) == 1 && static_cast<std::uint32_t>(u32(40)) == 0x464D4520u) {
      // The frame is in 0.01 mm.
      width_ = MulDiv(static_cast<Integer>(u32(32)) - static_cast<Integer>(u32(24)), 96, 2540);
      // For 100 pixels EmfWithBitmap writes an inclusive edge of 2645, and 2645 * 96 / 2540 =
      // 99.97 rounds back to 100.
      height_ = MulDiv(static_cast<Integer>(u32(36)) - static_cast<Integer>(u32(28)), 96, 2540);
      enhanced_ = true;
    } else {
      // Keeps Empty() true after the throw.
      foreign_.clear();
      throw EInvalidGraphic("Metafile is not valid");
    }
    // A null image is no error: the bytes stay for saving, and Draw shows a frame.
    QImage image = BitmapOfMetafile(foreign_);
    if (!image.isNull()) loaded_ = std::make_unique<QImage>(std::move(image));
  }
  Changed();
}

void TMetafile::SaveToStream(TStream& stream) {
  if (!foreign_.empty()) {
    stream.WriteBuffer(foreign_.data(), static_cast<Integer>(foreign_.size()));
    return;
  }
  if (!recording_) return;
  // A QImage with a zero side is null and cannot be painted on, hence the minimum of 1.
  QImage image(std::max<Integer>(1, width_), std::max<Integer>(1, height_), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.drawPicture(0, 0, *recording_);
  }
  // The minimum of 1 matters because the EMF frame stores size minus one, unsigned.
  const std::vector<Byte> bytes = enhanced_ ? EmfWithBitmap(image, std::max<Integer>(1, MMWidth()),
                                                            std::max<Integer>(1, MMHeight()))
                                            : WmfWithBitmap(image);
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
  if (!canvas || rect.IsEmpty()) return;
  QPainter* p = canvas->Painter();
  if (!p) return;
  p->save();
  if (recording_ && width_ > 0 && height_ > 0) {
    p->translate(rect.Left, rect.Top);
    // Translating before scaling keeps the rectangle's offset unscaled; the size test above
    // prevents division by zero.
    p->scale(static_cast<double>(rect.Width()) / width_, static_cast<double>(rect.Height()) / height_);
    p->drawPicture(0, 0, *recording_);
  } else if (loaded_) {
    p->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), *loaded_);
  } else if (!foreign_.empty()) {
    p->setPen(QPen(Qt::gray, 0, Qt::DashLine));
    p->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one past the QRect's size, so 1 is taken off to stay inside.
    p->drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
    p->drawLine(rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1);
    p->drawLine(rect.Left, rect.Bottom - 1, rect.Right - 1, rect.Top);
  }
  p->restore();
}

void TMetafile::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TMetafile*>(Source);
  if (!other) return inherited::Assign(Source);
  recording_ = other->recording_ ? std::make_unique<QPicture>(*other->recording_) : nullptr;
  foreign_ = other->foreign_;
  loaded_ = other->loaded_ ? std::make_unique<QImage>(*other->loaded_) : nullptr;
  width_ = other->width_;
  height_ = other->height_;
  enhanced_ = other->enhanced_;
  Changed();
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC)
    : metafile_(metafile), picture_(std::make_unique<QPicture>()) {
  SetDevice(picture_.get());
}

TMetafileCanvas::~TMetafileCanvas() {
  // Painting must end before the picture is measured and moved away.
  ReleasePainter();
  SetDevice(nullptr);
  if (!metafile_) return;
  const QRect box = picture_->boundingRect();
  // A size set beforehand wins. Otherwise the width runs from 0 to the right edge: drawing over x
  // 10 to 59 gives 60.
  if (metafile_->width_ <= 0) metafile_->width_ = std::max(0, box.right() + 1);
  if (metafile_->height_ <= 0) metafile_->height_ = std::max(0, box.bottom() + 1);
  metafile_->foreign_.clear();
  metafile_->loaded_.reset();
  metafile_->recording_ = std::move(picture_);
  metafile_->Changed();
}
