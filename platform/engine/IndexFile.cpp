// Index files: a small SQLite file of tag definitions tied to its table by the table's id.
#include "platform/engine/IndexFile.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/OneShotStatement.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

#include <cstring>
#include <filesystem>
#include <sqlcipher/sqlite3.h>

namespace detail {

namespace {

constexpr int kIndexFileFormat = 1;

// Closes the handle on every path out; its statements are scoped inside it.
struct Handle {
  sqlite3* db = nullptr;
  ~Handle() { sqlite3_close(db); }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) RaiseEngineError(AE_STORAGE, sqlite3_errmsg(db));
  }
};

// Read through SQLite, which may hold the file locked in this process.
bool HasSqliteHeader(const std::string& path) {
  unsigned char header[16] = {};
  return ReadFileStart(path, header, sizeof header) == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

[[noreturn]] void RaiseNotIndexFile(const std::string& path, const std::string& why) {
  RaiseEngineError(AE_NOT_INDEX_FILE, "\"" + path + "\" " + why + ".");
}

// Opens an existing index file and checks that it belongs to the table.
void OpenChecked(Handle& h, const std::string& path, std::uint64_t tableId, bool write) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) RaiseEngineError(AE_INDEX_FILE_NOT_FOUND, "\"" + path + "\".");
  // Checked before SQLite touches the file, so a foreign file is left as it was.
  if (!HasSqliteHeader(path)) RaiseNotIndexFile(path, "is not an index file");
  // SQLite rolls back what an interrupted write left only through a handle that may write; in a
  // read-only folder the engine's file layer refuses such a journal.
  if (std::filesystem::exists(path + "-journal", ec)) write = write || detail::MayWrite(path);
  if (OpenEngineDatabase(path.c_str(), &h.db, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) != SQLITE_OK)
    RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + sqlite3_errmsg(h.db));
  sqlite3_busy_timeout(h.db, 5000);
  OneShotStatement s(h.db);
  if (s.TryPrepare("SELECT format, table_id FROM ads_index_file") != SQLITE_OK || s.StepResult() != SQLITE_ROW)
    RaiseNotIndexFile(path, "is not an index file");
  if (sqlite3_column_int(s, 0) != kIndexFileFormat)
    RaiseNotIndexFile(path, "has index file format " + std::to_string(sqlite3_column_int(s, 0)));
  if (static_cast<std::uint64_t>(sqlite3_column_int64(s, 1)) != tableId)
    RaiseNotIndexFile(path, "belongs to another table");
}

void Create(const std::string& path, std::uint64_t tableId) {
  const std::string building = path + ".building";
  std::error_code ec;
  std::filesystem::remove(building, ec);
  {
    Handle h;
    if (OpenEngineDatabase(building.c_str(), &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
      RaiseEngineError(AE_PATH_NOT_FOUND, "\"" + path + "\".");
    try {
      h.Exec("BEGIN");
      h.Exec("CREATE TABLE ads_index_file(format INTEGER NOT NULL, table_id INTEGER NOT NULL);"
             "CREATE TABLE ads_tag(number INTEGER PRIMARY KEY, name TEXT NOT NULL, is_unique INTEGER NOT NULL,"
             " descending INTEGER NOT NULL, segments TEXT NOT NULL)");
      {
        OneShotStatement s(h.db, "INSERT INTO ads_index_file VALUES(?, ?)");
        sqlite3_bind_int(s, 1, kIndexFileFormat);
        sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(tableId));
        s.Run();
      }
      h.Exec("COMMIT");
    } catch (...) {
      sqlite3_close(h.db);
      h.db = nullptr;
      std::filesystem::remove(building, ec);
      throw;
    }
  }
  // Renamed into place, so a failure never leaves half an index file under its name.
  std::filesystem::rename(building, path, ec);
  if (ec) RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + ec.message());
}

}  // namespace

std::string IndexFilePath(const std::string& tablePath, const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  bool absolute = (!n.empty() && n[0] == '/') || (n.size() > 1 && n[1] == ':');
  std::string folder = Utf8ToAnsi(std::filesystem::path(tablePath).parent_path().string());
  std::string path = absolute || folder.empty() ? n : folder + "/" + n;
  std::size_t slash = path.rfind('/');
  if (path.substr(slash == std::string::npos ? 0 : slash + 1).find('.') == std::string::npos) path += ".adi";
  return ResolvePath(path);
}

std::vector<IndexDefinition> ReadIndexFile(const std::string& path, std::uint64_t tableId) {
  Handle h;
  OpenChecked(h, path, tableId, false);
  OneShotStatement s(h.db, "SELECT name, is_unique, descending, segments FROM ads_tag ORDER BY number");
  std::vector<IndexDefinition> tags;
  while (s.Step(AE_STORAGE, path)) {
    // A file made by hand may leave out what the engine always writes.
    const unsigned char* name = sqlite3_column_text(s, 0);
    const unsigned char* segments = sqlite3_column_text(s, 3);
    if (name == nullptr || segments == nullptr)
      RaiseNotIndexFile(path, "has tag " + std::to_string(tags.size() + 1) + " without " +
                                  (name == nullptr ? "a name" : "segments"));
    IndexDefinition d;
    d.name = reinterpret_cast<const char*>(name);
    d.unique = sqlite3_column_int(s, 1) != 0;
    d.descending = sqlite3_column_int(s, 2) != 0;
    d.segments = reinterpret_cast<const char*>(segments);
    tags.push_back(std::move(d));
  }
  return tags;
}

void AddIndexFileTag(const std::string& path, std::uint64_t tableId, const IndexDefinition& tag) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) Create(path, tableId);
  for (const IndexDefinition& existing : ReadIndexFile(path, tableId))
    if (AnsiSameText(existing.name, tag.name))
      RaiseEngineError(AE_TABLE_EXISTS, "Index file \"" + path + "\" already has a tag \"" + tag.name + "\".");
  Handle h;
  OpenChecked(h, path, tableId, true);
  OneShotStatement s(h.db, "INSERT INTO ads_tag(name, is_unique, descending, segments) VALUES(?, ?, ?, ?)");
  sqlite3_bind_text(s, 1, tag.name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, tag.unique);
  sqlite3_bind_int(s, 3, tag.descending);
  sqlite3_bind_text(s, 4, tag.segments.c_str(), -1, SQLITE_TRANSIENT);
  s.Run(AE_STORAGE, path);
}

std::string FileIndexSqlName(bool unique, const std::string& keyExpr) {
  // FNV-1a: a stable name from the definition, so every index file finds the same SQLite index.
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : (unique ? "U:" : "D:") + keyExpr) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char name[40];
  std::snprintf(name, sizeof name, "\"ixf_%016llx\"", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace detail
