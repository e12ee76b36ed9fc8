// Case-insensitive path resolution for table files.
#include "platform/engine/TablePath.h"

#include "platform/engine/EngineText.h"
#include "platform/runtime/Strings.h"

#include <filesystem>
#include <vector>

namespace detail {

std::string TableFileName(const std::string& folder, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  std::string path = (!n.empty() && n[0] == '/') || folder.empty() ? n : folder + "/" + n;
  std::size_t slash = path.rfind('/');
  std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.find('.') == std::string::npos) path += ".adt";
  return path;
}

std::optional<std::string> ResolveExisting(const std::string& input) {
  namespace fs = std::filesystem;
  std::string path = input;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  std::vector<std::string> parts;
  std::string current;
  for (char c : path + "/") {
    if (c == '/') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  std::string resolved = !path.empty() && path[0] == '/' ? "" : ".";
  for (const std::string& part : parts) {
    std::string candidate = resolved + "/" + part;
    if (part == ".." || fs::exists(candidate, ec)) {
      resolved = candidate;
      continue;
    }
    std::optional<std::string> match;
    for (const auto& entry : fs::directory_iterator(resolved.empty() ? "/" : resolved, ec)) {
      std::string name = entry.path().filename().string();
      if (AnsiSameText(Utf8ToCp1252(name), Utf8ToCp1252(part))) {
        if (match) return std::nullopt;  // two names differ only in case: ambiguous
        match = name;
      }
    }
    if (!match) return std::nullopt;
    resolved += "/" + *match;
  }
  if (resolved.rfind("./", 0) == 0) resolved = resolved.substr(2);
  return resolved;
}

}  // namespace detail
