// Call interface: index descriptions, raw keys, seeks and scopes.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"
#include "platform/engine/IndexFile.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"

#include <filesystem>

namespace {

// Answers questions about the indexes open on a table, opens and creates index files, and passes
// keys and scopes to the cursor. Each exported function runs its body inside EngineCall, and the
// helpers report trouble through RaiseEngineError. An index handle resolves through Index to a
// cursor together with one of its orders. Opening a file and creating a tag meet in OpenFile,
// which finishes its checks before it adds the first handle. Scope bounds are stored on the order
// itself, so each change to them has to be followed by ScopesChanged on the cursor.
CursorTarget Index(ADSHANDLE h) { return Engine::Instance().IndexOnly(h); }

// Turns the caller's key into key bytes for AdsSeek and AdsSetScope. Text is encoded by the order,
// while a raw key is taken byte for byte and may be shorter than the index key: with a keyLength
// of 10, 3 raw bytes come back as 3 bytes and 11 are refused.
std::string KeyArgument(const IndexOrder& order, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType) {
  // A null key of length 0 is allowed and gives an empty key. Without this check a null key with a
  // length would quietly turn into an empty key too.
  if (key == nullptr && len > 0) RaiseEngineError(AE_INVALID_ARGUMENT, "No key was given.");
  std::string bytes = key ? std::string(reinterpret_cast<const char*>(key), len) : std::string();
  // Text returns here, before the length check, which is for keys already in the index's own form.
  if (keyType == ADS_STRINGKEY) return order.KeyFromText(bytes);
  if (keyType != ADS_RAWKEY) RaiseEngineError(AE_INVALID_ARGUMENT, "Key type " + std::to_string(keyType) + ".");
  if (bytes.size() > order.Def().keyLength)
    RaiseEngineError(AE_KEY_TOO_LONG, "The key has " + std::to_string(bytes.size()) + " bytes; index \"" +
                                          order.Def().name + "\" has " + std::to_string(order.Def().keyLength) + ".");
  return bytes;
}

// Compares names through AnsiSameText and answers null when none matches. The pointer leads into
// the cursor's own list, so it is good only while that order stays open.
const IndexOrder* FindOrder(Cursor& cursor, const std::string& name) {
  for (const IndexOrder& order : cursor.Orders())
    if (AnsiSameText(order.Def().name, name)) return &order;
  return nullptr;
}

// Paths are compared as exact strings, so callers must pass the form that detail::IndexFilePath
// built, as both AdsOpenIndex and AdsCreateIndex do.
bool IsOpen(Cursor& cursor, const std::string& file) {
  for (const IndexOrder& order : cursor.Orders())
    if (order.file == file) return true;
  return false;
}

// A tag of an index file as an index over the cursor's table, served by its SQLite index.
IndexDef FileIndex(Cursor& cursor, const IndexDefinition& tag) {
  // A name has to be unique among all orders on the cursor, the table's own included, because
  // AdsGetIndexHandle finds an index by its name alone.
  if (FindOrder(cursor, tag.name))
    RaiseEngineError(AE_INDEX_ALREADY_OPEN, "An index named \"" + tag.name + "\" is already open on the table.");
  IndexDef def = cursor.Schema().MakeIndex(tag, 0);
  // The SQLite name is built from uniqueness and the key expression. The tag name plays no part in
  // it, so tags that agree on both share one name.
  def.sqlName = detail::FileIndexSqlName(def.unique, def.keyExpr);
  return def;
}

// Opens every tag of an index file on the cursor; answers their handles in the file's order.
std::vector<ADSHANDLE> OpenFile(ADSHANDLE table, const std::string& path) {
  // Handles come last on purpose: the file is read, its tags are checked and counted, and the
  // SQLite indexes are ensured before AddOrder is first called. A failure in any of those steps
  // leaves the cursor's orders as they were.
  Engine& engine = Engine::Instance();
  Cursor& cursor = *engine.CursorOnly(table).cursor;
  if (IsOpen(cursor, path)) RaiseEngineError(AE_INDEX_ALREADY_OPEN, "\"" + path + "\".");
  std::vector<std::shared_ptr<const IndexDef>> defs;
  for (const IndexDefinition& tag : detail::ReadIndexFile(path, cursor.File().TableId())) {
    // FileIndex compares a tag only with orders already on the cursor, and this file's tags are
    // not added until the end, so repeats within the file need a check of their own.
    for (const auto& other : defs)
      if (AnsiSameText(other->name, tag.name)) RaiseEngineError(AE_NOT_INDEX_FILE, "\"" + path + "\" repeats a tag.");
    defs.push_back(std::make_shared<IndexDef>(FileIndex(cursor, tag)));
  }
  // Counts the open orders and this file's tags together, so a file is refused whole and not
  // opened up to the limit. Reaching the limit exactly is allowed.
  if (cursor.Orders().size() + defs.size() > ADS_MAX_INDEXES) RaiseEngineError(AE_INVALID_ARGUMENT, "Too many indexes.");
  for (const auto& def : defs) cursor.File().EnsureIndex(*def, false);
  std::vector<ADSHANDLE> handles;
  for (const auto& def : defs) handles.push_back(engine.AddOrder(table, def, path));
  return handles;
}

}  // namespace

// On entry count holds the room in the array, on return the number of handles written. With 5
// orders and room for 3, the first 3 are written and count becomes 3; a null array gives 0.
UNSIGNED32 AdsGetAllIndexes(ADSHANDLE table, ADSHANDLE* indexes, UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    auto& orders = Engine::Instance().CursorOnly(table).cursor->Orders();
    UNSIGNED16 n = 0;
    for (const IndexOrder& order : orders) {
      if (n >= *count || indexes == nullptr) break;
      indexes[n++] = order.handle;
    }
    *count = n;
  });
}

// The result is set to 0 before the search, so a failed lookup does not leave the caller's old
// handle in place. A null name ends in AE_INDEX_NOT_FOUND, just as an unknown one does.
UNSIGNED32 AdsGetIndexHandle(ADSHANDLE table, const char* name, ADSHANDLE* index) {
  return EngineCall(__func__, [&] {
    RequireOut(index);
    *index = 0;
    auto t = Engine::Instance().CursorOnly(table);
    const IndexOrder* order = name ? FindOrder(*t.cursor, name) : nullptr;
    if (!order) RaiseEngineError(AE_INDEX_NOT_FOUND, "\"" + std::string(name ? name : "") + "\".");
    *index = order->handle;
  });
}

UNSIGNED32 AdsGetIndexName(ADSHANDLE index, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] { PutText(Index(index).order->Def().name, name, len); });
}

// Rebuilds the expression from the key's field numbers by looking up their names in the schema and
// joining them with semicolons: fields LAST and FIRST give "LAST;FIRST".
UNSIGNED32 AdsGetIndexExpr(ADSHANDLE index, char* expression, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    std::string text;
    for (int field : t.order->Def().segments)
      text += (text.empty() ? "" : ";") + t.cursor->Schema().Fields()[static_cast<std::size_t>(field)].name;
    PutText(text, expression, len);
  });
}

// An option other than the two named ones gives the file name with its extension. For
// /data/orders.adi the answers are "orders" for ADS_BASENAME, the whole path for ADS_FULLPATHNAME,
// and "orders.adi" otherwise.
UNSIGNED32 AdsGetIndexFilename(ADSHANDLE index, UNSIGNED16 option, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    // The table's own indexes live inside the table file; their name only ties them to the table.
    std::filesystem::path path = t.order->file;
    // An empty path marks one of the table's own indexes. Its name is made from the table's path,
    // so /data/orders.adt gives /data/orders.adi.
    if (path.empty()) path = std::filesystem::path(t.cursor->File().Path()).replace_extension(".adi");
    std::string text = option == ADS_BASENAME ? path.stem().string()
                       : option == ADS_FULLPATHNAME ? path.string()
                                                    : path.filename().string();
    PutText(Utf8ToAnsi(text), name, len);
  });
}

// Adds one tag to an index file and answers its handle. The order of steps matters: arguments are
// checked, the definition is resolved, the SQLite index is built, the tag is written to the file,
// and only then is a handle made.
UNSIGNED32 AdsCreateIndex(ADSHANDLE table, const char* fileName, const char* tag, const char* expression,
                          const char* condition, const char* whileCondition, UNSIGNED32 options, ADSHANDLE* index) {
  return EngineCall(__func__, [&] {
    RequireOut(index);
    *index = 0;
    Engine& engine = Engine::Instance();
    CursorTarget t = engine.CursorOnly(table);
    if (t.object->kind != ADS_TABLE) RaiseEngineError(AE_NOT_SUPPORTED, "Indexes are made on tables, not on results.");
    engine.RequireWritable(t.object->connection);
    if (!fileName || !*fileName) RaiseEngineError(AE_INVALID_ARGUMENT, "No index file name was given.");
    if (!tag || !*tag) RaiseEngineError(AE_INVALID_ARGUMENT, "No index tag name was given.");
    if ((condition && *condition) || (whileCondition && *whileCondition))
      RaiseEngineError(AE_NOT_SUPPORTED, "Index conditions are not supported.");
    // Bits other than these two are refused and not dropped, so a caller never gets an index that
    // differs silently from the one asked for.
    if (options & ~(ADS_UNIQUE | ADS_DESCENDING))
      RaiseEngineError(AE_NOT_SUPPORTED, "Index options " + std::to_string(options) + ".");
    TableFile& file = t.cursor->File();
    if (file.ReadOnly()) RaiseEngineError(AE_READ_ONLY, "\"" + file.Path() + "\".");
    const std::string path = detail::IndexFilePath(file.Path(), fileName);
    // AdsGetIndexFilename reports this name for the table's own indexes, so a separate file of the
    // same name could not be told from them. Only file names are compared: for orders.adt,
    // orders.adi is refused in whatever folder it lies.
    if (AnsiSameText(Utf8ToAnsi(std::filesystem::path(path).filename().string()),
                     Utf8ToAnsi(std::filesystem::path(file.Path()).replace_extension(".adi").filename().string())))
      RaiseEngineError(AE_INVALID_ARGUMENT, "\"" + std::string(fileName) + "\" is the name of the table's own indexes.");
    IndexDefinition definition{tag, expression ? expression : "", (options & ADS_UNIQUE) != 0,
                               (options & ADS_DESCENDING) != 0};
    // FileIndex raises if the tag's name is already open on the table, which stops the call before
    // anything is built or written.
    auto def = std::make_shared<IndexDef>(FileIndex(*t.cursor, definition));
    // Built before the file names it, so a file never lists a tag whose keys could not be made.
    file.EnsureIndex(*def, true);
    detail::AddIndexFileTag(path, file.TableId(), definition);
    // OpenFile refuses a file that is already open, so in that case only the new tag is added as
    // an order.
    if (IsOpen(*t.cursor, path)) {
      *index = engine.AddOrder(table, def, path);
      return;
    }
    // The file is read again, now with the new tag in it, and its earlier tags are opened as well.
    // Only the new tag's handle is answered here; AdsGetAllIndexes can list the others.
    for (ADSHANDLE h : OpenFile(table, path))
      if (AnsiSameText(Index(h).order->Def().name, tag)) *index = h;
  });
}

// The room given in count limits the handles reported, not the indexes opened: a file of 4 tags
// with room for 2 opens all 4 and reports 2.
UNSIGNED32 AdsOpenIndex(ADSHANDLE table, const char* path, ADSHANDLE* indexes, UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    CursorTarget t = Engine::Instance().CursorOnly(table);
    if (!path || !*path) RaiseEngineError(AE_INVALID_ARGUMENT, "No index file name was given.");
    std::vector<ADSHANDLE> handles = OpenFile(table, detail::IndexFilePath(t.cursor->File().Path(), path));
    UNSIGNED16 n = 0;
    for (ADSHANDLE h : handles) {
      if (n >= *count || indexes == nullptr) break;
      indexes[n++] = h;
    }
    *count = n;
  });
}

// Closing goes by file, not by tag: CloseIndexFile gets the cursor and the path, so the other tags
// opened from that file close along with this one.
UNSIGNED32 AdsCloseIndex(ADSHANDLE index) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    if (t.order->file.empty())
      RaiseEngineError(AE_INVALID_ARGUMENT,
                       "Index \"" + t.order->Def().name + "\" is one of the table's own and closes with the table.");
    Engine::Instance().CloseIndexFile(Engine::Instance().indexes.at(index).cursor, t.order->file);
  });
}

UNSIGNED32 AdsGetNumSegments(ADSHANDLE index, UNSIGNED16* count) {
  return EngineCall(__func__, [&] {
    RequireOut(count);
    *count = static_cast<UNSIGNED16>(Index(index).order->Def().segments.size());
  });
}

// Segments are numbered from 0, so an index on two fields answers for 0 and 1 and refuses 2.
UNSIGNED32 AdsGetSegmentFieldname(ADSHANDLE index, UNSIGNED16 segment, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    const auto& segments = t.order->Def().segments;
    if (segment >= segments.size()) RaiseEngineError(AE_INVALID_ARGUMENT, "Segment " + std::to_string(segment) + ".");
    PutText(t.cursor->Schema().Fields()[static_cast<std::size_t>(segments[segment])].name, name, len);
  });
}

UNSIGNED32 AdsIsIndexDescending(ADSHANDLE index, UNSIGNED16* descending) {
  return EngineCall(__func__, [&] {
    RequireOut(descending);
    *descending = Index(index).order->Def().descending;
  });
}

UNSIGNED32 EngineIsIndexCaseInsensitive(ADSHANDLE index, UNSIGNED16* caseInsensitive) {
  return EngineCall(__func__, [&] {
    RequireOut(caseInsensitive);
    *caseInsensitive = Index(index).order->Def().caseInsensitive;
  });
}

UNSIGNED32 AdsIsIndexUnique(ADSHANDLE index, UNSIGNED16* unique) {
  return EngineCall(__func__, [&] {
    RequireOut(unique);
    *unique = Index(index).order->Def().unique;
  });
}

UNSIGNED32 AdsIsIndexCustom(ADSHANDLE index, UNSIGNED16* custom) {
  return EngineCall(__func__, [&] {
    RequireOut(custom);
    // The answer does not depend on the index, but the handle is still looked up, the same step by
    // which the other functions turn a bad handle away.
    Index(index);
    *custom = 0;
  });
}

UNSIGNED32 AdsGetIndexFlags(ADSHANDLE index, UNSIGNED32* flags) {
  return EngineCall(__func__, [&] {
    RequireOut(flags);
    Index(index);
    *flags = 0;
  });
}

UNSIGNED32 AdsGetIndexCondition(ADSHANDLE index, char* condition, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    Index(index);
    // AdsCreateIndex refuses conditions, so empty text is the answer for each index.
    PutText("", condition, len);
  });
}

UNSIGNED32 AdsGetIndexPageSize(ADSHANDLE index, UNSIGNED32* size) {
  return EngineCall(__func__, [&] {
    RequireOut(size);
    // The size below is a constant and is not read from the index; this line serves only to check
    // the handle.
    Index(index);
    *size = 512;
  });
}

// This is the number of bytes that KeyArgument allows a raw key to have.
UNSIGNED32 AdsGetKeyLength(ADSHANDLE index, UNSIGNED16* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    *length = static_cast<UNSIGNED16>(Index(index).order->Def().keyLength);
  });
}

// Has to come before AdsBuildRawKey, which refuses an index on which no key is being built.
UNSIGNED32 AdsInitRawKey(ADSHANDLE index) {
  return EngineCall(__func__, [&] { Index(index).order->InitRawKey(); });
}

UNSIGNED32 AdsBuildRawKey(ADSHANDLE index, UNSIGNED8* key, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    RequireOut(len);
    auto t = Index(index);
    if (!t.order->Building()) RaiseEngineError(AE_INVALID_ARGUMENT, "No key is being built on this index.");
    std::string bytes = t.order->BuildRawKey();
    // PutBytes takes a 32-bit length and the caller's has 16 bits, so it travels through a local.
    // If PutBytes raises, the caller's length stays unchanged.
    UNSIGNED32 size = *len;
    PutBytes(bytes, key, &size);
    *len = static_cast<UNSIGNED16>(size);
  });
}

// ADS_HARDSEEK alone asks for a hard seek; each other seekType counts as soft. A miss is not an
// error but shows in found, which may be null if the caller does not need it.
UNSIGNED32 AdsSeek(ADSHANDLE index, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType, UNSIGNED16 seekType,
                   UNSIGNED16* found) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    std::string bytes = KeyArgument(*t.order, key, len, keyType);
    bool hit = t.cursor->Seek(t.order, bytes, seekType != ADS_HARDSEEK);
    if (found) *found = hit;
  });
}

UNSIGNED32 AdsSetScope(ADSHANDLE index, UNSIGNED16 which, const UNSIGNED8* key, UNSIGNED16 len, UNSIGNED16 keyType) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    if (which != ADS_TOP && which != ADS_BOTTOM) RaiseEngineError(AE_INVALID_ARGUMENT, "Scope " + std::to_string(which) + ".");
    // The key is converted before the bound is assigned, so a key that is refused leaves the
    // earlier scope in force.
    std::string bytes = KeyArgument(*t.order, key, len, keyType);
    (which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom) = bytes;
    t.cursor->ScopesChanged();
  });
}

UNSIGNED32 AdsGetScope(ADSHANDLE index, UNSIGNED16 which, UNSIGNED8* key, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    RequireOut(len);
    auto t = Index(index);
    const auto& scope = which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom;
    // Any value but ADS_TOP has selected the bottom bound above, so an unknown one is caught here
    // and reported as AE_NO_SCOPE, like a bound that was not set.
    if (!scope || (which != ADS_TOP && which != ADS_BOTTOM)) RaiseEngineError(AE_NO_SCOPE);
    UNSIGNED32 size = *len;
    PutBytes(*scope, key, &size);
    *len = static_cast<UNSIGNED16>(size);
  });
}

UNSIGNED32 AdsClearScope(ADSHANDLE index, UNSIGNED16 which) {
  return EngineCall(__func__, [&] {
    auto t = Index(index);
    auto& scope = which == ADS_TOP ? t.order->scopeTop : t.order->scopeBottom;
    // Clearing a bound that is not set is an error, so a second clear in a row fails.
    if (!scope || (which != ADS_TOP && which != ADS_BOTTOM)) RaiseEngineError(AE_NO_SCOPE);
    scope.reset();
    t.cursor->ScopesChanged();
  });
}

// Bounds that are not set are no error here, unlike in AdsClearScope. The cursor is told once,
// after the bounds of all its orders are gone.
UNSIGNED32 AdsClearAllScopes(ADSHANDLE table) {
  return EngineCall(__func__, [&] {
    auto t = Engine::Target(table);
    for (IndexOrder& order : t.cursor->Orders()) {
      order.scopeTop.reset();
      order.scopeBottom.reset();
    }
    t.cursor->ScopesChanged();
  });
}
