// Components held inline by a stream (frames on forms): built from their own stored layout,
// then the stream's differences; written back as those differences; references to what
// they own written as paths the reader follows back.
#include <gtest/gtest.h>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

class TTestFrameComponent : public TTestComponent, public IInlineComponent {
  KOVAR_CLASS(TTestFrameComponent, TTestComponent)
  explicit TTestFrameComponent(TComponent* AOwner) : TTestComponent(AOwner) {}
  // Builds the frame from the layout registered under its class name. TTestComponent marks where
  // the search through the ancestors ends.
  void InitInline() override { InitInheritedComponent(this, TTestComponent::StaticClass()); }
};

// Drops carriage returns so that written text compares equal to literals with bare line feeds. The
// parameter is a copy, so the caller's text is unchanged.
String Lf(String text) {
  std::erase(text, '\r');
  return text;
}

class InlineStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFixtureClasses();
    RegisterClassesOf<TTestFrameComponent>();
    // Inner refers to Other before Other has been read, so the reference can be resolved only once
    // the later component exists.
    RegisterResourceText("TTestFrameComponent",
                         "object Frame: TTestFrameComponent\n"
                         "  Caption = 'frame'\n"
                         "  Count = 3\n"
                         "  object Inner: TTestComponent\n"
                         "    Caption = 'inner'\n"
                         "    Link = Other\n"
                         "  end\n"
                         "  object Other: TTestComponent\n"
                         "  end\n"
                         "end\n");
    before_ = LiveCount();
  }
  void TearDown() override { EXPECT_EQ(LiveCount(), before_); }
  int before_ = 0;
};

// Serves as input and as expected output, so its order and indentation must be exactly what the
// writer produces. User comes first on purpose: its link points into a frame that has not been
// read yet.
const char* const kRootText =
    "object Root: TTestForm\n"
    "  object User: TTestComponent\n"
    "    Link = Frame1.Other\n"
    "  end\n"
    "  inline Frame1: TTestFrameComponent\n"
    "    Count = 5\n"
    "    inherited Inner: TTestComponent\n"
    "      Caption = 'changed'\n"
    "      OnClick = ButtonClick\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(InlineStreams, AnInlineComponentIsItsLayoutWithTheStreamsChanges) {
  std::unique_ptr<TComponent> root(ComponentFromText(kRootText));
  auto* frame = dynamic_cast<TTestFrameComponent*>(root->FindComponent("Frame1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->ComponentState().Contains(csInline));
  // The stream does not mention the caption, so the layout's value stays, while its count of 5
  // replaces the layout's 3.
  EXPECT_EQ(frame->FCaption, "frame");
  EXPECT_EQ(frame->FCount, 5);
  auto* inner = dynamic_cast<TTestComponent*>(frame->FindComponent("Inner"));
  auto* other = dynamic_cast<TTestComponent*>(frame->FindComponent("Other"));
  ASSERT_NE(inner, nullptr);
  // Components made by the layout belong to the frame and not to the root, which is why they are
  // looked up through the frame.
  EXPECT_EQ(inner->Owner(), frame);
  EXPECT_EQ(inner->FCaption, "changed");
  // The link was set by the layout and must survive the changes the stream makes to Inner.
  EXPECT_EQ(inner->Link(), other);
  EXPECT_EQ(static_cast<TTestComponent*>(root->FindComponent("User"))->Link(), other);
  // The root's handler, bound to the frame's component.
  inner->FOnClick.CallIfAssigned(inner);
  // The handler name inside the frame is looked up on the root form, so the form's method runs
  // with Inner as sender.
  EXPECT_EQ(static_cast<TTestForm*>(root.get())->clicked, inner);

  // Written back: what differs from the frame's layout, nothing of the untouched Other.
  EXPECT_EQ(Lf(ComponentToText(root.get())), kRootText);
}

TEST_F(InlineStreams, AFailedReadFreesTheFrameWithWhatItsLayoutMade) {
  const String text =
      "object Root: TTestForm\n"
      "  inline Frame1: TTestFrameComponent\n"
      "    inherited Inner: TTestComponent\n"
      "      Caption = 'changed'\n"
      "    end\n"
      "    inherited Missing: TTestComponent\n"
      "    end\n"
      "  end\n"
      "end\n";
  // The layout has no component named Missing, so the inherited entry fails. By then the form, the
  // frame and the layout's two components exist, and TearDown finds any of them left alive.
  EXPECT_THROW(std::unique_ptr<TComponent>(ComponentFromText(text)), EReadError);
}

TEST_F(InlineStreams, ReferencesIntoOwnedComponentsAreWrittenAsPaths) {
  TTestForm root(nullptr);
  root.SetName("Root");
  auto* a = new TTestComponent(&root);
  a->SetName("A");
  // Each component owns the next, so the path has to be collected through several owners.
  auto* b = new TTestComponent(a);
  b->SetName("B");
  auto* c = new TTestComponent(b);
  c->SetName("C");
  // The path follows the owners from C up to the root and leaves out the root's own name.
  EXPECT_EQ(TWriter::ComponentReference(c, &root), "A.B.C");
  EXPECT_EQ(TWriter::ComponentReference(b, &root), "A.B");
  EXPECT_EQ(TWriter::ComponentReference(a, &root), "A");
  // Outside the root: the owner's name, as before.
  TTestForm elsewhere(nullptr);
  elsewhere.SetName("Elsewhere");
  auto* distant = new TTestComponent(&elsewhere);
  distant->SetName("Distant");
  // The owners of this component never lead to the given root, so the path begins with the name of
  // the form that owns it.
  EXPECT_EQ(TWriter::ComponentReference(distant, &root), "Elsewhere.Distant");
}

}  // namespace
