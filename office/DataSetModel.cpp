/*
 * Walks a dataset row by row for a reader, and lets a linked detail model put its own rows after
 * each master row. The flag inDetail_ says whose row is current, and the column count, level and
 * data calls pass down the chain while it is set. A reader brackets its walk with BeginRead and
 * EndRead, which save and restore the dataset's position. Notification clears the links to a
 * dataset or detail model that is being destroyed.
 */
#include "office/DataSetModel.h"

#include "platform/data/BlobFields.h"
#include "platform/data/Fields.h"
#include "platform/runtime/CodePages.h"

const IID IID_IOpDataModel = StringToGUID("{AD426B00-2A14-11D3-9703-0000861F6726}");

// IUnknown is answered here and other ids go through GetInterface in their text form. The pointer
// is handed out without AddRef, since the counts of this class are fixed.
HRESULT TOpUnknownComponent::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : GetInterface(GUIDToString(iid));
  return *object ? S_OK : E_NOINTERFACE;
}

void* TOpDataSetModel::GetInterface(const String& interfaceId) {
  // The cast matters: with several bases the IOpDataModel part has its own address, and a caller
  // gets it back as a bare void pointer.
  if (SameText(interfaceId, GUIDToString(IID_IOpDataModel))) return static_cast<IOpDataModel*>(this);
  return TOpUnknownComponent::GetInterface(interfaceId);
}

void TOpDataSetModel::SetDataset(TDataSet* Value) {
  dataset_ = Value;
  // Asks the dataset to report its destruction, so that Notification can clear dataset_.
  if (Value) Value->FreeNotification(this);
}

void TOpDataSetModel::SetDetailModel(TOpDataSetModel* Value) {
  if (Value == detailModel_) return;
  // A chain that comes back here would walk, count columns and levels without end.
  for (TOpDataSetModel* link = Value; link; link = link->detailModel_) {
    // The walk starts at Value itself, so a model cannot be its own detail either. With A linked
    // to B, B.SetDetailModel(A) visits A, then B, and throws before detailModel_ changes.
    if (link == this) throw EModelException("Circular Model link not allowed.");
  }
  if (Value) Value->FreeNotification(this);
  detailModel_ = Value;
}

void TOpDataSetModel::Notification(TComponent* AComponent, TOperation Operation) {
  TOpUnknownComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dataset_) {
    dataset_ = nullptr;
    // The bookmark belongs to the dataset that is going and must not be applied to a later one.
    bookmark_.reset();
  }
  if (AComponent == detailModel_) {
    detailModel_ = nullptr;
    // A detail model linked later is then entered from its first row.
    inDetail_ = false;
  }
}

void TOpDataSetModel::First() {
  if (dataset_) dataset_->First();
}

void TOpDataSetModel::Last() {
  if (dataset_) dataset_->Last();
}

// With master M1 having details a and b, M2 having none, and then M3, the calls after First give
// a, b, M2, M3.
void TOpDataSetModel::Next() {
  if (!dataset_) return;
  if (!detailModel_) {
    dataset_->Next();
  } else if (inDetail_) {
    detailModel_->Next();
    // Running off the detail's end moves the master in the same call, so the caller never sees an
    // empty step between them.
    if (detailModel_->Eof()) {
      inDetail_ = false;
      dataset_->Next();
    }
  } else {
    detailModel_->First();
    // A detail without rows stands for no row: the walk goes on with the next master.
    if (detailModel_->Eof()) dataset_->Next();
    else inDetail_ = true;
  }
}

// Mirrors Next with Last and Bof: from a master it enters the last row of the detail, and it moves
// the master back once the detail is used up.
void TOpDataSetModel::Prior() {
  if (!dataset_) return;
  if (!detailModel_) {
    dataset_->Prior();
  } else if (inDetail_) {
    detailModel_->Prior();
    if (detailModel_->Bof()) {
      inDetail_ = false;
      dataset_->Prior();
    }
  } else {
    detailModel_->Last();
    if (detailModel_->Bof()) dataset_->Prior();
    else inDetail_ = true;
  }
}

Integer TOpDataSetModel::GetColumnCount() {
  if (!dataset_) return 0;
  if (inDetail_ && detailModel_) return detailModel_->GetColumnCount();
  return dataset_->FieldCount();
}

Integer TOpDataSetModel::GetLevel() {
  // Each model in the chain that is inside its detail adds one, so a row two links down reports 1
  // + 1 + 1 = 3.
  if (inDetail_ && detailModel_) return detailModel_->GetLevel() + 1;
  return 1;
}

void TOpDataSetModel::GetColumnHeaders(Variant& Value) {
  Value = Variant::NullValue();
  if (!dataset_) return;
  const Integer count = dataset_->FieldCount();
  Value = VarArrayCreate({0, count - 1}, varOleStr);
  for (Integer i = 0; i < count; ++i) Value[i] = Variant(AnsiToWide(dataset_->Fields()->Fields(i)->DisplayLabel()));
}

void TOpDataSetModel::BeginRead() {
  if (!dataset_) throw EModelException("Model Dataset must be assigned first.");
  if (!dataset_->Active()) throw EModelException("Model Dataset must first be opened.");
  bookmark_ = dataset_->GetBookmark();
  // EndRead tests the same condition, so disabling and enabling stay paired only while the detail
  // link is unchanged between the two calls.
  if (!detailModel_) dataset_->DisableControls();
}

void TOpDataSetModel::EndRead() {
  if (!dataset_) return;
  if (bookmark_) {
    TBookmark bookmark = std::move(*bookmark_);
    // Cleared before the jump, so a failing GotoBookmark or a second EndRead cannot use the same
    // bookmark again.
    bookmark_.reset();
    dataset_->GotoBookmark(bookmark);
    dataset_->FreeBookmark(bookmark);
  }
  if (!detailModel_) dataset_->EnableControls();
}

void TOpDataSetModel::GetData(Integer Column, Byte Mode, Variant& Value, Integer& ResultMode) {
  if (Mode > 1) throw Exception("Model does not support requested mode.");
  ResultMode = Mode;
  if (inDetail_ && detailModel_) {
    // Column then counts the detail's fields, not this model's.
    detailModel_->GetData(Column, Mode, Value, ResultMode);
    return;
  }
  Value = Variant();
  if (!dataset_) return;
  if (Mode == 0) {
    Value = Variant(FieldText(Column));
    return;
  }
  const Integer count = dataset_->FieldCount();
  // The upper bound is inclusive: three fields give indexes 0 to 3, and 3 stays empty. Column is
  // not used in this mode.
  Value = VarArrayCreate({0, count}, varVariant);
  for (Integer i = 0; i < count; ++i) Value[i] = Variant(FieldText(i));
}

// Needs a dataset, which GetData has checked. Text is the field's display form, so a memo's
// content is read through AsString when full memos are wanted.
WideString TOpDataSetModel::FieldText(Integer Column) const {
  TField* field = dataset_->Fields()->Fields(Column);
  if (wantFullMemos_ && dynamic_cast<TMemoField*>(field)) return AnsiToWide(field->AsString());
  return AnsiToWide(field->Text());
}

void TOpDataSetModel::Publish(TPublisher<TOpDataSetModel>& p) {
  p.Property("Dataset", &TOpDataSetModel::Dataset, &TOpDataSetModel::SetDataset);
  p.Property("DetailModel", &TOpDataSetModel::DetailModel, &TOpDataSetModel::SetDetailModel);
  p.Property("WantFullMemos", &TOpDataSetModel::WantFullMemos, &TOpDataSetModel::SetWantFullMemos).Default(false);
}
