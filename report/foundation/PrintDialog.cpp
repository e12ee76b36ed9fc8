/*
 * Builds and runs the print dialog: printer, pages, copies, collation, background printing and
 * output to a file or archive. The constructor places the controls and captions; Activate then
 * fills them from Printer, PageRequest and the device settings, with loading_ set so that most
 * handlers ignore changes made by code. While the dialog is open, several handlers write the
 * user's choices straight into the printer setup, the page request or the file name fields.
 * btnOKClick checks the rest, stores it and sets the modal result that closes the dialog.
 */
#include "report/foundation/PrintDialog.h"

#include <filesystem>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ReportTextFileDevice.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/Units.h"

namespace {

// The file panel starts at 262 and is 88 high, so it ends at 350, where the bottom panel is
// placed. InitPrintToFile takes the same amount off the form when it hides the panel.
constexpr Integer kPrintToFileHeight = 88;

// What the dialog offers for a file device class: its extension, filter and description.
struct FileDeviceOffer {
  String DefaultExt;
  String DefaultExtFilter;
  String Description;
};

// The description decides: when it is empty, extension and filter stay empty too, and the
// extension functions in the texts are not called.
FileDeviceOffer OfferOf(TClass aClass, Integer aLanguageIndex) {
  // A class without texts of its own is offered under its device name.
  const TppDeviceClassTexts texts = ppGetDeviceClassTexts(aClass);
  const String description = texts.DeviceDescription ? texts.DeviceDescription(aLanguageIndex) : String();
  if (description.empty()) return {String(), String(), ppGetDeviceName(aClass)};
  return {texts.DefaultExt(), texts.DefaultExtFilter(), description};
}

bool IsArchiveClass(TClass aClass) { return aClass && aClass->InheritsFrom(TppArchiveDevice::StaticClass()); }
bool IsFileClass(TClass aClass) { return aClass && aClass->InheritsFrom(TppFileDevice::StaticClass()); }

// Keeps the trailing separator and accepts both kinds: "out/a.txt" gives "out/". A bare file name
// gives an empty text, which UpdatePrintToFile takes as no folder.
String ExtractPath(const String& aFileName) {
  const auto slash = aFileName.find_last_of("/\\");
  return slash == String::npos ? String() : aFileName.substr(0, slash + 1);
}

void DrawPage(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  ppGlyphFillRect(aCanvas, x1, y1, x2, y2, clWindow);
  ppGlyphFrameRect(aCanvas, x1, y1, x2, y2, clBlack);
}

// The clear brush keeps the text from painting a background box over the page below it. The solid
// style is put back because the next page is filled with the same brush.
void DrawDigit(TCanvas* aCanvas, Integer x, Integer y, const String& aDigit) {
  aCanvas->Brush()->SetStyle(bsClear);
  ppGlyphTextOut(aCanvas, x, y, aDigit);
  aCanvas->Brush()->SetStyle(bsSolid);
}

// Both collation pictures start from this surface. Its 102 by 53 pixels match the size of
// imgCollate, and the button-face background lets it blend into the dialog.
std::unique_ptr<TBitmap> NewPictureSurface() {
  auto bitmap = std::make_unique<TBitmap>(102, 53);
  TCanvas* canvas = bitmap->Canvas();
  ppGlyphFillRect(canvas, 0, 0, 101, 52, clBtnFace);
  canvas->Font()->SetName("SMALL FONTS");
  canvas->Font()->SetSize(7);
  canvas->Font()->SetColor(clBlack);
  return bitmap;
}

}  // namespace

// ---- page texts and pictures ---------------------------------------------------------------

bool ppParsePageText(const String& aText, TStrings& aList) {
  // Cleared first, so a rejected text leaves an empty list and not the pages of an earlier one.
  aList.Clear();
  // Checked before parsing: the parser stops range fills at the bound without a word.
  Integer digits = 0;
  Integer value = 0;
  // Walks the runs of digits; any other character ends a run and starts the next number at 0. In
  // "3-12,40" the values checked are 3, 12 and 40, along with their leading parts.
  for (std::size_t i = 0; i <= aText.size(); ++i) {
    const bool digit = i < aText.size() && aText[i] >= '0' && aText[i] <= '9';
    if (digit) {
      ++digits;
      // Nine digits reach 999999999 at most, which fits a 32-bit integer. The tenth digit is not
      // added but makes the text fail on the next line, even when the run starts with zeros.
      if (digits <= 9) value = value * 10 + (aText[i] - '0');
      if (digits > 9 || value > ppMaxPageListPage) return false;
    } else {
      digits = 0;
      value = 0;
    }
  }
  ppTextToPageList(aText, aList, true);
  return true;
}

std::unique_ptr<TBitmap> ppMakeCollationBitmap() {
  auto bitmap = NewPictureSurface();
  TCanvas* canvas = bitmap->Canvas();
  // Two equal sets of pages 1 to 3. Each later page lies 7 pixels further left and 13 lower, over
  // the one before: for the stack at 18 the pages start at x 18, 11 and 4. The digits come last
  // and sit in the strip on the right that the page in front leaves free, so page 1 is in front.
  for (Integer stack : {18, 75}) {
    for (Integer i = 0; i < 3; ++i) DrawPage(canvas, stack - 7 * i, 13 * i, stack + 20 - 7 * i, 13 * i + 25);
    DrawDigit(canvas, stack, 41, "1");
    DrawDigit(canvas, stack + 8, 28, "2");
    DrawDigit(canvas, stack + 15, 15, "3");
  }
  return bitmap;
}

std::unique_ptr<TBitmap> ppMakeNonCollationBitmap() {
  auto bitmap = NewPictureSurface();
  TCanvas* canvas = bitmap->Canvas();
  const char* const digits[] = {"1", "2", "3"};
  const Integer frontX[] = {15, 52, 88};
  const Integer backX[] = {23, 59, 95};
  // Three pairs, 36 pixels apart, each with the same digit on both pages. The back page and its
  // digit are drawn before the front page overlaps them, and the back digit lies right of the
  // front page's edge: for the first pair at 23, past 21.
  for (Integer k = 0; k < 3; ++k) {
    DrawPage(canvas, 36 * k + 8, 7, 36 * k + 28, 32);
    DrawDigit(canvas, backX[k], 22, digits[k]);
    DrawPage(canvas, 36 * k + 1, 20, 36 * k + 21, 45);
    DrawDigit(canvas, frontX[k], 35, digits[k]);
  }
  return bitmap;
}

// ---- construction --------------------------------------------------------------------------

TppPrintDialog::TppPrintDialog(TComponent* aOwner)
    : TppCustomPrintDialog(aOwner),
      backgroundPrintSettings_(std::make_unique<TppBackgroundPrintSettings>()),
      ownPageRequest_(std::make_unique<TppPageRequest>()),
      collatedPicture_(ppMakeCollationBitmap()),
      uncollatedPicture_(ppMakeNonCollationBitmap()) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");
  SetWidth(482);
  SetHeight(FullHeight);
  BuildControls();
  // Until SetPageRequest hands over another one, the handlers work on the dialog's own request, so
  // the pointer is set from the start.
  PageRequest = ownPageRequest_.get();
  // Needs the controls of BuildControls, since it writes their captions and measures and moves
  // them.
  LanguageChanged();
}

TppPrintDialog::~TppPrintDialog() = default;

// Three panels lie one below the other: print settings, file output and buttons. The coordinates
// of the other controls are relative to their panel, so moving a panel takes its contents along.
// FitPageRangeDescription and LanguageChanged later adjust these positions by differences, so
// sizes changed here must still fit the numbers used there.
void TppPrintDialog::BuildControls() {
  pnlPrint = ppPlaceControl<TPanel>(this, this, 0, 0, 474, 262);
  pnlPrint->SetBevelOuter(bvNone);
  bvlPrinter = ppPlaceControl<TBevel>(pnlPrint, this, 8, 8, 458, 94);
  lblPrinter = ppPlaceControl<TLabel>(pnlPrint, this, 16, 2, 40, 13);
  lblPrinterName = ppPlaceControl<TLabel>(pnlPrint, this, 20, 24, 60, 13);
  cbxPrinters = ppPlaceControl<TComboBox>(pnlPrint, this, 90, 20, 270, 22);
  // Owner drawing is what brings cbxPrintersDrawItem into play; it paints the small printer beside
  // each name.
  cbxPrinters->SetStyle(csOwnerDrawFixed);
  cbxPrinters->OnDrawItem = TDrawItemEvent(this, &TppPrintDialog::cbxPrintersDrawItem);
  cbxPrinters->OnChange = TNotifyEvent(this, &TppPrintDialog::cbxPrintersChange);
  // Shares the place of the printer combo box; InitPrinters shows one of the two.
  lblNoPrintersInstalled = ppPlaceControl<TLabel>(pnlPrint, this, 90, 24, 270, 13);
  lblNoPrintersInstalled->SetVisible(false);
  btnPrinterProperties = ppPlaceControl<TButton>(pnlPrint, this, 372, 19, 75, 25);
  btnPrinterProperties->OnClick = TNotifyEvent(this, &TppPrintDialog::btnPrinterPropertiesClick);
  lblPrinterType = ppPlaceControl<TLabel>(pnlPrint, this, 20, 52, 60, 13);
  lblPrinterTypeDesc = ppPlaceControl<TLabel>(pnlPrint, this, 90, 52, 270, 13);
  lblPrinterWhere = ppPlaceControl<TLabel>(pnlPrint, this, 20, 72, 60, 13);
  lblPrinterWhereDesc = ppPlaceControl<TLabel>(pnlPrint, this, 90, 72, 270, 13);

  bvlPageRange = ppPlaceControl<TBevel>(pnlPrint, this, 8, 116, 240, 140);
  lblPageRange = ppPlaceControl<TLabel>(pnlPrint, this, 16, 110, 60, 13);
  rdbAll = ppPlaceControl<TRadioButton>(pnlPrint, this, 20, 130, 100, 17);
  rdbAll->OnClick = TNotifyEvent(this, &TppPrintDialog::rdbAllClick);
  rdbCurrentPage = ppPlaceControl<TRadioButton>(pnlPrint, this, 20, 150, 100, 17);
  rdbCurrentPage->OnClick = TNotifyEvent(this, &TppPrintDialog::rdbCurrentPageClick);
  rdbPages = ppPlaceControl<TRadioButton>(pnlPrint, this, 20, 170, 60, 17);
  edtPageRange = ppPlaceControl<TEdit>(pnlPrint, this, 84, 168, 150, 21);
  edtPageRange->OnChange = TNotifyEvent(this, &TppPrintDialog::edtPageRangeChange);
  lblPageRangeDescription = ppPlaceControl<TLabel>(pnlPrint, this, 20, 196, 214, 26);
  // The label keeps its width of 214 and wraps inside it; its height is set by
  // FitPageRangeDescription, not by the control.
  lblPageRangeDescription->SetAutoSize(false);
  lblPageRangeDescription->SetWordWrap(true);
  lblPrintWhat = ppPlaceControl<TLabel>(pnlPrint, this, 20, 236, 40, 13);
  cbxPrintWhat = ppPlaceControl<TComboBox>(pnlPrint, this, 64, 232, 170, 21);
  cbxPrintWhat->SetStyle(csDropDownList);
  cbxPrintWhat->OnChange = TNotifyEvent(this, &TppPrintDialog::cbxPrintWhatChange);

  bvlCopies = ppPlaceControl<TBevel>(pnlPrint, this, 256, 116, 210, 140);
  lblCopies = ppPlaceControl<TLabel>(pnlPrint, this, 264, 110, 40, 13);
  lblNumberOfCopies = ppPlaceControl<TLabel>(pnlPrint, this, 268, 134, 100, 13);
  edtCopies = ppPlaceControl<TEdit>(pnlPrint, this, 380, 130, 60, 21);
  // Three characters allow up to 999 to be typed, the same bound at which CopiesUp stops.
  edtCopies->SetMaxLength(3);
  edtCopies->SetText("1");
  edtCopies->OnExit = TNotifyEvent(this, &TppPrintDialog::edtCopiesExit);
  udCopies = TppUpDown::CreateForEdit(edtCopies);
  udCopies->OnClick = TUDClickEvent(this, &TppPrintDialog::udCopiesClick);
  imgCollate = ppPlaceControl<TImage>(pnlPrint, this, 268, 164, 102, 53);
  // The caption is a label of its own beside a check box without text, so the label needs a click
  // handler that toggles the box. The print-to-file box is built the same way.
  lblCollate = ppPlaceControl<TLabel>(pnlPrint, this, 396, 184, 50, 13);
  lblCollate->OnClick = TNotifyEvent(this, &TppPrintDialog::lblCollateClick);
  cbxCollate = ppPlaceControl<TCheckBox>(pnlPrint, this, 376, 182, 17, 17);
  cbxCollate->OnClick = TNotifyEvent(this, &TppPrintDialog::cbxCollateClick);
  cbxBackgroundPrinting = ppPlaceControl<TCheckBox>(pnlPrint, this, 268, 228, 190, 17);
  cbxBackgroundPrinting->OnClick = TNotifyEvent(this, &TppPrintDialog::cbxBackgroundPrintingClick);

  pnlPrintToFile = ppPlaceControl<TPanel>(this, this, 0, 262, 474, kPrintToFileHeight);
  pnlPrintToFile->SetBevelOuter(bvNone);
  bvlPrintToFile = ppPlaceControl<TBevel>(pnlPrintToFile, this, 8, 8, 458, 74);
  cbxPrintToFile = ppPlaceControl<TCheckBox>(pnlPrintToFile, this, 14, 0, 17, 17);
  cbxPrintToFile->OnClick = TNotifyEvent(this, &TppPrintDialog::cbxPrintToFileClick);
  lblPrintToFile = ppPlaceControl<TLabel>(pnlPrintToFile, this, 32, 2, 80, 13);
  lblPrintToFile->OnClick = TNotifyEvent(this, &TppPrintDialog::lblPrintToFileClick);
  lblPrintToFileType = ppPlaceControl<TLabel>(pnlPrintToFile, this, 20, 24, 60, 13);
  cbxPrintToFileTypes = ppPlaceControl<TComboBox>(pnlPrintToFile, this, 90, 20, 356, 21);
  cbxPrintToFileTypes->SetStyle(csDropDownList);
  cbxPrintToFileTypes->OnChange = TNotifyEvent(this, &TppPrintDialog::cbxPrintToFileTypesChange);
  lblPrintToFileWhere = ppPlaceControl<TLabel>(pnlPrintToFile, this, 20, 52, 60, 13);
  edtPrintToFileName = ppPlaceControl<TEdit>(pnlPrintToFile, this, 90, 48, 326, 21);
  edtPrintToFileName->OnChange = TNotifyEvent(this, &TppPrintDialog::edtPrintToFileNameChange);
  spbPrintToFile = ppPlaceControl<TButton>(pnlPrintToFile, this, 422, 47, 24, 23);
  spbPrintToFile->SetCaption("...");
  spbPrintToFile->OnClick = TNotifyEvent(this, &TppPrintDialog::spbPrintToFileClick);
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofShareAware});

  pnlBottom = ppPlaceControl<TPanel>(this, this, 0, 350, 474, 38);
  pnlBottom->SetBevelOuter(bvNone);
  btnOK = ppPlaceControl<TButton>(pnlBottom, this, 306, 4, 75, 25);
  btnOK->SetDefault(true);
  // Unlike Cancel, OK gets no modal result here: btnOKClick sets it once its checks have passed,
  // so a failed check leaves the dialog open.
  btnOK->OnClick = TNotifyEvent(this, &TppPrintDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(pnlBottom, this, 390, 4, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
}

// ---- captions ------------------------------------------------------------------------------

void TppPrintDialog::LanguageChanged() {
  SetCaption(ppLoadStr(22));
  lblPrinter->SetCaption(ppLoadStr(25));
  lblPrinterName->SetCaption(ppLoadStr(1010) + ":");
  lblPrinterType->SetCaption(ppLoadStr(1011) + ":");
  lblPrintToFileType->SetCaption(ppLoadStr(1011) + ":");
  lblPrinterWhere->SetCaption(ppLoadStr(1012) + ":");
  lblPrintToFileWhere->SetCaption(ppLoadStr(1012) + ":");
  btnPrinterProperties->SetCaption(ppLoadStr(1013));
  lblCollate->SetCaption(ppLoadStr(1015));
  lblPageRange->SetCaption(ppLoadStr(19));
  rdbAll->SetCaption(ppLoadStr(3));
  rdbCurrentPage->SetCaption(ppLoadStr(9));
  rdbPages->SetCaption(ppLoadStr(20));
  lblPageRangeDescription->SetCaption(ppLoadStr(11));
  lblCopies->SetCaption(ppLoadStr(7));
  lblNumberOfCopies->SetCaption(ppLoadStr(1014) + ":");
  lblPrintWhat->SetCaption(ppLoadStr(1016));
  {
    // The order of these three entries must follow TppPageRangeType, because InitPageRange and
    // cbxPrintWhatChange cast between the item index and the enum.
    TStringList items;
    items.Add(ppLoadStr(1017));
    items.Add(ppLoadStr(1018));
    items.Add(ppLoadStr(1019));
    // The index is read before the items are replaced and set again afterwards, so a language
    // change keeps the choice. Nothing selected yet (-1) becomes the first entry.
    const Integer selected = cbxPrintWhat->ItemIndex();
    cbxPrintWhat->SetItems(&items);
    cbxPrintWhat->SetItemIndex(selected < 0 ? 0 : selected);
  }
  lblPrintToFile->SetCaption(ppLoadStr(26));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  cbxBackgroundPrinting->SetCaption(ppLoadStr(1073));
  // Runs on every language change, before the early return, since it can both enlarge and shrink
  // the label. The width adjustments below run once only.
  FitPageRangeDescription();
  if (captionsLaidOut_) return;
  captionsLaidOut_ = true;

  // Widths follow the translated captions, once (the controls only ever grow).
  const Integer propertiesWidth = ppFormTextWidth(this, StripHotkey(btnPrinterProperties->Caption()));
  // 75 is the button's built width and 15 the room around its text, so the button grows by width +
  // 15 - 75, which is width - 60. A caption of 90 gives a button of 105, and the frame, the panel
  // and the form each grow by the same 30.
  if (propertiesWidth > 75) {
    const Integer grow = propertiesWidth - 60;
    btnPrinterProperties->SetWidth(propertiesWidth + 15);
    bvlPrinter->SetWidth(bvlPrinter->Width() + grow);
    pnlPrint->SetWidth(pnlPrint->Width() + grow);
    SetWidth(Width() + grow);
  }
  const Integer collateWidth = ppFormTextWidth(this, StripHotkey(lblCollate->Caption()));
  if (collateWidth >= 60) bvlCopies->SetWidth(collateWidth + 15);
  const Integer copiesRight = bvlCopies->Left() + bvlCopies->Width();
  const Integer printerRight = bvlPrinter->Left() + bvlPrinter->Width();
  // Brings the copies frame and the printer frame to the same right edge. With the built sizes the
  // printer frame ends at 8 + 458 = 466. A collate caption of 200 makes the copies frame 215 wide,
  // ending at 256 + 215 = 471, so the printer frame, panel and form grow by 5 and the properties
  // button moves right by 5.
  if (copiesRight < printerRight) {
    bvlCopies->SetWidth(bvlCopies->Width() + printerRight - copiesRight);
  } else if (copiesRight > printerRight) {
    const Integer grow = copiesRight - printerRight;
    btnPrinterProperties->SetLeft(btnPrinterProperties->Left() + grow);
    bvlPrinter->SetWidth(bvlPrinter->Width() + grow);
    pnlPrint->SetWidth(pnlPrint->Width() + grow);
    SetWidth(Width() + grow);
  }
}

// Sets the height of the page-range text for the current caption and shifts what lies below. It
// works from the present sizes and moves by differences, so it may be called again after each
// caption change.
void TppPrintDialog::FitPageRangeDescription() {
  TBitmap measure;
  // The text is measured on a bitmap of its own in the form's font, so no window needs to exist
  // yet.
  measure.Canvas()->Font()->Assign(Font());
  TCanvas* canvas = measure.Canvas();
  // Lines of the text wrapped at word boundaries to the label's width.
  const String text = lblPageRangeDescription->Caption();
  const Integer width = lblPageRangeDescription->Width();
  Integer lines = 0;
  String line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == String::npos) end = text.size();
    const String word = text.substr(at, end - at);
    const String joined = line.empty() ? word : line + " " + word;
    // A break comes only when the line already holds something, so a single word wider than the
    // label takes a line of its own and the loop still advances.
    if (!line.empty() && canvas->TextWidth(joined) > width) {
      ++lines;
      line = word;
    } else {
      line = joined;
    }
    // Steps over the space. After the last word this lies past the end of the text and ends the
    // loop.
    at = end + 1;
  }
  // Counts the line still being filled; an empty caption counts as one line, so the label never
  // gets height 0.
  if (!line.empty() || lines == 0) ++lines;
  const Integer height = lines * canvas->TextHeight("Ag");
  const Integer change = height - lblPageRangeDescription->Height();
  if (change == 0) return;
  lblPageRangeDescription->SetHeight(height);
  // The page-range frame ends 2.381 mm below the text; all below moves with it.
  const Integer gap = static_cast<Integer>(ppFromMMThousandths(2381, utScreenPixels, 1, nullptr));
  // At 96 dots per inch the gap is about 9 pixels. A text of 39 pixels with a combo box of 21
  // gives 196 + 39 + 9 + 21 + 8 - 116 = 157, so a frame of 140 grows by 17.
  const Integer frameHeight = lblPageRangeDescription->Top() + height + gap + cbxPrintWhat->Height() + 8 -
                              bvlPageRange->Top();
  const Integer grow = frameHeight - bvlPageRange->Height();
  bvlPageRange->SetHeight(frameHeight);
  // The copies frame stands beside the page-range frame and takes the same height.
  bvlCopies->SetHeight(frameHeight);
  lblPrintWhat->SetTop(lblPrintWhat->Top() + grow);
  cbxPrintWhat->SetTop(cbxPrintWhat->Top() + grow);
  pnlPrint->SetHeight(pnlPrint->Height() + grow);
  // Moved even while hidden, so that the file panel keeps its place between the other two panels.
  pnlPrintToFile->SetTop(pnlPrintToFile->Top() + grow);
  pnlBottom->SetTop(pnlBottom->Top() + grow);
  SetHeight(Height() + grow);
}

// ---- data from the producer ----------------------------------------------------------------

void TppPrintDialog::SetPageRequest(TppPageRequest* aPageRequest) {
  // The dialog keeps the caller's pointer and writes into that object, so it must outlive its use
  // here. A null request makes Activate skip the filling.
  PageRequest = aPageRequest;
  // The own request also takes over the values; when it is itself passed in, there is nothing to
  // copy.
  if (aPageRequest && aPageRequest != ownPageRequest_.get()) ownPageRequest_->Assign(aPageRequest);
}

// Settings are copied, unlike the page request: the check box changes the dialog's copy, and the
// caller has to read the result back. Null keeps the present values.
void TppPrintDialog::SetBackgroundPrintSettings(TppBackgroundPrintSettings* aSettings) {
  if (aSettings) backgroundPrintSettings_->Assign(aSettings);
}

// Refills the controls at each activation, once both a printer and a page request are set.
// loading_ keeps change handlers from taking the filling for user input, and it is reset on an
// exception too, as those handlers would otherwise stay dead.
void TppPrintDialog::Activate() {
  inherited::Activate();
  if (!Printer || !PageRequest) return;
  loading_ = true;
  try {
    InitPrinters();
    InitPageRange();
    InitPrintToFile();
    InitBackgroundPrinting();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
}

void TppPrintDialog::InitPrinters() {
  TStringList names;
  {
    TppPrinterList* list = ppGetPrinterList();
    // The lock covers only the copying of the names; sorting and filling the combo box work on the
    // local list.
    TppLock locked(list->Lock());
    for (int i = 0; i < list->Printers().Count(); ++i) {
      const String name = list->Printers()[i];
      // These two entries of the printer list are left out of the choice.
      if (name != "Screen" && name != "Default") names.Add(name);
    }
  }
  // Sorted before it goes into the combo box, so that an index found in names below is also the
  // index of the item.
  names.Sort();
  cbxPrinters->SetItems(&names);
  const bool any = names.Count() > 0;
  cbxPrinters->SetVisible(any);
  btnPrinterProperties->SetVisible(any);
  lblNoPrintersInstalled->SetVisible(!any);
  if (!any) {
    lblNoPrintersInstalled->SetCaption(ppLoadStr(8));
    return;
  }
  TppPrinterSetup* setup = Printer->PrinterSetup();
  // Prefers the printer's current name, then the name in the setup. If neither is in the list, the
  // first printer is selected and written to the setup, so that the setup agrees with what the
  // dialog shows.
  Integer index = names.IndexOf(Printer->PrinterName());
  if (index < 0) index = names.IndexOf(setup->PrinterName());
  if (index < 0) {
    index = 0;
    setup->SetPrinterName(names[0]);
  }
  cbxPrinters->SetItemIndex(index);
  UpdatePrinterInfo();
}

// Shows driver and port of the current printer; without a printer or its info both texts are
// blank.
void TppPrintDialog::UpdatePrinterInfo() {
  TppPrinterInfo* info = Printer ? Printer->GetPrinterInfo() : nullptr;
  String type = info ? info->DriverName() : String();
  String where = info ? info->PortName() : String();
  // An installed printer's list entry names no driver or port: its queue says them.
  if (info && type.empty() && where.empty() && !info->QueueName().empty()) {
    if (const auto queue = GetPrinterQueueInfo(info->QueueName())) {
      // The queue's texts are UTF-8, while the captions take single-byte strings.
      type = Utf8ToAnsi(queue->Driver);
      where = Utf8ToAnsi(queue->Port);
    }
  }
  lblPrinterTypeDesc->SetCaption(type);
  lblPrinterWhereDesc->SetCaption(where);
}

void TppPrintDialog::InitPageRange() {
  TStrings* list = PageRequest->PageList();
  // Puts the trimmed list entries into one text, with the separator between them only: entries 2
  // and 5 give "2,5" for a page list and "2-5" for a range.
  auto joined = [list](const char* separator) {
    String text;
    for (int i = 0; i < list->Count(); ++i) text += (i ? separator : "") + Trim((*list)[i]);
    return text;
  };
  switch (PageRequest->PageSetting()) {
    case psPageList:
      rdbPages->SetChecked(true);
      edtPageRange->SetText(joined(","));
      break;
    case psSinglePage: rdbCurrentPage->SetChecked(true); break;
    // A range is shown as text in the same edit as a list. On OK the text is parsed into single
    // pages and the setting becomes psPageList.
    case psPageRange:
      rdbPages->SetChecked(true);
      edtPageRange->SetText(joined("-"));
      break;
    default: rdbAll->SetChecked(true); break;
  }
  cbxPrintWhat->SetItemIndex(static_cast<Integer>(PageRequest->PageRange()));
  TppPrinterSetup* setup = Printer->PrinterSetup();
  edtCopies->SetText(IntToStr(setup->Copies()));
  cbxCollate->SetChecked(setup->Collation());
  UpdateCollationPicture();
}

void TppPrintDialog::UpdateCollationPicture() {
  imgCollate->Picture()->Bitmap()->Assign(cbxCollate->Checked() ? collatedPicture_.get() : uncollatedPicture_.get());
  imgCollate->Invalidate();
}

void TppPrintDialog::InitPrintToFile() {
  fileTypeClasses_.clear();
  cbxPrintToFileTypes->Items()->Clear();
  // Tells whether the form still includes the panel's height. A second activation with the panel
  // already hidden must not take off another 88 pixels.
  const bool panelWasShown = pnlPrintToFile->Visible();
  if (!FileOutputAllowed()) {
    pnlPrintToFile->SetVisible(false);
    if (panelWasShown) {
      pnlBottom->SetTop(pnlBottom->Top() - kPrintToFileHeight);
      SetHeight(Height() - kPrintToFileHeight);
    }
    return;
  }
  pnlPrintToFile->SetVisible(true);
  TStringList registered;
  ppGetDeviceClasses(registered);
  TStringList descriptions;
  // Archive classes come first, then the other file classes, each group only if allowed. Class and
  // description are added together, so an item index of the combo box is also an index into
  // fileTypeClasses_; sorting one of them alone would break SelectedFileDeviceClass.
  for (bool archives : {true, false}) {
    if (archives ? !AllowPrintToArchive : !AllowPrintToFile) continue;
    for (int i = 0; i < registered.Count(); ++i) {
      TClass deviceClass = ppGetDeviceClass(registered[i]);
      if (!IsFileClass(deviceClass) || IsArchiveClass(deviceClass) != archives) continue;
      fileTypeClasses_.push_back(deviceClass);
      descriptions.Add(OfferOf(deviceClass, LanguageIndex()).Description);
    }
  }
  cbxPrintToFileTypes->SetItems(&descriptions);
  TClass current = ppGetDeviceClass(DeviceType);
  // An unknown device type is treated as the printer. That is not a file class, so the first type
  // is preselected while the print-to-file box keeps its state.
  SelectDeviceType(current ? current : TppPrinterDevice::StaticClass());
  if (IsArchiveClass(current))
    SaveDialog1->SetFileName(ArchiveFileName);
  else if (IsFileClass(current))
    SaveDialog1->SetFileName(TextFileName);
  UpdatePrintToFile();
}

// Starts from the first type, or from none when the list is empty. Only an exact match with an
// offered class selects another entry and checks the box; a descendant of an offered class does
// not count.
void TppPrintDialog::SelectDeviceType(TClass aDeviceClass) {
  cbxPrintToFileTypes->SetItemIndex(fileTypeClasses_.empty() ? -1 : 0);
  if (!IsFileClass(aDeviceClass)) return;
  for (std::size_t i = 0; i < fileTypeClasses_.size(); ++i) {
    if (fileTypeClasses_[i] != aDeviceClass) continue;
    cbxPrintToFileTypes->SetItemIndex(static_cast<Integer>(i));
    cbxPrintToFile->SetChecked(true);
  }
}

// Null means no type is selected or none is offered; callers test for it or pass it to
// IsArchiveClass, which returns false for null.
TClass TppPrintDialog::SelectedFileDeviceClass() const {
  const Integer index = cbxPrintToFileTypes->ItemIndex();
  if (index < 0 || index >= static_cast<Integer>(fileTypeClasses_.size())) return nullptr;
  return fileTypeClasses_[static_cast<std::size_t>(index)];
}

// Brings the file controls, the save dialog and the name edit in line with the check box and the
// selected type. The handlers call it after each change, and InitPrintToFile calls it at the end
// of the filling.
void TppPrintDialog::UpdatePrintToFile() {
  const bool on = cbxPrintToFile->Checked();
  cbxPrintToFileTypes->SetEnabled(on);
  edtPrintToFileName->SetEnabled(on);
  spbPrintToFile->SetEnabled(on);
  TClass selected = SelectedFileDeviceClass();
  String fileName = SaveDialog1->FileName();
  // Archives and other files keep separate names, so changing the type between them swaps the name
  // shown and loses neither.
  if (selected) fileName = IsArchiveClass(selected) ? ArchiveFileName : TextFileName;
  SaveDialog1->SetFileName(fileName);
  const String path = ExtractPath(fileName);
  // A name without a folder leaves the starting folder of the save dialog as it was.
  if (!path.empty()) SaveDialog1->SetInitialDir(path);
  // The former value is restored, not false: during Activate loading_ is already true and must
  // stay so for the steps that follow.
  const bool wasLoading = loading_;
  loading_ = true;
  // This also runs for each character typed into the edit. Setting an equal text again would put
  // the caret back to the start, so it is skipped.
  if (edtPrintToFileName->Text() != fileName) edtPrintToFileName->SetText(fileName);
  loading_ = wasLoading;
  if (selected) {
    const FileDeviceOffer offer = OfferOf(selected, LanguageIndex());
    SaveDialog1->SetDefaultExt(offer.DefaultExt);
    SaveDialog1->SetFilter(offer.DefaultExtFilter);
  }
}

void TppPrintDialog::InitBackgroundPrinting() {
  // With this bit set the box is hidden and the settings are not consulted.
  if (Designing & 1) {
    cbxBackgroundPrinting->SetVisible(false);
    return;
  }
  cbxBackgroundPrinting->SetVisible(backgroundPrintSettings_->Enabled());
  cbxBackgroundPrinting->SetChecked(backgroundPrintSettings_->Active());
}

// ---- handlers ------------------------------------------------------------------------------

void TppPrintDialog::cbxPrintersChange(TObject*) {
  // The selected name goes to the printer setup at once, not on OK; the type and port texts are
  // read afterwards, so they belong to the new printer.
  if (loading_ || !Printer || cbxPrinters->ItemIndex() < 0) return;
  Printer->PrinterSetup()->SetPrinterName((*cbxPrinters->Items())[cbxPrinters->ItemIndex()]);
  UpdatePrinterInfo();
}

void TppPrintDialog::btnPrinterPropertiesClick(TObject*) {
  // PrinterChanged is set only after EditDeviceMode returns true; otherwise the texts and the flag
  // stay as they are.
  if (!Printer || !Printer->EditDeviceMode()) return;
  UpdatePrinterInfo();
  PrinterChanged = true;
}

void TppPrintDialog::cbxCollateClick(TObject*) {
  // Has no loading_ check: during the filling the box is set from the setup's own collation, so
  // writing it back changes nothing. The picture has to follow the box in either case.
  if (Printer) Printer->PrinterSetup()->SetCollation(cbxCollate->Checked());
  UpdateCollationPicture();
}

void TppPrintDialog::lblCollateClick(TObject*) { cbxCollate->SetChecked(!cbxCollate->Checked()); }

// Tidies the text when the edit is left: " 7 " becomes "7" and "abc" becomes "1". A 0 stays
// visible here and counts as one copy in btnOKClick.
void TppPrintDialog::edtCopiesExit(TObject*) {
  if (loading_) return;
  Integer copies = 0;
  edtCopies->SetText(TryStrToInt(Trim(edtCopies->Text()), copies) ? IntToStr(copies) : String("1"));
}

void TppPrintDialog::CopiesUp() {
  if (edtCopies->Text() == "999") return;
  Integer copies = 0;
  // A text that is no number counts as 0, so the first click up gives 1.
  if (!TryStrToInt(edtCopies->Text(), copies)) copies = 0;
  edtCopies->SetText(IntToStr(copies + 1));
}

void TppPrintDialog::CopiesDown() {
  if (edtCopies->Text() == "1") return;
  Integer copies = 0;
  // A text that is no number counts as 2, so the click down gives 1, the lowest value the arrows
  // start from again.
  if (!TryStrToInt(edtCopies->Text(), copies)) copies = 2;
  edtCopies->SetText(IntToStr(copies - 1));
}

void TppPrintDialog::udCopiesClick(TObject*, TUDBtnType Button) {
  if (Button == btNext)
    CopiesUp();
  else
    CopiesDown();
}

void TppPrintDialog::cbxPrintersDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = cbxPrinters->Canvas();
  canvas->FillRect(Rect);
  // Index -1 stands for the box without a selection: only the background is painted.
  if (Index < 0 || Index >= cbxPrinters->Items()->Count()) return;
  // A small printer: paper above a body.
  const Integer x = Rect.Left + 1;
  // Centres the 12-pixel glyph: in a row 22 high it starts 5 below the top. It ends 15 right of
  // the row's left edge, so the name at 21 stays clear of it.
  const Integer y = Rect.Top + (Rect.Height() - 12) / 2;
  ppGlyphFillRect(canvas, x + 4, y, x + 11, y + 5, clWindow);
  ppGlyphFrameRect(canvas, x + 4, y, x + 11, y + 5, clBlack);
  ppGlyphFillRect(canvas, x + 1, y + 5, x + 14, y + 11, clGray);
  ppGlyphFrameRect(canvas, x + 1, y + 5, x + 14, y + 11, clBlack);
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(Rect.Left + 21, Rect.Top + (Rect.Height() - canvas->TextHeight("Ag")) / 2,
                  (*cbxPrinters->Items())[Index]);
  // Put back for the FillRect of the next item, which needs a solid brush.
  canvas->Brush()->SetStyle(bsSolid);
}

void TppPrintDialog::rdbAllClick(TObject*) {
  if (loading_) return;
  // Clearing the edit raises edtPageRangeChange, which would check rdbPages and undo the click;
  // loading_ holds it back.
  loading_ = true;
  edtPageRange->Clear();
  loading_ = false;
}

void TppPrintDialog::rdbCurrentPageClick(TObject* Sender) { rdbAllClick(Sender); }

void TppPrintDialog::edtPageRangeChange(TObject*) {
  if (loading_) return;
  // Typing a page text selects the matching radio button, so the text is not ignored on OK.
  rdbPages->SetChecked(true);
}

void TppPrintDialog::cbxPrintWhatChange(TObject*) {
  if (loading_ || cbxPrintWhat->ItemIndex() < 0) return;
  // Stored as soon as it is chosen; btnOKClick does not set the page range again.
  PageRequest->SetPageRange(static_cast<TppPageRangeType>(cbxPrintWhat->ItemIndex()));
}

void TppPrintDialog::cbxPrintToFileClick(TObject*) {
  // While the controls are being filled, SelectDeviceType may check the box; InitPrintToFile then
  // calls UpdatePrintToFile itself.
  if (!loading_) UpdatePrintToFile();
}

void TppPrintDialog::lblPrintToFileClick(TObject*) {
  if (loading_) return;
  cbxPrintToFile->SetChecked(!cbxPrintToFile->Checked());
  UpdatePrintToFile();
}

void TppPrintDialog::cbxPrintToFileTypesChange(TObject*) {
  if (!loading_) UpdatePrintToFile();
}

void TppPrintDialog::spbPrintToFileClick(TObject*) {
  if (loading_ || !SaveDialog1->Execute()) return;
  // Holds back edtPrintToFileNameChange, as the two calls below do its work.
  loading_ = true;
  edtPrintToFileName->SetText(SaveDialog1->FileName());
  loading_ = false;
  // Has to come before UpdatePrintToFile, which loads the edit from the stored name and would
  // otherwise bring the old one back. The same order holds in edtPrintToFileNameChange.
  StoreFileName();
  UpdatePrintToFile();
}

void TppPrintDialog::edtPrintToFileNameChange(TObject*) {
  if (loading_) return;
  SaveDialog1->SetFileName(edtPrintToFileName->Text());
  StoreFileName();
  UpdatePrintToFile();
}

// Picks the field by the same test as UpdatePrintToFile, so a name is read back from where it was
// stored. Without a selected type the name goes to TextFileName.
void TppPrintDialog::StoreFileName() {
  if (IsArchiveClass(SelectedFileDeviceClass()))
    ArchiveFileName = edtPrintToFileName->Text();
  else
    TextFileName = edtPrintToFileName->Text();
}

// Adds the type's default extension where the name has none. With "txt", both "out" and "out."
// become "out.txt", while "out.dat" stays as it is.
void TppPrintDialog::CompleteFileName() {
  TClass selected = SelectedFileDeviceClass();
  if (!selected) return;
  const String ext = OfferOf(selected, LanguageIndex()).DefaultExt;
  String name = edtPrintToFileName->Text();
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/out" has no extension and becomes
  // "a.b/out.txt".
  const bool hasDot = dot != String::npos && (slash == String::npos || dot > slash);
  if (!hasDot)
    name += "." + ext;
  else if (dot + 1 == name.size())
    name += ext;
  // The edit's handler is held back, so the completed name is stored explicitly below.
  loading_ = true;
  edtPrintToFileName->SetText(name);
  loading_ = false;
  StoreFileName();
}

void TppPrintDialog::cbxBackgroundPrintingClick(TObject*) {
  if (!loading_) backgroundPrintSettings_->SetActive(cbxBackgroundPrinting->Checked());
}

// Checks the input first and stores the choices afterwards; each return before the end leaves the
// dialog open for a correction. The page list is the exception, as parsing writes directly into
// the request.
void TppPrintDialog::btnOKClick(TObject*) {
  const bool toFile = FileOutputAllowed() && cbxPrintToFile->Checked();
  if (rdbPages->Checked()) {
    if (!ppParsePageText(edtPageRange->Text(), *PageRequest->PageList())) {
      ShowWarning("Page numbers above " + IntToStr(ppMaxPageListPage) + " cannot be printed.");
      return;
    }
    // An empty text, or one from which the parser takes no page, is refused here rather than
    // printing nothing.
    if (PageRequest->PageList()->Count() == 0) {
      ShowWarning(ppLoadStr(32));
      return;
    }
  }
  // The file checks hold for a page list too: it would otherwise go to an unnamed file or
  // overwrite one without asking.
  if (toFile) {
    const String name = edtPrintToFileName->Text();
    if (Trim(name).empty()) {
      ShowWarning(ppLoadStr(33));
      return;
    }
    if (FileExists(name)) {
      Beep();
      if (ppShowMessageDialog(String(), name + " already exists.\r\nDo you want to replace it?", mtWarning,
                              TMsgDlgButtons{mbYes, mbNo}) != mrYes) {
        // Not replacing the file is no cancel: mrNone keeps the dialog open for another name.
        SetModalResult(mrNone);
        return;
      }
    }
  }
  // The three radio buttons map to three settings; psPageRange is not set here, because a typed
  // range has already become a list of pages.
  if (rdbPages->Checked()) PageRequest->SetPageSetting(psPageList);
  if (rdbCurrentPage->Checked()) PageRequest->SetPageSetting(psSinglePage);
  if (rdbAll->Checked()) PageRequest->SetPageSetting(psAll);
  if (Printer) {
    Integer copies = 1;
    // An unreadable text, 0 and negative numbers all give one copy.
    if (!TryStrToInt(Trim(edtCopies->Text()), copies) || copies < 1) copies = 1;
    Printer->PrinterSetup()->SetCopies(copies);
  }
  // Reset first, since an earlier OK may have left one of them set; at most one is true
  // afterwards.
  PrintToFile = false;
  PrintToArchive = false;
  if (toFile) {
    CompleteFileName();
    // Without a selected type both flags stay false, and the output goes on to the printer check
    // below.
    if (TClass selected = SelectedFileDeviceClass()) {
      DeviceType = ppGetDeviceName(selected);
      PrintToArchive = IsArchiveClass(selected);
      PrintToFile = !PrintToArchive;
    }
  }
  // Only printing needs a usable printer; file and archive output pass without one. The warning
  // tells an empty printer list apart from a printer that cannot be used.
  if (!PrintToFile && !PrintToArchive && !ppPrinterUsable(Printer)) {
    ShowWarning(cbxPrinters->Items()->Count() == 0 ? ppLoadStr(8) : ppLoadStr(459));
    return;
  }
  SetModalResult(mrOk);
}

// ---- registration --------------------------------------------------------------------------

void ppRegisterReportDialogs() {
  // Ties each abstract dialog class to the form that stands in for it, so code that knows just the
  // base class can get these dialogs.
  RegisterReplaceableForm(TppCustomPrintDialog::StaticClass(), TppPrintDialog::StaticClass());
  RegisterReplaceableForm(TppCustomCancelDialog::StaticClass(), TppCancelDialog::StaticClass());
  RegisterReplaceableForm(TppCustomNoDataDialog::StaticClass(), TppNoDataDialog::StaticClass());
}

// Releases the same three base classes; a dialog registered above needs its counterpart here.
void ppUnregisterReportDialogs() {
  UnregisterReplaceableForm(TppCustomPrintDialog::StaticClass());
  UnregisterReplaceableForm(TppCustomCancelDialog::StaticClass());
  UnregisterReplaceableForm(TppCustomNoDataDialog::StaticClass());
}
