// The registry store. One parsed copy per process, refreshed when the file changed; reads
// take the store's lock shared, changes take it exclusive and re-read before changing, so
// two processes writing at once both keep their changes.
#include "platform/runtime/Registry.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The one parsed copy and what it was parsed from. The path, the identity and whether the file
// existed must describe the same moment as the document, since Refresh trusts them to decide
// whether to parse again.
struct StoreCache {
  std::mutex lock;
  String osPath;
  detail::FileIdentity identity;
  bool exists = false;
  detail::IniDocument document;
};

// Built at the first call, so code that runs during static initialisation can use the registry
// too.
StoreCache& Stores() {
  static StoreCache cache;
  return cache;
}

// Brings the cache up to date with the file; the caller holds both locks.
void Refresh(StoreCache& cache, const String& osPath) {
  detail::FileIdentity identity;
  const bool exists = detail::IdentityOf(osPath, identity);
  // A missing file is a state of its own: while it stays missing, the empty document is kept and
  // nothing is parsed.
  if (cache.osPath == osPath && exists == cache.exists && identity == cache.identity) return;
  String text;
  if (!exists || !detail::ReadWholeFile(osPath, text)) text.clear();
  cache.document.Parse(text);
  cache.osPath = osPath;
  cache.exists = exists;
  cache.identity = identity;
}

template <class Query>
auto ReadStore(Query query) {
  StoreCache& cache = Stores();
  const String osPath = ResolvePath(RegistryStoreFile());
  // Readers need the mutex exclusively as well, because Refresh may rewrite the shared cache. It
  // comes before the file lock here and in ChangeStore, and it is not recursive, so a query must
  // not call ReadStore or ChangeStore itself.
  std::lock_guard guard(cache.lock);
  // The lock is on a file beside the store, because each change replaces the store: a lock on the
  // old file would not hold back a process that opens the new one.
  detail::FileLock fileLock(osPath + ".lock", false);
  Refresh(cache, osPath);
  // The plain auto return type makes the result a copy, which outlives the locks. A query must not
  // return a pointer into the document, as the next Refresh may parse it anew.
  return query(static_cast<const detail::IniDocument&>(cache.document));
}

// The change returns whether it changed anything; only then is the file written.
template <class Change>
void ChangeStore(const String& what, Change change) {
  StoreCache& cache = Stores();
  const String osPath = ResolvePath(RegistryStoreFile());
  std::lock_guard guard(cache.lock);
  detail::FileLock fileLock(osPath + ".lock", true);
  Refresh(cache, osPath);
  // A change that returns false must have left the document alone: the cache still counts as
  // matching the file, so an edit made here would be seen by later reads but not be on disk.
  if (!change(cache.document)) return;
  if (detail::ReplaceFile(osPath, cache.document.Serialize()) != 0) {
    cache.osPath.clear();  // the file still holds the old store: read it again next time
    throw ERegistryException("Failed to set data for '" + what + "'");
  }
  // Takes the identity of the file just written while the lock is still held, so the next Refresh
  // does not parse our own change again.
  cache.exists = detail::IdentityOf(osPath, cache.identity);
}

// Splits at either separator and joins the non-empty parts with '\', so leading, trailing and
// doubled separators vanish: "/Software//Company\" becomes "Software\Company", and "\" becomes
// empty.
String NormaliseKey(const String& key) {
  String result;
  String part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!result.empty()) result += '\\';
    result += part;
    part.clear();
  };
  for (char c : key) {
    if (c == '\\' || c == '/') flush();
    else part += c;
  }
  flush();
  return result;
}

// Empty for HKEY_CURRENT_USER and for a root not listed: their sections carry no prefix, and
// callers take an empty prefix to mean the current user.
String RootPrefix(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return "HKEY_USERS";
    default:
      return String();
  }
}

bool IsOtherRoot(const String& section) {
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE", "HKEY_USERS"}) {
    const String name = root;
    if (AnsiSameText(section, name) || AnsiSameText(section.substr(0, name.size() + 1), name + "\\")) return true;
  }
  return false;
}

// Whether the section is the key or lies below it, ignoring case. The separator is part of the
// comparison, so "Software\App" holds "Software\App\Sub" but not "Software\Apple". An empty key
// holds every section, those of the other roots included.
bool IsWithin(const String& section, const String& key) {
  if (key.empty()) return true;
  return AnsiSameText(section, key) || AnsiSameText(section.substr(0, key.size() + 1), key + "\\");
}

// A key exists when it or anything below it has a section, so "Software" exists once
// "Software\Company" is stored, without a section of its own.
bool KeyIn(const detail::IniDocument& document, const String& section) {
  for (const String& name : document.Sections())
    if (IsWithin(name, section)) return true;
  return false;
}

// Immediate subkeys of a section, in store order, each once.
std::vector<String> SubKeysIn(const detail::IniDocument& document, const String& section, bool currentUser) {
  std::vector<String> names;
  const size_t skip = section.empty() ? 0 : section.size() + 1;
  for (const String& name : document.Sections()) {
    // A name no longer than skip is the section itself. At the current user's root the other
    // roots' sections are left out, as they sit in the same document and would show up as subkeys.
    if (name.size() <= skip || !IsWithin(name, section) || (section.empty() && currentUser && IsOtherRoot(name)))
      continue;
    // For section "Software" skip is 9, so "Software\Company\App" yields the 7 characters from 9
    // up to the separator at 16, "Company". With no further separator find gives npos, and the
    // oversized length takes the rest of the name.
    const String child = name.substr(skip, name.find('\\', skip) - skip);
    bool seen = false;
    for (const String& known : names) seen = seen || AnsiSameText(known, child);
    if (!seen && !child.empty()) names.push_back(child);
  }
  return names;
}

// Escapes line breaks, so a value stays on one line of the store, and quotes and backslashes, so
// Decode can undo it: a"b becomes "a\"b".
String EncodeString(const String& value) {
  String encoded = "\"";
  for (char c : value) {
    switch (c) {
      case '\\': encoded += "\\\\"; break;
      case '"': encoded += "\\\""; break;
      case '\r': encoded += "\\r"; break;
      case '\n': encoded += "\\n"; break;
      default: encoded += c;
    }
  }
  return encoded + "\"";
}

// The unsigned cast gives negative numbers their eight digits: -1 is stored as dword:ffffffff.
// That is 14 characters and the terminator, within the 16 of the buffer.
String EncodeInteger(Integer value) {
  char text[16];
  std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
  return text;
}

struct Decoded {
  bool isInteger = false;
  Integer integer = 0;
  String text;
};

Decoded Decode(const String& stored) {
  Decoded decoded;
  // A string written by EncodeString starts with a quote, so text that happens to read "dword:1"
  // is never taken for an integer.
  if (stored.size() > 6 && SameText(stored.substr(0, 6), "dword:")) {
    decoded.isInteger = true;
    decoded.integer = static_cast<Integer>(std::strtoul(stored.c_str() + 6, nullptr, 16));
    return decoded;
  }
  if (stored.size() < 2 || stored.front() != '"' || stored.back() != '"') {
    decoded.text = stored;  // written by hand without quotes
    return decoded;
  }
  for (size_t i = 1; i + 1 < stored.size(); ++i) {
    char c = stored[i];
    // A backslash right before the closing quote has nothing to escape and is kept as it is, so
    // the quote never becomes part of the text.
    if (c == '\\' && i + 2 < stored.size()) {
      c = stored[++i];
      // Only r and n change their meaning; any other escaped character stands for itself, which
      // restores '\\' and '\"'.
      c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    decoded.text += c;
  }
  return decoded;
}

}  // namespace

String RegistryStoreFile() { return ConfigFolder() + "/registry.ini"; }

// ---- TRegistry ----

String TRegistry::SectionOf(const String& key) const {
  const String normalised = NormaliseKey(key);
  String path = !key.empty() && (key[0] == '\\' || key[0] == '/') ? normalised
                : currentPath_.empty()                           ? normalised
                : normalised.empty()                             ? currentPath_
                                                                 : currentPath_ + "\\" + normalised;
  const String prefix = RootPrefix(rootKey_);
  if (prefix.empty()) return path;
  return path.empty() ? prefix : prefix + "\\" + path;
}

// The leading separator marks the path as absolute; without it SectionOf would append the open
// path to itself, "Software\Software". With no key open, values belong to the root's own section.
String TRegistry::OpenSection() const { return SectionOf(keyOpen_ ? String("\\") + currentPath_ : String("\\")); }

void TRegistry::SetRootKey(HKEY rootKey) {
  CloseKey();
  rootKey_ = rootKey;
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  const String section = SectionOf(key);
  const bool exists = ReadStore([&](const detail::IniDocument& document) { return KeyIn(document, section); });
  if (!exists) {
    if (!canCreate) return false;
    ChangeStore(key, [&](detail::IniDocument& document) {
      // Tested again under the exclusive lock: another process may have created the key since the
      // shared read above.
      if (KeyIn(document, section)) return false;
      document.AddSection(section);
      return true;
    });
  }
  const String prefix = RootPrefix(rootKey_);
  // SectionOf puts the root's prefix on again at each use, so the open path is kept without it.
  // NormaliseKey removes the separator left in front: "HKEY_USERS\App" is cut to "\App" and kept
  // as "App".
  currentPath_ = prefix.empty() ? section : NormaliseKey(section.substr(prefix.size()));
  keyOpen_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  if (!OpenKey(key, false)) return false;
  readOnly_ = true;
  return true;
}

// True also when the key was there already; a failed write raises. The open key stays as it is.
bool TRegistry::CreateKey(const String& key) {
  const String section = SectionOf(key);
  ChangeStore(key, [&](detail::IniDocument& document) {
    if (KeyIn(document, section)) return false;
    document.AddSection(section);
    return true;
  });
  return true;
}

void TRegistry::CloseKey() {
  currentPath_.clear();
  keyOpen_ = false;
  readOnly_ = false;
}

bool TRegistry::KeyExists(const String& key) {
  const String section = SectionOf(key);
  return ReadStore([&](const detail::IniDocument& document) { return KeyIn(document, section); });
}

bool TRegistry::DeleteKey(const String& key) {
  const String section = SectionOf(key);
  if (section.empty() || section == RootPrefix(rootKey_)) return false;  // never the whole root
  bool deleted = false;
  ChangeStore(key, [&](detail::IniDocument& document) {
    // The erase stands before the || so that it runs for each section within the key, not just
    // until the first success.
    for (const String& name : document.Sections())
      if (IsWithin(name, section)) deleted = document.EraseSection(name) || deleted;
    return deleted;
  });
  return deleted;
}

bool TRegistry::HasSubKeys() { return !KeyNames().empty(); }

void TRegistry::CheckWritable(const String& name) const {
  if (readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
}

bool TRegistry::ValueExists(const String& name) {
  const String section = OpenSection();
  return ReadStore([&](const detail::IniDocument& document) { return document.Find(section, name) != nullptr; });
}

bool TRegistry::DeleteValue(const String& name) {
  CheckWritable(name);
  const String section = OpenSection();
  bool deleted = false;
  // The same result tells ChangeStore whether to write, so deleting a missing value leaves the
  // file untouched.
  ChangeStore(name, [&](detail::IniDocument& document) { return deleted = document.Delete(section, name); });
  return deleted;
}

std::optional<String> TRegistry::StoredValue(const String& name) const {
  const String section = OpenSection();
  // Copies the text while the locks are held, as the pointer from Find leads into the shared
  // document.
  return ReadStore([&](const detail::IniDocument& document) {
    const String* value = document.Find(section, name);
    return value ? std::optional<String>(*value) : std::nullopt;
  });
}

void TRegistry::StoreValue(const String& name, const String& encoded) {
  CheckWritable(name);
  const String section = OpenSection();
  ChangeStore(name, [&](detail::IniDocument& document) {
    document.Set(section, name, encoded);
    return true;
  });
}

String TRegistry::ReadString(const String& name) {
  const auto stored = StoredValue(name);
  if (!stored) return String();
  const Decoded decoded = Decode(*stored);
  // Types are not converted here. TRegistryIniFile relies on this exception, and on its twin in
  // ReadInteger, to learn how a value is stored.
  if (decoded.isInteger) throw ERegistryException("Invalid data type for '" + name + "'");
  return decoded.text;
}

void TRegistry::WriteString(const String& name, const String& value) { StoreValue(name, EncodeString(value)); }

Integer TRegistry::ReadInteger(const String& name) {
  const auto stored = StoredValue(name);
  if (!stored) throw ERegistryException("Failed to get data for '" + name + "'");
  const Decoded decoded = Decode(*stored);
  if (!decoded.isInteger) throw ERegistryException("Invalid data type for '" + name + "'");
  return decoded.integer;
}

void TRegistry::WriteInteger(const String& name, Integer value) { StoreValue(name, EncodeInteger(value)); }

std::vector<String> TRegistry::KeyNames() {
  const String section = OpenSection();
  const bool currentUser = RootPrefix(rootKey_).empty();
  return ReadStore(
      [&](const detail::IniDocument& document) { return SubKeysIn(document, section, currentUser); });
}

std::vector<String> TRegistry::ValueNames() {
  const String section = OpenSection();
  return ReadStore([&](const detail::IniDocument& document) { return document.Keys(section); });
}

void TRegistry::GetKeyNames(TStrings& strings) { detail::FillStrings(strings, KeyNames()); }

void TRegistry::GetValueNames(TStrings& strings) { detail::FillStrings(strings, ValueNames()); }

// ---- TRegistryIniFile ----

TRegistryIniFile::TRegistryIniFile(const String& fileName) : TCustomIniFile(fileName) {}

// The leading separator makes the key absolute. An empty section gives the file's own key, since
// the trailing separator is dropped later.
String TRegistryIniFile::KeyOf(const String& section) const { return "\\" + FileName() + "\\" + section; }

String TRegistryIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  TRegistry registry;
  if (!registry.OpenKey(KeyOf(section), false) || !registry.ValueExists(ident)) return defaultValue;
  try {
    return registry.ReadString(ident);
  } catch (const ERegistryException&) {
    // Stored as an integer: given as decimal text, so dword:0000000a reads as "10".
    return IntToStr(registry.ReadInteger(ident));
  }
}

void TRegistryIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TRegistry registry;
  registry.OpenKey(KeyOf(section), true);
  registry.WriteString(ident, value);
}

Integer TRegistryIniFile::ReadInteger(const String& section, const String& ident, Integer defaultValue) {
  TRegistry registry;
  if (!registry.OpenKey(KeyOf(section), false) || !registry.ValueExists(ident)) return defaultValue;
  try {
    return registry.ReadInteger(ident);
  } catch (const ERegistryException&) {
    return TCustomIniFile::ReadInteger(section, ident, defaultValue);
  }
}

void TRegistryIniFile::WriteInteger(const String& section, const String& ident, Integer value) {
  TRegistry registry;
  registry.OpenKey(KeyOf(section), true);
  // A value stored as text stays text.
  bool isText = false;
  if (registry.ValueExists(ident)) {
    try {
      // Called only to see whether it raises, which means an integer is stored. A value not there
      // yet is also written as an integer.
      registry.ReadString(ident);
      isText = true;
    } catch (const ERegistryException&) {
    }
  }
  if (isText) registry.WriteString(ident, IntToStr(value));
  else registry.WriteInteger(ident, value);
}

bool TRegistryIniFile::SectionExists(const String& section) { return TRegistry().KeyExists(KeyOf(section)); }

bool TRegistryIniFile::ValueExists(const String& section, const String& ident) {
  TRegistry registry;
  return registry.OpenKey(KeyOf(section), false) && registry.ValueExists(ident);
}

std::vector<String> TRegistryIniFile::SectionKeys(const String& section) {
  TRegistry registry;
  return registry.OpenKey(KeyOf(section), false) ? registry.ValueNames() : std::vector<String>();
}

// Direct subkeys only: a section name holding a separator is a nested key, and just its first part
// is listed.
std::vector<String> TRegistryIniFile::SectionNames() {
  TRegistry registry;
  return registry.OpenKey("\\" + FileName(), false) ? registry.KeyNames() : std::vector<String>();
}

std::vector<String> TRegistryIniFile::SectionValues(const String& section) {
  std::vector<String> lines;
  // Goes through ReadString, so integers appear in decimal. Names and values are read under
  // separate locks, and a value removed in between is listed with nothing after the '='.
  for (const String& ident : SectionKeys(section)) lines.push_back(ident + "=" + ReadString(section, ident, ""));
  return lines;
}

void TRegistryIniFile::EraseSection(const String& section) { TRegistry().DeleteKey(KeyOf(section)); }

void TRegistryIniFile::DeleteKey(const String& section, const String& ident) {
  TRegistry registry;
  // Opened without creating, so deleting from a missing section does not add that section to the
  // store.
  if (registry.OpenKey(KeyOf(section), false)) registry.DeleteValue(ident);
}
