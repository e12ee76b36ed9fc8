// Table names to files: the runtime's path resolver (both separators, drive letters, each
// component matched ignoring case) plus the table rules: names relative to the connection's
// folder and ".adt" added when the name has no extension.
#pragma once

#include <optional>
#include <string>

// Whether a connection path names a database server ("postgresql://…") rather than a folder.
bool NamesServer(const std::string& path);

namespace detail {

// The operating-system path (UTF-8) of an existing file or folder named by Windows-1252 text.
std::optional<std::string> ResolveExisting(const std::string& path);
// A table name (Windows-1252) joined to a connection folder (UTF-8), ".adt" added when the name
// has no extension. The result is Windows-1252 text for ResolveExisting or ResolvePath.
std::string TableFileName(const std::string& folder, const std::string& name);
// A table named in a statement: a desktop table's name ("CUST.DB", "cust.dbf") stands for the
// engine table of that name (CUST.adt), as the class library's tables read it.
std::string StatementTableName(const std::string& name);

// The part of an operating-system path that this process may not enter or read: a folder on the
// way that cannot be searched, the folder itself when it cannot be listed, or the file when it
// cannot be read. Empty when nothing stands in the way (or the path does not exist).
std::string DeniedPart(const std::string& path);
// Whether this process may change a table file: the file and its folder, where the journal keeps
// its side files, are writable.
bool MayWrite(const std::string& path);
// A path as messages show it: quoted, with '/' separators whatever the caller wrote.
std::string QuotedPath(const std::string& path);
// The folder of an operating-system path, as std::filesystem's parent_path gives it ("" for a
// bare name), without taking the whole path apart: an open asks it several times.
std::string ParentFolder(const std::string& path);


}  // namespace detail
