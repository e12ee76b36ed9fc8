// The rich-text draw command: the RTF of a rich-text component and the character range of
// it that one page shows. The RTF travels in page streams as the binary "RTFStream". It draws
// itself on the printer device and, through a recording laid out at the printer's resolution,
// on the screen device.
#pragma once

#include <memory>

#include "platform/runtime/Streams.h"
#include "report/foundation/Page.h"

class TCanvas;
class TCustomRichEdit;
class TppPrinterDevice;
class TppScreenDevice;

class TppDrawRichText : public TppDrawCommand {
  KOVAR_CLASS(TppDrawRichText, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::RichText; }

  explicit TppDrawRichText(TComponent* aOwner);

  // The base part, then colour, range, transparency and the RTF bytes.
  void Assign(TPersistent* Source) override;
  // The base test, then colour, range, transparency and the same RTF.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;
  // Always writes "RTFStream": a 32-bit length, then the RTF bytes.
  void DefineProperties(TFiler* Filer) override;
  // True when drawn: on the printer and the screen device; any other device answers false.
  bool Draw(TppDevice* aDevice) override;

  // Same size, and read as text lines the same lines (case counts).
  static bool SameRichText(TStream* aStream1, TStream* aStream2);

  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  Integer EndCharPos() const { return endCharPos_; }
  void SetEndCharPos(Integer value) { endCharPos_ = value; }
  Integer StartCharPos() const { return startCharPos_; }
  void SetStartCharPos(Integer value) { startCharPos_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  TMemoryStream* RichTextStream() const { return richTextStream_.get(); }

  static void Publish(TPublisher<TppDrawRichText>& p);

 private:
  // A rich edit holding the command's RTF.
  std::unique_ptr<TCustomRichEdit> LoadedRichEdit();
  void DrawFragment(TCustomRichEdit* aRichEdit, TCanvas* aCanvas, const TRect& aRect);
  bool DrawOnPrinter(TppPrinterDevice* aDevice);
  bool DrawOnScreen(TppScreenDevice* aDevice);
  void ReadRTFStream(TStream& aStream);
  void WriteRTFStream(TStream& aStream);

  TColor color_ = 0;
  Integer endCharPos_ = -1;
  std::unique_ptr<TMemoryStream> richTextStream_ = std::make_unique<TMemoryStream>();
  Integer startCharPos_ = -1;
  bool transparent_ = false;
};
