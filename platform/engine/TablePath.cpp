// Table names to files over the runtime's path resolver.
#include "platform/engine/TablePath.h"

#include "platform/runtime/CodePages.h"
#include "platform/runtime/Paths.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace detail {

// Folder "/data" and name "sub\CUST" give "/data/sub/CUST.adt"; a name starting with a separator
// or a drive letter ignores the folder.
std::string TableFileName(const std::string& folder, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  bool absolute = (!n.empty() && n[0] == '/') || (n.size() > 1 && n[1] == ':');
  std::string path = absolute || folder.empty() ? n : Utf8ToAnsi(folder) + "/" + n;
  // Only the last component is searched for a dot, so "v1.2/CUST" still gets its extension.
  std::size_t slash = path.rfind('/');
  std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.find('.') == std::string::npos) path += ".adt";
  return path;
}

std::string StatementTableName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A dot with a separator after it belongs to a folder, not to an extension.
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) return name;
  std::string extension = name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".db" || extension == ".dbf" ? name.substr(0, dot) : name;
}

std::optional<std::string> ResolveExisting(const std::string& path) {
  std::string resolved = ResolvePath(path);
  std::error_code ec;
  // With the error code passed in, a check that fails counts as not existing instead of throwing.
  if (!std::filesystem::exists(resolved, ec)) return std::nullopt;
  return resolved;
}

std::string DeniedPart(const std::string& path) {
  std::string prefix;
  std::size_t from = 0;
  // Tests ever longer prefixes: "/a/b" gives an empty one, which is skipped, then "/a", then
  // "/a/b".
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    std::string next = path.substr(0, slash == std::string::npos ? path.size() : slash);
    from = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (next.empty() || next == prefix) continue;
    struct stat info {};
    // EACCES here means the folder before this component cannot be searched, so that folder is the
    // answer; a missing component gives an empty one.
    if (::stat(next.c_str(), &info) != 0) return errno == EACCES ? (prefix.empty() ? std::string(".") : prefix) : std::string();
    prefix = next;
  }
  if (prefix.empty()) return {};
  struct stat info {};
  if (::stat(prefix.c_str(), &info) != 0) return {};
  // A folder must be both listable and searchable, a file only readable.
  const int wanted = S_ISDIR(info.st_mode) ? R_OK | X_OK : R_OK;
  return ::access(prefix.c_str(), wanted) != 0 && errno == EACCES ? prefix : std::string();
}

bool MayWrite(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare name has no parent path, so the current folder is tested.
  return ::access(path.c_str(), W_OK) == 0 && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

std::string QuotedPath(const std::string& path) {
  std::string text = path;
  for (char& c : text)
    if (c == '\\') c = '/';
  return "\"" + text + "\"";
}

std::string ParentFolder(const std::string& path) {
  std::size_t end = path.rfind('/');
  if (end == std::string::npos) return std::string();
  while (end > 0 && path[end - 1] == '/') --end;
  // "/x" gives "/", and "a//b" gives "a".
  return end == 0 ? std::string("/") : path.substr(0, end);
}

}  // namespace detail
