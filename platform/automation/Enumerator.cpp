/*
 * Enumerates a fixed list of values through the COM enumerator protocol. Clones share the one
 * immutable list and differ only in their position, so copying an enumerator copies no items.
 * Objects start with a count of zero and delete themselves when Release brings it back there.
 */
#include "platform/automation/Enumerator.h"

const IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

class SnapshotEnumerator : public IEnumVARIANT {
 public:
  SnapshotEnumerator(std::shared_ptr<const std::vector<Variant>> items, size_t at) : items_(std::move(items)), at_(at) {}

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
      *object = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  Cardinal AddRef() override { return ++refs_; }
  Cardinal Release() override {
    const Cardinal left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Next(Cardinal count, Variant* items, Cardinal* fetched) override {
    if (count > 0 && !items) return E_POINTER;
    Cardinal n = 0;
    // The position moves with each copied item, so the next call continues there. With 2 items
    // left, asking for 5 copies 2, reports 2 and returns S_FALSE.
    for (; n < count && at_ < items_->size(); ++n) items[n] = (*items_)[at_++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(Cardinal count) override {
    // The position never passes the size, so this subtraction can't wrap; a skip that is too long
    // stops at the end.
    const size_t left = items_->size() - at_;
    at_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new SnapshotEnumerator(items_, at_);
    (*out)->AddRef();
    return S_OK;
  }

 private:
  ~SnapshotEnumerator() override = default;
  std::shared_ptr<const std::vector<Variant>> items_;
  size_t at_;
  Cardinal refs_ = 0;
};

}  // namespace

ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<Variant> items) {
  // The new object's count is zero until the pointer takes its reference.
  return ComPtr<IEnumVARIANT>(
      new SnapshotEnumerator(std::make_shared<const std::vector<Variant>>(std::move(items)), 0));
}
