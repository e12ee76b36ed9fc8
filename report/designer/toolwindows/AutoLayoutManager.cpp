/*
 * Builds the controls that choose what a drop creates and how it looks, and shows the result as a
 * small picture. The controls themselves hold the choices; the preview object gets them copied in
 * at each redraw. A radio click goes through EnableControls, which ends in UpdatePreview, while
 * the other changes go straight to UpdatePreview. That method draws the picture and then raises
 * OnChange, so a listener can read the new values from the getters.
 */
#include "report/designer/toolwindows/AutoLayoutManager.h"

#include "report/foundation/ResourceManager.h"

namespace {

template <class T>
T* Make(TComponent* aOwner, TWinControl* aParent, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  auto* control = new T(aOwner);
  control->SetParent(aParent);
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  control->Font()->SetName("MS Sans Serif");
  control->Font()->SetSize(8);
  return control;
}

}  // namespace

TppAutoLayoutManager::TppAutoLayoutManager(TComponent* aOwner, TWinControl* aParent)
    : preview_(std::make_unique<TppAutoLayoutBitmap>()), bitmap_(std::make_unique<TBitmap>()) {
  // While this is set, RadioClick and ValueChanged do nothing, so the initial values trigger
  // neither a redraw nor OnChange on a half-built set of controls.
  updating_ = true;
  frame_ = Make<TBevel>(aOwner, aParent, 4, 4, 168, 122);
  image_ = Make<TImage>(aOwner, aParent, 8, 8, 160, 114);
  image_->SetStretch(true);
  line1_ = Make<TBevel>(aOwner, aParent, 4, 130, 168, 2);
  line1_->SetShape(bsTopLine);
  lblCreate_ = Make<TLabel>(aOwner, aParent, 6, 136, 60, 13);
  rbAll_ = Make<TRadioButton>(aOwner, aParent, 6, 152, 50, 17);
  rbLabels_ = Make<TRadioButton>(aOwner, aParent, 58, 152, 56, 17);
  rbFields_ = Make<TRadioButton>(aOwner, aParent, 116, 152, 56, 17);
  line2_ = Make<TBevel>(aOwner, aParent, 4, 172, 168, 2);
  line2_->SetShape(bsTopLine);
  lblStyle_ = Make<TLabel>(aOwner, aParent, 6, 180, 40, 13);
  cbxStyle_ = Make<TComboBox>(aOwner, aParent, 50, 176, 120, 21);
  cbxStyle_->SetStyle(csDropDownList);
  box_ = Make<TBevel>(aOwner, aParent, 4, 200, 168, 50);
  lblLabelFont_ = Make<TLabel>(aOwner, aParent, 6, 208, 40, 13);
  btnLabelFont_ = Make<TppFontButton>(aOwner, aParent, 50, 204, 23, 22);
  cbLabelGrid_ = Make<TCheckBox>(aOwner, aParent, 80, 206, 80, 17);
  lblFieldFont_ = Make<TLabel>(aOwner, aParent, 6, 230, 40, 13);
  btnFieldFont_ = Make<TppFontButton>(aOwner, aParent, 50, 226, 23, 22);
  cbFieldGrid_ = Make<TCheckBox>(aOwner, aParent, 80, 228, 80, 17);
  // This fills the style box, so it has to run before the first style can be selected.
  LanguageChanged();
  cbxStyle_->SetItemIndex(0);
  rbAll_->SetChecked(true);

  rbAll_->OnClick = rbLabels_->OnClick = rbFields_->OnClick = TNotifyEvent(this, &TppAutoLayoutManager::RadioClick);
  cbLabelGrid_->OnClick = cbFieldGrid_->OnClick = TNotifyEvent(this, &TppAutoLayoutManager::ValueChanged);
  btnLabelFont_->OnClick = btnFieldFont_->OnClick = TNotifyEvent(this, &TppAutoLayoutManager::ValueChanged);
  cbxStyle_->OnChange = TNotifyEvent(this, &TppAutoLayoutManager::ValueChanged);
  lblLabelFont_->OnClick = TNotifyEvent(this, &TppAutoLayoutManager::LabelFontLabelClick);
  lblFieldFont_->OnClick = TNotifyEvent(this, &TppAutoLayoutManager::FieldFontLabelClick);
  updating_ = false;
}

TppAutoLayoutManager::~TppAutoLayoutManager() {
  // The controls are the owner's and may outlive the manager: they call it no more.
  for (TControl* control : std::initializer_list<TControl*>{rbAll_, rbLabels_, rbFields_, cbLabelGrid_, cbFieldGrid_,
                                                            btnLabelFont_, btnFieldFont_, lblLabelFont_, lblFieldFont_})
    control->OnClick = nullptr;
  cbxStyle_->OnChange = nullptr;
}

// The style box lists tabular first, so 1 maps to index 0; any other value selects vertical. The
// order in which LanguageChanged adds the styles must match.
void TppAutoLayoutManager::SetLayoutType(Integer aValue) { cbxStyle_->SetItemIndex(aValue == 1 ? 0 : 1); }

void TppAutoLayoutManager::SetCreateFields(bool aFlag) {
  // The label choice is read before the buttons change, because CreateLabels is itself derived
  // from them. Exactly one button ends up checked, so at least one kind is created: switching
  // fields off selects labels, even if only fields were chosen before.
  const bool labels = CreateLabels();
  rbLabels_->SetChecked(!aFlag);
  rbFields_->SetChecked(aFlag && !labels);
  rbAll_->SetChecked(aFlag && labels);
}

void TppAutoLayoutManager::SetCreateLabels(bool aFlag) {
  // The mirror image of SetCreateFields. As neither can leave both kinds off, switching fields off
  // and then labels off ends with fields only.
  const bool fields = CreateFields();
  rbFields_->SetChecked(!aFlag);
  rbLabels_->SetChecked(aFlag && !fields);
  rbAll_->SetChecked(aFlag && fields);
}

void TppAutoLayoutManager::EnableControls() {
  lblLabelFont_->SetEnabled(CreateLabels());
  lblFieldFont_->SetEnabled(CreateFields());
  // Buttons and grid boxes copy the state of their font label, so each group is enabled or greyed
  // as a whole. The grid boxes' check marks are left alone.
  btnLabelFont_->SetEnabled(lblLabelFont_->Enabled());
  cbLabelGrid_->SetEnabled(lblLabelFont_->Enabled());
  btnFieldFont_->SetEnabled(lblFieldFont_->Enabled());
  cbFieldGrid_->SetEnabled(lblFieldFont_->Enabled());
  UpdatePreview();
}

// It does not look at updating_, so a direct call, or one through EnableControls, redraws and
// raises OnChange in any case.
void TppAutoLayoutManager::UpdatePreview() {
  preview_->ShowLabels = CreateLabels();
  preview_->ShowData = CreateFields();
  preview_->LabelGrid = LabelGrid();
  preview_->DataGrid = FieldGrid();
  preview_->SetLabelFont(LabelFont());
  preview_->SetDataFont(FieldFont());
  preview_->Tabular = LayoutType() == 1;
  // The order matters: the bitmap is drawn first, then handed to the image, and only then is the
  // listener told.
  preview_->DrawToBitmap(bitmap_.get());
  image_->Picture()->SetGraphic(bitmap_.get());
  OnChange.CallIfAssigned(this);
}

void TppAutoLayoutManager::LanguageChanged() {
  lblCreate_->SetCaption(ppLoadStr(633));
  lblStyle_->SetCaption(ppLoadStr(634));
  lblLabelFont_->SetCaption(ppLoadStr(168));
  lblFieldFont_->SetCaption(ppLoadStr(168));
  rbAll_->SetCaption(ppLoadStr(3));
  rbLabels_->SetCaption(ppLoadStr(636));
  rbFields_->SetCaption(ppLoadStr(637));
  cbLabelGrid_->SetCaption(ppLoadStr(635));
  cbFieldGrid_->SetCaption(ppLoadStr(635));
  // Clearing the items loses the selection, so the index is kept and set again once both styles
  // are back.
  const Integer index = cbxStyle_->ItemIndex();
  cbxStyle_->Items()->Clear();
  cbxStyle_->Items()->Add(ppLoadStr(624));
  cbxStyle_->Items()->Add(ppLoadStr(626));
  cbxStyle_->SetItemIndex(index);
}

void TppAutoLayoutManager::RadioClick(TObject* Sender) {
  (void)Sender;
  // What is created also decides which controls are usable, so this takes the longer way through
  // EnableControls.
  if (!updating_) EnableControls();
}

void TppAutoLayoutManager::ValueChanged(TObject* Sender) {
  (void)Sender;
  if (!updating_) UpdatePreview();
}

// Clicking the caption acts like clicking the font button beside it.
void TppAutoLayoutManager::LabelFontLabelClick(TObject* Sender) {
  (void)Sender;
  btnLabelFont_->Click();
}

void TppAutoLayoutManager::FieldFontLabelClick(TObject* Sender) {
  (void)Sender;
  btnFieldFont_->Click();
}
