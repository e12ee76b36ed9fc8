/*
 * Edits a report's printer setup, columns, row spacing and column order directly in the report
 * while the dialog is open. ReportAssigned takes a snapshot of the old values and fills the
 * controls; closing with anything but OK writes the snapshot back. Typed values go through
 * TakeEdit and arrow clicks through UpDownClick, which share the limit checks, and the controls
 * are then filled again from what the report holds. While they are being filled, showing_ is true
 * and the change handlers return at once, so showing a value does not write it back.
 */
#include "report/designer/dialogs/PageSetupDialog.h"

#include <cmath>
#include <limits>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/dialogs/PageImage.h"
#include "report/designer/dialogs/PositionDialog.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Large step (paper sizes) and small step (margins, column width, row spacing) by units.
struct TSteps {
  Single Large, Small;
};
// With units of inches, one click moves a paper width of 8.5 to 9 and a margin of 0.25 to 0.35.
// Units not listed fall back to 0.1 for both steps.
TSteps StepsOf(TppUnitType aUnits) {
  switch (aUnits) {
    case utScreenPixels: return {50, 1};
    case utInches: return {0.5f, 0.1f};
    case utMillimeters: return {5, 1};
    case utPrinterPixels: return {300, 50};
    case utMMThousandths: return {5000, 1000};
  }
  return {0.1f, 0.1f};
}

String WithoutAmpersands(String aText) {
  std::erase(aText, '&');
  return aText;
}

// The largest paper side taken, in mm thousandths: 50 inches holds A0 either way up and the
// wide rolls, while a page of it still fits the previewer's memory at full zoom.
constexpr Integer kLargestPaperSide = 1270000;
// Lengths reach mm thousandths through the rounded inches-per-millimetre constant, which puts
// exactly 50 in at 1270002: the limit takes what rounding adds (a millionth part and more), so
// that the largest paper the warning names is itself taken.
constexpr Integer kLargestPaperSideRounded = kLargestPaperSide + kLargestPaperSide / 100000;

// Returns false, with aValue untouched, for text that is no number. The size is compared before
// the cast because converting a value beyond the range of Single is undefined: 1e39 becomes
// infinity here instead.
bool ReadNumber(const String& aText, Single& aValue) {
  Extended value = 0;
  if (!TryStrToFloat(aText, value)) return false;
  // Beyond single precision a length is infinite, which every limit then refuses.
  if (std::fabs(value) > std::numeric_limits<Single>::max())
    aValue = std::copysign(std::numeric_limits<Single>::infinity(), static_cast<Single>(value > 0 ? 1 : -1));
  else
    aValue = static_cast<Single>(value);
  return true;
}

// A sheet of paper with lines of text, upright or on its side.
void DrawPaperPicture(TImage* aImage, bool aLandscape) {
  aImage->Picture()->Bitmap()->SetSize(32, 32);
  TCanvas* canvas = aImage->Picture()->Bitmap()->Canvas();
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(TRect{0, 0, 32, 32});
  const TRect page = aLandscape ? TRect{2, 7, 30, 26} : TRect{7, 2, 26, 30};
  canvas->Brush()->SetColor(clWhite);
  canvas->Pen()->SetColor(clBlack);
  canvas->Rectangle(page);
  canvas->Pen()->SetColor(clGray);
  // The upright page runs from 2 to 30, so lines fall at 6, 9 and on to 24, seven in all; the page
  // on its side runs from 7 to 26 and gets four, at 11, 14, 17 and 20.
  for (Integer y = page.Top + 4; y < page.Bottom - 3; y += 3) {
    canvas->MoveTo(page.Left + 3, y);
    canvas->LineTo(page.Right - 3, y);
  }
}

// Sheets join the page control in the order of the calls, which makes that order the order of the
// tabs.
TTabSheet* AddSheet(TPageControl* aPages, TComponent* aOwner) {
  auto* sheet = new TTabSheet(aOwner);
  sheet->SetPageControl(aPages);
  return sheet;
}

}  // namespace

TppPageSetupDialog::TppPageSetupDialog(TComponent* aOwner)
    : TppCustomPageSetupDialog(aOwner),
      savedPositions_(std::make_unique<TStringList>()),
      backup_(std::make_unique<TppPrinterSetup>(nullptr)),
      positions_(std::make_unique<TStringList>()) {
  // The controls must exist before LanguageChanged, which sets captions and replaces list items on
  // them.
  Build();
  LanguageChanged();
}

TppPageSetupDialog::~TppPageSetupDialog() = default;

void TppPageSetupDialog::Build() {
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetClientWidth(452);
  SetClientHeight(300);
  nbkPageSetup = ppPlaceControl<TPageControl>(this, this, 6, 6, 290, 288);
  tsPrinter = AddSheet(nbkPageSetup, this);
  tsPaperSize = AddSheet(nbkPageSetup, this);
  tsPaperSource = AddSheet(nbkPageSetup, this);
  tsLayout = AddSheet(nbkPageSetup, this);
  tsMargins = AddSheet(nbkPageSetup, this);
  pnlAllPages = ppPlaceControl<TPanel>(this, this, 300, 0, 152, 300);
  pnlAllPages->SetBevelOuter(bvNone);
  gbxPreview = ppPlaceControl<TGroupBox>(pnlAllPages, this, 4, 6, 144, 220);
  btnOK = ppPlaceControl<TButton>(pnlAllPages, this, 38, 236, 75, 25);
  btnOK->SetDefault(true);
  // The button carries mrOk itself and its handler only makes the active edit give up its value,
  // so DoClose is the place that decides whether the report counts as changed.
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppPageSetupDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(pnlAllPages, this, 38, 266, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = TNotifyEvent(this, &TppPageSetupDialog::btnCancelClick);
  pageImage_ = ppPlaceControl<TppPageImage>(gbxPreview, this, 5, 20, gbxPreview->Width() - 10, gbxPreview->Height() - 30);

  const auto label = [this](TWinControl* aParent, Integer aLeft, Integer aTop, Integer aWidth = 120) {
    return ppPlaceControl<TLabel>(aParent, this, aLeft, aTop, aWidth, 13);
  };
  // Edits made here share two handlers that both lead to TakeEdit, so a value is taken on leaving
  // the edit or on Enter and not while it is being typed. An edit added this way also needs a
  // branch in TakeEdit.
  const auto edit = [this](TWinControl* aParent, Integer aLeft, Integer aTop, Integer aWidth = 90) {
    auto* e = ppPlaceControl<TEdit>(aParent, this, aLeft, aTop, aWidth, 21);
    e->OnExit = TNotifyEvent(this, &TppPageSetupDialog::EditExit);
    e->OnKeyPress = TKeyPressEvent(this, &TppPageSetupDialog::EditKeyPress);
    return e;
  };

  lblPrinterName = label(tsPrinter, 8, 10);
  cbxPrinterNames = ppPlaceControl<TComboBox>(tsPrinter, this, 8, 26, 260, 21);
  cbxPrinterNames->SetStyle(csDropDownList);
  cbxPrinterNames->OnChange = TNotifyEvent(this, &TppPageSetupDialog::cbxPrinterNamesChange);
  lblDocumentName = label(tsPrinter, 8, 56);
  edtDocumentName = ppPlaceControl<TEdit>(tsPrinter, this, 8, 72, 260, 21);
  edtDocumentName->OnChange = TNotifyEvent(this, &TppPageSetupDialog::edtDocumentNameChange);
  lblCopies = label(tsPrinter, 8, 104);
  edtCopies = edit(tsPrinter, 8, 120, 70);
  cbxCollate = ppPlaceControl<TCheckBox>(tsPrinter, this, 100, 122, 16, 17);
  cbxCollate->OnClick = TNotifyEvent(this, &TppPageSetupDialog::cbxCollateClick);
  // The check box is only 16 pixels wide and has no caption, so this label stands beside it and
  // toggles it when clicked.
  lblCollate = label(tsPrinter, 118, 124, 100);
  lblCollate->OnClick = TNotifyEvent(this, &TppPageSetupDialog::lblCollateClick);
  lblDuplex = label(tsPrinter, 8, 152);
  cbxDuplex = ppPlaceControl<TComboBox>(tsPrinter, this, 8, 168, 140, 21);
  cbxDuplex->SetStyle(csDropDownList);
  // Three empty entries hold the places that LanguageChanged fills by index. The index is cast to
  // and from TppDuplexType, so the order of the entries must follow that type.
  for (int i = 0; i < 3; ++i) cbxDuplex->Items()->Add("");
  cbxDuplex->OnChange = TNotifyEvent(this, &TppPageSetupDialog::cbxDuplexChange);

  lblPaperSize = label(tsPaperSize, 8, 10);
  cbxPaperNames = ppPlaceControl<TComboBox>(tsPaperSize, this, 8, 26, 260, 21);
  cbxPaperNames->SetStyle(csDropDownList);
  cbxPaperNames->OnChange = TNotifyEvent(this, &TppPageSetupDialog::cbxPaperNamesChange);
  lblWidth = label(tsPaperSize, 8, 58, 60);
  edtPaperWidth = edit(tsPaperSize, 70, 54);
  lblHeight = label(tsPaperSize, 8, 86, 60);
  edtPaperHeight = edit(tsPaperSize, 70, 82);
  gbxOrientation = ppPlaceControl<TGroupBox>(tsPaperSize, this, 8, 116, 260, 80);
  rdbPortrait = ppPlaceControl<TRadioButton>(gbxOrientation, this, 12, 22, 110, 17);
  rdbLandscape = ppPlaceControl<TRadioButton>(gbxOrientation, this, 12, 48, 110, 17);
  rdbPortrait->OnClick = TNotifyEvent(this, &TppPageSetupDialog::rdbOrientationClick);
  rdbLandscape->OnClick = TNotifyEvent(this, &TppPageSetupDialog::rdbOrientationClick);
  imgPortrait = ppPlaceControl<TImage>(gbxOrientation, this, 180, 26, 32, 32);
  // Both pictures share one place; ShowValues makes the one that matches the orientation visible
  // and hides the other.
  imgLandScape = ppPlaceControl<TImage>(gbxOrientation, this, 180, 26, 32, 32);
  DrawPaperPicture(imgPortrait, false);
  DrawPaperPicture(imgLandScape, true);
  imgLandScape->SetVisible(false);

  lblPaperTray = label(tsPaperSource, 8, 10);
  lbxBinNames = ppPlaceControl<TListBox>(tsPaperSource, this, 8, 26, 260, 200);
  lbxBinNames->OnChange = TNotifyEvent(this, &TppPageSetupDialog::lbxBinNamesClick);

  lblColumns = label(tsLayout, 8, 12, 90);
  edtColumns = edit(tsLayout, 110, 8, 70);
  lblColumnWidth = label(tsLayout, 8, 40, 90);
  edtColumnWidth = edit(tsLayout, 110, 36);
  lblColumnPositions = label(tsLayout, 8, 66);
  grdColPositions = ppPlaceControl<TStringGrid>(tsLayout, this, 8, 82, 268, 48);
  // Row 0 holds the headings and row 1 the positions. Column 0 is a fixed strip 5 pixels wide, so
  // grid column c stands for entry c - 1 of positions_.
  grdColPositions->SetRowCount(2);
  grdColPositions->SetColCount(5);
  grdColPositions->SetFixedRows(1);
  grdColPositions->SetFixedCols(1);
  grdColPositions->SetColWidths(0, 5);
  grdColPositions->SetOptions(grdColPositions->Options() + goEditing);
  grdColPositions->OnSelectCell = TSelectCellEvent(this, &TppPageSetupDialog::grdColPositionsSelectCell);
  grdColPositions->OnExit = TNotifyEvent(this, &TppPageSetupDialog::grdColPositionsExit);
  grdColPositions->OnKeyPress = TKeyPressEvent(this, &TppPageSetupDialog::grdColPositionsKeyPress);
  grdColPositions->OnDrawCell = TDrawCellEvent(this, &TppPageSetupDialog::grdColPositionsDrawCell);
  lblRowSpacing = label(tsLayout, 8, 146, 90);
  edtRowSpacing = edit(tsLayout, 110, 142);
  lblColumnTraversal = label(tsLayout, 8, 176, 100);
  cbxColumnTraversal = ppPlaceControl<TComboBox>(tsLayout, this, 110, 172, 140, 21);
  cbxColumnTraversal->SetStyle(csDropDownList);
  // Two places filled by LanguageChanged, their index cast to TppColumnTraversalType in the same
  // way as the duplex entries.
  for (int i = 0; i < 2; ++i) cbxColumnTraversal->Items()->Add("");
  cbxColumnTraversal->OnChange = TNotifyEvent(this, &TppPageSetupDialog::cbxColumnTraversalChange);

  lblMarginTop = label(tsMargins, 8, 14, 90);
  edtMarginTop = edit(tsMargins, 110, 10);
  lblMarginBottom = label(tsMargins, 8, 44, 90);
  edtMarginBottom = edit(tsMargins, 110, 40);
  lblMarginLeft = label(tsMargins, 8, 74, 90);
  edtMarginLeft = edit(tsMargins, 110, 70);
  lblMarginRight = label(tsMargins, 8, 104, 90);
  edtMarginRight = edit(tsMargins, 110, 100);

  // These three labels are never made visible: LanguageChanged gives them their texts and copies
  // those to the tabs.
  lblLayout = label(this, 0, 0);
  lblMargins = label(this, 0, 0);
  lblPaperSource = label(this, 0, 0);
  for (TLabel* hidden : {lblLayout, lblMargins, lblPaperSource}) hidden->SetVisible(false);

  // Comes after the edits are made, since each arrow pair attaches to the edit that EditOf
  // returns. A new id needs a case there and one in UpDownClick.
  for (Integer id = 0; id < udCount; ++id) {
    UpDowns[id] = TppUpDown::CreateForEdit(EditOf(id));
    UpDowns[id]->OnClick = TUDClickEvent(this, &TppPageSetupDialog::UpDownClick);
  }
  nbkPageSetup->SetActivePageIndex(0);
}

TEdit* TppPageSetupDialog::EditOf(Integer aId) const {
  switch (aId) {
    case udCopies: return edtCopies;
    case udPaperWidth: return edtPaperWidth;
    case udPaperHeight: return edtPaperHeight;
    case udColumns: return edtColumns;
    case udColumnWidth: return edtColumnWidth;
    case udRowSpacing: return edtRowSpacing;
    case udMarginTop: return edtMarginTop;
    case udMarginBottom: return edtMarginBottom;
    case udMarginLeft: return edtMarginLeft;
    case udMarginRight: return edtMarginRight;
  }
  return nullptr;
}

void TppPageSetupDialog::LanguageChanged() {
  SetCaption(ppLoadStr(218));
  lblPrinterName->SetCaption(ppLoadStr(25));
  lblDocumentName->SetCaption(ppLoadStr(1127));
  lblCopies->SetCaption(ppLoadStr(7));
  lblCollate->SetCaption(WithoutAmpersands(ppLoadStr(1015)));
  lblDuplex->SetCaption(ppLoadStr(1128));
  // The index is read before the entries are replaced and set again afterwards, so a change of
  // language keeps the choice that was shown.
  Integer index = cbxDuplex->ItemIndex();
  cbxDuplex->Items()->SetStrings(0, ppLoadStr(474));
  cbxDuplex->Items()->SetStrings(1, ppLoadStr(1129));
  cbxDuplex->Items()->SetStrings(2, ppLoadStr(626));
  cbxDuplex->SetItemIndex(index);
  lblColumnTraversal->SetCaption(ppLoadStr(1135));
  index = cbxColumnTraversal->ItemIndex();
  cbxColumnTraversal->Items()->SetStrings(0, ppLoadStr(1136));
  cbxColumnTraversal->Items()->SetStrings(1, ppLoadStr(1137));
  cbxColumnTraversal->SetItemIndex(index);
  lblColumnPositions->SetCaption(ppLoadStr(212));
  lblColumnWidth->SetCaption(ppLoadStr(213));
  lblColumns->SetCaption(ppLoadStr(214));
  lblHeight->SetCaption(ppLoadStr(184));
  lblWidth->SetCaption(ppLoadStr(183));
  lblMarginTop->SetCaption(ppLoadStr(182));
  lblMarginBottom->SetCaption(ppLoadStr(325));
  lblMarginLeft->SetCaption(ppLoadStr(181));
  lblMarginRight->SetCaption(ppLoadStr(327));
  gbxOrientation->SetCaption(ppLoadStr(217));
  lblPaperSize->SetCaption(ppLoadStr(219));
  lblPaperTray->SetCaption(ppLoadStr(221));
  gbxPreview->SetCaption(ppLoadStr(186));
  lblRowSpacing->SetCaption(ppLoadStr(222));
  rdbPortrait->SetCaption(ppLoadStr(148));
  rdbLandscape->SetCaption(ppLoadStr(147));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  lblLayout->SetCaption(ppLoadStr(216));
  lblMargins->SetCaption(ppLoadStr(376));
  lblPaperSource->SetCaption(ppLoadStr(220));
  tsPrinter->SetCaption(ppLoadStr(25));
  // The four captions from here on are copied from labels, so the labels must have their new texts
  // by now.
  tsPaperSize->SetCaption(lblPaperSize->Caption());
  tsPaperSource->SetCaption(lblPaperSource->Caption());
  tsLayout->SetCaption(lblLayout->Caption());
  tsMargins->SetCaption(lblMargins->Caption());
  // The grid's headings are built from a loaded string as well, so the grid is filled again once
  // there is a report.
  if (report_) ShowColumnPositions();
}

void TppPageSetupDialog::ReportAssigned() {
  // A report of another class gives null, and the dialog then stays without a report: the handlers
  // and show methods test for this and do nothing.
  report_ = dynamic_cast<TppCustomReport*>(Report());
  if (!report_) return;
  setup_ = report_->PrinterSetup();
  // Changes made here may mark the report and the reports around it as modified, so the marks are
  // noted from this report outwards. The walk ends at a report with no parent or one that is its
  // own parent.
  savedModified_.clear();
  for (TppCustomReport* r = report_; r; r = r->ParentReport() == r ? nullptr : r->ParentReport())
    savedModified_.emplace_back(r, r->Modified());
  detail_ = dynamic_cast<TppDetailBand*>(report_->FindBand(ppBandKindNo::Detail));
  const TSteps steps = StepsOf(report_->Units());
  largeStep_ = steps.Large;
  smallStep_ = steps.Small;
  // The snapshot for Cancel must be taken before RecomputeColumnPositions below, which already
  // writes to the report.
  savedColumns_ = report_->Columns();
  savedPositions_->Assign(report_->ColumnPositions());
  savedColumnWidth_ = report_->mmColumnWidth();
  if (detail_) {
    savedBottomOffset_ = detail_->mmBottomOffset();
    savedTraversal_ = static_cast<Integer>(detail_->ColumnTraversal());
  }
  const Integer positions = report_->ColumnPositions()->Count();
  // The positions disagree with the column count when several columns have none or a single column
  // has some. They are then computed anew and written to the report, which LayoutChanged sees as a
  // difference from the saved ones even if the user edits nothing.
  if ((report_->Columns() > 1 && positions == 0) || (report_->Columns() == 1 && positions > 0))
    RecomputeColumnPositions();
  else
    positions_->Assign(report_->ColumnPositions());
  ShowLayout();
  // The copy of the printer setup is taken before the user can change it; both Cancel and
  // LayoutChanged compare or restore against it.
  backup_->Assign(setup_);
  ShowPrinter();
}

// ---- showing ----

void TppPageSetupDialog::ShowPrinter() {
  if (!setup_) return;
  // The flag is put back to its earlier value, not simply cleared, so that a show method called
  // from within another leaves it set for the caller.
  const bool showing = showing_;
  showing_ = true;
  // The paper and bin lists come from the setup's present printer, so they are loaded before
  // ShowValues looks up the chosen names in them.
  cbxPrinterNames->Items()->Assign(setup_->GetPrinterNames());
  cbxPaperNames->Items()->Assign(setup_->GetPaperNames());
  lbxBinNames->Items()->Assign(setup_->GetBinNames());
  Integer at = cbxPrinterNames->Items()->IndexOf(setup_->PrinterName());
  // A printer that is not in the list is shown as "Default"; if that is missing too, the index is
  // -1 and nothing is selected.
  if (at < 0) at = cbxPrinterNames->Items()->IndexOf("Default");
  cbxPrinterNames->SetItemIndex(at);
  showing_ = showing;
  ShowValues();
}

// Also serves to undo a refused entry: the controls are filled from the setup, so the text that
// was turned down gives way to the value still in force.
void TppPageSetupDialog::ShowValues() {
  if (!setup_) return;
  const bool showing = showing_;
  showing_ = true;
  edtDocumentName->SetText(setup_->DocumentName());
  edtCopies->SetText(IntToStr(setup_->Copies()));
  cbxDuplex->SetItemIndex(static_cast<Integer>(setup_->Duplex()));
  cbxCollate->SetChecked(setup_->Collation());
  const String paper = setup_->GetPaperName();
  Integer at = cbxPaperNames->Items()->IndexOf(paper);
  if (at < 0) {
    // A size no paper of the printer has.
    at = cbxPaperNames->Items()->IndexOf("Custom");
    // Added at most once for a loaded list, because the search above finds the entry the next
    // time.
    if (at < 0) at = cbxPaperNames->Items()->Add("Custom");
  }
  cbxPaperNames->SetItemIndex(at);
  edtPaperWidth->SetText(ppPositionText(setup_->GetPaperWidth()));
  edtPaperHeight->SetText(ppPositionText(setup_->GetPaperHeight()));
  edtMarginTop->SetText(ppPositionText(setup_->GetMarginTop()));
  edtMarginBottom->SetText(ppPositionText(setup_->GetMarginBottom()));
  edtMarginLeft->SetText(ppPositionText(setup_->GetMarginLeft()));
  edtMarginRight->SetText(ppPositionText(setup_->GetMarginRight()));
  pageImage_->SetPageDef(setup_->PageDef());
  const bool landscape = setup_->Orientation() == poLandscape;
  rdbPortrait->SetChecked(!landscape);
  rdbLandscape->SetChecked(landscape);
  imgPortrait->SetVisible(!landscape);
  imgLandScape->SetVisible(landscape);
  // A bin that is not in the list gives -1, which clears the selection; lbxBinNamesClick ignores
  // that index.
  lbxBinNames->SetItemIndex(lbxBinNames->Items()->IndexOf(setup_->BinName()));
  showing_ = showing;
}

void TppPageSetupDialog::ShowLayout() {
  if (!report_) return;
  const bool showing = showing_;
  showing_ = true;
  const Integer columns = report_->Columns();
  edtColumns->SetText(IntToStr(columns));
  edtColumnWidth->SetText(ppPositionText(report_->GetColumnWidth()));
  if (detail_) {
    edtRowSpacing->SetText(ppPositionText(detail_->GetBottomOffset()));
    cbxColumnTraversal->SetItemIndex(static_cast<Integer>(detail_->ColumnTraversal()));
  }
  // With one column there is no width or position to choose, so those controls are disabled and
  // the grid is shown empty.
  const bool several = columns > 1;
  lblColumnWidth->SetEnabled(several);
  edtColumnWidth->SetEnabled(several);
  UpDowns[udColumnWidth]->SetEnabled(several);
  grdColPositions->SetEnabled(several);
  lblColumnPositions->SetEnabled(several);
  pageImage_->SetColumns(columns);
  // Without a detail band the spacing counts as zero, which the picture draws with its middle row
  // pitch.
  pageImage_->SetRowSpacing(detail_ ? detail_->GetBottomOffset() : 0);
  ShowColumnPositions();
  showing_ = showing;
}

void TppPageSetupDialog::ShowColumnPositions() {
  if (!report_) return;
  const bool showing = showing_;
  showing_ = true;
  const Integer columns = report_->Columns();
  // Several columns need one grid column more for the fixed strip: 3 report columns give 4. A
  // single column shows a blank grid of five.
  grdColPositions->SetColCount(columns == 1 ? 5 : columns + 1);
  for (Integer c = 1; c < grdColPositions->ColCount(); ++c) grdColPositions->SetColWidths(c, 49);
  for (Integer c = 0; c < grdColPositions->ColCount(); ++c) {
    if (columns == 1 || c == 0) {
      grdColPositions->SetCells(c, 0, "");
      grdColPositions->SetCells(c, 1, "");
      continue;
    }
    grdColPositions->SetCells(c, 0, ppLoadStr(372) + " " + IntToStr(c));
    // A list shorter than the column count leaves the remaining cells blank.
    grdColPositions->SetCells(c, 1, c - 1 < positions_->Count() ? positions_->Strings(c - 1) : String());
  }
  showing_ = showing;
}

void TppPageSetupDialog::RecomputeColumnPositions() {
  if (!report_) return;
  // Positions typed by hand are lost here, so this is called when the column count or width is
  // set, not when the layout is merely shown.
  positions_->Clear();
  const Integer columns = report_->Columns();
  const bool showing = showing_;
  showing_ = true;
  // Changing the grid may raise its selection event; with showing_ set, grdColPositionsSelectCell
  // lets that through without checking a cell.
  grdColPositions->SetColCount(columns + 1);
  showing_ = showing;
  if (columns > 1) {
    const double width = report_->GetColumnWidth();
    double position = setup_->GetMarginLeft();
    // Each column starts one column width after the last. With a left margin of 0.25 and a width
    // of 2.5, three columns start at 0.25, 2.75 and 5.25. For a single column the loop is skipped
    // and the report gets an empty list.
    for (Integer c = 0; c < columns; ++c) {
      positions_->Add(ppPositionText(position));
      position += width;
    }
  }
  ApplyPositions();
}

// Needs a report; the methods that lead here have tested for one.
void TppPageSetupDialog::ApplyPositions() { report_->SetColumnPositions(positions_.get()); }

// ---- OK and Cancel ----

void TppPageSetupDialog::btnOKClick(TObject*) { ExitActiveEdit(); }

void TppPageSetupDialog::btnCancelClick(TObject*) {
  if (!report_) return;
  // The column count goes back before the positions and the width, so the saved values of those
  // two are written last. The Cancel button runs this on its click and closing runs it again,
  // which is harmless because the same values are written twice.
  setup_->Assign(backup_.get());
  report_->SetColumns(savedColumns_);
  report_->SetColumnPositions(savedPositions_.get());
  report_->SetmmColumnWidth(savedColumnWidth_);
  if (detail_) {
    detail_->SetmmBottomOffset(savedBottomOffset_);
    detail_->SetColumnTraversal(static_cast<TppColumnTraversalType>(savedTraversal_));
  }
  // Taken back nearest first: a subreport's mark is passed up to its parent.
  for (const auto& [report, modified] : savedModified_) report->SetModified(modified);
}

bool TppPageSetupDialog::LayoutChanged() const {
  if (!report_) return false;
  // Compares with the values of the opening instead of noting each edit, so a value changed and
  // then changed back does not count.
  if (!setup_->IsEqual(backup_.get()) || report_->Columns() != savedColumns_ ||
      report_->mmColumnWidth() != savedColumnWidth_)
    return true;
  // The positions are compared as text, so 1 and 1.0 count as different.
  if (report_->ColumnPositions()->Text() != savedPositions_->Text()) return true;
  return detail_ && (detail_->mmBottomOffset() != savedBottomOffset_ ||
                     static_cast<Integer>(detail_->ColumnTraversal()) != savedTraversal_);
}

void TppPageSetupDialog::DoClose(TCloseAction& Action) {
  // Covers the closing box as well as the Cancel button: whatever ends the dialog without mrOk
  // takes the changes back.
  if (ModalResult() != mrOk) btnCancelClick(this);
  // The printer setup tells nobody of its changes: OK marks the layout here, whoever opened the
  // dialog (the designer's menu or the report's own Page Setup), so closing asks to save it.
  else if (LayoutChanged()) report_->SetModified(true);
  inherited::DoClose(Action);
}

// ---- editing ----

void TppPageSetupDialog::Warn() { ShowWarning(ppLoadStr(377)); }

void TppPageSetupDialog::WarnOfNoPrintableArea() {
  ShowWarning(ppLoadStr(377) + ": the margins would leave no printable area on the page.");
}

void TppPageSetupDialog::WarnOfNoRoomForBody() {
  ShowWarning(ppLoadStr(377) + ": the margins would leave the header and footer bands no room on the page.");
}

void TppPageSetupDialog::WarnOfNoColumnWidth() {
  ShowWarning(ppLoadStr(377) + ": the columns would be narrower than 1 mm.");
}

void TppPageSetupDialog::WarnOfPaperTooLarge() {
  ShowWarning(ppLoadStr(377) + ": the paper would be larger than 1270 mm (50 in) on a side.");
}

void TppPageSetupDialog::WarnOfNoColumns() { ShowWarning(ppLoadStr(377) + ": a report has at least one column."); }

void TppPageSetupDialog::WarnOfRowSpacing() {
  ShowWarning(ppLoadStr(377) + ": with this row spacing the rows would not advance or would not fit on the page.");
}

bool TppPageSetupDialog::FitsLargestPaper(TEdit* aEdit, Single aValue) {
  // The limit concerns the two paper edits; a margin passes here and is judged by
  // LeavesPrintableArea.
  if (aEdit != edtPaperWidth && aEdit != edtPaperHeight) return true;
  if (!std::isfinite(aValue)) return false;
  const Integer axis = aEdit == edtPaperWidth ? 0 : 1;
  // The rounded limit is 1270000 + 12 = 1270012, so 50 inches, converted to 1270002, passes, while
  // 51 inches, at more than 1295000, does not. Infinity was refused above, before the conversion
  // to a whole number.
  return ppToMMThousandths(setup_->Units(), axis, setup_->GetPrinter(), aValue) <= kLargestPaperSideRounded;
}

bool TppPageSetupDialog::RowsAdvance(Single aSpacing) const {
  if (!detail_) return true;
  if (!std::isfinite(aSpacing)) return false;
  // In mm thousandths, as the engine moves down the page; wide enough for a clamped value.
  const long long spacing = ppToMMThousandths(detail_->Units(), 1, nullptr, aSpacing);
  const long long height = detail_->mmHeight();
  const long long printable = setup_->PageDef()->GetPrintableHeight();
  // A row must move down by more than nothing, and with positive spacing the band and its gap must
  // fit the page. For a band of 6350, spacing of -6350 is refused and -6000 is taken; with 254000
  // printable, 247650 is the largest taken. Zero or negative spacing skips the second test, so a
  // band that is itself too tall does not block it.
  return height + spacing > 0 && (spacing <= 0 || height + spacing <= printable);
}

bool TppPageSetupDialog::LeavesPrintableArea(TEdit* aEdit, Single aValue) {
  // Starts from the setup's present lengths and puts the new value in place of the one being
  // edited, so the whole page is judged as it would be afterwards. On paper 8.5 wide with a right
  // margin of 0.25, a left margin of 8.25 leaves exactly 0 and is refused.
  Single width = setup_->GetPaperWidth(), height = setup_->GetPaperHeight();
  Single left = setup_->GetMarginLeft(), right = setup_->GetMarginRight();
  Single top = setup_->GetMarginTop(), bottom = setup_->GetMarginBottom();
  if (aEdit == edtPaperWidth) width = aValue;
  else if (aEdit == edtPaperHeight) height = aValue;
  else if (aEdit == edtMarginLeft) left = aValue;
  else if (aEdit == edtMarginRight) right = aValue;
  else if (aEdit == edtMarginTop) top = aValue;
  else if (aEdit == edtMarginBottom) bottom = aValue;
  // Written so that a value that is no number at all is refused too.
  return left >= 0 && right >= 0 && top >= 0 && bottom >= 0 && width - left - right > 0 && height - top - bottom > 0;
}

bool TppPageSetupDialog::LeavesRoomForBody(TEdit* aEdit, Single aValue) const {
  // The header and footer take up height, so widths and side margins have no bearing on this test.
  if (aEdit != edtPaperHeight && aEdit != edtMarginTop && aEdit != edtMarginBottom) return true;
  Single height = setup_->GetPaperHeight(), top = setup_->GetMarginTop(), bottom = setup_->GetMarginBottom();
  if (aEdit == edtPaperHeight) height = aValue;
  else if (aEdit == edtMarginTop) top = aValue;
  else bottom = aValue;
  // Each length is within the largest paper here (LeavesPrintableArea and FitsLargestPaper ran).
  const auto thousandths = [this](Single aLength) -> long long {
    return ppToMMThousandths(setup_->Units(), 1, setup_->GetPrinter(), aLength);
  };
  // Adds up the visible header and footer bands, including bands of classes derived from those;
  // hidden ones take no room.
  long long fixed = 0;
  for (int i = 0; i < report_->BandCount(); ++i) {
    TppBand* band = report_->GetBand(i);
    if (band->Visible() && (dynamic_cast<TppHeaderBand*>(band) || dynamic_cast<TppFooterBand*>(band)))
      fixed += band->mmHeight();
  }
  // Something must remain for the body, so an exact fit is refused: paper of 279400 with margins
  // of 6350 leaves 266700, and bands of 266700 fail where 266699 pass. Without such bands the test
  // passes.
  return fixed == 0 || thousandths(height) - thousandths(top) - thousandths(bottom) > fixed;
}

bool TppPageSetupDialog::LeavesColumnWidth(Integer aColumns) const {
  constexpr Integer kNarrowestColumn = 1000;  // mm thousandths
  // The count is tested first, so the division never meets a zero. A printable width of 203200
  // takes 203 columns of just over 1000, while 204 would come to about 996 and are refused.
  return aColumns <= 1 || report_->PrintableWidth() / aColumns >= kNarrowestColumn;
}

// An edit is left when focus moves to Cancel. Its text is then ignored, since warning about a
// value that is about to be thrown away would only stand in the way.
bool TppPageSetupDialog::LeavingForCancel() const { return ActiveControl() == btnCancel; }

void TppPageSetupDialog::EditExit(TObject* Sender) { TakeEdit(dynamic_cast<TEdit*>(Sender)); }

void TppPageSetupDialog::EditKeyPress(TObject* Sender, char& Key) {
  // Enter takes the value while the focus stays in the edit; other keys pass through untouched.
  if (Key != '\r') return;
  TakeEdit(dynamic_cast<TEdit*>(Sender));
}

void TppPageSetupDialog::TakeEdit(TEdit* aEdit) {
  // A sender that is no edit arrives here as null from the cast in the handlers and is ignored.
  if (!aEdit || !setup_ || showing_ || LeavingForCancel()) return;
  const String text = aEdit->Text();
  Single number = 0;
  if (aEdit == edtCopies) {
    Integer copies = 0;
    // Text that is no whole number brings a warning, while zero or a negative number is dropped
    // silently; either way ShowValues puts the count in force back.
    if (!TryStrToInt(text, copies)) Warn();
    else if (copies > 0) setup_->SetCopies(copies);
    ShowValues();
    return;
  }
  if (aEdit == edtColumns) {
    Integer columns = 0;
    if (!TryStrToInt(text, columns)) {
      // The tests run from the text to the number to the resulting width, so the warning names the
      // first reason that applies. The report is changed only when none does.
      Warn();
    } else if (columns < 1) {
      WarnOfNoColumns();
    } else if (!LeavesColumnWidth(columns)) {
      WarnOfNoColumnWidth();
    } else {
      report_->SetColumns(columns);
      // A new count changes where the columns start, so the old positions are replaced before the
      // layout is shown.
      RecomputeColumnPositions();
    }
    ShowLayout();
    return;
  }
  if (!ReadNumber(text, number)) {
    Warn();
    // Column width and row spacing are filled by ShowLayout and the remaining edits by ShowValues,
    // so the refresh must match the edit to replace the refused text.
    if (aEdit == edtColumnWidth || aEdit == edtRowSpacing) ShowLayout();
    else ShowValues();
    return;
  }
  if (aEdit == edtColumnWidth) {
    report_->SetColumnWidth(number);
    RecomputeColumnPositions();
    ShowLayout();
    return;
  }
  if (aEdit == edtRowSpacing) {
    if (!RowsAdvance(number)) WarnOfRowSpacing();
    else SetRowSpacing(number);
    ShowLayout();
    return;
  }
  // This check has to come before the other two: it keeps infinite and huge paper sizes away from
  // LeavesRoomForBody, which converts lengths to whole thousandths.
  if (!FitsLargestPaper(aEdit, number)) {
    WarnOfPaperTooLarge();
    ShowValues();
    return;
  }
  if (!LeavesPrintableArea(aEdit, number)) {
    WarnOfNoPrintableArea();
    ShowValues();
    return;
  }
  if (!LeavesRoomForBody(aEdit, number)) {
    WarnOfNoRoomForBody();
    ShowValues();
    return;
  }
  if (aEdit == edtPaperWidth) setup_->SetPaperWidth(number);
  else if (aEdit == edtPaperHeight) setup_->SetPaperHeight(number);
  else if (aEdit == edtMarginTop) setup_->SetMarginTop(number);
  else if (aEdit == edtMarginBottom) setup_->SetMarginBottom(number);
  else if (aEdit == edtMarginLeft) setup_->SetMarginLeft(number);
  else if (aEdit == edtMarginRight) setup_->SetMarginRight(number);
  // Margins do not alter the shape of the paper, so the orientation is looked at for the two paper
  // sizes alone.
  if (aEdit == edtPaperWidth || aEdit == edtPaperHeight) OrientationFollowsShape();
  ShowValues();
}

// A paper made taller than wide is upright, one made wider than tall lies on its side: the
// orientation follows, the sizes typed staying as they are (turning the page swaps them).
void TppPageSetupDialog::OrientationFollowsShape() {
  // Both sizes are read before the orientation is set, because turning the page swaps them in the
  // setup.
  const Single width = setup_->GetPaperWidth(), height = setup_->GetPaperHeight();
  // A square has no upright side, so the present orientation stays.
  if (width == height) return;
  const TPrinterOrientation shape = height > width ? poPortrait : poLandscape;
  if (setup_->Orientation() == shape) return;
  setup_->SetOrientation(shape);
  // If the setup did not take the new orientation, the sizes are left as they stand.
  if (setup_->Orientation() != shape) return;
  // Typing a width of 14 on upright paper of 8.5 by 11 makes it 14 by 11 and so landscape; the
  // turn swaps this to 11 by 14, and these two lines bring back the 14 by 11 that was typed.
  setup_->SetPaperWidth(width);
  setup_->SetPaperHeight(height);
}

void TppPageSetupDialog::UpDownClick(TObject* Sender, TUDBtnType Button) {
  if (!setup_) return;
  // The steps start from the value held by the report or its setup, not from the text in the edit.
  const Single sign = Button == btNext ? 1.0f : -1.0f;
  // Finds the arrow pair that was clicked; for a sender not among them id ends at udCount and the
  // switch returns without a change.
  Integer id = 0;
  while (id < udCount && UpDowns[id] != Sender) ++id;
  switch (id) {
    case udCopies:
      // The count stops at 1: a step down from there would give 0 and is skipped.
      if (setup_->Copies() + static_cast<Integer>(sign) > 0) setup_->SetCopies(setup_->Copies() + static_cast<Integer>(sign));
      break;
    case udPaperWidth: StepLength(edtPaperWidth, setup_->GetPaperWidth() + sign * largeStep_); break;
    case udPaperHeight: StepLength(edtPaperHeight, setup_->GetPaperHeight() + sign * largeStep_); break;
    case udMarginTop: StepLength(edtMarginTop, setup_->GetMarginTop() + sign * smallStep_); break;
    case udMarginBottom: StepLength(edtMarginBottom, setup_->GetMarginBottom() + sign * smallStep_); break;
    case udMarginLeft: StepLength(edtMarginLeft, setup_->GetMarginLeft() + sign * smallStep_); break;
    case udMarginRight: StepLength(edtMarginRight, setup_->GetMarginRight() + sign * smallStep_); break;
    case udColumns:
      // A step beyond the narrowest column stays where it is.
      if (LeavesColumnWidth(report_->Columns() + static_cast<Integer>(sign)))
        report_->SetColumns(report_->Columns() + static_cast<Integer>(sign));
      RecomputeColumnPositions();
      ShowLayout();
      // The layout cases return here because ShowLayout has already refreshed their controls; the
      // others go on to ShowValues.
      return;
    case udColumnWidth:
      report_->SetColumnWidth(report_->GetColumnWidth() + sign * smallStep_);
      RecomputeColumnPositions();
      ShowLayout();
      return;
    case udRowSpacing:
      // A step that would stop the rows or push them off the page stays where it is.
      if (detail_ && RowsAdvance(detail_->GetBottomOffset() + sign * smallStep_))
        SetRowSpacing(detail_->GetBottomOffset() + sign * smallStep_);
      ShowLayout();
      return;
    default: return;
  }
  ShowValues();
}

void TppPageSetupDialog::StepLength(TEdit* aEdit, Single aValue) {
  // A step that would leave no printable area or the fixed bands no room, or pass the largest
  // paper, stays where it is.
  if (!FitsLargestPaper(aEdit, aValue) || !LeavesPrintableArea(aEdit, aValue) || !LeavesRoomForBody(aEdit, aValue))
    return;
  // The same assignments as in TakeEdit, reached after the same three checks in the same order. A
  // refused step gives no warning, and the caller shows the unchanged value.
  if (aEdit == edtPaperWidth) setup_->SetPaperWidth(aValue);
  else if (aEdit == edtPaperHeight) setup_->SetPaperHeight(aValue);
  else if (aEdit == edtMarginTop) setup_->SetMarginTop(aValue);
  else if (aEdit == edtMarginBottom) setup_->SetMarginBottom(aValue);
  else if (aEdit == edtMarginLeft) setup_->SetMarginLeft(aValue);
  else if (aEdit == edtMarginRight) setup_->SetMarginRight(aValue);
  if (aEdit == edtPaperWidth || aEdit == edtPaperHeight) OrientationFollowsShape();
}

void TppPageSetupDialog::SetRowSpacing(Single aSpacing) {
  // The spacing between rows is the detail band's bottom offset, so a report without that band has
  // nowhere to keep it.
  if (detail_) detail_->SetBottomOffset(aSpacing);
}

void TppPageSetupDialog::cbxPrinterNamesChange(TObject*) {
  if (showing_ || !setup_) return;
  setup_->SetPrinterName(cbxPrinterNames->Text());
  // Another printer brings its own papers and bins, so the lists are loaded again and not just the
  // values.
  ShowPrinter();
}

void TppPageSetupDialog::edtDocumentNameChange(TObject*) {
  if (showing_ || !setup_) return;
  // Taken at each change of the text, with no refresh afterwards, so the edit is not rewritten
  // under the user's typing.
  setup_->SetDocumentName(edtDocumentName->Text());
}

void TppPageSetupDialog::cbxCollateClick(TObject*) {
  if (showing_ || !setup_) return;
  setup_->SetCollation(cbxCollate->Checked());
}

void TppPageSetupDialog::lblCollateClick(TObject*) {
  cbxCollate->SetChecked(!cbxCollate->Checked());
  // The setup is written here too, so the result does not depend on whether SetChecked raises the
  // box's own click event.
  if (!showing_ && setup_) setup_->SetCollation(cbxCollate->Checked());
}

void TppPageSetupDialog::cbxDuplexChange(TObject*) {
  if (showing_ || !setup_ || cbxDuplex->ItemIndex() < 0) return;
  setup_->SetDuplex(static_cast<TppDuplexType>(cbxDuplex->ItemIndex()));
}

void TppPageSetupDialog::cbxPaperNamesChange(TObject*) {
  if (showing_ || !setup_) return;
  setup_->SetPaperName(cbxPaperNames->Text());
  // The paper's name decides its sizes, so the size edits and the picture are filled again.
  ShowValues();
}

void TppPageSetupDialog::rdbOrientationClick(TObject* Sender) {
  if (showing_ || !setup_) return;
  // Both radio buttons share this handler, and the sender tells which was clicked. The refresh
  // that follows shows the sizes after the turn.
  setup_->SetOrientation(Sender == rdbLandscape ? poLandscape : poPortrait);
  ShowValues();
}

void TppPageSetupDialog::lbxBinNamesClick(TObject*) {
  if (showing_ || !setup_) return;
  const Integer at = lbxBinNames->ItemIndex();
  if (at >= 0) setup_->SetBinName(lbxBinNames->Items()->Strings(at));
}

void TppPageSetupDialog::cbxColumnTraversalChange(TObject*) {
  if (showing_ || !detail_ || cbxColumnTraversal->ItemIndex() < 0) return;
  detail_->SetColumnTraversal(static_cast<TppColumnTraversalType>(cbxColumnTraversal->ItemIndex()));
}

// ---- the column positions grid ----

bool TppPageSetupDialog::TakePosition(Integer aCol) {
  Single value = 0;
  // The result tells whether the cell holds a number, not whether it was stored.
  if (!ReadNumber(grdColPositions->Cells(aCol, 1), value)) return false;
  // Grid column 1 is entry 0 of the list. A column beyond the list is accepted without being
  // stored, and a stored text is kept as typed, not formatted anew.
  if (aCol >= 1 && aCol <= positions_->Count()) {
    positions_->SetStrings(aCol - 1, grdColPositions->Cells(aCol, 1));
    ApplyPositions();
  }
  return true;
}

void TppPageSetupDialog::grdColPositionsSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
  // The dialog's own moves of the grid go through.
  if (showing_ || !report_) return;
  // The target must be a position cell of an enabled grid; the heading row and the fixed strip
  // cannot be selected.
  CanSelect = grdColPositions->Enabled() && ARow == 1 && ACol >= 1 && ACol < grdColPositions->ColCount();
  if (!CanSelect) return;
  // Col and Row still give the cell being left, whose text is checked before the move. If that is
  // no position cell there is nothing to check.
  const Integer col = grdColPositions->Col();
  if (grdColPositions->Row() != 1 || col < 1 || col >= grdColPositions->ColCount()) return;
  if (TakePosition(col)) return;
  // Refusing the move keeps the selection on the text that is no number, so the user can correct
  // it.
  CanSelect = false;
  Warn();
}

void TppPageSetupDialog::grdColPositionsExit(TObject*) {
  if (!report_ || showing_ || LeavingForCancel()) return;
  if (grdColPositions->Row() != 1 || !TakePosition(grdColPositions->Col())) Warn();
  // Fills the grid again from positions_, so a text that was refused gives way to the last
  // accepted position.
  ShowLayout();
}

void TppPageSetupDialog::grdColPositionsKeyPress(TObject* Sender, char& Key) {
  // Enter takes the cell in the same way as leaving the grid does.
  if (Key == '\r') grdColPositionsExit(Sender);
}

void TppPageSetupDialog::grdColPositionsDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
  // Only position cells of a disabled grid are painted over, to look unavailable; the others keep
  // their normal drawing.
  if (grdColPositions->Enabled() || ARow < 1 || ACol < 1) return;
  TCanvas* canvas = grdColPositions->Canvas();
  canvas->Brush()->SetColor(clBtnFace);
  canvas->Pen()->SetColor(clBtnText);
  // One pixel more on each side lets the frame cover the grid lines around the cell.
  canvas->Rectangle(Rect.Left - 1, Rect.Top - 1, Rect.Right + 1, Rect.Bottom + 1);
}

// ---- registration ----

void RegisterPageSetupDialogClasses() {
  // Names this dialog as the form to use for the abstract page setup form; the unregister call
  // takes only the base class, so the two must name the same one.
  RegisterReplaceableForm(TppCustomPageSetupDialog::StaticClass(), TppPageSetupDialog::StaticClass());
}

void UnregisterPageSetupDialogClasses() { UnregisterReplaceableForm(TppCustomPageSetupDialog::StaticClass()); }
