// Converting written files with the office suite run headless, for the tests that read the
// exports with a spreadsheet or document reader. The suite starts once for the whole test
// program (each start costs seconds), with a profile of the program's own so that nothing of the
// machine's is used, and stops when the program ends; every conversion is handed to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace officetest {

// Converts every file to Extension (e.g. "xlsx") into Folder, each named after its stem, with
// the export filter and its options when given. Answers what went wrong, or an empty text.
std::string ConvertFiles(const std::vector<std::filesystem::path>& Files, const std::string& Extension,
                         const std::filesystem::path& Folder, const std::string& Filter = std::string());

}  // namespace officetest
