// Data models: components a range reads when it fills its cells. A model walks rows, tells
// each row's column count and outline level, and gives column headers and row texts. The
// dataset model walks a dataset, and after each of its rows the rows of its detail model one
// outline level deeper.
#pragma once

#include <optional>

#include "office/OfficeComponent.h"
#include "platform/data/DataSet.h"

KOVAR_DECLARE_EXCEPTION(EModelException, Exception);

extern const IID IID_IOpDataModel;  // {AD426B00-2A14-11D3-9703-0000861F6726}

class IOpDataModel : public IUnknown {
 public:
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  // Bit 1: mode 0 (one column); bit 2: mode 1 (the whole row).
  virtual Integer GetSupportedModes() = 0;
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;
  virtual Integer GetColumnCount() = 0;
  virtual Integer QueryReserved() = 0;
  virtual bool HasDetail() = 0;
  // 1 for top-level rows.
  virtual Integer GetLevel() = 0;
  virtual void GetColumnHeaders(Variant& Value) = 0;
  virtual void BeginRead() = 0;
  virtual void EndRead() = 0;
  virtual void GetData(Integer Column, Byte Mode, Variant& Value, Integer& ResultMode) = 0;

 protected:
  ~IOpDataModel() = default;
};

// Answers the interfaces its class implements (GetInterface by id), without counting: its
// owner decides its lifetime.
class TOpUnknownComponent : public TOpBaseComponent, public IUnknown {
  KOVAR_CLASS(TOpUnknownComponent, TOpBaseComponent)
  explicit TOpUnknownComponent(TComponent* AOwner) : TOpBaseComponent(AOwner) {}

  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override { return 2; }
  Cardinal Release() override { return 1; }
};

class TOpDataSetModel : public TOpUnknownComponent, public IOpDataModel {
  KOVAR_CLASS(TOpDataSetModel, TOpUnknownComponent)
  explicit TOpDataSetModel(TComponent* AOwner) : TOpUnknownComponent(AOwner) {}

  TDataSet* Dataset() const { return dataset_; }
  void SetDataset(TDataSet* Value);
  TOpDataSetModel* DetailModel() const { return detailModel_; }
  // "Circular Model link not allowed." for a link that leads back to this model.
  void SetDetailModel(TOpDataSetModel* Value);
  bool WantFullMemos() const { return wantFullMemos_; }
  void SetWantFullMemos(bool Value) { wantFullMemos_ = Value; }
  bool InDetail() const { return inDetail_; }

  HRESULT QueryInterface(const IID& iid, void** object) override { return TOpUnknownComponent::QueryInterface(iid, object); }
  Cardinal AddRef() override { return TOpUnknownComponent::AddRef(); }
  Cardinal Release() override { return TOpUnknownComponent::Release(); }
  void* GetInterface(const String& interfaceId) override;

  void First() override;
  void Last() override;
  // After a row, its details; a master whose detail has no rows is followed by the next master.
  void Next() override;
  void Prior() override;
  Integer GetSupportedModes() override { return 3; }
  bool Eof() override { return dataset_ && dataset_->Eof(); }
  bool Bof() override { return dataset_ && dataset_->Bof(); }
  Integer GetColumnCount() override;
  Integer QueryReserved() override { return 0; }
  bool HasDetail() override { return detailModel_ != nullptr; }
  Integer GetLevel() override;
  // The display labels of this model's own fields as wide strings; Null without a dataset.
  void GetColumnHeaders(Variant& Value) override;
  void BeginRead() override;
  void EndRead() override;
  // Mode 0: the text of one column; mode 1: the row's texts, with one empty element after them.
  void GetData(Integer Column, Byte Mode, Variant& Value, Integer& ResultMode) override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TOpDataSetModel>& p);

 private:
  WideString FieldText(Integer Column) const;

  bool wantFullMemos_ = false;
  TDataSet* dataset_ = nullptr;
  TOpDataSetModel* detailModel_ = nullptr;
  bool inDetail_ = false;
  std::optional<TBookmark> bookmark_;
};
