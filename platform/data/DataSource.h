// TDataSource: the connector between one dataset and the data links (controls, pipelines,
// detail datasets) that show or follow it. It relays the dataset's events to its links and
// offers OnDataChange, OnStateChange and OnUpdateData. A data source is a component; when
// its dataset is freed it lets go of it.
#pragma once

#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/components/Component.h"

class TDataLink;

class TDataSource : public TComponent {
  KOVAR_CLASS(TDataSource, TComponent)
 public:
  explicit TDataSource(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TDataSource() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TDataSource>& p);

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }
  TDataSetState State() const { return state_; }
  // Puts the dataset in edit state when AutoEdit allows and it is browsing.
  void Edit();
  bool IsLinkedTo(TDataSet* dataSet) const;

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

  const std::vector<TDataLink*>& DataLinks() const { return dataLinks_; }

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  void DataEvent(TDataEvent event, const void* info);
  void NotifyDataLinks(TDataEvent event, const void* info);
  void SetState(TDataSetState value);
  void UpdateState();

  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> dataLinks_;
  TDataSetState state_ = dsInactive;
  bool enabled_ = true;
  bool autoEdit_ = true;
  bool destroying_ = false;
};
