// Table names to files: the runtime's path resolver (both separators, drive letters, each
// component matched ignoring case) plus the table rules: names relative to the connection's
// folder and ".adt" added when the name has no extension.
#pragma once

#include <optional>
#include <string>

namespace detail {

// The operating-system path (UTF-8) of an existing file or folder named by Windows-1252 text.
std::optional<std::string> ResolveExisting(const std::string& path);
// A table name (Windows-1252) joined to a connection folder (UTF-8), ".adt" added when the name
// has no extension. The result is Windows-1252 text for ResolveExisting or ResolvePath.
std::string TableFileName(const std::string& folder, const std::string& name);

}  // namespace detail
