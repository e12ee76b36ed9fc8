// Table names to files: both separators, an optional .adt extension, and each path component
// matched ignoring case, as names stored by Windows-era callers expect.
#pragma once

#include <optional>
#include <string>

namespace detail {

// The existing path whose components match `path` ignoring case, or none.
std::optional<std::string> ResolveExisting(const std::string& path);
// Folder + name joined, separators made '/', ".adt" added when the name has no extension.
std::string TableFileName(const std::string& folder, const std::string& name);

}  // namespace detail
