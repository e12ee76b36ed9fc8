// The standard search engine over pages a real viewer and publisher serve: occurrences in
// reading order, the walk over cached and then requested pages on the off-screen device, a
// cancel in the middle, highlights on the page shown, and a search asked for while the
// producer generates, which waits for that generation instead of entering it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/RichTextEngine.h"
#include "report/preview/TextSearchRichText.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RichEditMessages.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchHighlighters.h"
#include "report/preview/tests/PreviewHarness.h"
#include "report/preview/tests/SearchTestSupport.h"

namespace {

// Hears the engine's progress events.
class TProgressListener : public TppCommunicator {
  KOVAR_CLASS(TProgressListener, TppCommunicator)
 public:
  explicit TProgressListener(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {
    EventNotifies().Include(ppEvent::TextSearchProgress);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList*) override {
    if (aEventID == ppEvent::TextSearchProgress && OnProgress) OnProgress();
  }
  std::function<void()> OnProgress;
};

TppDrawRichText* AddRichText(TppPage& page, const std::string& rtf, Integer start, Integer end, Integer top) {
  auto* command = new TppDrawRichText(nullptr);
  command->SetLeft(20000);
  command->SetTop(top);
  command->SetWidth(100000);
  command->SetHeight(8000);
  command->SetColor(clWhite);
  command->RichTextStream()->Write(rtf.data(), static_cast<Integer>(rtf.size()));
  command->SetStartCharPos(start);
  command->SetEndCharPos(end);
  page.AddDrawCommand(command);
  return command;
}

// The rich-text highlighter serves rich-text commands while it lives.
struct TRichTextHighlighting {
  TRichTextHighlighting() {
    TppTextSearchDrawCommandHighlightRegistry::RegisterHighlighter(TppDrawRichText::StaticClass(),
                                                                   TppTextSearchRichTextHighlighter::StaticClass());
  }
  ~TRichTextHighlighting() {
    TppTextSearchDrawCommandHighlightRegistry::UnRegisterHighlighter(TppDrawRichText::StaticClass(),
                                                                     TppTextSearchRichTextHighlighter::StaticClass());
  }
};

// The text and background colour of one character of the command's rich text (background
// white where none is set, text black where automatic).
std::pair<TColor, TColor> ColoursAt(TppDrawRichText* command, Integer position) {
  std::unique_ptr<TCustomRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  command->RichTextStream()->SetPosition(0);
  edit->Lines()->LoadFromStream(*command->RichTextStream());
  command->RichTextStream()->SetPosition(0);
  edit->SetSelStart(position);
  edit->SetSelLength(1);
  CHARFORMAT2 format;
  format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
  edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return {(format.dwEffects & CFE_AUTOCOLOR) ? clBlack : static_cast<TColor>(format.crTextColor),
          (format.dwEffects & CFE_AUTOBACKCOLOR) ? clWhite : static_cast<TColor>(format.crBackColor)};
}

// A report whose pages are filled by the test, shown in a real preview, and an engine on its viewer.
struct SearchFixture {
  SearchFixture(Integer pageCount, std::function<void(TppPage&, Integer)> fill) {
    harness = std::make_unique<PreviewHarness>(pageCount);
    harness->Report.Fill = [this, fill](TppPage& page, Integer no) {
      ++generated;
      if (insideGeneration) insideGeneration(no);
      fill(page, no);
    };
    harness->Report.Publisher()->SetCachePages(true);
    harness->Open();
    engine = std::make_unique<TppTextSearchEngine>();
    engine->SetTextSearchSettings(&settings);
    engine->SetViewer(harness->Viewer());
  }
  ~SearchFixture() { engine.reset(); }
  void UseRichTextEngine() {
    engine = std::make_unique<TppTextSearchRichTextEngine>();
    engine->SetTextSearchSettings(&settings);
    engine->SetViewer(harness->Viewer());
  }
  TppViewer* Viewer() const { return harness->Viewer(); }
  TppPublisher* Publisher() const { return harness->Report.Publisher(); }
  // Has the report generate every page into the publisher's cache.
  void CacheAllPages() {
    for (Integer no = 2; no <= harness->Report.PageCount; ++no) Viewer()->GotoPage(no);
    Viewer()->GotoPage(1);
    TestKit::ProcessMessages();
  }
  std::vector<Integer> FoundPages() const {
    std::vector<Integer> pages;
    for (Integer i = 0; i < engine->PageList()->Count(); ++i) pages.push_back(engine->PageList()->GetPage(i)->PageNo);
    return pages;
  }

  std::unique_ptr<PreviewHarness> harness;
  TppTextSearchSettings settings;
  std::unique_ptr<TppTextSearchEngine> engine;
  int generated = 0;
  std::function<void(Integer)> insideGeneration;
};

TEST(TextSearchEngine, OccurrencesOfAPageComeInReadingOrder) {
  SearchFixture f(1, [](TppPage& page, Integer) {
    AddText(page, "cat cat cat", 40000, 30000);  // 0
    AddText(page, "a cat", 10000, 30000);        // 1: same line, further left
    AddText(page, "top cat", 90000, 10000);      // 2: higher up, far right
    TppDrawText* memo = AddText(page, "", 10000, 50000);  // 3
    memo->SetIsMemo(true);
    memo->WrappedText()->Add("the big");
    memo->WrappedText()->Add("dog cat");
  });
  TppPage* shown = f.Viewer()->GetCurrentPage();
  ASSERT_TRUE(f.engine->Search("cat"));
  TppTextSearchPage* page = f.engine->PageList()->GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageNo, 1);
  struct Expected {
    Integer command, number, left;
  };
  const std::vector<Expected> expected = {{2, 1, 90001}, {1, 1, 10001}, {0, 1, 40001},
                                          {0, 2, 40002}, {0, 3, 40003}, {3, 1, 10001}};
  ASSERT_EQ(page->DrawCommandCount(), static_cast<Integer>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    TppTextSearchOccurrence* o = page->GetDrawCommandForIndex(static_cast<Integer>(i));
    EXPECT_EQ(o->DrawCommandIndex, expected[i].command) << i;
    EXPECT_EQ(o->OccurrenceNo, expected[i].number) << i;
    EXPECT_EQ(o->Left, expected[i].left) << i;
  }
  // The memo's match is on its second line, one line pitch down.
  TppTextSearchOccurrence* inMemo = page->GetDrawCommandForIndex(5);
  EXPECT_EQ(inMemo->LineNo, 2);
  EXPECT_GT(f.engine->LineHeight(), 0);
  EXPECT_EQ(inMemo->Top, shown->GetDrawCommand(3)->Top() + f.engine->LineHeight());

  // Text is never found across two wrapped lines.
  EXPECT_FALSE(f.engine->Search("big dog"));
  EXPECT_EQ(f.engine->GetOccurrenceCount(), 0);
  ASSERT_TRUE(f.engine->Search("dog"));
  EXPECT_EQ(f.engine->GetOccurrenceCount(), 1);
}

TEST(TextSearchEngine, APageHoldingRichTextYieldsNothingWithThisEngine) {
  SearchFixture f(2, [](TppPage& page, Integer no) {
    AddText(page, "cat", 10000, 10000);
    if (no == 1) page.AddDrawCommand(new TppDrawRichText(nullptr));
  });
  f.CacheAllPages();
  ASSERT_TRUE(f.engine->Search("cat"));
  EXPECT_EQ(f.FoundPages(), std::vector<Integer>{2});
}

// The full search finds text and rich text on one page, within each rich text's range, with the
// switches reaching the rich edit's own find; a range of one character is never searched.
TEST(TextSearchRichTextEngine, FindsMatchesInRichTextWithinItsRange) {
  TRichTextHighlighting highlighting;
  SearchFixture f(1, [](TppPage& page, Integer) {
    AddText(page, "an abc here", 10000, 10000);
    AddRichText(page, "{\\rtf1 abc ABC abcd}", 0, 100, 20000);
    AddRichText(page, "{\\rtf1 abc}", 0, 1, 40000);
  });
  f.UseRichTextEngine();
  EXPECT_EQ(TppTextSearchRichTextEngine::EngineName(), "Full Search");
  struct Case {
    bool matchCase, wholeWord;
    std::vector<Integer> found;  // character positions in the rich text
  } cases[] = {{false, false, {0, 4, 8}}, {true, false, {0, 8}}, {false, true, {0, 4}}, {true, true, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << c.matchCase << ", whole word " << c.wholeWord);
    f.settings.SetCaseSensitive(c.matchCase);
    f.settings.SetWholeWord(c.wholeWord);
    ASSERT_TRUE(f.engine->Search("abc"));
    TppTextSearchPage* page = f.engine->PageList()->GetPage(0);
    ASSERT_EQ(page->DrawCommandCount(), static_cast<Integer>(1 + c.found.size()));
    EXPECT_EQ(page->GetDrawCommandForIndex(0)->DrawCommandIndex, 0);  // the text command, highest up
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      TppTextSearchOccurrence* o = page->GetDrawCommandForIndex(static_cast<Integer>(i + 1));
      EXPECT_EQ(o->DrawCommandIndex, 1);
      EXPECT_EQ(o->CharPos, c.found[i]);
      EXPECT_EQ(o->OccurrenceNo, static_cast<Integer>(i));
      EXPECT_EQ(o->LineNo, 0);
      EXPECT_EQ(o->Left, 20000 + static_cast<Integer>(i) + 1);
      // Spread over the command's height in text order.
      EXPECT_EQ(o->Top, c.found.size() < 2 ? 20000 : 20000 + 8000 / static_cast<Integer>(c.found.size()) * static_cast<Integer>(i));
    }
  }
}

// A rich-text match is shown by recolouring it in the command's own rich text; moving on
// restores it before the next is recoloured, and clearing restores the colours it had.
TEST(TextSearchRichTextEngine, HighlightsRecolourTheRichTextAndMovingOnRestoresIt) {
  TRichTextHighlighting highlighting;
  SearchFixture f(1, [](TppPage& page, Integer) {
    AddRichText(page, "{\\rtf1 abc and {\\cf1 abc}}", 0, 100, 20000);
  });
  f.UseRichTextEngine();
  auto* rich = dynamic_cast<TppDrawRichText*>(f.Viewer()->GetCurrentPage()->GetDrawCommand(0));
  ASSERT_NE(rich, nullptr);
  const auto first = ColoursAt(rich, 0), second = ColoursAt(rich, 8);
  const TppTextSearchRichTextHighlighter colours;
  const std::pair<TColor, TColor> lit{colours.RichTextColor, colours.RichBackgroundColor};
  ASSERT_TRUE(f.engine->Search("abc"));
  ASSERT_TRUE(f.engine->FirstOccurrence());
  f.engine->HighlightCurrentDrawCommand(f.Viewer()->GetCurrentPage());
  EXPECT_TRUE(f.engine->HighlightDrawCommands().empty()) << "the command shows the highlight itself";
  EXPECT_EQ(ColoursAt(rich, 0), lit);
  EXPECT_EQ(ColoursAt(rich, 8), second);
  EXPECT_EQ(f.engine->CurrentOccurrence()->SavedColor(), clWhite);

  ASSERT_TRUE(f.engine->NextOccurrence());
  EXPECT_EQ(ColoursAt(rich, 0), first) << "restored before the next match is shown";
  f.engine->HighlightCurrentDrawCommand(f.Viewer()->GetCurrentPage());
  EXPECT_EQ(ColoursAt(rich, 8), lit);
  f.engine->ClearHighlights();
  EXPECT_EQ(ColoursAt(rich, 0), first);
  EXPECT_EQ(ColoursAt(rich, 8), second);
  // Cleared again, or moved on after clearing, nothing is recoloured.
  f.engine->ClearHighlights();
  ASSERT_TRUE(f.engine->PriorOccurrence());
  EXPECT_EQ(ColoursAt(rich, 8), second);
}

TEST(TextSearchEngine, AWholeCachedReportIsSearchedToItsEndWithoutGenerating) {
  SearchFixture f(5, [](TppPage& page, Integer no) { AddText(page, no % 2 == 0 ? "cat" : "dog", 10000, 10000); });
  f.CacheAllPages();
  ASSERT_EQ(f.Publisher()->CachedPageCount(), 5);
  const int generatedBefore = f.generated;
  ASSERT_TRUE(f.engine->Search("cat"));
  EXPECT_EQ(f.generated, generatedBefore);
  EXPECT_TRUE(f.engine->AllPagesSearched());
  EXPECT_EQ(f.FoundPages(), (std::vector<Integer>{2, 4}));
  EXPECT_EQ(f.engine->GetFoundPage(), 2);
  EXPECT_EQ(f.engine->LastPageSearched(), 5);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 2);  // the viewer goes to the first page found

  // Navigation runs over both pages.
  EXPECT_TRUE(f.engine->FirstOccurrence());
  EXPECT_EQ(f.engine->GetCurrentPageNo(), 2);
  EXPECT_TRUE(f.engine->NextOccurrence());
  EXPECT_EQ(f.engine->GetCurrentPageNo(), 4);
  EXPECT_EQ(f.engine->ResetSearchIndex(1), 0);
  EXPECT_EQ(f.engine->GetCurrentOccurrenceNumber(), 2);
}

TEST(TextSearchEngine, AfterThreeCachedPagesWithoutAHitTheNextIsRequestedOffScreen) {
  SearchFixture f(6, [](TppPage& page, Integer no) { AddText(page, no >= 4 ? "cat" : "dog", 10000, 10000); });
  f.Viewer()->GotoPage(3);
  f.Viewer()->GotoPage(1);
  TestKit::ProcessMessages();
  ASSERT_EQ(f.Publisher()->CachedPageCount(), 3);

  TProgressListener listener;
  std::vector<Integer> shownDuringWalk;
  listener.OnProgress = [&] { shownDuringWalk.push_back(f.Viewer()->GetAbsolutePageNo()); };
  f.engine->AddEventNotify(&listener);
  ASSERT_TRUE(f.engine->Search("cat"));
  f.engine->RemoveEventNotify(&listener);

  EXPECT_EQ(f.engine->StartPage(), 4);
  EXPECT_EQ(f.FoundPages(), std::vector<Integer>{4});  // stops at the first page with a hit
  EXPECT_FALSE(f.engine->AllPagesSearched());
  ASSERT_FALSE(shownDuringWalk.empty());
  for (Integer shown : shownDuringWalk) EXPECT_EQ(shown, 1);
  EXPECT_EQ(f.engine->ReceivedPage()->AbsolutePageNo(), 4);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 4);
  // The viewer's device is back at the publisher, the engine's own is not.
  EXPECT_EQ(f.Viewer()->ScreenDevice()->Publisher(), f.Publisher());
  EXPECT_EQ(f.engine->OffScreenDevice()->Publisher(), nullptr);

  // Searching on takes the following pages as the user moves on; having walked to the end,
  // the off-screen device goes back to the viewer's page.
  EXPECT_EQ(f.engine->SearchRemainingPages("cat"), 6);
  EXPECT_EQ(f.FoundPages(), (std::vector<Integer>{4, 5, 6}));
  EXPECT_EQ(f.engine->OffScreenDevice()->GetAbsolutePageNo(), 4);
  EXPECT_EQ(f.engine->ReceivedPage()->AbsolutePageNo(), 4);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 4);
}

TEST(TextSearchEngine, SearchingOnStopsAtTheFirstHitAndStaysThere) {
  SearchFixture f(5, [](TppPage& page, Integer no) { AddText(page, no == 3 ? "cat" : "dog", 10000, 10000); });
  EXPECT_EQ(f.engine->SearchNextPage("cat"), 3);
  EXPECT_EQ(f.engine->OffScreenDevice()->GetAbsolutePageNo(), 3);
  EXPECT_EQ(f.engine->LastPageSearched(), 3);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 1);

  // A start past the end searches the last page, which the publisher delivers instead.
  f.engine->SetStartPage(9);
  EXPECT_FALSE(f.engine->Search("cat"));
  EXPECT_EQ(f.engine->LastPageSearched(), 5);
  EXPECT_TRUE(f.engine->AllPagesSearched());
}

// Records the pages the engine hears published.
class TPublishedPages : public TppTextSearchEngine {
  KOVAR_CLASS(TPublishedPages, TppTextSearchEngine)
 public:
  using TppTextSearchEngine::TppTextSearchEngine;
  void PagePublished(TppPage* aPage) override { Pages.push_back(aPage->AbsolutePageNo()); }
  std::vector<Integer> Pages;
};

TEST(TextSearchEngine, HearsThePagesItsPublisherCachesAndTheOnesItAsksFor) {
  SearchFixture f(6, [](TppPage& page, Integer no) { AddText(page, no == 5 ? "cat" : "dog", 10000, 10000); });
  auto* engine = new TPublishedPages(nullptr);
  f.engine.reset(engine);
  engine->SetTextSearchSettings(&f.settings);
  engine->SetViewer(f.Viewer());
  // The off-screen bitmap takes the viewer's size.
  EXPECT_EQ(engine->OffScreenDevice()->PageBitmap()->Width(), f.Viewer()->Width());
  EXPECT_EQ(engine->OffScreenDevice()->PageBitmap()->Height(), f.Viewer()->Height());

  f.Viewer()->GotoPage(3);  // the producer makes pages 1 to 3 again
  EXPECT_EQ(engine->Pages, (std::vector<Integer>{1, 2, 3}));

  // Pages made on the way to the one asked for do not count as received; the page kept is
  // the device's copy, not the producer's page, which is gone by now.
  f.Publisher()->SetCachePages(false);
  engine->RequestPage(5);
  ASSERT_NE(engine->ReceivedPage(), nullptr);
  EXPECT_EQ(engine->ReceivedPage(), engine->OffScreenDevice()->GetCurrentPage());
  EXPECT_EQ(engine->ReceivedPage()->AbsolutePageNo(), 5);
  EXPECT_EQ(engine->ReceivedPage()->GetDrawCommand(0)->ClassType(), TppDrawText::StaticClass());
  EXPECT_EQ(engine->Pages, (std::vector<Integer>{1, 2, 3}));  // nothing heard while not caching
  engine->RequestPage(9);  // past the end: the publisher delivers the last page
  ASSERT_NE(engine->ReceivedPage(), nullptr);
  EXPECT_EQ(engine->ReceivedPage()->AbsolutePageNo(), 6);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 3);

  // Detached from the viewer, the engine hears its publisher no more.
  f.Publisher()->SetCachePages(true);
  engine->SetViewer(nullptr);
  f.Viewer()->GotoPage(4);
  EXPECT_EQ(engine->Pages, (std::vector<Integer>{1, 2, 3}));
}

TEST(TextSearchEngine, AReportFreedUnderTheViewerTakesThePublisherAlong) {
  EnsureGuiApplication();
  TppViewer viewer(nullptr);
  auto* report = new TFixtureReport(nullptr);
  viewer.SetReport(report);
  TppTextSearchEngine engine;
  engine.SetViewer(&viewer);
  ASSERT_EQ(engine.Publisher(), report->Publisher());
  delete report;
  EXPECT_EQ(engine.Publisher(), nullptr);
  // Nothing is attached to a freed publisher, and the search says why it cannot run.
  engine.SetViewerActive(false);
  engine.SetViewerActive(true);
  EXPECT_EQ(RaisedMessage<ESearchEngineError>([&] { engine.Search("cat"); }),
            "TppTextSearchEngine.Search: The publisher is nil because the off screen device has been deactivated.");
}

TEST(TextSearchEngine, TheViewersPageIsSearchedFromItsCopy) {
  SearchFixture f(3, [](TppPage& page, Integer no) { AddText(page, no == 2 ? "cat" : "dog", 10000, 10000); });
  f.Publisher()->SetCachePages(false);
  f.Publisher()->FreeCache();
  f.Viewer()->GotoPage(2);
  TestKit::ProcessMessages();
  ASSERT_EQ(f.Viewer()->GetAbsolutePageNo(), 2);
  f.engine->SetStartPage(2);
  const int requestsBefore = f.harness->Report.Requests;
  ASSERT_TRUE(f.engine->Search("cat"));
  EXPECT_EQ(f.harness->Report.Requests, requestsBefore);
  EXPECT_EQ(f.FoundPages(), std::vector<Integer>{2});
}

TEST(TextSearchEngine, CancelStopsAfterTheCurrentPageAndLeavesNoHighlights) {
  SearchFixture f(6, [](TppPage& page, Integer no) { AddText(page, no == 6 ? "cat" : "dog", 10000, 10000); });
  f.Publisher()->SetCachePages(false);
  TProgressListener listener;
  int pagesSearched = 0;
  f.engine->AddEventNotify(&listener);
  // No progress event comes from a page without a hit: cancel from the generation of page 3.
  f.insideGeneration = [&](Integer no) {
    ++pagesSearched;
    if (no == 3) f.engine->CancelSearch();
  };
  EXPECT_FALSE(f.engine->Search("cat"));
  f.engine->RemoveEventNotify(&listener);
  EXPECT_TRUE(f.engine->Cancelled());
  EXPECT_EQ(f.engine->GetFoundPage(), 1);
  EXPECT_EQ(f.engine->GetOccurrenceCount(), 0);
  EXPECT_TRUE(f.engine->HighlightDrawCommands().empty());
  EXPECT_LE(f.engine->LastPageSearched(), 3);
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 1);
}

TEST(TextSearchEngine, HighlightsTheCurrentOrEveryOccurrenceOnThePageShown) {
  SearchFixture f(1, [](TppPage& page, Integer) {
    AddText(page, "cat and cat", 10000, 10000);
    AddText(page, "one cat", 10000, 20000);
  });
  TppPage* shown = f.Viewer()->GetCurrentPage();
  const int commands = shown->DrawCommandCount();
  ASSERT_TRUE(f.engine->Search("cat"));
  ASSERT_TRUE(f.engine->FirstOccurrence());
  f.engine->HighlightCurrentDrawCommand(shown);
  ASSERT_EQ(f.engine->HighlightDrawCommands().size(), 1u);
  EXPECT_EQ(f.engine->SingleHighlight()->Page(), shown);
  EXPECT_EQ(shown->DrawCommandCount(), commands + 1);
  f.engine->ClearHighlights();
  EXPECT_EQ(shown->DrawCommandCount(), commands);

  f.settings.SetShowAll(true);
  f.engine->HighlightCurrentDrawCommand(shown);
  EXPECT_EQ(f.engine->HighlightDrawCommands().size(), 3u);
  EXPECT_EQ(shown->DrawCommandCount(), commands + 3);
  EXPECT_EQ(f.engine->GetCurrentOccurrenceNumber(), 1);  // the first occurrence is current again

  // A page change frees the highlights with the page's commands; the engine lets them go.
  shown->Clear();
  EXPECT_TRUE(f.engine->HighlightDrawCommands().empty());

  EXPECT_EQ(RaisedMessage<ESearchHighlightError>([&] { f.engine->HighlightCurrentDrawCommand(nullptr); }),
            "TppSearchPreview.HighlightCurrentDrawCommand: Must have a non nil page object to search within");
}

TEST(TextSearchEngine, ASearchDuringAGenerationWaitsForItAndEntersTheProducerOnce) {
  int depth = 0;
  int deepest = 0;
  SearchFixture* fixture = nullptr;
  bool answered = true;
  SearchFixture f(4, [&](TppPage& page, Integer no) {
    AddText(page, no == 3 ? "cat" : "dog", 10000, 10000);
  });
  fixture = &f;
  f.Publisher()->SetCachePages(true);
  f.insideGeneration = [&](Integer no) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (no == 3 && fixture->harness->Report.Generating()) {
      answered = fixture->engine->Search("cat");
      EXPECT_TRUE(fixture->engine->SearchWaiting());
    }
    --depth;
  };
  bool completed = false;
  f.engine->OnSearchComplete = [&](bool found) { completed = found; };
  f.Viewer()->GotoPage(4);  // the viewer's own request makes pages 2 to 4
  TestKit::ProcessMessages();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(f.engine->SearchWaiting());
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(f.FoundPages(), std::vector<Integer>{3});
}

TEST(TextSearchEngine, RefusesToSearchWithoutAViewerOrAPublisher) {
  EnsureGuiApplication();
  TppTextSearchEngine engine;
  EXPECT_EQ(RaisedMessage<ESearchEngineError>([&] { engine.Search("cat"); }),
            "TppTextSearchCustomEngine.Search: Must assign a non-nil viewer from the device in order to search.");
  EXPECT_EQ(RaisedMessage<ESearchEngineError>([&] { engine.SearchPage(nullptr, "cat"); }),
            "TppSearchEngine.Search: Must pass a non-nil page object from page cache.");
  TppViewer viewer(nullptr);
  EXPECT_EQ(RaisedMessage<ESearchEngineError>([&] { engine.SetViewer(&viewer); }),
            "TppTextSearchCustomEngine.SetViewer: Publisher cannot be nil");
  EXPECT_EQ(engine.Viewer(), nullptr);
}

TEST(TextSearchEngineRegistry, FindsEnginesByTheirExactName) {
  TppTextSearchEngineRegistry::Register<TppTextSearchEngine>();
  TppTextSearchEngineRegistry::Register<TppTextSearchEngine>();
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Standard Search"), TppTextSearchEngine::StaticClass());
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("standard search"), nullptr);
  TppTextSearchEngineRegistry::UnRegister(TppTextSearchEngine::StaticClass());
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Standard Search"), nullptr);
  EXPECT_EQ(RaisedMessage<ESearchError>([] { TppTextSearchEngineRegistry::Register(nullptr, "x", nullptr); }),
            "TppTextSearchEngineRegistry.Register: Cannot register a nil class");
}

}  // namespace

namespace {

TEST(TextSearchEngine, AnExhaustiveSearchMakesTheWholeReportAndSearchesItAll) {
  SearchFixture f(6, [](TppPage& page, Integer no) { AddText(page, no % 2 == 0 ? "cat" : "dog", 10000, 10000); });
  f.Viewer()->GotoPage(3);
  f.Viewer()->GotoPage(1);
  TestKit::ProcessMessages();
  ASSERT_EQ(f.Publisher()->CachedPageCount(), 3);
  f.engine->SetExhaustiveSearch(true);
  ASSERT_TRUE(f.engine->Search("cat"));
  EXPECT_EQ(f.Publisher()->CachedPageCount(), 6);
  EXPECT_TRUE(f.engine->AllPagesSearched());
  EXPECT_EQ(f.FoundPages(), (std::vector<Integer>{2, 4, 6}));
  EXPECT_EQ(f.Viewer()->GetAbsolutePageNo(), 2);
}

}  // namespace
