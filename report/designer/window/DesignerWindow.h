// TppDesignerWindow: the report designer's main form. It shows one report (the Report) and one
// current report (the Report or a subreport's child report), hosts the registered page modules
// in front of its Design and Preview pages, keeps the report tabs and its caption in step with
// the report, previews the report on its Preview page and guards closing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "report/designer/window/DesignGeometry.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignerEditCommands.h"
#include "report/designer/window/DesignerFileCommands.h"
#include "report/designer/window/DesignerMenuCommands.h"
#include "report/designer/window/DesignerToolWindows.h"
#include "report/designer/window/DesignerToolbarLink.h"
#include "report/designer/wizards/Wizard.h"

class TEdit;
class TFont;
class TIcon;
class TMemoryStream;
class TPaintBox;
class TppBand;
class TppBoundsRect;
class TppComponent;
class TppCustomPreview;
class TppCustomFormatToolbar;
class TppCustomRegion;
class TppDesignBand;
class TppPrintable;
class TppSelectionObject;
class TppSizingHandles;
class TppDocHistory;
class TppEditToolbar;
class TppReport;
class TppRuler;
class TppToolbarButton97;
class TppToolbarManager;
class TppViewer;
class TppWorkspace;
class TShape;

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

  // ---- selection commands (SelectionCommands.cpp) ----
  // Align kinds 0-5 and 8-9, space kinds 6-7 (the Align toolbar's Tags), size kinds 0-3, nudge
  // kinds 0-3 (up, down, left, right by one pixel).
  void AlignSelection(Integer aKind);
  void SpaceSelection(Integer aKind);
  void SizeSelection(Integer aKind);
  void NudgeSelection(Integer aKind);
  // A File menu item by its name ("mniFileNew" …), null when the menu has none.
  TMenuItem* MenuItemNamed(const String& aName) const;

  // ---- the design workspace (DesignerWindowWorkspace.cpp) ----
  // The current report's bands stacked with their dividers; the bottom limit and the
  // workspace's height follow.
  void LayoutBands();
  // The current report's bands as heights and tops.
  TppBandStack BandStack() const;
  TppBand* BandAt(Integer y) const;
  TppBand* BandForRect(const TRect& aRect) const;
  // The last region of the band whose control holds the point (edges included).
  TppCustomRegion* RegionAt(TppBand* aBand, TPoint aPoint) const;
  // The last divider's top: nothing is moved below it.
  Integer BottomLimit() const { return bottomLimit_; }
  // The band's vertical ruler, null when it has none.
  TppRuler* BandRuler(TppBand* aBand) const;
  // The panel and ruler of a band, and the control of a component, made when the report asks.
  void CreateBandPanel(TppBand* aBand);
  // The report asks by its messages (1137, 1136): a `TppDesignBand` and a vertical `TppRuler` per
  // band (the window owns the rulers and lets one go when its band is freed or removed), a
  // `TppDesignControl` per component.
  void CreateComponentControl(TppPrintable* aComponent);
  // The workspace as wide as the printable page; with several columns the column bands and
  // the indicator of the first column.
  void UpdateWorkspaceWidth();
  void WorkspaceResize(TObject* Sender);
  // The status bar's selection and bounds texts.
  void UpdateStatus();

  // ---- selection (DesignerWindowSelection.cpp) ----
  void ClearSelection(bool aNotify);
  // Selection objects belong to the window, one per selected component, which the window watches so
  // a freed component leaves the selection; the one set of `TppSizingHandles` goes to the only
  // selected component.
  void AddToSelection(TppComponent* aComponent);
  void RemoveFromSelection(TppComponent* aComponent);
  bool IsSelected(TppComponent* aComponent) const;
  // The combined rectangle of the selection and its OR-ed option bits.
  void UpdateSelectionRect();
  void PublishSelection();
  void BeginRefresh() { ++refreshCount_; }
  void EndRefresh();
  // From outside: the components of the list that lie in the current report's bands.
  void SelectComponents(TppDesignerSelectionList* aList);
  const std::vector<TppComponent*>& Selection() const { return selection_; }
  TppComponent* PrimaryComponent() const { return primary_; }
  TppBand* SelectedBand() const { return selectedBand_; }
  TppBoundsRect* SelectionRect() const { return selectionRect_; }
  TppSizingHandles* SizingHandles() const { return sizingHandles_; }
  TppSelectionObject* SelectionObjectOf(TppComponent* aComponent) const;
  // A node of the report tree was clicked: a component, a band or a report.
  void ReportTreeObjectClick(TObject* aObject);
  // A component of the pressed palette button's class at a workspace point; null when none
  // was made or it was refused.
  TppComponent* CreateComponentAt(Integer x, Integer y);
  // Offers components the designer has just made to the host: its create event, then its
  // validate event, per component. The refused ones are freed and the rest returned; when an
  // event raises, every one of them is freed and the error passes on. Palette and data-tree
  // drops both make components through here.
  std::vector<TppComponent*> OfferNewComponents(const std::vector<TppComponent*>& aMade);
  // Whether components may be added (the Report's owner is no frame instance), warning if not.
  bool AllowsAdding();
  // Ends a mouse operation still running (closing, freeing).
  void FinishMouseOperation();
  // The component whose popup menu was shown last.
  TppComponent* PopupComponent() const { return popupComponent_; }

  // ---- mouse and keyboard (DesignerWindowMouse.cpp) ----
  void WorkspaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void WorkspaceMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void WorkspaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // The current report's menus of components, as they pop up: the component is remembered and
  // readies its menu.
  void ComponentMenuPopup(TObject* Sender);
  void ControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void BandPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Delete deletes the selection for undelete; in hosted mode Alt and a key open the window's own
  // menu.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Fields dragged from the data tree window: accepted over a band of the workspace or a
  // control; dropped, laid out there and selected.
  void WorkspaceDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void WorkspaceDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  // After the workspace or the background paints: the rulers and the hidden edit follow the
  // scroll box's scrolling.
  void WorkspaceScrolled(TObject* Sender);
  // The rubber band's corners while one is drawn.
  TPoint RubberBandStart() const { return rubberStart_; }
  TPoint RubberBandEnd() const { return rubberEnd_; }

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

  // Workspace, selection and mouse.
  bool InSelectMode() const;
  String PressedComponentClass() const;
  void PressSelectButton();
  void FreeBandRuler(TppBand* aBand);
  void RulerGetPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);
  // A unit chosen on one ruler reaches every ruler and the report.
  void RulerSetUnits(TObject* Sender);
  void FreeRulers();
  void ShowGuides(const TRect& aRect);
  void SetDualGuides(bool aOn);
  void HideAllGuides();
  // Every drag (the rubber band, moving, a sizing handle, a band divider) is a tracking loop on the
  // workspace: it holds the capture and reads its own messages through `GetMessage`, so real input
  // and the messages the offscreen tests post arrive in order; Escape, a second press or a lost
  // capture cancel it. The rubber band (dotted) and the band-drag rectangle are inverted on the
  // workspace's own pixels (`GetWindowDC`, not-XOR pen) and inverted back before the drag's result
  // is applied; what lies beyond the workspace is cut off, and the divider panels, windows of their
  // own, cover it. They are not drawn on the locked desktop (`platform/gui/DesktopCanvas.h`): that
  // freezes what the screen shows, and the rulers' guides, which follow these drags, would stand
  // still under it. The bounds rectangles are the engine's `TppBoundsRect` shapes with their XOR
  // pen.
  void StartRubberBand(TPoint aAt, bool aAdds);
  void FinishRubberBand();
  void TrackMove(TPoint aMouse, TShiftState aShift);
  void EndMove();
  void TrackHandle(int aHandle);
  void TrackBandResize(TppBand* aBand, Integer aOffset);
  TPoint WorkspacePoint(TControl* aControl, Integer X, Integer Y) const;
  // The Ctrl-arrow keys stop at 0 too, as a move does.
  void NudgeSelection(Word aKey, TShiftState aShift);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Report messages (DesignerMessages.cpp) and toolbar wiring.
  friend struct TppDesignerMessageTable;
  // The parts reach the selection's objects and the band the window keeps selected.
  friend class TppDesignerToolWindows;
  // A subreport pasted or undeleted is attached and gets its tab.
  friend class TppDesignerEditCommands;
  TppComponent* SingleSelected() const { return selection_.size() == 1 ? selection_.front() : nullptr; }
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

  TppDesignerFileCommands files_{*this};
  TppDesignerMenuCommands menus_{*this};
  TppDesignerToolWindows toolWindows_{*this};
  TppDesignerEditCommands edit_{*this};

  std::vector<std::pair<TppBand*, TppRuler*>> bandRulers_;
  std::vector<TppComponent*> selection_;
  std::vector<TppSelectionObject*> selectionObjects_;
  TppComponent* primary_ = nullptr;
  TppBand* selectedBand_ = nullptr;
  TppBand* mouseBand_ = nullptr;
  TppComponent* popupComponent_ = nullptr;
  TppBoundsRect* selectionRect_ = nullptr;
  TppSizingHandles* sizingHandles_ = nullptr;
  Integer bottomLimit_ = 0;
  Integer refreshCount_ = 0;
  // Where the workspace was when the rulers last followed it.
  TPoint scrolledTo_{0, 0};
  TPoint rubberStart_{-1, -1};
  TPoint rubberEnd_{-1, -1};
  TShape* columnIndicator_ = nullptr;
};
