/*
 * Moves a report layout between its components and a file, a database field or a stream. Loads
 * from a file or a field are first copied into memory and then pass through LoadFromStream, which
 * finds where the layout starts and whether it is text or binary, turns text into binary and lets
 * a TReader build the components. Saves go through WriteLayout, and SaveInto then replaces the
 * file or posts the record. Offset and format are shared by both directions, and a load updates
 * them with what it found. The dialogs only choose a name; loading or saving is a separate call.
 */
#include "report/engine/Template.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSetTypes.h"
#include "platform/gui/Application.h"
#include "platform/gui/Control.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/Forms.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"

namespace {

const char* const kInvalidFormat = "Invalid Template Format";
const char* const kTooLarge = "Too large for a layout";
// Far above any layout this writer saves: a larger file or stream is refused before it is
// copied, so a big file that only starts like a layout costs no memory.
constexpr Int64 kLargestLayout = Int64{64} << 20;

// Adds the file's name to an error of its load that does not end with it yet.
void NameFileIn(Exception& e, const String& fileName) {
  const String& message = e.Message();
  // An EAbort keeps its message. Otherwise "Invalid Template Format" for a.rtm becomes "Invalid
  // Template Format: a.rtm", and a message that already ends with the name is left alone so that
  // it is not added twice.
  if (dynamic_cast<EAbort*>(&e) ||
      (message.size() >= fileName.size() && message.compare(message.size() - fileName.size(), String::npos, fileName) == 0))
    return;
  e.SetMessage(message + ": " + fileName);
}

// The hourglass while a layout moves to or from its file or row; the cursor the screen had
// comes back afterwards, also on error. A background print thread leaves the screen alone.
class BusyCursor {
 public:
  // The decision is made once and kept, so the destructor restores the cursor exactly when the
  // constructor changed it.
  explicit BusyCursor(bool aShow) : active_(aShow && IsMainThread() && Application.Exists()) {
    if (!active_) return;
    previous_ = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
  ~BusyCursor() {
    if (active_) Screen->SetCursor(previous_);
  }
  // A copy would set the cursor back a second time, possibly while the original is still at work.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool active_;
  TCursor previous_ = crDefault;
};

}  // namespace

// --- TppTemplateDBSettings -------------------------------------------------------------------

void TppTemplateDBSettings::SetDataPipeline(TppDataPipeline* value) {
  // The listener runs before the field changes: it gets the new pipeline as its argument while
  // DataPipeline() still returns the old one.
  if (OnPipelineChange) OnPipelineChange(value);
  dataPipeline_ = value;
}

void TppTemplateDBSettings::SetName(const String& value) {
  // Unlike the pipeline's listener, this one runs after the change and reads the new name from
  // Name().
  name_ = value;
  if (OnNameChange) OnNameChange();
}

void TppTemplateDBSettings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppTemplateDBSettings*>(Source);
  if (!source) return inherited::Assign(Source);
  // Pipeline and name go through their setters so that this object's listeners hear of them. The
  // listeners themselves are not copied.
  SetDataPipeline(source->dataPipeline_);
  SetName(source->name_);
  nameField_ = source->nameField_;
  templateField_ = source->templateField_;
}

void TppTemplateDBSettings::Publish(TPublisher<TppTemplateDBSettings>& p) {
  p.Property("DataPipeline", &TppTemplateDBSettings::DataPipeline, &TppTemplateDBSettings::SetDataPipeline);
  p.Property("Name", &TppTemplateDBSettings::Name, &TppTemplateDBSettings::SetName);
  p.Property("NameField", &TppTemplateDBSettings::NameField, &TppTemplateDBSettings::SetNameField);
  p.Property("TemplateField", &TppTemplateDBSettings::TemplateField, &TppTemplateDBSettings::SetTemplateField);
}

// --- TppCustomTemplate -----------------------------------------------------------------------

TppCustomTemplate::TppCustomTemplate(TComponent* aOwner)
    : owner_(aOwner), databaseSettings_(std::make_unique<TppTemplateDBSettings>()) {}

TppCustomTemplate::~TppCustomTemplate() = default;

void TppCustomTemplate::SetDescription(const String& value) {
  // The description is the name the layout is stored under, so setting it renames the file or the
  // record, whichever SaveTo selects.
  if (saveTo_ == stFile) SetFileName(value);
  else databaseSettings_->SetName(value);
}

bool TppCustomTemplate::IsValidDatabaseSettings() {
  // Checks only that the settings are filled in; whether the field can hold a layout is tested in
  // TppTemplate.
  return databaseSettings_->DataPipeline() && !databaseSettings_->TemplateField().empty() &&
         !databaseSettings_->NameField().empty();
}

void TppCustomTemplate::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppCustomTemplate*>(Source);
  if (!source) return inherited::Assign(Source);
  // Copies the contents, so each template keeps its own settings object and the listeners attached
  // to it.
  databaseSettings_->Assign(source->databaseSettings_.get());
  SetFileName(source->fileName_);
  offset_ = source->offset_;
  saveTo_ = source->saveTo_;
  format_ = source->format_;
  showBusyCursor_ = source->showBusyCursor_;
}

void TppCustomTemplate::Publish(TPublisher<TppCustomTemplate>& p) {
  p.Property("DatabaseSettings", &TppCustomTemplate::DatabaseSettings, &TppCustomTemplate::SetDatabaseSettings);
  p.Property("FileName", &TppCustomTemplate::FileName, &TppCustomTemplate::SetFileNameProperty);
  p.Property("Format", &TppCustomTemplate::Format, &TppCustomTemplate::SetFormat).Default(ftBinary);
  p.Property("Offset", &TppCustomTemplate::Offset, &TppCustomTemplate::SetOffset).Default(0);
  p.Property("SaveTo", &TppCustomTemplate::SaveTo, &TppCustomTemplate::SetSaveTo).Default(stFile);
  p.Property("ShowBusyCursor", &TppCustomTemplate::ShowBusyCursor, &TppCustomTemplate::SetShowBusyCursor).Default(true);
}

// --- TppTemplate -----------------------------------------------------------------------------

TppTemplate::TppTemplate(TComponent* aOwner) : TppCustomTemplate(aOwner) {
  // Both listeners capture this, so they must not outlive the template; the destructor removes
  // them.
  DatabaseSettings()->OnNameChange = [this] { NameChanged(); };
  DatabaseSettings()->OnPipelineChange = [this](TppDataPipeline* aNew) { PipelineChanged(aNew); };
}

TppTemplate::~TppTemplate() {
  // The settings object belongs to the base class and is destroyed after this part of the
  // template. A listener left in place could then call into an object that is already half gone.
  DatabaseSettings()->OnNameChange = nullptr;
  DatabaseSettings()->OnPipelineChange = nullptr;
}

void TppTemplate::SetFileName(const String& value) {
  inherited::SetFileName(value);
  // A new file name gives the same notice as a new record name, and does so after the name is
  // stored.
  NameChanged();
}

void TppTemplate::AssignWithEvents(TPersistent* Source) {
  Assign(Source);
  // A source that is only a TppCustomTemplate gives its settings; the handlers here then stay as
  // they are.
  if (auto* source = dynamic_cast<TppTemplate*>(Source)) {
    OnDialogCreate = source->OnDialogCreate;
    OnLoadBegin = source->OnLoadBegin;
    OnLoadFinish = source->OnLoadFinish;
    OnRecordLocate = source->OnRecordLocate;
    OnNewLayout = source->OnNewLayout;
    OnSaveBegin = source->OnSaveBegin;
    OnSaveFinish = source->OnSaveFinish;
  }
}

void TppTemplate::AssignSettings(TPersistent* Source) {
  // Both names are copied before the assignment overwrites them and put back afterwards, so the
  // template takes over everything else but still points at its own file and record.
  const String name = DatabaseSettings()->Name();
  const String fileName = FileName();
  AssignWithEvents(Source);
  DatabaseSettings()->SetName(name);
  SetFileName(fileName);
}

// An empty name or a file that does not exist yet counts as writable, so a first save can go
// ahead.
bool TppTemplate::IsReadOnly() { return !FileName().empty() && FileExists(FileName()) && FileIsReadOnly(FileName()); }

bool TppTemplate::IsValidDatabaseSettings() {
  // Missing settings give false, while a field of the wrong type raises. A caller therefore has to
  // expect both outcomes, and also that the pipeline may be opened.
  if (!inherited::IsValidDatabaseSettings()) return false;
  // The field types are known only once the data is open.
  if (!DatabaseSettings()->DataPipeline()->GetActive()) DatabaseSettings()->DataPipeline()->Open();
  const TppDataType type = DatabaseSettings()->DataPipeline()->GetFieldDataType(DatabaseSettings()->TemplateField());
  if (type != dtBLOB && type != dtMemo) throw ETemplateSaveError("Cannot store a template to a field of this type.");
  return true;
}

// --- finding the layout ----------------------------------------------------------------------

bool TppTemplate::IsLayoutAt(TStream& aStream, Int64 aPosition, TppFormatType& aFormat) {
  if (aPosition < 0 || aPosition >= aStream.Size()) return false;
  char bytes[6] = {};
  // The stream's position is moved and not put back here; the callers restore it.
  aStream.SetPosition(aPosition);
  const Int64 got = aStream.Read(bytes, 6);
  if (got == 6 && std::memcmp(bytes, "object", 6) == 0) {
    aFormat = ftASCII;
    return true;
  }
  // Four bytes are enough for the binary mark, while the text mark needs six. With five bytes
  // left, a layout can only be recognised as binary.
  if (got >= 4 && std::memcmp(bytes, "TPF0", 4) == 0) {
    aFormat = ftBinary;
    return true;
  }
  return false;
}

void TppTemplate::FindLayoutOffset(TStream& aStream) {
  const Int64 start = aStream.Position();
  TppFormatType format = ftBinary;
  // Three places are tried in turn: the offset already set, the start of the stream, and the
  // offset stored in the first four bytes. Offset() is changed only when one of the last two
  // matches.
  bool found = IsLayoutAt(aStream, start + Offset(), format);
  if (!found && IsLayoutAt(aStream, 0, format)) {
    SetOffset(0);
    found = true;
  }
  if (!found && aStream.Size() >= 4) {
    Byte v[4] = {};
    aStream.SetPosition(0);
    if (aStream.Read(v, 4) == 4) {
      // The lowest byte comes first: the bytes 16, 0, 0, 0 give 16, and the layout is then looked
      // for at position 16.
      const Integer stored = static_cast<Integer>(static_cast<Cardinal>(v[0]) | static_cast<Cardinal>(v[1]) << 8 |
                                                  static_cast<Cardinal>(v[2]) << 16 | static_cast<Cardinal>(v[3]) << 24);
      // Position 0 has been tried already, and a top byte of 128 or more makes the number
      // negative; both are skipped.
      if (stored > 0 && IsLayoutAt(aStream, stored, format)) {
        SetOffset(stored);
        found = true;
      }
    }
  }
  // The position is put back before the error is raised, so the caller finds the stream as it was
  // in either case.
  aStream.SetPosition(start);
  if (!found) throw EInvalidTemplateError(kInvalidFormat);
}

TppFormatType TppTemplate::DetectFormat(TStream& aStream) {
  const Int64 start = aStream.Position();
  FindLayoutOffset(aStream);
  TppFormatType format = ftBinary;
  // The offset found is counted from the start of the stream.
  const bool found = IsLayoutAt(aStream, Offset(), format);
  aStream.SetPosition(start);
  if (!found) throw EInvalidTemplateError(kInvalidFormat);
  // From here Offset() and Format() describe the stream that was examined, and LoadFromStream
  // relies on both.
  SetFormat(format);
  return format;
}

// --- loading ---------------------------------------------------------------------------------

bool TppTemplate::SaveState() {
  // The copy is a plain TppCustomTemplate, which holds the settings but none of the event
  // handlers. RestoreState takes it back.
  savedSettings_ = std::make_unique<TppCustomTemplate>(nullptr);
  savedSettings_->Assign(this);
  return true;
}

void TppTemplate::RestoreState(bool aSuccess) {
  (void)aSuccess;
  // Without a saved copy there is nothing to restore, so a second call does no harm.
  if (!savedSettings_) return;
  // The layout carries the settings stored with it; the template keeps its own. What the load
  // found (offset and form) stays.
  const Integer offset = Offset();
  const TppFormatType format = Format();
  // Moving the copy into a local variable empties the member at once, even if the assignment below
  // raises.
  std::unique_ptr<TppCustomTemplate> saved = std::move(savedSettings_);
  inherited::Assign(saved.get());
  SetOffset(offset);
  SetFormat(format);
}

// Only the GUI thread may ask the user; a background job's load raises. Whether some other
// thread ever ran (a job that has ended) does not change how a load on the GUI thread treats
// its errors.
bool TppTemplate::InstallErrorHook() { return IsMainThread(); }

void TppTemplate::SetCurrentComponent(TReader& aReader, TComponent* aComponent, String& aName) {
  (void)aReader;
  (void)aName;
  // Notes the component the reader is working on. LoadFromStream clears the pointer on both ways
  // out, so it does not outlast the load.
  currentComponent_ = aComponent;
}

void TppTemplate::ReaderFindMethod(TReader& aReader, const String& aMethodName, TMethod& aMethod) {
  (void)aReader;
  (void)aMethodName;
  (void)aMethod;
  // Handlers bind only to the root's published methods of the event's signature (the reader's
  // own rule); a designer link would be asked here once designers exist.
}

void TppTemplate::ReaderError(TReader& aReader, const String& aMessage, bool& aHandled) {
  (void)aReader;
  // A refusal leaves aHandled untouched, so the reader treats the error as not handled.
  if (ConfirmLoadError(aMessage)) aHandled = true;
}

bool TppTemplate::ContinueAfterLoadError(const String& aMessage) {
  // The thread is checked first, so a background load gets false without a dialog being opened.
  return InstallErrorHook() && ConfirmLoadError(aMessage);
}

bool TppTemplate::ConfirmLoadError(const String& aMessage) {
  // Once the user has answered "All", the remaining errors of this load pass without a question.
  // LoadFromStream resets the flag at the start of the next load.
  if (ignoreAll_) return true;
  std::unique_ptr<TppForm> form(
      ppCreateReplaceableForm(TppCustomTemplateErrorDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomTemplateErrorDialog*>(form.get());
  // Without a usable dialog nobody can agree to go on, so the error stands.
  if (!dialog) return false;
  dialog->SetLanguageIndex(LanguageIndex());
  dialog->SetMessage(aMessage + "\r\nIgnore the error and continue?");
  const TModalResult answer = dialog->ShowModal();
  if (answer == mrAll) ignoreAll_ = true;
  return answer == mrAll || answer == mrIgnore;
}

void TppTemplate::LoadFromStream(TStream& aStream) {
  ignoreAll_ = false;
  // A false here ends the load without an error and without any of the events.
  if (!SaveState()) return;
  bool success = false;
  try {
    // The handler gets the caller's own stream before anything in it has been examined.
    if (OnLoadBegin) OnLoadBegin(this, aStream);
    const Int64 size = aStream.Size();
    DetectFormat(aStream);
    if (Offset() < 0 || Offset() >= size) throw EInvalidTemplateError(kInvalidFormat);
    // The limit is 67,108,864 bytes and applies to the layout alone, without the bytes in front of
    // it; exactly that size still passes.
    if (size - Offset() > kLargestLayout) throw ETemplateLoadError(kTooLarge);
    TMemoryStream layout;
    aStream.SetPosition(Offset());
    // The copy starts with the layout itself, so the offset plays no part from here on.
    layout.CopyFrom(aStream, size - Offset());
    StreamLoaded(layout);
    layout.SetPosition(0);
    TMemoryStream binary;
    TStream* source = &layout;
    if (Format() == ftASCII) {
      BeforeTextConversion();
      ObjectTextToBinary(layout, binary);
      // The text describes one component and has no end mark, but ReadComponents reads a list. The
      // zero byte closes that list, as WriteListEnd does in a binary layout.
      const Byte endOfList = 0;
      binary.WriteBuffer(&endOfList, 1);
      binary.SetPosition(0);
      source = &binary;
    }
    TReader reader(*source);
    reader.SetRoot(Root());
    reader.OnSetName = [this](TReader& r, TComponent* c, String& name) { SetCurrentComponent(r, c, name); };
    reader.OnFindMethod = [this](TReader& r, const String& name, TMethod& m) { ReaderFindMethod(r, name, m); };
    reader.OnReferenceName = [this](TReader& r, String& name) { ReaderReferenceName(r, name); };
    // Without this hook, as on a background thread, a read error is raised instead of being put to
    // the user.
    if (InstallErrorHook())
      reader.OnError = [this](TReader& r, const String& message, bool& handled) { ReaderError(r, message, handled); };
    reader.ReadComponents(Root(), nullptr, [this](TComponent* c) { ComponentRead(c); });
    success = true;
  } catch (...) {
    // A failed load cleans up like a successful one: the settings are back before OnLoadFinish
    // runs, and the handler is called in both cases. The first error is then passed on.
    currentComponent_ = nullptr;
    RestoreState(false);
    if (OnLoadFinish) OnLoadFinish(Owner());
    throw;
  }
  currentComponent_ = nullptr;
  RestoreState(success);
  if (OnLoadFinish) OnLoadFinish(Owner());
}

bool TppTemplate::LocateRecord() {
  const String& name = DatabaseSettings()->Name();
  // A handler replaces the search completely; its false is final and the pipeline is not asked.
  if (OnRecordLocate) return OnRecordLocate(this, name);
  TppDataPipeline* pipeline = DatabaseSettings()->DataPipeline();
  // Upper and lower case count as equal, so "INVOICE" finds a record named "Invoice".
  return pipeline && pipeline->Locate(DatabaseSettings()->NameField(), Variant(name), loCaseInsensitive);
}

void TppTemplate::LoadFrom(TppSaveToType aKind) {
  TMemoryStream stream;
  TppDataPipeline* pipeline = DatabaseSettings()->DataPipeline();
  if (aKind == stDatabase) {
    const String notFound = "Record not found: " + DatabaseSettings()->Name();
    if (!pipeline) throw ETemplateLoadError(notFound);
    if (!pipeline->GetActive()) pipeline->Open();
    // LocateRecord also moves the pipeline to the record from which the field is copied below.
    // Incomplete settings and a missing record give the same message.
    if (!IsValidDatabaseSettings() || !LocateRecord()) throw ETemplateLoadError(notFound);
  } else if (!FileExists(FileName())) {
    throw ETemplateLoadError("File not found: " + FileName());
  }
  // Set only after the checks, so a missing file or record fails without the hourglass; it then
  // stays until the components have been read.
  BusyCursor busy(ShowBusyCursor());
  if (aKind == stDatabase) {
    try {
      pipeline->CopyFieldToStream(DatabaseSettings()->TemplateField(), stream);
    } catch (const Exception&) {
      // Whatever went wrong in the pipeline is reported under this one message.
      throw ETemplateLoadError("Error reading template from database.");
    }
  } else {
    detail::RemoveStaleSaves(ResolvePath(FileName()));  // copies left by a save that was killed
    TFileStream file(FileName(), fmOpenRead | fmShareDenyWrite);
    // The envelope and the size are checked before the body is read, so a file that is no
    // layout or is too large for one (however it starts) costs no memory; the message names it.
    try {
      DetectFormat(file);
    } catch (const EInvalidTemplateError&) {
      throw EInvalidTemplateError(String(kInvalidFormat) + ": " + FileName());
    }
    const Int64 size = file.Size();
    // Here the whole file counts, including any bytes in front of the layout.
    if (size > kLargestLayout) throw ETemplateLoadError(String(kTooLarge) + ": " + FileName());
    // Only the bytes measured: a file growing meanwhile is not followed.
    file.SetPosition(0);
    try {
      stream.CopyFrom(file, size);
    } catch (Exception& e) {
      NameFileIn(e, FileName());
      throw;
    }
  }
  // The copying leaves the position at the end, while the search for the layout begins at the
  // current one.
  stream.SetPosition(0);
  try {
    LoadFromStream(stream);
  } catch (Exception& e) {
    // Only a load from a file has a file name to add; errors of a database load pass unchanged.
    if (aKind == stFile) NameFileIn(e, FileName());
    throw;
  }
}

void TppTemplate::Load() { LoadFrom(SaveTo()); }
// This call and the next ignore SaveTo and use the fixed kind.
void TppTemplate::LoadFromFile() { LoadFrom(stFile); }
void TppTemplate::LoadFromDatabase() { LoadFrom(stDatabase); }

// --- saving ----------------------------------------------------------------------------------

void TppTemplate::WriteLayout(TStream& aTarget) {
  TMemoryStream binary;
  {
    // The inner block ends the writer before its output is read, so anything it still buffers has
    // reached the stream.
    TWriter writer(binary);
    writer.SetRoot(Root());
    // Signature, component and end of list must come in this order, which is the one the reader
    // follows when loading.
    writer.WriteSignature();
    writer.WriteComponent(Owner());
    writer.WriteListEnd();
  }
  TMemoryStream text;
  TStream* source = &binary;
  if (Format() == ftASCII) {
    // The converter reads one (signature, component) pair; the marker after it is binary only.
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    source = &text;
  }
  // Offset moves the start of the layout relative to the current position. With Offset 16 and a
  // target at 0, the layout begins at byte 16, and the bytes before it are left for an
  // OnSaveFinish handler to fill.
  if (Offset() > 0) aTarget.SetPosition(aTarget.Position() + Offset());
  source->SetPosition(0);
  aTarget.CopyFrom(*source, source->Size());
}

void TppTemplate::SaveInto(TppSaveToType aKind) {
  // Incomplete database settings end the save without an error, while a field of the wrong type
  // raises from the check. Neither case reaches BeforeSave.
  if (aKind == stDatabase && !IsValidDatabaseSettings()) return;
  // A false here stops the save and AfterSave is not called. Once it has returned true, AfterSave
  // follows on success and on failure alike.
  if (!BeforeSave()) return;
  bool success = false;
  BusyCursor busy(ShowBusyCursor());
  try {
    if (OnSaveBegin) OnSaveBegin(Owner());
    TMemoryStream stream;
    WriteLayout(stream);
    if (stream.Size() > 0) {
      stream.SetPosition(0);
      if (aKind == stFile) {
        // Called before the bytes are taken from the stream, so changes the handler makes there
        // end up in the file.
        if (OnSaveFinish) OnSaveFinish(this, stream);
        // On POSIX systems a rename needs write permission on the folder, not on the file it
        // replaces, so a read-only layout has to be refused explicitly.
        if (IsReadOnly()) throw ETemplateSaveError("File is read-only.");
        // A new file beside the target renamed over it: a failed write leaves the old layout.
        String bytes(static_cast<std::size_t>(stream.Size()), '\0');
        // The handler may have moved the position.
        stream.SetPosition(0);
        stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        // The result is 0 on success and otherwise a system error number.
        if (const int error = detail::ReplaceFile(ResolvePath(FileName()), bytes))
          throw ETemplateSaveError("Cannot write " + FileName() + ": " + String(std::strerror(error)));
      } else {
        TppDataPipeline* pipeline = DatabaseSettings()->DataPipeline();
        if (!pipeline->GetActive()) pipeline->Open();
        // An existing record is edited and keeps its name as it is written there: saving as
        // "INVOICE" over "Invoice" changes only the layout. Only a new record gets the name.
        if (LocateRecord()) {
          pipeline->Edit();
        } else {
          pipeline->Insert();
          pipeline->SetFieldValue(DatabaseSettings()->NameField(), Variant(DatabaseSettings()->Name()));
        }
        // The record is already in edit or insert state and not yet posted, so the handler can
        // still set other fields of it.
        if (OnSaveFinish) OnSaveFinish(this, stream);
        stream.SetPosition(0);
        pipeline->CopyStreamToField(DatabaseSettings()->TemplateField(), stream);
        pipeline->Post();
      }
    }
    success = true;
  } catch (...) {
    AfterSave(false);
    throw;
  }
  AfterSave(success);
}

void TppTemplate::Save() { SaveInto(SaveTo()); }
void TppTemplate::SaveToFile() { SaveInto(stFile); }
void TppTemplate::SaveToDatabase() { SaveInto(stDatabase); }

void TppTemplate::SaveToStream(TStream& aStream) {
  if (!BeforeSave()) return;
  try {
    if (OnSaveBegin) OnSaveBegin(Owner());
    // Writes directly into the caller's stream at its current position, without the memory copy
    // SaveInto uses. After an error the stream may already hold part of the layout.
    WriteLayout(aStream);
    if (OnSaveFinish) OnSaveFinish(this, aStream);
  } catch (...) {
    AfterSave(false);
    throw;
  }
  AfterSave(true);
}

// --- dialogs ---------------------------------------------------------------------------------

namespace {

// The user's documents: $XDG_DOCUMENTS_DIR when it names a folder, else ~/Documents when it
// exists, else the home folder.
String DocumentsFolder() {
  std::error_code ignored;
  const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
  // Only an absolute path is accepted. The error code overload makes a folder that cannot be
  // examined count as absent instead of raising.
  if (xdg && xdg[0] == '/' && std::filesystem::is_directory(xdg, ignored)) return detail::FileNameFromOs(xdg);
  const char* home = std::getenv("HOME");
  // An unset or empty HOME leads to /tmp.
  const std::string base = home && *home ? home : "/tmp";
  const std::string documents = base + "/Documents";
  return detail::FileNameFromOs(std::filesystem::is_directory(documents, ignored) ? documents : base);
}

// Where the layout file dialogs start: the folder of the layout's file, else the user's
// documents; never the folder the program happened to start in.
String LayoutFolder(const String& aFileName) {
  if (!aFileName.empty()) {
    // A bare name is a layout of the working folder only when it was read from there.
    const bool bare = ExtractFileDir(aFileName).empty();
    const String resolved = ResolvePath(aFileName);
    // "/data/Invoice.rtm" gives "/data" as long as that folder exists, even if the file does not.
    // A bare "Invoice.rtm" must exist itself, otherwise the documents folder is used.
    if (!bare || FileExists(resolved)) {
      const String folder = ExtractFileDir(ExpandFileName(resolved));
      if (DirectoryExists(folder)) return detail::FileNameFromOs(folder);
    }
  }
  return DocumentsFolder();
}

}  // namespace

bool TppTemplate::ShowOpenDialog() { return SaveTo() == stFile ? ShowOpenFileDialog() : ShowOpenDatabaseDialog(); }
bool TppTemplate::ShowSaveDialog() { return SaveTo() == stFile ? ShowSaveFileDialog() : ShowSaveDatabaseDialog(); }

bool TppTemplate::ShowOpenFileDialog() {
  TOpenDialog dialog(Application.Get());
  dialog.SetDefaultExt(FileExtension());
  dialog.SetInitialDir(LayoutFolder(FileName()));
  dialog.SetFileName(FileName());
  dialog.SetFilter(FileFilter());
  dialog.SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist});
  // Runs after the settings above, so the handler can change any of them before the dialog opens.
  if (OnDialogCreate) OnDialogCreate(this, &dialog);
  if (!dialog.Execute()) return false;
  // Only the name is taken over; the caller still has to load the layout.
  SetFileName(dialog.FileName());
  return true;
}

bool TppTemplate::ShowSaveFileDialog() {
  const String previous = FileName();
  TSaveDialog dialog(Application.Get());
  dialog.SetDefaultExt(FileExtension());
  dialog.SetFilter(FileFilter());
  dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist});
  dialog.SetInitialDir(LayoutFolder(FileName()));
  dialog.SetFileName(FileName());
  if (OnDialogCreate) OnDialogCreate(this, &dialog);
  // Repeats until the user picks a file that can be written or cancels.
  for (;;) {
    if (!dialog.Execute()) {
      // A read-only choice from an earlier round is already stored as the file name, so cancelling
      // has to put the first one back.
      SetFileName(previous);
      return false;
    }
    // Must come before the check, because IsReadOnly tests the file that FileName() names.
    SetFileName(dialog.FileName());
    if (!IsReadOnly()) return true;
    ppShowMessageDialog(String(), "File is read-only.", mtWarning, TMsgDlgButtons{mbOK});
  }
}

bool TppTemplate::ShowOpenDatabaseDialog() { return ShowDatabaseDialog(TppCustomTemplateDialog::kOpenMode); }
bool TppTemplate::ShowSaveDatabaseDialog() { return ShowDatabaseDialog(TppCustomTemplateDialog::kSaveMode); }

bool TppTemplate::ShowDatabaseDialog(Integer aMode) {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomTemplateDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomTemplateDialog*>(form.get());
  // A form of another class cannot be used here, and the caller sees the same false as after a
  // cancel.
  if (!dialog) return false;
  dialog->SetLanguageIndex(LanguageIndex());
  dialog->Mode = aMode;
  dialog->SetDataPipeline(DatabaseSettings()->DataPipeline());
  dialog->NameField = DatabaseSettings()->NameField();
  dialog->SetTemplateName(DatabaseSettings()->Name());
  if (OnDialogCreate) OnDialogCreate(this, dialog);
  if (dialog->ShowModal() != mrOk) return false;
  // Only the record name comes back from the dialog; pipeline and fields stay as they were set.
  DatabaseSettings()->SetName(dialog->GetTemplateName());
  return true;
}

void TppTemplate::New() {
  // The handler does all the work of starting a new layout; without one the call does nothing.
  if (OnNewLayout) OnNewLayout(this);
}
