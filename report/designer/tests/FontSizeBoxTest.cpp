// The Format bar's font size box in the designer window as a user types in it: a size applies
// to the selected label on Enter or on leaving the box, never while it is typed; a text that is
// no font size is refused with a warning and changes nothing; Ctrl+A selects the box's text.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <vector>

#include "platform/gui/ComboBox.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TextCodec.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/DesignerWindowBench.h"

namespace {

class FontSizeBoxTest : public DesignerWindowBench {
 protected:
  void SetUp() override {
    DesignerWindowBench::SetUp();
    Open();
    label_ = Add(header_, "lblSized", 10, 4, 60, 16);
    TFont font;
    font.Assign(label_->Font());
    font.SetSize(10);
    label_->SetFont(&font);
    Select({label_});
    format_ = dynamic_cast<TppFormatToolbar*>(window_->FindComponent("Format"));
    ASSERT_NE(format_, nullptr);
    box_ = format_->FontSizeComboBox();
    ASSERT_EQ(box_->Text(), "10");
    TestKit::Focus(box_);
    ASSERT_EQ(TestKit::KeyTarget(), box_);
  }
  // The box's text replaced by the text, then Enter; the warnings it met.
  std::vector<String> Enter(const String& aText) {
    std::vector<String> warnings;
    TModalResponderScope answers([&](TModalRequest& r) {
      if (r.Kind == mkMessage) warnings.push_back(r.Text);
    });
    box_->SetText(aText);
    TestKit::PressKey(VK_RETURN);
    TestKit::ProcessMessages();
    return warnings;
  }
  QLineEdit* BoxEdit() const { return static_cast<QComboBox*>(box_->Widget())->lineEdit(); }

  TppLabel* label_ = nullptr;
  TppFormatToolbar* format_ = nullptr;
  TComboBox* box_ = nullptr;
};

TEST_F(FontSizeBoxTest, SizesAFontCanHaveApplyOnEnter) {
  struct Case {
    const char* Text;
    Integer Size;
  };
  for (const Case& c : std::vector<Case>{{"12", 12}, {" 36 ", 36}, {"1", 1}, {"1638", 1638}, {"8", 8}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_TRUE(Enter(c.Text).empty());
    EXPECT_EQ(label_->Font()->Size(), c.Size);
  }
}

TEST_F(FontSizeBoxTest, TextsThatAreNoFontSizeAreRefusedWithAWarning) {
  for (const char* text : {"0", "-5", "-508", "1639", "99999", "2147483648", "1x", "12.5", ""}) {
    SCOPED_TRACE(text);
    const std::vector<String> warnings = Enter(text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Invalid Value: a font size is a whole number from 1 to 1638.");
    EXPECT_EQ(label_->Font()->Size(), 10);
    EXPECT_EQ(box_->Text(), "10");
  }
}

TEST_F(FontSizeBoxTest, TypingAppliesNothingUntilTheBoxIsLeft) {
  // "10" deleted and "12" typed: neither the empty box nor "1" reaches the label.
  BoxEdit()->selectAll();
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(box_->Text(), "");
  TestKit::TypeText("1");
  EXPECT_EQ(box_->Text(), "1");
  EXPECT_EQ(label_->Font()->Size(), 10);
  TestKit::TypeText("2");
  EXPECT_EQ(label_->Font()->Size(), 10);
  TestKit::Focus(window_->Workspace());
  EXPECT_EQ(label_->Font()->Size(), 12);
}

TEST_F(FontSizeBoxTest, CtrlASelectsTheBoxsTextAndNotTheComponents) {
  window_->Design().ClearSelection(false);
  TestKit::PressKey('A', {ssCtrl});
  TestKit::ProcessMessages();
  EXPECT_EQ(BoxEdit()->selectedText(), QStringLiteral("10"));
  EXPECT_TRUE(window_->Design().Selection().empty());
  // Away from the box, Ctrl+A selects every component again.
  TestKit::Focus(window_->Workspace());
  TestKit::PressKey('A', {ssCtrl});
  TestKit::ProcessMessages();
  EXPECT_EQ(window_->Design().Selection().size(), 1u);
}

}  // namespace
