// The find panel as a user meets it: a real preview form offscreen on a report of several
// pages, the text typed into the find box, Enter, the occurrence buttons, the options menu,
// Done / Cancel, and what the viewer, the highlights and the status bar show after each step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/gui/Keyboard.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchPreview.h"
#include "report/preview/TextSearchRegistration.h"
#include "report/preview/TextSearchRichText.h"
#include "report/preview/TextSearchSettingsDialog.h"
#include "platform/gui/Application.h"
#include "report/preview/tests/PreviewHarness.h"
#include "report/preview/tests/SearchTestSupport.h"

namespace {

// Drives the find panel from typed text to status bar. Registering the search pieces lets the
// preview create its search plug-in, so it must happen before the form opens. Generated pages then
// feed the engine, which searches only as far as a step needs, so Next, Last or a page jump may
// search further pages. The fixture reads the outcome from the viewer's page number, the engine's
// highlight list and the status text. Messages are processed after each action, so the checks see
// the settled state.
struct TTextSearchRegistered {
  TTextSearchRegistered() { ppRegisterTextSearch(); }
  ~TTextSearchRegistered() { ppUnregisterTextSearch(); }
};

using TPageLines = std::map<Integer, std::vector<String>>;

// "cat" twice on page 2, once on pages 4 and 5 (as "cats" on page 4), across 6 pages.
TPageLines CatPages() {
  // Four occurrences in all, or three with Whole Word, when "cats" drops out. Pages 1, 3 and 6
  // have none, so navigation has to skip them.
  return {{1, {"Opening balance"}}, {2, {"A cat sat", "Another cat"}}, {3, {"No animals"}},
          {4, {"Two cats"}},        {5, {"The cat again"}},           {6, {"Closing"}}};
}

struct FindPanel {
  // The page lines are set up after the harness, which is sound because the fill handler is
  // installed and the form opened only in the body, when all members exist.
  explicit FindPanel(Integer pageCount, TPageLines lines, bool enabled = true, bool visible = true)
      : harness(pageCount, 800, 600), pageLines(std::move(lines)) {
    // The handler holds a pointer to this fixture, so the fixture must stay where it was built.
    harness.Report.Fill = [this](TppPage& page, Integer no) {
      ++generated;
      // The hook runs before the page receives its lines and is empty unless a test sets it.
      if (duringGeneration) duringGeneration(no);
      Integer top = 10000;
      // A page without an entry gets an empty one here and comes out blank.
      for (const String& line : pageLines[no]) {
        AddText(page, line, 10000, top);
        top += 8000;
      }
    };
    harness.Report.Publisher()->SetCachePages(true);
    // The settings must be in place before Open, since they decide whether the preview has a
    // search panel at all.
    TppTextSearchSettings* settings = harness.Report.TextSearchSettings();
    settings->SetEnabled(enabled);
    settings->SetVisible(visible);
    harness.Open();
  }
  // Null when search is disabled for the report, so Engine, Highlights and the other helpers that
  // go through it need an enabled report.
  TppTextSearchPreview* Search() const {
    return dynamic_cast<TppTextSearchPreview*>(harness.Preview()->SearchPreview());
  }
  TppTextSearchCustomEngine* Engine() const { return Search()->Engine(); }
  Integer Page() const { return harness.Viewer()->GetAbsolutePageNo(); }
  String Result() const { return harness.Form->StatusBar()->Panel(1)->Text(); }
  size_t Highlights() const { return Engine()->HighlightDrawCommands().size(); }
  void TypeAndEnter(const String& text) {
    // Typed keys go to the focused control, so the edit needs the focus first.
    TestKit::Focus(Search()->SearchEdit());
    TestKit::TypeText(text);
    TestKit::PressKey(VK_RETURN);
    TestKit::ProcessMessages();
  }
  void Press(TControl* control) {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(control->Enabled());
    TestKit::Click(control);
    TestKit::ProcessMessages();
  }
  // Which of First, Prior, Next, Last are enabled.
  std::vector<bool> NavEnabled() const {
    TppTextSearchPreview* s = Search();
    return {s->FirstButton()->Enabled(), s->PriorButton()->Enabled(), s->NextButton()->Enabled(),
            s->LastButton()->Enabled()};
  }

  // Declared ahead of the harness, so registration is built first and undone only after the form
  // is gone.
  TTextSearchRegistered registered;
  PreviewHarness harness;
  TPageLines pageLines;
  int generated = 0;
  std::function<void(Integer)> duringGeneration;
};

}  // namespace

TEST(FindPanel, TypingEnterAndTheOccurrenceButtonsWalkTheReport) {
  FindPanel f(6, CatPages());
  ASSERT_NE(f.Search(), nullptr);
  TppTextSearchPreview* search = f.Search();
  // The panel appeared in the preview's side panel, with its controls.
  ASSERT_TRUE(f.harness.Preview()->SearchPanel()->Visible());
  ASSERT_TRUE(f.harness.Preview()->LeftPanel()->Visible());
  EXPECT_TRUE(search->SearchEdit()->Visible());
  EXPECT_EQ(search->FindButton()->Caption(), "Find Text");
  EXPECT_EQ(search->DoneButton()->Caption(), "Done");
  EXPECT_FALSE(search->DoneButton()->Enabled());
  EXPECT_TRUE(f.harness.Preview()->TextSearchButton()->Down());

  f.TypeAndEnter("cat");
  EXPECT_EQ(f.Page(), 2);
  // The total counts only what has been found so far, and "more" says that pages are left to
  // search. Page 2 is known to hold two.
  EXPECT_EQ(f.Result(), "Found 1 of 2...more...");
  EXPECT_EQ(f.Highlights(), 1u);
  EXPECT_TRUE(search->IsSearchActive());
  EXPECT_TRUE(search->DoneButton()->Enabled());
  // On the first occurrence there is nothing to go back to, so First and Prior are off.
  EXPECT_EQ(f.NavEnabled(), (std::vector<bool>{false, false, true, true}));

  f.Press(search->NextButton());
  EXPECT_EQ(f.Page(), 2);
  EXPECT_EQ(f.Result(), "Found 2 of 2...more...");
  // Past the known occurrences Next searches on to the next page that has one; "cats" counts.
  f.Press(search->NextButton());
  EXPECT_EQ(f.Page(), 4);
  EXPECT_EQ(f.Result(), "Found 3 of 3...more...");
  EXPECT_EQ(f.Highlights(), 1u);
  f.Press(search->PriorButton());
  EXPECT_EQ(f.Page(), 2);
  // Going back keeps the total of 3, because the occurrence found on page 4 stays known.
  EXPECT_EQ(f.Result(), "Found 2 of 3...more...");
  f.Press(search->LastButton());
  EXPECT_EQ(f.Page(), 5);
  // Last has to search the remaining pages, so the total becomes final and "more" disappears.
  EXPECT_EQ(f.Result(), "Found 4 of 4");
  EXPECT_EQ(f.NavEnabled(), (std::vector<bool>{true, true, false, false}));

  // Find again with the same text: back to the first occurrence, nothing searched again.
  const Integer searched = f.Engine()->LastPageSearched();
  f.Press(search->FindButton());
  EXPECT_EQ(f.Page(), 2);
  EXPECT_EQ(f.Result(), "Found 1 of 4");
  EXPECT_EQ(f.Engine()->LastPageSearched(), searched);

  // Whole Word from the menu: the next Find searches again, "cats" no longer counts.
  search->WholeWordItem()->Click();
  EXPECT_TRUE(search->WholeWordItem()->Checked());
  f.Press(search->FindButton());
  // Going to the last occurrence brings out the whole-word total: two on page 2 and one on page 5.
  f.Press(search->LastButton());
  EXPECT_EQ(f.Page(), 5);
  EXPECT_EQ(f.Result(), "Found 3 of 3" + String(10, ' ') + "Whole Word");

  // Done ends the result: no highlights, empty status, Done disabled.
  f.Press(search->DoneButton());
  EXPECT_FALSE(search->IsSearchActive());
  EXPECT_EQ(f.Highlights(), 0u);
  EXPECT_EQ(f.Result(), "");
  EXPECT_FALSE(search->DoneButton()->Enabled());
}

TEST(FindPanel, StatusAndButtonsFollowTheOptions) {
  {
    // On the second of seven with pages left and Whole Word on.
    TPageLines lines;
    // Seven matches on every page leave others on both sides of the second one and pages still to
    // search.
    for (Integer no = 1; no <= 9; ++no) lines[no] = {"cat cat cat cat cat cat cat"};
    FindPanel f(9, lines);
    f.Search()->WholeWordItem()->Click();
    f.TypeAndEnter("cat");
    f.Press(f.Search()->NextButton());
    // The active option follows the count after ten spaces.
    EXPECT_EQ(f.Result(), "Found 2 of 7...more..." + String(10, ' ') + "Whole Word");
    EXPECT_EQ(f.NavEnabled(), (std::vector<bool>{true, true, true, true}));
  }
  {
    // Show All: every occurrence of the page highlighted, navigation off, the total shown.
    FindPanel f(6, CatPages());
    // Chosen before the search starts, so the first result already appears in this mode.
    f.Search()->ShowAllItem()->Click();
    f.TypeAndEnter("cat");
    EXPECT_EQ(f.Page(), 2);
    EXPECT_EQ(f.Highlights(), 2u);
    EXPECT_EQ(f.Result(), "Found 2...more..." + String(10, ' ') + "Show All");
    EXPECT_EQ(f.NavEnabled(), (std::vector<bool>(4, false)));
  }
  {
    // The two start-page items exclude each other and re-enable Find.
    FindPanel f(2, CatPages());
    TppTextSearchPreview* search = f.Search();
    EXPECT_TRUE(search->FirstPageItem()->Checked());
    // Switched off by hand so that the menu click can be seen to switch it on again.
    search->FindButton()->SetEnabled(false);
    search->CurrentPageItem()->Click();
    EXPECT_TRUE(search->CurrentPageItem()->Checked());
    EXPECT_FALSE(search->FirstPageItem()->Checked());
    EXPECT_TRUE(search->FindButton()->Enabled());
  }
}

TEST(FindPanel, SearchingFromTheCurrentPageLeavesEarlierPagesAlone) {
  TPageLines lines;
  for (Integer no = 1; no <= 8; ++no) lines[no] = {"cat"};
  FindPanel f(8, lines);
  // The page has to be reached before the search, because "current page" takes the one shown at
  // that time as its start.
  f.harness.Preview()->GotoPage(5);
  ASSERT_EQ(f.Page(), 5);
  TppTextSearchPreview* search = f.Search();
  search->CurrentPageItem()->Click();
  search->ShowAllItem()->Click();
  f.TypeAndEnter("cat");
  EXPECT_EQ(f.Page(), 5);
  EXPECT_EQ(f.Highlights(), 1u);
  auto* engine = dynamic_cast<TppTextSearchEngine*>(f.Engine());
  ASSERT_NE(engine, nullptr);
  // No page before the starting one may have been searched.
  for (Integer i = 0; i < engine->PageList()->Count(); ++i) EXPECT_GE(engine->PageList()->GetPage(i)->PageNo, 5);
  f.harness.Preview()->GotoPage(3);
  TestKit::ProcessMessages();
  EXPECT_EQ(f.Page(), 3);
  // Page 3 also contains "cat", but it lies outside the searched range, so nothing is highlighted.
  EXPECT_EQ(f.Highlights(), 0u);
}

TEST(FindPanel, JumpingAheadSearchesTheSkippedPagesAndKeepsTheOccurrence) {
  TPageLines lines;
  // Only even pages match, so the first Find lands on page 2 and the Next below on page 4, the
  // second occurrence.
  for (Integer no = 1; no <= 25; ++no) lines[no] = {no % 2 == 0 ? "cat" : "dog"};
  FindPanel f(25, lines);
  f.TypeAndEnter("cat");
  f.Press(f.Search()->NextButton());
  ASSERT_EQ(f.Page(), 4);
  ASSERT_EQ(f.Engine()->LastPageSearched(), 4);
  TMaskEdit* pageBox = f.harness.Preview()->PageEdit();
  TestKit::Focus(pageBox);
  // With the old number selected, the typed one replaces it.
  pageBox->SelectAll();
  TestKit::TypeText("20");
  TestKit::PressKey(VK_RETURN);
  TestKit::ProcessMessages();
  EXPECT_EQ(f.Page(), 20);
  // Every page skipped by the jump must have been searched, which means at least up to 19.
  EXPECT_GE(f.Engine()->LastPageSearched(), 19);
  // The index counts from 0 and the number below from 1, so both name the occurrence on page 4:
  // the jump moved the view but not the current occurrence.
  EXPECT_EQ(f.Search()->CurrentIndex(), 1);
  EXPECT_EQ(f.Engine()->GetCurrentOccurrenceNumber(), 2);
  EXPECT_EQ(f.Engine()->GetOccurrenceCount(), 10);  // pages 2, 4, ..., 20 (the shown page is searched on draw)
}

TEST(FindPanel, CancelDuringASearchClearsTheResultAndSaysSo) {
  TPageLines lines;
  for (Integer no = 1; no <= 10; ++no) lines[no] = {"nothing here"};
  // The only match is on the last page, so the search must pass through page 5, where the hook
  // interrupts it.
  lines[10] = {"cat"};
  FindPanel f(10, lines);
  TppTextSearchPreview* search = f.Search();
  String captionWhileBusy;
  f.duringGeneration = [&](Integer no) {
    // Page 5 may also be generated outside a search, when there is nothing to cancel.
    if (no != 5 || !search->IsSearchActive()) return;
    // Read before the click, because the caption goes back to "Done" once the search has ended.
    captionWhileBusy = search->DoneButton()->Caption();
    TestKit::Click(search->DoneButton());
  };
  f.TypeAndEnter("cat");
  EXPECT_EQ(captionWhileBusy, "Cancel");
  EXPECT_TRUE(search->Cancelled());
  EXPECT_FALSE(search->IsSearchActive());
  EXPECT_EQ(f.Highlights(), 0u);
  EXPECT_EQ(f.Result(), "Text Search Cancelled");
  EXPECT_EQ(search->DoneButton()->Caption(), "Done");
}

TEST(FindPanel, HidingThePanelCancelsAndShowingItStartsEmpty) {
  FindPanel f(6, CatPages());
  TppTextSearchPreview* search = f.Search();
  f.TypeAndEnter("cat");
  ASSERT_EQ(f.Highlights(), 1u);
  // The button is a toggle: this press hides the panel and the next one shows it.
  f.Press(f.harness.Preview()->TextSearchButton());
  EXPECT_FALSE(f.harness.Preview()->SearchPanel()->Visible());
  EXPECT_FALSE(search->IsSearchActive());
  EXPECT_EQ(f.Highlights(), 0u);
  f.Press(f.harness.Preview()->TextSearchButton());
  EXPECT_TRUE(f.harness.Preview()->SearchPanel()->Visible());
  EXPECT_FALSE(search->IsSearchActive());
  // Showing the panel again clears the cancelled state that hiding it leaves, and the status text
  // with it.
  EXPECT_FALSE(search->Cancelled());
  EXPECT_EQ(f.Result(), "");
  // -1 means that there is no current occurrence.
  EXPECT_EQ(search->CurrentIndex(), -1);
}

TEST(FindPanel, TheReportSettingsDecideWhetherThePanelIsThere) {
  {
    // Disabled means that neither the search preview nor its toolbar button is available.
    FindPanel f(2, CatPages(), /*enabled=*/false);
    EXPECT_EQ(f.harness.Preview()->SearchPreview(), nullptr);
    EXPECT_FALSE(f.harness.Preview()->TextSearchButton()->Visible());
  }
  {
    // Enabled but not visible leaves the search preview in place with the panel closed, and the
    // button stays up, ready to open it.
    FindPanel f(2, CatPages(), /*enabled=*/true, /*visible=*/false);
    ASSERT_NE(f.Search(), nullptr);
    EXPECT_FALSE(f.harness.Preview()->SearchPanel()->Visible());
    EXPECT_TRUE(f.harness.Preview()->TextSearchButton()->Visible());
    EXPECT_FALSE(f.harness.Preview()->TextSearchButton()->Down());
  }
}

TEST(FindPanel, FindAndDoneWidthsFollowTheirCaptions) {
  FindPanel f(1, CatPages());
  TppTextSearchPreview* search = f.Search();
  struct Case {
    String find, done;
  } cases[] = {{"F", "D"}, {"Find", "A much longer done caption"}};
  // The first pair is short enough for the minimum width on both buttons; in the second only Done
  // has to grow.
  for (const Case& c : cases) {
    search->FindButton()->SetCaption(c.find);
    search->DoneButton()->SetCaption(c.done);
    search->LayoutVertical();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Canvas()->Font()->Assign(search->FindButton()->Font());
    // A button is its caption plus 10 pixels and at least 55 wide, and Done is never narrower than
    // Find. Both captions are measured in the Find button's font.
    const Integer findWidth = std::max<Integer>(bitmap->Canvas()->TextWidth(c.find) + 10, 55);
    EXPECT_EQ(search->FindButton()->Width(), findWidth) << c.find;
    EXPECT_EQ(search->DoneButton()->Width(),
              std::max<Integer>(bitmap->Canvas()->TextWidth(c.done) + 10, findWidth)) << c.done;
    // The buttons stand 6 pixels apart, and the toolbar ends 5 pixels after Done.
    EXPECT_EQ(search->DoneButton()->Left(), search->FindButton()->Left() + findWidth + 6);
    EXPECT_EQ(search->ToolbarWidth(), search->DoneButton()->Left() + search->DoneButton()->Width() + 5);
  }
  EXPECT_EQ(search->FindButton()->Width(), 55);
}

TEST(FindPanel, ASearchErrorIsShownThenCancelledAndTheTextPutBack) {
  FindPanel f(6, CatPages());
  TppTextSearchPreview* search = f.Search();
  // A simple status bar has no separate panels for the search to write to, which makes the status
  // update raise an error.
  f.harness.Form->StatusBar()->SetSimplePanel(true);
  std::vector<String> messages;
  // Answers modal requests while it is in scope and keeps the message texts, so the error box does
  // not wait for a user.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
  });
  f.TypeAndEnter("cat");
  ASSERT_EQ(messages.size(), 1u);
  // Looks for the error as part of the message, since the box may show more text around it.
  EXPECT_NE(messages[0].find("TppCustomSearchPreview.StatusChange: Must have a non SimplePanel status bar to support "
                             "text search."),
            String::npos)
      << messages[0];
  EXPECT_TRUE(search->Cancelled());
  EXPECT_FALSE(search->IsSearchActive());
  // The text the user typed must survive the failed search.
  EXPECT_EQ(search->SearchEdit()->Text(), "cat");
  EXPECT_EQ(search->DoneButton()->Caption(), "Done");
}

TEST(TextSearchRegistration, WiresEveryPieceAndUnwiresThemAgain) {
  // No preview harness is used here, so the test prepares the GUI application itself.
  EnsureGuiApplication();
  // Run once with the pieces registered and once without, it reports whether the settings dialog,
  // the preview plug-in and the "Full Search" engine are the text search ones. The casts give
  // false for another class as well as for null.
  auto wired = [] {
    std::unique_ptr<TppForm> dialog(ppCreateReplaceableForm(TppCustomTextSearchSettingsDialog::StaticClass(), nullptr));
    // The preview's controls belong to the control hosting it, the plug-in to the preview.
    auto host = std::make_unique<TPanel>(nullptr);
    TppCommunicator* plugIn = TppPreviewPlugIn::CreateSearchPreviewPlugIn(TppPreviewPlugIn::CreatePreviewPlugIn(host.get()));
    return std::vector<bool>{dynamic_cast<TppTextSearchSettingsDialog*>(dialog.get()) != nullptr,
                             dynamic_cast<TppTextSearchPreview*>(plugIn) != nullptr,
                             TppTextSearchEngineRegistry::GetEngineClass("Full Search") ==
                                 TppTextSearchRichTextEngine::StaticClass()};
  };
  ppRegisterTextSearch();
  EXPECT_EQ(wired(), (std::vector<bool>{true, true, true}));
  ppUnregisterTextSearch();
  EXPECT_EQ(wired(), (std::vector<bool>{false, false, false}));
}

TEST(FindPanel, AViewerFreedFromOutsideIsLetGoWithoutACrash) {
  FindPanel f(6, CatPages());
  f.TypeAndEnter("cat");
  TppTextSearchPreview* search = f.Search();
  ASSERT_EQ(search->Viewer(), f.harness.Viewer());
  // Deleted while a result is still active, when the search preview holds a pointer to the viewer.
  // That pointer must be cleared, and the search preview itself must live on.
  delete f.harness.Viewer();
  EXPECT_EQ(search->Viewer(), nullptr);
  EXPECT_EQ(f.Search(), search);
}
