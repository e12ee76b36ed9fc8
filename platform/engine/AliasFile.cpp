/*
 * Picks the ini file that holds the aliases and reads its [Databases] section. A name given to
 * SetAdsAliasFileName is kept for the whole process and wins over the search; an empty one brings
 * the search back. Both readers ask for the name afresh, so a change counts from the next call.
 */
#include "platform/engine/AliasFile.h"

#include <cctype>

#include "platform/runtime/Files.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"

namespace {

String& ChosenFileName() {
  static String name;
  return name;
}

}  // namespace

String AdsAliasFileName() {
  if (!ChosenFileName().empty()) return ChosenFileName();
  String inProgramFolder = IncludeTrailingPathDelimiter(ProgramFolder()) + "ADS.INI";
  return FileExists(inProgramFolder) ? inProgramFolder : String("ADS.INI");
}

void SetAdsAliasFileName(const String& fileName) { ChosenFileName() = fileName; }

TAdsAlias ReadAdsAlias(const String& aliasName) {
  TAdsAlias alias;
  if (aliasName.empty()) return alias;
  TIniFile ini(AdsAliasFileName());
  String value = ini.ReadString("Databases", aliasName, String());
  // "/data;d" gives the path "/data" and the letter 'D', and "/data;" leaves the letter 0. Without
  // a semicolon the whole value is the path.
  size_t semicolon = value.find(';');
  alias.path = value.substr(0, semicolon);
  if (semicolon != String::npos && semicolon + 1 < value.size())
    alias.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[semicolon + 1])));
  return alias;
}

std::vector<String> ReadAdsAliasNames() {
  const String fileName = AdsAliasFileName();
  // Asked of the file the ini-file class reads (a bare name lives in the settings folder), not
  // of one of that name in the working folder.
  if (!FileExists(detail::IniFileLocation(fileName))) return {};
  TIniFile ini(fileName);
  TStringList names;
  ini.ReadSection("Databases", names);
  std::vector<String> result;
  for (int i = 0; i < names.Count(); ++i) result.push_back(names[i]);
  return result;
}
