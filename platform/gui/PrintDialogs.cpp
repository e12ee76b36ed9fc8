/*
 * Runs each print dialog as one request struct that is filled by the caller, edited by whoever
 * answers, and read back on OK. Ask picks who answers: the installed responder first, then the
 * application's modal responder, and a Qt dialog last. The printer, the font or the device mode is
 * changed only after a true answer. The installed responder is shared by the whole process and
 * guarded by responderLock.
 */
#include "platform/gui/PrintDialogs.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QSpinBox>

#include <mutex>

#include "platform/gui/Application.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WinControl.h"

namespace {

std::mutex responderLock;
TPrintDialogResponder& Responder() {
  static TPrintDialogResponder responder;
  return responder;
}

QString Q(const String& text) { return detail::Cp1252ToQString(text); }

// The generic settings dialog: printer (when it may change), paper, orientation, bin,
// copies and, for the print dialog, collation and the page range.
bool RunQtDialog(TPrintDialogRequest& request) {
  if (!detail::CanShowDialogs()) return false;
  if (request.Kind == TPrintDialogKind::PrinterFont) {
    bool ok = false;
    QFont initial(Q(request.Font->Name()));
    // Qt needs a point size above zero, so a font size of 0 or -12 opens the dialog at 10.
    initial.setPointSize(request.Font->Size() > 0 ? request.Font->Size() : 10);
    CancelMouseCapture();
    const QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, QStringLiteral("Font"));
    if (!ok) return false;
    request.Font->SetName(detail::QStringToCp1252(chosen.family()));
    request.Font->SetSize(chosen.pointSize());
    TFontStyles styles;
    if (chosen.bold()) styles.Include(fsBold);
    if (chosen.italic()) styles.Include(fsItalic);
    if (chosen.underline()) styles.Include(fsUnderline);
    if (chosen.strikeOut()) styles.Include(fsStrikeOut);
    request.Font->SetStyle(styles);
    return true;
  }
  auto queue = GetPrinterQueueInfo(request.PrinterName);
  if (!queue) return false;
  QDialog dialog;
  dialog.setWindowTitle(request.Kind == TPrintDialogKind::Print ? QStringLiteral("Print") : QStringLiteral("Print Setup"));
  auto* form = new QFormLayout(&dialog);
  auto* papers = new QComboBox(&dialog);
  for (const TPrinterPaper& paper : queue->Papers)
    if (paper.Code != DMPAPER_USER) papers->addItem(Q(paper.Name), paper.Code);
  // The mode keeps the code in a signed 16-bit field, so a code of 40000 is held as -25536; the
  // cast to Word turns it back before the search. A paper that is not listed gives index -1 and
  // leaves the box without a selection.
  papers->setCurrentIndex(papers->findData(static_cast<Word>(request.Mode.dmPaperSize)));
  form->addRow(QStringLiteral("Paper"), papers);
  auto* orientation = new QComboBox(&dialog);
  orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  orientation->setCurrentIndex(request.Mode.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0);
  form->addRow(QStringLiteral("Orientation"), orientation);
  auto* bins = new QComboBox(&dialog);
  bins->addItem(QStringLiteral("Automatically Select"), DMBIN_AUTO);
  for (const TPrinterBin& bin : queue->Bins) bins->addItem(Q(bin.Name), bin.Code);
  // A source the queue does not list gives -1, which is raised to 0, the automatic entry added
  // first.
  bins->setCurrentIndex(std::max(0, bins->findData(static_cast<Word>(request.Mode.dmDefaultSource))));
  form->addRow(QStringLiteral("Source"), bins);
  auto* copies = new QSpinBox(&dialog);
  copies->setRange(1, queue->MaxCopies);
  // The spin box clamps to its range: with a maximum of 99, a request for 200 copies shows 99, and
  // 0 shows 1.
  copies->setValue(request.Print ? request.Print->Copies : request.Mode.dmCopies);
  form->addRow(QStringLiteral("Copies"), copies);
  // Stays null for the setup and device mode dialogs; the read after OK is guarded by the same
  // request.Print test.
  QCheckBox* collate = nullptr;
  if (request.Print) {
    collate = new QCheckBox(QStringLiteral("Collate"), &dialog);
    collate->setChecked(request.Print->Collate);
    form->addRow(collate);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  CancelMouseCapture();
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dmFields bits tell readers of the mode which members are set, so they must cover the
  // members written below.
  request.Mode.dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_DEFAULTSOURCE | DM_COPIES;
  // With no paper selected the mode keeps the code it came with.
  if (papers->currentIndex() >= 0) request.Mode.dmPaperSize = static_cast<SmallInt>(papers->currentData().toInt());
  request.Mode.dmOrientation = orientation->currentIndex() == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  request.Mode.dmDefaultSource = static_cast<SmallInt>(bins->currentData().toInt());
  request.Mode.dmCopies = static_cast<SmallInt>(copies->value());
  if (request.Print) {
    // The count goes into both the mode and the dialog object, because TPrintDialog::Execute reads
    // its own Copies afterwards.
    request.Print->Copies = copies->value();
    request.Print->Collate = collate->isChecked();
  }
  return true;
}

String CaptionOf(TPrintDialogKind kind) {
  switch (kind) {
    case TPrintDialogKind::Print: return "Print";
    case TPrintDialogKind::PrinterSetup: return "Print Setup";
    case TPrintDialogKind::PrinterFont: return "Font";
    case TPrintDialogKind::DeviceMode: return "Document Properties";
  }
  return String();
}

bool Ask(TPrintDialogRequest& request) {
  // The responder is copied under the lock and called after the lock is released. It can therefore
  // open another dialog or install a new responder without deadlocking on the non-recursive mutex.
  TPrintDialogResponder responder;
  {
    std::lock_guard lock(responderLock);
    responder = Responder();
  }
  if (responder) return responder(request);
  // Then the application's responder, the one every dialog passes through.
  if (QCoreApplication::instance() && Application->ModalResponder()) {
    // The modal request only points at the print request, so the responder edits the caller's
    // struct directly. Any result other than mrOk counts as Cancel.
    TModalRequest modal;
    modal.Kind = mkPrint;
    modal.Caption = CaptionOf(request.Kind);
    modal.Value = request.PrinterName;
    modal.Print = &request;
    Application->Respond(modal);
    return modal.Result == mrOk;
  }
  return RunQtDialog(request);
}

// Asks about the process-wide printer's selection; on OK makes the answer its selection.
bool AskAboutPrinter(TPrintDialogRequest& request) {
  TPrinter* printer = Printer();
  String driver, port;
  // Starts the request from the printer's current name and mode, so the dialog opens on the
  // present selection.
  printer->GetPrinter(request.PrinterName, driver, port, request.Mode);
  // The port belongs to the printer selected before. If the answer changes the name from "A" to
  // "B", an empty port is passed instead of A's; with the same name the old port is kept.
  const String before = request.PrinterName;
  if (!Ask(request)) return false;
  // The mode is checked against the chosen printer before anything changes.
  printer->SetPrinter(request.PrinterName, "", request.PrinterName == before ? port : String(), &request.Mode);
  return true;
}

}  // namespace

// The swap leaves the previous responder in the parameter, so the exchange is one step under the
// lock, and the caller can pass the old one back later to restore it.
TPrintDialogResponder SetPrintDialogResponder(TPrintDialogResponder responder) {
  std::lock_guard lock(responderLock);
  std::swap(Responder(), responder);
  return responder;
}

bool TPrintDialog::Execute() {
  TPrintDialogRequest request;
  request.Kind = TPrintDialogKind::Print;
  request.Print = this;
  // The responder writes straight into this object through request.Print, so a snapshot is needed
  // to undo its edits on Cancel.
  TPrintDialog before = *this;
  if (!AskAboutPrinter(request)) {
    *this = before;
    return false;
  }
  // Must follow AskAboutPrinter, which installs the new mode: a responder may set Copies to 3 and
  // leave dmCopies at 1, and for uncollated output Copies wins.
  if (!Collate) Printer()->SetCopies(Copies);
  return true;
}

bool TPrinterSetupDialog::Execute() {
  TPrintDialogRequest request;
  // Print stays null, so the Qt form has no Collate box and takes its copy count from the mode.
  request.Kind = TPrintDialogKind::PrinterSetup;
  return AskAboutPrinter(request);
}

TPrinterFontDialog::TPrinterFontDialog() : font_(std::make_unique<TFont>()) {}
TPrinterFontDialog::~TPrinterFontDialog() = default;

bool TPrinterFontDialog::Execute() {
  // The dialog edits a copy, so Cancel leaves font_ as it was. On OK the values are assigned into
  // the existing object, and pointers obtained from Font() stay valid.
  TFont chosen;
  chosen.Assign(font_.get());
  TPrintDialogRequest request;
  request.Kind = TPrintDialogKind::PrinterFont;
  request.Font = &chosen;
  if (!Ask(request)) return false;
  font_->Assign(&chosen);
  return true;
}

bool EditDeviceMode(const String& printerName, TDeviceMode& mode) {
  const auto queue = RequirePrinterQueueInfo(printerName);
  TPrintDialogRequest request;
  request.Kind = TPrintDialogKind::DeviceMode;
  request.PrinterName = queue->Name;
  request.Mode = mode;
  if (!Ask(request)) return false;
  ResolveDeviceMode(*queue, request.Mode);  // a choice the printer cannot print is refused
  // Written last, so an exception from ResolveDeviceMode leaves the caller's mode untouched. The
  // check uses the queue looked up at the start, even if the responder changed PrinterName.
  mode = request.Mode;
  return true;
}
