// TppDesignerWindow: the report designer's main form. It shows one report (the Report) and one
// current report (the Report or a subreport's child report), hosts the registered page modules
// in front of its Design and Preview pages, keeps the report tabs and its caption in step with
// the report, previews the report on its Preview page and guards closing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignerEditCommands.h"
#include "report/designer/window/DesignerFileCommands.h"
#include "report/designer/window/DesignerMenuCommands.h"
#include "report/designer/window/DesignerToolWindows.h"
#include "report/designer/window/DesignerToolbarLink.h"
#include "report/designer/window/DesignerWorkspace.h"
#include "report/designer/wizards/Wizard.h"

class TEdit;
class TFont;
class TIcon;
class TMemoryStream;
class TPaintBox;
class TppCustomPreview;
class TppDocHistory;
class TppReport;
class TppRuler;
class TppViewer;
class TppWorkspace;

using TppComponentEvent = TMethodRef<void(TObject* Sender, TComponent* Component)>;
using TppGetDisplayFormatsEvent = TMethodRef<void(TObject* Sender, TStrings* DisplayFormats)>;
using TppTabChangeEvent = TMethodRef<void(TObject* Sender, const String& NewTab, bool& AllowChange)>;
using TppValidateComponentEvent = TMethodRef<void(TObject* Sender, TComponent* Component, bool& Valid)>;

KOVAR_ENUM_TYPE(TppRSLInterfaceOption, riDialog, riNotebookTab)
using TppRSLInterfaceOptions = TSet<TppRSLInterfaceOption>;
KOVAR_ENUM_TYPE(TppRSLOption, roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals,
                roEditGlobals)
using TppRSLOptions = TSet<TppRSLOption>;

// The window's state flags.
enum class TppDesignerState : unsigned {
  Modal,
  UndeleteAvailable,
  HandleDragStarted,
  Moving,
  BandResizing,
  RubberBand,
  RubberBandAdds,
  HandleSizing,
  DeletingForUndo,
  Undeleting,
  SelectingFromOutside,
  Destroying,
  Previewing,
  Generating,
  LayoutUpdate,
  RestoringSnapshot,
  SavingSnapshot,
};

// The Report's flag while it is previewed in the designer, and the one that makes it show its
// print dialog while the preview prints.
constexpr Word ppcfDesignerPreviewing = 2;
constexpr Word ppcfShowPrintDialog = 4;

class TppDesignerWindow : public TppComponentDesigner {
  KOVAR_CLASS(TppDesignerWindow, TppComponentDesigner)
  using OwnerType = TComponent;

  explicit TppDesignerWindow(TComponent* AOwner);
  ~TppDesignerWindow() override;

  // ---- the component designer's operations ----
  void DesignModulesChanged() override;
  // Stores the report, then binds it when it is nil or a TppReport.
  void SetReport(TppCustomReport* aReport) override;
  // The current report.
  TppCustomReport* GetReport() override { return currentReport_; }
  // Selects the report's tab.
  void UpdateReport(TppCustomReport* aReport) override;
  TStatusBar* GetStatusBar() override { return stbStatusBar; }
  // Marks the current report modified.
  void NotifyModified() override;
  void SetSelection(TppDesignerSelectionList* aSelection) override { (void)aSelection; }

  // ---- the window's parts, each a concern of its own ----
  TppDesignerWorkspace& Design() { return design_; }
  TppDesignerFileCommands& Files() { return files_; }
  TppDesignerMenuCommands& Menus() { return menus_; }
  TppDesignerToolWindows& ToolWindows() { return toolWindows_; }
  TppDesignerEditCommands& Edit() { return edit_; }

  // ---- report binding ----
  TppReport* Report() const { return report_; }
  TppCustomReport* CurrentReport() const { return currentReport_; }
  void SetCurrentReport(TppCustomReport* aReport);
  // The reports of the report tabs, left to right.
  TppCustomReport* TabReport(Integer aIndex) const;

  // ---- settings the designer component hands over ----
  bool ShowData() const { return showData_; }
  void SetShowData(bool value);
  bool TabsVisible() const { return tabsVisible_; }
  void SetTabsVisible(bool value);
  const String& BaseCaption() const { return baseCaption_; }
  // Stores the base caption and rebuilds the form's caption.
  void SetCaption(const String& aText);
  void UpdateCaption();
  TppRSLInterfaceOptions RSLInterface() const { return rslInterface_; }
  void SetRSLInterface(TppRSLInterfaceOptions value);
  TppRSLOptions RSLOptions() const { return rslOptions_; }
  void SetRSLOptions(TppRSLOptions value);
  // The report component classes the palettes offer (handed to the toolbars).
  void SetComponentClasses(TStrings* aClasses);
  TStrings* ComponentClasses() const { return componentClasses_.get(); }
  bool AllowDataSettingsChange = false;
  bool AllowSaveToFile = true;
  // Not owned: the designer component's object.
  TPersistent* DataSettings = nullptr;
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* value);
  bool Hosted() const { return hosted_; }
  bool FreeOnClose() const { return freeOnClose_; }

  bool HasState(TppDesignerState aState) const { return (state_ & Bit(aState)) != 0; }
  void AddState(TppDesignerState aState) { state_ |= Bit(aState); }
  void RemoveState(TppDesignerState aState) { state_ &= ~Bit(aState); }

  // ---- pages ----
  // Calls one operation on every page module in list order; only CloseQuery can answer false.
  bool NotifyModules(TppDesignPageMoment aMoment);
  TppDesignPages& Pages() { return *pages_; }
  // Changes the page as a click on its tab does: the page left and the page entered may refuse.
  void ActivatePage(TTabSheet* aSheet);
  // Whether a layout snapshot taken on entering the preview waits to be restored.
  bool HasSnapshot() const { return snapshot_ != nullptr; }
  TppViewer* Viewer() const { return viewer_; }
  TppCustomPreview* Preview() const { return preview_; }

  // ---- closing ----
  bool CanClose();
  void CloseDesigner();
  bool CloseQuery() override;

  // ---- preferences ----
  void LoadPreferences();
  void SavePreferences();
  // The grid display and spacing the workspace draws.
  void ApplyGridToWorkspace();

  // Opens the designer's help at the keyphrase (the contents for none) unless the help request
  // declines it.
  // Help files are not shipped: the request hands the file "DIrazade.hlp" and the keyphrase to the
  // window layer's help call, which has no viewer.
  void ShowHelp(const String& aKeyphrase);
  // F1's keyphrase: the class of the first selected component, else of the selected band,
  // followed by "_Object;"; empty with neither.
  String HelpKeyphrase() const;
  // What the last help request decided (the file is empty when no help was opened).
  String LastHelpFile;

  // The toolbars the window drives; none until a toolbar manager is installed.
  void SetToolbars(std::unique_ptr<IppDesignerToolbars> aToolbars);
  IppDesignerToolbars* Toolbars() const { return toolbars_.get(); }

  // A File menu item by its name ("mniFileNew" …), null when the menu has none.
  TMenuItem* MenuItemNamed(const String& aName) const;

  // The keys the form takes before its controls (DesignerWindowDialogs.cpp): F1 asks for help,
  // Delete deletes the selection for undelete, Shift or Ctrl with an arrow sizes or moves it; in
  // hosted mode Alt and a key open the window's own menu.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // Every text of the window in the Report's language: menus, pages, status, tabs, modules,
  // rulers and the preview (DesignerWindowDialogs.cpp).
  void LanguageChanged();

  // ---- the form's controls ----
  TPageControl* pgcDesigner = nullptr;
  TTabSheet* tshDesign = nullptr;
  TTabSheet* tshPreview = nullptr;
  TTabSet* tbsReport = nullptr;
  TPanel* pnlDesign = nullptr;
  TPanel* pnlHorizontalRuler = nullptr;
  TPanel* pnlVerticalRuler = nullptr;
  TScrollBox* sbxWorkspace = nullptr;
  TPaintBox* pbxBackground = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel4 = nullptr;
  TStatusBar* stbStatusBar = nullptr;
  TMainMenu* mnuMain = nullptr;
  TMenuItem* mniFile = nullptr;
  TMenuItem* mniEdit = nullptr;
  TMenuItem* mniView = nullptr;
  TMenuItem* mniReport = nullptr;
  TppWorkspace* Workspace() const { return workspace_; }
  TEdit* HiddenEdit() const { return hiddenEdit_; }
  TppRuler* HorizontalRuler() const { return horizontalRuler_; }
  TppDocHistory* DocHistory() const { return docHistory_.get(); }
  TFont* DefaultFont() const { return defaultFont_.get(); }

  // ---- events ----
  TNotifyEvent OnAssignField;
  TppComponentEvent OnCreateComponent;
  TppCreateReportEvent OnCreateReport;
  TNotifyEvent OnCustomOpenDoc;
  TNotifyEvent OnCustomSaveDoc;
  TppComponentEvent OnDestroyComponent;
  TppGetDataNamesEvent OnGetDataNames;
  TppGetDisplayFormatsEvent OnGetDisplayFormats;
  TppGetFieldsEvent OnGetFields;
  TNotifyEvent OnReportSelected;
  TppTabChangeEvent OnTabChange;
  TNotifyEvent OnTabChanged;
  TppValidateComponentEvent OnValidateComponent;
  // Callbacks of the designer component and the code page.
  TNotifyEvent OnWindowDestroyed;
  TNotifyEvent OnReportDestroyed;
  TNotifyEvent OnScriptingOptionsChanged;

  // The alignment new text components get.
  TAlignment DefaultAlignment = taLeftJustify;

  // Grid settings (read from the preferences).
  bool DisplayGrid = false;
  bool SnapToGrid = false;
  Integer XGridSpace = 8;
  Integer YGridSpace = 8;

 protected:
  void WndProc(TMessage& Message) override;
  void Activate() override;
  void Deactivate() override;
  void VisibleChanging() override;
  void BoundsChanged() override;

 private:
  static unsigned Bit(TppDesignerState aState) { return 1u << static_cast<unsigned>(aState); }
  // The constructor's steps, in its order.
  void HookApplicationKeys();
  void CreateOwnState();
  void BuildControls();
  void CreatePreview();
  void CreateWorkspace();
  void CreateHorizontalRuler();
  void CreateDefaultFont();
  void TakeTabStopsOffPages();
  void CreateDocksAndToolbars();
  void CreateDocHistory();
  void CreatePagesAndLoadPreferences();
  void StartOnDesignPage();
  void SizeStatusPanels();
  bool HookMessage(TMessage& Message);

  // Report tabs.
  void AttachReports();
  void RebuildReportTabs();
  void RemoveReportTab(TppCustomReport* aReport);
  void UpdateReportTabCaption(TppCustomReport* aReport);
  void SelectReportTab(TppCustomReport* aReport);
  void ReportTabChange(TObject* Sender);
  static String TabCaptionOf(TppCustomReport* aReport);
  void UpdateViewer();
  // The report outline and the data tree show the current report.
  void ShowReportInToolWindows();

  // Pages.
  void PageChanging(TObject* Sender, bool& AllowChange);
  void PageChange(TObject* Sender);
  // Entering (true) or leaving a page; false when refused.
  bool ChangePage(TTabSheet* aSheet, bool aEntering);
  void EnterDesignPage();
  void LeaveDesignPage();
  bool EnterPreviewPage();
  void LeavePreviewPage();
  bool AllowLeavingActivePage();
  void SaveSnapshot();
  void RestoreSnapshot();
  void SetPreviewMenusEnabled(bool aEnabled);
  void PreviewBeforePrint(TObject* Sender);
  void PreviewAfterPrint(TObject* Sender);

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Report messages (DesignerMessages.cpp) and toolbar wiring.
  friend struct TppDesignerMessageTable;
  // A subreport pasted or undeleted is attached and gets its tab.
  friend class TppDesignerEditCommands;
  Integer bindingReport_ = 0;

  unsigned state_ = 0;
  bool hosted_ = false;
  bool freeOnClose_ = true;
  // Placed before any window told the window manager's frame: fitted again once the frame is
  // known, so that a window as large as the screen keeps its status bar on it.
  bool refitWhenFramed_ = false;
  void RefitOnceFramed();
  bool showData_ = true;
  bool tabsVisible_ = true;
  bool snapshotModified_ = false;
  Integer layoutRestoring_ = 0;
  String baseCaption_ = "DozudoDeduzuv";
  TppReport* report_ = nullptr;
  TppCustomReport* currentReport_ = nullptr;
  TTabSheet* lastAllowedPage_ = nullptr;
  TppRSLInterfaceOptions rslInterface_{riDialog, riNotebookTab};
  TppRSLOptions rslOptions_{roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};
  TWindowHookId hookId_ = 0;
  bool hooked_ = false;
  std::unique_ptr<TMemoryStream> snapshot_;
  std::unique_ptr<TStringList> componentClasses_;
  std::unique_ptr<TStringList> fieldNames_;
  std::unique_ptr<TIcon> icon_;
  std::unique_ptr<TFont> defaultFont_;
  std::unique_ptr<TppDocHistory> docHistory_;
  std::unique_ptr<TppDesignPages> pages_;
  std::unique_ptr<IppDesignerToolbars> toolbars_;
  TppCustomPreview* preview_ = nullptr;
  TppViewer* viewer_ = nullptr;
  TppRuler* horizontalRuler_ = nullptr;
  TppWorkspace* workspace_ = nullptr;
  TEdit* hiddenEdit_ = nullptr;

  TppDesignerWorkspace design_{*this};
  TppDesignerFileCommands files_{*this};
  TppDesignerMenuCommands menus_{*this};
  TppDesignerToolWindows toolWindows_{*this};
  TppDesignerEditCommands edit_{*this};
};
