// TppAutoLayoutManager: the data tree window's Layout tab: what a drop creates (labels and
// fields, labels or fields), its style (tabular or vertical), the fonts of labels and fields,
// frames around either, and a preview picture redrawn on every change. The controls belong to
// the window given as owner; the manager owns its picture and bitmap.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Shapes.h"
#include "report/designer/pictures/AutoLayoutBitmap.h"
#include "report/designer/docks/FontButton.h"

class TppAutoLayoutManager : public TObject {
  KOVAR_CLASS(TppAutoLayoutManager, TObject)

  // The controls are made with aOwner as their owner, on aParent.
  TppAutoLayoutManager(TComponent* aOwner, TWinControl* aParent);
  ~TppAutoLayoutManager() override;

  // The values as the controls show them.
  bool CreateFields() const { return rbAll_->Checked() || rbFields_->Checked(); }
  bool CreateLabels() const { return rbAll_->Checked() || rbLabels_->Checked(); }
  bool LabelGrid() const { return cbLabelGrid_->Checked(); }
  bool FieldGrid() const { return cbFieldGrid_->Checked(); }
  TFont* LabelFont() const { return btnLabelFont_->Font(); }
  TFont* FieldFont() const { return btnFieldFont_->Font(); }
  // 1 tabular, 0 vertical.
  Integer LayoutType() const { return cbxStyle_->ItemIndex() == 0 ? 1 : 0; }

  void SetLayoutType(Integer aValue);
  void SetCreateFields(bool aFlag);
  void SetCreateLabels(bool aFlag);
  void SetLabelGrid(bool aFlag) { cbLabelGrid_->SetChecked(aFlag); }
  void SetFieldGrid(bool aFlag) { cbFieldGrid_->SetChecked(aFlag); }
  void SetLabelFont(TFont* aFont) { btnLabelFont_->SetFont(aFont); }
  void SetFieldFont(TFont* aFont) { btnFieldFont_->SetFont(aFont); }
  // The font labels, buttons and grid check boxes follow what is created; then the preview.
  void EnableControls();
  // Redraws the preview from the values and tells the change event.
  void UpdatePreview();
  // Every caption and both styles again, in the current language.
  void LanguageChanged();

  TppAutoLayoutBitmap* Preview() const { return preview_.get(); }
  TImage* PreviewImage() const { return image_; }
  TLabel* LabelFontLabel() const { return lblLabelFont_; }
  TLabel* FieldFontLabel() const { return lblFieldFont_; }
  TppFontButton* LabelFontButton() const { return btnLabelFont_; }
  TppFontButton* FieldFontButton() const { return btnFieldFont_; }
  TComboBox* StyleBox() const { return cbxStyle_; }
  TRadioButton* AllButton() const { return rbAll_; }
  TRadioButton* LabelsButton() const { return rbLabels_; }
  TRadioButton* FieldsButton() const { return rbFields_; }
  TCheckBox* LabelGridBox() const { return cbLabelGrid_; }
  TCheckBox* FieldGridBox() const { return cbFieldGrid_; }
  TLabel* CreateHeading() const { return lblCreate_; }
  TLabel* StyleHeading() const { return lblStyle_; }

  TNotifyEvent OnChange;

 private:
  void RadioClick(TObject* Sender);
  void ValueChanged(TObject* Sender);
  void LabelFontLabelClick(TObject* Sender);
  void FieldFontLabelClick(TObject* Sender);

  std::unique_ptr<TppAutoLayoutBitmap> preview_;
  std::unique_ptr<TBitmap> bitmap_;
  TBevel *frame_ = nullptr, *line1_ = nullptr, *line2_ = nullptr, *box_ = nullptr;
  TImage* image_ = nullptr;
  TLabel *lblCreate_ = nullptr, *lblStyle_ = nullptr, *lblLabelFont_ = nullptr, *lblFieldFont_ = nullptr;
  TppFontButton *btnLabelFont_ = nullptr, *btnFieldFont_ = nullptr;
  TComboBox* cbxStyle_ = nullptr;
  TRadioButton *rbAll_ = nullptr, *rbLabels_ = nullptr, *rbFields_ = nullptr;
  TCheckBox *cbLabelGrid_ = nullptr, *cbFieldGrid_ = nullptr;
  bool updating_ = false;
};
