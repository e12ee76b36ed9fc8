/*
 * Holds the text-search options of a report together with a communicator that the settings create
 * and own. The two objects point at each other, and whichever goes first clears the other's
 * pointer. Settings that are destroyed first detach the communicator and then delete it; a
 * communicator freed from elsewhere reports back, and the next request for it raises an error.
 */
#include "report/foundation/TextSearchSettings.h"

#include "platform/components/ClassRegistry.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

void TppTextSearchWalkieTalkie::BeforeDestruction() {
  // Runs only when the settings did not start the deletion, since their destructor clears
  // settings_ first.
  if (settings_) settings_->WalkieTalkieFreed();
  settings_ = nullptr;
  inherited::BeforeDestruction();
}

// The communicator gets no component owner, so deleting it is left to the destructor below.
TppTextSearchSettings::TppTextSearchSettings()
    : defaultString_(ppLoadStr(1069)), walkieTalkie_(new TppTextSearchWalkieTalkie(nullptr, this)) {}

TppTextSearchSettings::~TppTextSearchSettings() {
  // Null after a free from elsewhere; deleting again would be a double free.
  if (!walkieTalkie_) return;
  // Must come before the delete, or BeforeDestruction would call back and record the communicator
  // as lost.
  walkieTalkie_->settings_ = nullptr;
  delete walkieTalkie_;  // linked objects receive its destruction notice
}

void TppTextSearchSettings::WalkieTalkieFreed() {
  walkieTalkie_ = nullptr;
  walkieTalkieLost_ = true;
}

TppCommunicator* TppTextSearchSettings::WalkieTalkie() const {
  if (walkieTalkieLost_)
    throw ESearchError("TppTextSearchSettings.WalkieTalkieNotifyEvent: Don't free the embedded walkie talkie!");
  return walkieTalkie_;
}

void TppTextSearchSettings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppTextSearchSettings*>(Source);
  // A null source or one of another class ends up here, and the base class decides what happens.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Copied field by field because SetVisible masks with enabled_: a source that is disabled but
  // visible, as SetSearchOnPreview can leave it, would arrive hidden. Each object keeps its own
  // communicator and lost flag.
  caseSensitive_ = source->caseSensitive_;
  defaultString_ = source->defaultString_;
  enabled_ = source->enabled_;
  searchFromCurrentPage_ = source->searchFromCurrentPage_;
  showAll_ = source->showAll_;
  visible_ = source->visible_;
  wholeWord_ = source->wholeWord_;
  searchOnPreview_ = source->searchOnPreview_;
}

void TppTextSearchSettings::SetSearchOnPreview(bool value) {
  searchOnPreview_ = value;
  // Written directly, since SetVisible would store false while disabled. Switching the option off
  // leaves visible_ as it is.
  if (value) visible_ = true;
}

void TppTextSearchSettings::Publish(TPublisher<TppTextSearchSettings>& p) {
  using S = TppTextSearchSettings;
  p.Property("CaseSensitive", &S::CaseSensitive, &S::SetCaseSensitive).Default(false);
  p.Property("DefaultString", &S::DefaultString, &S::SetDefaultString);
  // SetVisible looks at enabled_, so Enabled has to be set before Visible for the pair to be
  // judged together.
  p.Property("Enabled", &S::Enabled, &S::SetEnabled).Default(true);
  p.Property("SearchFromCurrentPage", &S::SearchFromCurrentPage, &S::SetSearchFromCurrentPage).Default(false);
  p.Property("ShowAll", &S::ShowAll, &S::SetShowAll).Default(false);
  p.Property("Visible", &S::Visible, &S::SetVisible).Default(false);
  p.Property("WholeWord", &S::WholeWord, &S::SetWholeWord).Default(false);
}

void RegisterTextSearchSettingsClasses() {
  RegisterClass(TppTextSearchSettings::StaticClass());
}

void UnregisterTextSearchSettingsClasses() {
  UnRegisterClass(TppTextSearchSettings::StaticClass());
}
