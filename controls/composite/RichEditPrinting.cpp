/*
 * Prints a rich edit page by page through EM_FORMATRANGE, and edits its margins and paper through
 * the platform's page setup dialog. The window is given rectangles in twips, 1440 to the inch. The
 * paper is kept both in the control's paperSize_ and in the shared printer's device mode;
 * ApplyPaperSize copies the first to the second, so it runs before a page is measured or the
 * dialog opens. After the dialog the copy goes the other way, from the printer back to the
 * control.
 */
#include "controls/composite/RichEditPrinting.h"

#include <algorithm>
#include <cmath>

#include "controls/composite/CustomRichEdit.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PageSetupDialog.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/FloatFormat.h"

namespace {

// At 600 pixels per inch, 5100 pixels give 5100 * 1440 / 600 = 12240 twips, or 8.5 inches. The
// product is taken in 64 bits so that large pixel counts cannot overflow, and a device reporting
// no resolution gives 0 instead of a division by zero.
Integer PrinterPixelsToTwips(Integer pixels, Integer resolution) {
  return resolution > 0 ? static_cast<Integer>(static_cast<Int64>(pixels) * 1440 / resolution) : 0;
}

// Asks the window to lay out (Draw false) or draw a range; answers the first character left.
LRESULT FormatPrintedRange(TwwCustomRichEdit* edit, FORMATRANGE& range, const TRect& text, Integer start, bool Draw) {
  // The rectangle is set again for each call because the window gets a writable structure and may
  // change it; -1 as the end means up to the end of the text.
  range.rc = text;
  range.chrg.cpMin = start;
  range.chrg.cpMax = -1;
  return edit->Perform(EM_FORMATRANGE, Draw ? 1 : 0, reinterpret_cast<LPARAM>(&range));
}

// A null range tells the window to drop what it cached for the device, so one pass does not start
// from another's layout.
void ReleasePrintFormatCache(TwwCustomRichEdit* edit) { edit->Perform(EM_FORMATRANGE, 0, 0); }

}  // namespace

// Margins count from the paper's edge but the device draws from the printable corner, hence the
// offsets taken off. For 12240 by 15840 paper with offsets of 360 and margins of 1440, the result
// runs from 1080, 1080 to 10440, 14040. A margin smaller than the offset is held at 0.
TRect RichEditPrintRectTwips(Integer Width, Integer Height, Integer OffsetX, Integer OffsetY, Integer Left,
                             Integer Top, Integer Right, Integer Bottom) {
  TRect r;
  r.Left = std::min(std::max(Left - OffsetX, 0), Width - 2 * OffsetX);
  r.Right = std::min(std::max(Width - Right - OffsetX, r.Left), Width - 2 * OffsetX);
  r.Top = std::min(std::max(Top - OffsetY, 0), Height - OffsetY);
  r.Bottom = std::min(std::max(Height - Bottom - OffsetY, r.Top), Height - 2 * OffsetY);
  // A printable offset larger than the bottom margin room must not turn the height negative.
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

TRect TwwCustomRichEdit::GetPrintRect() {
  TCanvas* dc = Printer()->Canvas();
  const Integer resX = GetDeviceCaps(dc, LOGPIXELSX), resY = GetDeviceCaps(dc, LOGPIXELSY);
  // Margins are in the control's measurement units, so they pass through its own text conversion
  // to reach twips.
  auto twips = [&](Double value) { return MeasurementToTwips(FloatToStr(value)); };
  return RichEditPrintRectTwips(PrinterPixelsToTwips(GetDeviceCaps(dc, PHYSICALWIDTH), resX),
                                PrinterPixelsToTwips(GetDeviceCaps(dc, PHYSICALHEIGHT), resY),
                                PrinterPixelsToTwips(GetDeviceCaps(dc, PHYSICALOFFSETX), resX),
                                PrinterPixelsToTwips(GetDeviceCaps(dc, PHYSICALOFFSETY), resY),
                                twips(printMargins_->Left()), twips(printMargins_->Top()),
                                twips(printMargins_->Right()), twips(printMargins_->Bottom()));
}

void TwwCustomRichEdit::SetPaperSize(Word value) {
  paperSize_ = value;
  // The value is stored in any case, but the printer and the layout follow only when the edit's
  // width comes from the printer and the control sits on a form.
  if (editWidth_ != rewPrinterSize || !GetParentForm(this)) return;
  ApplyPaperSize();
  hasLastFormatRect_ = false;
  UpdateFormatRect();
}

void TwwCustomRichEdit::ApplyPaperSize() {
  TPrinter* printer = Printer();
  String device, driver, port;
  TDeviceMode mode;
  try {
    printer->GetPrinter(device, driver, port, mode);
  } catch (const EPrinter&) {
    return;  // no printer, so no device mode to write the paper into
  }
  // The flag marks the paper field as one to be honoured; the rest of the mode goes back as it was
  // read.
  mode.dmFields |= DM_PAPERSIZE;
  mode.dmPaperSize = static_cast<SmallInt>(paperSize_);
  printer->SetPrinter(device, driver, port, &mode);
}

void TwwCustomRichEdit::Print(const String& Caption) {
  if (editWidth_ == rewPrinterSize) ApplyPaperSize();
  TPrinter* printer = Printer();
  printer->SetTitle(Caption);
  // Stays outside the try, so a job that fails to start is not aborted; the handler deals only
  // with one already begun.
  printer->BeginDoc();
  try {
    TCanvas* dc = printer->Canvas();
    FORMATRANGE range;
    range.hdc = range.hdcTarget = dc;
    const TRect page = PageRect();
    TRect text;
    // An empty page rectangle means none is set, and the printer's page less the margins is used.
    if (page.Right > page.Left && page.Bottom > page.Top) {
      const Integer resX = GetDeviceCaps(dc, LOGPIXELSX), resY = GetDeviceCaps(dc, LOGPIXELSY);
      text = Rect(PrinterPixelsToTwips(page.Left, resX), PrinterPixelsToTwips(page.Top, resY),
                  PrinterPixelsToTwips(page.Right, resX), PrinterPixelsToTwips(page.Bottom, resY));
    } else {
      text = GetPrintRect();
    }
    range.rcPage = text;
    const Integer length = Document()->characterCount() - 1;
    ReleasePrintFormatCache(this);
    // Measuring: where the last page ends.
    Integer end = 0;
    for (;;) {
      const LRESULT next = FormatPrintedRange(this, range, text, end, false);
      // An answer that does not move forward ends the loop, which would otherwise never finish on
      // text that cannot be placed.
      if (next < 0 || next <= end) break;
      end = static_cast<Integer>(next);
      if (end >= length) break;
    }
    ReleasePrintFormatCache(this);
    // Printing: at least one page, an empty one for empty content.
    for (Integer at = 0;;) {
      const LRESULT next = FormatPrintedRange(this, range, text, at, true);
      // A new page is started only while text remains before the measured end. With pages ending
      // at 2000, 4000 and 5000, the breaks come after the first two, and no blank sheet follows
      // the last.
      if (next < 0 || next <= at || next >= end) break;
      at = static_cast<Integer>(next);
      printer->NewPage();
    }
  } catch (...) {
    // Nothing of a failed job is printed.
    ReleasePrintFormatCache(this);
    if (printer->Printing()) printer->Abort();
    throw;
  }
  ReleasePrintFormatCache(this);
  printer->EndDoc();
}

// Prints nothing: it shows the not-found message and answers false.
bool TwwCustomRichEdit::PrintWithWord(const String&) {
  MessageDlg(GlobalIntl->UserMessages()->RichEditMSWordNotFound, mtInformation, TMsgDlgButtons{mbOK});
  return false;
}

// --- page setup ------------------------------------------------------------------------------

void TwwPageSetupDialog::SetRichEdit(TwwCustomRichEdit* value) {
  if (richEdit_ == value) return;
  // Notification is moved from the old control to the new one, so that freeing the current control
  // clears richEdit_ and leaves no dangling pointer.
  if (richEdit_) richEdit_->RemoveFreeNotification(this);
  richEdit_ = value;
  if (value) value->FreeNotification(this);
}

void TwwPageSetupDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TCommonDialog::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == richEdit_) richEdit_ = nullptr;
}

bool TwwPageSetupDialog::Execute() {
  if (!richEdit_) return false;
  TwwPrintMargins* margins = richEdit_->PrintMargins();
  const bool printerWidth = richEdit_->EditWidth() == rewPrinterSize;
  // The dialog starts from the printer's page: in printer-width mode that is the control's paper.
  if (printerWidth) richEdit_->ApplyPaperSize();
  TPageSetupDialog dialog(nullptr);
  dialog.SetUnits(richEdit_->MeasurementUnits() == muCentimeters ? pmMillimeters : pmInches);
  TPageSetupDialogOptions options{psoMargins};
  // Paper can be chosen only when the edit's width follows the printer.
  if (!printerWidth) options.Include(psoDisablePaper);
  dialog.SetOptions(options);
  // The dialog counts thousandths of an inch or hundredths of a millimetre, so either unit scales
  // by 1000: 1.25 inches is 1250, and 1.25 cm, being 12.5 mm, is also 1250.
  auto shown = [](Double value) { return static_cast<Integer>(std::trunc(value * 1000)); };
  dialog.SetMarginLeft(shown(margins->Left()));
  dialog.SetMarginTop(shown(margins->Top()));
  dialog.SetMarginRight(shown(margins->Right()));
  dialog.SetMarginBottom(shown(margins->Bottom()));
  if (!dialog.Execute()) return false;
  margins->SetLeft(dialog.MarginLeft() / 1000.0);
  margins->SetTop(dialog.MarginTop() / 1000.0);
  margins->SetRight(dialog.MarginRight() / 1000.0);
  margins->SetBottom(dialog.MarginBottom() / 1000.0);
  // The platform dialog has switched the printer to the paper and orientation chosen.
  String device, driver, port;
  TDeviceMode mode;
  try {
    Printer()->GetPrinter(device, driver, port, mode);
  } catch (const EPrinter&) {
    // The margins are already stored, so the dialog still counts as accepted when no printer can
    // be read.
    return true;
  }
  richEdit_->SetPaperSize(static_cast<Word>(mode.dmPaperSize));
  // SetPaperSize reaches the printer only in printer-width mode on a form; this call covers the
  // other cases.
  richEdit_->ApplyPaperSize();
  return true;
}
