/*
 * Lets the user, or a modal responder standing in for the user, choose files to open or save.
 * Execute loops: each pass gets names from the responder or from RunQtDialog, adds a missing
 * extension and hands them to Accept, whose refusal starts another pass. FileName, Files and
 * FilterIndex are written once Accept has agreed, so a cancelled run leaves them alone. Two
 * encodings meet here: names from the operating system are UTF-8, while the program's own text is
 * Windows-1252, and the small helpers at the top convert each for Qt.
 */
#include "platform/gui/FileDialogs.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Picture.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

namespace {

// For names as the operating system spells them; program text such as captions and masks must go
// through TextToQ, or accented letters come out wrong.
QString OsToQ(const String& osName) { return QString::fromUtf8(osName.data(), static_cast<int>(osName.size())); }

String QToOs(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return String(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString TextToQ(const String& text) { return detail::Cp1252ToQString(text); }

// A name our text cannot hold would come back with '?' for the characters it lacks, and could
// open another file than the one chosen: the dialog refuses it, naming it, and stays open.
class NameKeepingFileDialog : public QFileDialog {
 public:
  void accept() override {
    for (const QString& file : selectedFiles())
      if (!detail::FitsCp1252(file)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("\"%1\" has characters this program cannot keep.\nChoose or make a "
                                            "name of Western European letters.")
                                 .arg(file));
        return;
      }
    QFileDialog::accept();
  }
};

// A leading slash or backslash, or a colon in second place, is enough: "C:\DATA" and "/data"
// count, "DATA\A.TXT" does not.
bool IsAbsoluteName(const String& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && name[1] == ':';
}

String JoinName(const String& folder, const String& name) {
  if (IsAbsoluteName(name) || folder.empty()) return name;
  return IncludeTrailingPathDelimiter(folder) + name;
}

// Filter indexes count from 1. With two filters, 0 and 3 both become 1; with no filters the result
// is still 1, so a caller must check for an empty list before indexing with it.
Integer ClampFilterIndex(Integer index, size_t count) {
  return index >= 1 && static_cast<size_t>(index) <= count ? index : 1;
}

// The extension a filter's first mask names ("*.rtf" gives "rtf"); empty for "*.*" and
// for masks with wildcards in the extension.
String FilterExtension(const std::vector<TFileFilter>& filters, Integer index) {
  // An index out of range gives no extension here instead of being clamped, which also covers an
  // empty filter list.
  if (index < 1 || static_cast<size_t>(index) > filters.size()) return String();
  const TFileFilter& filter = filters[static_cast<size_t>(index - 1)];
  if (filter.Masks.empty()) return String();
  const String ext = ExtractFileExt(filter.Masks.front());
  // The extension still has its dot at this point, so fewer than two characters means there is
  // nothing after it.
  if (ext.size() < 2 || ext.find_first_of("*?") != String::npos) return String();
  return ext.substr(1);
}

}  // namespace

// Each pass takes one description and its masks. In "Text|*.txt;*.asc|All|*.*" the first pass
// finds bars at 4 and 16, takes "Text" and "*.txt;*.asc", and goes on at 17 with "All".
std::vector<TFileFilter> ParseFileFilter(const String& Filter) {
  std::vector<TFileFilter> filters;
  size_t start = 0;
  while (start < Filter.size()) {
    size_t bar = Filter.find('|', start);
    TFileFilter entry;
    entry.Description = Filter.substr(start, bar == String::npos ? String::npos : bar - start);
    String masks;
    if (bar != String::npos) {
      const size_t next = Filter.find('|', bar + 1);
      masks = Filter.substr(bar + 1, next == String::npos ? String::npos : next - bar - 1);
      start = next == String::npos ? Filter.size() : next + 1;
    } else {
      start = Filter.size();
    }
    size_t from = 0;
    // The test is <= because a trailing semicolon leaves from equal to the size: after "*.txt;" it
    // is 6. The substring there is empty and is dropped, as are blank masks between semicolons.
    while (from <= masks.size()) {
      const size_t semi = masks.find(';', from);
      const String mask = Trim(masks.substr(from, semi == String::npos ? String::npos : semi - from));
      if (!mask.empty()) entry.Masks.push_back(mask);
      if (semi == String::npos) break;
      from = semi + 1;
    }
    // Every entry leaves with at least one mask, so "Text|" and a lone "Text" both show all files.
    if (entry.Masks.empty()) entry.Masks.push_back("*");
    filters.push_back(std::move(entry));
  }
  return filters;
}

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), files_(std::make_unique<TStringList>()), historyList_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// The defaults given here repeat the field initialisers in the class, so a change to one needs the
// same change to the other.
void TOpenDialog::Publish(TPublisher<TOpenDialog>& p) {
  p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.Property("FileEditStyle", &TOpenDialog::FileEditStyle, &TOpenDialog::SetFileEditStyle).Default(fsEdit);
  p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Property("HistoryList", &TOpenDialog::HistoryList, &TOpenDialog::SetHistoryList);
  p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  p.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  p.Property("OnTypeChange", &TOpenDialog::OnTypeChange);
  p.Property("OnFolderChange", &TOpenDialog::OnFolderChange);
}

void TOpenDialog::SetDefaultExt(const String& value) {
  // Kept without its dot because Execute puts one in front: ".txt" and "txt" both store "txt". A
  // lone "." stores an empty extension, which turns the adding of extensions off.
  defaultExt_ = !value.empty() && value[0] == '.' ? value.substr(1) : value;
}

String TOpenDialog::ShownTitle() const {
  if (!title_.empty()) return title_;
  return IsSaveDialog() ? "Save As" : "Open";
}

// The folder of the proposed file first, then the stored initial folder, each only when it exists
// (a layout may store a folder of another machine), then the program's own folder: never the
// working folder, which depends on how the program was started.
String TOpenDialog::StartFolder() const {
  for (const String& folder : {ExtractFileDir(fileName_), initialDir_}) {
    // A proposed name without a folder gives an empty entry, which must not be resolved as if it
    // were a path.
    if (folder.empty()) continue;
    const String resolved = ResolvePath(folder);
    if (DirectoryExists(resolved)) return resolved;
  }
  return ExcludeTrailingPathDelimiter(ProgramFolder());
}

// Stops at the first name that fails, so one bad file refuses the whole selection. The names
// themselves are not changed. Execute calls this after extensions are added, so the checks and
// questions concern the final names.
bool TOpenDialog::Accept(std::vector<String>& names) {
  const String caption = ShownTitle();
  auto refuse = [&](const String& text) {
    MessageDlgEx(text, caption, mtWarning, TMsgDlgButtons{mbOK}, mbOK);
    return false;
  };
  for (const String& name : names) {
    const String folder = ExtractFileDir(name);
    // The folder is tested before the file so that the message names the real cause.
    // ofFileMustExist implies this test too, and a name without a folder skips it.
    if ((options_.Contains(ofPathMustExist) || options_.Contains(ofFileMustExist)) && !folder.empty() &&
        !DirectoryExists(folder))
      return refuse(name + "\nPath does not exist.\nCheck the path and try again.");
    const bool exists = FileExists(name);
    if (options_.Contains(ofFileMustExist) && !exists)
      return refuse(name + "\nFile not found.\nCheck the file name and try again.");
    if (exists && options_.Contains(ofNoReadOnlyReturn) && FileIsReadOnly(name))
      return refuse(name + "\nThis file is set to read-only.\nTry again with a different file name.");
    // Reached for a missing file only when ofFileMustExist is off, since that option has already
    // refused it. Answering No returns to the dialog and does not cancel it.
    if (!exists && options_.Contains(ofCreatePrompt) &&
        MessageDlgEx(name + "\nThis file does not exist.\nDo you want to create it?", caption, mtConfirmation,
                     TMsgDlgButtons{mbYes, mbNo}, mbYes) != mrYes)
      return false;
    // A replaced file cannot be got back: the safe answer (No) is the default.
    if (exists && IsSaveDialog() && options_.Contains(ofOverwritePrompt) &&
        MessageDlgEx(name + " already exists.\nDo you want to replace it?", caption, mtWarning,
                     TMsgDlgButtons{mbYes, mbNo}, mbNo) != mrYes)
      return false;
  }
  return true;
}

// False stands for Cancel, and also for a session where no dialog can be shown. Both parameters
// are left untouched unless the dialog was accepted.
bool TOpenDialog::RunQtDialog(std::vector<String>& names, Integer& filterIndex) {
  if (!detail::CanShowDialogs()) return false;
  const std::vector<TFileFilter> filters = ParseFileFilter(filter_);
  NameKeepingFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // Accept asks, as for the responder
  dialog.setWindowTitle(TextToQ(ShownTitle()));
  dialog.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Multiple selection wins over ofFileMustExist, and ExistingFiles demands existing files anyway.
  // A save dialog takes AnyFile whatever these options say, as it must accept new names.
  if (!IsSaveDialog() && options_.Contains(ofAllowMultiSelect))
    dialog.setFileMode(QFileDialog::ExistingFiles);
  else if (!IsSaveDialog() && options_.Contains(ofFileMustExist))
    dialog.setFileMode(QFileDialog::ExistingFile);
  else
    dialog.setFileMode(QFileDialog::AnyFile);
  if (options_.Contains(ofForceShowHidden)) dialog.setFilter(dialog.filter() | QDir::Hidden);
  QStringList nameFilters;
  for (const TFileFilter& f : filters) {
    QStringList masks;
    for (const String& m : f.Masks) masks << TextToQ(m);
    // Qt reads the masks from the parentheses, separated by spaces: "Text" with two masks becomes
    // "Text (*.txt *.asc)". The same string is looked up after the dialog closes to find the
    // chosen index.
    nameFilters << TextToQ(f.Description) + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // The clamped index counts from 1 and the list from 0.
    dialog.selectNameFilter(nameFilters[ClampFilterIndex(filterIndex, filters.size()) - 1]);
  }
  // The folder is already an operating system name, whereas the proposed file name below is
  // program text, hence the two different conversions.
  dialog.setDirectory(OsToQ(StartFolder()));
  if (!fileName_.empty()) dialog.selectFile(TextToQ(ExtractFileName(fileName_)));
  CancelMouseCapture();
  if (dialog.exec() != QDialog::Accepted) return false;
  names.clear();
  for (const QString& file : dialog.selectedFiles()) names.push_back(detail::FileNameFromOs(QToOs(file)));
  // Position 0 becomes FilterIndex 1. Filters with identical text cannot be told apart, so the
  // first of them is reported; with no match the index stays as it was.
  const qsizetype chosen = nameFilters.indexOf(dialog.selectedNameFilter());
  if (chosen >= 0) filterIndex = static_cast<Integer>(chosen) + 1;
  return !names.empty();
}

bool TOpenDialog::Execute() {
  const std::vector<TFileFilter> filters = ParseFileFilter(filter_);
  // The request lives through all passes, so a folder or filter index from one answer is the
  // starting point of the next, while the dialog's own fields wait for acceptance.
  TModalRequest request;
  request.Kind = IsSaveDialog() ? mkFileSave : mkFileOpen;
  request.Caption = ShownTitle();
  request.Text = filter_;
  request.Folder = detail::FileNameFromOs(StartFolder());
  request.Value = ExtractFileName(fileName_);
  request.Index = ClampFilterIndex(filterIndex_, filters.size());
  std::vector<String> refused;
  for (;;) {
    std::vector<String> names;
    if (Application->ModalResponder()) {
      // Result and Values are cleared on each pass so that an earlier answer cannot be taken for a
      // new one.
      request.Result = 0;
      request.Values.clear();
      AskResponder(request);
      if (request.Result != mrOk) return false;
      // A list in Values takes precedence over the single Value.
      names = request.Values.empty() ? std::vector<String>{request.Value} : request.Values;
      // Cutting to one name comes before blank names are dropped: without multiple selection, a
      // blank first entry counts as Cancel even if a real name follows it.
      if (!options_.Contains(ofAllowMultiSelect)) names.resize(1);
      std::erase_if(names, [](const String& n) { return Trim(n).empty(); });
      // OK with an empty name box does not close the dialog; a script that answers so
      // would never stop, so it counts as Cancel.
      if (names.empty()) return false;
      for (String& name : names) name = JoinName(request.Folder, Trim(name));
      request.Index = ClampFilterIndex(request.Index, filters.size());
      // A folder typed in the name box opens that folder.
      if (names.size() == 1 && DirectoryExists(names[0])) {
        // Naming the folder already open would change nothing, and a responder repeating that
        // answer would loop, so it ends as Cancel.
        if (ExcludeTrailingPathDelimiter(names[0]) == ExcludeTrailingPathDelimiter(request.Folder)) return false;
        request.Folder = names[0];
        request.Value.clear();
        continue;
      }
    } else if (!RunQtDialog(names, request.Index)) {
      return false;
    }
    // The chosen filter's extension goes before DefaultExt. With DefaultExt "txt", "LETTER"
    // becomes "LETTER.rtf" under "*.rtf" but "LETTER.txt" under "*.*". An empty DefaultExt leaves
    // names as typed, and a name with an extension keeps it.
    const String ext = FilterExtension(filters, request.Index);
    for (String& name : names)
      if (!defaultExt_.empty() && ExtractFileExt(ExtractFileName(name)).empty())
        name += "." + (ext.empty() ? defaultExt_ : ext);
    if (Accept(names)) {
      // Taking the front is valid because both branches above return when there are no names.
      fileName_ = names.front();
      files_->Clear();
      for (const String& name : names) files_->Add(name);
      filterIndex_ = request.Index;
      const String chosenExt = ExtractFileExt(fileName_);
      // Letter case is ignored and the first file alone decides: with DefaultExt "txt", "A.TXT"
      // clears the option and "A.RTF" sets it. Without a DefaultExt it is cleared.
      if (!defaultExt_.empty() && !SameText(chosenExt, "." + defaultExt_))
        options_.Include(ofExtensionDifferent);
      else
        options_.Exclude(ofExtensionDifferent);
      return true;
    }
    // The same answer after it was refused would be refused again for ever.
    if (Application->ModalResponder() && names == refused) return false;
    refused = names;
    // The next request proposes the refused name, without its folder, for correction.
    request.Value = ExtractFileName(names.front());
  }
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  // The filter is built once, at construction, and is then an ordinary Filter that SetFilter can
  // replace. The picture save dialog gets it through this constructor too.
  SetFilter(TPicture::GraphicFilter(TGraphic::StaticClass()));
}
