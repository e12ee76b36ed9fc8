// Frames held inline by a form's stream: built from the frame's own layout, with the
// form's differences over it; written back as those differences only, in both forms.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/components/Fixups.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Label.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

// Reads forms that hold frames inline, changes them, writes them as text or binary and reads them
// back, checking at each step which layer a value came from. The layers are the frame's layout,
// the form's changes over it and a derived form's changes over those; a further frame class nests
// the first one. The fixture registers the classes and layout texts once, which has to happen
// before any form or frame is created, and gives each test a new host form. Separate click
// counters in the frame and the form show whose method a button is bound to.
class TTestFrame : public TFrame {
  KOVAR_CLASS(TTestFrame, TFrame)
  explicit TTestFrame(TComponent* AOwner) : TFrame(AOwner) {}
  int FrameClicks = 0;
  void GoClick(TObject*) { ++FrameClicks; }
  static void Publish(TPublisher<TTestFrame>& p) { p.Method("GoClick", &TTestFrame::GoClick); }
};

// Registered as a class but given no layout text, so that creating it fails at the resource and
// not at the class name.
class TUnstoredFrame : public TFrame {
  KOVAR_CLASS(TUnstoredFrame, TFrame)
  explicit TUnstoredFrame(TComponent* AOwner) : TFrame(AOwner) {}
};

// Publishes SaveClick so that the form's layout can bind a button inside the frame to a method of
// the form.
class TFrameHostForm : public TForm {
  KOVAR_CLASS(TFrameHostForm, TForm)
  explicit TFrameHostForm(TComponent* AOwner) : TForm(AOwner) {}
  int FormClicks = 0;
  void SaveClick(TObject*) { ++FormClicks; }
  static void Publish(TPublisher<TFrameHostForm>& p) { p.Method("SaveClick", &TFrameHostForm::SaveClick); }
};

// NameLabel refers to NameEdit before that edit appears in the text, so the link can be made only
// once both exist. Both buttons start on GoClick; the form rebinds one, and the other shows that
// the frame's binding survives.
const char* const kFrameText = R"(object TestFrame: TTestFrame
  Left = 0
  Top = 0
  Width = 240
  Height = 120
  object NameLabel: TLabel
    Left = 8
    Top = 8
    Width = 40
    Height = 13
    Caption = 'Name'
    FocusControl = NameEdit
  end
  object NameEdit: TEdit
    Left = 56
    Top = 4
    Width = 120
    Height = 21
    TabOrder = 0
    Text = 'from the frame'
  end
  object GoButton: TButton
    Left = 56
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Go'
    TabOrder = 1
    OnClick = GoClick
  end
  object StopButton: TButton
    Left = 140
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Stop'
    TabOrder = 2
    OnClick = GoClick
  end
end
)";

// The entries marked inherited name components that the frame's layout has already made and list
// just the changed properties. Frame1 has no Width or Height here, so it keeps 240 by 120 from its
// layout.
const char* const kFormText = R"(object FrameHostForm: TFrameHostForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Caption = 'Host'
  inline Frame1: TTestFrame
    Left = 16
    Top = 24
    TabOrder = 0
    inherited NameEdit: TEdit
      Text = 'from the form'
    end
    inherited GoButton: TButton
      OnClick = SaveClick
    end
  end
end
)";

// A frame whose own layout holds a TTestFrame inline, and a form inherited from the host.
class TOuterFrame : public TFrame {
  KOVAR_CLASS(TOuterFrame, TFrame)
  explicit TOuterFrame(TComponent* AOwner) : TFrame(AOwner) {}
};

// Adds no members of its own. It gives the derived layout a class to name, and SaveClick comes
// from the base form.
class TDerivedHostForm : public TFrameHostForm {
  KOVAR_CLASS(TDerivedHostForm, TFrameHostForm)
  explicit TDerivedHostForm(TComponent* AOwner) : TFrameHostForm(AOwner) {}
};

// Gives NameEdit a second value over 'from the frame', so the nesting test can tell three levels
// apart by the text alone.
const char* const kOuterFrameText = R"(object OuterFrame: TOuterFrame
  Width = 300
  Height = 160
  inline Inner: TTestFrame
    Top = 20
    inherited NameEdit: TEdit
      Text = 'from the outer frame'
    end
  end
end
)";

// Serves both as the stored layout and as the exact text expected when the derived form is
// written, so indentation and property order matter. The form keeps the name FrameHostForm
// although its class differs.
const char* const kDerivedFormText = R"(inherited FrameHostForm: TDerivedHostForm
  inherited Frame1: TTestFrame
    inherited NameEdit: TEdit
      Text = 'from the derived form'
    end
  end
end
)";

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before every test, but the initialiser of a static local runs once, so the
    // classes and texts are registered a single time.
    static const bool registered = [] {
      RegisterControlClasses();
      RegisterClassesOf<TTestFrame, TFrameHostForm, TOuterFrame, TDerivedHostForm, TUnstoredFrame>();
      RegisterResourceText("TTestFrame", kFrameText);
      RegisterResourceText("TFrameHostForm", kFormText);
      RegisterResourceText("TOuterFrame", kOuterFrameText);
      RegisterResourceText("TDerivedHostForm", kDerivedFormText);
      return true;
    }();
    (void)registered;
    // Made without an owner, so form_ alone is responsible for deleting it.
    form_.reset(NewForm<TFrameHostForm>(nullptr));
  }
  void TearDown() override {
    // The form goes first, and then the queue is emptied, so messages left over from its windows
    // do not reach the next test.
    form_.reset();
    TestKit::ProcessMessages();
  }
  // Null when the form has no Frame1 or it is of another class. InFrame uses the result unchecked,
  // so it needs a form that holds the frame.
  TTestFrame* Frame() const { return dynamic_cast<TTestFrame*>(form_->FindComponent("Frame1")); }
  template <class T>
  T* InFrame(const String& name) const {
    // Searches the frame and not the form, because the frame owns these components. A component of
    // another type also gives null.
    return dynamic_cast<T*>(Frame()->FindComponent(name));
  }
  std::unique_ptr<TFrameHostForm> form_;
};

TEST_F(FrameTest, AnInlineFrameIsBuiltFromItsLayoutWithTheFormsChangesOverIt) {
  TTestFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->ComponentState().Contains(csInline));
  // Reading is over by now, so the frame must have left its loading state, while csInline stays
  // set.
  EXPECT_FALSE(frame->IsLoading());
  EXPECT_EQ(frame->Owner(), form_.get());
  EXPECT_EQ(frame->Parent(), form_.get());
  // The form's values where it has them, the frame's elsewhere.
  EXPECT_EQ(frame->Left(), 16);
  EXPECT_EQ(frame->Top(), 24);
  // The form's text gives no size, so these two come from the frame's layout.
  EXPECT_EQ(frame->Width(), 240);
  EXPECT_EQ(frame->Height(), 120);
  auto* edit = InFrame<TEdit>("NameEdit");
  auto* label = InFrame<TLabel>("NameLabel");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(edit->Text(), "from the form");
  EXPECT_EQ(edit->Left(), 56);
  EXPECT_EQ(label->Caption(), "Name");
  // The reference was written inside the frame's layout and must lead to the edit of this very
  // frame.
  EXPECT_EQ(label->FocusControl(), edit);
  // The frame owns its components: the form reaches them through it.
  EXPECT_EQ(edit->Owner(), frame);
  EXPECT_EQ(edit->Parent(), frame);
  EXPECT_EQ(form_->FindComponent("NameEdit"), nullptr);
  // A dotted path goes down one owner at a time: Frame1 is looked up in the form, then NameEdit in
  // Frame1.
  EXPECT_EQ(detail::FindNestedComponent(form_.get(), "Frame1.NameEdit"), edit);
  // The form bound GoButton to its own method; StopButton keeps the frame's.
  InFrame<TButton>("GoButton")->Click();
  InFrame<TButton>("StopButton")->Click();
  // Had the form's binding been lost, both clicks would have gone to GoClick and the counts would
  // be 0 and 2.
  EXPECT_EQ(form_->FormClicks, 1);
  EXPECT_EQ(frame->FrameClicks, 1);
}

// The inline block of a written form, from its header to its end, with LF line ends
// (the text form uses CR LF).
String InlineBlock(String text) {
  std::erase(text, '\r');
  // Finds the first inline header; in the texts used here that is the one directly under the form.
  const std::size_t from = text.find("  inline ");
  // Deeper blocks end with more indentation, so a line with exactly two spaces before "end" closes
  // the block itself.
  const std::size_t to = text.find("\n  end\n", from);
  // Without a complete block the whole text is returned, so the failed comparison shows what was
  // written.
  if (from == String::npos || to == String::npos) return text;
  // The end marker is 7 characters long: a line feed, two spaces, "end" and a line feed. Adding 7
  // keeps the closing line in the result.
  return text.substr(from, to + 7 - from);
}

TEST_F(FrameTest, WritingTheFormWritesOnlyWhatDiffersFromTheFramesLayout) {
  TTestFrame* frame = Frame();
  InFrame<TLabel>("NameLabel")->SetCaption("Full name");
  frame->SetLeft(30);
  // A button the form puts into its frame is the form's, and new there.
  auto* extra = new TButton(form_.get());
  extra->SetName("ExtraButton");
  extra->SetParent(frame);
  extra->SetBounds(8, 80, 75, 25);
  extra->SetCaption("Extra");

  const String text = ComponentToText(form_.get());
  // The comparison is with the frame's own layout, not with the form's earlier text. Top = 24 is
  // therefore written although the test did not touch it, since the layout has 0. StopButton
  // matches its layout and is absent. ExtraButton gets tab order 3, after the frame's 0 to 2.
  EXPECT_EQ(InlineBlock(text),
            "  inline Frame1: TTestFrame\n"
            "    Left = 30\n"
            "    Top = 24\n"
            "    TabOrder = 0\n"
            "    inherited NameLabel: TLabel\n"
            "      Width = 48\n"  // the label sizes itself to its caption
            "      Caption = 'Full name'\n"
            "    end\n"
            "    inherited NameEdit: TEdit\n"
            "      Text = 'from the form'\n"
            "    end\n"
            "    inherited GoButton: TButton\n"
            "      OnClick = SaveClick\n"
            "    end\n"
            "    object ExtraButton: TButton\n"
            "      Left = 8\n"
            "      Top = 80\n"
            "      Width = 75\n"
            "      Height = 25\n"
            "      TabOrder = 3\n"
            "      TabStop = True\n"
            "      Caption = 'Extra'\n"
            "    end\n"
            "  end\n")
      << text;

  // Read again into a new form, it is the same form and writes the same text.
  std::unique_ptr<TComponent> again(ComponentFromText(text));
  auto* form = dynamic_cast<TFrameHostForm*>(again.get());
  ASSERT_NE(form, nullptr);
  auto* frame2 = dynamic_cast<TTestFrame*>(form->FindComponent("Frame1"));
  ASSERT_NE(frame2, nullptr);
  EXPECT_EQ(frame2->Left(), 30);
  EXPECT_EQ(dynamic_cast<TLabel*>(frame2->FindComponent("NameLabel"))->Caption(), "Full name");
  // Found through the form yet placed in the frame, so both owner and parent survived the round
  // trip.
  EXPECT_EQ(dynamic_cast<TButton*>(form->FindComponent("ExtraButton"))->Parent(), frame2);
  // Compares the complete text, including the part outside the inline block.
  EXPECT_EQ(ComponentToText(form), text);
}

TEST_F(FrameTest, TheBinaryFormMarksTheFrameInlineAndItsComponentsInherited) {
  TMemoryStream binary;
  WriteComponent(binary, form_.get());
  // The length is passed because the stream is binary and may hold zero bytes. In the patterns
  // below the byte before a name is its length: 0x0A for the 10 letters of TTestFrame, 6 for
  // Frame1. That second literal is split because F is a hex digit and would otherwise join the
  // escape.
  const String bytes(reinterpret_cast<const char*>(binary.Memory()), static_cast<std::size_t>(binary.Size()));
  // Prefix 0xF0 | 4 (inline), then the class and the name as short strings.
  EXPECT_NE(bytes.find("\xF4\x0ATTestFrame\x06" "Frame1"), String::npos);
  // Prefix 0xF0 | 1 (inherited) for the frame's own component the form changes.
  EXPECT_NE(bytes.find("\xF1\x05TEdit\x08NameEdit"), String::npos);
  EXPECT_EQ(bytes.find("StopButton"), String::npos);  // unchanged: not written

  // Writing leaves the position at the end, so reading has to start from a rewound stream.
  binary.SetPosition(0);
  std::unique_ptr<TComponent> again(ReadComponent(binary));
  auto* frame = dynamic_cast<TTestFrame*>(again->FindComponent("Frame1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(dynamic_cast<TEdit*>(frame->FindComponent("NameEdit"))->Text(), "from the form");
  // The bytes hold nothing about StopButton, so its caption can come only from the registered
  // layout.
  EXPECT_EQ(dynamic_cast<TButton*>(frame->FindComponent("StopButton"))->Caption(), "Stop");
}

// The frame, with the components of its own already read, goes with the failed read.
TEST_F(FrameTest, AnInheritedComponentTheFrameLacksIsAReadError) {
  const String text =
      "object FrameHostForm: TFrameHostForm\n"
      "  inline Frame1: TTestFrame\n"
      "    inherited NameEdit: TEdit\n"
      "      Text = 'x'\n"
      "    end\n"
      "    inherited NoSuchEdit: TEdit\n"
      "    end\n"
      "  end\n"
      "end\n";
  // FAIL is reached only when nothing is thrown. An exception of another type passes this handler,
  // and Google Test reports it as a failure.
  try {
    std::unique_ptr<TComponent> form(ComponentFromText(text));
    FAIL() << "read";
  } catch (const EReadError& e) {
    // Looks for the message as a part, so text that the reader puts around it does not matter.
    EXPECT_NE(e.Message().find("Ancestor for 'NoSuchEdit' not found"), String::npos) << e.Message();
  }
}

TEST_F(FrameTest, AFrameClassWithoutAStoredLayoutIsAnErrorOnItsOwnAndInline) {
  try {
    // Created directly, without a reader in between, so the exact exception class and the full
    // message can be checked.
    std::unique_ptr<TUnstoredFrame> frame(NewFrame<TUnstoredFrame>(nullptr));
    FAIL() << "made";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource TUnstoredFrame not found");
  }
  const String text =
      "object FrameHostForm: TFrameHostForm\n"
      "  inline Frame2: TUnstoredFrame\n"
      "  end\n"
      "end\n";
  try {
    std::unique_ptr<TComponent> form(ComponentFromText(text));
    FAIL() << "read";
  } catch (const Exception& e) {
    // Here the same error comes up while a form is being read, so the test accepts any Exception
    // whose message contains the original text.
    EXPECT_NE(e.Message().find("Resource TUnstoredFrame not found"), String::npos) << e.Message();
  }
}

TEST_F(FrameTest, FramesNestInFramesAndInInheritedForms) {
  // A frame inside a frame: each level's changes over the one below.
  const String formText =
      "object FrameHostForm: TFrameHostForm\n"
      "  ActiveControl = Outer1.Inner.NameEdit\n"
      "  inline Outer1: TOuterFrame\n"
      "    Left = 8\n"
      "    inherited Inner: TTestFrame\n"
      "      inherited NameEdit: TEdit\n"
      "        Text = 'from the form'\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n";
  // ActiveControl stands at the top of the text but names an edit three levels down that is read
  // later, so it can be resolved only when the whole tree exists.
  std::unique_ptr<TComponent> form(ComponentFromText(formText));
  auto* outer = dynamic_cast<TOuterFrame*>(form->FindComponent("Outer1"));
  ASSERT_NE(outer, nullptr);
  auto* inner = dynamic_cast<TTestFrame*>(outer->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  // Neither value is in the form's text: Top = 20 and Width = 300 come from the outer frame's
  // layout.
  EXPECT_EQ(inner->Top(), 20);
  EXPECT_EQ(outer->Width(), 300);
  auto* edit = dynamic_cast<TEdit*>(inner->FindComponent("NameEdit"));
  // The outermost change wins over 'from the outer frame' and 'from the frame'.
  EXPECT_EQ(edit->Text(), "from the form");
  EXPECT_EQ(static_cast<TCustomForm*>(form.get())->ActiveControl(), edit);
  const String written = ComponentToText(form.get());
  // The written text is searched as it is, so the line end is CR LF here; InlineBlock strips it
  // for the next check.
  EXPECT_NE(written.find("  ActiveControl = Outer1.Inner.NameEdit\r\n"), String::npos) << written;
  // Inner is written as inherited because the outer frame's layout already creates it, and its Top
  // is left out because it equals the value there.
  EXPECT_EQ(InlineBlock(written),
            "  inline Outer1: TOuterFrame\n"
            "    Left = 8\n"
            "    TabOrder = 0\n"
            "    inherited Inner: TTestFrame\n"
            "      inherited NameEdit: TEdit\n"
            "        Text = 'from the form'\n"
            "      end\n"
            "    end\n"
            "  end\n");
  std::unique_ptr<TComponent> again(ComponentFromText(written));
  // A second write must give the same text, which shows that nothing was lost or added in reading.
  EXPECT_EQ(ComponentToText(again.get()), written);
  EXPECT_EQ(static_cast<TCustomForm*>(again.get())->ActiveControl(),
            detail::FindNestedComponent(again.get(), "Outer1.Inner.NameEdit"));

  // A form inherited from one holding a frame changes the frame's components in turn,
  // and writes only that against its ancestor.
  std::unique_ptr<TDerivedHostForm> derived(NewForm<TDerivedHostForm>(nullptr));
  auto* frame = dynamic_cast<TTestFrame*>(derived->FindComponent("Frame1"));
  ASSERT_NE(frame, nullptr);
  // Three layers meet in this frame: Left comes from the host form's layout, the edit's text from
  // the derived form, and the label's caption from the frame.
  EXPECT_EQ(frame->Left(), 16);
  EXPECT_EQ(dynamic_cast<TEdit*>(frame->FindComponent("NameEdit"))->Text(), "from the derived form");
  EXPECT_EQ(dynamic_cast<TLabel*>(frame->FindComponent("NameLabel"))->Caption(), "Name");
  // The second argument is the ancestor to compare with. form_ must still be as SetUp made it, or
  // the changes made to it would show up as differences.
  String derivedText = ComponentToText(derived.get(), form_.get());
  std::erase(derivedText, '\r');
  EXPECT_EQ(derivedText, kDerivedFormText);
}

TEST_F(FrameTest, AFrameOnItsOwnWritesItsWholeLayout) {
  std::unique_ptr<TTestFrame> frame(NewFrame<TTestFrame>(nullptr));
  // Created on its own, the frame has no form above it to compare with, so it is not marked
  // inline.
  EXPECT_FALSE(frame->ComponentState().Contains(csInline));
  EXPECT_EQ(dynamic_cast<TEdit*>(frame->FindComponent("NameEdit"))->Text(), "from the frame");
  const String text = ComponentToText(frame.get());
  EXPECT_EQ(text.find("inherited"), String::npos);
  // The unchanged StopButton, left out when the frame is written inline, has to appear here as a
  // full object.
  EXPECT_NE(text.find("  object StopButton: TButton"), String::npos);
  EXPECT_NE(text.find("    OnClick = GoClick"), String::npos);
}

}  // namespace
