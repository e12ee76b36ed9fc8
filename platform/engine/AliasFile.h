// The alias file "ADS.INI": section [Databases], alias=path[;letter]. It is looked for in the
// program's folder, else in the settings folder (where the ini-file class reads the bare name).
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

struct TAdsAlias {
  String path;     // the text before ";"
  char letter = 0;  // the letter after ";", upper-cased, or 0
};

// The file the aliases are read from; a program (or a test) may name another one.
String AdsAliasFileName();
void SetAdsAliasFileName(const String& fileName);

// Finds an alias (the path is empty when there is none).
TAdsAlias ReadAdsAlias(const String& aliasName);
// The alias names of the file, in its order; none when there is no file.
std::vector<String> ReadAdsAliasNames();
