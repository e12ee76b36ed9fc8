// Handle table and output conventions.
#include "platform/engine/Engine.h"

#include "platform/engine/LockFile.h"
#include "platform/runtime/Strings.h"

#include <cstring>

// Connections aside, cursors and index orders draw from this one counter, so a number can't stand
// for both. It starts at 0x100 and only rises; the last handle given out is 0x7FFFFFFD, because
// the call that would return the next one throws.
ADSHANDLE Engine::NewHandle() {
  ADSHANDLE h = next_++;
  if (next_ >= 0x7FFFFFFF) RaiseEngineError(AE_STORAGE, "The engine has run out of handles.");
  return h;
}

ConnectionObject& Engine::ConnectionOf(ADSHANDLE handle) {
  auto it = connections.find(handle);
  if (it == connections.end()) RaiseEngineError(AE_INVALID_CONNECTION_HANDLE);
  return it->second;
}

CursorTarget Engine::CursorOnly(ADSHANDLE handle) {
  auto it = cursors.find(handle);
  if (it == cursors.end()) RaiseEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + " is not an open table.");
  CursorObject* object = it->second.get();
  // A sort order wins over the natural order, and null means record order. The natural order's
  // pointer leads into the cursor's vector of orders, so it holds only until orders are added or
  // removed.
  IndexOrder* order = object->sortOrder ? object->sortOrder.get()
                     : object->naturalOrder >= 0 ? &object->cursor->Orders()[static_cast<std::size_t>(object->naturalOrder)]
                                                 : nullptr;
  return {object, object->cursor.get(), order};
}

std::shared_ptr<TableFile> Engine::PooledFile(ADSHANDLE connection, const std::string& path, bool readOnly,
                                              const detail::Sighting* seen) {
  ConnectionObject& c = ConnectionOf(connection);
  readOnly = readOnly || c.readOnly;
  // The prefix keeps a read-only and a writable handle on the same file apart: "r:/d/a" and
  // "w:/d/a" are two entries. A read-only connection always uses the first kind.
  const std::string key = (readOnly ? "r:" : "w:") + path;
  auto it = c.files.find(key);
  if (it != c.files.end()) {
    it->second->NoteUse();
    return it->second;
  }
  std::shared_ptr<TableFile> file = TableFile::Open(path, readOnly, seen);
  // Both pointers lead into the ConnectionObject, whose address in the map stays fixed until the
  // connection is erased.
  c.transaction.files = &c.files;
  file->SetTransaction(&c.transaction);
  file->NoteUse();
  c.files.emplace(key, file);
  return file;
}

void Engine::RequireWritable(ADSHANDLE connection) {
  if (ConnectionOf(connection).readOnly) RaiseEngineError(AE_READ_ONLY, "The connection is read-only.");
}

std::string Engine::DictionaryPassword(ADSHANDLE connection, const std::string& path) {
  ConnectionObject& c = ConnectionOf(connection);
  if (!c.dictionary) return {};
  const DictionaryTable* t = c.dictionary->FindFile(path);
  return t ? t->password : std::string();
}

// Takes ownership of the object. The cursor's handle is drawn before those of its orders: if it
// gets 0x100, two orders get 0x101 and 0x102 and are registered as places 0 and 1 of cursor 0x100.
ADSHANDLE Engine::AddCursor(ADSHANDLE connection, std::unique_ptr<CursorObject> object) {
  ForgetLookups();
  ADSHANDLE h = NewHandle();
  auto& orders = object->cursor->Orders();
  for (std::size_t i = 0; i < orders.size(); ++i) {
    orders[i].handle = NewHandle();
    indexes[orders[i].handle] = {h, static_cast<int>(i)};
  }
  object->connection = connection;
  cursors[h] = std::move(object);
  auto conn = connections.find(connection);
  if (conn != connections.end()) conn->second.cursors.push_back(h);
  return h;
}

ADSHANDLE Engine::AddOrder(ADSHANDLE cursor, std::shared_ptr<const IndexDef> index, const std::string& file) {
  // Adding an order may move the vector's elements, which would leave the remembered target with a
  // dangling order pointer.
  ForgetLookups();
  Cursor& c = *CursorOnly(cursor).cursor;
  auto& orders = c.Orders();
  orders.emplace_back(c.Schema(), std::move(index));
  orders.back().file = file;
  orders.back().handle = NewHandle();
  indexes[orders.back().handle] = {cursor, static_cast<int>(orders.size() - 1)};
  c.OrdersChanged();
  return orders.back().handle;
}

void Engine::CloseIndexFile(ADSHANDLE cursor, const std::string& file) {
  ForgetLookups();
  Cursor& c = *CursorOnly(cursor).cursor;
  auto& orders = c.Orders();
  // The handles must leave the index map while the orders still exist to name them. Closing file
  // f1 on orders f1, f2, f1 drops two handles, and the f2 order moves from place 1 to place 0.
  for (const IndexOrder& order : orders)
    if (order.file == file) indexes.erase(order.handle);
  std::erase_if(orders, [&](const IndexOrder& order) { return order.file == file; });
  // The remaining handles keep their orders at their new places.
  for (std::size_t i = 0; i < orders.size(); ++i) indexes[orders[i].handle] = {cursor, static_cast<int>(i)};
  c.OrdersChanged();
}

CursorTarget Engine::IndexOnly(ADSHANDLE handle) {
  auto it = indexes.find(handle);
  if (it == indexes.end()) RaiseEngineError(AE_INVALID_HANDLE, "Handle " + std::to_string(handle) + " is not an index.");
  CursorTarget target = CursorOnly(it->second.cursor);
  // The map holds a place rather than a pointer, so it survives a move of the vector; the order
  // CursorOnly chose is replaced.
  target.order = &target.cursor->Orders()[static_cast<std::size_t>(it->second.order)];
  return target;
}

// Remembers a result only when the caller's text is the exact name. "NAME" for a column "Name" may
// be found but is not kept, since the byte comparison in FieldIndex would never accept it. The
// eight entries form a ring, so the ninth name overwrites the first.
int CursorObject::FieldIndexLookedUp(const AdsFieldRef& ref) const {
  const std::string* exactName = nullptr;
  const int index = LookUpField(ref, exactName);
  if (ref.name != nullptr && exactName != nullptr && SpellsName(ref.name, *exactName)) {
    nameHits_[nextNameHit_] = {ref.name, exactName, index};
    nextNameHit_ = (nextNameHit_ + 1) % std::size(nameHits_);
  }
  return index;
}

// Answers a zero-based table field, while reference numbers count from 1. With columns {4, 1},
// number 2 gives table field 1 and number 3 raises. Among listed columns of the same name the
// first wins. exactName stays null for a listed column given by number.
int CursorObject::LookUpField(const AdsFieldRef& ref, const std::string*& exactName) const {
  if (columns.empty()) {
    const int index = cursor->Schema().FieldIndex(ref);
    exactName = &cursor->Schema().Fields()[static_cast<std::size_t>(index)].name;
    return index;
  }
  if (ref.name == nullptr) {
    if (ref.number >= 1 && ref.number <= columns.size()) return columns[ref.number - 1];
    RaiseEngineError(AE_COLUMN_NOT_FOUND, "Field number " + std::to_string(ref.number) + ": column \"" +
                                              std::to_string(ref.number) + "\" does not exist.");
  }
  const std::string name = Trim(ref.name);
  for (std::size_t i = 0; i < columnNames.size(); ++i)
    if (AnsiSameText(columnNames[i], name)) {
      exactName = &columnNames[i];
      return columns[i];
    }
  RaiseEngineError(AE_COLUMN_NOT_FOUND, "The column \"" + std::string(ref.name) + "\" does not exist.");
}

std::string CursorObject::FieldName(UNSIGNED16 number) const {
  // With listed columns, a number out of range also goes this way, so that FieldIndex raises the
  // error.
  if (columns.empty() || number < 1 || number > columns.size())
    return cursor->Schema().Fields()[static_cast<std::size_t>(FieldIndex(AdsFieldRef(number)))].name;
  return columnNames[number - 1u];
}

CursorTarget Engine::LookUpTarget(ADSHANDLE handle) {
  auto it = indexes.find(handle);
  CursorTarget target = CursorOnly(it == indexes.end() ? handle : it->second.cursor);
  if (it != indexes.end()) target.order = &target.cursor->Orders()[static_cast<std::size_t>(it->second.order)];
  // Reached only once the handle is resolved, so a bad handle leaves the previous look-up in
  // place.
  detail::engineGate.lastHandle = handle;
  detail::engineGate.lastTarget = target;
  return target;
}

void Engine::CloseCursor(ADSHANDLE handle) {
  ForgetLookups();
  auto it = cursors.find(handle);
  if (it == cursors.end()) RaiseEngineError(AE_INVALID_HANDLE);
  for (IndexOrder& order : it->second->cursor->Orders()) indexes.erase(order.handle);
  auto conn = connections.find(it->second->connection);
  if (conn != connections.end()) std::erase(conn->second.cursors, handle);
  // Only table cursors give back an open; an SQL result skips both branches. This has to come
  // before the erase below, because the cursor is still asked for its file and its exclusive flag.
  if (TableRows* rows = it->second->cursor->Rows(); rows != nullptr && it->second->kind == ADS_TABLE) {
    rows->Close(it->second->cursor->Exclusive());
  } else if (it->second->kind == ADS_TABLE) {
    TableShare& share = it->second->cursor->File().Share();
    --share.opens;
    if (it->second->cursor->Exclusive()) {
      share.exclusive = false;
      share.exclusiveProcess = 0;
    }
    ReleaseOpenLock(it->second->cursor->File(), it->second->cursor->Exclusive());
  }
  // Destroying the cursor first lets go of its use of the file, so that a count of 1 below means
  // only the pool still holds it.
  cursors.erase(it);
  // A file handle no cursor uses any more is closed, unless a transaction still needs it.
  if (conn != connections.end() && !conn->second.transaction.active)
    std::erase_if(conn->second.files, [](const auto& entry) { return entry.second.use_count() == 1; });
}

Statement* StatementOf(ADSHANDLE handle) {
  auto& statements = Engine::Instance().statements;
  auto it = statements.find(handle);
  return it == statements.end() ? nullptr : it->second.get();
}

void RaiseMissingOut() { RaiseEngineError(AE_INVALID_ARGUMENT, "An output argument is missing."); }

// The capacity must include the terminator, but the length reported excludes it: "ABC" with a
// capacity of 3 fails and sets *len to 3, though 4 bytes are needed. The capacity is at most
// 65535, so a text longer than 65534 bytes never fits, and the reported length stops at 0xFFFF.
void PutText(const std::string& text, char* buffer, UNSIGNED16* len) {
  RequireOut(len);
  if (buffer == nullptr || *len < text.size() + 1) {
    *len = static_cast<UNSIGNED16>(std::min<std::size_t>(text.size(), 0xFFFF));
    RaiseEngineError(AE_INSUFFICIENT_BUFFER, "Needed " + std::to_string(text.size() + 1) + " bytes.");
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  *len = static_cast<UNSIGNED16>(text.size());
}

// No terminator is added, so unlike PutText a value of 4 bytes fits a capacity of 4. On a short
// buffer *len receives the size needed before the error is raised.
void PutBytesChecked(const char* bytes, std::size_t size, UNSIGNED8* buffer, UNSIGNED32* len) {
  RequireOut(len);
  // An empty value fits any buffer, even none: callers size theirs by the length they asked for.
  if (size == 0) {
    *len = 0;
    return;
  }
  if (buffer == nullptr || *len < size) {
    *len = static_cast<UNSIGNED32>(size);
    RaiseEngineError(AE_INSUFFICIENT_BUFFER, "Needed " + std::to_string(size) + " bytes.");
  }
  std::memcpy(buffer, bytes, size);
  *len = static_cast<UNSIGNED32>(size);
}
