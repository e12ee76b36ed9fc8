// The rich edit's object callback as an object: its answers in the interface's order and the
// drop-effect rule. The platform window never calls it; the calls that hand it over succeed
// with no object.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditOleCallback.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"

namespace {

class RichEditOleCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_ = std::make_unique<TForm>(nullptr);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    callback_ = edit_->OleCallback();
  }
  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
  IRichEditOleCallback* callback_ = nullptr;
};

TEST_F(RichEditOleCallbackTest, DropEffectsFollowTheKeysWithinWhatTheSourceAllows) {
  constexpr Cardinal all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct Case {
    const char* name;
    bool drag;
    Cardinal keys;
    Cardinal proposed;
    Cardinal expected;
  };
  const Case cases[] = {
      {"ctrl+shift, link allowed", false, MK_CONTROL | MK_SHIFT, all, DROPEFFECT_LINK},
      {"ctrl+shift, no link", false, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE,
       DROPEFFECT_COPY | DROPEFFECT_MOVE},
      {"ctrl", false, MK_CONTROL, all, DROPEFFECT_COPY},
      {"no keys", false, 0, all, DROPEFFECT_MOVE},
      {"move not allowed", false, 0, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY | DROPEFFECT_LINK},
      {"a drag starting", true, MK_CONTROL, all, all},
  };
  for (const Case& c : cases) {
    Cardinal effect = c.proposed;
    EXPECT_EQ(callback_->GetDragDropEffect(c.drag, c.keys, &effect), S_OK) << c.name;
    EXPECT_EQ(effect, c.expected) << c.name;
  }
}

TEST_F(RichEditOleCallbackTest, AnswersInTheInterfacesOrder) {
  IUnknown* storage = reinterpret_cast<IUnknown*>(this);  // must be cleared
  EXPECT_EQ(callback_->GetNewStorage(&storage), static_cast<HRESULT>(0x8007000E));
  EXPECT_EQ(storage, nullptr);

  IUnknown* frame = reinterpret_cast<IUnknown*>(this);
  IUnknown* document = reinterpret_cast<IUnknown*>(this);
  EXPECT_EQ(callback_->GetInPlaceContext(&frame, &document, nullptr), E_NOTIMPL);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(document, nullptr);

  EXPECT_EQ(callback_->ShowContainerUI(true), E_NOTIMPL);
  EXPECT_EQ(callback_->QueryInsertObject(nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(callback_->DeleteObject(nullptr), S_OK);
  EXPECT_EQ(callback_->QueryAcceptData(nullptr, nullptr, 0, true, nullptr), S_OK);
  EXPECT_EQ(callback_->ContextSensitiveHelp(true), E_NOTIMPL);

  IUnknown* data = reinterpret_cast<IUnknown*>(this);
  EXPECT_EQ(callback_->GetClipboardData(nullptr, 0, &data), E_NOTIMPL);
  EXPECT_EQ(data, nullptr);

  // Without a press in the control there is no menu to show; the window gets none either way.
  void* menu = this;
  EXPECT_EQ(callback_->GetContextMenu(0, nullptr, nullptr, &menu), S_OK);
  EXPECT_EQ(menu, nullptr);

  void* asked = nullptr;
  EXPECT_EQ(callback_->QueryInterface(IID_IRichEditOleCallback, &asked), S_OK);
  EXPECT_EQ(asked, callback_);
  callback_->Release();
  EXPECT_EQ(callback_->QueryInterface(IID_IRichEditOle, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
}

// The window takes the callback and answers the interface request with success and no
// object, which counts as success: the control's window comes up with objects enabled.
TEST_F(RichEditOleCallbackTest, TheWindowAcceptsTheCallbackAndHandsOutNoInterface) {
  edit_->HandleNeeded();
  ASSERT_TRUE(edit_->HandleAllocated());
  EXPECT_FALSE(edit_->OleOptions().Contains(reoDisableOLE));
  EXPECT_TRUE(SetRichEditOleCallback(edit_->Handle(), callback_));
  ComPtr<IRichEditOle> ole;
  EXPECT_TRUE(GetRichEditOleInterface(edit_->Handle(), ole));
  EXPECT_FALSE(ole);
  EXPECT_FALSE(edit_->ExecuteInsertObject());
  edit_->DoObjectVerb(0);  // no object: nothing happens
}

}  // namespace
