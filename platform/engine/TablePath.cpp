// Table names to files over the runtime's path resolver.
#include "platform/engine/TablePath.h"

#include "platform/runtime/CodePages.h"
#include "platform/runtime/Paths.h"

#include <filesystem>

namespace detail {

std::string TableFileName(const std::string& folder, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  bool absolute = (!n.empty() && n[0] == '/') || (n.size() > 1 && n[1] == ':');
  std::string path = absolute || folder.empty() ? n : Utf8ToAnsi(folder) + "/" + n;
  std::size_t slash = path.rfind('/');
  std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.find('.') == std::string::npos) path += ".adt";
  return path;
}

std::optional<std::string> ResolveExisting(const std::string& path) {
  std::string resolved = ResolvePath(path);
  std::error_code ec;
  if (!std::filesystem::exists(resolved, ec)) return std::nullopt;
  return resolved;
}

}  // namespace detail
