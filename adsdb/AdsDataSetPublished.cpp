// What a dataset and its table options put in a component stream, in the order they are
// written; the table and the query add their own after these.
#include "adsdb/AdsDataSet.h"

#include "adsdb/AdsError.h"
#include "platform/data/DataSource.h"
#include "platform/runtime/SysUtils.h"

namespace {

// An integer type with its own name and the bounds 512 and 8192, for the page size property. The
// static is built on the first call and lives on, so the returned pointer stays valid.
const TTypeInfo* IndexPageSizesType() {
  static const TTypeInfo info = detail::MakeOrdinalType(tkInteger, "TAdsIndexPageSizes", otSWord, 512, 8192);
  return &info;
}

}  // namespace

// A default here tells the stream which value need not be written; it does not set the property.
// Each must agree with the value a new options object starts with, or a setting left out of the
// stream comes back as something else.
void TAdsTableOptions::Publish(TPublisher<TAdsTableOptions>& p) {
  p.Property("AdsLockType", &TAdsTableOptions::AdsLockType, &TAdsTableOptions::SetAdsLockType).Default(Proprietary);
  p.Property("AdsCharType", &TAdsTableOptions::AdsCharType, &TAdsTableOptions::SetAdsCharType).Default(ANSI);
  p.Property("AdsFilterOptions", &TAdsTableOptions::AdsFilterOptions, &TAdsTableOptions::SetAdsFilterOptions)
      .Default(IGNORE_WHEN_COUNTING);
  p.Property("AdsFreshRecordCount", &TAdsTableOptions::AdsFreshRecordCount,
             &TAdsTableOptions::SetAdsFreshRecordCount)
      .Default(false);
  p.Property("AdsScopeOptions", &TAdsTableOptions::AdsScopeOptions, &TAdsTableOptions::SetAdsScopeOptions)
      .Default(IGNORE_SCOPES_WHEN_COUNTING);
  p.Property("AdsAOFResolveImmediate", &TAdsTableOptions::AdsAOFResolveImmediate,
             &TAdsTableOptions::SetAdsAOFResolveImmediate)
      .Default(false);
  p.Property("AdsRightsCheck", &TAdsTableOptions::AdsRightsCheck, &TAdsTableOptions::SetAdsRightsCheck).Default(true);
  p.Property("AdsOptimizedFilters", &TAdsTableOptions::AdsOptimizedFilters,
             &TAdsTableOptions::SetAdsOptimizedFilters)
      .Default(true);
  // Given its own type so that the bounds travel with the property; the default is the lower
  // bound.
  p.Property("AdsIndexPageSize", &TAdsTableOptions::AdsIndexPageSize, &TAdsTableOptions::SetAdsIndexPageSize)
      .Type(IndexPageSizesType())
      .Default(512);
}

void TAdsDataSet::Publish(TPublisher<TAdsDataSet>& p) {
  // Active is left out of the stream unless StoreActive says otherwise.
  p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false).Stored(&TAdsDataSet::StoreActive);
  // Published by name alone, as the property comes from the base class. The text must match the
  // member's name.
  PublishMember(p, "AutoCalcFields");
  p.Property("DatabaseName", &TAdsDataSet::DatabaseName, &TAdsDataSet::SetDatabaseName);
  PublishMember(p, "Filter");
  PublishMember(p, "Filtered");
  p.Property("InfoStructure", &TAdsDataSet::InfoStructure, &TAdsDataSet::SetInfoStructure);
  p.Property("IndexDefs", &TAdsDataSet::IndexDefs, &TAdsDataSet::SetIndexDefs);
  p.Property("IndexFieldNames", &TAdsDataSet::IndexFieldNames, &TAdsDataSet::SetIndexFieldNames);
  p.Property("IndexName", &TAdsDataSet::IndexName, &TAdsDataSet::SetIndexName);
  // Comes before MasterSource. SetMasterSource clears the field names only for a null source, so
  // names read first survive when the source is then set.
  p.Property("MasterFields", &TAdsDataSet::MasterFields, &TAdsDataSet::SetMasterFields);
  p.Property("MasterSource", &TAdsDataSet::MasterSource, &TAdsDataSet::SetMasterSource);
  p.Property("Sequenced", &TAdsDataSet::Sequenced, &TAdsDataSet::SetSequenced).Default(false);
  // Comes before the two scope texts. While the dataset is closed SetScoped only stores the flag,
  // so the texts can follow; on an open one it would activate the scope at once with the texts
  // held so far.
  p.Property("Scoped", &TAdsDataSet::Scoped, &TAdsDataSet::SetScoped).Default(false);
  p.Property("ScopeBegin", &TAdsDataSet::ScopeBegin, &TAdsDataSet::SetScopeBegin);
  p.Property("ScopeEnd", &TAdsDataSet::ScopeEnd, &TAdsDataSet::SetScopeEnd);
  p.Property("StoreActive", &TAdsDataSet::StoreActive, &TAdsDataSet::SetStoreActive);
  // Reading this runs Version() below, which calls the engine and can raise an error.
  p.Property("Version", &TAdsDataSet::Version, &TAdsDataSet::SetVersion);
  for (const char* event :
       {"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert", "BeforeEdit",
        "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete",
        "BeforeScroll", "AfterScroll", "OnCalcFields", "OnNewRecord", "OnFilterRecord", "OnEditError",
        "OnPostError", "OnDeleteError"})
    PublishMember(p, event);
  // Declared in this class, so it is given by member pointer. PSUpdateRecord calls it, and returns
  // false when no handler is set.
  p.Property("OnUpdateRecord", &TAdsDataSet::OnUpdateRecord);
}

// The minor number is padded to two digits: major 3, minor 5 and letter 'a' give "6.11 (ACE
// 3.05a)", and minor 10 would give "3.10".
String AdsVersionText(UNSIGNED32 major, UNSIGNED32 minor, char letter) {
  String text = "6.11 (ACE " + IntToStr(static_cast<Int64>(major)) + "." + (minor < 10 ? "0" : "") +
                IntToStr(static_cast<Int64>(minor));
  // A blank or a zero character means there is no letter, and nothing is added.
  if (letter != ' ' && letter != '\0') text += letter;
  return text + ")";
}

String TAdsDataSet::Version() const {
  UNSIGNED32 major = 0, minor = 0;
  char letter = ' ';
  char description[128] = {};
  // Passes the buffer's size in. The description is required by the call but is not used in the
  // text.
  UNSIGNED16 len = sizeof description;
  Check(AdsGetVersion(&major, &minor, &letter, description, &len));
  return AdsVersionText(major, minor, letter);
}
