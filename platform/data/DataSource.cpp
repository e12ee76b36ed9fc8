/*
 * Passes the events of one dataset on to the attached links and then to its own event handlers.
 * The state it keeps mirrors the dataset's, but reads dsInactive while the source is disabled or
 * has no dataset, and in that state it drops everything except state updates. Links join and leave
 * through AddDataLink and RemoveDataLink.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"

TDataSource::~TDataSource() {
  // Set first, so that SetState still tells the links but no longer calls the handlers. The loop
  // relies on each SetDataSource(nullptr) taking its link off dataLinks_.
  destroying_ = true;
  while (!dataLinks_.empty()) dataLinks_.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == dataSet_) return;
  // A dataset that takes its master from this source cannot also be the one it serves.
  if (value && value->GetDataSource() == this) DatabaseError(DBMessages::CircularDataLink, Name());
  // dataSet_ is not assigned in this method: the dataset, a friend, is left to do so in
  // RemoveDataSource and AddDataSource. The old one is let go before the new one is joined.
  if (dataSet_) {
    dataSet_->RemoveFreeNotification(this);
    dataSet_->RemoveDataSource(this);
  }
  if (value) {
    value->AddDataSource(this);
    value->FreeNotification(this);
  }
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && dataSet_ && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::Publish(TPublisher<TDataSource>& p) {
  p.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
  p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
  p.Property("OnStateChange", &TDataSource::OnStateChange);
  p.Property("OnDataChange", &TDataSource::OnDataChange);
  p.Property("OnUpdateData", &TDataSource::OnUpdateData);
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

void TDataSource::Edit() {
  // UpdateState yields dsBrowse only from a dataset, so dataSet_ is not tested here.
  if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  // Climbs from detail to master until a dataset has no source or a source has no dataset.
  for (TDataSet* current = dataSet_; current;) {
    if (current == dataSet) return true;
    TDataSource* source = current->GetDataSource();
    current = source ? source->DataSet() : nullptr;
  }
  return false;
}

void TDataSource::AddDataLink(TDataLink* link) {
  dataLinks_.push_back(link);
  link->dataSource_ = this;
  if (dataSet_) dataSet_->UpdateBufferCount();
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  // Cleared before the link's UpdateState, so that the link finds itself without a source; the
  // buffer count follows once the link is off the list.
  link->dataSource_ = nullptr;
  std::erase(dataLinks_, link);
  link->UpdateState();
  if (dataSet_) dataSet_->UpdateBufferCount();
}

void TDataSource::UpdateState() {
  SetState(enabled_ && dataSet_ ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (state_ == value) return;
  TDataSetState prior = state_;
  state_ = value;
  NotifyDataLinks(deUpdateState, nullptr);
  if (destroying_) return;
  if (OnStateChange) OnStateChange(this);
  // Going from dsInactive to dsBrowse raises both events; dsBrowse to dsEdit, or back to
  // dsInactive, raises OnStateChange alone.
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent event, const void* info) {
  if (dataLinks_.empty()) return;
  // Non-visual links (details) first, so controls show the details' new rows. A link may
  // leave while being told: walk a copy (on the stack for the usual few links) and tell
  // only those still attached.
  constexpr size_t kLocal = 8;
  TDataLink* local[kLocal];
  std::vector<TDataLink*> many;
  TDataLink** links = local;
  const size_t count = dataLinks_.size();
  if (count > kLocal) {
    many = dataLinks_;
    links = many.data();
  } else {
    std::copy(dataLinks_.begin(), dataLinks_.end(), local);
  }
  // Each pass runs from the newest link to the oldest: with A visual, B not, C visual, the order
  // is B, C, A. The search comes before VisualControl because a link that has left may no longer
  // exist.
  for (bool visual : {false, true})
    for (size_t i = count; i-- > 0;)
      if (std::find(dataLinks_.begin(), dataLinks_.end(), links[i]) != dataLinks_.end() && links[i]->VisualControl() == visual)
        links[i]->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, const void* info) {
  // Handled ahead of the inactive test, since this event is what brings the source out of
  // dsInactive.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, static_cast<TField*>(const_cast<void*>(info)));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}
