// The database layer's errors: EADSDatabaseError (engine code and text, prefixed with the
// dataset's name, plus the names of the dataset involved), CheckAceResult through which every
// engine result passes, and the plain exceptions of the settings and connection components.
#pragma once

#include "platform/data/DatabaseError.h"
#include "platform/engine/Ace.h"

class TAdsDataSet;

// The layer's own messages carry this code; engine failures carry the engine's.
constexpr Integer AdsLayerErrorCode = 5121;

class EADSDatabaseError : public EDatabaseError {
 public:
  // With a dataset the message reads "DataSetName: message" and the dataset's names are kept.
  EADSDatabaseError(const TAdsDataSet* dataSet, const String& message, Integer errorCode);

  Integer ACEErrorCode() const { return errorCode_; }
  const String& DataSetName() const { return dataSetName_; }
  const String& DataSetOwnerName() const { return ownerName_; }
  const String& DatabaseName() const { return databaseName_; }
  const String& DatabasePath() const { return databasePath_; }
  const String& TableName() const { return tableName_; }
  // For column errors (5147-5149): the name between the quotes after `column "`.
  const String& ColumnName() const { return columnName_; }

 private:
  Integer errorCode_;
  String dataSetName_;
  String ownerName_;
  String databaseName_;
  String databasePath_;
  String tableName_;
  String columnName_;
};

// Raises EADSDatabaseError with the engine's last error of this thread unless result is 0.
void CheckAceResult(const TAdsDataSet* dataSet, UNSIGNED32 result);
// Raises the layer's own error (code 5121).
[[noreturn]] void RaiseAdsError(const TAdsDataSet* dataSet, const String& message);

// The engine's last error of this thread: its code and text.
struct AceLastError {
  UNSIGNED32 code = 0;
  String text;
};
AceLastError GetAceLastError();

// A failed engine call of the settings or connection components, with the engine's text.
class AdsError : public Exception {
 public:
  using Exception::Exception;
  // The text of the code (settings flavour) or of the thread's last error (code 0).
  static AdsError FromCode(UNSIGNED32 code);
  static AdsError FromLastError();
};

KOVAR_DECLARE_EXCEPTION(AdsSettingsError, Exception);
KOVAR_DECLARE_EXCEPTION(AdsConnectionError, Exception);

namespace detail {
// The column name of a column error text, or empty.
String ColumnNameOfError(const String& text);
}  // namespace detail
