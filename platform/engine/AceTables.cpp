// Call interface: connections, opening and closing tables, structure, table maintenance, and
// creating tables.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"
#include "platform/engine/FolderChecks.h"
#include "platform/engine/LockFile.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

std::string FolderOf(ADSHANDLE connection) { return Engine::Instance().ConnectionOf(connection).Folder(); }

// A cursor on the rows of a table the connection's backend keeps (a server's): its open mode
// taken, at its first row.
ADSHANDLE OpenRowsCursor(ADSHANDLE connection, std::shared_ptr<TableRows> rows, UNSIGNED32 options) {
  Engine& e = Engine::Instance();
  const bool exclusive = (options & ADS_EXCLUSIVE) != 0;
  // A read-only connection makes its tables read-only, whatever the caller's options say.
  const bool readOnly = (options & ADS_READONLY) != 0 || e.ConnectionOf(connection).readOnly;
  rows->Open(exclusive);
  auto object = std::make_unique<CursorObject>();
  // Only the exclusive and read-only bits are kept, with read-only added when the connection
  // imposes it. AdsGetTableOpenOptions answers this value, so it can differ from what the caller
  // passed.
  object->options = (options & (ADS_EXCLUSIVE | ADS_READONLY)) | (readOnly ? ADS_READONLY : 0);
  try {
    object->cursor = std::make_unique<Cursor>(rows, exclusive, readOnly);
  } catch (...) {
    // No cursor exists yet to give back what Open took, so it is given back here. Once AddCursor
    // has run, CloseCursor is the way to undo the opening.
    rows->Close(exclusive);
    throw;
  }
  Cursor* cursor = object->cursor.get();
  ADSHANDLE h = e.AddCursor(connection, std::move(object));
  try {
    cursor->GotoTop(nullptr);
  } catch (...) {
    // The caller never receives this handle, so nobody else could close it.
    e.CloseCursor(h);
    throw;
  }
  return h;
}

// The reference points into the open cursor's schema, so callers read the one value they need from
// it at once and do not keep it. The index is used as it comes: FieldIndex has to refuse a
// reference that matches no field.
const FieldDef& FieldOf(ADSHANDLE table, const AdsFieldRef& ref) {
  CursorTarget t = Engine::Target(table);
  return t.cursor->Schema().Fields()[static_cast<std::size_t>(t.object->FieldIndex(ref))];
}

}  // namespace

// Asks for the local server alone, without user or options. The connection is therefore writable,
// and a path that names a server ends in AE_NOT_SUPPORTED.
UNSIGNED32 AdsConnect(const char* path, ADSHANDLE* connection) {
  return AdsConnect60(path, ADS_LOCAL_SERVER, nullptr, nullptr, 0, connection);
}

// Connects to one of three things, tried in this order: a database server, a dictionary file, a
// plain folder. The handle is zeroed first and set last, so a refused call leaves the caller with
// 0.
UNSIGNED32 AdsConnect60(const char* path, UNSIGNED16 serverTypes, const char* user, const char* password,
                        UNSIGNED32 options, ADSHANDLE* connection) {
  return EngineCall("AdsConnect60", [&] {
    RequireOut(connection);
    *connection = 0;
    std::string wanted = TextOrEmpty(path);
    const bool readOnly = (options & ADS_READ_ONLY_CONNECTION) != 0;
    // Comes before any path handling, since a server's name must not be trimmed or looked up as a
    // folder.
    if (NamesServer(wanted)) {
      if ((serverTypes & ADS_REMOTE_SERVER) == 0)
        RaiseEngineError(AE_NOT_SUPPORTED,
                         "The path names a database server, and the remote server type was not asked for.");
      // The server is reached before a handle is made, so a failed login leaves no half-filled
      // entry in the connections.
      auto backend = ConnectServerBackend(wanted, TextOrEmpty(user), TextOrEmpty(password), readOnly);
      Engine& e = Engine::Instance();
      ADSHANDLE h = e.NewHandle();
      e.connections[h].backend = std::move(backend);
      e.connections[h].readOnly = readOnly;
      *connection = h;
      return;
    }
    while (wanted.size() > 1 && (wanted.back() == '/' || wanted.back() == '\\')) wanted.pop_back();
    // The trimming above stops at one character, so "/data//" becomes "/data" while "/" stays the
    // root folder.
    auto found = detail::ResolveExisting(wanted);
    // Asked before the path is called missing: a folder that may not be entered can make an
    // existing path look absent. When nothing was found, the resolved form of the wanted path is
    // examined instead.
    if (std::string denied = detail::DeniedPart(found ? *found : ResolvePath(wanted)); !denied.empty())
      RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(denied) + ".");
    std::error_code ec;
    // A path naming a dictionary file connects to the dictionary, as its user.
    std::unique_ptr<Dictionary> dictionary;
    if (found && std::filesystem::is_regular_file(*found, ec) &&
        SameText(std::filesystem::path(*found).extension().string(), ".add")) {
      std::string file = std::filesystem::weakly_canonical(*found).string();
      dictionary = Dictionary::Connect(file, TextOrEmpty(user), TextOrEmpty(password));
      // The dictionary's folder now takes the place of the file's path, so the folder check and
      // the backend below work the same for both kinds of connection.
      found = dictionary->Folder();
    }
    if (!found || !std::filesystem::is_directory(*found, ec))
      RaiseEngineError(AE_PATH_NOT_FOUND, detail::QuotedPath(path ? path : "") + ".");
    Engine& e = Engine::Instance();
    ADSHANDLE h = e.NewHandle();
    e.connections[h].backend = MakeFolderBackend(*found);
    e.connections[h].dictionary = std::move(dictionary);
    e.connections[h].readOnly = readOnly;
    *connection = h;
  });
}

// Takes the connection apart from the outside in: cursors, statements, transaction, pooled files,
// then the entry itself.
UNSIGNED32 AdsDisconnect(ADSHANDLE connection) {
  return EngineCall(__func__, [&] {
    Engine& e = Engine::Instance();
    ConnectionObject& c = e.ConnectionOf(connection);
    // A copy, so the loop does not depend on what CloseCursor does to the connection's own list.
    std::vector<ADSHANDLE> open = c.cursors;
    for (ADSHANDLE h : open) e.CloseCursor(h);
    for (ADSHANDLE h : c.statements) e.statements.erase(h);
    // An open transaction is rolled back, its files back on their own handles, before they close.
    c.transaction.active = false;
    c.transaction.handle.reset();
    c.files.clear();
    // Must stay last: it destroys the object that `c` refers to.
    e.connections.erase(connection);
  });
}

UNSIGNED32 AdsGetConnectionType(ADSHANDLE connection, UNSIGNED16* type) {
  return EngineCall(__func__, [&] {
    RequireOut(type);
    *type = Engine::Instance().ConnectionOf(connection).backend->ConnectionType();
  });
}

UNSIGNED32 AdsGetServerName(ADSHANDLE connection, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    PutText(Engine::Instance().ConnectionOf(connection).backend->ServerName(), name, len);
  });
}

// Offers the name to the backend first, and only then looks for a table file in the connection's
// folder. The unnamed arguments are accepted and have no effect.
UNSIGNED32 AdsOpenTable(ADSHANDLE connection, const char* name, const char*, UNSIGNED16 tableType, UNSIGNED16,
                        UNSIGNED16, UNSIGNED16, UNSIGNED32 options, ADSHANDLE* table) {
  return EngineCall(__func__, [&] {
    RequireOut(table);
    *table = 0;
    if (name == nullptr || *name == '\0') RaiseEngineError(AE_TABLE_NOT_FOUND, "No table name was given.");
    if (tableType > ADS_ADT) RaiseEngineError(AE_NOT_SUPPORTED, "Table type " + std::to_string(tableType) + ".");
    Engine& e = Engine::Instance();
    // A backend that keeps the rows itself answers with them, and the file, share and lock steps
    // below are skipped. An empty answer means the table is a file.
    if (auto rows = e.ConnectionOf(connection).backend->OpenRows(name)) {
      *table = OpenRowsCursor(connection, std::move(rows), options);
      return;
    }
    std::string wanted = detail::TableFileName(FolderOf(connection), TextOrEmpty(name));
    // On a dictionary connection a bare name is the table's dictionary name.
    std::string password;
    // Only a name without a separator is looked up in the dictionary: "orders" must be listed
    // there, while "sub/orders" goes straight to the file and gets no password from the
    // dictionary.
    if (const Dictionary* d = e.ConnectionOf(connection).dictionary.get();
        d != nullptr && std::strpbrk(name, "/\\") == nullptr) {
      const DictionaryTable* t = d->FindTable(name);
      if (t == nullptr) RaiseEngineError(AE_TABLE_NOT_IN_DICTIONARY, detail::QuotedPath(name) + ".");
      wanted = detail::TableFileName(FolderOf(connection), t->file);
      password = t->password;
    }
    detail::Sighting seen;
    const std::optional<std::string> path = detail::CanonicalExisting(wanted, &seen);
    if (!path) {
      // Tells a table that cannot be reached for lack of rights from one that is not there.
      if (std::string denied = detail::DeniedPart(ResolvePath(wanted)); !denied.empty())
        RaiseEngineError(AE_ACCESS_DENIED, detail::QuotedPath(denied) + ".");
      RaiseEngineError(AE_TABLE_NOT_FOUND, detail::QuotedPath(name) + ".");
    }
    const std::string& canonical = *path;
    bool exclusive = (options & ADS_EXCLUSIVE) != 0;
    auto file = e.PooledFile(connection, canonical, (options & ADS_READONLY) != 0, &seen);
    TableShare& share = file->Share();
    // The rule among openings that share this file object: an exclusive one shuts out all others,
    // and needs the table to itself. With opens at 2, a shared request passes and makes it 3,
    // while an exclusive one is refused.
    if (share.exclusive || (exclusive && share.opens > 0))
      RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(name) + ".");
    // Other processes: the folder's lock file.
    const bool heldExclusively = AcquireOpenLock(*file, exclusive, share.opens == 0);
    auto object = std::make_unique<CursorObject>();
    object->options = (options & (ADS_EXCLUSIVE | ADS_READONLY)) | (file->ReadOnly() ? ADS_READONLY : 0);
    // The file moves into the cursor here, so `file` must not be used below this line; its
    // read-only state is read just before. `share` is still used, as the cursor now holds the
    // file.
    object->cursor = std::make_unique<Cursor>(std::move(file), exclusive);
    // Raised only once the cursor exists, so a refusal or failure further up leaves the count and
    // the exclusive flag as they were.
    ++share.opens;
    if (exclusive) {
      share.exclusive = true;
      // Stays 0 when the lock step did not report an exclusive hold.
      share.exclusiveProcess = heldExclusively ? CurrentProcess() : 0;
    }
    Cursor* cursor = object->cursor.get();
    ADSHANDLE h = e.AddCursor(connection, std::move(object));
    try {
      cursor->GotoTop(nullptr);
      // A password comes only from the dictionary's entry. If the table does not accept it, the
      // whole opening fails and the cursor is closed again.
      if (!password.empty()) {
        cursor->GivePassword(password);
        e.cursors[h]->password = password;
      }
    } catch (...) {
      e.CloseCursor(h);
      throw;
    }
    *table = h;
  });
}

UNSIGNED32 AdsCloseTable(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    Engine& e = Engine::Instance();
    CursorTarget t = e.CursorOnly(table);
    // Pending changes are written first; a failure keeps the table open so nothing is lost silently.
    if (t.cursor->Pending()) t.cursor->Write();
    e.CloseCursor(table);
  });
}

UNSIGNED32 AdsGetTableType(ADSHANDLE table, UNSIGNED16* type) {
  return EngineCall(__func__, [&] {
    RequireOut(type);
    // Called only so that a bad handle is refused; the answer is the same for every table.
    Engine::Target(table);
    *type = ADS_ADT;
  });
}

UNSIGNED32 AdsGetTableOpenOptions(ADSHANDLE table, UNSIGNED32* options) {
  return EngineCall(__func__, [&] {
    RequireOut(options);
    *options = Engine::Target(table).object->options;
  });
}

UNSIGNED32 AdsGetRecordLength(ADSHANDLE table, UNSIGNED32* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    *length = Engine::Target(table).cursor->Schema().RecordLength();
  });
}

UNSIGNED32 AdsGetNumFields(ADSHANDLE table, UNSIGNED16* count) {
  // The comma expression stores the count and yields true. With a null `count` nothing is stored
  // and the result is false, which leaves the refusal to RequireOut in the full call.
  const auto quick = [&](const CursorTarget& t) { return count != nullptr && (*count = t.object->FieldCount(), true); };
  return EngineQuickCall(__func__, table, quick, [&] {
    RequireOut(count);
    *count = Engine::Target(table).object->FieldCount();
  });
}

UNSIGNED32 AdsGetFieldName(ADSHANDLE table, UNSIGNED16 number, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] { PutText(Engine::Target(table).object->FieldName(number), name, len); });
}

UNSIGNED32 AdsGetFieldType(ADSHANDLE table, AdsFieldRef field, UNSIGNED16* type) {
  return EngineCall(__func__, [&] {
    RequireOut(type);
    *type = FieldOf(table, field).type;
  });
}

UNSIGNED32 AdsGetFieldLength(ADSHANDLE table, AdsFieldRef field, UNSIGNED32* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    *length = FieldOf(table, field).length;
  });
}

UNSIGNED32 AdsGetFieldOffset(ADSHANDLE table, AdsFieldRef field, UNSIGNED32* offset) {
  return EngineCall(__func__, [&] {
    RequireOut(offset);
    *offset = FieldOf(table, field).offset;
  });
}

UNSIGNED32 AdsGetFieldDecimals(ADSHANDLE table, AdsFieldRef field, UNSIGNED16* decimals) {
  return EngineCall(__func__, [&] {
    RequireOut(decimals);
    *decimals = FieldOf(table, field).decimals;
  });
}

UNSIGNED32 AdsGetNullRecord(ADSHANDLE table, UNSIGNED8* buffer, UNSIGNED32 len) {
  return EngineCall(__func__, [&] {
    const TableSchema& schema = Engine::Target(table).cursor->Schema();
    RequireOut(buffer);
    // A longer buffer is accepted and its tail left untouched: with records of 40 bytes, a length
    // of 32 is refused and one of 64 has its first 40 bytes filled. The copy below goes by the
    // image's size, so InitRow must build an image no longer than RecordLength.
    if (len < schema.RecordLength()) RaiseEngineError(AE_INSUFFICIENT_BUFFER);
    RowData row;
    RecordImage::InitRow(schema, row);
    std::memcpy(buffer, row.image.data(), row.image.size());
  });
}

// Clearing means filling in the empty record that InitRow builds, which need not be all zero
// bytes.
UNSIGNED32 AdsClearRecordBuffer(ADSHANDLE table, UNSIGNED8* buffer, UNSIGNED32 len) {
  UNSIGNED32 rc = AdsGetNullRecord(table, buffer, len);
  return rc;
}

// Long and short forms are the same here: the text comes back unchanged, and a null one as empty.
// The table handle is still checked.
UNSIGNED32 AdsExpressionLongToShort(ADSHANDLE table, const char* in, char* out, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    Engine::Target(table);
    PutText(in ? in : "", out, len);
  });
}

UNSIGNED32 AdsExpressionShortToLong(ADSHANDLE table, const char* in, char* out, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    Engine::Target(table);
    PutText(in ? in : "", out, len);
  });
}

UNSIGNED32 AdsZapTable(ADSHANDLE table) {
  return EngineCall(__func__, [&] { Engine::Instance().CursorOnly(table).cursor->Zap(); });
}

UNSIGNED32 AdsPackTable(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    CursorTarget t = Engine::Instance().CursorOnly(table);
    // Checked here because Pack is called on the file itself, not through the cursor.
    if (!t.cursor->Exclusive()) RaiseEngineError(AE_EXCLUSIVE_REQUIRED);
    t.cursor->File().Pack();
  });
}

// ---- creating ----

TableDefinition& TableDefinition::AddField(const std::string& name, UNSIGNED16 type, UNSIGNED32 length,
                                           UNSIGNED16 decimals) {
  // Nothing is checked while a definition is being built; a repeated name or an odd length is
  // passed on to TableSchema::FromDefinition.
  fields_.push_back({name, type, length, decimals});
  return *this;
}

TableDefinition& TableDefinition::AddIndex(const std::string& name, const std::string& segments, bool unique,
                                           bool descending, bool caseInsensitive) {
  indexes_.push_back({name, segments, unique, descending, caseInsensitive});
  return *this;
}

TableDefinition& TableDefinition::SetDefaultIndex(const std::string& name) {
  // May name an index that is added later, since EngineCreateTable looks it up only when the
  // definition is complete.
  defaultIndex_ = name;
  return *this;
}

// Builds the schema and checks the default index before anything is created, on a server as in a
// folder, so a bad definition leaves no table behind.
UNSIGNED32 EngineCreateTable(ADSHANDLE connection, const char* name, const TableDefinition& definition) {
  return EngineCall(__func__, [&] {
    Engine::Instance().RequireWritable(connection);
    if (name == nullptr || *name == '\0') RaiseEngineError(AE_INVALID_ARGUMENT, "No table name was given.");
    if (StorageBackend& backend = *Engine::Instance().ConnectionOf(connection).backend;
        backend.ConnectionType() == ADS_REMOTE_SERVER) {
      TableSchema schema = TableSchema::FromDefinition(definition);
      if (!definition.DefaultIndex().empty() && schema.FindIndex(definition.DefaultIndex()) < 0)
        RaiseEngineError(AE_INDEX_NOT_FOUND, "\"" + definition.DefaultIndex() + "\".");
      backend.CreateTable(name, schema, definition.DefaultIndex());
      return;
    }
    std::string path = detail::TableFileName(FolderOf(connection), TextOrEmpty(name));
    if (detail::ResolveExisting(path)) RaiseEngineError(AE_TABLE_EXISTS, detail::QuotedPath(name) + ".");
    path = ResolvePath(path);
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    // A path without a folder part has an empty parent, which stands for the working folder.
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec))
      RaiseEngineError(AE_PATH_NOT_FOUND, detail::QuotedPath(folder) + ".");
    TableSchema schema = TableSchema::FromDefinition(definition);
    if (!definition.DefaultIndex().empty() && schema.FindIndex(definition.DefaultIndex()) < 0)
      RaiseEngineError(AE_INDEX_NOT_FOUND, "\"" + definition.DefaultIndex() + "\".");
    TableFile::Create(path, schema, definition.DefaultIndex());
  });
}

UNSIGNED32 EngineCreateIndex(ADSHANDLE connection, const char* table, const IndexDefinition& index) {
  return EngineCall(__func__, [&] {
    // Covers only the connection; the file can be read-only by itself, which is asked again once
    // it is open.
    Engine::Instance().RequireWritable(connection);
    std::string wanted = detail::TableFileName(FolderOf(connection), TextOrEmpty(table));
    auto path = detail::ResolveExisting(wanted);
    if (!path) RaiseEngineError(AE_TABLE_NOT_FOUND, detail::QuotedPath(table ? table : "") + ".");
    auto file = TableFile::Open(std::filesystem::weakly_canonical(*path).string(), false);
    // An index is added only while no cursor has the table open through this share, not even a
    // shared one.
    if (file->Share().opens > 0) RaiseEngineError(AE_TABLE_IN_USE, detail::QuotedPath(table) + ".");
    if (file->ReadOnly()) RaiseEngineError(AE_READ_ONLY, detail::QuotedPath(file->Path()) + ".");
    file->AddIndex(index);
  });
}
