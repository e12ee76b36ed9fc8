// Layout templates: a template saves and loads the layout of its owner (a report or a report
// module) as one component stream, to and from a file, a database row reached through a data
// pipeline, or any stream, binary or text, behind an optional container of Offset bytes. A report's
// own template (`report/engine/ReportTemplate.h`) reads into a fresh report and keeps the old
// layout unless the whole read succeeded.
#pragma once

#include <functional>
#include <memory>

#include "platform/components/Component.h"
#include "platform/runtime/Streams.h"
#include "report/foundation/ReportTypes.h"

class TReader;
class TppDataPipeline;


// Where a template lives in a table: the row whose NameField holds Name, in TemplateField.
class TppTemplateDBSettings : public TPersistent {
  KOVAR_CLASS(TppTemplateDBSettings, TPersistent)

  TppTemplateDBSettings() = default;

  TppDataPipeline* DataPipeline() const { return dataPipeline_; }
  // The change handler sees the new pipeline before it is stored.
  void SetDataPipeline(TppDataPipeline* value);
  const String& Name() const { return name_; }
  void SetName(const String& value);
  const String& NameField() const { return nameField_; }
  void SetNameField(const String& value) { nameField_ = value; }
  const String& TemplateField() const { return templateField_; }
  void SetTemplateField(const String& value) { templateField_ = value; }
  void Assign(TPersistent* Source) override;

  std::function<void()> OnNameChange;
  std::function<void(TppDataPipeline* aNew)> OnPipelineChange;

  static void Publish(TPublisher<TppTemplateDBSettings>& p);

 private:
  TppDataPipeline* dataPipeline_ = nullptr;
  String name_;
  String nameField_;
  String templateField_;
};

class TppCustomTemplate : public TPersistent {
  KOVAR_CLASS(TppCustomTemplate, TPersistent)

  explicit TppCustomTemplate(TComponent* aOwner);
  ~TppCustomTemplate() override;

  TComponent* Owner() const { return owner_; }
  TppTemplateDBSettings* DatabaseSettings() const { return databaseSettings_.get(); }
  void SetDatabaseSettings(TppTemplateDBSettings* value) { databaseSettings_->Assign(value); }
  const String& FileName() const { return fileName_; }
  virtual void SetFileName(const String& value) { fileName_ = value; }
  Integer Offset() const { return offset_; }
  void SetOffset(Integer value) { offset_ = value; }
  TppFormatType Format() const { return format_; }
  void SetFormat(TppFormatType value) { format_ = value; }
  TppSaveToType SaveTo() const { return saveTo_; }
  void SetSaveTo(TppSaveToType value) { saveTo_ = value; }
  bool ShowBusyCursor() const { return showBusyCursor_; }
  void SetShowBusyCursor(bool value) { showBusyCursor_ = value; }

  // FileName for files, the row's name for the database.
  String GetDescription() const { return saveTo_ == stFile ? fileName_ : databaseSettings_->Name(); }
  void SetDescription(const String& value);
  // A pipeline and both field names.
  virtual bool IsValidDatabaseSettings();
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TppCustomTemplate>& p);

 private:
  void SetFileNameProperty(const String& value) { SetFileName(value); }

  TComponent* owner_;
  std::unique_ptr<TppTemplateDBSettings> databaseSettings_;
  String fileName_;
  Integer offset_ = 0;
  TppFormatType format_ = ftBinary;
  TppSaveToType saveTo_ = stFile;
  bool showBusyCursor_ = true;
};

class TppTemplate : public TppCustomTemplate {
  KOVAR_CLASS(TppTemplate, TppCustomTemplate)

  explicit TppTemplate(TComponent* aOwner);
  ~TppTemplate() override;

  // The component that owns what is read and that references are relative to: by default
  // the owner's owner.
  virtual TComponent* Root() const { return Owner() ? Owner()->Owner() : nullptr; }
  const String& FileExtension() const { return fileExtension_; }
  void SetFileExtension(const String& value) { fileExtension_ = value; }
  const String& FileFilter() const { return fileFilter_; }
  void SetFileFilter(const String& value) { fileFilter_ = value; }
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  void SetFileName(const String& value) override;

  void Load();
  // Only after the file's first bytes show a layout (the signature at the offset, at 0 or at the
  // stored position), so a file that is no layout is refused, with its name, without being read.
  void LoadFromFile();
  void LoadFromDatabase();
  // Found at the offset, at 0 or at the 32-bit position stored at 0, and read with the component
  // reader's `ReadComponents` (`platform/components/Reader.h`, which holds the global name-space
  // lock) into the root. Names the read changes (clashing names, or names the set-name hook
  // changes) are followed by the layout's references; the reader's `OnReferenceName` hook sees
  // every reference name.
  virtual void LoadFromStream(TStream& aStream);
  void Save();
  // Written beside the target and renamed over it, so a failed save leaves the old file; only a
  // save that succeeded clears the report's modified mark.
  void SaveToFile();
  void SaveToDatabase();
  // The owner as one component (signature, the component, one end-of-list byte) relative to its
  // root, after skipping `Offset` bytes of a container, in binary or text form.
  void SaveToStream(TStream& aStream);
  virtual void New();

  // True when the user accepted. File dialogs when SaveTo is stFile, else the registered
  // template dialog over the database settings' pipeline.
  // The dialogs are the forms registered for `TppCustomTemplateDialog` and
  // `TppCustomTemplateErrorDialog` (`report/foundation/Forms.h`), reached only through those
  // abstract classes; the error dialog is offered only to a load on the GUI thread (a background
  // job's load raises), whether or not another thread ever ran. The concrete ones
  // (`report/engine/TemplateDialogs.h`) live in the engine because the first reads the layout table
  // through a data pipeline, and register with the standard components, as do the templates' script
  // descriptions (`report/engine/TemplateRtti.h`).
  bool ShowOpenDialog();
  bool ShowSaveDialog();
  bool ShowOpenFileDialog();
  // A read-only file chosen is refused with a warning and the dialog opens again; Cancel
  // puts the previous FileName back.
  bool ShowSaveFileDialog();
  bool ShowOpenDatabaseDialog();
  bool ShowSaveDatabaseDialog();

  // The file exists and is read-only.
  virtual bool IsReadOnly();
  bool IsValidDatabaseSettings() override;

  // Finds the layout at the stream's position + Offset, at 0, or at the 32-bit position stored
  // at 0 (Offset follows what was found) and sets Format; the stream's position is kept.
  // EInvalidTemplateError "Invalid Template Format" when there is none.
  void FindLayoutOffset(TStream& aStream);
  TppFormatType DetectFormat(TStream& aStream);

  void AssignWithEvents(TPersistent* Source);
  // As AssignWithEvents, keeping the own file and row names.
  void AssignSettings(TPersistent* Source);

  std::function<void(TppTemplate* Sender, TObject* aDialog)> OnDialogCreate;
  std::function<void(TppTemplate* Sender, TStream& aStream)> OnLoadBegin;
  std::function<void(TComponent* Sender)> OnLoadFinish;
  std::function<bool(TppTemplate* Sender, const String& aName)> OnRecordLocate;
  std::function<void(TppTemplate* Sender)> OnNewLayout;
  std::function<void(TComponent* Sender)> OnSaveBegin;
  std::function<void(TppTemplate* Sender, TStream& aStream)> OnSaveFinish;

  // Writes the container skip and the layout into the target at its position.
  void WriteLayout(TStream& aTarget);

 protected:
  virtual void StreamLoaded(TStream& aStream) { (void)aStream; }
  virtual void ComponentRead(TComponent* aComponent) { (void)aComponent; }
  virtual void SetCurrentComponent(TReader& aReader, TComponent* aComponent, String& aName);
  virtual void ReaderFindMethod(TReader& aReader, const String& aMethodName, TMethod& aMethod);
  // Asks the user through the registered template error dialog; unhandled without one.
  virtual void ReaderError(TReader& aReader, const String& aMessage, bool& aHandled);
  // The error hook for problems found in what was read: true when the load may go on. Only
  // where the hook is installed (InstallErrorHook); elsewhere the load stops.
  bool ContinueAfterLoadError(const String& aMessage);
  virtual void ReaderReferenceName(TReader& aReader, String& aName) { (void)aReader; (void)aName; }
  // False: nothing is read.
  virtual bool SaveState();
  virtual void RestoreState(bool aSuccess);
  virtual void BeforeTextConversion() {}
  virtual bool BeforeSave() { return true; }
  virtual void AfterSave(bool aSuccess) { (void)aSuccess; }
  virtual void NameChanged() {}
  virtual void PipelineChanged(TppDataPipeline* aNew) { (void)aNew; }
  // Whether the error hook is installed: on the GUI thread.
  virtual bool InstallErrorHook();
  bool LocateRecord();
  TComponent* CurrentComponent() const { return currentComponent_; }
  bool IgnoreAll() const { return ignoreAll_; }
  void SetIgnoreAll(bool value) { ignoreAll_ = value; }

 private:
  // The template error dialog's answer: true to ignore the error (or all of them).
  bool ConfirmLoadError(const String& aMessage);
  void LoadFrom(TppSaveToType aKind);
  void SaveInto(TppSaveToType aKind);
  bool IsLayoutAt(TStream& aStream, Int64 aPosition, TppFormatType& aFormat);
  bool ShowDatabaseDialog(Integer aMode);

  String fileExtension_;
  String fileFilter_;
  Integer languageIndex_ = 0;
  TComponent* currentComponent_ = nullptr;
  bool ignoreAll_ = false;
  std::unique_ptr<TppCustomTemplate> savedSettings_;
};
