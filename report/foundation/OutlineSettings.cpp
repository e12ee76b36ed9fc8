/*
 * Keeps the outline switches of a participant and reports changes to it. The setters here and a
 * successful Assign finish in Changed, which stays quiet during streaming and otherwise reaches
 * the participant through IppOutlineParticipant. The last two functions enter both classes in the
 * class registry and take them out again.
 */
#include "report/foundation/OutlineSettings.h"

#include "platform/components/ClassRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

void TppOutlineSettings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppOutlineSettings*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  createNode_ = source->createNode_;
  Changed();
}

void TppOutlineSettings::SetCreateNode(bool value) {
  createNode_ = value;
  Changed();
}

void TppOutlineSettings::Changed() {
  if (!participant_) return;
  const TComponentStateSet state = participant_->ComponentState();
  // Streaming sets the properties one by one through the same setters, so a notice now would show
  // the participant half-read settings.
  if (state.Contains(csReading) || state.Contains(csLoading)) return;
  if (auto* participant = dynamic_cast<IppOutlineParticipant*>(participant_)) participant->OutlineSettingsChanged();
}

void TppOutlineSettings::Publish(TPublisher<TppOutlineSettings>& p) {
  p.Property("CreateNode", &TppOutlineSettings::CreateNode, &TppOutlineSettings::SetCreateNode).Default(true);
}

void TppOutlineReportSettings::Assign(TPersistent* Source) {
  // These fields go first because the base Assign sends the notice, and the participant must find
  // the new values by then. A plain TppOutlineSettings source passes on only CreateNode.
  if (auto* source = dynamic_cast<TppOutlineReportSettings*>(Source)) {
    createPageNodes_ = source->createPageNodes_;
    enabled_ = source->enabled_;
  }
  inherited::Assign(Source);
}

void TppOutlineReportSettings::SetCreatePageNodes(bool value) {
  createPageNodes_ = value;
  Changed();
}

void TppOutlineReportSettings::SetEnabled(bool value) {
  enabled_ = value;
  // Enabling again does not bring Visible back: after Enabled goes false and then true, it stays
  // false until SetVisible(true).
  if (!value) visible_ = false;
  Changed();
}

void TppOutlineReportSettings::Publish(TPublisher<TppOutlineReportSettings>& p) {
  p.Property("CreatePageNodes", &TppOutlineReportSettings::CreatePageNodes,
             &TppOutlineReportSettings::SetCreatePageNodes)
      .Default(true);
  p.Property("Enabled", &TppOutlineReportSettings::Enabled, &TppOutlineReportSettings::SetEnabled).Default(true);
  p.Property("Visible", &TppOutlineReportSettings::Visible, &TppOutlineReportSettings::SetVisible).Default(true);
}

void RegisterOutlineSettingsClasses() {
  RegisterClassesOf<TppOutlineSettings, TppOutlineReportSettings>();
}

void UnregisterOutlineSettingsClasses() {
  UnRegisterClass(TppOutlineReportSettings::StaticClass());
  UnRegisterClass(TppOutlineSettings::StaticClass());
}
