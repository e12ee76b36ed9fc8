// The properties of one component of a layout saved in text form, as a reader independent of
// the program's own parser finds them (read_layout.py beside this file): "Class" and each simple
// property of the component itself by its stored name, texts unquoted. Empty when the file
// holds no such component.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace layoutreader {

inline std::map<std::string, std::string> ReadComponent(const std::string& aFile, const std::string& aName) {
  const char* root = std::getenv("KOVAR_SOURCE_DIR");
  const std::string script = std::string(root && *root ? root : ".") + "/report/designer/tests/read_layout.py";
  std::map<std::string, std::string> properties;
  FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "' '" + aFile + "' '" + aName + "'").c_str(), "r");
  if (!pipe) return properties;
  std::string output;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) properties[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return properties;
}

}  // namespace layoutreader
