// The record view: a dialog that shows the current record of a data source as a form, one
// label and one data-aware control per field, in one column (labels left) or in rows that wrap
// at the form's width (labels above), with a navigator above and OK and Cancel below. Execute
// builds a fresh form each time, modal or modeless. The layout builders are in
// RecordViewLayout.cpp, the small controls of the form in RecordViewControls.cpp.
//
// `TwwRecordViewDialog`, the current record as a form (`TwwRecordViewForm`): navigator panel (its
// own navigator or a borrowed one), the record panel's scroll box, OK and Cancel; modal or modeless
// (a second Execute shows the open form again), keys (Escape undoes an edit before it cancels, Tab
// and Enter-to-tab, Ctrl+Enter), the cancel question, posting or cancelling the record on close.
// `RecordViewLayout.cpp`: the one-column and the row layouts, the control per field (check box from
// `ControlType`, borrowed control, picker, rich edit, memo, image, edit) and the form's size within
// the work area. `RecordViewControls.cpp`: `TwwLabel`, `TwwDBCheckBox`, `TwwDBMemo`,
// `TwwDBEditMemo` and the memo dialog they open on F2.
#pragma once

#include <memory>
#include <vector>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/MemoDialog.h"
#include "controls/composite/DBNavigator.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"

class TButton;
class TDataLink;
class TDataSet;
class TDataSource;
class TField;
class TFieldDataLink;
class TFont;
class TMainMenu;
class TPanel;
class TScrollBox;
class TStrings;
class TwwButtonEffects;
class TwwEditFrame;
class TwwRecordViewDialog;

KOVAR_ENUM_TYPE(TwwRecordViewOption, rvoHideReadOnly, rvoHideCalculated, rvoHideNavigator, rvoUseCustomControls,
                rvoShortenEditBox, rvoModalForm, rvoStayOnTopForm, rvoConsistentEditWidth, rvoEnterToTab,
                rvoConfirmCancel, rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoSetControlMinWidth,
                rvoUseDateTimePicker, rvoLabelsBeneathControl)
using TwwRecordViewOptions = TSet<TwwRecordViewOption>;
KOVAR_ENUM_TYPE(TwwRecordViewControlOption, rvcTransparentLabels, rvcTransparentButtons, rvcFlatButtons)
using TwwRecordViewControlOptions = TSet<TwwRecordViewControlOption>;
KOVAR_ENUM_TYPE(TwwRecordViewOKCancelOption, rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec)
using TwwRecordViewOKCancelOptions = TSet<TwwRecordViewOKCancelOption>;
KOVAR_ENUM_TYPE(TwwRecordViewStyle, rvsVertical, rvsHorizontal)

namespace RecordViewMessages {
inline constexpr const char* NoDataSource = "DataSource or DataSource.DataSet not defined.";
inline constexpr const char* InactiveDataSet = "DataSet must be active.";
}  // namespace RecordViewMessages

class TwwMargin : public TPersistent {
  KOVAR_CLASS(TwwMargin, TPersistent)
  TwwMargin() = default;
  Integer BottomOffset = 5;
  Integer TopOffset = 5;
  Integer LeftOffset = 5;
  Integer RightOffset = 5;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwMargin>& p);
};

class TwwVertEditSpacing : public TPersistent {
  KOVAR_CLASS(TwwVertEditSpacing, TPersistent)
  TwwVertEditSpacing() = default;
  Integer BetweenLabelEdit = 5;
  Integer BetweenRow = 2;
  static void Publish(TPublisher<TwwVertEditSpacing>& p);
};

class TwwHorzEditSpacing : public TPersistent {
  KOVAR_CLASS(TwwHorzEditSpacing, TPersistent)
  TwwHorzEditSpacing() = default;
  Integer BetweenLabelEdit = 1;
  Integer BetweenEditsInRow = 5;
  Integer BetweenRow = 2;
  Integer LabelIndent = 1;
  static void Publish(TPublisher<TwwHorzEditSpacing>& p);
};

class TwwEditSpacing : public TPersistent {
  KOVAR_CLASS(TwwEditSpacing, TPersistent)
  TwwEditSpacing();
  ~TwwEditSpacing() override;
  TwwHorzEditSpacing* HorizontalView() const { return horizontal_.get(); }
  TwwVertEditSpacing* VerticalView() const { return vertical_.get(); }
  static void Publish(TPublisher<TwwEditSpacing>& p);

 private:
  std::unique_ptr<TwwHorzEditSpacing> horizontal_;
  std::unique_ptr<TwwVertEditSpacing> vertical_;
};

// A control of the owner form lent to the view, and where to put it back.
struct TwwCustomControlItem {
  TWinControl* Control = nullptr;
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  TWinControl* Parent = nullptr;
  bool Visible = false;
  bool Flat = false;
  bool Transparent = false;
};

class TwwRecordViewForm : public TForm {
  KOVAR_CLASS(TwwRecordViewForm, TForm)

  explicit TwwRecordViewForm(TComponent* AOwner);

  TwwRecordViewDialog* Dialog = nullptr;
  TPanel* RecordPanel = nullptr;
  TPanel* NavigatorPanel = nullptr;
  TPanel* UserPanel = nullptr;
  TwwDBNavigator* Navigator = nullptr;
  TScrollBox* ScrollBox = nullptr;
  bool StayOnTopPending = false;

  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// A label that draws a dotted grey frame while its control has the focus.
class TwwLabel : public TLabel {
  KOVAR_CLASS(TwwLabel, TLabel)
  explicit TwwLabel(TComponent* AOwner) : TLabel(AOwner) {}

 protected:
  void Paint() override;
};

// A check box bound to one field: ticked while the field holds ValueChecked.
class TwwDBCheckBox : public TCheckBox {
  KOVAR_CLASS(TwwDBCheckBox, TCheckBox)

  explicit TwwDBCheckBox(TComponent* AOwner);
  ~TwwDBCheckBox() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  void SetDataField(const String& Value);
  TField* Field() const;
  const String& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const String& Value);
  const String& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const String& Value);
  // The label repainted as the box gains and loses the focus.
  TLabel* Label = nullptr;

  static void Publish(TPublisher<TwwDBCheckBox>& p);

 protected:
  void Toggle() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
  KOVAR_END_MESSAGE_MAP
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  std::unique_ptr<TFieldDataLink> dataLink_;
  String valueChecked_ = "True";
  String valueUnchecked_ = "False";
};

// A memo bound to one memo field; F2 opens the memo dialog over it.
class TwwDBMemo : public TMemo {
  KOVAR_CLASS(TwwDBMemo, TMemo)

  explicit TwwDBMemo(TComponent* AOwner);
  ~TwwDBMemo() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  void SetDataField(const String& Value);
  TField* Field() const;
  // Writes the text to the field now (the dataset enters editing).
  void WriteToField();
  // Shows the field's text again, dropping a change not yet written.
  void Reset();

  static void Publish(TPublisher<TwwDBMemo>& p);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_EXIT, CMExit)
  KOVAR_END_MESSAGE_MAP
  void CMExit(TMessage& Message);

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  std::unique_ptr<TFieldDataLink> dataLink_;
  bool loading_ = false;
};

// The library's edit made multi-line, with the memo dialog on F2.
class TwwDBEditMemo : public TwwDBCustomEdit {
  KOVAR_CLASS(TwwDBEditMemo, TwwDBCustomEdit)
  explicit TwwDBEditMemo(TComponent* AOwner);
  static void Publish(TPublisher<TwwDBEditMemo>& p);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// The memo dialog a memo of the view opens: it remembers the control and the field, and
// gives its form the control's caret and font and the field's label as caption.
class TwwMemoDialogPopup : public TwwMemoDialog {
  KOVAR_CLASS(TwwMemoDialogPopup, TwwMemoDialog)
  explicit TwwMemoDialogPopup(TComponent* AOwner) : TwwMemoDialog(AOwner) {}
  TCustomEdit* Control = nullptr;
  TField* Field = nullptr;
  void DoInitDialog() override;
};

// Opens the memo dialog over a memo control of the view (F2).
void OpenRecordViewMemoDialog(TCustomEdit* Control, TField* Field);

using TwwOnBeforeCreateControlEvent = TMethodRef<void(TwwRecordViewForm* Form, TField* curField, bool& Accept)>;
using TwwOnAfterCreateControlEvent = TMethodRef<void(TwwRecordViewForm* Form, TField* curField, TControl* Control)>;
using TwwOnSetControlEffectsEvent = TMethodRef<void(TwwRecordViewForm* Form, TField* curField, TControl* Control,
                                                    TwwEditFrame* Frame, TwwButtonEffects* ButtonEffects)>;
using TwwOnInitFormEvent = TMethodRef<void(TwwRecordViewForm* Form)>;
using TwwCancelEvent = TMethodRef<void(TForm* Form, bool& CanClose)>;

class TwwRecordViewDialog : public TwwCustomDialog {
  KOVAR_CLASS(TwwRecordViewDialog, TwwCustomDialog)

  explicit TwwRecordViewDialog(TComponent* AOwner = nullptr);
  ~TwwRecordViewDialog() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TStrings* Selected() const { return selected_.get(); }
  void SetSelected(TStrings* Value);
  TwwEditSpacing* EditSpacing() const { return editSpacing_.get(); }
  TwwMargin* Margin() const { return margin_.get(); }
  TwwFormPosition* FormPosition() const { return formPosition_.get(); }
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* Value);
  TFont* LabelFont() const { return labelFont_.get(); }
  void SetLabelFont(TFont* Value);
  TStrings* ControlType() const { return controlType_.get(); }
  void SetControlType(TStrings* Value);
  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  void SetPictureMasks(TStrings* Value);
  TwwEditFrame* EditFrame() const { return editFrame_.get(); }
  void SetEditFrame(TwwEditFrame* Value);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  TwwDBNavigator* Navigator() const { return navigator_; }
  // Hides the navigator given; the view shows it while its form is open.
  void SetNavigator(TwwDBNavigator* Value);
  // Accepted for old streams and ignored.
  Integer NavigatorVisibleButtons() const { return navigatorVisibleButtons_; }
  void SetNavigatorVisibleButtons(Integer Value) { navigatorVisibleButtons_ = Value; }

  TFormBorderStyle BorderStyle = bsSizeable;
  TwwRecordViewOptions Options{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm, rvoConfirmCancel,
                               rvoCloseIsCancel,     rvoMaximizeMemoWidth, rvoUseDateTimePicker};
  TwwRecordViewControlOptions ControlOptions;
  TwwRecordViewOKCancelOptions OKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec};
  String Caption = "Record View";
  TColor ReadOnlyColor = clInactiveCaptionText;
  TwwRecordViewStyle Style = rvsVertical;
  TwwNavButtonNavStylesEx NavigatorButtons;
  bool NavigatorFlat = true;
  Integer LinesPerMemoControl = 2;
  bool ControlInfoInDataset = true;
  bool PictureMaskFromDataSet = true;

  TwwOnBeforeCreateControlEvent OnBeforeCreateControl;
  TwwOnAfterCreateControlEvent OnAfterCreateControl;
  TwwOnSetControlEffectsEvent OnSetControlEffects;
  TwwOnInitFormEvent OnInitDialog;
  TwwOnInitFormEvent OnCloseDialog;
  TwwOnInitFormEvent OnResizeDialog;
  TwwCancelEvent OnCancelWarning;

  // What the last layout made and measured.
  const std::vector<TControl*>& PlacedControls() const { return controls_; }
  const std::vector<TLabel*>& PlacedLabels() const { return labels_; }
  Integer EditLeft() const { return editLeft_; }
  Integer WantedWidth() const { return wantedWidth_; }
  Integer WantedHeight() const { return wantedHeight_; }
  // 0 closed by OK, 1 cancelled, 2 closed otherwise.
  Integer CloseKind() const { return closeKind_; }
  // The form while it exists.
  TwwRecordViewForm* Form() const { return form_; }
  TButton* OKButton() const { return okButton_; }
  TButton* CancelButton() const { return cancelButton_; }

  // Builds a fresh form every time: panels, an own or borrowed navigator, OK and Cancel from the
  // settings object, and a scroll box the layout builders
  // (`controls/composite/RecordViewLayout.cpp`) fill with one label and one bound control per
  // field, sized from display widths measured on a scratch bitmap in the dialog's fonts. The window
  // layer has no bound check box or memo, so the view's own (`TwwDBCheckBox`, `TwwDBMemo`) sit over
  // the plain ones with a field link each; graphic fields get the foundation's `TDBImage`. The
  // navigator's record view button finds this dialog by class name like its other dialog buttons.
  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  virtual bool IsSingleLineControl(TControl* Control);
  virtual void DoBeforeCreateControl(TwwRecordViewForm* Form, TField* Field, bool& Accept);
  virtual void DoAfterCreateControl(TwwRecordViewForm* Form, TField* Field, TControl* Control);
  virtual void DoSetControlEffects(TwwRecordViewForm* Form, TField* Field, TControl* Control, TwwEditFrame* Frame,
                                   TwwButtonEffects* ButtonEffects);
  virtual void DoInitDialog(TwwRecordViewForm* Form);
  virtual void DoCloseDialog(TwwRecordViewForm* Form);
  virtual void DoCancelWarning(TForm* Form, bool& CanClose);
  virtual void OKClick(TObject* Sender);
  virtual void CancelClick(TObject* Sender);

  // The ControlType line "FIELD;CheckBox;on;off" of the field, from the dataset's list when
  // ControlInfoInDataset and the dataset has one, else the dialog's.
  bool FindCheckBoxInfo(TField* Field, String& OnValue, String& OffValue);
  void BuildVertical();
  void BuildHorizontal();

  static void Publish(TPublisher<TwwRecordViewDialog>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TwwRecordViewForm;
  struct Entry;
  struct LayoutScratch;
  std::vector<Entry> Entries();
  bool IsShown(const Entry& E) const;
  Integer DataWidth(const Entry& E, Integer CharWidth) const;
  TLabel* MakeLabel(const Entry& E, bool CheckBoxLabel);
  TControl* MakeControl(const Entry& E, LayoutScratch& S, bool& Borrowed, bool& IsCheckBox);
  // Controls borrowed from the owner form are recorded with their parent and bounds and always go
  // back when the form closes or the dialog goes; the dialog watches the form, the borrowed
  // controls and their parents for removal.
  void SaveBorrowed(TWinControl* Control);
  void RestoreBorrowed();
  void ApplyPictureMask(TControl* Control, TField* Field);
  Integer PrepareMadeControl(const Entry& E, TControl* Control, Integer CharWidth, Integer Avail);
  Integer TextWidthIn(TFont* Font, const String& Text);
  Integer TextHeightIn(TFont* Font, const String& Text);
  void SizeForm(Integer Y, Integer ButtonHeight, Integer VertIncrement, Integer RowRight, bool Horizontal,
                Integer Widest);
  void PlaceButtons();
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void ReturnNavigator();
  bool AnyPlacedEditModified() const;

  std::unique_ptr<TDataLink> dataLink_;
  std::unique_ptr<TStrings> selected_;
  std::unique_ptr<TwwEditSpacing> editSpacing_;
  std::unique_ptr<TwwMargin> margin_;
  std::unique_ptr<TwwFormPosition> formPosition_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TFont> labelFont_;
  std::unique_ptr<TStrings> controlType_;
  std::unique_ptr<TStrings> pictureMasks_;
  std::unique_ptr<TwwEditFrame> editFrame_;
  std::vector<TControl*> controls_;
  std::vector<TLabel*> labels_;
  std::vector<TwwCustomControlItem> borrowed_;
  TWinControl* navigatorParent_ = nullptr;
  TwwDBNavigator* navigator_ = nullptr;
  TMainMenu* menu_ = nullptr;
  Integer navigatorVisibleButtons_ = 0;
  Integer editLeft_ = 0;
  Integer wantedWidth_ = 0;
  Integer wantedHeight_ = 0;
  bool heightCut_ = false;
  Integer closeKind_ = 2;
  TLabel* currentLabel_ = nullptr;
  TButton* okButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
  TwwRecordViewForm* form_ = nullptr;
};

// The library's start-up registers the view's classes for the form streams; its finalisation
// takes back the file's own.
void RegisterRecordViewClasses();
void UnregisterRecordViewClasses();
