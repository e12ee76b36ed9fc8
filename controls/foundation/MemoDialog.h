// The memo editor: TwwMemoDialog holds the settings and runs TwwMemoDlg, a modal form with
// one large memo over a field (or over the component's own Lines), OK and Cancel, up to two
// buttons of the program's own and a question before typed changes are thrown away.
//
// The memo editor is a form whose layout is a text layout compiled in, with OK and Cancel made by
// the settings object; the component keeps its field's name itself (not in its data link, which
// would resolve it at once), so a wrong name is reported when the editor runs, before the form
// shows.
#pragma once

#include <memory>

#include "platform/components/Component.h"
#include "platform/components/Events.h"
#include "platform/gui/Form.h"

class TButton;
class TDataSource;
class TField;
class TFieldDataLink;
class TFont;
class TMemo;
class TPanel;
class TPopupMenu;
class TStrings;
class TwwMemoDialog;

KOVAR_ENUM_TYPE(TwwMemoAttribute, mSizeable, mWordWrap, mGridShow, mViewOnly, mDisableDialog)
using TwwMemoAttributes = TSet<TwwMemoAttribute>;

class TwwMemoDlg : public TForm {
  KOVAR_CLASS(TwwMemoDlg, TForm)

  explicit TwwMemoDlg(TComponent* AOwner);
  ~TwwMemoDlg() override;

  TMemo* Memo = nullptr;
  TPanel* UserButtonPanel = nullptr;
  TButton* UserButton1 = nullptr;
  TButton* UserButton2 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void ResizeControls(TObject* Sender);
  void OKBtnClick(TObject* Sender);
  void MemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void MemoChange(TObject* Sender);
  void UserButton1Click(TObject* Sender);
  void UserButton2Click(TObject* Sender);

  // After the layout is read: the OK and Cancel buttons of the settings object.
  void AfterConstruction() override;

  static void Publish(TPublisher<TwwMemoDlg>& p);

 protected:
  void CreateButtons();
  // Esc reaching the form itself is swallowed: only the memo's own handler cancels.
  void FormKeyPress(TObject* Sender, char& Key);

 private:
  friend bool ExecuteMemoDialog(TCustomForm* Form, TwwMemoDialog* Dialog, bool Editable);
  TwwMemoDialog* dialog_ = nullptr;
  TRect bounds_{};
  bool shownOnce_ = false;
  bool okPressed_ = false;
};

using TwwMemoDlgEvent = TMethodRef<void(TwwMemoDlg* Dialog)>;
using TwwMemoUserButtonEvent = TMethodRef<void(TwwMemoDlg* Dialog, TMemo* Memo)>;

class TwwMemoDialog : public TComponent {
  KOVAR_CLASS(TwwMemoDialog, TComponent)

  explicit TwwMemoDialog(TComponent* AOwner);
  ~TwwMemoDialog() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  String DataField() const;
  void SetDataField(const String& value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value);
  TwwMemoAttributes MemoAttributes() const { return memoAttributes_; }
  void SetMemoAttributes(TwwMemoAttributes value) { memoAttributes_ = value; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  TStrings* Lines() const;
  void SetLines(TStrings* value);
  Integer DlgLeft = 0;
  Integer DlgTop = 0;
  Integer DlgWidth = 561;
  Integer DlgHeight = 396;
  String UserButton1Caption;
  String UserButton2Caption;

  TwwMemoDlgEvent OnInitDialog;
  TwwMemoDlgEvent OnCloseDialog;
  TwwMemoUserButtonEvent OnUserButton1Click;
  TwwMemoUserButtonEvent OnUserButton2Click;

  // The running form while Execute runs, else null.
  TwwMemoDlg* Form() const { return form_; }

  // True when the form closed with OK.
  virtual bool Execute();
  virtual void DoInitDialog();
  virtual void DoCloseDialog();

  static void Publish(TPublisher<TwwMemoDialog>& p);

 private:
  friend class TwwMemoDlg;
  friend bool ExecuteMemoDialog(TCustomForm* Form, TwwMemoDialog* Dialog, bool Editable);
  std::unique_ptr<TFieldDataLink> dataLink_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TStrings> lines_;
  TwwMemoAttributes memoAttributes_{mSizeable, mWordWrap};
  String caption_;
  String dataField_;
  TwwMemoDlg* form_ = nullptr;
};

// Runs the memo form for Dialog over Form (a stay-on-top Form makes the memo form stay on top
// too); Editable false shows the text read-only. True when the form closed with OK.
bool ExecuteMemoDialog(TCustomForm* Form, TwwMemoDialog* Dialog, bool Editable);
