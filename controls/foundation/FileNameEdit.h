// The file-name edits: TFileDirEdit, a combo edit for names of files and folders (the folder
// glyph, files dropped from the desktop, hooks around its dialog), and TFilenameEdit, whose
// button opens a file dialog and keeps the chosen name in the text, in double quotes when it
// holds a blank.
//
// The file-name edit owns its file dialog outright (a new one on a change of kind, taking the old
// one's settings) and reads dropped names at their full length.
#pragma once

#include <memory>

#include "controls/foundation/ComboEdit.h"
#include "platform/gui/FileDialogs.h"

KOVAR_ENUM_TYPE(TFileDialogKind, dkOpen, dkSave, dkOpenPicture, dkSavePicture)

// Before the dialog: Name is what it will show, Action false keeps it shut. After it: Name is
// the answer, Action whether the user confirmed.
using TExecOpenDialogEvent = TMethodRef<void(TObject* Sender, String& Name, bool& Action)>;

class TFileDirEdit : public TCustomComboEdit {
  KOVAR_CLASS(TFileDirEdit, TCustomComboEdit)

  explicit TFileDirEdit(TComponent* AOwner);

  // Files dropped from the desktop become the edit's name (all of them with MultipleFiles).
  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool Value);
  bool MultipleFiles() const { return multipleFiles_; }
  virtual String GetLongName() = 0;
  virtual String GetShortName() = 0;

  TExecOpenDialogEvent OnBeforeDialog;
  TExecOpenDialogEvent OnAfterDialog;
  TNotifyEvent OnDropFiles;

  static void Publish(TPublisher<TFileDirEdit>& p);

 protected:
  TBitmap* GetDefaultBitmap(Integer& DefNumGlyphs) override;
  virtual void DoBeforeDialog(String& Name, bool& Action);
  virtual void DoAfterDialog(String& Name, bool& Action);
  virtual void ReceptFileDir(const String& Name) = 0;
  virtual void ClearFileList() {}
  void CreateWindowHandleDone() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_DROPFILES, WMDropFiles)
  KOVAR_END_MESSAGE_MAP
  void WMDropFiles(TMessage& Message);

  bool multipleFiles_ = false;

 private:
  bool acceptFiles_ = false;
};

class TFilenameEdit : public TFileDirEdit {
  KOVAR_CLASS(TFilenameEdit, TFileDirEdit)

  explicit TFilenameEdit(TComponent* AOwner);
  ~TFilenameEdit() override;

  // The file part of the text: the text when such a file exists, else its first parameter.
  String FileName() const;
  // Raises EComboEditError for a name no file may have; the text is left as it was.
  void SetFileName(const String& Value);
  String GetLongName() override;
  // This file system has no short names: the long one.
  String GetShortName() override;

  TOpenDialog* Dialog() const { return dialog_.get(); }
  TFileDialogKind DialogKind() const { return dialogKind_; }
  void SetDialogKind(TFileDialogKind Value);
  String DefaultExt() const { return dialog_->DefaultExt(); }
  void SetDefaultExt(const String& Value) { dialog_->SetDefaultExt(Value); }
  TFileEditStyle FileEditStyle() const { return dialog_->FileEditStyle(); }
  void SetFileEditStyle(TFileEditStyle Value) { dialog_->SetFileEditStyle(Value); }
  String Filter() const { return dialog_->Filter(); }
  void SetFilter(const String& Value) { dialog_->SetFilter(Value); }
  Integer FilterIndex() const { return dialog_->FilterIndex(); }
  void SetFilterIndex(Integer Value) { dialog_->SetFilterIndex(Value); }
  String InitialDir() const { return dialog_->InitialDir(); }
  void SetInitialDir(const String& Value) { dialog_->SetInitialDir(Value); }
  TStrings* HistoryList() const { return dialog_->HistoryList(); }
  void SetHistoryList(TStrings* Value) { dialog_->SetHistoryList(Value); }
  TOpenOptions DialogOptions() const { return dialog_->Options(); }
  void SetDialogOptions(TOpenOptions Value);
  String DialogTitle() const { return dialog_->Title(); }
  void SetDialogTitle(const String& Value) { dialog_->SetTitle(Value); }

  static void Publish(TPublisher<TFilenameEdit>& p);

 protected:
  void ButtonClick() override;
  void ReceptFileDir(const String& Name) override;
  void ClearFileList() override;
  bool IsFilterStored() const;
  bool IsDialogTitleStored() const;

 private:
  // A dialog of the kind; a replacement takes the old one's settings and files.
  void CreateFileDialog();

  std::unique_ptr<TOpenDialog> dialog_;
  TFileDialogKind dialogKind_ = dkOpen;
};
