// The data page's File menu without the menu: its commands in order, their captions and when
// they show. The page builds and re-captions its menu from these, so a language change reads
// exactly as when the menu was built.
//
// DataFileMenu.h holds the page's File menu as data: daFileMenuLayout (the eight commands by tag,
// separators after 0, 2 and 5), daFileMenuCaption (one rule for building and for a language change:
// "..." on all but "&Close"), daDataSettingsShown and daFileItemsShown (the items the end-user
// designer's settings and the report template's SaveTo hide).
#pragma once

#include <vector>

#include "platform/runtime/Types.h"
#include "report/foundation/ReportTypes.h"

// The commands, by tag: the tag is the command's number.
enum TdaFileCommand : int {
  daFileDataSettings = 0,
  daFileNew = 1,
  daFileClose = 2,
  daFileImport = 3,
  daFileMerge = 4,
  daFileExport = 5,
  daFileImportFromFile = 6,
  daFileExportToFile = 7,
};

// The menu's entries in order: a command's tag, or -1 for a separator (after 0, 2 and 5).
const std::vector<int>& daFileMenuLayout();

// The caption of command aTag in the current language: "..." added to all but "&Close".
String daFileMenuCaption(int aTag);

// The Data Settings item and the separator after it: hidden only in the end-user designer at
// run time when the designer does not allow changing the data settings.
bool daDataSettingsShown(bool aEndUserAtRunTime, bool aAllowDataSettingsChange);

// Import From File, the separator before it and Export To File: only when files are allowed and
// the report's template saves to the database (Import and Export already use files otherwise).
bool daFileItemsShown(bool aAllowSaveToFile, TppSaveToType aReportSaveTo);
