// The looks a windowed control takes from its parent unless it has its own: the 3-D frame
// (Ctl3D) and the reading order (BiDiMode). Both stream only where they are the control's own,
// follow the parent while inherited, and tell the children of a change.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/ControlClasses.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// An edit that notes the look notices it receives.
class NoticeLog : public TEdit {
  KOVAR_CLASS(NoticeLog, TEdit)

  explicit NoticeLog(TComponent* AOwner) : TEdit(AOwner) {}
  std::vector<Cardinal> Notices;

 protected:
  void WndProc(TMessage& Message) override {
    switch (Message.Msg) {
      case CM_CTL3DCHANGED: case CM_PARENTCTL3DCHANGED:
      case CM_BIDIMODECHANGED: case CM_PARENTBIDIMODECHANGED:
        Notices.push_back(Message.Msg);
        break;
      default:
        break;
    }
    TEdit::WndProc(Message);
  }
};

// Written by the writer in its property order: the panel's own flat look and right-to-left
// order; Edit1 inherits both (nothing written); Edit2 keeps a look of its own.
const char* const kPanelText =
    "object Panel1: TPanel\r\n"
    "  Left = 0\r\n"
    "  Top = 0\r\n"
    "  Width = 200\r\n"
    "  Height = 100\r\n"
    "  Color = clBtnFace\r\n"
    "  BiDiMode = bdRightToLeft\r\n"
    "  ParentBiDiMode = False\r\n"
    "  Ctl3D = False\r\n"
    "  ParentCtl3D = False\r\n"
    "  object Edit1: TEdit\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Width = 121\r\n"
    "    Height = 21\r\n"
    "    Color = clWindow\r\n"
    "    TabOrder = 0\r\n"
    "    TabStop = True\r\n"
    "  end\r\n"
    "  object Edit2: TEdit\r\n"
    "    Left = 8\r\n"
    "    Top = 40\r\n"
    "    Width = 121\r\n"
    "    Height = 21\r\n"
    "    Color = clWindow\r\n"
    "    BiDiMode = bdLeftToRight\r\n"
    "    ParentBiDiMode = False\r\n"
    "    TabOrder = 1\r\n"
    "    TabStop = True\r\n"
    "    Ctl3D = True\r\n"
    "    ParentCtl3D = False\r\n"
    "  end\r\n"
    "end\r\n";

TEST(InheritedLookTest, Ctl3DAndBiDiModeStreamOnlyWhereTheyAreTheControlsOwn) {
  EnsureGuiApplication();
  RegisterControlClasses();
  std::unique_ptr<TComponent> root(ComponentFromText(kPanelText));
  auto* panel = dynamic_cast<TPanel*>(root.get());
  ASSERT_NE(panel, nullptr);
  auto* edit1 = dynamic_cast<TEdit*>(panel->FindComponent("Edit1"));
  auto* edit2 = dynamic_cast<TEdit*>(panel->FindComponent("Edit2"));
  ASSERT_TRUE(edit1 && edit2);
  EXPECT_FALSE(panel->Ctl3D());
  EXPECT_TRUE(panel->UseRightToLeftAlignment());
  EXPECT_FALSE(edit1->Ctl3D());
  EXPECT_TRUE(edit1->ParentCtl3D());
  EXPECT_EQ(edit1->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(edit1->ParentBiDiMode());
  EXPECT_TRUE(edit2->Ctl3D());
  EXPECT_EQ(edit2->BiDiMode(), bdLeftToRight);
  EXPECT_FALSE(edit2->UseRightToLeftAlignment());
  EXPECT_EQ(ComponentToText(panel), kPanelText);
}

TEST(InheritedLookTest, InheritedLooksFollowTheParentAndTheNoticesAreSent) {
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  auto* child = new NoticeLog(form.get());
  child->SetParent(panel);
  EXPECT_TRUE(child->Ctl3D());
  EXPECT_EQ(child->BiDiMode(), bdLeftToRight);

  panel->SetCtl3D(false);
  panel->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_FALSE(child->Ctl3D());
  EXPECT_TRUE(child->ParentCtl3D());
  EXPECT_EQ(child->BiDiMode(), bdRightToLeftReadingOnly);
  EXPECT_TRUE(child->UseRightToLeftReading());
  EXPECT_FALSE(child->UseRightToLeftAlignment());
  EXPECT_EQ(child->Notices, (std::vector<Cardinal>{CM_PARENTCTL3DCHANGED, CM_CTL3DCHANGED,
                                                   CM_PARENTBIDIMODECHANGED, CM_BIDIMODECHANGED}));

  // A value of its own stops the inheritance; asking for the parent's takes it back at once.
  child->Notices.clear();
  child->SetCtl3D(true);
  panel->SetCtl3D(true);
  panel->SetCtl3D(false);
  EXPECT_TRUE(child->Ctl3D());
  EXPECT_FALSE(child->ParentCtl3D());
  child->SetParentCtl3D(true);
  EXPECT_FALSE(child->Ctl3D());
  child->SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(child->ParentBiDiMode());
  child->SetParentBiDiMode(true);
  EXPECT_EQ(child->BiDiMode(), bdRightToLeftReadingOnly);

  // A notice may carry the value to take instead of the parent's.
  child->Perform(CM_PARENTCTL3DCHANGED, 1, 1);
  EXPECT_TRUE(child->Ctl3D());
  EXPECT_TRUE(child->ParentCtl3D());

  // A control placed on a parent takes the parent's looks.
  auto* late = new TEdit(form.get());
  late->SetParent(panel);
  EXPECT_FALSE(late->Ctl3D());
  EXPECT_EQ(late->BiDiMode(), bdRightToLeftReadingOnly);
}

}  // namespace
