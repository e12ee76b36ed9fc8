// Rich text in reports: the rich-edit class reports create (TppRichEdit, replaceable by
// registration), the functions that make hidden rich edits for measuring and drawing, and
// TppRTFEngine, which measures and draws a character range of a rich edit into a rectangle
// of device pixels through the control's format-range request.
//
// Ranges are inclusive: (start, end) covers the characters start to end, end being the last
// one. Every engine operation runs under one process-wide re-entrant lock, so that a report
// measured on a worker thread (background printing) and pages drawn on the GUI thread take
// turns.
#pragma once

#include <mutex>

#include "platform/richedit/RichEdit.h"

class TppRichEdit : public TRichEdit {
  KOVAR_CLASS(TppRichEdit, TRichEdit)
  explicit TppRichEdit(TComponent* AOwner) : TRichEdit(AOwner) {}

 protected:
  // Scroll bars and the selection stay shown, and the window may live without a parent.
  void CreateParams(TCreateParams& Params) override;
  // Find requests always search forward.
  void WndProc(TMessage& Message) override;
};

// The class ppCreateRichEdit makes: TRichEdit until one is registered. Null registers TRichEdit.
void ppRegisterRichEditClass(TClass aClass);
TClass ppGetRichEditClass();

// Answers every protect-change request of the rich edits made here with "allowed": the program
// changes protected text (merging fields, loading) without asking.
class TppRichEditUtils : public TObject {
  KOVAR_CLASS(TppRichEditUtils, TObject)
  TppRichEditUtils() = default;
  void ProtectChangeHandler(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange);
};
TppRichEditUtils* ppGetRichEditUtils();

// A rich edit of the registered class, the protect-change handler attached. The caller owns it
// unless aOwner does.
TCustomRichEdit* ppCreateRichEdit(TComponent* aOwner);
// The same, invisible, without parent, placed off screen.
TCustomRichEdit* ppCreateHiddenRichEdit(TComponent* aOwner);
TStrings* ppGetRichEditLines(TCustomRichEdit* aRichEdit);

struct TppCharRange {
  Integer Start = 0;
  Integer End = -1;  // the last character; -1: to the end of the text
};

class TppRTFEngine {
 public:
  TppRTFEngine() = delete;

  // Draws the range into aRect (pixels of aDC); the first character that did not fit comes back.
  static Integer DrawRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect,
                           TCanvas* aTargetDC);
  // Whether the whole range fits into aRect. When it does, aLastChar is the format result and
  // aHeight the pixels it needs; otherwise aLastChar is the last character that fits (below
  // the start when none does) and aHeight the rectangle's height. What remains when only a
  // line break is left over counts as fitting.
  static bool MeasureRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect,
                           Integer& aLastChar, Integer& aHeight);
  // The character after the range's first line, laid out at aRect's width: a fragment that
  // must show something on a fresh page shows at least this.
  static Integer FirstLineEnd(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect);
  // Sets the selection's background colour and answers the colour to restore afterwards;
  // aUsable is false when that colour is only a guess (text of a colour other than black or
  // white on no background). A colour without an RGB value leaves the previous one.
  static TColor SetSelectionBackColor(TCustomRichEdit* aRichEdit, TColor aColor, bool& aUsable);

  // The format-range request itself: aRect (pixels of aDC) becomes twips, with the control's
  // 45-twip left inset, and the control's layout is released before and after.
  static Integer FormatRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, bool aRender, TppCharRange aRange,
                             const TRect& aRect, TCanvas* aTargetDC);
  // The twips rectangle FormatRange hands the control for a pixel rectangle at these resolutions.
  static TRect TwipsRect(const TRect& aRect, Integer aPixelsPerInchX, Integer aPixelsPerInchY);
  // The height the range needs: a binary search over the rectangle's height, never lower
  // than the tallest character's line; the font's descent is added.
  static Integer CalcRangeHeight(TCustomRichEdit* aRichEdit, TCanvas* aDC, const TRect& aRect, TppCharRange aRange);
  static Integer CalcLargestFontHeight(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange);

  // Probes of the last CalcRangeHeight on this thread (for the tests of the search).
  static int LastProbeCount();

  // Every engine call runs under one process-wide re-entrant lock, so measuring on a worker thread
  // and drawing on the GUI thread take turns. The control keeps its layout between format requests
  // and drops it on any change of its document, so the release requests around every measuring
  // probe cost nothing.
  static void Lock();
  static void Unlock();
  static std::recursive_mutex& Mutex();
};
