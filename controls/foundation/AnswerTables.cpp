/*
 * Turns a query's answer cursor into a named table by one of two routes. The name is resolved
 * first, with an alias replaced by its folder. A name on a drive other than the private
 * directory's is then filled by a batch copy, while other names have the cursor itself made
 * permanent. An empty name is refused silently; a bad alias or an engine error shows a dialog and
 * gives false.
 */
#include "controls/foundation/AnswerTables.h"

#include <cctype>

#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/Session.h"
#include "platform/dbtables/Statements.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Strings.h"

void GetAliasPath(const String& AliasName, String& Path) {
  Path.clear();
  std::vector<std::pair<String, String>> entries;
  // Path is already empty here, so an unknown alias and one without a path entry look the same to
  // the caller.
  if (Session().ReadConfigList("\\Databases\\" + AliasName + "\\db info", entries) == DBIResults::NodeNotFound) return;
  for (const auto& [name, value] : entries)
    if (SameText(name, "path")) {
      Path = value;
      return;
    }
}

namespace {

bool StartsWithDriveLetter(const String& name) {
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

}  // namespace

bool ApplyAnswerTable(TDBDataSet* DataSet, ADSHANDLE Cursor, const String& AnswerTable) {
  String name = AnswerTable;
  if (name.empty()) return false;
  if (name[0] == ':') {
    const String rest = name.substr(1);
    const size_t colon = rest.find(':');
    String path, table;
    // For ":WORK:ANS" rest is "WORK:ANS" and colon is 4, giving alias WORK and table ANS. "::ANS"
    // has colon 0, which leaves both parts empty for the check below to refuse.
    if (colon != String::npos && colon >= 1) {
      GetAliasPath(rest.substr(0, colon), path);
      table = rest.substr(colon + 1);
    }
    if (path.empty() || table.empty()) {
      MessageDlg("Invalid Alias in QBE", mtError, TMsgDlgButtons{mbOK});
      return false;
    }
    const bool joined = path.back() == '\\' || path.back() == '/' || table[0] == '\\' || table[0] == '/';
    name = joined ? path + table : path + "\\" + table;
  }
  bool result = false;
  try {
    TDatabase* database = DataSet->Database();
    if (!database || !database->Connected()) DatabaseError("The dataset has no database for its answer table", DataSet->Name());
    const String& privateDir = Session().PrivateDir();
    // With the private directory on C:, "D:\DATA\ANS" is copied to the target "\DATA\ANS", while
    // "C:\DATA\ANS" takes the other branch with its drive letter kept.
    if (StartsWithDriveLetter(name) &&
        (privateDir.empty() || std::toupper(static_cast<unsigned char>(privateDir[0])) !=
                                   std::toupper(static_cast<unsigned char>(name[0])))) {
      // The folder after the drive letter is one of this machine; the move copies the answer
      // from its first row.
      const String target = name.substr(2);
      DeleteTable(*database, target);
      CheckEngine(BatchMove(*database, Cursor, target, "PARADOX", BatchMoveCopy));
      result = true;
    } else {
      const DBIResult made = MakeCursorPermanent(*database, Cursor, name, true);
      if (made != DBIResults::Success) {
        MessageDlg(EngineErrorText(made) + " (" + name + ")", mtError, TMsgDlgButtons{mbOK});
        result = false;
      } else {
        result = true;
      }
    }
  } catch (const std::exception&) {
    MessageDlg("Unable to create answer table " + name, mtWarning, TMsgDlgButtons{mbOK});
  }
  return result;
}
