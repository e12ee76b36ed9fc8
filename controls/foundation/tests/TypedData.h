// A dataset of a family the library does not know that publishes ControlType lines.
#pragma once

#include <memory>

#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/StringList.h"

class TTypedData : public TMemDataSet {
  KOVAR_CLASS(TTypedData, TMemDataSet)
 public:
  explicit TTypedData(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
  TStrings* ControlType() const { return controlType_.get(); }
  void SetControlType(TStrings* value) { controlType_->Assign(value); }
  static void Publish(TPublisher<TTypedData>& p) {
    p.Property("ControlType", &TTypedData::ControlType, &TTypedData::SetControlType);
  }

 private:
  std::unique_ptr<TStringList> controlType_ = std::make_unique<TStringList>();
};
