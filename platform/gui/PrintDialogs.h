// The print dialogs: TPrintDialog, TPrinterSetupDialog, the printer font dialog and the
// printer's settings dialog (EditDeviceMode). Each goes through one responder that tests
// (and later the application's dialog hook) can answer as a user would; without one, a
// modal Qt dialog asks the user, and without a widget application the answer is Cancel.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/PrinterDeviceMode.h"

enum TPrintRange { prAllPages, prSelection, prPageNums };
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };

class TPrintDialog;

enum class TPrintDialogKind { Print, PrinterSetup, PrinterFont, DeviceMode };

// What a dialog shows and, after OK, what the user chose: the responder edits it in place
// and answers true for OK, false for Cancel.
struct TPrintDialogRequest {
  TPrintDialogKind Kind = TPrintDialogKind::Print;
  String PrinterName;
  TDeviceMode Mode;
  TPrintDialog* Print = nullptr;  // for Kind::Print: range, copies, collation, to file
  TFont* Font = nullptr;          // for Kind::PrinterFont
};
using TPrintDialogResponder = std::function<bool(TPrintDialogRequest& request)>;

// Installs the responder (an empty one restores the Qt dialogs); answers the previous one.
// Without one, the application's modal responder is asked (a request of kind mkPrint
// whose Print is this request; mrOk confirms).
TPrintDialogResponder SetPrintDialogResponder(TPrintDialogResponder responder);

class TPrintDialog {
 public:
  bool Collate = false;
  Integer Copies = 1;
  Integer FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  std::set<TPrintDialogOption> Options;
  TPrintRange PrintRange = prAllPages;
  bool PrintToFile = false;
  // On OK the chosen printer and its settings become Printer()'s.
  bool Execute();
};

class TPrinterSetupDialog {
 public:
  // On OK the chosen printer and its settings become Printer()'s.
  bool Execute();
};

class TPrinterFontDialog {
 public:
  TPrinterFontDialog();
  ~TPrinterFontDialog();
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* font) { font_->Assign(font); }
  // On OK the chosen font is in Font.
  bool Execute();

 private:
  std::unique_ptr<TFont> font_;
};

// The printer's settings dialog for a device mode: on OK the mode holds the user's choice
// and the answer is true; on Cancel the mode is left as it was.
bool EditDeviceMode(const String& printerName, TDeviceMode& mode);
