// TppDesignerMenuCommands: the designer window's main menu and the commands of its View, Report
// and Help menus and of the File menu's dialogs. The menus are one table of rows (parent, item
// name, message number, shortcut, command, tag): they are built from it, and the language reload
// walks the same rows for the captions.
#pragma once

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TppDesignerWindow;

// One per window, owned by it; the window outlives it. The menu items are the window's
// components, and its fields (`mnuMain`, `mniFile` …) name them.
class TppDesignerMenuCommands : public TObject {
 public:
  explicit TppDesignerMenuCommands(TppDesignerWindow& aWindow) : window_(aWindow) {}
  TppDesignerMenuCommands(const TppDesignerMenuCommands&) = delete;
  TppDesignerMenuCommands& operator=(const TppDesignerMenuCommands&) = delete;

  // File 10 … Help 50 carry GroupIndex for menu merging; the outline settings item is inserted at
  // position 12 of Report, and Find Text Settings is offered only when a text search settings
  // dialog is registered.
  void BuildMenu();
  // Reloads every menu caption from the current messages.
  void LoadMenuCaptions();

  // ---- View ----
  void mniViewClick(TObject* Sender);
  void mniViewRulersClick(TObject* Sender);
  void mniViewShowDataClick(TObject* Sender);
  // The grid dialog with the window's grid settings; OK takes them all and redraws the
  // workspace's grid.
  void mniViewGridOptionsClick(TObject* Sender);

  // ---- Report ----
  void mniReportClick(TObject* Sender);
  void mniReportTitleClick(TObject* Sender);
  void mniReportSummaryClick(TObject* Sender);
  void mniReportHeaderClick(TObject* Sender);
  void mniReportFooterClick(TObject* Sender);
  void mniReportPageStyleClick(TObject* Sender);
  void mniReportPortraitClick(TObject* Sender);
  void mniReportLandscapeClick(TObject* Sender);
  void mniPassSettingClick(TObject* Sender);
  void mniReportCachePagesClick(TObject* Sender);
  void mniReportUnitsClick(TObject* Sender);
  void mniReportGroupsClick(TObject* Sender);

  // ---- the dialogs and help ----
  void FilePageSetupClick(TObject* Sender);
  void FilePrintToFileSetupClick(TObject* Sender);
  void mniReportDataClick(TObject* Sender);
  void mniReportOutlineSettingsClick(TObject* Sender);
  void mniReportTextSearchSettingsClick(TObject* Sender);
  void mniHelpTopicsClick(TObject* Sender);
  void mniHelpAboutClick(TObject* Sender);

 private:
  void ToggleBand(const char* aItem, Integer aKind, const char* aClass);

  TppDesignerWindow& window_;
};
