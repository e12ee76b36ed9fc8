#include "report/export/ExtraDeviceRichEdit.h"

#include <cmath>
#include <memory>

#include <QtGui/QTextDocument>

#include "platform/richedit/RtfWriter.h"
#include "report/export/ExportRoutines.h"
#include "report/foundation/ReferenceMetafileCanvas.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/Units.h"

namespace {

Integer Truncated(double value) { return static_cast<Integer>(std::trunc(value)); }

}  // namespace

String TExtraDeviceRichEdit::GetRTF() {
  QTextDocument document;
  LoadRange(document);
  String rtf = WriteRtf(document);
  if (rtf.ends_with("\r\n")) rtf.resize(rtf.size() - 2);
  return rtf;
}

void TExtraDeviceRichEdit::Draw(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, bool Scale300,
                                const TRect& Rect) {
  if (!Canvas || PixelsPerInch <= 0) return;
  const std::unique_ptr<TCustomRichEdit> edit(ppCreateRichEdit(nullptr));
  if (RichTextStream) {
    RichTextStream->SetPosition(0);
    ppGetRichEditLines(edit.get())->LoadFromStream(*RichTextStream);
    RichTextStream->SetPosition(0);
  }

  // The rectangle in printer pixels, by way of the screen's.
  const TppFixedResolution resolution = ppSharedPrinterResolution();
  const Integer screen = ppScreenPixelsPerInch();
  const Integer screenWidth = Truncated(static_cast<double>(Rect.Width()) / PixelsPerInch * screen);
  const Integer screenHeight = Truncated(static_cast<double>(Rect.Height()) / PixelsPerInch * screen);
  const Integer width = Truncated(ppScreenPixelsToUnits(screenWidth, utPrinterPixels, 0, &resolution));
  const Integer height = Truncated(ppScreenPixelsToUnits(screenHeight, utPrinterPixels, 1, &resolution));

  TMetafile metafile;
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  if (width > 0 && height > 0) {
    TppReferenceMetafileCanvas recording(&metafile, resolution.PixelsPerInch(0), resolution.PixelsPerInch(1));
    if (!Transparent) {
      recording.Brush()->SetStyle(bsSolid);
      recording.Brush()->SetColor(Color);
      recording.FillRect(TRect{0, 0, width, height});
    }
    recording.Brush()->SetStyle(bsClear);
    // A fragment without characters (its text waits for the next page) draws no text.
    if (StartCharPos >= 0)
      TppRTFEngine::DrawRange(edit.get(), &recording, TppCharRange{StartCharPos, EndCharPos},
                              TRect{0, 0, width, height}, &recording);
  }

  TRect into = Rect;
  if (Scale300 && Target) {
    Target->SetSize(Truncated(static_cast<double>(Target->Width()) / screen * 300),
                    Truncated(static_cast<double>(Target->Height()) / screen * 300));
    Target->Canvas();  // attaches the target's canvas to the resized surface
    into.Right = Target->Width();
    into.Bottom = Target->Height();
  }
  if (width > 0 && height > 0) Canvas->StretchDraw(into, &metafile);
}
