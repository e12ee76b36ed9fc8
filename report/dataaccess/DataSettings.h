// The data settings: which session type, database and SQL dialect the data-access designer
// works with. A designer component publishes them and keeps them in the settings storage,
// section "DataAccess"; the data wizards and the database settings dialog carry copies.
#pragma once

#include <memory>

#include "platform/components/Events.h"
#include "platform/runtime/ObjectBase.h"
#include "report/dataaccess/DataAccessTypes.h"

class TComponent;
class TppCommunicator;
class TppDataDictionary;
class TppIniStorage;

class TppBasicDataSettings : public TPersistent {
  KOVAR_CLASS(TppBasicDataSettings, TPersistent)
  using OwnerType = TppCommunicator;

  // The parent is the component whose settings these are; it owns them.
  explicit TppBasicDataSettings(TppCommunicator* aParent);
  ~TppBasicDataSettings() override;

  static void Publish(TPublisher<TppBasicDataSettings>& p);

  // While false, setters report no change.
  bool Active() const { return active_; }
  TppCommunicator* Parent() const { return parent_; }

  const String& DatabaseName() const { return databaseName_; }
  virtual void SetDatabaseName(const String& value);
  const String& SessionType() const { return sessionType_; }
  // When changes may be reported, a new session type forgets the database name.
  virtual void SetSessionType(const String& value);

  // Copies the database name and session type of any data settings, reporting no change.
  void Assign(TPersistent* Source) override;

  virtual void SaveToStorage(TppIniStorage& aStorage);
  virtual void LoadFromStorage(TppIniStorage& aStorage, TComponent* aComponent);

  TNotifyEvent OnChange;

 protected:
  // A parent that is not being read, loaded or destroyed, and Active.
  bool CanReportChange() const;
  void DoOnChange();
  void SetActive(bool value) { active_ = value; }
  void StoreDatabaseName(const String& value) { databaseName_ = value; }
  void StoreSessionType(const String& value) { sessionType_ = value; }

 private:
  bool active_ = true;
  String databaseName_;
  TppCommunicator* parent_;
  String sessionType_ = "BDESession";
};

class TppDataSettings : public TppBasicDataSettings {
  KOVAR_CLASS(TppDataSettings, TppBasicDataSettings)
  using OwnerType = TppCommunicator;

  explicit TppDataSettings(TppCommunicator* aParent);
  ~TppDataSettings() override;

  static void Publish(TPublisher<TppDataSettings>& p);

  bool AllowEditSQL() const { return allowEditSQL_; }
  void SetAllowEditSQL(bool value);
  TppCollationType CollationType() const { return collationType_; }
  void SetCollationType(TppCollationType value);
  TppDataDictionary* DataDictionary() const { return dataDictionary_; }
  // Moves the parent's link to the dictionary; reports no change. A freed dictionary is
  // forgotten.
  // The reference is guarded by a notify link of the settings' own whether or not a parent is set.
  void SetDataDictionary(TppDataDictionary* value);
  TppDatabaseType DatabaseType() const { return databaseType_; }
  // When changes may be reported, also derives the collation and the case rule from the type.
  void SetDatabaseType(TppDatabaseType value);
  bool IsCaseSensitive() const { return isCaseSensitive_; }
  void SetIsCaseSensitive(bool value);
  TppSQLType SQLType() const { return sqlType_; }
  void SetSQLType(TppSQLType value);
  bool UseDataDictionary() const { return useDataDictionary_; }
  void SetUseDataDictionary(bool value);

  // Leaving "BDESession" also leaves its local SQL grammar for SQL-1.
  void SetSessionType(const String& value) override;

  // All nine values from other data settings; one change is reported whatever the source.
  void Assign(TPersistent* Source) override;
  // Equal in everything but the dictionary.
  bool IsEqual(const TppDataSettings* aOther) const;

  void SaveToStorage(TppIniStorage& aStorage) override;
  void LoadFromStorage(TppIniStorage& aStorage, TComponent* aComponent) override;

 private:
  class TDictionaryLink;
  friend class TDictionaryLink;

  // Points the reference (and the parent's link) at the dictionary.
  void LinkDictionary(TppDataDictionary* value);
  void DictionaryRemoved(TppCommunicator* aDictionary);

  bool allowEditSQL_ = false;
  TppDataDictionary* dataDictionary_ = nullptr;
  TppDatabaseType databaseType_ = dtParadox;
  TppCollationType collationType_ = ctASCII;
  bool isCaseSensitive_ = true;
  TppSQLType sqlType_ = sqBDELocal;
  bool useDataDictionary_ = false;
  // Hears the dictionary's destruction whether or not a parent is set.
  std::unique_ptr<TDictionaryLink> dictionaryLink_;
};
