// The settings component acts on the engine from every setter; the engine's options are
// process-wide, so the last call wins whichever component made it.
#include "adsdb/AdsSettings.h"

#include "adsdb/AdsError.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SyncObjects.h"

namespace {

// The lock is a function-local static, built on first use, so it is ready even for a component
// created during static initialization.
TCriticalSection& CountLock() {
  static TCriticalSection lock;
  return lock;
}
// Read and written only while CountLock() is held.
Integer liveSettings = 0;

const char* const DefaultAdsDateFormat = "MM/dd/ccyy";

// The cast to unsigned char matters: toupper is undefined for a negative char, which a format with
// accented letters could pass in.
bool IsDateLetter(char c) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == 'C' || u == 'Y' || u == 'M' || u == 'D';
}

// The result only decides whether to throw. The code raised is the engine's last error, so no
// other engine call may come between the failing one and this check.
void CheckSettingsCall(UNSIGNED32 result) {
  if (result != AE_SUCCESS) throw AdsError::FromCode(GetAceLastError().code);
}

}  // namespace

// Remote plus internet gives 2 + 4 = 6. An empty set gives 0, which SetAdsServerTypes refuses.
UNSIGNED16 AdsServerTypeBits(TAdsServerTypes types) {
  UNSIGNED16 bits = 0;
  if (types.Contains(stADS_REMOTE)) bits += ADS_REMOTE_SERVER;
  if (types.Contains(stADS_LOCAL)) bits += ADS_LOCAL_SERVER;
  if (types.Contains(stADS_AIS)) bits += ADS_AIS_SERVER;
  return bits;
}

void TAdsSettings::Publish(TPublisher<TAdsSettings>& p) {
  p.Property("DateFormat", &TAdsSettings::GetDateFormat, &TAdsSettings::SetDateFormat);
  // Published ahead of SetPeltoDate: when values are applied in this order, the format is set
  // while the flag still has the constructor's true, and a false that follows undoes the change to
  // ShortDateFormat.
  p.Property("NumDecimals", &TAdsSettings::NumDecimals, &TAdsSettings::SetNumDecimals);
  p.Property("SetPeltoDate", &TAdsSettings::SetPeltoDate, &TAdsSettings::SetSetPeltoDate);
  p.Property("ShowDeleted", &TAdsSettings::ShowDeleted, &TAdsSettings::SetShowDeleted);
  p.Property("AdsServerTypes", &TAdsSettings::AdsServerTypes, &TAdsSettings::SetAdsServerTypes);
  p.Property("NumCachedTables", &TAdsSettings::NumCachedTables, &TAdsSettings::SetNumCachedTables);
  p.Property("NumCachedCursors", &TAdsSettings::NumCachedCursors, &TAdsSettings::SetNumCachedCursors);
}

Integer TAdsSettings::LiveCount() {
  CountLock().Enter();
  Integer count = liveSettings;
  CountLock().Leave();
  return count;
}

TAdsSettings::TAdsSettings(TComponent* AOwner) : TComponent(AOwner) {
  // Counting, testing and taking back happen under one lock, so two threads cannot both believe
  // they are first. The refused component gives its place back here because a constructor that
  // throws never reaches its destructor.
  CountLock().Enter();
  ++liveSettings;
  bool another = liveSettings > 1;
  if (another && !IsDesigning()) --liveSettings;
  CountLock().Leave();
  // In the designer a second one is only a warning; at run time it must not disturb the first.
  if (another && !IsDesigning()) throw Exception("Only one AdsSettings component is allowed per application");

  try {
    setPeltoDate_ = true;
    SetNumCachedTables(0);
    SetNumCachedCursors(25);
    String format = FormatSettings().ShortDateFormat;
    // If the engine refuses the library's short date format, the default is tried, and only a
    // failure of that one is raised.
    if (AdsSetDateFormat(format.c_str()) != AE_SUCCESS) {
      format = DefaultAdsDateFormat;
      CheckSettingsCall(AdsSetDateFormat(format.c_str()));
    }
    dateFormat_ = format.substr(0, 12);
    UNSIGNED16 decimals = 0;
    CheckSettingsCall(AdsGetDecimals(&decimals));
    numDecimals_ = static_cast<ShortInt>(decimals);
    UNSIGNED16 deleted = 0;
    CheckSettingsCall(AdsGetDeleted(&deleted));
    showDeleted_ = deleted != 0;
    // serverTypes_ is still empty here, so the setter's equality test does not stop the call and
    // the engine gets 6.
    SetAdsServerTypes(TAdsServerTypes{stADS_REMOTE, stADS_AIS});
  } catch (...) {
    // The destructor will not run after a throw from here, so the count is corrected by hand.
    CountLock().Enter();
    --liveSettings;
    CountLock().Leave();
    throw;
  }
}

TAdsSettings::~TAdsSettings() {
  CountLock().Enter();
  --liveSettings;
  CountLock().Leave();
}

void TAdsSettings::SetDateFormat(const String& value) {
  String format = value.empty() ? String(DefaultAdsDateFormat) : value;
  // The engine is asked first: a format it refuses throws before the property or the library's
  // settings have changed.
  CheckSettingsCall(AdsSetDateFormat(format.c_str()));
  dateFormat_ = format.substr(0, 12);
  TFormatSettings& settings = FormatSettings();
  if (setPeltoDate_) {
    String converted = format;
    // The library writes years with y where the engine also takes c: "MM/dd/ccyy" becomes
    // "MM/dd/yyyy".
    for (char& c : converted)
      if (c == 'C' || c == 'c' || c == 'Y' || c == 'y') c = 'y';
    savedShortDateFormat_ = settings.ShortDateFormat;
    settings.ShortDateFormat = converted;
  }
  // Each character other than C, Y, M or D overwrites the separator, so the last one stands: "/"
  // for "MM/dd/ccyy". A format made only of those letters leaves it alone.
  for (char c : format)
    if (!IsDateLetter(c)) settings.DateSeparator = c;
}

void TAdsSettings::SetSetPeltoDate(bool value) {
  // Only loading puts the old format back. Turning the flag off later affects future SetDateFormat
  // calls and leaves ShortDateFormat as it is.
  if (!value && setPeltoDate_ && ComponentState().Contains(csReading) && !savedShortDateFormat_.empty())
    FormatSettings().ShortDateFormat = savedShortDateFormat_;
  setPeltoDate_ = value;
}

void TAdsSettings::SetNumDecimals(ShortInt value) {
  CheckSettingsCall(AdsSetDecimals(static_cast<UNSIGNED16>(value)));
  numDecimals_ = value;
}

void TAdsSettings::SetShowDeleted(bool value) {
  CheckSettingsCall(AdsShowDeleted(value ? 1 : 0));
  showDeleted_ = value;
}

void TAdsSettings::SetAdsServerTypes(TAdsServerTypes value) {
  if (value == serverTypes_) return;
  TAdsServerTypes previous = serverTypes_;
  // On the constructor's call the previous set is empty, which is not a valid choice, so a failure
  // there falls back to remote alone.
  auto restore = [&] { serverTypes_ = previous.Empty() ? TAdsServerTypes{stADS_REMOTE} : previous; };
  serverTypes_ = value;
  UNSIGNED16 bits = AdsServerTypeBits(value);
  if (bits == 0) {
    restore();
    throw AdsSettingsError("At least one server type must be selected.");
  }
  if (AdsSetServerType(bits) != AE_SUCCESS) {
    AdsError error = AdsError::FromCode(GetAceLastError().code);
    restore();
    throw error;
  }
}

void TAdsSettings::SetNumCachedTables(ShortInt value) {
  if (value < 0) throw Exception("NumCachedTables value must be greater than zero.");
  if (value == numCachedTables_) return;
  numCachedTables_ = value;
  CheckSettingsCall(AdsCacheOpenTables(static_cast<UNSIGNED16>(value)));
}

void TAdsSettings::SetNumCachedCursors(ShortInt value) {
  if (value < 0) throw Exception("NumCachedCursors value must be greater than zero.");
  if (value == numCachedCursors_) return;
  numCachedCursors_ = value;
  CheckSettingsCall(AdsCacheOpenCursors(static_cast<UNSIGNED16>(value)));
}

Integer TAdsSettings::GetLastErrorCode() const {
  return static_cast<Integer>(GetAceLastError().code);
}

ShortInt TAdsSettings::GetNumOpenTables() const {
  UNSIGNED16 count = 0;
  CheckSettingsCall(AdsGetNumOpenTables(&count));
  return static_cast<ShortInt>(count);
}
