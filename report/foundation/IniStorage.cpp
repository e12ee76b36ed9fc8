// The storage classes and their registry.
#include "report/foundation/IniStorage.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/Registry.h"
#include "platform/runtime/Strings.h"

namespace {

// Keeps one process-wide record of the registered storage classes and the current selection, and
// turns that selection into storage objects. A storage object owns a library ini object, on a file
// or on the registry, and forwards its reads and writes to it. SelectStorage looks a class up by
// type name and stores it with a storage name; CreateInstance later passes that name to the
// class's Create function. One mutex guards the list and the selection, and it is not recursive,
// so code holding it must not call back into the plug-in functions.
struct PlugInState {
  std::mutex Lock;
  std::vector<const TppIniStorageClass*> Classes;
  const TppIniStorageClass* Selected = nullptr;
  String StorageName;

  // The ini file class goes in first and is preselected, so CreateInstance works before anyone
  // registers or selects. No lock is needed here, because initialisation of the static in PlugIns
  // lets one thread in and makes the others wait.
  PlugInState() {
    Selected = TppIniFile::Class();
    StorageName = TppIniFile::DefaultStorageName();
    Classes.push_back(TppIniFile::Class());
    Classes.push_back(TppRegistry::Class());
  }
};

PlugInState& PlugIns() {
  // Built on first use, so a Register call from another file's static initialiser still finds a
  // constructed list.
  static PlugInState state;
  return state;
}

// The prefix must not be empty, or the index would stop advancing. Matching runs on upper-cased
// copies while characters are taken from the original, so the result keeps its case; this relies
// on UpperCase preserving length. "($winsys)\My.ini" gives "My.ini".
String RemovePrefixIgnoringCase(const String& name, const String& prefix) {
  String result;
  result.reserve(name.size());
  const String upperName = UpperCase(name);
  const String upperPrefix = UpperCase(prefix);
  for (std::size_t i = 0; i < name.size();) {
    // Near the end compare sees only the characters left, so a shorter tail is unequal and gets
    // copied.
    if (upperName.compare(i, upperPrefix.size(), upperPrefix) == 0) {
      i += prefix.size();
    } else {
      result += name[i++];
    }
  }
  return result;
}

}  // namespace

// The pointer must not be null: the forwarding methods dereference it without a check.
TppCustomIniFileStorage::TppCustomIniFileStorage(std::unique_ptr<TCustomIniFile> iniFile)
    : iniFile_(std::move(iniFile)) {}

TppCustomIniFileStorage::~TppCustomIniFileStorage() = default;

void TppCustomIniFileStorage::EraseSection(const String& section) { iniFile_->EraseSection(section); }
bool TppCustomIniFileStorage::ReadBool(const String& section, const String& key, bool defaultValue) {
  return iniFile_->ReadBool(section, key, defaultValue);
}
TDateTime TppCustomIniFileStorage::ReadDate(const String& section, const String& key, TDateTime defaultValue) {
  return iniFile_->ReadDate(section, key, defaultValue);
}
TDateTime TppCustomIniFileStorage::ReadDateTime(const String& section, const String& key, TDateTime defaultValue) {
  return iniFile_->ReadDateTime(section, key, defaultValue);
}
double TppCustomIniFileStorage::ReadFloat(const String& section, const String& key, double defaultValue) {
  return iniFile_->ReadFloat(section, key, defaultValue);
}
Integer TppCustomIniFileStorage::ReadInteger(const String& section, const String& key, Integer defaultValue) {
  return iniFile_->ReadInteger(section, key, defaultValue);
}
String TppCustomIniFileStorage::ReadString(const String& section, const String& key, const String& defaultValue) {
  return iniFile_->ReadString(section, key, defaultValue);
}
TDateTime TppCustomIniFileStorage::ReadTime(const String& section, const String& key, TDateTime defaultValue) {
  return iniFile_->ReadTime(section, key, defaultValue);
}
void TppCustomIniFileStorage::WriteBool(const String& section, const String& key, bool value) {
  iniFile_->WriteBool(section, key, value);
}
void TppCustomIniFileStorage::WriteDate(const String& section, const String& key, TDateTime value) {
  iniFile_->WriteDate(section, key, value);
}
void TppCustomIniFileStorage::WriteDateTime(const String& section, const String& key, TDateTime value) {
  iniFile_->WriteDateTime(section, key, value);
}
void TppCustomIniFileStorage::WriteFloat(const String& section, const String& key, double value) {
  iniFile_->WriteFloat(section, key, value);
}
void TppCustomIniFileStorage::WriteInteger(const String& section, const String& key, Integer value) {
  iniFile_->WriteInteger(section, key, value);
}
void TppCustomIniFileStorage::WriteString(const String& section, const String& key, const String& value) {
  iniFile_->WriteString(section, key, value);
}
void TppCustomIniFileStorage::WriteTime(const String& section, const String& key, TDateTime value) {
  iniFile_->WriteTime(section, key, value);
}

// CreateIniFile is static because it runs before the base class is constructed, when no member
// could be used yet.
TppIniFile::TppIniFile(const String& storageName) : TppCustomIniFileStorage(CreateIniFile(storageName)) {}

std::unique_ptr<TCustomIniFile> TppIniFile::CreateIniFile(const String& storageName) {
  return std::make_unique<TIniFile>(RemovePrefixIgnoringCase(storageName, "($WINSYS)\\"));
}

const TppIniStorageClass* TppIniFile::Class() {
  // A single static descriptor gives the class one lasting address, which matters because the
  // registry stores and compares pointers.
  static const TppIniStorageClass cls{
      "TppIniFile", &TppIniFile::StorageType, &TppIniFile::DefaultStorageName,
      [](const String& name) -> std::unique_ptr<TppIniStorage> { return std::make_unique<TppIniFile>(name); }};
  return &cls;
}

TppRegistry::TppRegistry(const String& storageName) : TppCustomIniFileStorage(CreateIniFile(storageName)) {}

std::unique_ptr<TCustomIniFile> TppRegistry::CreateIniFile(const String& storageName) {
  // Unlike the ini file variant, the name is passed on as given, with no prefix removed.
  return std::make_unique<TRegistryIniFile>(storageName);
}

const TppIniStorageClass* TppRegistry::Class() {
  static const TppIniStorageClass cls{
      "TppRegistry", &TppRegistry::StorageType, &TppRegistry::DefaultStorageName,
      [](const String& name) -> std::unique_ptr<TppIniStorage> { return std::make_unique<TppRegistry>(name); }};
  return &cls;
}

void TppIniStoragePlugIns::Register(const TppIniStorageClass* storageClass) {
  if (!storageClass) return;
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  // Only the pointer is stored, so the descriptor must outlive its registration. Duplicates are
  // kept and counted.
  s.Classes.push_back(storageClass);
}

void TppIniStoragePlugIns::UnRegister(const TppIniStorageClass* storageClass) {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  auto it = std::find(s.Classes.begin(), s.Classes.end(), storageClass);
  // Removes one entry, the earliest, so a class registered twice stays findable. An unknown class
  // is ignored, and the selection is a separate field that stays as it was.
  if (it != s.Classes.end()) s.Classes.erase(it);
}

const TppIniStorageClass* TppIniStoragePlugIns::FindPlugInClass(const String& storageType) {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  // The built-in classes come first, so a later class reporting "inifile" is not found while
  // TppIniFile is still registered.
  for (const TppIniStorageClass* cls : s.Classes)
    if (SameText(cls->StorageType(), storageType)) return cls;
  return nullptr;
}

int TppIniStoragePlugIns::Count() {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  return static_cast<int>(s.Classes.size());
}

void TppIniStoragePlugIn::SetPlugInClass(const TppIniStorageClass* storageClass) {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  s.Selected = storageClass;
}

const TppIniStorageClass* TppIniStoragePlugIn::GetPlugInClass() {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  return s.Selected;
}

void TppIniStoragePlugIn::SetStorageName(const String& storageName) {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  s.StorageName = storageName;
}

String TppIniStoragePlugIn::GetStorageName() {
  PlugInState& s = PlugIns();
  std::lock_guard guard(s.Lock);
  // The copy is made before the guard releases the mutex, so the caller's string is unaffected by
  // later changes.
  return s.StorageName;
}

std::unique_ptr<TppIniStorage> TppIniStoragePlugIn::CreateInstance() {
  // Both getters release the mutex before Create runs, so a storage constructor may itself use the
  // registry. A null class, which SetPlugInClass accepts, ends in the exception.
  const TppIniStorageClass* cls = GetPlugInClass();
  if (!cls) throw EInvalidOperation("No settings storage class is selected");
  return cls->Create(GetStorageName());
}

bool TppIniStoragePlugIn::SelectStorage(const String& storageType, const String& storageName) {
  // The lookup comes first so that a failure leaves the selection alone. No lock is taken here,
  // since each helper locks for itself.
  const TppIniStorageClass* cls = TppIniStoragePlugIns::FindPlugInClass(storageType);
  if (!cls) return false;
  SetPlugInClass(cls);
  SetStorageName(storageName);
  return true;
}
