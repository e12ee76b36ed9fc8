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

  // Leaves the dialog open on the first refused box. An empty indentation or spacing box counts as
  // 0, and a first line may hang back as far as the left indent (down to −Left), so a bulleted
  // paragraph's own indents are accepted unchanged. The alignment and line-spacing lists are the
  // library's combo box; the document keeps a multiple of 1, 1.5 or 2 as its single, 1.5-lines or
  // double rule.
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
  // Like the paragraph dialog's OK: leaves the dialog open on the first refused box.
  void OKClick(TObject* Sender);
  void EditEnter(TObject* Sender);
  void EditExit(TObject* Sender);
  void EditKeyPress(TObject* Sender, char& Key);

  static void Publish(TPublisher<TwwRichTabDialog>& p);
};

void RegisterRichEditDialogClasses();
