// Every engine result of the layer is checked here. Failures are always reported: only the
// gathering of a dataset's names is guarded, so that an error raised while those names are read
// cannot recurse into another one.
#include "adsdb/AdsError.h"

#include "adsdb/AdsDataSet.h"

namespace {

thread_local bool gatheringNames = false;

constexpr UNSIGNED16 LastErrorBufferSize = 601;

}  // namespace

namespace detail {

String ColumnNameOfError(const String& text) {
  static const String marker = "column \"";
  size_t start = text.find(marker);
  if (start == String::npos) return String();
  start += marker.size();
  size_t end = text.find('"', start);
  if (end == String::npos) end = text.size();
  return text.substr(start, std::min<size_t>(end - start, 900));
}

}  // namespace detail

EADSDatabaseError::EADSDatabaseError(const TAdsDataSet* dataSet, const String& message, Integer errorCode)
    : EDatabaseError(message), errorCode_(errorCode) {
  if (dataSet && !gatheringNames) {
    gatheringNames = true;
    try {
      dataSetName_ = dataSet->Name();
      if (dataSet->OwnerComponent()) ownerName_ = dataSet->OwnerComponent()->Name();
      databaseName_ = dataSet->DatabaseName();
      tableName_ = dataSet->TableName();
      databasePath_ = dataSet->GetDatabasePath();
    } catch (const Exception&) {
      // The names only decorate the error; the error itself must still be raised.
    }
    gatheringNames = false;
  }
  if (errorCode >= 5147 && errorCode <= 5149) columnName_ = detail::ColumnNameOfError(message);
  if (!dataSetName_.empty()) SetMessage(dataSetName_ + ": " + message);
}

AceLastError GetAceLastError() {
  AceLastError error;
  char text[LastErrorBufferSize] = {};
  UNSIGNED16 len = LastErrorBufferSize;
  AdsGetLastError(&error.code, text, &len);
  error.text = text;
  return error;
}

void CheckAceResult(const TAdsDataSet* dataSet, UNSIGNED32 result) {
  if (result == AE_SUCCESS) return;
  AceLastError error = GetAceLastError();
  if (error.code == 0) error.code = result;
  throw EADSDatabaseError(dataSet, error.text, static_cast<Integer>(error.code));
}

void RaiseAdsError(const TAdsDataSet* dataSet, const String& message) {
  throw EADSDatabaseError(dataSet, message, AdsLayerErrorCode);
}

AdsError AdsError::FromCode(UNSIGNED32 code) {
  char text[LastErrorBufferSize] = {};
  UNSIGNED16 len = LastErrorBufferSize;
  if (AdsGetErrorString(code, text, &len) != AE_SUCCESS) return AdsError(String());
  return AdsError(text);
}

AdsError AdsError::FromLastError() { return AdsError(GetAceLastError().text); }
