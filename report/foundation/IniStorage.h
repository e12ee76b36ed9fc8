// Settings storage: where the designer, dialogs and wizards keep user preferences. A storage
// class is chosen by its type name ("IniFile" or "Registry"); each user creates a fresh
// storage object with TppIniStoragePlugIn::CreateInstance, reads or writes, and frees it.
#pragma once
#include <memory>
#include <vector>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/ObjectBase.h"

class TppIniStorage;

// A storage class reference: its class functions and its virtual constructor.
struct TppIniStorageClass {
  const char* ClassName;
  String (*StorageType)();
  String (*DefaultStorageName)();
  std::unique_ptr<TppIniStorage> (*Create)(const String& storageName);
};

class TppIniStorage : public TObject {
  KOVAR_CLASS(TppIniStorage, TObject)

  TppIniStorage() = default;

  virtual void EraseSection(const String& section) = 0;
  virtual bool ReadBool(const String& section, const String& key, bool defaultValue) = 0;
  virtual TDateTime ReadDate(const String& section, const String& key, TDateTime defaultValue) = 0;
  virtual TDateTime ReadDateTime(const String& section, const String& key, TDateTime defaultValue) = 0;
  virtual double ReadFloat(const String& section, const String& key, double defaultValue) = 0;
  virtual Integer ReadInteger(const String& section, const String& key, Integer defaultValue) = 0;
  virtual String ReadString(const String& section, const String& key, const String& defaultValue) = 0;
  virtual TDateTime ReadTime(const String& section, const String& key, TDateTime defaultValue) = 0;
  virtual void WriteBool(const String& section, const String& key, bool value) = 0;
  virtual void WriteDate(const String& section, const String& key, TDateTime value) = 0;
  virtual void WriteDateTime(const String& section, const String& key, TDateTime value) = 0;
  virtual void WriteFloat(const String& section, const String& key, double value) = 0;
  virtual void WriteInteger(const String& section, const String& key, Integer value) = 0;
  virtual void WriteString(const String& section, const String& key, const String& value) = 0;
  virtual void WriteTime(const String& section, const String& key, TDateTime value) = 0;
};

// A storage over one of the class library's ini objects, which it owns.
class TppCustomIniFileStorage : public TppIniStorage {
  KOVAR_CLASS(TppCustomIniFileStorage, TppIniStorage)

  ~TppCustomIniFileStorage() override;

  TCustomIniFile& IniFile() const { return *iniFile_; }

  void EraseSection(const String& section) override;
  bool ReadBool(const String& section, const String& key, bool defaultValue) override;
  TDateTime ReadDate(const String& section, const String& key, TDateTime defaultValue) override;
  TDateTime ReadDateTime(const String& section, const String& key, TDateTime defaultValue) override;
  double ReadFloat(const String& section, const String& key, double defaultValue) override;
  Integer ReadInteger(const String& section, const String& key, Integer defaultValue) override;
  String ReadString(const String& section, const String& key, const String& defaultValue) override;
  TDateTime ReadTime(const String& section, const String& key, TDateTime defaultValue) override;
  void WriteBool(const String& section, const String& key, bool value) override;
  void WriteDate(const String& section, const String& key, TDateTime value) override;
  void WriteDateTime(const String& section, const String& key, TDateTime value) override;
  void WriteFloat(const String& section, const String& key, double value) override;
  void WriteInteger(const String& section, const String& key, Integer value) override;
  void WriteString(const String& section, const String& key, const String& value) override;
  void WriteTime(const String& section, const String& key, TDateTime value) override;

 protected:
  // Takes ownership of the ini object the subclass made from the storage name.
  explicit TppCustomIniFileStorage(std::unique_ptr<TCustomIniFile> iniFile);

 private:
  std::unique_ptr<TCustomIniFile> iniFile_;
};

// The ini file "DIrazade.ini" in the configuration folder (the "($WINSYS)\" prefix).
class TppIniFile : public TppCustomIniFileStorage {
  KOVAR_CLASS(TppIniFile, TppCustomIniFileStorage)

  explicit TppIniFile(const String& storageName);

  static const TppIniStorageClass* Class();
  static String StorageType() { return "IniFile"; }
  static String DefaultStorageName() { return "($WINSYS)\\DIrazade.ini"; }
  // The name with every "($WINSYS)\" removed (ignoring case), as an ini object.
  static std::unique_ptr<TCustomIniFile> CreateIniFile(const String& storageName);
};

// The registry key "DIrazade" under the current user, used like an ini file.
class TppRegistry : public TppCustomIniFileStorage {
  KOVAR_CLASS(TppRegistry, TppCustomIniFileStorage)

  explicit TppRegistry(const String& storageName);

  static const TppIniStorageClass* Class();
  static String StorageType() { return "Registry"; }
  static String DefaultStorageName() { return "DIrazade"; }
  static std::unique_ptr<TCustomIniFile> CreateIniFile(const String& storageName);
};

// The registered storage classes, in registration order.
class TppIniStoragePlugIns {
 public:
  static void Register(const TppIniStorageClass* storageClass);
  static void UnRegister(const TppIniStorageClass* storageClass);
  // The first class whose storage type equals the name ignoring case; null when none.
  static const TppIniStorageClass* FindPlugInClass(const String& storageType);
  static int Count();
};

// The selected storage class and name (initially the ini file and its default name).
class TppIniStoragePlugIn {
 public:
  static void SetPlugInClass(const TppIniStorageClass* storageClass);
  static const TppIniStorageClass* GetPlugInClass();
  static void SetStorageName(const String& storageName);
  static String GetStorageName();
  // A new storage object of the selected class on the selected name; the caller owns it.
  static std::unique_ptr<TppIniStorage> CreateInstance();
  // Selects the class registered under the type name with that storage name; false (and
  // the selection unchanged) when no class carries the name.
  static bool SelectStorage(const String& storageType, const String& storageName);
};
