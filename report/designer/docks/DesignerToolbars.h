// The designer's fixed toolbars beside the format toolbar: the button bars Align, Size and Nudge
// (each button's index is its Tag and its action), Standard (file, print and clipboard
// commands), Draw (fill and line colour, line thickness and style) and Edit (the text edit and
// the two combo boxes the designer shows for the selected component). Each is built in its
// constructor between BeginUpdate and EndUpdate and ends with its language pass; the bars do
// nothing with the report, the designer window reads their controls and sets their handlers.
#pragma once

#include <vector>

#include "report/designer/docks/Toolbar.h"

class TComboBox;
class TEdit;
class TPanel;
class TppColorButton;
class TppLineStyleButton;
class TppLineThicknessButton;
class TppToolbarButton;
class TppToolbarSep97;

// A click on a button bar's button: the button and its action (its Tag).
using TppToolbarActionEvent = TMethodRef<void(TObject* Sender, Byte aAction)>;

// One button of a button bar: its picture and hint message; a separator follows it when asked.
struct TppActionButtonInfo {
  const char* Glyph;
  int Hint;
  bool SeparatorAfter;
};

class TppActionToolbar : public TppToolbar {
  KOVAR_CLASS(TppActionToolbar, TppToolbar)

  ~TppActionToolbar() override;

  Byte LastAction() const { return lastAction_; }
  TppToolbarActionEvent OnAction;
  // The button of an action (its index), none past the last.
  TppToolbarButton* Button(Integer aIndex) const;
  Integer ButtonCount() const { return static_cast<Integer>(buttons_.size()); }

  void SetLanguageIndex(Integer aLanguageIndex) override;

 protected:
  TppActionToolbar(TComponent* AOwner, int aCaption, std::vector<TppActionButtonInfo> aButtons);

 private:
  void ButtonClick(TObject* Sender);

  int caption_;
  std::vector<TppActionButtonInfo> infos_;
  std::vector<TppToolbarButton*> buttons_;
  Byte lastAction_ = 0;
};

class TppAlignToolbar : public TppActionToolbar {
  KOVAR_CLASS(TppAlignToolbar, TppActionToolbar)
  explicit TppAlignToolbar(TComponent* AOwner);
};

class TppSizeToolbar : public TppActionToolbar {
  KOVAR_CLASS(TppSizeToolbar, TppActionToolbar)
  explicit TppSizeToolbar(TComponent* AOwner);
};

class TppNudgeToolbar : public TppActionToolbar {
  KOVAR_CLASS(TppNudgeToolbar, TppActionToolbar)
  explicit TppNudgeToolbar(TComponent* AOwner);
};

class TppStandardToolbar : public TppToolbar {
  KOVAR_CLASS(TppStandardToolbar, TppToolbar)

  explicit TppStandardToolbar(TComponent* AOwner);

  TppToolbarButton* NewButton = nullptr;
  TppToolbarButton* OpenButton = nullptr;
  TppToolbarButton* SaveButton = nullptr;
  TppToolbarSep97* FileSeparator = nullptr;
  TppToolbarButton* PageSetupButton = nullptr;
  TppToolbarButton* PrintButton = nullptr;
  TppToolbarButton* PrintPreviewButton = nullptr;
  TppToolbarSep97* PrintSeparator = nullptr;
  TppToolbarButton* CutButton = nullptr;
  TppToolbarButton* CopyButton = nullptr;
  TppToolbarButton* PasteButton = nullptr;

  void SetLanguageIndex(Integer aLanguageIndex) override;
};

class TppDrawToolbar : public TppToolbar {
  KOVAR_CLASS(TppDrawToolbar, TppToolbar)

  explicit TppDrawToolbar(TComponent* AOwner);

  TppColorButton* FillColorButton() const { return fillColorButton_; }
  TppColorButton* LineColorButton() const { return lineColorButton_; }
  TppLineThicknessButton* LineThicknessButton() const { return lineThicknessButton_; }
  TppLineStyleButton* LineStyleButton() const { return lineStyleButton_; }

  void SetLanguageIndex(Integer aLanguageIndex) override;

 private:
  TppColorButton* fillColorButton_ = nullptr;
  TppColorButton* lineColorButton_ = nullptr;
  TppLineThicknessButton* lineThicknessButton_ = nullptr;
  TppLineStyleButton* lineStyleButton_ = nullptr;
};

class TppEditToolbar : public TppToolbar {
  KOVAR_CLASS(TppEditToolbar, TppToolbar)

  explicit TppEditToolbar(TComponent* AOwner);

  TPanel* Panel() const { return panel_; }
  TEdit* Edit() const { return edit_; }
  TComboBox* PanelComboBox() const { return panelComboBox_; }
  TComboBox* FirstComboBox() const { return firstComboBox_; }

  // Shows the control the designer edits the selection with: the edit, the panel combo, the
  // first combo (beside the panel combo) or, for none, the edit cleared and disabled.
  void ShowEditControl(TControl* aControl);

  void SetLanguageIndex(Integer aLanguageIndex) override;

 private:
  TPanel* panel_ = nullptr;
  TEdit* edit_ = nullptr;
  TComboBox* panelComboBox_ = nullptr;
  TComboBox* firstComboBox_ = nullptr;
};
