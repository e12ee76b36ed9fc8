// TAdsSettings: the engine's process-wide client options (date format, decimals, deleted
// records, server types, table and cursor caching), kept in step with the class library's short
// date format. One per application.
#pragma once

#include "platform/components/Component.h"
#include "platform/components/Sets.h"
#include "platform/engine/Ace.h"

KOVAR_ENUM_TYPE(TAdsServerType, stADS_REMOTE, stADS_LOCAL, stADS_AIS)
using TAdsServerTypes = TSet<TAdsServerType>;

// The engine's server-type bits of a set: remote 2, local 1, internet 4, added.
UNSIGNED16 AdsServerTypeBits(TAdsServerTypes types);

class TAdsSettings : public TComponent {
  KOVAR_CLASS(TAdsSettings, TComponent)
 public:
  // Raises "Only one AdsSettings component is allowed per application" for a second one.
  explicit TAdsSettings(TComponent* AOwner);
  ~TAdsSettings() override;
  // None has a stored default: a stream always carries all of them.
  static void Publish(TPublisher<TAdsSettings>& p);

  virtual String GetDateFormat() const { return dateFormat_; }
  virtual void SetDateFormat(const String& value);
  ShortInt NumDecimals() const { return numDecimals_; }
  virtual void SetNumDecimals(ShortInt value);
  bool SetPeltoDate() const { return setPeltoDate_; }
  virtual void SetSetPeltoDate(bool value);
  bool ShowDeleted() const { return showDeleted_; }
  virtual void SetShowDeleted(bool value);
  TAdsServerTypes AdsServerTypes() const { return serverTypes_; }
  virtual void SetAdsServerTypes(TAdsServerTypes value);
  ShortInt NumCachedTables() const { return numCachedTables_; }
  virtual void SetNumCachedTables(ShortInt value);
  ShortInt NumCachedCursors() const { return numCachedCursors_; }
  virtual void SetNumCachedCursors(ShortInt value);
  virtual Integer GetLastErrorCode() const;
  virtual ShortInt GetNumOpenTables() const;

  // How many settings components are alive in the process.
  static Integer LiveCount();

 private:
  String dateFormat_;
  String savedShortDateFormat_;
  TAdsServerTypes serverTypes_;
  ShortInt numDecimals_ = 0;
  ShortInt numCachedTables_ = 0;
  ShortInt numCachedCursors_ = 0;
  bool setPeltoDate_ = false;
  bool showDeleted_ = false;
};
