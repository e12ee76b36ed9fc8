// The data settings, their change reports and their place in the settings storage.
#include "report/dataaccess/DataSettings.h"

#include "platform/components/TypInfo.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/IniStorage.h"

namespace {

// Both settings classes read and write under this one section, and they share the keys
// DatabaseName and SessionType, so either class can read those two values as the other saved them.
const char* const kSection = "DataAccess";
// Serves as the load default for a missing SessionType and as the value SetSessionType compares
// with to decide whether the local SQL grammar may stay. It has to match the initial value of
// sessionType_ in the header.
const char* const kDefaultSessionType = "BDESession";

// The database types whose master/detail keys compare byte by byte.
bool UsesAsciiCollation(TppDatabaseType aType) {
  return aType == dtADS || aType == dtInterBase || aType == dtParadox;
}

// Stored ordinals outside an enumeration fall back to the load default rather than
// producing a value the type does not have.
template <class E>
E StoredEnum(Integer aValue, E aLast, E aDefault) {
  // The range test assumes ordinals that run from 0 to aLast without gaps: -1 or aLast + 1 gives
  // aDefault. An enumerator added after the one passed as aLast would be rejected on load until
  // the calls in LoadFromStorage name the new last one.
  if (aValue < 0 || aValue > static_cast<Integer>(aLast)) return aDefault;
  return static_cast<E>(aValue);
}

}  // namespace

// ---- TppBasicDataSettings ------------------------------------------------------------------

TppBasicDataSettings::TppBasicDataSettings(TppCommunicator* aParent) : parent_(aParent) {}

TppBasicDataSettings::~TppBasicDataSettings() = default;

void TppBasicDataSettings::Publish(TPublisher<TppBasicDataSettings>& p) {
  p.Property("DatabaseName", &TppBasicDataSettings::DatabaseName, &TppBasicDataSettings::SetDatabaseName);
  p.Property("SessionType", &TppBasicDataSettings::SessionType, &TppBasicDataSettings::SetSessionType);
}

// Besides silencing OnChange, this guards the values that setters derive or clear. Without it, a
// SessionType read from a stream after DatabaseName would wipe the name just read. Settings with
// no parent never pass, so their setters only store the value given.
bool TppBasicDataSettings::CanReportChange() const {
  if (!parent_ || !active_) return false;
  const TComponentStateSet state = parent_->ComponentState();
  return !state.Contains(csReading) && !state.Contains(csLoading) && !state.Contains(csDestroying);
}

void TppBasicDataSettings::DoOnChange() {
  // The handler gets the settings object as sender, not the parent. Setters call this without
  // comparing old and new values, so setting the same value again also reports a change.
  if (CanReportChange()) OnChange.CallIfAssigned(this);
}

void TppBasicDataSettings::SetDatabaseName(const String& value) {
  databaseName_ = value;
  DoOnChange();
}

void TppBasicDataSettings::SetSessionType(const String& value) {
  sessionType_ = value;
  if (!CanReportChange()) return;
  // Cleared directly rather than through SetDatabaseName, so that the handler runs once and
  // already sees the new session type together with the empty name.
  databaseName_.clear();
  DoOnChange();
}

void TppBasicDataSettings::Assign(TPersistent* Source) {
  // A TppDataSettings source matches too, but only its two basic values are taken. A null or
  // unrelated source goes to the inherited Assign.
  auto* source = dynamic_cast<TppBasicDataSettings*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  active_ = false;
  databaseName_ = source->databaseName_;
  sessionType_ = source->sessionType_;
  // Active ends up true whatever it was before the copy.
  active_ = true;
}

void TppBasicDataSettings::SaveToStorage(TppIniStorage& aStorage) {
  aStorage.WriteString(kSection, "DatabaseName", databaseName_);
  aStorage.WriteString(kSection, "SessionType", sessionType_);
}

// Fills the fields without the setters, so loading reports no change and the session type cannot
// clear the name read just before it.
void TppBasicDataSettings::LoadFromStorage(TppIniStorage& aStorage, TComponent* aComponent) {
  (void)aComponent;
  databaseName_ = aStorage.ReadString(kSection, "DatabaseName", "DBDEMOS");
  sessionType_ = aStorage.ReadString(kSection, "SessionType", kDefaultSessionType);
}

// ---- TppDataSettings -----------------------------------------------------------------------

class TppDataSettings::TDictionaryLink : public TppCommunicator {
 public:
  explicit TDictionaryLink(TppDataSettings* aSettings) : TppCommunicator(nullptr), settings_(aSettings) {}

  // Forwards a removal with its sender; DictionaryRemoved then checks that the sender is the
  // dictionary currently referenced.
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    TppCommunicator::Notify(aCommunicator, aOperation);
    if (aOperation == ppopRemove) settings_->DictionaryRemoved(aCommunicator);
  }

 private:
  TppDataSettings* settings_;
};

TppDataSettings::TppDataSettings(TppCommunicator* aParent)
    : TppBasicDataSettings(aParent), dictionaryLink_(std::make_unique<TDictionaryLink>(this)) {}

// Unlinks while dictionaryLink_ still exists, since members are destroyed after this body. With a
// dictionary set, the parent is called as well, so it must still be usable here. The destructor
// has to stay below TDictionaryLink, because the unique_ptr needs the complete class to delete it.
TppDataSettings::~TppDataSettings() { LinkDictionary(nullptr); }

// The defaults declared here repeat the field initialisers in the header; change both together.
void TppDataSettings::Publish(TPublisher<TppDataSettings>& p) {
  p.Property("AllowEditSQL", &TppDataSettings::AllowEditSQL, &TppDataSettings::SetAllowEditSQL).Default(false);
  p.Property("CollationType", &TppDataSettings::CollationType, &TppDataSettings::SetCollationType)
      .Default(ctASCII);
  p.Property("DataDictionary", &TppDataSettings::DataDictionary, &TppDataSettings::SetDataDictionary);
  p.Property("DatabaseType", &TppDataSettings::DatabaseType, &TppDataSettings::SetDatabaseType)
      .Default(dtParadox);
  p.Property("IsCaseSensitive", &TppDataSettings::IsCaseSensitive, &TppDataSettings::SetIsCaseSensitive)
      .Default(true);
  p.Property("SQLType", &TppDataSettings::SQLType, &TppDataSettings::SetSQLType).Default(sqBDELocal);
  p.Property("UseDataDictionary", &TppDataSettings::UseDataDictionary, &TppDataSettings::SetUseDataDictionary)
      .Default(false);
}

void TppDataSettings::SetAllowEditSQL(bool value) {
  allowEditSQL_ = value;
  DoOnChange();
}

void TppDataSettings::SetCollationType(TppCollationType value) {
  collationType_ = value;
  DoOnChange();
}

void TppDataSettings::SetIsCaseSensitive(bool value) {
  isCaseSensitive_ = value;
  DoOnChange();
}

void TppDataSettings::SetSQLType(TppSQLType value) {
  sqlType_ = value;
  DoOnChange();
}

void TppDataSettings::SetUseDataDictionary(bool value) {
  useDataDictionary_ = value;
  DoOnChange();
}

void TppDataSettings::SetDatabaseType(TppDatabaseType value) {
  databaseType_ = value;
  // While the parent is loading only the type is stored, so a collation or case rule read from the
  // stream is kept.
  if (!CanReportChange()) return;
  // dtParadox gives ctASCII and case-sensitive, dtInterBase gives ctASCII and not case-sensitive,
  // and dtOther gives ctANSI and not case-sensitive. Both fields are written directly, so one
  // change is reported for all three values.
  collationType_ = UsesAsciiCollation(value) ? ctASCII : ctANSI;
  isCaseSensitive_ = value == dtParadox;
  DoOnChange();
}

// Repeats the base steps instead of calling the base setter, which would report the change before
// the SQL type is adjusted.
void TppDataSettings::SetSessionType(const String& value) {
  StoreSessionType(value);
  if (!CanReportChange()) return;
  StoreDatabaseName(String());
  // Works one way only: sqSQL2 is kept when the session type changes, and a return to "BDESession"
  // does not bring sqBDELocal back.
  if (value != kDefaultSessionType && sqlType_ == sqBDELocal) sqlType_ = sqSQL1;
  DoOnChange();
}

void TppDataSettings::LinkDictionary(TppDataDictionary* value) {
  // Keeps a repeated set from adding the same notify links twice.
  if (value == dataDictionary_) return;
  // The old dictionary's links are removed before the pointer is overwritten, as the pointer is
  // the only record of where they were added.
  if (dataDictionary_) {
    if (Parent()) Parent()->RemoveNotify(dataDictionary_);
    dictionaryLink_->RemoveNotify(dataDictionary_);
  }
  dataDictionary_ = value;
  if (dataDictionary_) {
    if (Parent()) Parent()->AddNotify(dataDictionary_);
    dictionaryLink_->AddNotify(dataDictionary_);
  }
}

void TppDataSettings::SetDataDictionary(TppDataDictionary* value) { LinkDictionary(value); }

void TppDataSettings::DictionaryRemoved(TppCommunicator* aDictionary) {
  // Only the reference is dropped; UseDataDictionary keeps its value and no change is reported.
  if (aDictionary == dataDictionary_) dataDictionary_ = nullptr;
}

void TppDataSettings::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TppDataSettings*>(Source)) {
    SetActive(false);
    // The stores and field writes bypass the rules in the setters, so a collation or case rule
    // that does not follow from the source's database type is copied as it is.
    StoreDatabaseName(source->DatabaseName());
    StoreSessionType(source->SessionType());
    allowEditSQL_ = source->allowEditSQL_;
    collationType_ = source->collationType_;
    databaseType_ = source->databaseType_;
    isCaseSensitive_ = source->isCaseSensitive_;
    sqlType_ = source->sqlType_;
    useDataDictionary_ = source->useDataDictionary_;
    SetDataDictionary(source->dataDictionary_);
    SetActive(true);
  }
  // Must come after SetActive(true), or CanReportChange would suppress the report.
  DoOnChange();
}

bool TppDataSettings::IsEqual(const TppDataSettings* aOther) const {
  // A null argument compares as unequal. Strings are compared with case, and neither the parent
  // nor Active counts.
  return aOther && DatabaseName() == aOther->DatabaseName() && databaseType_ == aOther->databaseType_ &&
         collationType_ == aOther->collationType_ && SessionType() == aOther->SessionType() &&
         allowEditSQL_ == aOther->allowEditSQL_ && sqlType_ == aOther->sqlType_ &&
         isCaseSensitive_ == aOther->isCaseSensitive_ && useDataDictionary_ == aOther->useDataDictionary_;
}

void TppDataSettings::SaveToStorage(TppIniStorage& aStorage) {
  aStorage.WriteString(kSection, "DatabaseName", DatabaseName());
  aStorage.WriteString(kSection, "SessionType", SessionType());
  // Enumerations are stored as ordinals, so reordering their enumerators would change the meaning
  // of settings already saved.
  aStorage.WriteInteger(kSection, "CollationType", collationType_);
  aStorage.WriteInteger(kSection, "DatabaseType", databaseType_);
  aStorage.WriteInteger(kSection, "SQLType", sqlType_);
  aStorage.WriteBool(kSection, "AllowEditSQL", allowEditSQL_);
  aStorage.WriteBool(kSection, "IsCaseSensitive", isCaseSensitive_);
  aStorage.WriteBool(kSection, "UseDataDictionary", useDataDictionary_);
  // Always written, so that a dictionary dropped since the last save is not picked up again.
  aStorage.WriteString(kSection, "DataDictionary", dataDictionary_ ? dataDictionary_->UserName() : String());
}

void TppDataSettings::LoadFromStorage(TppIniStorage& aStorage, TComponent* aComponent) {
  StoreDatabaseName(aStorage.ReadString(kSection, "DatabaseName", "DBDEMOS"));
  StoreSessionType(aStorage.ReadString(kSection, "SessionType", kDefaultSessionType));
  // For a missing key the load defaults apply, and some differ from those of a new object: ctANSI,
  // editable SQL and no case sensitivity, against ctASCII, not editable and case-sensitive.
  databaseType_ = StoredEnum(aStorage.ReadInteger(kSection, "DatabaseType", dtParadox), dtOther, dtParadox);
  collationType_ = StoredEnum(aStorage.ReadInteger(kSection, "CollationType", ctANSI), ctASCII, ctANSI);
  sqlType_ = StoredEnum(aStorage.ReadInteger(kSection, "SQLType", sqBDELocal), sqSQL2, sqBDELocal);
  allowEditSQL_ = aStorage.ReadBool(kSection, "AllowEditSQL", true);
  isCaseSensitive_ = aStorage.ReadBool(kSection, "IsCaseSensitive", false);
  useDataDictionary_ = aStorage.ReadBool(kSection, "UseDataDictionary", false);

  // Stays null when no name is stored, aComponent is no communicator or no candidate has that
  // name; the link call at the end then also drops a dictionary set earlier.
  TppDataDictionary* dictionary = nullptr;
  const String dictionaryName = aStorage.ReadString(kSection, "DataDictionary", String());
  auto* communicator = dynamic_cast<TppCommunicator*>(aComponent);
  if (!dictionaryName.empty() && communicator) {
    TppCommunicatorPickList candidates(communicator, TppDataDictionary::StaticClass());
    if (int i = candidates.IndexOf(dictionaryName); i >= 0)
      dictionary = dynamic_cast<TppDataDictionary*>(candidates.Objects(i));
  }
  // The reference is guarded like one set by hand, so a dictionary freed later is forgotten.
  LinkDictionary(dictionary);
}
