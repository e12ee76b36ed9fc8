// The file dialogs: TOpenDialog, TSaveDialog and the picture open and save dialogs.
// Names travel in the system's code page; folders go through the path resolver, so a
// stored "C:\DATA" opens where the drive map says. Filters use the "Text|*.txt|All|*.*"
// form: pairs of a description and masks separated by ';'.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/CommonDialogs.h"
#include "platform/runtime/StringList.h"

KOVAR_ENUM_TYPE(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
                ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
                ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
                ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
                ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = TSet<TOpenOption>;

KOVAR_ENUM_TYPE(TFileEditStyle, fsEdit, fsComboBox)

// One entry of a filter: what the list shows and the masks it applies.
struct TFileFilter {
  String Description;
  std::vector<String> Masks;
};
// Splits "Text|*.txt;*.asc|All|*.*"; a trailing description without masks gets "*".
std::vector<TFileFilter> ParseFileFilter(const String& Filter);

class TOpenDialog : public TCommonDialog {
  KOVAR_CLASS(TOpenDialog, TCommonDialog)

  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;

  // On OK FileName holds the (first) chosen file with its folder, Files every chosen file
  // and FilterIndex the filter in use; on Cancel nothing changes.
  bool Execute() override;

  const String& FileName() const { return fileName_; }
  void SetFileName(const String& value) { fileName_ = value; }
  TStrings* Files() const { return files_.get(); }
  const String& Filter() const { return filter_; }
  void SetFilter(const String& value) { filter_ = value; }
  Integer FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(Integer value) { filterIndex_ = value; }
  const String& InitialDir() const { return initialDir_; }
  void SetInitialDir(const String& value) { initialDir_ = value; }
  const String& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const String& value);
  // Empty: the dialog shows "Open" or "Save As".
  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions value) { options_ = value; }
  TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
  void SetFileEditStyle(TFileEditStyle value) { fileEditStyle_ = value; }
  TStrings* HistoryList() const { return historyList_.get(); }
  void SetHistoryList(TStrings* value) { historyList_->Assign(value); }
  void SetFiles(TStrings* value) { files_->Assign(value); }

  TNotifyEvent OnTypeChange;
  TNotifyEvent OnFolderChange;

  static void Publish(TPublisher<TOpenDialog>& p);

 protected:
  virtual bool IsSaveDialog() const { return false; }
  String ShownTitle() const;

 private:
  // The folder the dialog opens in, as the operating system names it (UTF-8).
  String StartFolder() const;
  // Checks the answer as the dialog would before closing; false (after telling the user)
  // sends the user back to the dialog.
  bool Accept(std::vector<String>& names);
  bool RunQtDialog(std::vector<String>& names, Integer& filterIndex);

  String fileName_;
  std::unique_ptr<TStringList> files_;
  String filter_;
  Integer filterIndex_ = 1;
  String initialDir_;
  String defaultExt_;
  String title_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
  TFileEditStyle fileEditStyle_ = fsEdit;
  std::unique_ptr<TStringList> historyList_;
};

class TSaveDialog : public TOpenDialog {
  KOVAR_CLASS(TSaveDialog, TOpenDialog)
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool IsSaveDialog() const override { return true; }
};

// The picture dialogs start with the filter of every registered graphic format.
class TOpenPictureDialog : public TOpenDialog {
  KOVAR_CLASS(TOpenPictureDialog, TOpenDialog)
  explicit TOpenPictureDialog(TComponent* AOwner);
};

class TSavePictureDialog : public TOpenPictureDialog {
  KOVAR_CLASS(TSavePictureDialog, TOpenPictureDialog)
  explicit TSavePictureDialog(TComponent* AOwner) : TOpenPictureDialog(AOwner) {}

 protected:
  bool IsSaveDialog() const override { return true; }
};
