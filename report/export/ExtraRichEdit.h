// The rich text of one rich-text page item, through which writers reach its plain text, its
// RTF and a picture of it. The device makes one object of its own subclass per item (RTF and
// picture); TExtraRichEdit gives the plain text of the item's character range.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/runtime/Streams.h"

class QTextDocument;

class TExtraCustomRichEdit : public TObject {
  KOVAR_CLASS(TExtraCustomRichEdit, TObject)

  // The RTF of the whole rich-text object, which the caller keeps alive; not owned.
  explicit TExtraCustomRichEdit(TStream* ARichTextStream) : RichTextStream(ARichTextStream) {}

  TStream* RichTextStream;
  TObject* DrawCommand = nullptr;  // the draw command it came from; not owned
  Integer StartCharPos = 0;        // the first and last character shown in this item
  Integer EndCharPos = 0;
  Integer Width = 0;  // page units
  bool Transparent = true;
  TColor Color = clWhite;

  virtual String GetText() = 0;
  virtual String GetRTF() = 0;
  virtual void Draw(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, bool Scale300, const TRect& Rect) {
    (void)Target, (void)Canvas, (void)PixelsPerInch, (void)Scale300, (void)Rect;
  }
};

class TExtraRichEdit : public TExtraCustomRichEdit {
  KOVAR_CLASS(TExtraRichEdit, TExtraCustomRichEdit)

  using TExtraCustomRichEdit::TExtraCustomRichEdit;

  // The characters StartCharPos..EndCharPos as Windows-1252 text, paragraphs ending in CR LF.
  // Works on any thread: the RTF is read into a document of its own, never into a control.
  String GetText() override;

 protected:
  // The item's characters, cut from the RTF into the document (which is cleared first).
  void LoadRange(QTextDocument& document) const;
};
