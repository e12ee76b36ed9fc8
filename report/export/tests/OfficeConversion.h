// Converting written files with the office suite run headless, for the tests that read the
// exports with a spreadsheet or document reader. One start converts a whole list (each start
// costs seconds), with a profile of the test's own so that nothing of the machine's is used.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/tests/FileCheck.h"

namespace officetest {

// Converts every file to Extension (e.g. "xlsx") into Folder, each named after its stem, with
// the export filter and its options when given; the profile goes into Folder/profile. Answers
// what went wrong, or an empty text.
inline std::string ConvertFiles(const std::vector<std::filesystem::path>& Files, const std::string& Extension,
                                const std::filesystem::path& Folder, const std::string& Filter = std::string()) {
  if (RunCommand("command -v soffice").empty()) return "soffice is not installed (libreoffice-calc-nogui)";
  std::set<std::string> stems;
  std::string names;
  for (const auto& file : Files) {
    if (!stems.insert(file.stem().string()).second) return "two files share the stem " + file.stem().string();
    names += " '" + file.string() + "'";
  }
  const std::string command = "timeout 120 soffice --headless --norestore '-env:UserInstallation=file://" +
                              (Folder / "profile").string() + "' --convert-to '" + Extension +
                              (Filter.empty() ? "" : ":" + Filter) + "' --outdir '" +
                              Folder.string() + "'" + names + " 2>&1; echo \"exit=$?\"";
  const std::string output = RunCommand(command);
  if (output.find("exit=0") == std::string::npos) return "soffice failed or took over two minutes: " + output;
  for (const auto& file : Files) {
    const auto converted = Folder / (file.stem().string() + "." + Extension);
    if (!std::filesystem::exists(converted)) return "soffice wrote no " + converted.string() + ": " + output;
  }
  return std::string();
}

}  // namespace officetest
