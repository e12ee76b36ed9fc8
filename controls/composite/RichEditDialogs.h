// The rich edit's two small modal dialogs: paragraph indents, alignment and spacing, and the
// paragraph's tab stops. Both are compiled-in text forms made per call for one control;
// measures are shown and typed in the control's units.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPanel;
class TwwCustomRichEdit;
class TwwDBComboBox;

// Measures typed into the dialogs: the text without trailing blanks, apostrophes and unit
// letters, and whether it is empty or a number.
String RichDialogMeasureText(const String& Text);
bool RichDialogMeasureTextValid(const String& Text);

class TwwRichParagraphDialog : public TForm {
  KOVAR_CLASS(TwwRichParagraphDialog, TForm)
  explicit TwwRichParagraphDialog(TComponent* AOwner) : TForm(AOwner) {}

  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label4 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TGroupBox* SpacingGroup = nullptr;
  TLabel* BeforeParagraphLabel = nullptr;
  TLabel* AfterParagraphLabel = nullptr;
  TLabel* WithinParagraphLabel = nullptr;
  TLabel* WithinParagraphAt = nullptr;
  TwwDBComboBox* AlignmentCombo = nullptr;
  TEdit* LeftEdit = nullptr;
  TEdit* RightEdit = nullptr;
  TEdit* FirstLineEdit = nullptr;
  TEdit* BeforeParagraphEdit = nullptr;
  TEdit* AfterParagraphEdit = nullptr;
  TEdit* WithinParagraphEdit = nullptr;
  TwwDBComboBox* LineSpacingComboBox = nullptr;

  TwwCustomRichEdit* RichEdit = nullptr;

  // Texts, items and the boxes' values from the control's selection.
  void Prepare(TwwCustomRichEdit* Edit);
  // The first box whose text is refused, or null when OK may close the dialog.
  TEdit* FirstInvalidBox() const;
  // The boxes' values written to the selection's paragraphs.
  void Apply();

  void OKBtnClick(TObject* Sender);
  void LineSpacingChange(TObject* Sender);
  void WithinParagraphChange(TObject* Sender);

  static void Publish(TPublisher<TwwRichParagraphDialog>& p);

 private:
  Integer BoxTwips(const TEdit* Box) const;
  Integer lastSpacingIndex_ = 0;
  bool settingWithin_ = false;
};

class TwwRichTabDialog : public TForm {
  KOVAR_CLASS(TwwRichTabDialog, TForm)
  explicit TwwRichTabDialog(TComponent* AOwner) : TForm(AOwner) {}

  TButton* OKButton = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  TwwCustomRichEdit* RichEdit = nullptr;

  void Prepare(TwwCustomRichEdit* Edit);
  // The listed stops written as the selection's tab stops.
  void Apply();
  // Set: true when the edit's text was valid (whether or not it was listed already).
  bool SetTab();

  void SetClick(TObject* Sender);
  void ClearClick(TObject* Sender);
  void ClearAllClick(TObject* Sender);
  void OKClick(TObject* Sender);
  void EditEnter(TObject* Sender);
  void EditExit(TObject* Sender);
  void EditKeyPress(TObject* Sender, char& Key);

  static void Publish(TPublisher<TwwRichTabDialog>& p);
};

void RegisterRichEditDialogClasses();
