/*
 * Static tables and pure rules turn a command's tag into its place, caption and visibility; no
 * menu object is touched here, so the caller applies the results.
 */
#include "report/dataaccess/design/DataFileMenu.h"

#include "report/foundation/ResourceManager.h"

namespace {

// The message of each command, by tag.
constexpr int kCommandMessages[] = {701, 708, 132, 705, 707, 702, 706, 703};

}  // namespace

const std::vector<int>& daFileMenuLayout() {
  static const std::vector<int> layout = {0, -1, 1, 2, -1, 3, 4, 5, -1, 6, 7};
  return layout;
}

// A tag outside 0 to 7 gives an empty string before the table is read; tag 1 reads 708.
String daFileMenuCaption(int aTag) {
  if (aTag < daFileDataSettings || aTag > daFileExportToFile) return String();
  const int message = kCommandMessages[aTag];
  return aTag == daFileClose ? ppLoadStr(message) : ppLoadStrEllipsis(message);
}

bool daDataSettingsShown(bool aEndUserAtRunTime, bool aAllowDataSettingsChange) {
  return !aEndUserAtRunTime || aAllowDataSettingsChange;
}

bool daFileItemsShown(bool aAllowSaveToFile, TppSaveToType aReportSaveTo) {
  return aAllowSaveToFile && aReportSaveTo == stDatabase;
}
