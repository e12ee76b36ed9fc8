// The registry, kept as an ini-style store: registry.ini in the configuration folder, one
// section per key path ("Software\Company\App"; keys under HKEY_LOCAL_MACHINE carry that
// prefix). Values keep their type: strings are written in double quotes with '\' escapes,
// integers as dword:hhhhhhhh. Every change replaces the file in one step under a lock
// (registry.ini.lock) that readers share, so processes never see half a store.
#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/IniFiles.h"

using HKEY = Cardinal;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

KOVAR_DECLARE_EXCEPTION(ERegistryException, Exception);

// ConfigFolder()/registry.ini.
String RegistryStoreFile();

class TRegistry : public TObject {
  KOVAR_CLASS(TRegistry, TObject)

  TRegistry() = default;

  HKEY RootKey() const { return rootKey_; }
  // Changing the root closes the open key.
  void SetRootKey(HKEY rootKey);
  // The open key's path, without a leading separator; empty when none is open.
  const String& CurrentPath() const { return currentPath_; }

  // A key starting with '\' is taken from the root, others from the open key.
  bool OpenKey(const String& key, bool canCreate);
  bool OpenKeyReadOnly(const String& key);
  bool CreateKey(const String& key);
  void CloseKey();
  bool KeyExists(const String& key);
  // Removes the key with its subkeys and values.
  bool DeleteKey(const String& key);
  bool HasSubKeys();

  bool ValueExists(const String& name);
  bool DeleteValue(const String& name);
  // Empty for a missing value; ERegistryException "Invalid data type for '<name>'" for an integer.
  String ReadString(const String& name);
  void WriteString(const String& name, const String& value);
  // ERegistryException "Invalid data type for '<name>'" for a string value,
  // "Failed to get data for '<name>'" for a missing one.
  Integer ReadInteger(const String& name);
  void WriteInteger(const String& name, Integer value);
  bool ReadBool(const String& name) { return ReadInteger(name) != 0; }
  void WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }

  std::vector<String> KeyNames();
  std::vector<String> ValueNames();
  void GetKeyNames(TStrings& strings);
  void GetValueNames(TStrings& strings);

 private:
  String SectionOf(const String& key) const;
  String OpenSection() const;
  void CheckWritable(const String& name) const;
  // The value's stored text in the open key, encoded; none when it is not there.
  std::optional<String> StoredValue(const String& name) const;
  // Stores the encoded text of the value in the open key, where it may be written.
  void StoreValue(const String& name, const String& encoded);
  HKEY rootKey_ = HKEY_CURRENT_USER;
  String currentPath_;
  bool keyOpen_ = false;
  bool readOnly_ = false;
};

// An ini file over the registry: sections are subkeys of the key given as the file name,
// under HKEY_CURRENT_USER; values are strings (integers written as strings, as the class
// library does through this class). Its overrides are TIniFile's list (IniFiles.h) because both
// answer TCustomIniFile's calls; the stores under them (registry keys, a file's lines) share no
// code to merge.
class TRegistryIniFile : public TCustomIniFile {
  KOVAR_CLASS(TRegistryIniFile, TCustomIniFile)

  explicit TRegistryIniFile(const String& fileName);

  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  // Integers stored as registry integers read as such; strings go through the text rules.
  Integer ReadInteger(const String& section, const String& ident, Integer defaultValue) override;
  void WriteInteger(const String& section, const String& ident, Integer value) override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;
  std::vector<String> SectionKeys(const String& section) override;
  std::vector<String> SectionNames() override;
  std::vector<String> SectionValues(const String& section) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  void UpdateFile() override {}

 private:
  String KeyOf(const String& section) const;
};
