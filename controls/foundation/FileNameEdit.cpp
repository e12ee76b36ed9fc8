/*
 * Gives a combo edit a browse button and file dropping, with a file dialog that also stores its
 * settings. TFileDirEdit handles dropped files and the dialog events, and passes the names it
 * takes from a drop to ReceptFileDir. TFilenameEdit owns the dialog, where the filter, title,
 * options and file list live, so a change of dialog kind copies them to a new one. A button click
 * runs from the before event through the dialog to the after event, and changes the text only if
 * the action flag is set at the end.
 */
#include "controls/foundation/FileNameEdit.h"

#include "controls/foundation/CommandParams.h"
#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DragDrop.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"

namespace {

// The first dialog starts with these, and IsFilterStored and IsDialogTitleStored compare with
// them, so a form that leaves the filter or title out gets whatever is written here.
constexpr const char* kBrowseTitle = "Browse";
constexpr const char* kAllFilesFilter = "All files (*.*)|*.*";

}  // namespace

// --- TFileDirEdit --------------------------------------------------------------------------

TFileDirEdit::TFileDirEdit(TComponent* AOwner) : TCustomComboEdit(AOwner) {
  SetOEMConvert(true);
  SetGlyphKind(gkDefault);
}

void TFileDirEdit::Publish(TPublisher<TFileDirEdit>& p) {
  p.Property("AcceptFiles", &TFileDirEdit::AcceptFiles, &TFileDirEdit::SetAcceptFiles).Default(false);
  p.Property("OnBeforeDialog", &TFileDirEdit::OnBeforeDialog);
  p.Property("OnAfterDialog", &TFileDirEdit::OnAfterDialog);
  p.Property("OnDropFiles", &TFileDirEdit::OnDropFiles);
}

// The folder glyph, loaded once for every file-name edit and freed at the program's end.
TBitmap* TFileDirEdit::GetDefaultBitmap(Integer& DefNumGlyphs) {
  // Made on the first call and kept, so the picture must be registered under its name by then. The
  // bitmap stays owned here; callers must not free it.
  static const std::unique_ptr<TBitmap> folder = [] {
    auto picture = std::make_unique<TBitmap>();
    picture->LoadFromResourceName("FEDITBMP");
    return picture;
  }();
  DefNumGlyphs = 1;
  return folder.get();
}

void TFileDirEdit::SetAcceptFiles(bool Value) {
  if (acceptFiles_ == Value) return;
  acceptFiles_ = Value;
  // Without a window only the flag is kept, and CreateWindowHandleDone applies it to a window made
  // later.
  if (HandleAllocated() && !ComponentState().Contains(csDesigning)) DragAcceptFiles(Handle(), Value);
}

void TFileDirEdit::CreateWindowHandleDone() {
  TCustomComboEdit::CreateWindowHandleDone();
  if (acceptFiles_ && !ComponentState().Contains(csDesigning)) DragAcceptFiles(Handle(), true);
}

void TFileDirEdit::DoBeforeDialog(String& Name, bool& Action) { OnBeforeDialog.CallIfAssigned(this, Name, Action); }

void TFileDirEdit::DoAfterDialog(String& Name, bool& Action) { OnAfterDialog.CallIfAssigned(this, Name, Action); }

void TFileDirEdit::WMDropFiles(TMessage& Message) {
  const auto drop = reinterpret_cast<HDROP>(Message.WParam);
  Message.Result = 0;
  // A destructor releases the drop handle, so it happens on the early return for no files and also
  // when ReceptFileDir throws over an invalid name.
  struct Finish {
    HDROP drop;
    ~Finish() { DragFinish(drop); }
  } finish{drop};
  const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  if (count == 0) return;
  ClearFileList();
  for (UINT i = 0; i < count; ++i) {
    // Sized to the name, so a long path arrives whole.
    String name(DragQueryFile(drop, i, nullptr, 0), '\0');
    // The length query leaves out the NUL, so the size passed is one more; the NUL lands on the
    // string's own terminator.
    DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
    ReceptFileDir(name);
    if (!multipleFiles_) break;
  }
  OnDropFiles.CallIfAssigned(this);
}

// --- TFilenameEdit -------------------------------------------------------------------------

TFilenameEdit::TFilenameEdit(TComponent* AOwner) : TFileDirEdit(AOwner) { CreateFileDialog(); }

TFilenameEdit::~TFilenameEdit() = default;

void TFilenameEdit::Publish(TPublisher<TFilenameEdit>& p) {
  p.Property("DialogKind", &TFilenameEdit::DialogKind, &TFilenameEdit::SetDialogKind).Default(dkOpen);
  p.Property("DefaultExt", &TFilenameEdit::DefaultExt, &TFilenameEdit::SetDefaultExt);
  p.Property("FileEditStyle", &TFilenameEdit::FileEditStyle, &TFilenameEdit::SetFileEditStyle).Default(fsEdit);
  p.Property("FileName", &TFilenameEdit::FileName, &TFilenameEdit::SetFileName).Stored(false);
  p.Property("Filter", &TFilenameEdit::Filter, &TFilenameEdit::SetFilter).Stored(&TFilenameEdit::IsFilterStored);
  p.Property("FilterIndex", &TFilenameEdit::FilterIndex, &TFilenameEdit::SetFilterIndex).Default(1);
  p.Property("InitialDir", &TFilenameEdit::InitialDir, &TFilenameEdit::SetInitialDir);
  p.Property("HistoryList", &TFilenameEdit::HistoryList, &TFilenameEdit::SetHistoryList);
  p.Property("DialogOptions", &TFilenameEdit::DialogOptions, &TFilenameEdit::SetDialogOptions)
      .Default(TOpenOptions{ofHideReadOnly});
  p.Property("DialogTitle", &TFilenameEdit::DialogTitle, &TFilenameEdit::SetDialogTitle)
      .Stored(&TFilenameEdit::IsDialogTitleStored);
  p.Property("GlyphKind", &TFilenameEdit::GlyphKind, &TFilenameEdit::SetGlyphKind).Default(gkDefault);
}

bool TFilenameEdit::IsFilterStored() const { return Filter() != kAllFilesFilter; }
bool TFilenameEdit::IsDialogTitleStored() const { return DialogTitle() != kBrowseTitle; }

void TFilenameEdit::CreateFileDialog() {
  std::unique_ptr<TOpenDialog> fresh;
  switch (dialogKind_) {
    case dkOpen: fresh = std::make_unique<TOpenDialog>(nullptr); break;
    case dkSave: fresh = std::make_unique<TSaveDialog>(nullptr); break;
    case dkOpenPicture: fresh = std::make_unique<TOpenPictureDialog>(nullptr); break;
    case dkSavePicture: fresh = std::make_unique<TSavePictureDialog>(nullptr); break;
  }
  // dialog_ still holds the old dialog while its settings are read; the move at the end destroys
  // it.
  if (dialog_) {
    fresh->SetDefaultExt(dialog_->DefaultExt());
    fresh->SetFileEditStyle(dialog_->FileEditStyle());
    fresh->SetFileName(dialog_->FileName());
    fresh->SetFilter(dialog_->Filter());
    fresh->SetFilterIndex(dialog_->FilterIndex());
    fresh->SetInitialDir(dialog_->InitialDir());
    fresh->SetHistoryList(dialog_->HistoryList());
    fresh->SetFiles(dialog_->Files());
    fresh->SetOptions(dialog_->Options());
    fresh->SetTitle(dialog_->Title());
  } else {
    fresh->SetTitle(kBrowseTitle);
    fresh->SetFilter(kAllFilesFilter);
    fresh->SetOptions(TOpenOptions{ofHideReadOnly});
  }
  dialog_ = std::move(fresh);
}

void TFilenameEdit::SetDialogKind(TFileDialogKind Value) {
  if (dialogKind_ == Value) return;
  dialogKind_ = Value;
  CreateFileDialog();
}

void TFilenameEdit::SetDialogOptions(TOpenOptions Value) {
  if (Value == dialog_->Options()) return;
  dialog_->SetOptions(Value);
  multipleFiles_ = Value.Contains(ofAllowMultiSelect);
  if (!multipleFiles_) ClearFileList();
}

String TFilenameEdit::FileName() const { return FileNamePart(Text()); }

// The check comes before any change, so a bad name throws with the text and the file list as they
// were. An empty value skips the check.
void TFilenameEdit::SetFileName(const String& Value) {
  if (!Value.empty() && !ValidFileName(FileNamePart(Value)))
    throw EComboEditError("Invalid file name - " + Value);
  SetText(QuoteIfBlank(Value));
  ClearFileList();
}

String TFilenameEdit::GetLongName() {
  const String name = FileName();
  return FileExists(name) ? name : String();
}

String TFilenameEdit::GetShortName() { return GetLongName(); }

void TFilenameEdit::ClearFileList() { dialog_->Files()->Clear(); }

void TFilenameEdit::ReceptFileDir(const String& Name) {
  if (!multipleFiles_) {
    SetFileName(Name);
    return;
  }
  // The list was cleared before the first name.
  if (dialog_->Files()->Count() == 0) SetFileName(Name);
  // Added after SetFileName, which empties the list. With a.txt and b.txt dropped, the text gets
  // a.txt and the list holds both.
  dialog_->Files()->Add(Name);
}

void TFilenameEdit::ButtonClick() {
  TFileDirEdit::ButtonClick();
  String name = FileName();
  bool action = true;
  // The handler may change the name or clear action; a cleared action ends the click with no
  // dialog.
  DoBeforeDialog(name, action);
  if (!action) return;
  if (ValidFileName(name)) {
    try {
      const String folder = ExtractFileDir(name);
      if (!folder.empty() && DirectoryExists(folder)) SetInitialDir(folder);
      const String file = ExtractFileName(name);
      // A name with no file part, such as an existing folder ending in a separator, is cleared:
      // the dialog then starts in that folder with no name filled in.
      if (file.empty() || !ValidFileName(file)) name.clear();
      dialog_->SetFileName(name);
    } catch (const Exception&) {
      // A name the file system cannot look at: the dialog opens as it was.
    }
  }
  action = dialog_->Execute();
  if (action) name = dialog_->FileName();
  if (CanFocus()) SetFocus();
  DoAfterDialog(name, action);
  // action is tested again because the after event may have changed it, and name with it. SetText
  // is used rather than SetFileName, which would empty the dialog's file list and could throw.
  if (action) {
    SetText(QuoteIfBlank(name));
    // The folder comes from the dialog's own file name, not from a name the handler put in its
    // place.
    SetInitialDir(ExtractFileDir(dialog_->FileName()));
  }
}

void RegisterFileNameEditClasses() {
  RegisterClass(TFilenameEdit::StaticClass());
}

void UnregisterFileNameEditClasses() {
  UnRegisterClass(TFilenameEdit::StaticClass());
}
