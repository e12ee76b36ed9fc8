// TraCodeManager: the designer window's "Calc" page, registered by the designer library at
// start-up and ordered before Design and Preview (PageOrder 2). It builds nothing until first
// entered: then the code explorer above the code editor, the report tabs below (shown only with
// subreports) and the toolbox panel on the right; while it is active its own main menu
// (TraCodeManagerMenu) stands in for the window's. It loads the program of the explorer's
// selection into the editor, creates and deletes programs for it, imports and exports a report's
// code as a ".ctm" file and keeps its layout in the "CodeManager" settings. It owns no code
// module: it attaches to the shown report's, making one when there is none (which modules it frees
// on leaving: README.md, "The code page"). The toolbox is no part of the page: a
// TraCodeToolboxSlot, made by the factory installed with SetToolboxFactory.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/ListView.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/base/DesignerInterfaces.h"

class TListItem;
class TPageControl;
class TTabSet;
class TTreeNode;
class TppCustomReport;
class TppDesignerWindow;
class TppReportModule;
class TraCodeEditor;
class TraCodeExplorer;
class TraCodeManager;
class TraCodeManagerMenu;
class TraCodeModule;
class TraProgram;
class TraProgramPopupMenu;

// What the page asks of the code toolbox that sits in its ToolboxPanel. The page makes it
// through the factory installed with TraCodeManager::SetToolboxFactory; without one the panel
// stays empty and nothing is dropped into the editor.
class TraCodeToolboxSlot {
 public:
  virtual ~TraCodeToolboxSlot() = default;
  virtual void SetReport(TppCustomReport* aReport) = 0;
  virtual void LanguageChanged(Integer aLanguageIndex) = 0;
  // The toolbox explorer's view states, kept in the page's slot 0 like the code explorer's.
  virtual void SaveStates(int aSlot) = 0;
  virtual void RestoreStates(int aSlot) = 0;
  // Height of the toolbox explorer's tree panel ("ToolboxTreeHeight").
  virtual Integer TreeHeight() const = 0;
  virtual void SetTreeHeight(Integer aHeight) = 0;
  // The text a drag from one of the toolbox's lists drops; false for any other source.
  virtual bool CreateDragText(TObject* aSource, String& aText) = 0;
};

// Called once as the page is built, with the page and the panel the toolbox fills; its help
// event goes to the page's DoHelp.
using TraCodeToolboxFactory = std::function<std::unique_ptr<TraCodeToolboxSlot>(TraCodeManager*, TPanel*)>;

class TraCodeManager : public TppDesignModule {
  KOVAR_CLASS(TraCodeManager, TppDesignModule)

  TraCodeManager(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner);
  ~TraCodeManager() override;

  // ---- page-module operations ----
  void SetReport(TppCustomReport* aReport) override;
  void LanguageChanged(Integer aLanguageIndex) override;
  // Entering the page while it is inactive, leaving it while active; never refuses.
  void Activate(bool& aAllow) override;
  void LoadPreferences() override;
  void SavePreferences() override;
  void CloseQuery(bool& aCanClose) override;

  // ---- own operations ----
  void ApplyRSLSettings();
  void ShowReport(TppCustomReport* aReport);
  void AttachCodeModule(TraCodeModule* aModule);
  void CommitEditor();
  void LoadSelectedProgram();
  // Kinds as the explorer's list items: 0 handler, 1 procedure, 2 function, 3 var section,
  // 4 const section, 5 GlobalOnCreate, 6 GlobalOnDestroy.
  void CreateProgram(Byte aKind);
  void DeleteProgram(TraProgram* aProgram);
  void RebuildReportTabs();
  void SelectReportTab(TppCustomReport* aReport);
  void ImportCode();
  void ExportCode();
  String DefaultCodeDocumentName();
  void SetToolboxVisible(bool aVisible);
  bool ToolboxVisible() const;
  // The help contents of the File menu's Help Topics.
  void ShowHelpContents();

  // ---- what the page holds ----
  bool Built() const { return explorer_ != nullptr; }
  TraCodeExplorer* Explorer() const { return explorer_.get(); }
  TraCodeEditor* Editor() const { return editor_; }
  TraCodeManagerMenu* Menu() const { return menu_; }
  TraProgramPopupMenu* ProgramMenu() const { return programMenu_; }
  TppCustomReport* MainReport() const { return mainReport_; }
  TppCustomReport* CodeReport() const { return report_; }
  TraCodeModule* CodeModule() const { return codeModule_; }
  TListItem* CurrentItem() const { return currentItem_; }
  bool ListChangeEnabled() const { return listChangeEnabled_; }
  bool CompileOnLoad() const { return compileOnLoad_; }
  TClass CalcDialogClass() const { return calcDialogClass_; }
  TPanel* ExplorerPanel() const { return explorerPanel_; }
  TPanel* EditorPanel() const { return editorPanel_; }
  TPanel* ToolboxPanel() const { return toolboxPanel_; }
  TSplitter* EditorSplitter() const { return editorSplitter_; }
  TSplitter* ToolboxSplitter() const { return toolboxSplitter_; }
  TTabSet* ReportTabs() const { return reportTabs_; }
  TraCodeToolboxSlot* Toolbox() const { return toolbox_.get(); }
  TppDesignerWindow* Window() const;

  // The toolbox every page built from now on gets; an empty function for none.
  static void SetToolboxFactory(TraCodeToolboxFactory aFactory);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void BuildControls();
  void ActivatePage();
  void DeactivatePage();
  void FreeEmptyModule();
  // Leaves the controls' events pointing nowhere before the page goes.
  void UnwireControls();
  bool SelectionReadOnly();
  void ClearStatusPanel();
  void SetStatusPanel(const String& aText);

  // Event handlers.
  void ListChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void ListBeforeRebuild(TObject* Sender);
  void ListAfterRebuild(TObject* Sender);
  void ExplorerStatusMessage(TObject* Sender, const String& aMessage);
  void ExplorerRenaming(TObject* Sender);
  void ExplorerRenamed(TObject* Sender);
  void ExplorerTreeChange(TObject* Sender, TTreeNode* aNode);
  void ExplorerHelp(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp);
  void EditorCreateProgram(TObject* Sender);
  void EditorChange(TObject* Sender);
  void EditorCompiled(TObject* Sender, TraProgram* aProgram);
  void EditorDeleteProgram(TObject* Sender, TraProgram* aProgram);
  void EditorSaved(TObject* Sender);
  void EditorGoToProgram(TObject* Sender, TraProgram* aProgram);
  void EditorCaretMoved(TObject* Sender);
  void EditorDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void EditorDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  void ReportTabChanging(TObject* Sender, Integer NewTab, bool& AllowChange);
  void ModuleLanguageChanged(TppReportModule* aModule);
  void ScriptingOptionsChanged(TObject* Sender);

  std::unique_ptr<TraCodeExplorer> explorer_;
  TraCodeEditor* editor_ = nullptr;  // the controls belong to the tab sheet
  bool compileOnLoad_ = true;
  TppCustomReport* mainReport_ = nullptr;
  TppCustomReport* report_ = nullptr;
  TraCodeModule* codeModule_ = nullptr;
  TSplitter* editorSplitter_ = nullptr;
  TListItem* currentItem_ = nullptr;
  bool listChangeEnabled_ = true;
  TTabSet* reportTabs_ = nullptr;
  TPanel* explorerPanel_ = nullptr;
  TraCodeManagerMenu* menu_ = nullptr;
  TClass calcDialogClass_ = nullptr;
  TPanel* toolboxPanel_ = nullptr;
  TSplitter* toolboxSplitter_ = nullptr;
  std::unique_ptr<TraCodeToolboxSlot> toolbox_;
  TPanel* editorPanel_ = nullptr;
  TraProgramPopupMenu* programMenu_ = nullptr;
  bool restoreExplorerState_ = false;
  bool changingPage_ = false;
  bool controlsGone_ = false;
  TNotifyEvent explorerAfterRebuild_;
  // Modules ShowReport made for reports that had none: leaving the page frees them quietly.
  std::vector<TraCodeModule*> madeModules_;
};
