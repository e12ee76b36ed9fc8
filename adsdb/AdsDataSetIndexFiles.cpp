// The dataset's extra index files: opened with the cursor, and opened or closed while it is open.
#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsIndexFiles.h"
#include "platform/runtime/Strings.h"

namespace {

// The file part of a name written with either separator.
String FilePart(const String& name) {
  size_t slash = name.find_last_of("\\/");
  return slash == String::npos ? name : name.substr(slash + 1);
}

}  // namespace

void TAdsDataSet::SetIndexFiles(TStrings* value) {
  if (value != indexFiles_.get()) indexFiles_->Assign(value);
}

String TAdsDataSet::IndexFilePath(const String& name) {
  // A name with a folder of its own (either separator, since stored names may have either)
  // is used as it is.
  if (name.find_first_of("\\/") != String::npos) return name;
  return GetDatabasePath() + "\\" + name;
}

void TAdsDataSet::OpenIndexFilesOn(ADSHANDLE cursor) {
  for (int i = 0; i < indexFiles_->Count(); ++i) {
    String path = IndexFilePath(indexFiles_->Strings(i));
    ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
    UNSIGNED16 count = ADS_MAX_INDEXES;
    if (AdsOpenIndex(cursor, path.c_str(), indexes, &count) != AE_SUCCESS) {
      AceLastError failure = GetAceLastError();
      AdsCloseTable(cursor);
      throw EADSDatabaseError(this, failure.text, static_cast<Integer>(failure.code));
    }
  }
}

void TAdsDataSet::OpenIndexFile(const String& name) {
  if (!Active()) RaiseAdsError(this, "Table must be Active.");
  String path = IndexFilePath(name);
  ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
  UNSIGNED16 count = ADS_MAX_INDEXES;
  Check(AdsOpenIndex(cursor_, path.c_str(), indexes, &count));
  indexDefs_->SetUpdated(false);
}

void TAdsDataSet::CloseIndexFile(const String& name) {
  if (!Active()) RaiseAdsError(this, "Table must be Active.");
  String wanted = FilePart(name);
  // The engine adds the default extension when opening a name without one; match it the same way.
  if (wanted.find('.') == String::npos) wanted += ".adi";
  auto fileOf = [](ADSHANDLE index) {
    char text[261] = {};
    UNSIGNED16 len = 260;
    if (AdsGetIndexFilename(index, ADS_BASENAMEANDEXT, text, &len) != AE_SUCCESS) return String();
    return String(text, len);
  };
  bool activeInFile = indexHandle_ != cursor_ && indexHandle_ != AdsNoHandle && AnsiSameText(fileOf(indexHandle_), wanted);
  ADSHANDLE match = activeInFile ? indexHandle_ : 0;
  if (!match) {
    ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
    UNSIGNED16 count = ADS_MAX_INDEXES;
    Check(AdsGetAllIndexes(cursor_, indexes, &count));
    for (UNSIGNED16 i = 0; i < count && !match; ++i)
      if (AnsiSameText(fileOf(indexes[i]), wanted)) match = indexes[i];
  }
  if (!match) return;
  // Leave the index before its handle goes away with the file.
  if (activeInFile) SetIndexName(String());
  Check(AdsCloseIndex(match));
  indexDefs_->SetUpdated(false);
}
