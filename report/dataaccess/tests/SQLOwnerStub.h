// A stand-in for the query that holds fields and calculations: a tree node of the report writer
// that answers the dialect questions with the shared dialect rules, a fixed set of reserved words
// in place of a session, and the column aliases of its select fields and calculations.
#pragma once

#include <set>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/Dialect.h"
#include "report/dataaccess/Field.h"

class TdaTestSQL : public TppRelative, public IdaSQLOwner {
  KOVAR_CLASS(TdaTestSQL, TppRelative)

  explicit TdaTestSQL(TComponent* AOwner) : TppRelative(AOwner) {
    if (!GetClass("TdaTestSQL")) RegisterClass(StaticClass());
  }

  TppDatabaseType DatabaseType() const override { return databaseType; }
  void QuoteIdentifier(String& aText) const override { daQuoteIdentifier(aText, databaseType, ReservedWords()); }
  void MakeSQLFieldAlias(TdaField* aField, String& aResult) override {
    aResult = daCleanSQLFieldAlias(daSQLFieldAliasBase(aField), databaseType, maxSQLFieldAliasLength);
    std::vector<String> names;
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* field = dynamic_cast<TdaField*>(GetChildAt(i)))
        if (field->ChildType() == 0 || field->ChildType() == daCalculationChildType)
          names.push_back(field->SQLFieldName());
    daMakeUniqueSQLFieldAlias(aResult, aField ? aField->SQLFieldName() : String(), maxSQLFieldAliasLength, names,
                              ReservedWords());
  }

  TdaReservedWordTest ReservedWords() const {
    return [](const String& aWord) {
      static const std::set<String> words{"ORDER", "SELECT", "SUM", "TABLE"};
      return words.count(UpperCase(aWord)) > 0;
    };
  }

  // A field of this query, named for streaming and filed under it.
  template <class T>
  T* Add(const String& aName, Integer aChildType) {
    auto* field = new T(this);
    field->SetName(aName);
    field->SetChildType(aChildType);
    field->SetParent(this);
    return field;
  }

  TppDatabaseType databaseType = dtOther;
  Integer maxSQLFieldAliasLength = 25;
};
