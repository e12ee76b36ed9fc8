/*
 * Runs the page setup dialog and hands its answer to the process-wide printer. Execute reads the
 * printer's device mode into a request, which either the application's modal responder or
 * RunQtDialog then edits together with the margins. Choices that the options disable are put back,
 * MeasurePage works out the page size in Units, and MarginsFit decides whether the margins leave
 * room on it. A refusal asks again with the last answers still in place. The printer is set only
 * after a fitting answer, and only if the mode or the printer name changed.
 */
#include "platform/gui/PageSetupDialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QSpinBox>
#include <array>

#include "platform/gui/Dialogs.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterPapers.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WinControl.h"

namespace {

// Paper sizes are tenths of a millimetre.
Integer FromTenthsMm(Integer tenths, TPageMeasureUnits units) {
  // A width of 2100 tenths (210 mm) gives 21000 hundredths.
  if (units == pmMillimeters) return tenths * 10;
  return static_cast<Integer>((static_cast<Int64>(tenths) * 10000 + 127) / 254);
}

// The papers offered when the printer names none (or there is no printer).
constexpr Word kCommonPapers[] = {DMPAPER_A4, DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A5, DMPAPER_A3};

}  // namespace

TPageSetupDialog::TPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TPageSetupDialog::~TPageSetupDialog() = default;

void TPageSetupDialog::Publish(TPublisher<TPageSetupDialog>& p) {
  // These defaults repeat the member initialisers in the header, so the two must be changed
  // together.
  p.Property("MarginLeft", &TPageSetupDialog::MarginLeft, &TPageSetupDialog::SetMarginLeft).Default(1000);
  p.Property("MarginTop", &TPageSetupDialog::MarginTop, &TPageSetupDialog::SetMarginTop).Default(1000);
  p.Property("MarginRight", &TPageSetupDialog::MarginRight, &TPageSetupDialog::SetMarginRight).Default(1000);
  p.Property("MarginBottom", &TPageSetupDialog::MarginBottom, &TPageSetupDialog::SetMarginBottom).Default(1000);
  p.Property("Options", &TPageSetupDialog::Options, &TPageSetupDialog::SetOptions)
      .Default(TPageSetupDialogOptions{psoDefaultMinMargins});
  p.Property("Units", &TPageSetupDialog::Units, &TPageSetupDialog::SetUnits).Default(pmDefault);
}

// A paper code that PaperKindOfCode knows wins over the mode's own width and length, which count
// only for other codes. The swap for landscape comes after that choice, so it applies to both
// sources: A4 in pmMillimeters turns from 21000 by 29700 into 29700 by 21000.
void TPageSetupDialog::MeasurePage(const TDeviceMode& mode) {
  Integer width = mode.dmPaperWidth, height = mode.dmPaperLength;
  if (const TPaperKind* kind = PaperKindOfCode(static_cast<Word>(mode.dmPaperSize))) {
    width = kind->Width;
    height = kind->Height;
  }
  if (mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
  pageWidth_ = FromTenthsMm(width, units_);
  pageHeight_ = FromTenthsMm(height, units_);
}

// Negative margins fail even when the page size is unknown; without a positive size there is
// nothing else to check, so other margins pass. The comparison is strict so that some space
// remains between the margins: on a page 21000 wide, 10000 plus 11000 is refused and 10000 plus
// 10999 fits.
bool TPageSetupDialog::MarginsFit() const {
  for (Integer m : margins_)
    if (m < 0) return false;
  if (pageWidth_ <= 0 || pageHeight_ <= 0) return true;
  return MarginLeft() + MarginRight() < pageWidth_ && MarginTop() + MarginBottom() < pageHeight_;
}

bool TPageSetupDialog::RunQtDialog(TDeviceMode& mode) {
  // Execute treats this false exactly like Cancel.
  if (!detail::CanShowDialogs()) return false;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Page Setup"));
  // The widgets get the dialog as parent, so Qt deletes them with it on return.
  auto* form = new QFormLayout(&dialog);
  auto* papers = new QComboBox(&dialog);
  for (Word code : kCommonPapers)
    if (const TPaperKind* kind = PaperKindOfCode(code)) papers->addItem(detail::Cp1252ToQString(kind->Name), code);
  // findData gives -1 for a paper outside the list; the max turns that into the first row, so that
  // a row is always selected.
  papers->setCurrentIndex(std::max(0, papers->findData(static_cast<Word>(mode.dmPaperSize))));
  papers->setEnabled(!options_.Contains(psoDisablePaper));
  form->addRow(QStringLiteral("Size"), papers);
  auto* orientation = new QComboBox(&dialog);
  orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  orientation->setCurrentIndex(mode.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0);
  orientation->setEnabled(!options_.Contains(psoDisableOrientation));
  form->addRow(QStringLiteral("Orientation"), orientation);
  const QString unit = units_ == pmMillimeters ? QStringLiteral(" (1/100 mm)") : QStringLiteral(" (1/1000 in)");
  static const char* const kNames[] = {"Left", "Top", "Right", "Bottom"};
  std::array<QSpinBox*, 4> boxes{};
  // The index ties label, spin box and margin together, so kNames must keep the order of margins_:
  // left, top, right, bottom.
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new QSpinBox(&dialog);
    boxes[i]->setRange(0, 100000);
    boxes[i]->setValue(margins_[i]);
    boxes[i]->setEnabled(!options_.Contains(psoDisableMargins));
    form->addRow(QLatin1String(kNames[i]) + unit, boxes[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  CancelMouseCapture();
  if (dialog.exec() != QDialog::Accepted) return false;
  // The mode and the margins are written only after OK, so a cancelled dialog leaves both
  // untouched.
  mode.dmPaperSize = static_cast<SmallInt>(papers->currentData().toInt());
  mode.dmOrientation = orientation->currentIndex() == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  for (int i = 0; i < 4; ++i) margins_[i] = boxes[i]->value();
  return true;
}

bool TPageSetupDialog::Execute() {
  TPrintDialogRequest page;
  page.Kind = TPrintDialogKind::PrinterSetup;
  String driver, port;
  bool hasPrinter = true;
  try {
    Printer()->GetPrinter(page.PrinterName, driver, port, page.Mode);
  } catch (const Exception&) {
    // Without a printer the dialog still sets margins, on an A4 page.
    hasPrinter = false;
    // Starts from an empty mode, dropping whatever the failed call may have filled in.
    page.Mode = TDeviceMode{};
    page.Mode.dmPaperSize = DMPAPER_A4;
  }
  // The mode and printer name as they were serve twice: to undo disabled choices, and to tell at
  // the end whether the printer needs setting.
  const TDeviceMode before = page.Mode;
  const String printerBefore = page.PrinterName;
  Integer saved[4];
  std::copy(std::begin(margins_), std::end(margins_), saved);
  auto restore = [&] { std::copy(std::begin(saved), std::end(saved), margins_); };
  // Gives PageWidth and PageHeight the current page before a responder can read them.
  MeasurePage(before);
  std::array<Integer, 4> refused{-1, -1, -1, -1};
  for (;;) {
    if (Application->ModalResponder()) {
      TModalRequest request;
      request.Kind = mkPageSetup;
      request.Caption = "Page Setup";
      request.Value = page.PrinterName;
      request.Print = &page;
      AskResponder(request);
      if (request.Result != mrOk) {
        restore();
        return false;
      }
    } else if (!RunQtDialog(page.Mode)) {
      restore();
      return false;
    }
    // The responder can edit the whole request whatever the options say, so disabled parts are put
    // back here. Width and length go with the code because MeasurePage falls back on them.
    if (options_.Contains(psoDisablePaper)) {
      page.Mode.dmPaperSize = before.dmPaperSize;
      page.Mode.dmPaperWidth = before.dmPaperWidth;
      page.Mode.dmPaperLength = before.dmPaperLength;
    }
    if (options_.Contains(psoDisableOrientation)) page.Mode.dmOrientation = before.dmOrientation;
    if (options_.Contains(psoDisablePrinter)) page.PrinterName = printerBefore;
    if (options_.Contains(psoDisableMargins)) restore();
    // Must follow the restores above, so that the check sees the page and margins that will be
    // used.
    MeasurePage(page.Mode);
    if (MarginsFit()) break;
    MessageDlgEx("The margins overlap or they are off the paper.\nPlease enter new margins.", "Page Setup",
                 mtWarning, TMsgDlgButtons{mbOK}, mbOK);
    // Only margins are compared. With psoDisableMargins they are the same in each round, so a
    // second page they do not fit ends the dialog.
    const std::array<Integer, 4> answered{margins_[0], margins_[1], margins_[2], margins_[3]};
    // A script that repeats refused margins would never stop: it counts as Cancel.
    if (answered == refused) {
      restore();
      MeasurePage(before);
      return false;
    }
    refused = answered;
  }
  if (hasPrinter && (!(page.Mode == before) || page.PrinterName != printerBefore)) {
    // Set after the comparison with the earlier mode, so the flags alone never count as a change.
    page.Mode.dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
    // The port was read for the earlier printer, so another printer name goes with an empty one.
    Printer()->SetPrinter(page.PrinterName, driver, page.PrinterName == printerBefore ? port : String(), &page.Mode);
  }
  return true;
}
