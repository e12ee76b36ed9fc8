// The report wizard's form, built in code. Its design-time texts are replaced by the
// report-writer messages once it has its wizard.
#include "report/designer/wizards/ReportWizardDialog.h"

#include "platform/gui/Colors.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A 25 x 25 button with a small black arrow on olive, the glyph's transparent colour (the
// button takes its bottom-left pixel as that).
TBitBtn* ArrowButton(TWinControl* aParent, TComponent* aOwner, Integer l, Integer t, bool aUp) {
  // A 25 x 25 button whose picture is drawn pixel by pixel, so no image resource is needed. Both
  // lists that can be reordered use it, once with aUp true and once with false, and the caller
  // attaches the click handler.
  auto* button = ppPlaceControl<TBitBtn>(aParent, aOwner, l, t, 25, 25);
  TBitmap glyph;
  glyph.SetSize(ppWizardArrowWidth, ppWizardArrowHeight);
  TCanvas* canvas = glyph.Canvas();
  canvas->Brush()->SetColor(clOlive);
  canvas->FillRect(TRect{0, 0, ppWizardArrowWidth, ppWizardArrowHeight});
  // The last row of the bitmap is left out of the arrow and stays olive. The button reads its
  // transparent colour from the bottom-left pixel, so that pixel must never turn black, even where
  // the widest row of an up arrow is the lowest one drawn.
  const Integer centre = ppWizardArrowWidth / 2, rows = ppWizardArrowHeight - 1;
  for (Integer row = 0; row < rows; ++row) {
    // Half the width of this row, leaving out the centre pixel. With 4 rows an up arrow takes 0,
    // 1, 2, 3 and so draws 1, 3, 5 and 7 pixels; a down arrow takes 3, 2, 1, 0 and draws the same
    // rows in reverse.
    const Integer half = aUp ? row : rows - 1 - row;
    for (Integer x = centre - half; x <= centre + half; ++x) canvas->SetPixel(x, row, clBlack);
  }
  button->SetGlyph(&glyph);
  return button;
}

}  // namespace

// Builds every page at once, so all controls exist before the wizard fills or translates them. The
// notebook and its page names come first, because the Build methods place their controls on the
// pages returned by PageControls.
TppReportWizardDialog::TppReportWizardDialog(TComponent* AOwner) : TForm(AOwner) {
  CreateNew();
  SetCaption("Report Wizard");
  SetBorderStyle(bsDialog);
  // An empty set takes the icons off the title bar, which leaves the button row below as the
  // visible way out of the dialog.
  SetBorderIcons({});
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
  SetClientWidth(490);
  SetClientHeight(363);
  // The notebook ends at 316 of the 363 pixels of client height; the bevel at 318 and the buttons
  // from 330 to 355 use the rest and stay in view on every page.
  nbkPages = ppPlaceControl<TNotebook>(this, this, 0, 0, 490, 316);
  // The order of these names fixes the page numbers: 0 fields, 1 groups, 2 simple layouts, 3 group
  // layouts, 4 styles, 5 finish. The PageControls calls below rely on it, so a page inserted here
  // shifts every later number.
  for (const char* page : {"Field Selection", "Group Definition", "Simple Layouts", "Group Layouts", "Styles", "Finish"})
    nbkPages->Pages()->Add(page);
  bvlButtons = ppPlaceControl<TBevel>(this, this, 8, 318, 474, 2);
  btnCancel = ppPlaceControl<TButton>(this, this, 88, 330, 75, 25, "Cancel");
  // Cancel needs no handler, since its modal result ends the dialog. Back, Next and Finish carry
  // no modal result here and leave the decision to the wizard.
  btnCancel->SetModalResult(mrCancel);
  btnBack = ppPlaceControl<TButton>(this, this, 176, 330, 75, 25, "< Back");
  btnNext = ppPlaceControl<TButton>(this, this, 256, 330, 75, 25, "Next >");
  btnFinish = ppPlaceControl<TButton>(this, this, 344, 330, 75, 25, "Finish");
  btnBack->OnClick = TNotifyEvent(this, &TppReportWizardDialog::BackClick);
  btnNext->OnClick = TNotifyEvent(this, &TppReportWizardDialog::NextClick);
  btnFinish->OnClick = TNotifyEvent(this, &TppReportWizardDialog::FinishClick);
  BuildFieldsPage(nbkPages->PageControls(0));
  BuildGroupsPage(nbkPages->PageControls(1));
  // One builder makes both layout pages. The second argument is the index into the control arrays,
  // not the page number: 0 for page 2, 1 for page 3.
  BuildLayoutPage(nbkPages->PageControls(2), 0);
  BuildLayoutPage(nbkPages->PageControls(3), 1);
  BuildStylePage(nbkPages->PageControls(4));
  BuildFinishPage(nbkPages->PageControls(5));
}

// Two lists with the move buttons between them. Double-clicking a list runs the same handler as
// the single-arrow button that moves entries out of it, so both ways stay in step.
void TppReportWizardDialog::BuildFieldsPage(TWinControl* p) {
  imgFields = ppPlaceControl<TImage>(p, this, 8, 8, 158, 69);
  lblFieldsQuestion = ppPlaceControl<TLabel>(p, this, 176, 16, 300, 13, "Which fields do you want on your report?");
  lblDataName = ppPlaceControl<TLabel>(p, this, 176, 40, 150, 13, "Data Pipeline Name");
  cbxDataNames = ppPlaceControl<TComboBox>(p, this, 176, 56, 200, 21);
  cbxDataNames->SetStyle(csDropDownList);
  cbxDataNames->OnChange = TNotifyEvent(this, &TppReportWizardDialog::DataNameChange);
  lblAvailable = ppPlaceControl<TLabel>(p, this, 8, 88, 150, 13, "Available Fields");
  lbxAvailable = ppPlaceControl<TListBox>(p, this, 8, 104, 185, 200);
  lbxAvailable->SetMultiSelect(true);
  lbxAvailable->OnDblClick = TNotifyEvent(this, &TppReportWizardDialog::SelectClick);
  btnSelect = ppPlaceControl<TButton>(p, this, 200, 120, 40, 25, ">");
  btnSelectAll = ppPlaceControl<TButton>(p, this, 200, 150, 40, 25, ">>");
  btnDeselect = ppPlaceControl<TButton>(p, this, 200, 200, 40, 25, "<");
  btnDeselectAll = ppPlaceControl<TButton>(p, this, 200, 230, 40, 25, "<<");
  // The selected list starts empty, so there is nothing to move back yet.
  btnDeselect->SetEnabled(false);
  btnDeselectAll->SetEnabled(false);
  btnSelect->OnClick = TNotifyEvent(this, &TppReportWizardDialog::SelectClick);
  btnSelectAll->OnClick = TNotifyEvent(this, &TppReportWizardDialog::SelectAllClick);
  btnDeselect->OnClick = TNotifyEvent(this, &TppReportWizardDialog::DeselectClick);
  btnDeselectAll->OnClick = TNotifyEvent(this, &TppReportWizardDialog::DeselectAllClick);
  lblSelected = ppPlaceControl<TLabel>(p, this, 248, 88, 150, 13, "Selected Fields");
  lbxSelected = ppPlaceControl<TListBox>(p, this, 248, 104, 185, 200);
  lbxSelected->SetMultiSelect(true);
  lbxSelected->OnDblClick = TNotifyEvent(this, &TppReportWizardDialog::DeselectClick);
  lblOrder = ppPlaceControl<TLabel>(p, this, 440, 160, 40, 13, "Order");
  btnOrderUp = ArrowButton(p, this, 440, 130, true);
  btnOrderDown = ArrowButton(p, this, 440, 180, false);
  btnOrderUp->OnClick = TNotifyEvent(this, &TppReportWizardDialog::OrderUpClick);
  btnOrderDown->OnClick = TNotifyEvent(this, &TppReportWizardDialog::OrderDownClick);
}

// Same pattern as the fields page, but without buttons that move everything, as the wizard keeps
// at most three groups.
void TppReportWizardDialog::BuildGroupsPage(TWinControl* p) {
  lblGroupAvailable = ppPlaceControl<TLabel>(p, this, 8, 8, 100, 13, "Available Fields");
  lbxGroupAvailable = ppPlaceControl<TListBox>(p, this, 8, 24, 90, 280);
  lbxGroupAvailable->SetMultiSelect(true);
  lbxGroupAvailable->OnDblClick = TNotifyEvent(this, &TppReportWizardDialog::GroupSelectClick);
  btnGroupSelect = ppPlaceControl<TButton>(p, this, 104, 100, 25, 25, ">");
  btnGroupDeselect = ppPlaceControl<TButton>(p, this, 104, 140, 25, 25, "<");
  btnGroupDeselect->SetEnabled(false);
  btnGroupSelect->OnClick = TNotifyEvent(this, &TppReportWizardDialog::GroupSelectClick);
  btnGroupDeselect->OnClick = TNotifyEvent(this, &TppReportWizardDialog::GroupDeselectClick);
  lblGroups = ppPlaceControl<TLabel>(p, this, 136, 8, 80, 13, "Groups");
  lbxGroups = ppPlaceControl<TListBox>(p, this, 136, 24, 80, 280);
  lbxGroups->SetMultiSelect(true);
  lbxGroups->OnDblClick = TNotifyEvent(this, &TppReportWizardDialog::GroupDeselectClick);
  lblPriority = ppPlaceControl<TLabel>(p, this, 220, 140, 40, 13, "Priority");
  btnPriorityUp = ArrowButton(p, this, 220, 110, true);
  btnPriorityDown = ArrowButton(p, this, 220, 160, false);
  btnPriorityUp->OnClick = TNotifyEvent(this, &TppReportWizardDialog::PriorityUpClick);
  btnPriorityDown->OnClick = TNotifyEvent(this, &TppReportWizardDialog::PriorityDownClick);
  imgGroups = ppPlaceControl<TImage>(p, this, 248, 24, 238, 264);
}

// Fills slot i of each control array, where i must be 0 or 1. Slot 0 gets the two layouts without
// groups, any other value the six group layouts; question, orientation and width option are the
// same on both pages.
void TppReportWizardDialog::BuildLayoutPage(TWinControl* p, int i) {
  lblLayoutQuestion[i] = ppPlaceControl<TLabel>(p, this, 8, 8, 400, 13, "How would you like to lay out your report?");
  imgLayout[i] = ppPlaceControl<TImage>(p, this, 8, 32, 225, 201);
  grpLayout[i] = ppPlaceControl<TGroupBox>(p, this, 248, 32, 110, 160, "Layout");
  // Radio buttons exclude each other within one parent. Placing them in the group box passed as
  // aParent keeps the layout choice and the orientation choice independent.
  const auto radio = [&](TWinControl* aParent, Integer aTop, const char* aCaption, TNotifyEvent aClick) {
    auto* button = ppPlaceControl<TRadioButton>(aParent, this, 8, aTop, 95, 17, aCaption);
    button->OnClick = aClick;
    return button;
  };
  const TNotifyEvent layoutClick(this, &TppReportWizardDialog::LayoutClick);
  if (i == 0) {
    rbVertical = radio(grpLayout[i], 20, "Vertical", layoutClick);
    rbTabular = radio(grpLayout[i], 40, "Tabular", layoutClick);
    // This check does not reach the wizard, so the default has to agree with the wizard's own
    // starting value, rlTabular. The same holds for portrait (0) and for the ticked width option
    // (true) further down.
    rbTabular->SetChecked(true);
  } else {
    rbStepped = radio(grpLayout[i], 20, "Stepped", layoutClick);
    rbBlock = radio(grpLayout[i], 40, "Block", layoutClick);
    rbOutline1 = radio(grpLayout[i], 60, "Outline 1", layoutClick);
    rbOutline2 = radio(grpLayout[i], 80, "Outline 2", layoutClick);
    rbAlignLeft1 = radio(grpLayout[i], 100, "Align Left 1", layoutClick);
    rbAlignLeft2 = radio(grpLayout[i], 120, "Align Left 2", layoutClick);
    rbStepped->SetChecked(true);
  }
  grpOrientation[i] = ppPlaceControl<TGroupBox>(p, this, 368, 32, 114, 80, "Orientation");
  const TNotifyEvent orientationClick(this, &TppReportWizardDialog::OrientationClick);
  rbPortrait[i] = radio(grpOrientation[i], 20, "&Portrait", orientationClick);
  rbLandscape[i] = radio(grpOrientation[i], 44, "&Landscape", orientationClick);
  rbPortrait[i]->SetChecked(true);
  imgOrientation[i] = ppPlaceControl<TImage>(grpOrientation[i], this, 80, 28, 32, 32);
  // The box has no caption of its own. Its text is the separate label beside it, which has room
  // for a second line and needs its own click handler to act as part of the box.
  chkAdjust[i] = ppPlaceControl<TCheckBox>(p, this, 248, 240, 17, 17);
  chkAdjust[i]->SetChecked(true);
  chkAdjust[i]->OnClick = TNotifyEvent(this, &TppReportWizardDialog::AdjustClick);
  lblAdjust[i] = ppPlaceControl<TLabel>(p, this, 268, 240, 214, 30, "Adjust the field width so all fields fit on a page.");
  lblAdjust[i]->OnClick = TNotifyEvent(this, &TppReportWizardDialog::AdjustLabelClick);
}

void TppReportWizardDialog::BuildStylePage(TWinControl* p) {
  lblStyleQuestion = ppPlaceControl<TLabel>(p, this, 8, 8, 300, 13, "What style would you like?");
  imgStyle = ppPlaceControl<TImage>(p, this, 8, 32, 225, 201);
  lbxStyles = ppPlaceControl<TListBox>(p, this, 248, 32, 150, 120);
  // The row number of a style is later cast to TppReportStyleType, so these rows must follow the
  // order of that enumeration and the list must not be sorted.
  for (const char* style : {"Bold", "Casual", "Compact", "Corporate", "Formal", "Soft Gray"}) lbxStyles->Items()->Add(style);
  lbxStyles->OnClick = TNotifyEvent(this, &TppReportWizardDialog::StyleClick);
}

void TppReportWizardDialog::BuildFinishPage(TWinControl* p) {
  imgFinish = ppPlaceControl<TImage>(p, this, 8, 8, 158, 69);
  lblTitle = ppPlaceControl<TLabel>(p, this, 176, 16, 300, 13, "Please enter a title for your report.");
  edtTitle = ppPlaceControl<TEdit>(p, this, 176, 32, 300, 21);
  lblFinish1 = ppPlaceControl<TLabel>(p, this, 176, 72, 300, 26, "That is all the information needed to create your report.");
  lblFinish2 = ppPlaceControl<TLabel>(p, this, 176, 104, 300, 26, "Do you want to preview the report or modify the report's design?");
  // Neither this button nor the next one has a click handler, and the title edit has none either:
  // the form just holds their state. Modifying the design is the default.
  rbPreview = ppPlaceControl<TRadioButton>(p, this, 176, 140, 250, 17, "Preview the report");
  rbDesign = ppPlaceControl<TRadioButton>(p, this, 176, 164, 250, 17, "Modify the report's design");
  rbDesign->SetChecked(true);
}

// Touches controls of every page, so it may only do its work once all of them are built; without a
// wizard it returns at once. The names of the notebook pages stay as they are.
void TppReportWizardDialog::LanguageChanged() {
  if (!wizard_) return;
  SetCaption(ppLoadStr(620));
  btnCancel->SetCaption(ppLoadStr(5));
  // The angle brackets are joined on here and do not belong in the messages: "Next" becomes "Next
  // >".
  btnNext->SetCaption(ppLoadStr(614) + " >");
  btnBack->SetCaption("< " + ppLoadStr(600));
  btnFinish->SetCaption(ppLoadStr(609));
  lblFieldsQuestion->SetCaption(ppLoadStr(629));
  lblAvailable->SetCaption(ppLoadStr(599));
  lblGroupAvailable->SetCaption(ppLoadStr(599));
  lblSelected->SetCaption(ppLoadStr(621));
  lblDataName->SetCaption(ppLoadStr(606));
  lblOrder->SetCaption(ppLoadStr(255));
  lblGroups->SetCaption(ppLoadStr(204));
  lblPriority->SetCaption(ppLoadStr(619));
  // Both layout pages take the same messages, so their shared parts cannot end up with different
  // wording.
  for (int i = 0; i < 2; ++i) {
    lblLayoutQuestion[i]->SetCaption(ppLoadStr(611));
    grpLayout[i]->SetCaption(ppLoadStr(612));
    lblAdjust[i]->SetCaption(ppLoadStr(596));
    grpOrientation[i]->SetCaption(ppLoadStr(217));
    rbPortrait[i]->SetCaption(ppLoadStr(148));
    rbLandscape[i]->SetCaption(ppLoadStr(147));
  }
  rbTabular->SetCaption(ppLoadStr(624));
  rbVertical->SetCaption(ppLoadStr(626));
  // The message numbers do not run in button order, so each button is paired with its own number.
  const std::pair<TRadioButton*, int> groupLayouts[] = {{rbStepped, 623},  {rbBlock, 601},      {rbOutline1, 615},
                                                        {rbOutline2, 616}, {rbAlignLeft1, 597}, {rbAlignLeft2, 598}};
  for (const auto& [button, message] : groupLayouts) button->SetCaption(ppLoadStr(message));
  lblStyleQuestion->SetCaption(ppLoadStr(627));
  // Entry i is the message for row i of the style list, in the order the rows were added. Texts
  // are replaced in place, so a translation never moves a style to another row, even if the
  // translated names are no longer alphabetical.
  const int styles[] = {602, 603, 604, 605, 610, 622};
  for (int i = 0; i < 6; ++i) lbxStyles->Items()->SetStrings(i, ppLoadStr(styles[i]));
  lblTitle->SetCaption(ppLoadStr(617));
  lblFinish1->SetCaption(ppLoadStr(625));
  lblFinish2->SetCaption(ppLoadStr(607));
  rbPreview->SetCaption(ppLoadStr(618));
  rbDesign->SetCaption(ppLoadStr(613));
}

// Checking buttons while the form is built fires their events before it has its wizard.
void TppReportWizardDialog::BackClick(TObject*) {
  // Only the direction is passed on. The wizard works out the page, because it may have to skip
  // one of the two layout pages.
  if (wizard_) wizard_->GoPage(-1);
}
void TppReportWizardDialog::NextClick(TObject*) {
  if (wizard_) wizard_->GoPage(1);
}
void TppReportWizardDialog::FinishClick(TObject*) {
  if (wizard_) wizard_->FinishClick();
}
void TppReportWizardDialog::DataNameChange(TObject*) {
  // More than a change of text: the wizard reloads the available fields and drops the fields and
  // groups chosen so far.
  if (wizard_) wizard_->SetDataName(cbxDataNames->Text());
}
void TppReportWizardDialog::SelectClick(TObject*) {
  // The four move handlers differ only in their arguments. The first list is the source, the
  // second the target, and the flag says whether all entries move or just the highlighted ones.
  if (wizard_) wizard_->MoveFields(lbxAvailable, lbxSelected, false);
}
void TppReportWizardDialog::SelectAllClick(TObject*) {
  if (wizard_) wizard_->MoveFields(lbxAvailable, lbxSelected, true);
}
void TppReportWizardDialog::DeselectClick(TObject*) {
  if (wizard_) wizard_->MoveFields(lbxSelected, lbxAvailable, false);
}
void TppReportWizardDialog::DeselectAllClick(TObject*) {
  if (wizard_) wizard_->MoveFields(lbxSelected, lbxAvailable, true);
}
void TppReportWizardDialog::OrderUpClick(TObject*) {
  // -1 is one place towards the top of the list, +1 one place down; the priority handlers use the
  // same signs.
  if (wizard_) wizard_->MoveField(-1);
}
void TppReportWizardDialog::OrderDownClick(TObject*) {
  if (wizard_) wizard_->MoveField(1);
}
void TppReportWizardDialog::GroupSelectClick(TObject*) {
  // The order of the two lists alone gives the direction: available to groups adds a group, the
  // reverse removes it.
  if (wizard_) wizard_->MoveGroups(lbxGroupAvailable, lbxGroups);
}
void TppReportWizardDialog::GroupDeselectClick(TObject*) {
  if (wizard_) wizard_->MoveGroups(lbxGroups, lbxGroupAvailable);
}
void TppReportWizardDialog::PriorityUpClick(TObject*) {
  if (wizard_) wizard_->MoveGroup(-1);
}
void TppReportWizardDialog::PriorityDownClick(TObject*) {
  if (wizard_) wizard_->MoveGroup(1);
}
void TppReportWizardDialog::LayoutClick(TObject* Sender) {
  if (wizard_) wizard_->SelectLayout(static_cast<TppReportLayoutType>(static_cast<TComponent*>(Sender)->Tag()));
}
void TppReportWizardDialog::OrientationClick(TObject* Sender) {
  if (wizard_) wizard_->SelectOrientation(static_cast<TComponent*>(Sender)->Tag());
}
void TppReportWizardDialog::StyleClick(TObject*) {
  // ItemIndex is -1 when no row is selected, which must not be cast to a style. Otherwise the row
  // is the style's value, so row 3, "Corporate", is passed as 3.
  if (wizard_ && lbxStyles->ItemIndex() >= 0)
    wizard_->SelectStyle(static_cast<TppReportStyleType>(lbxStyles->ItemIndex()));
}
void TppReportWizardDialog::AdjustClick(TObject* Sender) {
  // Serves the boxes of both layout pages, so the state is read from Sender and not from a fixed
  // box.
  if (wizard_) wizard_->AdjustFieldWidths = static_cast<TCheckBox*>(Sender)->Checked();
}
// Lets a click on the text work like a click on the box. The label that was clicked tells which
// page's box to flip.
void TppReportWizardDialog::AdjustLabelClick(TObject* Sender) {
  if (!wizard_) return;
  TCheckBox* box = Sender == lblAdjust[0] ? chkAdjust[0] : chkAdjust[1];
  box->SetChecked(!box->Checked());
  // Set here directly, so the result does not depend on whether SetChecked fires the box's click
  // event. If it does, AdjustClick has already stored the same value.
  wizard_->AdjustFieldWidths = box->Checked();
}
