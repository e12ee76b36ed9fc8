/*
 * Builds the designer's toolbars and keeps their captions and hints in the current language. The
 * align, size and nudge bars are only tables: `TppActionToolbar` makes a button from each row and
 * reports a click as the row's position through `OnAction`. The standard, draw and edit bars
 * create their controls by hand. Each constructor works between `BeginUpdate` and `EndUpdate` and
 * calls `SetLanguageIndex` near the end, once the controls that method touches exist.
 */
#include "report/designer/docks/DesignerToolbars.h"

#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Panel.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace designer_toolbars {

// When no bitmap is loaded for the name, the button simply keeps the glyph it has.
void LoadGlyph(TppToolbarButton* aButton, const char* aGlyph) {
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(aGlyph)) aButton->SetGlyph(glyph.get());
}

// The separator belongs to the bar's owner and not to the bar, which is only its parent.
TppToolbarSep97* NewSeparator(TppToolbar* aBar) {
  auto* separator = new TppToolbarSep97(aBar->Owner());
  separator->SetParent(aBar);
  return separator;
}

}  // namespace designer_toolbars

// ---- Button bars

TppActionToolbar::TppActionToolbar(TComponent* AOwner, int aCaption, std::vector<TppActionButtonInfo> aButtons)
    : TppToolbar(AOwner), caption_(aCaption), infos_(std::move(aButtons)) {
  BeginUpdate();
  for (size_t i = 0; i < infos_.size(); ++i) {
    // Owner-less: the toolbar frees them as their parent.
    auto* button = new TppToolbarButton(nullptr);
    designer_toolbars::LoadGlyph(button, infos_[i].Glyph);
    // The tag is the row's position in `infos_`; `ButtonClick` turns it into the action number.
    button->SetTag(static_cast<Integer>(i));
    button->OnClick = TNotifyEvent(this, &TppActionToolbar::ButtonClick);
    button->SetParent(this);
    // Keeps `buttons_` parallel to `infos_`: the hints are later matched by the same index in
    // both.
    buttons_.push_back(button);
    if (infos_[i].SeparatorAfter) designer_toolbars::NewSeparator(this);
  }
  SetLanguageIndex(LanguageIndex());
  EndUpdate();
}

TppActionToolbar::~TppActionToolbar() = default;

// An index outside 0 to `ButtonCount()` - 1 gives null, so callers must test the result.
TppToolbarButton* TppActionToolbar::Button(Integer aIndex) const {
  return aIndex >= 0 && aIndex < ButtonCount() ? buttons_[static_cast<size_t>(aIndex)] : nullptr;
}

void TppActionToolbar::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolbar::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(caption_));
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetHint(ppLoadStr(infos_[i].Hint));
}

// The action is stored before the event fires, so a handler can already read it from the bar. It
// is held in a byte, which limits a bar to 256 distinct actions, 0 to 255. A sender that is not a
// control is ignored.
void TppActionToolbar::ButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TControl*>(Sender);
  if (!button) return;
  lastAction_ = static_cast<Byte>(button->Tag());
  OnAction.CallIfAssigned(Sender, lastAction_);
}

// A row's position is its action number: left edges is 0, right edges 2, center vertically 9.
// Moving or inserting a row therefore renumbers the actions that `OnAction` handlers receive. The
// last value of a row puts a separator after it, here after actions 2, 5 and 7.
TppAlignToolbar::TppAlignToolbar(TComponent* AOwner)
    : TppActionToolbar(AOwner, 484,
                       {{"PPALIGNLEFTEDGES", 103, false},
                        {"PPALIGNVERTICALCENTERS", 106, false},
                        {"PPALIGNRIGHTEDGES", 104, true},
                        {"PPALIGNTOPEDGES", 105, false},
                        {"PPALIGNHORIZONTALCENTERS", 102, false},
                        {"PPALIGNBOTTOMEDGES", 101, true},
                        {"PPSPACEHORIZONTALLY", 113, false},
                        {"PPSPACEVERTICALLY", 114, true},
                        {"PPCENTERHORIZONTALLY", 107, false},
                        {"PPCENTERVERTICALLY", 108, false}}) {}

// Actions run from 0, shrink width, to 3, grow height, with a separator between the width pair and
// the height pair.
TppSizeToolbar::TppSizeToolbar(TComponent* AOwner)
    : TppActionToolbar(AOwner, 485,
                       {{"PPSHRINKWIDTH", 112, false},
                        {"PPGROWWIDTH", 110, true},
                        {"PPSHRINKHEIGHT", 111, false},
                        {"PPGROWHEIGHT", 109, false}}) {}

// Up, down, left and right are actions 0 to 3, in that order.
TppNudgeToolbar::TppNudgeToolbar(TComponent* AOwner)
    : TppActionToolbar(AOwner, 486,
                       {{"PPNUDGEUP", 467, false},
                        {"PPNUDGEDOWN", 468, true},
                        {"PPNUDGELEFT", 469, false},
                        {"PPNUDGERIGHT", 470, false}}) {}

// ---- Standard

TppStandardToolbar::TppStandardToolbar(TComponent* AOwner) : TppToolbar(AOwner) {
  BeginUpdate();
  // These buttons are owned by the bar's owner, unlike those of the action bars. A null name
  // leaves the glyph for the caller to set.
  auto add = [this](const char* aGlyph) {
    auto* button = new TppToolbarButton(Owner());
    if (aGlyph) designer_toolbars::LoadGlyph(button, aGlyph);
    button->SetParent(this);
    return button;
  };
  NewButton = add("PPNEW");
  OpenButton = add("PPOPEN");
  SaveButton = add("PPSAVE");
  FileSeparator = designer_toolbars::NewSeparator(this);
  PageSetupButton = add("PPPAGESETUP");
  PrintButton = add(nullptr);
  TBitmap printer;
  // The print button's picture comes from the `TppPrinterIcon` class and not from a named bitmap,
  // which is why it was added without a name.
  TppMetaBitmap::AssignToBitmap(TppPrinterIcon::StaticClass(), &printer);
  PrintButton->SetGlyph(&printer);
  PrintPreviewButton = add("PPPRINTPREVIEW");
  PrintSeparator = designer_toolbars::NewSeparator(this);
  CutButton = add("PPCUT");
  CopyButton = add("PPCOPY");
  PasteButton = add("PPPASTE");
  SetLanguageIndex(LanguageIndex());
  EndUpdate();
}

void TppStandardToolbar::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolbar::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(490));
  const std::pair<TppToolbarButton*, int> hints[] = {
      {NewButton, 156},  {OpenButton, 361},         {SaveButton, 362}, {PageSetupButton, 218}, {PrintButton, 22},
      {PrintPreviewButton, 23}, {CutButton, 365}, {CopyButton, 366}, {PasteButton, 367}};
  // A button that is still null is passed over, so the hints can be set before every button has
  // been made.
  for (const auto& [button, message] : hints)
    if (button) button->SetHint(ppLoadStr(message));
}

// ---- Draw

TppDrawToolbar::TppDrawToolbar(TComponent* AOwner) : TppToolbar(AOwner) {
  BeginUpdate();
  // Makes a color button with its palette disabled, as the two line buttons below also start.
  auto colorButton = [this](Integer aKind) {
    auto* button = new TppColorButton(Owner());
    button->SetKind(aKind);
    button->SetPaletteEnabled(false);
    button->SetParent(this);
    return button;
  };
  fillColorButton_ = colorButton(2);
  lineColorButton_ = colorButton(1);
  lineThicknessButton_ = new TppLineThicknessButton(Owner());
  lineThicknessButton_->SetPaletteEnabled(false);
  lineThicknessButton_->SetParent(this);
  lineStyleButton_ = new TppLineStyleButton(Owner());
  lineStyleButton_->SetPaletteEnabled(false);
  lineStyleButton_->SetParent(this);
  SetLanguageIndex(LanguageIndex());
  EndUpdate();
}

// Uses all four buttons without a null test, so it must not run before the constructor has made
// them. The color buttons are given the language index itself, the line buttons a loaded hint.
void TppDrawToolbar::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolbar::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(487));
  lineThicknessButton_->SetHint(ppLoadStr(488));
  lineStyleButton_->SetHint(ppLoadStr(489));
  fillColorButton_->SetLanguage(aLanguageIndex);
  lineColorButton_->SetLanguage(aLanguageIndex);
}

// ---- Edit

TppEditToolbar::TppEditToolbar(TComponent* AOwner) : TppToolbar(AOwner) {
  BeginUpdate();
  panel_ = new TPanel(Owner());
  panel_->SetBevelOuter(bvNone);
  panel_->SetBevelInner(bvNone);
  panel_->SetCaption("");
  panel_->SetWidth(200);
  panel_->SetParent(this);

  edit_ = new TEdit(Owner());
  edit_->SetParent(panel_);
  edit_->SetBounds(0, 0, 200, edit_->Height());
  edit_->SetColor(clBtnFace);
  // The panel takes the edit's own height, which `SetBounds` above left unchanged.
  panel_->SetHeight(edit_->Height());

  // Shares the panel's place with the edit, both at 0, 0 and 200 wide, so `ShowEditControl` shows
  // only one of them at a time.
  panelComboBox_ = new TComboBox(Owner());
  panelComboBox_->SetStyle(csDropDownList);
  panelComboBox_->SetDropDownCount(10);
  panelComboBox_->SetVisible(false);
  panelComboBox_->SetParent(panel_);
  panelComboBox_->SetBounds(0, 0, 200, panelComboBox_->Height());

  firstComboBox_ = new TComboBox(Owner());
  firstComboBox_->SetStyle(csDropDownList);
  firstComboBox_->SetDropDownCount(10);
  firstComboBox_->SetVisible(false);
  firstComboBox_->SetWidth(150);
  firstComboBox_->SetParent(this);
  // Created last but given order 0, which puts this box ahead of the panel on the bar.
  SetOrderIndex(firstComboBox_, 0);

  SetLanguageIndex(LanguageIndex());
  EndUpdate();
}

void TppEditToolbar::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolbar::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(264));
}

// Switches the bar between its states. The edit is shown alone and enabled; the panel's combo box
// is shown alone; asking for the first combo box shows both boxes, as it works together with the
// panel's one. Any other control, or null, leaves an emptied, disabled edit in the button face
// color.
void TppEditToolbar::ShowEditControl(TControl* aControl) {
  if (aControl == edit_) {
    panelComboBox_->SetVisible(false);
    firstComboBox_->SetVisible(false);
    edit_->SetVisible(true);
    edit_->SetEnabled(true);
    edit_->SetColor(clWindow);
  } else if (aControl == panelComboBox_ || aControl == firstComboBox_) {
    edit_->SetVisible(false);
    panelComboBox_->SetVisible(true);
    firstComboBox_->SetVisible(aControl == firstComboBox_);
  } else {
    panelComboBox_->SetVisible(false);
    firstComboBox_->SetVisible(false);
    edit_->SetVisible(true);
    edit_->SetText("");
    edit_->SetEnabled(false);
    edit_->SetColor(clBtnFace);
  }
}
