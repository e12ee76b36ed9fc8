// TppTextSearchSettings: a report's text-search options (whether the preview offers search,
// whether its panel starts visible, the default search text and the search switches),
// streamed with the layout. Objects that keep a reference to a settings object link to its
// embedded communicator, which tells them when the settings object goes.
#pragma once

#include <memory>

#include "report/foundation/Communicator.h"

class TppTextSearchSettings;

// The embedded communicator. Only its settings object may free it.
class TppTextSearchWalkieTalkie : public TppCommunicator {
  KOVAR_CLASS(TppTextSearchWalkieTalkie, TppCommunicator)

  TppTextSearchWalkieTalkie(TComponent* aOwner, TppTextSearchSettings* aSettings)
      : TppCommunicator(aOwner), settings_(aSettings) {}
  explicit TppTextSearchWalkieTalkie(TComponent* aOwner) : TppCommunicator(aOwner) {}

  TppTextSearchSettings* Settings() const { return settings_; }

 protected:
  void BeforeDestruction() override;

 private:
  friend class TppTextSearchSettings;
  TppTextSearchSettings* settings_ = nullptr;
};

class TppTextSearchSettings : public TPersistent {
  KOVAR_CLASS(TppTextSearchSettings, TPersistent)

  // DefaultString from message 1069 in the language loaded now.
  TppTextSearchSettings();
  ~TppTextSearchSettings() override;

  // All eight values as they are, without the setters.
  void Assign(TPersistent* Source) override;
  // Nothing to relabel; the report calls it after a language change.
  void LanguageChanged() {}

  // The embedded communicator. ESearchError when someone other than the settings freed it:
  // an error cannot leave a free, so it is raised at the next use.
  TppCommunicator* WalkieTalkie() const;

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  const String& DefaultString() const { return defaultString_; }
  void SetDefaultString(const String& value) { defaultString_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool SearchFromCurrentPage() const { return searchFromCurrentPage_; }
  void SetSearchFromCurrentPage(bool value) { searchFromCurrentPage_ = value; }
  bool ShowAll() const { return showAll_; }
  void SetShowAll(bool value) { showAll_ = value; }
  bool Visible() const { return visible_; }
  // Stored only while Enabled; false otherwise.
  void SetVisible(bool value) { visible_ = enabled_ && value; }
  bool WholeWord() const { return wholeWord_; }
  void SetWholeWord(bool value) { wholeWord_ = value; }
  bool SearchOnPreview() const { return searchOnPreview_; }
  // Switching it on also makes the panel visible, enabled or not.
  void SetSearchOnPreview(bool value);

  static void Publish(TPublisher<TppTextSearchSettings>& p);

 private:
  friend class TppTextSearchWalkieTalkie;
  void WalkieTalkieFreed();

  bool caseSensitive_ = false;
  String defaultString_;
  bool enabled_ = true;
  bool searchFromCurrentPage_ = false;
  bool showAll_ = false;
  bool visible_ = false;
  bool wholeWord_ = false;
  bool searchOnPreview_ = false;
  TppTextSearchWalkieTalkie* walkieTalkie_ = nullptr;  // owned
  bool walkieTalkieLost_ = false;
};
