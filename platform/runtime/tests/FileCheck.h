// Reading written workbooks back with independent programs: openpyxl (through the system's
// Python) and gnumeric's ssconvert.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/runtime/Types.h"

// Runs a shell command; its standard output.
inline String RunCommand(const String& command) {
  String out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Runs a Python script with the file's path as its argument; the "key=value" lines it prints.
inline std::map<String, String> RunPython(const String& script, const std::filesystem::path& file) {
  const std::filesystem::path scriptFile = file.parent_path() / "check.py";
  std::ofstream(scriptFile) << script;
  const String out = RunCommand("/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "' 2>&1");
  std::map<String, String> values;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == String::npos) end = out.size();
    const String line = out.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != String::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    else if (!line.empty()) values["!" + line] = "";
    start = end + 1;
  }
  return values;
}

// The cells of a CSV line, quotes removed.
inline std::vector<String> CsvCells(const String& line) {
  std::vector<String> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) cells.emplace_back();
    else cells.back() += c;
  }
  return cells;
}

// The first sheet of a workbook as gnumeric reads it, every formula recalculated: its rows of
// cells. One CSV per sheet is written beside the file ("sheet0.csv" is the first), as a plain
// export would take the active sheet.
inline std::vector<std::vector<String>> FirstSheetRecalculated(const std::filesystem::path& file) {
  RunCommand("ssconvert -S --recalc -I Gnumeric_Excel:xlsx -T Gnumeric_stf:stf_csv '" + file.string() + "' '" +
             (file.parent_path() / "sheet%n.csv").string() + "' 2>/dev/null");
  std::ifstream in(file.parent_path() / "sheet0.csv");
  std::vector<std::vector<String>> rows;
  for (String line; std::getline(in, line);) rows.push_back(CsvCells(line));
  return rows;
}

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/sheet-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

 private:
  std::filesystem::path path_;
};
