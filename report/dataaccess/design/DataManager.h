// TdaDataManager: the designer window's "Data" page (the file commands in DataManagerFiles.cpp).
// Every data view of the report's data module is a TdaDataViewToolWin on a scrolling workspace; the
// page's own File menu makes new views, changes the data settings and imports, merges and exports
// data modules. The page owns its window list, its data wizard manager (whose data settings are the
// page's working copy) and a communicator that forgets the data module when the module goes; the
// workspace, menu and paint box, made at the first activation on the page's tab sheet, are the tab
// sheet's, and the workspace owns the windows (forms standing inside it as child windows). The
// start-up routine registers the page for the designer window.
#pragma once

#include <memory>

#include "report/dataaccess/DataAccessTypes.h"
#include "report/dataaccess/design/DataViewWindowList.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/foundation/ReportTypes.h"

class TMainMenu;
class TMenuItem;
class TPaintBox;
class TppCommunicator;
class TppDataSettings;
class TppDesignerWindow;
class TppRelative;
class TppReportModule;
class TdaCustomDataView;
class TdaDataModule;
class TdaDataWizardManager;
class TdaLinkManager;
class TdaScrollBox;

class TdaDataManager : public TppDesignModule {
  KOVAR_CLASS(TdaDataManager, TppDesignModule)

  TdaDataManager(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner);
  ~TdaDataManager() override;

  // ---- the page module's operations ----
  // Ignored for anything but nil or a report.
  void SetReport(TppCustomReport* aReport) override;
  // The tab caption, the menu (as when it was built), the windows.
  void LanguageChanged(Integer aLanguageIndex) override;
  // Entering when the page is not active yet, leaving when it is; never refuses.
  void Activate(bool& aAllow) override;
  void BeforeTemplateLoad() override;
  void AfterTemplateLoad() override;
  void LoadPreferences() override;
  void SavePreferences() override;
  void BeforeTemplateSave() override;

  // ---- the data module and its windows ----
  TdaDataModule* DataModule() const { return dataModule_; }
  void AssignReport(TppCustomReport* aReport);
  void SetDataModule(TdaDataModule* aModule);
  // The report's data module; one is made for a report without (nil without a report).
  TdaDataModule* GetReportDataModule();
  void InitializeDataViewWindows();
  void CreateMissingWindows();
  void UpdateDataViewTools();
  void FreeDataViewWindows();
  void FreeDataViewWindow(TdaDataView* aView);
  TdaDataViewToolWin* GetWindowForDataView(TdaDataView* aView) const { return windows_.FindWindow(aView); }
  const TppDataViewWindowList& Windows() const { return windows_; }

  // ---- the commands ----
  void NewDataView();
  void ImportDataModule(TppSaveToType aSaveTo);
  void MergeDataModule(TppSaveToType aSaveTo);
  void ExportDataModule(TppSaveToType aSaveTo);
  void ShowDataSettingsDialog();
  void ShowMetaDataDialog();
  // The extension is cut at the first "." of the file's own name, not of the whole path, so a
  // report in a folder whose name holds a dot proposes its own name.
  String GetDefaultExportName() const;
  TppSaveToType GetSaveTo() const;
  void ShowReadyStatus();

  // ---- what the page shows and works with ----
  // The report shown in the designer's workspace, read at each activation.
  TppCustomReport* CurrentReport() const { return currentReport_; }
  TdaScrollBox* Workspace() const { return scrollBox_; }
  TPaintBox* PaintBox() const { return paintBox_; }
  TMainMenu* MainMenu() const { return mainMenu_; }
  TMenuItem* FileMenu() const { return fileMenu_; }
  // The File menu's command of the tag (TdaFileCommand), null before the menu is built.
  TMenuItem* FileCommand(int aTag) const;
  TdaDataWizardManager* DataWizardManager() const { return wizardManager_.get(); }
  TdaLinkManager* LinkManager() const { return linkManager_.get(); }
  // The working copy of the data settings.
  TppDataSettings* DataSettings() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TppDesignerWindow* DesignerWindow() const;
  void HookDesignerSettings();
  void UnhookDesignerSettings();
  TppDataSettings* DesignerDataSettings() const;
  void CreateControls();
  void CreateMenu();
  // Makes a data module for a report without one. The designer's data settings are copied to the
  // page's working copy on entering in the end-user designer and back on leaving when they differ;
  // their change event is hooked while the page lives, and dropped when the component owning them
  // goes.
  void EnterPage();
  // An empty module is freed, and the report marked modified.
  void LeavePage();
  void ShowWindows();
  void HideWindows();
  void RefreshChangedDataViews();
  TdaDataViewToolWin* CreateDataViewWindow(TdaCustomDataView* aView);
  void PlaceDataViewWindow(TdaDataViewToolWin* aWindow);
  // The six events of the window that the link manager answers.
  void HookLinkEvents(TdaDataViewToolWin* aWindow);
  TppDatabaseType GetSessionDatabaseType() const;
  void MarkModuleModified();

  // Handlers.
  void FileMenuClickEvent(TObject* Sender);
  void FileCommandClickEvent(TObject* Sender);
  void WorkspaceMouseDownEvent(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void DataSettingsChangeEvent(TObject* Sender);
  void DataModuleNotify(TObject* Sender, TppCommunicator* aCommunicator, Byte aOperation);
  void DataViewRemovingEvent(TppRelative* aChild);
  void ModuleLanguageEvent(TppReportModule* aModule);
  void ToolClickEvent(TdaDataViewToolWin* aWindow);
  void DeleteDataViewEvent(TdaDataViewToolWin* aWindow);

  TppCustomReport* currentReport_ = nullptr;
  TdaDataModule* dataModule_ = nullptr;
  // The module made for this visit of the page, because the report had none: the layout never
  // held it, so its going on leaving (unused) changes nothing that is saved.
  TdaDataModule* moduleMadeOnEntry_ = nullptr;
  TppDataViewWindowList windows_;
  TppComponentDesigner* designer_ = nullptr;
  TMainMenu* mainMenu_ = nullptr;  // owned by the tab sheet
  TMenuItem* fileMenu_ = nullptr;
  TPaintBox* paintBox_ = nullptr;
  std::unique_ptr<TppCommunicator> moduleLink_;
  std::unique_ptr<TdaDataWizardManager> wizardManager_;
  std::unique_ptr<TdaLinkManager> linkManager_;
  TdaScrollBox* scrollBox_ = nullptr;  // owned by the tab sheet
  // The designer's settings whose change event runs DataSettingsChangeEvent, and the component
  // that owns them, whose free notice drops the hook.
  TppDataSettings* hookedSettings_ = nullptr;
  TComponent* hookedSettingsOwner_ = nullptr;
  // The window whose delete command runs: freed only after the command has returned.
  TdaDataViewToolWin* deletingWindow_ = nullptr;
};
