/*
 * Keeps one page's share of a rich text as RTF bytes plus a character range, and renders it on a
 * printer or screen canvas. Draw picks the path by device type; both paths load the bytes into a
 * temporary rich edit, let the device work out the rectangle, and leave the text to DrawFragment.
 * The screen path records at printer resolution and scales the recording, so lines break as they
 * do in print. The stream's position is shared by loading, comparing, copying and saving, so each
 * of them sets it to the start before reading.
 */
#include "report/foundation/DrawRichText.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/RasterOps.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/ReferenceMetafileCanvas.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/Units.h"

#include <QtGui/QPainter>

TppDrawRichText::TppDrawRichText(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(dtBLOB); }

void TppDrawRichText::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawRichText*>(Source);
  // A source of another class brings only what the base copies; the fields below then keep their
  // values.
  if (!source) return;
  color_ = source->color_;
  endCharPos_ = source->endCharPos_;
  startCharPos_ = source->startCharPos_;
  transparent_ = source->transparent_;
  richTextStream_->Clear();
  // An earlier read may have left the source at its end, so it is rewound first. The source
  // command's stream position therefore changes too.
  source->richTextStream_->SetPosition(0);
  richTextStream_->LoadFromStream(*source->richTextStream_);
}

bool TppDrawRichText::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  return other && color_ == other->color_ && endCharPos_ == other->endCharPos_ &&
         startCharPos_ == other->startCharPos_ && transparent_ == other->transparent_ &&
         SameRichText(richTextStream_.get(), other->richTextStream_.get());
}

// Null matches only null. Different sizes settle the answer without reading; otherwise both
// streams are read from the start, and the positions they had before are not restored.
bool TppDrawRichText::SameRichText(TStream* aStream1, TStream* aStream2) {
  if (!aStream1 || !aStream2) return aStream1 == aStream2;
  if (aStream1->Size() != aStream2->Size()) return false;
  TStringList lines1;
  TStringList lines2;
  aStream1->SetPosition(0);
  aStream2->SetPosition(0);
  lines1.LoadFromStream(*aStream1);
  lines2.LoadFromStream(*aStream2);
  if (lines1.Count() != lines2.Count()) return false;
  for (int i = 0; i < lines1.Count(); ++i)
    if (lines1.Strings(i) != lines2.Strings(i)) return false;
  return true;
}

void TppDrawRichText::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // An empty text still travels, as a length of 0 with no bytes after it, and reads back as an
  // empty stream.
  Filer->DefineBinaryProperty(
      "RTFStream", [this](TStream& stream) { ReadRTFStream(stream); },
      [this](TStream& stream) { WriteRTFStream(stream); }, true);
}

void TppDrawRichText::ReadRTFStream(TStream& aStream) {
  std::int32_t length = 0;
  aStream.ReadBuffer(&length, sizeof length);
  // Checked before the old text is cleared, so a bad length leaves the command as it was. With 120
  // bytes left, a length of 500 raises the error, and so does a negative one.
  if (length < 0 || length > aStream.Size() - aStream.Position())
    throw EReadError("RTFStream: a length of " + std::to_string(length) + " runs past the data");
  richTextStream_->Clear();
  // By the VCL convention a CopyFrom count of 0 means the whole source, so an empty text must not
  // reach this call.
  if (length > 0) richTextStream_->CopyFrom(aStream, length);
  richTextStream_->SetPosition(0);
}

void TppDrawRichText::WriteRTFStream(TStream& aStream) {
  const auto length = static_cast<std::int32_t>(richTextStream_->Size());
  // The length goes out as it lies in memory, in the machine's byte order, and ReadRTFStream takes
  // it back the same way.
  aStream.WriteBuffer(&length, sizeof length);
  if (length > 0) {
    richTextStream_->SetPosition(0);
    aStream.CopyFrom(*richTextStream_, length);
  }
}

namespace {

// Leaves the canvas with a solid brush and SRCCOPY; callers set the brush to clear before they
// draw text.
void FillBackground(TCanvas* aCanvas, const TRect& aRect, TColor aColor) {
  aCanvas->SetCopyMode(SRCCOPY);
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->FillRect(aRect);
}

}  // namespace

std::unique_ptr<TCustomRichEdit> TppDrawRichText::LoadedRichEdit() {
  std::unique_ptr<TCustomRichEdit> edit(ppCreateRichEdit(nullptr));
  // Set before loading, so that the edit's own text limit does not cut a long text. The RTF's byte
  // count leaves room for the characters it encodes.
  if (richTextStream_->Size() > 0) edit->SetMaxLength(static_cast<Integer>(richTextStream_->Size()));
  richTextStream_->SetPosition(0);
  edit->Lines()->LoadFromStream(*richTextStream_);
  richTextStream_->SetPosition(0);
  return edit;
}

void TppDrawRichText::DrawFragment(TCustomRichEdit* aRichEdit, TCanvas* aCanvas, const TRect& aRect) {
  // A fragment that holds nothing (its text waits for the next page) draws no text.
  if (startCharPos_ < 0) return;
  const TppCharRange range{startCharPos_, endCharPos_};
  // Held over measuring and drawing together, so no other holder of the engine's lock comes
  // between the two steps.
  std::lock_guard lock(TppRTFEngine::Mutex());
  const Integer fits = TppRTFEngine::FormatRange(aRichEdit, aCanvas, false, range, aRect, aCanvas);
  // FormatRange only measures here and gives the position after the last character that fits. With
  // a start of 120, a result of 120 means not even one line fits. An empty rectangle must also go
  // this way: a height of 0 would never grow in the loop below.
  if (fits > startCharPos_ || aRect.Bottom <= aRect.Top) {
    TppRTFEngine::DrawRange(aRichEdit, aCanvas, range, aRect, aCanvas);
  } else {
    // A line taller than the whole space of a page: its top part shows, so that every page
    // of the text shows something.
    TRect tall = aRect;
    const Integer height = aRect.Bottom - aRect.Top;
    // Looks for a height that takes at least one line. A height of 100 tries 200, 300, 500, 900
    // and so on; if none fits before the limit, the last height tried is used.
    for (Integer extra = height; extra < (1 << 24); extra *= 2) {
      tall.Bottom = aRect.Top + height + extra;
      if (TppRTFEngine::FormatRange(aRichEdit, aCanvas, false, range, tall, aCanvas) > startCharPos_) break;
    }
    QPainter* painter = aCanvas->Painter();
    if (painter) {
      painter->save();
      // The line is drawn into the taller rectangle but shows only inside the real one.
      // Intersecting keeps a clip that is already set in force.
      painter->setClipRect(QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height()), Qt::IntersectClip);
    }
    TppRTFEngine::DrawRange(aRichEdit, aCanvas, range, tall, aCanvas);
    if (painter) painter->restore();
  }
}

bool TppDrawRichText::Draw(TppDevice* aDevice) {
  if (auto* printer = dynamic_cast<TppPrinterDevice*>(aDevice)) return DrawOnPrinter(printer);
  if (auto* screen = dynamic_cast<TppScreenDevice*>(aDevice)) return DrawOnScreen(screen);
  return false;
}

bool TppDrawRichText::DrawOnPrinter(TppPrinterDevice* aDevice) {
  TCanvas* canvas = aDevice->Canvas();
  if (!canvas) return false;
  const std::unique_ptr<TCustomRichEdit> edit = LoadedRichEdit();
  TFont font;
  // Drawing the text can change the canvas font, so a copy is kept and put back at the end.
  font.Assign(canvas->Font());
  // GetDrawRect answers for the device that calculated last, so this call has to come first.
  aDevice->CalcDrawRect(this);
  const TRect rect = GetDrawRect();
  if (transparent_) canvas->SetCopyMode(SRCAND);
  else FillBackground(canvas, rect, color_);
  canvas->Brush()->SetStyle(bsClear);
  DrawFragment(edit.get(), canvas, rect);
  canvas->SetCopyMode(SRCCOPY);
  canvas->Font()->Assign(&font);
  return true;
}

bool TppDrawRichText::DrawOnScreen(TppScreenDevice* aDevice) {
  TCanvas* canvas = aDevice->Canvas();
  if (!canvas) return false;
  const std::unique_ptr<TCustomRichEdit> edit = LoadedRichEdit();
  aDevice->CalcDrawRect(this);
  const TRect rect = GetDrawRect();
  // Nothing to show counts as drawn, and no bitmap of zero size is made further down.
  if (rect.Width() <= 0 || rect.Height() <= 0) return true;
  // Laid out at the printer's resolution, as it will print; the screen's without a printer.
  const TppFixedResolution resolution = ppSharedPrinterResolution();
  // Sizes are in thousandths of a millimetre: 25400 is one inch, or 600 pixels at 600 per inch. At
  // least 1 pixel keeps the metafile from being empty.
  const Integer w = std::max<Integer>(1, static_cast<Integer>(ppFromMMThousandths(Width(), utPrinterPixels, 0, &resolution)));
  const Integer h = std::max<Integer>(1, static_cast<Integer>(ppFromMMThousandths(Height(), utPrinterPixels, 1, &resolution)));
  TMetafile metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    // The inner block ends the recording canvas before the metafile is played.
    TppReferenceMetafileCanvas recording(&metafile, resolution.PixelsPerInch(0), resolution.PixelsPerInch(1));
    if (!transparent_) FillBackground(&recording, TRect{0, 0, w, h}, color_);
    recording.Brush()->SetStyle(bsClear);
    DrawFragment(edit.get(), &recording, TRect{0, 0, w, h});
  }
  if (!transparent_) {
    canvas->SetCopyMode(SRCCOPY);
    canvas->StretchDraw(rect, &metafile);
    return true;
  }
  // Text on white, ANDed onto the page: the white leaves the page as it was.
  TBitmap bitmap(rect.Width(), rect.Height());
  FillBackground(bitmap.Canvas(), TRect{0, 0, rect.Width(), rect.Height()}, clWhite);
  bitmap.Canvas()->StretchDraw(TRect{0, 0, rect.Width(), rect.Height()}, &metafile);
  bitmap.Canvas()->ReleasePainter();
  // Black text (000000) stays black on any page colour, while red (FF0000) over yellow (FFFF00)
  // stays red.
  canvas->SetCopyMode(SRCAND);
  canvas->CopyRect(rect, bitmap.Canvas(), TRect{0, 0, rect.Width(), rect.Height()});
  canvas->SetCopyMode(SRCCOPY);
  return true;
}

void TppDrawRichText::Publish(TPublisher<TppDrawRichText>& p) {
  using T = TppDrawRichText;
  // The defaults given here equal what a new command starts with, dtBLOB from the constructor and
  // false for transparent_; change one and the other must follow.
  p.Property("DataType", &T::DataType, &T::SetDataType).Default(dtBLOB);
  p.Property("Color", &T::Color, &T::SetColor).Type(TypeInfoColor()).NoDefault();
  p.Property("EndCharPos", &T::EndCharPos, &T::SetEndCharPos).NoDefault();
  p.Property("StartCharPos", &T::StartCharPos, &T::SetStartCharPos).NoDefault();
  p.Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
}

void RegisterDrawRichTextClasses() {
  RegisterClassesOf<TppDrawRichText>();
}

void UnregisterDrawRichTextClasses() {
  UnRegisterClass(TppDrawRichText::StaticClass());
}
