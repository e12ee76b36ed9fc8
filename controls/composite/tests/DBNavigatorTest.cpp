// The navigator offscreen on a real table: its default buttons, their states, what each click
// does, bookmarks, the delete question, glyphs and names, arrangement, errors, and repeat timing.
#include <gtest/gtest.h>

#include <vector>

#include "controls/composite/tests/FilterDialogFixture.h"
#include "controls/composite/tests/NavigatorTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Exceptions.h"

namespace {

using Styles = std::set<TwwNavButtonStyle>;

// Records the navigator's calls to a button's handlers.
class NavHandlers : public TObject {
 public:
  // Attached to OnUpdateState, it turns its button off at each update, but only if that button is
  // the Next one.
  void DisableNext(TwwDBNavigator*, TwwNavButton* Button, TwwUpdateCause) {
    if (Button->Style() == nbsNext) Button->SetEnabled(false);
  }
  void AfterCreate(TwwCustomDialog* Dialog) { created.push_back(Dialog); }
  void Clicked(TObject*) { ++clicks; }
  std::vector<TwwCustomDialog*> created;
  int clicks = 0;
};

class DBNavigatorTest : public NavigatorFixture {};

// The navigator starts 1 pixel wide with no buttons; the first paint adds the 14 defaults and
// sizes it to them. Button i spans 25 * i to 25 * i + 25, so the fourth lies from 75 to 100 and
// the whole is 350 wide.
TEST_F(DBNavigatorTest, ANewNavigatorFillsItselfAtItsFirstPaintAndTakesTheButtonsSize) {
  EXPECT_EQ(nav->Width(), 1);
  EXPECT_EQ(nav->Buttons()->Count(), 0);
  form->Show();
  nav->Repaint();
  TestKit::ProcessMessages();
  ASSERT_EQ(nav->Buttons()->Count(), 14);
  const std::vector<TwwNavButtonStyle> expected{nbsFirst,  nbsPriorPage, nbsPrior,  nbsNext,   nbsNextPage,
                                                nbsLast,   nbsInsert,    nbsDelete, nbsEdit,   nbsPost,
                                                nbsCancel, nbsRefresh,   nbsSaveBookmark, nbsRestoreBookmark};
  for (Integer i = 0; i < 14; ++i) {
    TwwNavButton* b = nav->Buttons()->Items(i);
    EXPECT_EQ(b->Style(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(b->BoundsRect(), (TRect{25 * i, 0, 25 * i + 25, 25})) << i;
    EXPECT_TRUE(b->Flat());
    EXPECT_FALSE(b->ShowHint());
  }
  EXPECT_EQ(nav->Width(), 14 * 25);
  EXPECT_EQ(nav->Height(), 25);
  EXPECT_EQ(nav->Buttons()->Items(0)->Hint(), "Move to first record");
  // A second paint adds nothing.
  nav->Repaint();
  TestKit::ProcessMessages();
  EXPECT_EQ(nav->Buttons()->Count(), 14);
}

TEST_F(DBNavigatorTest, ButtonStatesFollowTheDataSet) {
  Bind();
  const Styles all{nbsFirst, nbsPriorPage, nbsPrior, nbsNext, nbsNextPage, nbsLast, nbsInsert,
                   nbsDelete, nbsEdit, nbsPost, nbsCancel, nbsRefresh, nbsSaveBookmark, nbsRestoreBookmark};
  // The expected set is written as the default styles minus those that must be off. A button that
  // is wrongly on then fails just like one that is wrongly off.
  auto without = [&](Styles gone) {
    Styles s;
    for (auto style : all)
      if (!gone.count(style)) s.insert(style);
    return s;
  };
  // On the first record, browsing, nothing saved.
  EXPECT_EQ(EnabledStyles(), without({nbsFirst, nbsPrior, nbsPriorPage, nbsPost, nbsCancel, nbsRestoreBookmark}));
  table->Last();
  EXPECT_EQ(EnabledStyles(), without({nbsNext, nbsLast, nbsNextPage, nbsPost, nbsCancel, nbsRestoreBookmark}));
  // Editing turns Post and Cancel on and Edit off. The moves forward stay off because the table is
  // still on its last record.
  table->Edit();
  EXPECT_EQ(EnabledStyles(), without({nbsNext, nbsLast, nbsNextPage, nbsEdit, nbsRestoreBookmark}));
  table->Cancel();
  table->Last();
  // Disabled with the navigator, back again with it.
  nav->SetEnabled(false);
  EXPECT_EQ(EnabledStyles(), Styles{});
  nav->SetEnabled(true);
  EXPECT_EQ(EnabledStyles(), without({nbsNext, nbsLast, nbsNextPage, nbsPost, nbsCancel, nbsRestoreBookmark}));
  // Read-only: nothing that changes the data.
  table->Close();
  // The read-only state is set between Close and Open. Reopening goes back to the first record,
  // which is why First, Prior and PriorPage are off as well, while saving a bookmark stays
  // possible.
  table->SetReadOnly(true);
  table->Open();
  EXPECT_EQ(EnabledStyles(), without({nbsFirst, nbsPrior, nbsPriorPage, nbsInsert, nbsDelete, nbsEdit, nbsPost,
                                      nbsCancel, nbsRefresh, nbsRestoreBookmark}));
  // Closed: everything off.
  table->Close();
  EXPECT_EQ(EnabledStyles(), Styles{});
}

// The table has a field but no records: there is nothing to delete, yet a record can still be
// inserted.
TEST_F(DBNavigatorTest, OnAnEmptyTableDeleteIsDisabled) {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 8);
  Create("NONE", d);
  auto empty = Table("NONE");
  empty->Open();
  source->SetDataSet(empty.get());
  Bind();
  EXPECT_FALSE(ButtonOf(nbsDelete)->Enabled());
  EXPECT_TRUE(ButtonOf(nbsInsert)->Enabled());
  // The source belongs to the fixture and outlives this local table, so it lets go of it first.
  source->SetDataSet(nullptr);
}

TEST_F(DBNavigatorTest, AnUpdateStateHandlerKeepsItsChoice) {
  NavHandlers handlers;
  Bind();
  ButtonOf(nbsNext)->OnUpdateState = TwwUpdateStateEvent(&handlers, &NavHandlers::DisableNext);
  // These four steps make the navigator update its buttons for several reasons. They end on the
  // second of six records, where Next would normally be on. Last is on there, so only the handler
  // can be keeping Next off.
  table->First();
  nav->SetEnabled(false);
  nav->SetEnabled(true);
  table->Next();
  EXPECT_FALSE(ButtonOf(nbsNext)->Enabled());
  EXPECT_TRUE(ButtonOf(nbsLast)->Enabled());
}

// Works through the six records E01 to E06. Last and Prior give E05, First and Next give E02, and
// that record is then edited and posted. The insert is cancelled, so it adds no record.
TEST_F(DBNavigatorTest, ButtonsMoveAndEdit) {
  Bind();
  ButtonOf(nbsLast)->Click();
  EXPECT_EQ(Code(), "E06");
  ButtonOf(nbsPrior)->Click();
  EXPECT_EQ(Code(), "E05");
  ButtonOf(nbsFirst)->Click();
  ButtonOf(nbsNext)->Click();
  EXPECT_EQ(Code(), "E02");
  ButtonOf(nbsEdit)->Click();
  EXPECT_EQ(table->State(), dsEdit);
  table->FieldByName("NAME")->SetAsString("BROWN");
  ButtonOf(nbsPost)->Click();
  EXPECT_EQ(table->State(), dsBrowse);
  ButtonOf(nbsInsert)->Click();
  EXPECT_EQ(table->State(), dsInsert);
  ButtonOf(nbsCancel)->Click();
  EXPECT_EQ(table->State(), dsBrowse);
  // The edit was written: a second reader sees it.
  auto reader = Table("EMP");
  // A second table object on the same data reads what was stored, not the first one's record
  // buffer.
  reader->Open();
  ASSERT_TRUE(reader->Locate("CODE", String("E02"), {}));
  EXPECT_EQ(reader->FieldByName("NAME")->AsString(), "BROWN");
}

// Only the size of MoveBy counts, not its sign: with -5, NextPage still goes forward from E01 to
// E06 and PriorPage goes back to E01. MoveBy is set before Bind, so the hints are filled in with
// the 5.
TEST_F(DBNavigatorTest, PagesMoveTheSizeOfMoveByEitherWay) {
  nav->SetMoveBy(-5);
  Bind();
  EXPECT_EQ(ButtonOf(nbsNextPage)->Hint(), "Move forward 5 records");
  EXPECT_EQ(ButtonOf(nbsPriorPage)->Hint(), "Move backward 5 records");
  ButtonOf(nbsNextPage)->Click();
  EXPECT_EQ(Code(), "E06");
  ButtonOf(nbsPriorPage)->Click();
  EXPECT_EQ(Code(), "E01");
  // A new MoveBy reaches only a hint that still holds its "%d": these were already filled in.
  nav->SetMoveBy(3);
  EXPECT_EQ(ButtonOf(nbsNextPage)->Hint(), "Move forward 5 records");
  // The move follows the new MoveBy at once, from E01 to E04, although the hint still says 5.
  ButtonOf(nbsNextPage)->Click();
  EXPECT_EQ(Code(), "E04");
  // A hint of the user's own that Format cannot take is left as it is.
  ButtonOf(nbsNextPage)->SetHint("Up 50% faster");
  nav->SetMoveBy(4);
  EXPECT_EQ(ButtonOf(nbsNextPage)->Hint(), "Up 50% faster");
}

TEST_F(DBNavigatorTest, TheBookmarkIsSavedRestoredAndDropped) {
  Bind();
  TwwNavButton* restore = ButtonOf(nbsRestoreBookmark);
  EXPECT_FALSE(restore->Enabled());
  // From E01 two records on is E03. That is the record saved, and the one Restore has to come back
  // to from the last.
  table->MoveBy(2);
  ButtonOf(nbsSaveBookmark)->Click();
  EXPECT_TRUE(restore->Enabled());
  table->Last();
  restore->Click();
  EXPECT_EQ(Code(), "E03");
  // The bookmarked record goes: the button turns off at the next data change.
  table->Delete();
  table->First();
  EXPECT_FALSE(restore->Enabled());
  restore->Click();  // nothing to go back to, nothing reported
  EXPECT_EQ(Code(), "E01");
  // Saved again, then the table closes and opens: the bookmark is gone.
  ButtonOf(nbsSaveBookmark)->Click();
  EXPECT_TRUE(restore->Enabled());
  // Closing ends the bookmark even though its record still exists, unlike the deletion above.
  table->Close();
  table->Open();
  EXPECT_FALSE(restore->Enabled());
}

TEST_F(DBNavigatorTest, DeleteAsksFirstOnlyWithTheOption) {
  Bind();
  std::vector<TModalRequest> asked;
  Integer answer = mrCancel;
  // The responder holds the answer by reference, so assigning it later changes the reply to the
  // next question.
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r);
    r.Result = answer;
  });
  // Cancelled, so all 6 records stay.
  ButtonOf(nbsDelete)->Click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, mkMessage);
  EXPECT_EQ(asked[0].Text, "Delete record?");
  EXPECT_EQ(asked[0].Buttons, static_cast<Integer>(mbOKCancel.Bits()));
  EXPECT_EQ(table->RecordCount(), 6);
  answer = mrOk;
  ButtonOf(nbsDelete)->Click();
  EXPECT_EQ(table->RecordCount(), 5);
  nav->SetOptions({});
  // With the options empty the record goes at once: still two questions asked, and 4 records left.
  ButtonOf(nbsDelete)->Click();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(table->RecordCount(), 4);
}

TEST_F(DBNavigatorTest, GlyphsComeFromTheSharedListUnlessAButtonHasItsOwn) {
  Bind();
  TwwNavButton* first = ButtonOf(nbsFirst);
  EXPECT_EQ(first->Images(), NavigatorGlyphs());
  // The qualified call reads the index the button draws with, the plain one reads the index set by
  // the user. The second stays -1 for as long as the shared glyph is in use.
  EXPECT_EQ(first->TwwSpeedButton::ImageIndex(), 0);
  EXPECT_EQ(first->NumGlyphs(), 2);
  EXPECT_EQ(first->ImageIndex(), -1);
  // Each style has two pictures, enabled then disabled. Restore is the 14th style, at position 13,
  // so its pair begins at 2 * 13 = 26. The 36 pictures make 18 such pairs.
  EXPECT_EQ(ButtonOf(nbsRestoreBookmark)->TwwSpeedButton::ImageIndex(), 26);
  // The shared list holds the named pictures in style order, enabled then disabled.
  ASSERT_EQ(NavigatorGlyphs()->Count(), 36);
  TBitmap picture;
  picture.LoadFromResourceName("WW_DBN_PRIORPAGE_DISABLED");
  EXPECT_EQ(picture.Width(), 18);
  EXPECT_EQ(picture.Height(), 18);
  TImageList own(nullptr);
  own.SetWidth(18);
  own.SetHeight(18);
  nav->SetImageList(&own);
  EXPECT_EQ(first->Images(), NavigatorGlyphs());  // a button without its own index keeps the shared list
  // Both parts are needed for a picture of the button's own: a list in the navigator and an index
  // other than -1 on the button.
  first->SetImageIndex(3);
  EXPECT_EQ(first->Images(), &own);
  EXPECT_EQ(first->ImageIndex(), 3);
  first->SetImageIndex(-1);
  EXPECT_EQ(first->Images(), NavigatorGlyphs());
  EXPECT_EQ(first->ImageIndex(), -1);
  first->SetImageIndex(3);
  // The list is a local, so the navigator lets go of it before it is destroyed. The button was
  // given index 3 again just before, so it is using the list at that moment.
  nav->SetImageList(nullptr);
}

// What the button shows: the picture at its own index in the navigator's list, the shared
// glyph again once the index is back to -1.
TEST_F(DBNavigatorTest, AButtonWithItsOwnIndexDrawsFromTheNavigatorsList) {
  Bind();
  table->Next();  // First enabled: the enabled picture is drawn
  TImageList own(nullptr);
  own.SetWidth(18);
  own.SetHeight(18);
  // Index 3 is the blue one, with lime before it and yellow after it, so an index that is off by
  // one shows a different colour.
  for (const TColor colour : {clLime, clLime, clLime, clBlue, clYellow}) {
    TBitmap picture;
    picture.SetSize(18, 18);
    picture.Canvas()->Brush()->SetColor(colour);
    picture.Canvas()->FillRect(TRect{0, 0, 18, 18});
    own.Add(&picture, nullptr);
  }
  nav->SetImageList(&own);
  TwwNavButton* first = ButtonOf(nbsFirst);
  form->Show();
  // Repaints the button and lets the messages run before reading the window's pixel, so the colour
  // belongs to the current index and not to an earlier paint. The device context is given back
  // after each read.
  const auto centre = [&] {
    first->Repaint();
    TestKit::ProcessMessages();
    HDC dc = GetWindowDC(nav->Handle());
    const TColor colour = dc->Pixel(first->Left() + first->Width() / 2, first->Top() + first->Height() / 2);
    ReleaseDC(nav->Handle(), dc);
    return colour;
  };
  EXPECT_NE(centre(), clBlue);
  first->SetImageIndex(3);
  EXPECT_EQ(centre(), clBlue);
  first->SetImageIndex(-1);
  EXPECT_NE(centre(), clBlue);
  nav->SetImageList(nullptr);
}

// A button's name follows the navigator's when it starts with the old one: Nav1First becomes
// Nav2First, while LastOne has no such start and stays.
TEST_F(DBNavigatorTest, RenamingTheNavigatorRenamesItsButtons) {
  Bind();
  nav->SetName("Nav1");
  ButtonOf(nbsFirst)->SetName("Nav1First");
  ButtonOf(nbsLast)->SetName("LastOne");
  nav->SetName("Nav2");
  EXPECT_EQ(ButtonOf(nbsFirst)->Name(), "Nav2First");
  EXPECT_EQ(ButtonOf(nbsLast)->Name(), "LastOne");
  // At design time a button takes a default name, numbered when that is taken.
  nav->SetDesigning(true, false);
  // The Next button that Bind made has no name, so Nav2Next is still free for the first one added
  // here. The second finds it taken and gets a 1 at the end.
  TwwNavButton* next = nav->Buttons()->Add(nbsNext);
  TwwNavButton* again = nav->Buttons()->Add(nbsNext);
  TwwNavButton* custom = nav->Buttons()->Add(nbsCustom);
  EXPECT_EQ(next->Name(), "Nav2Next");
  EXPECT_EQ(again->Name(), "Nav2Next1");
  EXPECT_EQ(custom->Name(), "Nav2Button");
  nav->SetDesigning(false, false);
}

TEST_F(DBNavigatorTest, AnAcceleratorClicksItsButton) {
  NavHandlers handlers;
  nav->SetDataSource(source.get());
  TwwNavButton* go = nav->Buttons()->Add(nbsCustom);
  go->SetCaption("&Go");
  go->SetShowText(true);
  go->OnClick = TNotifyEvent(&handlers, &NavHandlers::Clicked);
  auto* other = new TButton(form.get());
  other->SetParent(form.get());
  other->SetBounds(10, 100, 100, 21);
  form->Show();
  // A key the focused control does not take as text goes to the form's accelerators.
  TestKit::Focus(other);
  TestKit::PressKey('G');
  EXPECT_EQ(handlers.clicks, 1);
  // Sent straight to the navigator, the message returns 1 when a button took the character and 0
  // when none did. The lower-case g has to match the G of the caption.
  EXPECT_EQ(nav->Perform(CM_DIALOGCHAR, 'g'), 1);
  EXPECT_EQ(handlers.clicks, 2);
  EXPECT_EQ(nav->Perform(CM_DIALOGCHAR, 'x'), 0);
  // Alt+G works from an edit too, which takes the plain letter as text.
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 130, 100, 21);
  TestKit::Focus(edit);
  TestKit::PressKey('G', {ssAlt});
  EXPECT_EQ(handlers.clicks, 3);
  EXPECT_EQ(edit->Text(), "");
  // A disabled button must answer neither Alt+G from the edit nor the plain letter from the other
  // button, so the count stays at 3.
  go->SetEnabled(false);
  TestKit::PressKey('G', {ssAlt});
  TestKit::Focus(other);
  TestKit::PressKey('G');
  EXPECT_EQ(handlers.clicks, 3);
}

// The navigator's bounds before and after sizing, with the bounds expected for each of its four
// buttons.
struct ArrangeCase {
  const char* name;
  TwwNavLayout layout;
  TwwNavAutoSizeStyle autosize;
  TPanelBevel bevel;
  TRect navigator;  // before sizing
  TRect expectedNavigator;
  std::vector<TRect> expected;
};

TEST_F(DBNavigatorTest, ButtonsArrangeInLinesWithLineBreaks) {
  // The break on the second button makes two lines, of one and three buttons. When the buttons
  // fill, the leftover pixel goes to the first: 100 across three gives 34, 33 and 33, and 51
  // across two columns gives 26 and 25. When the navigator fits, the buttons stay 25 by 25: the
  // bevelled one takes 1 pixel on each side, so it is 2 * 25 + 2 = 52 wide and 3 * 25 + 2 = 77
  // high.
  const std::vector<ArrangeCase> cases{
      {"horizontal, buttons fill", nlHorizontal, asSizeNavButtons, bvNone, TRect{0, 0, 100, 50},
       TRect{0, 0, 100, 50},
       {TRect{0, 0, 100, 25}, TRect{0, 25, 34, 50}, TRect{34, 25, 67, 50}, TRect{67, 25, 100, 50}}},
      {"vertical, buttons fill", nlVertical, asSizeNavButtons, bvNone, TRect{0, 0, 51, 100}, TRect{0, 0, 51, 100},
       {TRect{0, 0, 26, 100}, TRect{26, 0, 51, 34}, TRect{26, 34, 51, 67}, TRect{26, 67, 51, 100}}},
      {"horizontal, navigator fits", nlHorizontal, asSizeNavigator, bvNone, TRect{0, 0, 200, 30},
       TRect{0, 0, 75, 50},
       {TRect{0, 0, 25, 25}, TRect{0, 25, 25, 50}, TRect{25, 25, 50, 50}, TRect{50, 25, 75, 50}}},
      {"vertical with a bevel, navigator fits", nlVertical, asSizeNavigator, bvRaised, TRect{0, 0, 30, 200},
       TRect{0, 0, 52, 77},
       {TRect{1, 1, 26, 26}, TRect{26, 1, 51, 26}, TRect{26, 26, 51, 51}, TRect{26, 51, 51, 76}}},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    nav->Buttons()->Clear();
    nav->SetBevelOuter(c.bevel);
    // Sizing is off while the layout, the bounds and the buttons change, so the starting bounds of
    // the row are still in place when its own style is switched on below.
    nav->SetAutosizeStyle(asNone);
    nav->SetLayout(c.layout);
    nav->SetBoundsRect(c.navigator);
    for (int i = 0; i < 4; ++i) nav->Buttons()->Add(nbsCustom);
    nav->Buttons()->Items(1)->SetLineBreak(true);
    nav->SetAutosizeStyle(c.autosize);
    nav->Buttons()->Refresh();
    EXPECT_EQ(nav->BoundsRect(), c.expectedNavigator);
    for (Integer i = 0; i < 4; ++i) EXPECT_EQ(nav->Buttons()->Items(i)->BoundsRect(), c.expected[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(DBNavigatorTest, ShowAndHideButtonsByStyle) {
  nav->SetBounds(0, 0, 400, 25);
  // On a navigator without buttons, SetNavStyles adds the 14 defaults and hides those not named.
  // VisibleItems counts the visible ones only, so Last is found at 1.
  nav->SetNavStyles({nbsFirst, nbsLast});
  EXPECT_EQ(nav->Buttons()->Count(), 14);
  EXPECT_EQ(nav->Buttons()->VisibleCount(), 2);
  EXPECT_EQ(nav->Buttons()->VisibleItems(1)->Style(), nbsLast);
  EXPECT_EQ(nav->GetNavStyles().Contains(nbsEdit), true);  // hidden buttons still exist
  nav->SetNavStyles({nbsFirst, nbsLocateDialog});
  // The locate button is not among the defaults, so it is added as the 15th instead of being
  // shown.
  EXPECT_EQ(nav->Buttons()->Count(), 15);
  EXPECT_EQ(nav->Buttons()->VisibleItems(1)->Style(), nbsLocateDialog);
  EXPECT_EQ(nav->Buttons()->RightButton(), nav->Buttons()->VisibleItems(1));
}

TEST_F(DBNavigatorTest, ErrorsSayWhatIsWrong) {
  // Fails both when nothing is thrown and when the text differs. An exception of another type is
  // not caught here and fails the test by itself.
  auto expectError = [](auto&& action, const char* text) {
    try {
      action();
      ADD_FAILURE() << "no error: " << text;
    } catch (const EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), text);
    }
  };
  // Adds the buttons without Bind, so the navigator still has no data source for the first error.
  nav->Buttons()->AddDefaultButtons();
  expectError([&] { ButtonOf(nbsNext)->Click(); }, NavigatorTexts::NoDataSource);
  TDataSource empty(nullptr);
  nav->SetDataSource(&empty);
  expectError([&] { ButtonOf(nbsNext)->Click(); }, NavigatorTexts::NoDataSet);
  // Detached while the local source still exists, and before the index errors, which need no data.
  nav->SetDataSource(nullptr);
  expectError([&] { nav->Buttons()->Items(20); }, NavigatorTexts::ButtonsIndex);
  expectError([&] { nav->Buttons()->Items(-1); }, NavigatorTexts::ButtonsIndex);
  // Hiding one of the 14 leaves 13 visible, so 13 is the first index out of range, though it is
  // still a valid one for Items.
  ButtonOf(nbsLast)->SetVisible(false);
  expectError([&] { nav->Buttons()->VisibleItems(13); }, NavigatorTexts::VisibleButtonsIndex);
  auto* plain = new TwwSpeedButton(form.get());
  // The refusal has to leave things as they were: the plain button stays without a parent and the
  // navigator keeps its 14.
  expectError([&] { plain->SetParent(nav); }, NavigatorTexts::OnlyNavButtons);
  EXPECT_EQ(plain->Parent(), nullptr);
  EXPECT_EQ(nav->Buttons()->Count(), 14);
  auto* loose = new TwwNavButton(form.get());
  expectError([&] { loose->Index(); }, NavigatorTexts::NotInButtons);
  // A wrong parent shows a box and aborts without a further message.
  std::vector<String> shown;
  TModalResponderScope responder([&](TModalRequest& r) { shown.push_back(r.Text); });
  EXPECT_THROW(loose->SetParent(form.get()), EAbort);
  EXPECT_EQ(shown, std::vector<String>{NavigatorTexts::BadParent});
  EXPECT_EQ(loose->Parent(), nullptr);
}

TEST_F(DBNavigatorTest, DialogButtonsFindOrMakeTheirDialogs) {
  // The button makes its dialog from the class given here under the library's name, which is why
  // the cast to TCountingNavDialog further down holds.
  NavDialogClassScope locate(TCountingLocateDialog::StaticClass(), "TwwLocateDialog");
  NavDialogClassScope search(TCountingSearchDialog::StaticClass(), "TwwSearchDialog");
  NavHandlers handlers;
  nav->SetDataSource(source.get());
  TwwNavButton* locateButton = nav->Buttons()->Add(nbsLocateDialog);
  TwwNavButton* searchButton = nav->Buttons()->Add(nbsSearchDialog);
  // Enabled before any dialog exists.
  EXPECT_TRUE(locateButton->Enabled());
  locateButton->OnAfterCreateDialog = TwwCustomDialogEvent(&handlers, &NavHandlers::AfterCreate);
  locateButton->Click();
  auto* dialog = dynamic_cast<TCountingNavDialog*>(locateButton->Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Owner(), nav);
  EXPECT_EQ(dialog->DataSource(), source.get());
  EXPECT_EQ(dialog->Runs, 1);
  // The dialog is made at the first click and kept. The second raises Runs to 2 but does not call
  // AfterCreate again.
  locateButton->Click();
  EXPECT_EQ(locateButton->Dialog(), dialog);
  EXPECT_EQ(dialog->Runs, 2);
  EXPECT_EQ(handlers.created, std::vector<TwwCustomDialog*>{dialog});
  // The search dialog is given the dataset, not the source.
  searchButton->Click();
  auto* searchDialog = dynamic_cast<TCountingNavDialog*>(searchButton->Dialog());
  ASSERT_NE(searchDialog, nullptr);
  EXPECT_EQ(searchDialog->SearchTable(), table.get());
  EXPECT_EQ(searchDialog->DataSource(), nullptr);
  // A dialog without a dataset turns its button off; freeing it clears the button's reference.
  dialog->SetDataSource(nullptr);
  nav->Buttons()->UpdateState(3);
  EXPECT_FALSE(locateButton->Enabled());
  // The navigator owns this dialog, but deleting it directly is allowed: the button must drop its
  // pointer to it.
  delete dialog;
  EXPECT_EQ(locateButton->Dialog(), nullptr);
  // A later button finds a dialog the navigator already owns for the same dataset.
  auto* existing = new TCountingLocateDialog(nav);
  existing->SetDataSource(source.get());
  TwwNavButton* another = nav->Buttons()->Add(nbsLocateDialog);
  another->Click();
  EXPECT_EQ(another->Dialog(), existing);
  EXPECT_EQ(existing->Runs, 1);
}

// The timer's handler is called by hand, so the test does not wait for real time. Starting at E01,
// two repeats reach E03 and the release adds an ordinary click, which gives E04.
TEST_F(DBNavigatorTest, TheRepeatTimerStartsSlowThenRuns) {
  Bind();
  form->Show();
  TestKit::ProcessMessages();
  TwwNavButton* next = ButtonOf(nbsNext);
  TestKit::MouseDown(next, 5, 5);
  ASSERT_NE(next->RepeatTimer(), nullptr);
  EXPECT_EQ(next->RepeatTimer()->Interval(), 500u);
  EXPECT_TRUE(next->RepeatTimer()->Enabled());
  next->RepeatTimerFired(next->RepeatTimer());
  EXPECT_EQ(next->RepeatTimer()->Interval(), 100u);
  EXPECT_EQ(Code(), "E02");
  next->RepeatTimerFired(next->RepeatTimer());
  EXPECT_EQ(Code(), "E03");
  TestKit::MouseUp(next, 5, 5);
  EXPECT_EQ(next->RepeatTimer(), nullptr);
  EXPECT_EQ(Code(), "E04");  // the ordinary click on release
  // Buttons that do not move never repeat.
  TestKit::MouseDown(ButtonOf(nbsEdit), 5, 5);
  EXPECT_EQ(ButtonOf(nbsEdit)->RepeatTimer(), nullptr);
  TestKit::MouseUp(ButtonOf(nbsEdit), 5, 5);
  // The click on Edit put the table in editing, so it is brought back to browsing before Next is
  // pressed again.
  table->Cancel();
  // Leaving the button with the mouse held stops the repeat; coming back starts it again.
  TestKit::MouseDown(next, 5, 5);
  next->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(next->RepeatTimer(), nullptr);
  next->Perform(CM_MOUSEENTER);
  ASSERT_NE(next->RepeatTimer(), nullptr);
  // Coming back starts over with the long first interval, not with the 100 of a running repeat.
  EXPECT_EQ(next->RepeatTimer()->Interval(), 500u);
  TestKit::MouseUp(next, 5, 5);
  // A repeat whose click fails stops the timer.
  TestKit::MouseDown(next, 5, 5);
  ASSERT_NE(next->RepeatTimer(), nullptr);
  TDataSource empty(nullptr);
  nav->SetDataSource(&empty);
  // Forces the button on, so that the repeat really carries out its click and meets the source
  // without a dataset.
  next->SetEnabled(true);
  EXPECT_THROW(next->RepeatTimerFired(next->RepeatTimer()), EInvalidOperation);
  // The timer may be freed or just switched off; what matters is that it cannot fire the failing
  // click again.
  EXPECT_TRUE(next->RepeatTimer() == nullptr || !next->RepeatTimer()->Enabled());
  // The good source is put back before the release, whose ordinary click would otherwise fail in
  // the same way.
  nav->SetDataSource(source.get());
  TestKit::MouseUp(next, 5, 5);
  EXPECT_EQ(next->RepeatTimer(), nullptr);
}

}  // namespace

namespace {

// The filter button opens the search component, made with the dataset as its owner.
TEST_F(DBNavigatorTest, TheFilterButtonMakesItsSearchComponentOnTheDataSet) {
  int shown = 0;
  // While this scope lives, the dialog gets its form from here and not from the library. Each run
  // asks for a form, so shown counts the runs: 2 after two clicks, with the same dialog behind
  // both.
  const TwwFilterFormFactoryScope factory([&](TwwFilterDialog& dialog) {
    ++shown;
    return std::make_unique<StandInFilterForm>(dialog, std::vector<TwwFieldInfo>{}, false, false);
  });
  nav->SetDataSource(source.get());
  TwwNavButton* filter = nav->Buttons()->Add(nbsFilterDialog);
  EXPECT_TRUE(filter->Enabled());
  filter->Click();
  auto* dialog = dynamic_cast<TwwFilterDialog*>(filter->Dialog());
  ASSERT_NE(dialog, nullptr);
  // The locate and search dialogs are owned by the navigator; this one is owned by the table,
  // although the button reaches it in the same way.
  EXPECT_EQ(dialog->Owner(), table.get());
  EXPECT_EQ(dialog->DataSource(), source.get());
  EXPECT_EQ(shown, 1);
  filter->Click();
  EXPECT_EQ(filter->Dialog(), dialog);
  EXPECT_EQ(shown, 2);
  // A dialog set by hand gives the button its style.
  TwwNavButton* other = nav->Buttons()->Add(nbsCustom);
  // The button was added as a custom one; its new style comes from the class of the dialog it is
  // given.
  other->SetDialog(dialog);
  EXPECT_EQ(other->Style(), nbsFilterDialog);
}

}  // namespace
