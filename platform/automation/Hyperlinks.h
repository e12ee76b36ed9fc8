// A worksheet's hyperlinks: the collection (Count, items by position, Add by name) and each
// hyperlink (its address and location, its anchor range, Delete and Follow).
#pragma once

#include <functional>

#include "platform/automation/Range.h"

class Hyperlinks final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return sheet_->Connected(); }
  explicit Hyperlinks(Worksheet& sheet) : sheet_(&sheet) {}
  Worksheet& Sheet() const { return *sheet_; }

 private:
  ComPtr<Worksheet> sheet_;
};

class Hyperlink final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return model_ && sheet_->Connected(); }
  static ComPtr<Hyperlink> ViewOf(Worksheet& sheet, LinkModel* model);
  Worksheet& Sheet() const { return *sheet_; }
  LinkModel* Model() const { return model_; }
  void Disconnect() { model_ = nullptr; }

 private:
  Hyperlink(Worksheet& sheet, LinkModel* model) : sheet_(&sheet), model_(model) { model_->view = this; }
  ~Hyperlink() override {
    if (model_) model_->view = nullptr;
  }
  ComPtr<Worksheet> sheet_;
  LinkModel* model_;
};

// Opens an external address as a user's click would; tests put their own in its place.
using HyperlinkFollower = std::function<void(const String& address)>;
void SetHyperlinkFollower(HyperlinkFollower follower);  // empty: the desktop's

// The longest address a file keeps.
constexpr size_t kMaxLinkText = 2079;

enum : DISPID {
  kDispHyperlinks = 0x571,
  kDispSubAddress = 0x5BF,
  kDispType = 0x6C,
  kDispShape = 0x62E,
  kDispFollow = 0x650,
  kDispScreenTip = 0x759,
};
