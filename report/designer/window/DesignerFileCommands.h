// TppDesignerFileCommands: the designer window's file handling, the File menu's commands and the
// standard toolbar's file buttons. Layouts are saved and loaded through the report's template,
// the window's custom open and save events standing in for it when assigned.
#pragma once

#include "platform/runtime/ObjectBase.h"
#include "report/designer/wizards/Wizard.h"

class TppCustomReport;
class TppDesignerWindow;

// One per window, owned by it; the window outlives it.
class TppDesignerFileCommands : public TObject {
 public:
  explicit TppDesignerFileCommands(TppDesignerWindow& aWindow) : window_(aWindow) {}
  TppDesignerFileCommands(const TppDesignerFileCommands&) = delete;
  TppDesignerFileCommands& operator=(const TppDesignerFileCommands&) = delete;

  // ---- the File menu ----
  void mniFileClick(TObject* Sender);
  void FileNewClick(TObject* Sender);
  void FileNewReportClick(TObject* Sender);
  void FileOpenClick(TObject* Sender);
  void FileLoadSubreportClick(TObject* Sender);
  void FileCloseClick(TObject* Sender);
  // Save turns into Save As for a name holding "New Report" or a read-only file (warning 51);
  // Save To File writes the Report in text form; Load From File, Save To File and a history
  // click put the template's storage kind, offset, file name and name back through a scope
  // guard, also when the load raises, so a damaged file leaves the old layout and the old name.
  void FileSaveClick(TObject* Sender);
  void FileSaveAsClick(TObject* Sender);
  void FileSaveSubreportClick(TObject* Sender);
  void mniFileLoadFromFileClick(TObject* Sender);
  void mniFileLoadSubreportFromFileClick(TObject* Sender);
  void mniFileSaveToFileClick(TObject* Sender);
  void mniFileSaveSubReportToFileClick(TObject* Sender);
  void FilePrintClick(TObject* Sender);

  // ---- layouts; false when the user stopped ----
  // Warnings 687 and 686: false when the current report's layout may not be replaced.
  bool CanReplaceLayout();
  // The layout's name in the save question.
  String LayoutTitle(TppCustomReport* aReport);
  // Asks to save a modified layout; false for Cancel, and for Yes when the save failed, whose
  // error it shows.
  // aDeclined, when given, is set when the user answered No.
  bool SavePrompt(TppCustomReport* aReport, bool* aDeclined = nullptr);
  bool SaveReport(TppCustomReport* aReport);
  bool SaveReportAs(TppCustomReport* aReport);
  void StoreReport(TppCustomReport* aReport);
  void LoadReport(TppCustomReport* aReport);
  void OpenReport(TppCustomReport* aReport);
  void LoadFromFile(TppCustomReport* aReport);
  void SaveToFile(TppCustomReport* aReport);
  // Runs the wizard on the selected tab's report, answering its questions from the pipelines
  // the report reaches (`TppDataPipelineList`), each name listed with its pipeline.
  void RunWizard(TppWizardClass aWizardClass);
  // A document history entry's click: loads the layout it names.
  void HistoryItemClick(TObject* Sender);

 private:
  void AddToHistory(TppCustomReport* aReport);

  TppDesignerWindow& window_;
};
