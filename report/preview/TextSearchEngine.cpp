/*
 * Searches report pages for text and turns the matches into highlight draw commands. Search waits
 * for an idle producer, then walks cached pages and, where they do not settle it, requested ones.
 * Each page goes through SearchPage, which the standard engine overrides to record matches in a
 * page list. Navigation moves within that list, and HighlightCurrentDrawCommand draws the current
 * match or the whole page's. The walks share the suspend count and the cancelled flag, which a
 * message handled between two pages can set. SetViewer has to come before Search.
 */
#include "report/preview/TextSearchEngine.h"

#include <algorithm>
#include <chrono>

#include "platform/gui/Application.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Producer.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/preview/TextSearchHighlighters.h"
#include "report/preview/TextSearchToolbox.h"
#include "report/preview/Viewer.h"

namespace {

// Keeps the off-screen device at the publisher for the length of a scope; the pairs nest.
class TSuspendViewer {
 public:
  explicit TSuspendViewer(TppTextSearchCustomEngine* aEngine) : engine_(aEngine) { engine_->SetViewerActive(false); }
  ~TSuspendViewer() { engine_->SetViewerActive(true); }
  TSuspendViewer(const TSuspendViewer&) = delete;
  TSuspendViewer& operator=(const TSuspendViewer&) = delete;

 private:
  TppTextSearchCustomEngine* engine_;
};

}  // namespace

// ---- TppTextSearchCustomEngine ----

TppTextSearchCustomEngine::TppTextSearchCustomEngine(TComponent* aOwner) : TppCommunicator(aOwner) {
  for (Integer id : {ppEvent::ScreenDeviceBeforePageDraw, ppEvent::ScreenDeviceAfterPageDraw,
                     ppEvent::DevicePageReceived, ppEvent::PublisherPagePublished})
    EventNotifies().Include(id);
  offScreenDevice_ = new TppScreenDevice(nullptr);
  // This subscription is how RequestPage gets its page: the device's DevicePageReceived event
  // arrives in EventNotify.
  offScreenDevice_->AddEventNotify(this);
}

TppTextSearchCustomEngine::~TppTextSearchCustomEngine() {
  // Set first, because Notify leaves the members alone from here on, so removal notices raised by
  // the teardown below cannot change them midway.
  destroying_ = true;
  StopWaiting();
  ClearHighlights();
  if (offScreenDevice_) {
    offScreenDevice_->SetPublisher(nullptr);
    // The member is cleared before the delete, so code reached from the device's destructor does
    // not find it here.
    TppScreenDevice* device = offScreenDevice_;
    offScreenDevice_ = nullptr;
    delete device;
  }
}

void TppTextSearchCustomEngine::StopWaiting() {
  if (waitingOn_) {
    // The queued callback captures this engine. It has to be withdrawn before the engine goes or
    // another search is queued, or it would run on a dead object or for an outdated text.
    waitingOn_->WithdrawWhenIdle(waitingId_);
    RemoveNotify(waitingOn_);
  }
  waitingOn_ = nullptr;
  waitingId_ = 0;
}

void TppTextSearchCustomEngine::ProcessPendingMessages() {
  // Often enough for the cancel button, seldom enough not to cost more than the search.
  const auto now = std::chrono::steady_clock::now();
  // After messages were handled at 0 ms, a call at 15 ms returns at once and one at 20 ms handles
  // them again.
  if (now - lastMessages_ < std::chrono::milliseconds(20)) return;
  lastMessages_ = now;
  // A handler run from here can reach CancelSearch, which is why the walks test cancelled_ on each
  // turn.
  if (Application) Application->ProcessMessages();
}

void TppTextSearchCustomEngine::SetViewer(TppViewer* aViewer) {
  if (viewer_) {
    StopWaiting();
    RemoveNotify(viewer_->Communicator());
  }
  // The old links are dropped before the new viewer is checked, so the error for a missing
  // publisher leaves the engine with no viewer instead of the former one.
  viewer_ = nullptr;
  ReplaceSubscribedLink(publisher_, static_cast<TppPublisher*>(nullptr));
  if (!aViewer) return;
  TppPublisher* publisher = aViewer->ScreenDevice() ? aViewer->ScreenDevice()->Publisher() : nullptr;
  if (!publisher) throw ESearchEngineError("TppTextSearchCustomEngine.SetViewer: Publisher cannot be nil");
  viewer_ = aViewer;
  AddNotify(viewer_->Communicator());
  // Linked as well as subscribed: a report freed under the viewer takes its publisher along.
  ReplaceSubscribedLink(publisher_, publisher);
  // The off-screen device stays without a publisher until SetViewerActive puts it in the viewer's
  // place.
  if (offScreenDevice_) offScreenDevice_->SetPublisher(nullptr);
  SizeOffScreenBitmap();
}

void TppTextSearchCustomEngine::SizeOffScreenBitmap() {
  if (viewer_ && offScreenDevice_ && offScreenDevice_->PageBitmap())
    offScreenDevice_->PageBitmap()->SetSize(viewer_->Width(), viewer_->Height());
}

void TppTextSearchCustomEngine::SetTextSearchSettings(TppTextSearchSettings* aSettings) {
  // The settings are watched through their WalkieTalkie; Notify clears settings_ when that goes.
  // The old one has to be unsubscribed while settings_ still points to it.
  if (settings_) RemoveNotify(settings_->WalkieTalkie());
  settings_ = aSettings;
  if (settings_) AddNotify(settings_->WalkieTalkie());
}

// Without settings all three options read as false: letter case is ignored, parts of words match,
// and one match is highlighted at a time.
bool TppTextSearchCustomEngine::GetCaseSensitive() const { return settings_ && settings_->CaseSensitive(); }
bool TppTextSearchCustomEngine::GetShowAll() const { return settings_ && settings_->ShowAll(); }
bool TppTextSearchCustomEngine::GetWholeWord() const { return settings_ && settings_->WholeWord(); }

void TppTextSearchCustomEngine::SetViewerActive(bool aActive) {
  // The count starts at 1, which means the viewer is live. Two nested suspends take it to 0 and
  // -1, and their releases to 0 and 1, so the viewer's device comes back with the outermost
  // release. The count moves even when nothing can be swapped below, which keeps the pairs
  // balanced if the viewer goes away inside a scope.
  suspend_ += aActive ? 1 : -1;
  if (!viewer_ || !viewer_->ScreenDevice() || !publisher_ || !offScreenDevice_) return;
  // Only the viewer's device and the engine's own change places; other screens stay attached.
  TppScreenDevice* shown = viewer_->ScreenDevice();
  if (suspend_ > 0) {
    offScreenDevice_->SetPublisher(nullptr);
    shown->SetPublisher(publisher_);
  } else {
    shown->SetPublisher(nullptr);
    offScreenDevice_->SetPublisher(publisher_);
    AssignCanvasScale();
  }
}

void TppTextSearchCustomEngine::AssignCanvasScale() {
  // The viewer's device supplies canvas and scale even while the off-screen one is attached, so
  // measurements and highlights fit what the viewer shows. The off-screen device serves only when
  // there is no viewer.
  TppScreenDevice* device = viewer_ ? viewer_->ScreenDevice() : offScreenDevice_;
  canvas_ = device ? device->Canvas() : nullptr;
  if (!canvas_) throw ESearchEngineError("TppTextSearchCustomEngine.AssignCanvasScale: Must have a non nil canvas.");
  scaleY_ = device->ScaleY();
  scaleX_ = device->ScaleX();
}

void TppTextSearchCustomEngine::RequestPage(Integer aPageNo) {
  TSuspendViewer suspended(this);
  // EventNotify fills this in while RequestPages runs. Clearing it first keeps a request that
  // delivers nothing from handing back the page of an earlier one.
  receivedPage_ = nullptr;
  offScreenDevice_->SetPageSetting(psSinglePage);
  offScreenDevice_->PageRequest()->SetPageRequested(aPageNo);
  offScreenDevice_->RequestPages();
  // The producer reuses (or frees) the page it sent; the device's copy of it lives on.
  if (receivedPage_ && offScreenDevice_) receivedPage_ = offScreenDevice_->GetCurrentPage();
}

bool TppTextSearchCustomEngine::Search(const String& aText) {
  // Cleared here and not in Reset, because CancelSearch calls Reset and a walk that is still
  // unwinding must go on seeing the flag.
  cancelled_ = false;
  if (!viewer_)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.Search: Must assign a non-nil viewer from the device in order to search.");
  if (!offScreenDevice_)
    throw ESearchEngineError("TppTextSearchCustomEngine.Notify: Do not attempt to free the embedded OffScreenDevice.");
  // At most one search waits: a new one replaces the one still queued, even if it can run at once.
  StopWaiting();
  SizeOffScreenBitmap();
  TppProducer* producer = viewer_->GetReport();
  if (producer && producer->Generating()) {
    // Entering the producer now would run its generation twice: wait for it to return.
    waitingOn_ = producer;
    // Subscribed so that Notify can forget the producer if it is freed before it becomes idle.
    AddNotify(producer);
    waitingId_ = producer->RunWhenIdle([this, aText] {
      // The wait is over once the callback runs, so its fields are cleared before the search
      // starts; StopWaiting then has nothing left to withdraw.
      RemoveNotify(waitingOn_);
      waitingOn_ = nullptr;
      waitingId_ = 0;
      const bool found = RunSearch(aText);
      if (OnSearchComplete) OnSearchComplete(found);
    });
    return false;
  }
  const bool found = RunSearch(aText);
  if (OnSearchComplete) OnSearchComplete(found);
  return found;
}

bool TppTextSearchCustomEngine::RunSearch(const String&) {
  if (!viewer_)
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.Search: Must assign a non-nil viewer from the device in order to search.");
  // The base only takes canvas and scale. Its true says nothing about matches; a descendant's
  // override gives the real answer.
  AssignCanvasScale();
  return true;
}

bool TppTextSearchCustomEngine::SearchPage(TppPage* aPage, const String&) {
  AssignCanvasScale();
  // Keeps the highest number reached: searching page 3 after page 7 leaves 7.
  lastPageSearched_ = std::max(lastPageSearched_, aPage->AbsolutePageNo());
  return true;
}

bool TppTextSearchCustomEngine::SearchPages() {
  TSuspendViewer suspended(this);
  TppPublisher* publisher = offScreenDevice_->Publisher();
  if (!publisher)
    throw ESearchEngineError(
        "TppTextSearchEngine.Search: The publisher is nil because the off screen device has been deactivated.");
  // The cache is worth walking only if it reaches the start page. With 5 cached pages and start
  // page 2, pages 2 to 5 are searched there first; with start page 8 the requests begin at once.
  if (publisher->CachePages() && publisher->CachedPageCount() >= startPage_) {
    const Integer cached = publisher->CachedPageCount();
    // An exhaustive search needs a cache that ends with the report's last page; if it does not,
    // the whole report is generated first. Reset drops the earlier results and, in the standard
    // engine, the search text too, so the text is carried across the call.
    if (exhaustiveSearch_ && !publisher->GetCachedPage(cached - 1)->LastPage()) {
      const String text = searchText_;
      Reset();
      searchText_ = text;
      GenerateAllPages();
    }
    foundPage_ = SearchCachedPages(publisher);
    // Goes past the cache only if the last page was not reached and nothing matched. With 5 cached
    // pages the requests go on from page 6.
    if (!allPagesSearched_ && foundPage_ == -1 && !cancelled_) {
      startPage_ = publisher->CachedPageCount() + 1;
      foundPage_ = SearchRequestedPages();
    }
  } else {
    foundPage_ = SearchRequestedPages();
  }
  if (cancelled_) {
    // After a cancel the found page becomes the one the viewer shows, so it does not name a page
    // from the abandoned walk.
    foundPage_ = viewer_ ? viewer_->GetAbsolutePageNo() : -1;
    return false;
  }
  return foundPage_ != -1;
}

Integer TppTextSearchCustomEngine::SearchCachedPages(TppPublisher* aPublisher) {
  const Integer count = aPublisher->CachedPageCount();
  const bool complete = count > 0 && aPublisher->GetCachedPage(count - 1)->LastPage();
  Integer found = -1;
  bool lastSearched = false;
  // A complete cache is searched to its end so that later matches are recorded as well, while a
  // partial one is left at its first hit. If page 4 of 10 matches in a complete cache, pages 5 to
  // 10 are still searched and found stays 4. Page numbers start at 1, cache indexes at 0.
  for (Integer i = std::max<Integer>(startPage_, 1);
       i <= count && !lastSearched && !cancelled_ && (complete || found == -1); ++i) {
    TppPage* page = aPublisher->GetCachedPage(i - 1);
    if (SearchPage(page, searchText_) && found == -1) found = page->AbsolutePageNo();
    lastSearched = page->LastPage();
    ProcessPendingMessages();
  }
  // Needed besides the standard SearchPage, which leaves the flag untouched for a page that is
  // already listed.
  if (complete && !cancelled_) allPagesSearched_ = true;
  return found;
}

Integer TppTextSearchCustomEngine::SearchRequestedPages() {
  // With no page on show the walk does not start, and the answer is the same as for no match.
  if (!viewer_ || viewer_->GetAbsolutePageNo() <= 0) return -1;
  Integer found = -1;
  bool lastSearched = false;
  // The page count is not known here, so i has no upper limit. The walk ends with the page marked
  // as last, a cancel, or the first hit unless the search is exhaustive.
  for (Integer i = startPage_; !lastSearched && !cancelled_ && (found == -1 || exhaustiveSearch_); ++i) {
    TppPage* page = nullptr;
    // The page on show is searched as it stands, which spares a request for it.
    if (i == viewer_->GetAbsolutePageNo()) {
      page = viewer_->GetCurrentPage();
    } else {
      RequestPage(i);
      page = receivedPage_;
    }
    if (!page) throw ESearchEngineError("TppTextSearchCustomEngine.SearchRequestedPages: Requested page is nil.");
    if (SearchPage(page, searchText_) && found == -1) found = page->AbsolutePageNo();
    lastSearched = page->LastPage();
    ProcessPendingMessages();
  }
  return found;
}

void TppTextSearchCustomEngine::GenerateAllPages() {
  // The search runs only while the producer is idle (see Search), so this request never
  // enters a generation that is running.
  TSuspendViewer suspended(this);
  // Nothing has to restore this setting, since RequestPage sets psSinglePage itself before each
  // request.
  offScreenDevice_->SetPageSetting(psAll);
  offScreenDevice_->RequestPages();
}

Integer TppTextSearchCustomEngine::NavigateForward(const String& aText, bool aStopAtFirst) {
  if (!viewer_)
    throw ESearchEngineError("TppTextSearchCustomEngine.NavigateForward: Cannot request pages when the viewer is nil.");
  const Integer start = viewer_->GetAbsolutePageNo();
  TSuspendViewer suspended(this);
  TppPage* page = viewer_->GetCurrentPage();
  Integer hit = 0;
  bool stop = false;
  bool walked = false;
  // The page on show is the starting point and is not searched. hit keeps the latest match: from
  // page 2 of 8, with matches on 4 and 6, the answer is 4 when stopping at the first and 6
  // otherwise. 0 means no match, and a cancel answers with the starting page.
  while (page && !page->LastPage() && !stop && !cancelled_) {
    RequestPage(page->AbsolutePageNo() + 1);
    page = receivedPage_;
    if (!page) break;
    walked = true;
    if (SearchPage(page, aText)) {
      hit = page->AbsolutePageNo();
      stop = aStopAtFirst;
    }
    ProcessPendingMessages();
  }
  // Through to the end: the off-screen device goes back to the page the viewer shows.
  if (walked && page && page->LastPage() && !stop && !cancelled_) RequestPage(start);
  return cancelled_ ? start : hit;
}

void TppTextSearchCustomEngine::CancelSearch() {
  // Set before anything can throw, so a walk further up the call stack stops at its next test even
  // when the publisher is missing.
  cancelled_ = true;
  StopWaiting();
  if (!publisher_)
    throw ESearchEngineError("TppTextSearchCustomEngine.CancelSearch: Publisher is nil and cannot cancel the search cleanly.");
  {
    // When the cancel comes from a message handled during a walk, this pair nests inside the
    // walk's own, and the viewer's device returns only when the walk ends.
    TSuspendViewer suspended(this);
    publisher_->CancelJob();
  }
  Reset();
}

void TppTextSearchCustomEngine::Reset() {
  // SearchPage and the highlight calls fetch the canvas again through AssignCanvasScale, so a walk
  // can go on after a reset.
  canvas_ = nullptr;
  scaleX_ = scaleY_ = 1.0;
  lastPageSearched_ = 0;
  ClearHighlights();
}

void TppTextSearchCustomEngine::ClearHighlights() {
  std::vector<TppDrawCommand*> gone;
  // The list is emptied before anything is freed. Notify erases from highlights_ when a highlight
  // is removed, which would otherwise change the list under this loop.
  gone.swap(highlights_);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    RemoveNotify(*it);
    (*it)->SetPage(nullptr);
    delete *it;
  }
}

void TppTextSearchCustomEngine::HighlightCurrentDrawCommand(TppPage*) { AssignCanvasScale(); }

TppDrawCommand* TppTextSearchCustomEngine::CreateHighlightDrawCommand(TppDrawCommand* aDrawCommand,
                                                                     TppTextSearchOccurrence* aOccurrence) {
  using Registry = TppTextSearchDrawCommandHighlightRegistry;
  if (!Registry::IsRegistered(aDrawCommand->ClassType()))
    throw ESearchEngineError(
        "TppTextSearchCustomEngine.CreateHighlightDrawCommand: Highlighter class not registered for draw ommand "
        "class " +
        aDrawCommand->ClassName() + ".");
  // The highlighter belongs to the registry and is not freed here. Its options are set afresh for
  // each match, as the settings and the scale may have changed since the last one.
  TppTextSearchDrawCommandHighlighter* highlighter = Registry::GetHighlighterForDrawCommand(aDrawCommand);
  highlighter->CaseSensitive = GetCaseSensitive();
  highlighter->WholeWord = GetWholeWord();
  highlighter->ScaleX = scaleX_;
  highlighter->ScaleY = scaleY_;
  BeforeCreateHighlight(highlighter, aOccurrence, aDrawCommand);
  TppDrawCommand* highlight = nullptr;
  try {
    highlight = highlighter->CreateHighlight(aDrawCommand, aOccurrence, canvas_, searchText_);
  } catch (const ESearchHighlightError& e) {
    // The highlighter's error becomes the engine's own type, with the draw command's class put in
    // front of the original message.
    throw ESearchEngineError("TppTextSearchCustomEngine.CreateHighlightDrawCommand: Could not create highlight draw "
                             "command for " +
                             aDrawCommand->ClassName() + ".\r\n" + e.Message());
  }
  // A highlighter may answer null. Nothing is listed then, and the default AfterCreateHighlight
  // has the original command redrawn instead. A real highlight is subscribed to, so that Notify
  // drops the pointer if it is freed elsewhere.
  if (highlight) {
    AddNotify(highlight);
    highlights_.push_back(highlight);
  }
  AfterCreateHighlight(highlighter, aDrawCommand, highlight);
  return highlight;
}

void TppTextSearchCustomEngine::AfterCreateHighlight(TppTextSearchDrawCommandHighlighter*, TppDrawCommand* aDrawCommand,
                                                     TppDrawCommand* aHighlight) {
  if (aHighlight) return;
  TppScreenDevice* device = viewer_ ? viewer_->ScreenDevice() : offScreenDevice_;
  if (device) device->RedrawDrawCommand(aDrawCommand);
}

void TppTextSearchCustomEngine::DrawHighlights(TppPage* aPage) {
  TppScreenDevice* device = viewer_ ? viewer_->ScreenDevice() : offScreenDevice_;
  // The copy keeps the iteration valid if a hook changes the list, but it does not keep a deleted
  // highlight alive.
  for (TppDrawCommand* highlight : std::vector<TppDrawCommand*>(highlights_)) {
    BeforeDrawHighlight(highlight);
    // Ties the highlight to the page; ClearHighlights undoes this before it frees the highlight.
    highlight->SetPage(aPage);
    if (device && device->Canvas()) {
      device->CalcDrawRect(highlight);
      device->Draw(highlight);
    }
  }
  if (viewer_) viewer_->RepaintPage();
}

void TppTextSearchCustomEngine::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  // Only removals matter here. The branches below forget a pointer to the object that is going and
  // free nothing themselves.
  if (aOperation != ppopRemove || destroying_) return;
  if (aCommunicator == offScreenDevice_) {
    offScreenDevice_ = nullptr;
    receivedPage_ = nullptr;
  } else if (viewer_ && aCommunicator == viewer_->Communicator()) {
    // The waiting search and the publisher link were both set up for this viewer, so they end with
    // it.
    StopWaiting();
    viewer_ = nullptr;
    ReplaceSubscribedLink(publisher_, static_cast<TppPublisher*>(nullptr));
  } else if (publisher_ && aCommunicator == publisher_) {
    publisher_ = nullptr;
  } else if (aCommunicator == waitingOn_) {
    // The producer is going away, so it is not asked to withdraw the callback; the wait is simply
    // forgotten.
    waitingOn_ = nullptr;
    waitingId_ = 0;
  } else if (settings_ && dynamic_cast<TppTextSearchWalkieTalkie*>(aCommunicator) &&
             static_cast<TppTextSearchWalkieTalkie*>(aCommunicator)->Settings() == settings_) {
    settings_ = nullptr;
  } else {
    // What is left may be a highlight; for anything not in the list the erase does nothing.
    std::erase(highlights_, aCommunicator);
  }
}

void TppTextSearchCustomEngine::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  if (aEventID != ppEvent::DevicePageReceived && aEventID != ppEvent::PublisherPagePublished) return;
  TObject* object = nullptr;
  // The first parameter carries the page. An event without parameters, or with some other object
  // there, is ignored below.
  if (aParams) aParams->ReadParamValue(0, &object);
  auto* page = dynamic_cast<TppPage*>(object);
  if (!page) return;
  if (aEventID == ppEvent::DevicePageReceived) {
    // Pages made on the way to the one asked for reach the device too; only that one counts.
    if (offScreenDevice_ && aSender == offScreenDevice_ && offScreenDevice_->PageIsRequested() &&
        !offScreenDevice_->SkipPage())
      receivedPage_ = page;
  } else if (publisher_ && aSender == publisher_ && publisher_->CachePages()) {
    PagePublished(page);
  }
}

// ---- TppTextSearchEngine ----

TppTextSearchEngine::TppTextSearchEngine(TComponent* aOwner)
    : TppTextSearchCustomEngine(aOwner), pageList_(std::make_unique<TppTextSearchPageList>()) {
  // Has to happen before the first search, because BuildPageOccurrences skips draw commands whose
  // class has no highlighter.
  TppTextSearchDrawCommandHighlightRegistry::RegisterStandardHighlighters();
}

TppTextSearchEngine::~TppTextSearchEngine() = default;

void TppTextSearchEngine::SendProgress() { SendEventNotify(this, ppEvent::TextSearchProgress, nullptr); }

bool TppTextSearchEngine::RunSearch(const String& aText) {
  bool found = false;
  {
    TSuspendViewer suspended(this);
    TppTextSearchCustomEngine::RunSearch(aText);
    searchText_ = aText;
    // Pages listed for the old text have to go first, or SearchPage would take them as matches for
    // the new one.
    pageList_->Reset();
    currentOccurrence_ = nullptr;
    found = SearchPages();
  }
  // Outside the scope above, so the outermost release has put the viewer's device back at the
  // publisher before the page is asked for.
  if (found && viewer_ && viewer_->GetAbsolutePageNo() != foundPage_) viewer_->GotoPage(foundPage_);
  return found;
}

bool TppTextSearchEngine::SearchPage(TppPage* aPage, const String& aText) {
  if (!aPage) throw ESearchEngineError("TppSearchEngine.Search: Must pass a non-nil page object from page cache.");
  searchText_ = aText;
  TppTextSearchCustomEngine::SearchPage(aPage, aText);
  // A listed page counts as found without a second scan, which keeps its matches from being added
  // twice.
  if (pageList_->IndexOfPage(aPage->AbsolutePageNo()) >= 0) return true;
  allPagesSearched_ = aPage->LastPage();
  TppTextSearchPage* found = BuildPageOccurrences(aPage, aText);
  // Null stands for no match, a cancel or an engine error alike. The page stays out of the list,
  // so a later call scans it again.
  if (!found) return false;
  pageList_->Add(found);
  SendProgress();
  return true;
}

TppTextSearchPage* TppTextSearchEngine::BuildPageOccurrences(TppPage* aPage, const String& aText) {
  std::vector<TppTextSearchOccurrence*> work;
  auto freeWork = [&work] {
    for (TppTextSearchOccurrence* o : work) delete o;
    work.clear();
  };
  TppTextSearchPage* searchPage = nullptr;
  try {
    for (int i = 0; i < aPage->DrawCommandCount() && !cancelled_; ++i) {
      TppDrawCommand* command = aPage->GetDrawCommand(i);
      if (!TppTextSearchDrawCommandHighlightRegistry::IsRegistered(command->ClassType())) continue;
      BuildSearchOccurrenceList(command, i, work, aText);
      if (!work.empty()) {
        if (!searchPage) {
          // Made at the first match only, so a page without any gives null.
          searchPage = new TppTextSearchPage;
          SendProgress();
        }
        size_t moved = 0;
        while (moved < work.size() && !cancelled_) {
          searchPage->AddOccurrence(work[moved]);
          // The search page owns the occurrence now. The emptied slot makes freeWork delete only
          // what a cancel left behind.
          work[moved++] = nullptr;
          SendProgress();
        }
      }
      freeWork();
    }
  } catch (const ESearchEngineError&) {
    // The page counts as holding nothing.
    freeWork();
    delete searchPage;
    return nullptr;
  } catch (...) {
    freeWork();
    delete searchPage;
    throw;
  }
  // A cancelled scan may have covered only part of the page, so its matches are dropped instead of
  // being listed as complete.
  if (cancelled_) {
    delete searchPage;
    return nullptr;
  }
  if (searchPage) {
    searchPage->PageNo = aPage->AbsolutePageNo();
    // Matches arrive in draw command order, so they are sorted before the page is handed over for
    // navigation.
    searchPage->SortOccurrences();
  }
  return searchPage;
}

void TppTextSearchEngine::BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aIndex,
                                                    std::vector<TppTextSearchOccurrence*>& aList, const String& aText) {
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  if (!text)
    throw ESearchEngineError("TppDrawTextSearchEngine.BuildSearchOccurrenceList: The draw command is a " +
                             aDrawCommand->ClassName() + " not a TppDrawText.");
  if (text->IsMemo()) {
    // Only lines below the first need the pitch, and measuring costs more than matching.
    lineHeight_ = TppTextSearchToolboxRegistry::GetToolbox().CalculateLineHeight(text, canvas_, scaleY_);
    for (Integer line = 0; line < text->WrappedText()->Count() && !cancelled_; ++line)
      BuildLineOccurrences(text, aIndex, aList, line + 1, aText, text->WrappedText()->Strings(line));
  } else {
    BuildLineOccurrences(text, aIndex, aList, 1, aText, text->Text());
  }
}

void TppTextSearchEngine::BuildLineOccurrences(TppDrawText* aDrawText, Integer aIndex,
                                               std::vector<TppTextSearchOccurrence*>& aList, Integer aLineNo,
                                               const String& aText, const String& aLine) {
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  const bool caseSensitive = GetCaseSensitive();
  const bool wholeWord = GetWholeWord();
  Integer position = 0;
  toolbox.FindText(aLine, aText, caseSensitive, wholeWord, position);
  for (Integer k = 1; position > 0 && !cancelled_; ++k) {
    auto* occurrence = new TppTextSearchOccurrence;
    occurrence->DrawCommandIndex = aIndex;
    occurrence->OccurrenceNo = k;
    occurrence->LineNo = aLineNo;
    occurrence->Top = aDrawText->Top() + (aLineNo - 1) * lineHeight_;
    // A rising number and not a measured place: two matches in a text at Left 500 get 501 and 502,
    // which keeps them apart and in reading order.
    occurrence->Left = aDrawText->Left() + k;
    aList.push_back(occurrence);
    // The next look starts behind the whole match, so matches do not overlap: after a two-letter
    // match at position 1 it starts at 3.
    toolbox.FindText(aLine, aText, caseSensitive, wholeWord, position, position + static_cast<Integer>(aText.size()));
  }
}

bool TppTextSearchEngine::FirstOccurrence() {
  BeforeMoveBackward();
  // Unlike the next and prior moves, this leaves no current occurrence when the list is empty.
  currentOccurrence_ = pageList_->FirstOccurrence();
  return currentOccurrence_ != nullptr;
}

bool TppTextSearchEngine::LastOccurrence() {
  BeforeMoveForward();
  currentOccurrence_ = pageList_->LastOccurrence();
  return currentOccurrence_ != nullptr;
}

bool TppTextSearchEngine::NextOccurrence() {
  BeforeMoveForward();
  TppTextSearchOccurrence* next = pageList_->NextOccurrence();
  // At the end of the list the current occurrence stays, so there is still one to highlight.
  if (next) currentOccurrence_ = next;
  return next != nullptr;
}

bool TppTextSearchEngine::PriorOccurrence() {
  BeforeMoveBackward();
  TppTextSearchOccurrence* prior = pageList_->PriorOccurrence();
  if (prior) currentOccurrence_ = prior;
  return prior != nullptr;
}

void TppTextSearchEngine::GotoPage(Integer aPageNo) {
  // The hooks only learn the direction; going to the page that is already current counts as
  // backward.
  if (pageList_->CurrentPageNo() < aPageNo)
    BeforeMoveForward();
  else
    BeforeMoveBackward();
  pageList_->GotoPage(aPageNo);
  currentOccurrence_ = pageList_->CurrentOccurrence();
}

void TppTextSearchEngine::GotoOccurrencePage(Integer aPageNo) {
  // The same move as GotoPage but without the direction hooks, for use while highlights are built.
  pageList_->GotoPage(aPageNo);
  currentOccurrence_ = pageList_->CurrentOccurrence();
}

Integer TppTextSearchEngine::ResetSearchIndex(Integer n) {
  pageList_->ResetSearchIndex(n);
  currentOccurrence_ = pageList_->CurrentOccurrence();
  return pageList_->OccurrenceIndex();
}

TppTextSearchOccurrence* TppTextSearchEngine::NextOccurrenceOrLast() {
  TppTextSearchOccurrence* next = pageList_->NextOccurrence();
  // Past the end this answers with the last match, so the highlight walk does not finish on a null
  // occurrence.
  return next ? next : pageList_->LastOccurrence();
}

void TppTextSearchEngine::HighlightCurrentDrawCommand(TppPage* aPage) {
  TppTextSearchCustomEngine::HighlightCurrentDrawCommand(aPage);
  if (!aPage)
    throw ESearchHighlightError(
        "TppSearchPreview.HighlightCurrentDrawCommand: Must have a non nil page object to search within");
  const Integer pageNo = aPage->AbsolutePageNo();
  if (pageList_->IndexOfPage(pageNo) < 0) return;
  if (GetShowAll()) {
    if (pageList_->CurrentPageNo() != pageNo) pageList_->GotoPage(pageNo);
    if (!cancelled_) {
      // Building the highlights moves the list position along, so it is set to this page before
      // the walk and put back afterwards.
      GotoOccurrencePage(pageNo);
      CreateEntirePageHighlights(aPage);
      GotoOccurrencePage(pageNo);
    }
  } else {
    CreateSingleHighlight(aPage);
  }
  if (!cancelled_) DrawHighlights(aPage);
  // Tested again after drawing, so a cancel that came while highlights were created or drawn
  // leaves none behind.
  if (cancelled_) ClearHighlights();
}

void TppTextSearchEngine::CreateEntirePageHighlights(TppPage* aPage) {
  TppTextSearchPage* searchPage = pageList_->CurrentPage();
  for (Integer i = 0; searchPage && i < searchPage->DrawCommandCount() && !cancelled_; ++i) {
    // The index was stored when the page was searched, so it is checked against the page given now
    // before it is used.
    if (!currentOccurrence_ || currentOccurrence_->DrawCommandIndex >= aPage->DrawCommandCount())
      throw ESearchEngineError(
          "TppTextSearchEngine.CreateEntirePageHighlights: The draw command info list is out of sync with the "
          "current viewer's page.");
    CreateHighlightDrawCommand(aPage->GetDrawCommand(currentOccurrence_->DrawCommandIndex), currentOccurrence_);
    currentOccurrence_ = NextOccurrenceOrLast();
    ProcessPendingMessages();
  }
}

void TppTextSearchEngine::CreateSingleHighlight(TppPage* aPage) {
  if (!aPage) throw ESearchEngineError("TppTextSearchEngine.CreateSingleHighlight: aPage parameter is nil.");
  if (!currentOccurrence_)
    throw ESearchEngineError(
        "TppTextSearchEngine.CreateSingleHighlight: Current draw command info is nil.  The search engine is trying "
        "to highlight a draw command which should not in the highlight draw command list.The list needs to be reset "
        "for this page and the page needs to be researched and highlighted");
  // Cleared before the checks, so an error below does not leave it pointing to an earlier
  // highlight.
  singleHighlight_ = nullptr;
  const Integer index = currentOccurrence_->DrawCommandIndex;
  if (index == -1)
    throw ESearchEngineError("TppTextSearchEngine.CreateSingleHighlight: SearchOccurrence.DrawCommandIndex is not assigned.");
  if (index < 0 || index >= aPage->DrawCommandCount())
    throw ESearchEngineError(
        "TppTextSearchEngine.CreateEntirePageHighlights: The draw command info list is out of sync with the "
        "current viewer's page.");
  TppDrawCommand* command = aPage->GetDrawCommand(index);
  BeforeSingleHighlight(command, currentOccurrence_);
  singleHighlight_ = CreateHighlightDrawCommand(command, currentOccurrence_);
}

void TppTextSearchEngine::Reset() {
  // The base frees the highlights, and singleHighlight_ may point to one of them, so it is cleared
  // below along with the occurrence taken from the list.
  TppTextSearchCustomEngine::Reset();
  pageList_->Reset();
  allPagesSearched_ = false;
  searchText_.clear();
  foundPage_ = -1;
  currentOccurrence_ = nullptr;
  singleHighlight_ = nullptr;
}

// ---- TppTextSearchEngineRegistry ----

namespace {

struct TEngineEntry {
  TClass Class;
  String Name;
  TppTextSearchEngineRegistry::TFactory Factory;
};

std::vector<TEngineEntry>& Engines() {
  // Built on first use, so registrations made during static initialization find the list ready.
  static std::vector<TEngineEntry> engines;
  return engines;
}

}  // namespace

void TppTextSearchEngineRegistry::Register(TClass aEngineClass, const String& aEngineName, TFactory aFactory) {
  if (!aEngineClass) throw ESearchError("TppTextSearchEngineRegistry.Register: Cannot register a nil class");
  for (const TEngineEntry& e : Engines())
    if (e.Class == aEngineClass) return;
  Engines().push_back({aEngineClass, aEngineName, std::move(aFactory)});
}

void TppTextSearchEngineRegistry::UnRegister(TClass aEngineClass) {
  if (!aEngineClass) throw ESearchError("TppTextSearchEngineRegistry.UnRegister: Cannot unregister a nil class");
  std::erase_if(Engines(), [aEngineClass](const TEngineEntry& e) { return e.Class == aEngineClass; });
}

TClass TppTextSearchEngineRegistry::GetEngineClass(const String& aName) {
  TClass found = nullptr;
  // Runs through the whole list without stopping. A second class registered under the same name
  // therefore hides the first, and unregistering it brings the first back.
  for (const TEngineEntry& e : Engines())
    if (e.Name == aName) found = e.Class;
  return found;
}

TppTextSearchCustomEngine* TppTextSearchEngineRegistry::CreateEngine(TClass aEngineClass) {
  // Nothing here keeps or frees the new engine; that is left to the caller.
  for (const TEngineEntry& e : Engines())
    if (e.Class == aEngineClass) return e.Factory();
  return nullptr;
}
