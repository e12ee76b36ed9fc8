// The dictionary as the settings and the meta data cache see it; without a description it
// offers no tables and no fields.
#include "report/dataaccess/DataDictionary.h"

#include "platform/components/TypInfo.h"

TppDataDictionary::TppDataDictionary(TComponent* AOwner) : TppCommunicator(AOwner) {}

void TppDataDictionary::Publish(TPublisher<TppDataDictionary>& p) {
  p.Property("UseTableOwnerName", &TppDataDictionary::UseTableOwnerName, &TppDataDictionary::SetUseTableOwnerName)
      .Default(false);
  p.Property("ValidateFieldNames", &TppDataDictionary::ValidateFieldNames,
             &TppDataDictionary::SetValidateFieldNames)
      .Default(true);
  p.Property("ValidateTableNames", &TppDataDictionary::ValidateTableNames,
             &TppDataDictionary::SetValidateTableNames)
      .Default(true);
}

void TppDataDictionary::GetTables(TStrings& aNames, TStrings& aAliases) {
  aNames.Clear();
  aAliases.Clear();
}

void TppDataDictionary::SetCurrentTable(const String& aTableName) { currentTableName_ = aTableName; }

int TppDataDictionary::GetFieldCount() { return 0; }

TppField* TppDataDictionary::GetField(int aIndex) {
  (void)aIndex;
  return nullptr;
}
