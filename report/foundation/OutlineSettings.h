// Whether a report, subreport or group takes part in the outline (TppOutlineSettings), and
// the report-level outline switches (TppOutlineReportSettings). Both are published
// sub-objects of their participant and tell it when they change.
#pragma once

#include "platform/components/Component.h"
#include "platform/runtime/Lists.h"

class TppOutlineSettings;

// What reports, subreports and groups answer to the outline.
class IppOutlineParticipant {
 public:
  virtual ~IppOutlineParticipant() = default;
  // The participant's child participants, kept by the participant.
  virtual TList* GetOutlineChildren() = 0;
  virtual TComponent* GetOutlineParent() = 0;
  virtual TClass GetNodeCreatorClass() = 0;
  virtual TppOutlineSettings* GetOutlineSettings() = 0;
  virtual void OutlineSettingsChanged() = 0;
};

class TppOutlineSettings : public TPersistent {
  KOVAR_CLASS(TppOutlineSettings, TPersistent)
  using OwnerType = TComponent;

  explicit TppOutlineSettings(TComponent* aParticipant) : participant_(aParticipant) {}

  // From outline settings: CreateNode, then the change notice.
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return participant_; }

  TComponent* Participant() const { return participant_; }
  bool CreateNode() const { return createNode_; }
  void SetCreateNode(bool value);

  // Tells the participant, unless it is being read or loaded.
  void Changed();

  static void Publish(TPublisher<TppOutlineSettings>& p);

 private:
  TComponent* participant_;
  bool createNode_ = true;
};

class TppOutlineReportSettings : public TppOutlineSettings {
  KOVAR_CLASS(TppOutlineReportSettings, TppOutlineSettings)

  explicit TppOutlineReportSettings(TComponent* aReport) : TppOutlineSettings(aReport) {}

  // CreatePageNodes and Enabled (not Visible), then the base assignment.
  void Assign(TPersistent* Source) override;

  bool CreatePageNodes() const { return createPageNodes_; }
  void SetCreatePageNodes(bool value);
  bool Enabled() const { return enabled_; }
  // Switching off also hides the outline.
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  // Only while enabled; no change notice.
  void SetVisible(bool value) { visible_ = enabled_ && value; }

  static void Publish(TPublisher<TppOutlineReportSettings>& p);

 private:
  bool createPageNodes_ = true;
  bool enabled_ = true;
  bool visible_ = true;
};
