/*
 * Measures and draws a character range of a rich edit by sending the control format-range
 * requests, and creates the edits used for that. FormatRange is the shared step that turns pixels
 * into twips and asks for a layout. Fitting is judged by the index it returns: a result beyond the
 * range's last character means the whole range was laid out. Heights come from repeated trial
 * layouts. Fonts are read by moving the control's selection, which is put back before the method
 * returns.
 */
#include "report/foundation/RichTextEngine.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextDocument>
#include <cmath>
#include <cstdlib>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Edit.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

constexpr Cardinal ES_DISABLENOSCROLL = 0x2000;
constexpr Cardinal CS_VREDRAW = 0x1, CS_HREDRAW = 0x2;
constexpr Integer kLeftInsetTwips = 45;

std::mutex& ClassMutex() {
  static std::mutex mutex;
  return mutex;
}
TClass& RegisteredClass() {
  static TClass registered = nullptr;
  return registered;
}

// Kept per thread, so a measurement on a worker does not overwrite the count another thread is
// about to read.
thread_local int lastProbes = 0;

// Holds the engine lock for a scope and releases it on exceptions too. Engine methods nest
// (MeasureRange calls CalcRangeHeight, which calls FormatRange, and each takes the lock), which is
// why the mutex must be recursive.
class TLock {
 public:
  TLock() { TppRTFEngine::Lock(); }
  ~TLock() { TppRTFEngine::Unlock(); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
};

// The selection is the control's; every measuring step that moves it puts it back.
class TKeptSelection {
 public:
  explicit TKeptSelection(TCustomRichEdit* aEdit) : edit_(aEdit), start_(aEdit->SelStart()), length_(aEdit->SelLength()) {}
  ~TKeptSelection() {
    edit_->SetSelStart(start_);
    edit_->SetSelLength(length_);
  }
  TKeptSelection(const TKeptSelection&) = delete;
  TKeptSelection& operator=(const TKeptSelection&) = delete;

 private:
  TCustomRichEdit* edit_;
  Integer start_, length_;
};

// The fallback of 96 also keeps TwipsRect from dividing by zero.
Integer PixelsPerInch(TCanvas* aDC, Integer index) {
  const Integer dpi = aDC ? aDC->DeviceCaps(index) : 0;
  return dpi > 0 ? dpi : 96;
}

// The last character of the text (the paragraph mark ending the document is not one).
Integer LastCharacter(TCustomRichEdit* aEdit) { return aEdit->Document()->characterCount() - 2; }

// Turns an open or overlong end into the real last index: for the text "abc", (0, -1) becomes (0,
// 2). An empty text gives the empty range (0, -1). Repeating the step changes nothing, so nested
// engine calls may normalise again.
TppCharRange Normalised(TCustomRichEdit* aEdit, TppCharRange aRange) {
  const Integer last = LastCharacter(aEdit);
  if (aRange.End < 0 || aRange.End > last) aRange.End = last;
  if (aRange.Start < 0) aRange.Start = 0;
  return aRange;
}

// A null character counts as a break because QTextDocument::characterAt answers one for a position
// outside the document.
bool IsLineBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\r' || c == u'\n' || c == QChar(0);
}

// The selected character's font at the device's resolution: its line height and descent.
struct TCharHeight {
  Integer Size = 0;  // points
  Integer Descent = 0;
};

// Reads the font of the current selection, so the caller selects the character first. Points
// become pixels, 12 at 96 dpi giving 12 * 96 / 72 = 16, so the descent comes out in device pixels.
TCharHeight SelectedCharHeight(TCustomRichEdit* aEdit, Integer dpiY) {
  TTextAttributes* attributes = aEdit->SelAttributes();
  TCharHeight result;
  result.Size = std::abs(attributes->Size());
  QFont font(QString::fromStdString(attributes->Name()));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(result.Size * dpiY / 72.0))));
  const TFontStyles style = attributes->Style();
  font.setBold(style.Contains(fsBold));
  font.setItalic(style.Contains(fsItalic));
  result.Descent = static_cast<Integer>(std::lround(QFontMetricsF(font).descent()));
  return result;
}

Integer LineHeightOf(Integer aSize, Integer dpiY) { return static_cast<Integer>(std::lround(aSize * dpiY / 72.0)); }

}  // namespace

// ---- the rich-edit class ----------------------------------------------------------------------

void TppRichEdit::CreateParams(TCreateParams& Params) {
  TLock lock;
  inherited::CreateParams(Params);
  // The control is built in, so the newer class is always there.
  Params.WinClassName = "RICHEDIT20A";
  // With this style a scroll bar that has nothing to scroll is shown disabled instead of
  // disappearing.
  if (!HideScrollBars()) Params.Style |= ES_DISABLENOSCROLL;
  if (!HideSelection()) Params.Style |= ES_NOHIDESEL;
  Params.Style &= ~WS_CHILD;
  Params.WindowClassStyle &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TppRichEdit::WndProc(TMessage& Message) {
  if (Message.Msg == EM_FINDTEXT) Message.WParam |= FR_DOWN;
  inherited::WndProc(Message);
}

void ppRegisterRichEditClass(TClass aClass) {
  std::lock_guard lock(ClassMutex());
  RegisteredClass() = aClass;
}

TClass ppGetRichEditClass() {
  std::lock_guard lock(ClassMutex());
  return RegisteredClass() ? RegisteredClass() : TRichEdit::StaticClass();
}

void TppRichEditUtils::ProtectChangeHandler(TObject*, Integer, Integer, bool& AllowChange) { AllowChange = true; }

TppRichEditUtils* ppGetRichEditUtils() {
  static TppRichEditUtils utils;
  return &utils;
}

TCustomRichEdit* ppCreateRichEdit(TComponent* aOwner) {
  // The cast is unchecked: a registered class must descend from TCustomRichEdit.
  auto* edit = static_cast<TCustomRichEdit*>(ppGetRichEditClass()->NewInstance(aOwner));
  edit->OnProtectChange = TRichEditProtectChange(ppGetRichEditUtils(), &TppRichEditUtils::ProtectChangeHandler);
  return edit;
}

TCustomRichEdit* ppCreateHiddenRichEdit(TComponent* aOwner) {
  TCustomRichEdit* edit = ppCreateRichEdit(aOwner);
  edit->SetVisible(false);
  edit->SetParent(nullptr);
  edit->SetLeft(-1500);
  edit->SetTop(-1500);
  return edit;
}

TStrings* ppGetRichEditLines(TCustomRichEdit* aRichEdit) { return aRichEdit ? aRichEdit->Lines() : nullptr; }

// ---- the engine -------------------------------------------------------------------------------

std::recursive_mutex& TppRTFEngine::Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
void TppRTFEngine::Lock() { Mutex().lock(); }
void TppRTFEngine::Unlock() { Mutex().unlock(); }
int TppRTFEngine::LastProbeCount() { return lastProbes; }

TRect TppRTFEngine::TwipsRect(const TRect& aRect, Integer aPixelsPerInchX, Integer aPixelsPerInchY) {
  // The product is formed in 64 bits because pixels * 1440 leaves 32 bits at about 1.5 million
  // pixels. At 96 dpi a left edge of 96 becomes 1440 + 45 = 1485 twips, while a right edge of 96
  // becomes 1440.
  auto twips = [](Integer pixels, Integer dpi) { return static_cast<Integer>(static_cast<long long>(pixels) * 1440 / dpi); };
  return TRect{twips(aRect.Left, aPixelsPerInchX) + kLeftInsetTwips, twips(aRect.Top, aPixelsPerInchY),
               twips(aRect.Right, aPixelsPerInchX), twips(aRect.Bottom, aPixelsPerInchY)};
}

Integer TppRTFEngine::FormatRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, bool aRender, TppCharRange aRange,
                                  const TRect& aRect, TCanvas* aTargetDC) {
  TLock lock;
  FORMATRANGE format;
  format.hdc = aDC;
  format.hdcTarget = aTargetDC;
  format.rc = TwipsRect(aRect, PixelsPerInch(aDC, LOGPIXELSX), PixelsPerInch(aDC, LOGPIXELSY));
  format.rcPage = format.rc;
  // The control's range ends before its end character.
  format.chrg = CHARRANGE{aRange.Start, aRange.End < 0 ? -1 : aRange.End + 1};
  // A null request drops layout data cached by an earlier one; the guard below repeats it once the
  // result is known, also when formatting throws.
  aRichEdit->Perform(EM_FORMATRANGE, 0, 0);
  struct TRelease {
    TCustomRichEdit* edit;
    ~TRelease() { edit->Perform(EM_FORMATRANGE, 0, 0); }
  } release{aRichEdit};
  return static_cast<Integer>(aRichEdit->Perform(EM_FORMATRANGE, aRender ? 1 : 0, reinterpret_cast<LPARAM>(&format)));
}

Integer TppRTFEngine::DrawRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect,
                                TCanvas* aTargetDC) {
  TLock lock;
  return FormatRange(aRichEdit, aDC, true, Normalised(aRichEdit, aRange), aRect, aTargetDC);
}

// One trial layout decides. For the range 0 to 9 a result of 10 means it fits, and the height is
// then searched for; a result of 6 gives a last character of 5.
bool TppRTFEngine::MeasureRange(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect,
                                Integer& aLastChar, Integer& aHeight) {
  TLock lock;
  aRange = Normalised(aRichEdit, aRange);
  const Integer first = FormatRange(aRichEdit, aDC, false, aRange, aRect, aDC);
  bool allFits = first > aRange.End;
  if (allFits) {
    aHeight = CalcRangeHeight(aRichEdit, aDC, aRect, aRange);
    aLastChar = first;
    return true;
  }
  aLastChar = first - 1;
  aHeight = aRect.Bottom - aRect.Top;
  // A line break left over alone is no overflow.
  const QTextDocument* doc = aRichEdit->Document();
  const Integer rest = aRange.End - first + 1;
  // Two characters cover a carriage return with its line feed. If the range 0 to 9 stops at 9 and
  // that character is a break, the answer turns true while aLastChar stays 8 and aHeight stays the
  // rectangle's.
  if (rest >= 1 && rest <= 2) {
    allFits = true;
    for (Integer i = first; i <= aRange.End; ++i) allFits = allFits && IsLineBreak(doc->characterAt(i));
  }
  return allFits;
}

Integer TppRTFEngine::FirstLineEnd(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange, const TRect& aRect) {
  TLock lock;
  aRange = Normalised(aRichEdit, aRange);
  auto reach = [&](Integer height) {
    return FormatRange(aRichEdit, aDC, false, aRange, TRect{aRect.Left, aRect.Top, aRect.Right, aRect.Top + height}, aDC);
  };
  // Starts from the rectangle's height, doubles until something fits, then bisects. With 10 pixels
  // given and 30 needed, hi runs 10, 20, 40, and the search between 20 and 40 ends at 30.
  Integer lo = std::max<Integer>(aRect.Bottom - aRect.Top, 0), hi = std::max<Integer>(lo, 1);
  while (reach(hi) <= aRange.Start) {
    lo = hi;
    if (hi > (1 << 28)) return aRange.End + 1;  // nothing can be laid out at this width
    hi *= 2;
  }
  // The lowest height that holds a line holds exactly the first.
  while (hi - lo > 1) {
    const Integer mid = lo + (hi - lo) / 2;
    (reach(mid) > aRange.Start ? hi : lo) = mid;
  }
  return reach(hi);
}

Integer TppRTFEngine::CalcRangeHeight(TCustomRichEdit* aRichEdit, TCanvas* aDC, const TRect& aRect,
                                      TppCharRange aRange) {
  TLock lock;
  aRange = Normalised(aRichEdit, aRange);
  const Integer dpiY = PixelsPerInch(aDC, LOGPIXELSY);
  TCharHeight lastChar;
  {
    // The block ends before the search, so the selection is back in place before the first probe.
    // Trailing breaks are skipped to reach the font of the last character that is not a break.
    TKeptSelection kept(aRichEdit);
    const QTextDocument* doc = aRichEdit->Document();
    Integer end = aRange.End;
    while (end >= aRange.Start && IsLineBreak(doc->characterAt(end))) --end;
    aRichEdit->SetSelStart(end >= aRange.Start ? end : 0);
    aRichEdit->SetSelLength(1);
    lastChar = SelectedCharHeight(aRichEdit, dpiY);
  }
  const Integer lineHeight = LineHeightOf(lastChar.Size, dpiY);
  // Bisects until the interval is no taller than one line. With 400 pixels, a 16-pixel line and
  // 100 needed, the probes are 200, 100, 50, 75, 87 and 93; the last one fails with 13 pixels left
  // between 87 and 100, so hi, here the smallest height that has fitted, is the result.
  Integer lo = 0, hi = aRect.Bottom - aRect.Top, mid = 0;
  bool fits = false;
  lastProbes = 0;
  for (;;) {
    mid = lo + (hi - lo) / 2;
    ++lastProbes;
    fits = FormatRange(aRichEdit, aDC, false, aRange, TRect{aRect.Left, aRect.Top, aRect.Right, aRect.Top + mid}, aDC) >
           aRange.End;
    if (hi - lo <= lineHeight) break;
    (fits ? hi : lo) = mid;
  }
  const Integer result = fits ? mid : hi;
  // A result of one line or less was searched with the last character's font in mind, so the
  // tallest font in the range decides instead.
  if (result > lineHeight) return result + lastChar.Descent;
  return CalcLargestFontHeight(aRichEdit, aDC, aRange);
}

// Selects the characters one at a time, so the cost grows with the length of the range. Among
// equal sizes the first character's font supplies the descent, since only a larger size replaces
// it.
Integer TppRTFEngine::CalcLargestFontHeight(TCustomRichEdit* aRichEdit, TCanvas* aDC, TppCharRange aRange) {
  TLock lock;
  aRange = Normalised(aRichEdit, aRange);
  const Integer dpiY = PixelsPerInch(aDC, LOGPIXELSY);
  TKeptSelection kept(aRichEdit);
  TCharHeight largest;
  for (Integer position = aRange.Start; position <= aRange.End; ++position) {
    aRichEdit->SetSelStart(position);
    aRichEdit->SetSelLength(1);
    if (std::abs(aRichEdit->SelAttributes()->Size()) > largest.Size) largest = SelectedCharHeight(aRichEdit, dpiY);
  }
  if (largest.Size == 0) {  // an empty range: the font at the start
    aRichEdit->SetSelStart(aRange.Start);
    aRichEdit->SetSelLength(1);
    largest = SelectedCharHeight(aRichEdit, dpiY);
  }
  return LineHeightOf(largest.Size, dpiY) + largest.Descent;
}

// A reported background of 0 is taken as none, and the colour to restore is derived from the text:
// black or automatic text gives white, white text gives black, and red text gives white with
// aUsable false.
TColor TppRTFEngine::SetSelectionBackColor(TCustomRichEdit* aRichEdit, TColor aColor, bool& aUsable) {
  TLock lock;
  aUsable = true;
  CHARFORMAT2 format;
  format.dwMask = CFM_BACKCOLOR;
  aRichEdit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  TColor previous = static_cast<TColor>(format.crBackColor);
  if (previous == 0) {
    const TColor text = (format.dwEffects & CFE_AUTOCOLOR) ? clBlack : static_cast<TColor>(format.crTextColor);
    if (text == clWhite) {
      previous = clBlack;
    } else {
      previous = clWhite;
      if (text != clBlack) aUsable = false;
    }
  }
  // A colour that stands for none has no RGB value.
  const bool convertible = aColor != clNone && aColor != clDefault;
  // With only the background in the mask, the selection's other formatting is left alone.
  CHARFORMAT2 change;
  change.dwMask = CFM_BACKCOLOR;
  change.crBackColor = static_cast<Cardinal>(convertible ? ColorToRGB(aColor) : previous);
  aRichEdit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&change));
  return previous;
}

// The last call is what makes ppCreateRichEdit produce edits with TppRichEdit's window styles and
// forward search.
void RegisterReportRichEditClasses() {
  RegisterClass(TppRichEdit::StaticClass());
  RegisterClass(TRichEdit::StaticClass());
  ppRegisterRichEditClass(TppRichEdit::StaticClass());
}
