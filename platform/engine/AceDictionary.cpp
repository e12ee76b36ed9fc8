// Call interface: data dictionaries.
#include "platform/engine/CipherKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/Paths.h"

#include <filesystem>

namespace {

// Serves a connection's data dictionary: listing its tables, reading a table's default index,
// creating a dictionary file, and adding users and tables. Each entry point runs its body inside
// EngineCall, whose result becomes the return code. Except for creation and the two calls that
// work on an open search, the functions reach the dictionary through this helper, which refuses a
// connection that has none. A search must start with AdsDDFindFirstObject, which stores a list in
// the engine's shared finds map. AdsDDFindNextObject walks that list, and AdsDDFindClose removes
// it.
Dictionary& DictionaryOf(ADSHANDLE connection) {
  ConnectionObject& c = Engine::Instance().ConnectionOf(connection);
  if (!c.dictionary) RaiseEngineError(AE_NOT_A_DICTIONARY);
  return *c.dictionary;
}

}  // namespace

UNSIGNED32 AdsDDFindFirstObject(ADSHANDLE connection, UNSIGNED16 objectType, const char*, char* name,
                                UNSIGNED16* len, ADSHANDLE* find) {
  return EngineCall(__func__, [&] {
    RequireOut(find);
    *find = 0;
    Engine& e = Engine::Instance();
    Dictionary& d = DictionaryOf(connection);
    // The names are copied here, so a table added to the dictionary later does not show up in a
    // search already open.
    auto list = std::make_unique<FindList>();
    list->connection = connection;
    // Tables are the only objects this engine's dictionaries hold.
    if (objectType == ADS_DD_TABLE_OBJECT)
      for (const DictionaryTable& t : d.Tables()) list->names.push_back(t.name);
    // An empty list and an unsupported object type end the same way: with this error, a find
    // handle of 0 and nothing to close.
    if (list->names.empty()) RaiseEngineError(AE_NO_MORE_DICTIONARY_OBJECTS);
    // The first name goes out before the handle is made, so an error raised here leaves no entry
    // in finds.
    PutText(list->names[0], name, len);
    list->next = 1;
    ADSHANDLE h = e.NewHandle();
    e.finds[h] = std::move(list);
    *find = h;
  });
}

UNSIGNED32 AdsDDFindNextObject(ADSHANDLE connection, ADSHANDLE find, char* name, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    auto& finds = Engine::Instance().finds;
    auto it = finds.find(find);
    // The handle must belong to the connection that opened the search; another connection's handle
    // counts as invalid.
    if (it == finds.end() || it->second->connection != connection) RaiseEngineError(AE_INVALID_HANDLE);
    FindList& list = *it->second;
    // With three names, the first call returns index 0 and sets next to 1, two more calls return 1
    // and 2, and the call after that finds next at 3 and stops here. The list stays in finds until
    // it is closed.
    if (list.next >= list.names.size()) RaiseEngineError(AE_NO_MORE_DICTIONARY_OBJECTS);
    PutText(list.names[list.next], name, len);
    // Advancing last means that a name that could not be delivered is offered again.
    ++list.next;
  });
}

UNSIGNED32 AdsDDFindClose(ADSHANDLE connection, ADSHANDLE find) {
  return EngineCall(__func__, [&] {
    auto& finds = Engine::Instance().finds;
    auto it = finds.find(find);
    if (it == finds.end() || it->second->connection != connection) RaiseEngineError(AE_INVALID_HANDLE);
    finds.erase(it);
  });
}

UNSIGNED32 AdsDDGetTableProperty(ADSHANDLE connection, const char* table, UNSIGNED16 property, void* value,
                                 UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    const DictionaryTable* t = DictionaryOf(connection).FindTable(TextOrEmpty(table));
    if (t == nullptr) RaiseEngineError(AE_TABLE_NOT_IN_DICTIONARY, "\"" + TextOrEmpty(table) + "\".");
    // An unsupported property and a table without a default index give the same error.
    if (property != ADS_DD_TABLE_DEFAULT_INDEX || t->defaultIndex.empty())
      RaiseEngineError(AE_DICTIONARY_PROPERTY_NOT_SET, "Property " + std::to_string(property) + ".");
    PutText(t->defaultIndex, static_cast<char*>(value), len);
  });
}

UNSIGNED32 EngineCreateDictionary(const char* path, const char* user, const char* password) {
  return EngineCall(__func__, [&] {
    if (path == nullptr || *path == '\0') RaiseEngineError(AE_INVALID_ARGUMENT, "No dictionary path was given.");
    if (detail::ResolveExisting(path)) RaiseEngineError(AE_TABLE_EXISTS, "\"" + std::string(path) + "\".");
    std::string file = ResolvePath(path);
    std::string folder = std::filesystem::path(file).parent_path().string();
    std::error_code ec;
    // A bare file name has an empty parent path, so the current directory is tested instead. The
    // error_code overload makes a failed test count as "not a directory" rather than throw a
    // filesystem exception.
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec))
      RaiseEngineError(AE_PATH_NOT_FOUND, "\"" + folder + "\".");
    Dictionary::Create(file, TextOrEmpty(user), TextOrEmpty(password));
  });
}

UNSIGNED32 EngineDictionaryAddUser(ADSHANDLE connection, const char* user, const char* password) {
  return EngineCall(__func__, [&] {
    Engine::Instance().RequireWritable(connection);
    DictionaryOf(connection).AddUser(TextOrEmpty(user), TextOrEmpty(password));
  });
}

UNSIGNED32 EngineDictionaryAddTable(ADSHANDLE connection, const char* name, const char* file, const char* password) {
  return EngineCall(__func__, [&] {
    Engine::Instance().RequireWritable(connection);
    Dictionary& d = DictionaryOf(connection);
    if (d.FindTable(TextOrEmpty(name)))
      RaiseEngineError(AE_TABLE_EXISTS, "\"" + TextOrEmpty(name) + "\" is in the dictionary.");
    auto path = detail::ResolveExisting(detail::TableFileName(d.Folder(), TextOrEmpty(file)));
    if (!path) RaiseEngineError(AE_TABLE_NOT_FOUND, "\"" + TextOrEmpty(file) + "\".");
    std::string canonical = std::filesystem::weakly_canonical(*path).string();
    // Opening the file before adding the entry means a file that cannot be opened never enters the
    // dictionary.
    auto table = TableFile::Open(canonical, true);
    DictionaryTable entry;
    entry.name = TextOrEmpty(name);
    // Both sides are made canonical so that they share a prefix: with folder /data/app, the file
    // /data/app/sub/t.adt is stored as sub/t.adt.
    entry.file = std::filesystem::relative(canonical, std::filesystem::weakly_canonical(d.Folder())).string();
    entry.defaultIndex = table->DefaultIndex();
    if (table->Encrypted()) {
      // The key is derived only to test the password, then wiped; the entry keeps the password
      // itself, and only for an encrypted table.
      std::string key = table->KeyText(TextOrEmpty(password));  // throws for a wrong password
      detail::WipeText(key);
      entry.password = TextOrEmpty(password);
    }
    d.AddTable(entry);
  });
}
