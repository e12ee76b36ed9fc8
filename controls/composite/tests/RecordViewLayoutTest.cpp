// The record view's layouts offscreen, as tables of rectangles worked out by hand from the
// spacing defaults: the form font's "0" is 6 pixels wide and 12 high, a library edit is 21
// high, "Code" is 26, "Notes" 29 and "Full name" 48 pixels wide in the label font.
#include "controls/composite/tests/RecordViewTestSupport.h"

#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/EditFrame.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Checks where the record view puts its controls and labels, how big its form becomes and which
// control a field gets. Placed holds one control's class name with its rectangle and its label's;
// Layout() runs the view and copies these while the form is open, so whole columns can be compared
// with a table of expected values. Other tests look at the live controls inside Run's callback.
// Options, styles and control lists are set on the fixture's dialog before a run and stay set for
// later runs in the same test.
struct Placed {
  String Class;
  TRect Control;
  TRect Label;
  bool operator==(const Placed&) const = default;
};

// Lets a failed comparison print rectangles as left, top and size, for example "TwwDBEdit (58,5
// 45x21) label (5,9 48x12)".
std::ostream& operator<<(std::ostream& out, const Placed& p) {
  const auto r = [&](const TRect& b) {
    out << "(" << b.Left << "," << b.Top << " " << b.Width() << "x" << b.Height() << ")";
  };
  out << p.Class << " ";
  r(p.Control);
  out << " label ";
  r(p.Label);
  return out;
}

// Takes width and height, while TRect keeps right and bottom: At(58, 5, 45, 21) ends at right 103
// and bottom 26.
TRect At(Integer Left, Integer Top, Integer Width, Integer Height) { return Bounds(Left, Top, Width, Height); }

class RecordViewLayout : public RecordViewFixture {
 protected:
  std::vector<Placed> Layout() {
    std::vector<Placed> placed;
    Run([&](TwwRecordViewForm*) {
      const auto& controls = dialog->PlacedControls();
      const auto& labels = dialog->PlacedLabels();
      EXPECT_EQ(controls.size(), labels.size());
      for (size_t i = 0; i < controls.size() && i < labels.size(); ++i)
        placed.push_back({controls[i]->ClassName(), controls[i]->BoundsRect(), labels[i]->BoundsRect()});
    });
    // Counts the forms since the list was last cleared, so a caller that runs Layout() twice has
    // to clear shown in between.
    EXPECT_EQ(shown.size(), 1u) << "the view's form appeared";
    return placed;
  }
};

// An edit is one character wider than its display width, plus 3: CODE gets 6 × 7 + 3 = 45 and NAME
// 6 × 11 + 3 = 69. In a column, rows are 21 + 2 = 23 apart (5, 28, 51) and labels sit 4 below
// their control's top. In rows, the next control starts 5 after the last, at 5 + 45 + 5 = 55; a
// second row has its label at 18 + 21 + 2 = 41 and its control at 41 + 13 = 54.
TEST_F(RecordViewLayout, RowsAndRectanglesFollowTheSpacingDefaults) {
  const String twoTextsAndAMemo[] = {"CODE\t6\tCode", "NAME\t10\tFull name", "NOTES\t20\tNotes"};
  struct Case {
    const char* what;
    std::vector<String> selected;
    TwwRecordViewStyle style;
    std::vector<Placed> expected;
  };
  // Vertical: edit left 5 + 48 + 5 = 58; the widest data width 6 × 21 + 3 = 129 makes the form
  // 6 + 58 + 129 + 5 + 14 = 212 wide, and a maximised memo 212 - 58 - 5 - 20 = 129 wide, 12 × 2 + 8 high.
  // Horizontal: at least 400 wide; room in a row 400 - 6 - 5 - 5 - 20 = 364; labels 12 high above
  // their controls at y + 1 + 12.
  const Case cases[] = {
      {"two texts and a memo in one column",
       {twoTextsAndAMemo[0], twoTextsAndAMemo[1], twoTextsAndAMemo[2]},
       rvsVertical,
       {{"TwwDBEdit", At(58, 5, 45, 21), At(5, 9, 48, 12)},
        {"TwwDBEdit", At(58, 28, 69, 21), At(5, 32, 48, 12)},
        {"TwwDBMemo", At(58, 51, 129, 32), At(5, 55, 48, 12)}}},
      {"a missing field is left out of the column",
       {"CODE\t6\tCode", "NOSUCH\t4\tGone", "NAME\t10\tFull name"},
       rvsVertical,
       {{"TwwDBEdit", At(58, 5, 45, 21), At(5, 9, 48, 12)}, {"TwwDBEdit", At(58, 28, 69, 21), At(5, 32, 48, 12)}}},
      {"two texts share a row",
       {"CODE\t6\tCode", "NAME\t10\tFull name"},
       rvsHorizontal,
       {{"TwwDBEdit", At(5, 18, 45, 21), At(6, 5, 26, 12)}, {"TwwDBEdit", At(55, 18, 69, 21), At(56, 5, 48, 12)}}},
      {"a missing field starts a new row",
       {"CODE\t6\tCode", "NOSUCH\t4\tGone", "NAME\t10\tFull name"},
       rvsHorizontal,
       {{"TwwDBEdit", At(5, 18, 45, 21), At(6, 5, 26, 12)}, {"TwwDBEdit", At(5, 54, 69, 21), At(6, 41, 48, 12)}}},
      {"a memo takes a row of its own, as wide as the row allows",
       {"CODE\t6\tCode", "NOTES\t20\tNotes"},
       rvsHorizontal,
       {{"TwwDBEdit", At(5, 18, 45, 21), At(6, 5, 26, 12)}, {"TwwDBMemo", At(5, 54, 364, 32), At(6, 41, 29, 12)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.selected);
    dialog->Style = c.style;
    dialog->Options.Include(rvoHideNavigator);
    EXPECT_EQ(Layout(), c.expected);
    shown.clear();
  }
}

TEST_F(RecordViewLayout, TheFormIsSizedToItsContent) {
  // With the navigator hidden, the height below is just the caption, the content, the user panel
  // and a fixed 21.
  dialog->Options.Include(rvoHideNavigator);
  Select({"CODE\t6\tCode", "NAME\t10\tFull name", "NOTES\t20\tNotes"});
  Run([&](TwwRecordViewForm* form) {
    EXPECT_EQ(form->Width(), 212);
    EXPECT_EQ(dialog->EditLeft(), 58);
    // The last row ends at 51 + 32 + 5.
    EXPECT_EQ(form->ScrollBox->VertScrollBar()->Range(), 88);
    EXPECT_EQ(form->Height(), GetSystemMetrics(SM_CYCAPTION) + 88 + form->UserPanel->Height() + 21);
    EXPECT_EQ(form->Caption(), "Record View");
  });
}

TEST_F(RecordViewLayout, ReadOnlyHiddenAndRefusedEntries) {
  Select({"CODE\t6\tCode", "NAME\t10\tFull name\tT", "NOTES\t20\tNotes"});
  dialog->Options.Include(rvoHideNavigator);
  // "T" as the fourth item: read-only, in the read-only colour, disabled and skipped by Tab.
  Run([&](TwwRecordViewForm*) {
    ASSERT_EQ(dialog->PlacedControls().size(), 3u);
    auto* name = dynamic_cast<TwwDBEdit*>(dialog->PlacedControls()[1]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Color(), clInactiveCaptionText);
    EXPECT_FALSE(name->TabStop());
    EXPECT_FALSE(name->Enabled());
    EXPECT_TRUE(dialog->PlacedControls()[0]->Enabled());
  });
  // Hidden: neither label nor control, and the next field moves up.
  dialog->Options.Include(rvoHideReadOnly);
  // Taken from the scroll box itself instead of PlacedLabels(), so a label left behind for the
  // hidden field would show up.
  std::vector<String> captions;
  Run([&](TwwRecordViewForm* form) {
    for (Integer i = 0; i < form->ScrollBox->ControlCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(form->ScrollBox->Controls(i))) captions.push_back(label->Caption());
    ASSERT_EQ(dialog->PlacedControls().size(), 2u);
    EXPECT_EQ(dialog->PlacedControls()[1]->Top(), 28);
  });
  EXPECT_EQ(captions, (std::vector<String>{"Code", "Notes"}));
  // A handler refusing a field: no label, no control, the next field in its place.
  dialog->Options.Exclude(rvoHideReadOnly);
  struct Refuser : TObject {
    std::vector<String> asked;
    // accept arrives true, and only CODE turns it down. The handler is asked once per selected
    // field, in their order, the refused one included.
    void Before(TwwRecordViewForm*, TField* field, bool& accept) {
      asked.push_back(field->FieldName());
      if (field->FieldName() == "CODE") accept = false;
    }
  } refuser;
  dialog->OnBeforeCreateControl = TwwOnBeforeCreateControlEvent(&refuser, &Refuser::Before);
  Run([&](TwwRecordViewForm*) {
    ASSERT_EQ(dialog->PlacedControls().size(), 2u);
    EXPECT_EQ(dialog->PlacedControls()[0]->Top(), 5);
    EXPECT_EQ(dynamic_cast<TwwDBEdit*>(dialog->PlacedControls()[0])->DataField(), "NAME");
    EXPECT_EQ(dialog->PlacedLabels()[0]->Caption(), "Full name");
  });
  EXPECT_EQ(refuser.asked, (std::vector<String>{"CODE", "NAME", "NOTES"}));
}

TEST_F(RecordViewLayout, SizesFromTheFont) {
  // Verdana 8: "0" is 7 pixels wide and 13 high.
  dialog->Font()->SetName("Verdana");
  dialog->Font()->SetSize(8);
  dialog->Options.Include(rvoHideNavigator);
  // Without the option the memo keeps its data width, 7 × 11 + 3 = 80, the same as the NAME edit,
  // instead of filling the form.
  dialog->Options.Exclude(rvoMaximizeMemoWidth);
  Select({"NAME\t10\tName", "NOTES\t10\tNotes", "HIRED\t10\tHired"});
  Run([&](TwwRecordViewForm*) {
    ASSERT_EQ(dialog->PlacedControls().size(), 3u);
    auto* name = dynamic_cast<TwwDBEdit*>(dialog->PlacedControls()[0]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Width(), 7 * 11 + 3);
    EXPECT_EQ(name->MaxLength(), 20) << "the string field's size";
    EXPECT_EQ(dialog->PlacedControls()[1]->Height(), 13 * 2 + 8);
    EXPECT_EQ(dialog->PlacedControls()[1]->Width(), 80);
    auto* hired = dynamic_cast<TwwDBDateTimePicker*>(dialog->PlacedControls()[2]);
    ASSERT_NE(hired, nullptr) << "a date field gets the picker";
    EXPECT_EQ(hired->Width(), 80 + hired->ButtonWidth());
  });
}

TEST_F(RecordViewLayout, RichTextAndCheckBoxControls) {
  dialog->Options.Include(rvoHideNavigator);
  // Control choices come from the dialog's own ControlType list in this test. A check box line
  // reads field;kind;checked;unchecked, and the first two lines must not be used: had Active
  // matched, ValueChecked would be 1 and not Y.
  dialog->ControlInfoInDataset = false;
  dialog->ControlType()->Add("Active;CheckBox;1;0");  // another case: not this field
  dialog->ControlType()->Add("ACTIVE;CheckBox;Y");    // three items: passed over
  dialog->ControlType()->Add("ACTIVE;CheckBox;Y;N");
  Select({"CODE\t6\tCode", "ACTIVE\t1\tActive", "LETTER\t20\tLetter"});
  TwwDBCheckBox* box = nullptr;
  const bool ok = Run([&](TwwRecordViewForm* form) {
    for (Integer i = 0; i < form->ScrollBox->ControlCount(); ++i)
      if (auto* found = dynamic_cast<TwwDBCheckBox*>(form->ScrollBox->Controls(i))) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Width(), 17);
    EXPECT_EQ(box->ValueChecked(), "Y");
    EXPECT_FALSE(box->Checked()) << "the record holds N";
    // The column leaves the box out of its placed controls.
    ASSERT_EQ(dialog->PlacedControls().size(), 2u);
    // LETTER and NOTES are both ADS_MEMO fields; LETTER, whose text starts with {\rtf1, gets the
    // rich edit.
    EXPECT_NE(dynamic_cast<TwwDBRichEdit*>(dialog->PlacedControls()[1]), nullptr) << "rich text";
    TestKit::Click(box);
    EXPECT_TRUE(box->Checked());
    dialog->OKButton()->Click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(StoredValue("ACTIVE"), "Y");
}

TEST_F(RecordViewLayout, ASmallScreenCutsTheHeightAndScrolls) {
  // Replaces the fixture's 1024 × 768 screen for this test; TearDown resets it. Thirty rows 23
  // apart need about 690 pixels, more than 480, so the form is cut to 468 and its box has to
  // scroll.
  SetScreenSizeForTest(640, 480, Rect(0, 0, 640, 480));
  std::vector<String> many;
  for (int i = 0; i < 30; ++i) many.push_back("NAME\t10\tName " + IntToStr(i));
  Select(many);
  Run([&](TwwRecordViewForm* form) {
    EXPECT_EQ(form->Height(), 468);
    EXPECT_GT(form->ScrollBox->VertScrollBar()->Range(), form->ScrollBox->ClientHeight());
    // WantedWidth() leaves the scroll bar out, so the form adds it.
    EXPECT_EQ(form->Width(), dialog->WantedWidth() + GetSystemMetrics(SM_CXHTHUMB))
        << "widened by the scroll bar";
    // A child's Top moves with the scroll position, so the last control's falls once it is
    // scrolled into view.
    const Integer before = dialog->PlacedControls()[29]->Top();
    form->ScrollBox->ScrollInView(dialog->PlacedControls()[29]);
    EXPECT_LT(dialog->PlacedControls()[29]->Top(), before) << "the box scrolls";
  });
  // A horizontal view without a width of its own is at least 400 wide.
  Select({"CODE\t2\tC"});
  // Two characters would need only 6 × 3 + 3 = 21 pixels, so the width comes from the minimum.
  dialog->Style = rvsHorizontal;
  Run([&](TwwRecordViewForm* form) { EXPECT_GE(form->Width(), 400); });
}

TEST_F(RecordViewLayout, PositionFromFormPositionOrCentred) {
  Select({"CODE\t6\tCode"});
  Run([&](TwwRecordViewForm* form) {
    EXPECT_EQ(form->Left(), (1024 - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (768 - form->Height()) / 2);
  });
  // Until these are set the view is centred in the screen; a form 212 wide would stand at (1024 -
  // 212) / 2 = 406. The set values are used as they are.
  dialog->FormPosition()->SetLeft(100);
  dialog->FormPosition()->SetTop(50);
  Run([&](TwwRecordViewForm* form) {
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->Top(), 50);
  });
}

}  // namespace

namespace {

TEST_F(RecordViewLayout, ABorrowedControlGoesBackWhereItWas) {
  auto* home = new TPanel(owner.get());
  home->SetParent(owner.get());
  home->SetBounds(0, 0, 300, 200);
  auto* borrowed = new TwwDBEdit(owner.get());
  // The ControlType line below finds the control by this component name, so the two have to match.
  borrowed->SetName("NameEdit");
  borrowed->SetParent(home);
  borrowed->SetBounds(11, 12, 50, 21);
  // Starts hidden and with bounds of its own, so that the run has visibility, place and parent to
  // change and to put back.
  borrowed->SetVisible(false);
  dialog->ControlInfoInDataset = false;
  dialog->ControlType()->Add("NAME;CustomEdit;NameEdit");
  dialog->Options.Include(rvoHideNavigator);
  Select({"CODE\t6\tCode", "NAME\t10\tFull name"});
  Run([&](TwwRecordViewForm* form) {
    EXPECT_EQ(borrowed->Parent(), form->ScrollBox);
    EXPECT_TRUE(borrowed->Visible());
    EXPECT_EQ(borrowed->BoundsRect(), At(58, 28, 69, 21)) << "placed like a made edit";
    EXPECT_EQ(borrowed->DataField(), "NAME");
    EXPECT_EQ(borrowed->Text(), "Smith");
  });
  EXPECT_EQ(borrowed->Parent(), home);
  EXPECT_EQ(borrowed->BoundsRect(), At(11, 12, 50, 21));
  EXPECT_FALSE(borrowed->Visible());
  // Freed between two runs: the dialog forgets it and makes an edit of its own.
  delete borrowed;
  Run([&](TwwRecordViewForm*) {
    ASSERT_EQ(dialog->PlacedControls().size(), 2u);
    EXPECT_STREQ(dialog->PlacedControls()[1]->ClassName().c_str(), "TwwDBEdit");
  });
}

TEST_F(RecordViewLayout, LabelsBeneathTheirControlsInRows) {
  Select({"CODE\t6\tCode", "NAME\t10\tFull name"});
  dialog->Style = rvsHorizontal;
  dialog->Options.Include(rvoHideNavigator);
  dialog->Options.Include(rvoLabelsBeneathControl);
  // With no label above, the controls start at 5 instead of 18. The label's top, 5 + 21 + 1 - 1 =
  // 26, is the control's bottom edge.
  EXPECT_EQ(Layout(), (std::vector<Placed>{{"TwwDBEdit", At(5, 5, 45, 21), At(6, 5 + 21 + 1 - 1, 26, 12)},
                                           {"TwwDBEdit", At(55, 5, 69, 21), At(56, 26, 48, 12)}}));
}

}  // namespace

namespace {

TEST_F(RecordViewLayout, FrameEffectsAndPictureMasksReachTheControls) {
  struct Effects : TObject {
    std::vector<String> fields;
    void Set(TwwRecordViewForm*, TField* field, TControl*, TwwEditFrame* frame, TwwButtonEffects*) {
      // Notes a field only when the event brings a frame and that frame is active, so CODE and
      // NOTES both appearing shows that each came with one.
      if (frame && frame->Enabled()) fields.push_back(field->FieldName());
    }
  } effects;
  dialog->OnSetControlEffects = TwwOnSetControlEffectsEvent(&effects, &Effects::Set);
  dialog->EditFrame()->SetEnabled(true);
  // The mask comes from the dialog's PictureMasks list, where a line starts with field and mask;
  // the edit's own picture has the dataset lookup turned off as well.
  dialog->PictureMaskFromDataSet = false;
  dialog->PictureMasks()->Add("CODE\t&#\tF\tF");
  dialog->Options.Include(rvoHideNavigator);
  Select({"CODE\t6\tCode", "NOTES\t20\tNotes"});
  Run([&](TwwRecordViewForm*) {
    ASSERT_EQ(dialog->PlacedControls().size(), 2u);
    auto* code = dynamic_cast<TwwDBEdit*>(dialog->PlacedControls()[0]);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->TwwCustomMaskEdit::Picture()->StoredMask(), "&#");
    EXPECT_FALSE(code->TwwCustomMaskEdit::Picture()->PictureMaskFromDataSet());
    EXPECT_FALSE(code->TwwCustomMaskEdit::Picture()->AllowInvalidExit());
    EXPECT_TRUE(code->Frame()->Enabled()) << "the dialog's frame copied";
    // The same field gets a TwwDBMemo in the layout tables above, where no frame is switched on.
    EXPECT_NE(dynamic_cast<TwwDBEditMemo*>(dialog->PlacedControls()[1]), nullptr)
        << "an active frame makes memos library edits";
  });
  EXPECT_EQ(effects.fields, (std::vector<String>{"CODE", "NOTES"}));
}

}  // namespace
