/*
 * Drives text search inside a report preview: it runs a search engine over the report's pages,
 * moves the viewer from match to match and keeps the toolbar, popup menu and status bar in step.
 * User actions go through PerformSearchAction, which admits one action at a time and lets a cancel
 * cut in while messages are pumped. Page draws come back through EventNotify, where AfterPageDrawn
 * puts the highlights on the page just rendered. The base class holds the search state and the
 * engine; the derived class adds the controls and copies their values into the settings before a
 * new search. A viewer with a screen device and a status bar must be assigned before
 * BeforePreview, which creates the engine.
 */
#include "report/preview/TextSearchPreview.h"

#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScreenDevice.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/Viewer.h"

// ---- TppCustomSearchPreview -----------------------------------------------------------------

TppCustomSearchPreview::TppCustomSearchPreview(TComponent* aOwner)
    : TppCommunicator(aOwner), settings_(std::make_unique<TppTextSearchSettings>()) {
  // EventNotify has a case for each of these five events; a new case there needs its id added here
  // as well.
  for (Integer id : {ppEvent::ScreenDeviceBeforePageDraw, ppEvent::ScreenDeviceAfterPageDraw, ppEvent::ViewerEvent,
                     ppEvent::DevicePageReceived, ppEvent::TextSearchProgress})
    EventNotifies().Include(id);
  AddNotify(settings_->WalkieTalkie());
  searchOnPreviewPending_ = settings_->SearchOnPreview();
  if (Screen) savedCursor_ = Screen->Cursor();
}

// The flag goes up first so that Notify ignores removals while the links are being undone. The
// engine is held by a plain pointer, so it is unsubscribed and deleted by hand here.
TppCustomSearchPreview::~TppCustomSearchPreview() {
  destroying_ = true;
  if (busy_ && Screen) Screen->SetCursor(savedCursor_);
  SetViewer(nullptr);
  if (engine_) {
    engine_->RemoveEventNotify(this);
    if (engine_->OffScreenDevice()) engine_->OffScreenDevice()->RemoveEventNotify(this);
    delete engine_;
  }
  RemoveNotify(settings_->WalkieTalkie());
}

// A viewer is tied in by three links: the free notification, its own events and those of its
// screen device. All three come off the old viewer before the new one is stored. The screen device
// may be nil at this time; BeforePreview subscribes to it again.
void TppCustomSearchPreview::SetViewer(TppViewer* aViewer) {
  if (viewer_ == aViewer) return;
  if (viewer_) {
    RemoveNotify(viewer_->Communicator());
    viewer_->Communicator()->RemoveEventNotify(this);
    if (viewer_->ScreenDevice()) viewer_->ScreenDevice()->RemoveEventNotify(this);
  }
  viewer_ = aViewer;
  if (viewer_) {
    AddNotify(viewer_->Communicator());
    viewer_->Communicator()->AddEventNotify(this);
    if (viewer_->ScreenDevice()) viewer_->ScreenDevice()->AddEventNotify(this);
  }
}

// Nil is accepted here: UpdateStatus and StatusChange then do nothing, while BeforePreview raises.
void TppCustomSearchPreview::SetStatusBar(TStatusBar* aStatusBar) { statusBar_ = aStatusBar; }

void TppCustomSearchPreview::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || destroying_) return;
  // A free cannot be refused by raising from inside it: the reference is dropped, and the next
  // preview run without a viewer raises its own error.
  if (viewer_ && aCommunicator == viewer_->Communicator()) {
    viewer_ = nullptr;
  }
}

Integer TppCustomSearchPreview::ViewerPageNo() const { return viewer_ ? viewer_->GetAbsolutePageNo() : 0; }
Integer TppCustomSearchPreview::OccurrenceCount() const { return engine_ ? engine_->GetOccurrenceCount() : 0; }
bool TppCustomSearchPreview::AllPagesSearched() const { return engine_ && engine_->AllPagesSearched(); }
// True when the current match is the last one found so far, not necessarily the last in the
// report. With 3 matches found and currentIndex_ at 2, 3 == 2 + 1 holds; with none found the
// answer is false.
bool TppCustomSearchPreview::AtLast() const {
  return OccurrenceCount() > 0 && OccurrenceCount() == currentIndex_ + 1;
}

// Lets a click on the cancel button arrive in the middle of an action, so callers test cancelled_
// again after this call.
void TppCustomSearchPreview::ProcessPendingMessages() {
  if (Application) Application->ProcessMessages();
}

// Opens a search session and forgets an earlier cancel. While a session is active it changes
// nothing, so a cancel that arrives during an action is not wiped out.
void TppCustomSearchPreview::SearchStarted() {
  if (searchActive_) return;
  searchActive_ = true;
  cancelled_ = false;
  if (auto* panel = dynamic_cast<TPanel*>(panel_)) panel->SetColor(clBtnFace);
}

void TppCustomSearchPreview::ClearSearch() {
  UpdateStatus();
  ResetSearch();
  RepaintViewer();
}

// Shows the error first, then cancels. The cancel passes PerformSearchAction whatever the state of
// the action lock.
void TppCustomSearchPreview::HandleSearchError(std::exception_ptr aError) {
  if (Application) Application->HandleException(aError);
  PerformSearchAction(saCancel);
  SetBusy(false);
}

void TppCustomSearchPreview::ResetControls() {
  ResetSearch();
  toolbarVisible_ = true;
  if (panel_) panel_->SetEnabled(true);
}

// Decides between searching again and reusing the matches at hand. Changed options or pages, or
// the search-on-preview setting, force a new search. Otherwise the matches are reused if there are
// some and either the whole report was covered or the engine is not an exhaustive one; a search
// that found nothing is repeated.
bool TppCustomSearchPreview::NeedsNewSearch() {
  if (optionsChanged_ || pagesChanged_ || settings_->SearchOnPreview()) return true;
  if (OccurrenceCount() > 0 && (AllPagesSearched() || !engine_->ExhaustiveSearch())) return false;
  return true;
}

void TppCustomSearchPreview::Search() {
  bool found = false;
  if (NeedsNewSearch()) {
    searching_ = true;
    try {
      // Must come before the engine gets the settings and the text: the derived class copies the
      // menu ticks and the edit text into settings_ and searchText_ here.
      SaveToSettings();
      engine_->Reset();
      pagesChanged_ = false;
      engine_->SetTextSearchSettings(settings_.get());
      engine_->SetViewer(viewer_);
      currentIndex_ = -1;
      // ViewerPageNo is 0 without a viewer, and pages count from 1, so the start is raised to 1.
      // On page 4 with the current-page option the search starts at 4; without the option it
      // starts at 1.
      searchStartPage_ = settings_->SearchFromCurrentPage() ? std::max<Integer>(ViewerPageNo(), 1) : 1;
      engine_->SetStartPage(searchStartPage_);
      THighlightHold hold(this);
      UpdateStatus();
      found = engine_->Search(searchText_);
      // Cleared only after the engine returns, so a search that raised is still seen as needed by
      // the next NeedsNewSearch.
      optionsChanged_ = false;
    } catch (...) {
      searching_ = false;
      throw;
    }
    searching_ = false;
  } else if (OccurrenceCount() > 0) {
    GoFirst();
  }
  // A cancelled search leaves its partial result alone here; PerformSearchAction clears it once
  // this returns.
  if (cancelled_) return;
  // RunSearchOnPreview is reached with highlightAfterSearch_ off, because it moves to the first
  // match itself.
  if (found && highlightAfterSearch_) GoFirst();
  if (!found && OccurrenceCount() == 0) {
    THighlightHold hold(this);
    RepaintViewer();
  }
}

// The cursor is saved only on the change from idle to busy. Without the early return a second busy
// call would save the hourglass as the cursor to restore. When there is no Screen, busy_ keeps its
// value.
void TppCustomSearchPreview::SetBusy(bool aBusy) {
  if (busy_ == aBusy || !Screen) return;
  busy_ = aBusy;
  if (aBusy) {
    savedCursor_ = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  } else {
    Screen->SetCursor(savedCursor_);
  }
}

void TppCustomSearchPreview::ShowToolbar() {
  if (panel_) panel_->SetVisible(toolbarVisible_);
  SendEventNotify(this, ppEvent::SearchPreviewVisibilityChange, nullptr);
}

// Writes the viewer's page number to the first panel, and the page total after it only once the
// publisher knows the last page. Missing panels are added up to two, as the derived class writes
// to the second.
void TppCustomSearchPreview::UpdateStatus() {
  if (!statusBar_ || !viewer_ || statusBar_->SimplePanel()) return;
  while (statusBar_->Panels()->Count() < 2) statusBar_->Panels()->Add();
  String text = ppLoadStr(18) + " " + IntToStr(ViewerPageNo());
  TppPublisher* publisher = viewer_->ScreenDevice() ? viewer_->ScreenDevice()->Publisher() : nullptr;
  if (publisher && publisher->LastPageKnown())
    text += " " + ppLoadStr(16) + " " + IntToStr(publisher->LastPageNo());
  statusBar_->Panel(0)->SetText(text);
}

// Unlike ResetSearch, this clears optionsChanged_ but leaves cancelled_ alone and does not end the
// session through SearchEnded.
void TppCustomSearchPreview::ResetSearchState() {
  searching_ = false;
  optionsChanged_ = false;
  currentIndex_ = -1;
  searchText_ = "";
  searchStartPage_ = 1;
  pagesChanged_ = false;
  if (engine_) engine_->Reset();
}

// Ends the session and forgets the matches, the text and any cancel. Since cancelled_ is cleared
// here, a caller that wants the cancel remembered has to set it again afterwards, as
// PerformSearchAction does.
void TppCustomSearchPreview::ResetSearch() {
  searching_ = false;
  cancelled_ = false;
  SearchEnded();
  currentIndex_ = -1;
  searchText_ = "";
  searchStartPage_ = 1;
  pagesChanged_ = false;
  if (engine_) engine_->Reset();
}

void TppCustomSearchPreview::CreateControls(TWinControl* aPanel) {
  panel_ = aPanel;
  if (panel_) panel_->SetVisible(toolbarVisible_);
}

// Looks up the engine class by name, falls back to the full search and raises if neither is
// registered. An engine of the same class is kept; otherwise the old one is unsubscribed and
// deleted before the new one is made.
void TppCustomSearchPreview::CreateSearchEngine() {
  TClass engineClass = TppTextSearchEngineRegistry::GetEngineClass(SearchEngineName());
  if (!engineClass) engineClass = TppTextSearchEngineRegistry::GetEngineClass("Full Search");
  if (!engineClass)
    throw ESearchError("TppCustomSearchPreview.CreateSearchEngine: Text search engine not found in registry: " +
                       SearchEngineName());
  if (engine_ && engineClass == engineClass_) return;
  if (engine_) {
    engine_->RemoveEventNotify(this);
    if (engine_->OffScreenDevice()) engine_->OffScreenDevice()->RemoveEventNotify(this);
    delete engine_;
    engine_ = nullptr;
  }
  engine_ = TppTextSearchEngineRegistry::CreateEngine(engineClass);
  engineClass_ = engineClass;
  if (!engine_) return;
  engine_->AddEventNotify(this);
  // The off-screen device is subscribed to separately because the page-received event that
  // EventNotify shows in the status bar is accepted only from that sender.
  if (engine_->OffScreenDevice()) engine_->OffScreenDevice()->AddEventNotify(this);
}

// Checks the prerequisites, then prepares engine, flags and toolbar for a new preview run. The
// three checks come first, so nothing has changed when one of them raises.
void TppCustomSearchPreview::BeforePreview() {
  if (!viewer_) throw ESearchError("TppCustomSearchPreview.BeforePreview: Must assign viewer first.");
  if (!viewer_->ScreenDevice()) throw ESearchError("TppCustomSearchPreview.BeforePreview: Screen device is nil.");
  if (!statusBar_) throw ESearchError("TppCustomSearchPreview.BeforePreview: Must assign status bar first.");
  // SetViewer may have run before the viewer had a screen device, so the subscription is made
  // here; removing it first covers the case where SetViewer already made it.
  viewer_->ScreenDevice()->RemoveEventNotify(this);
  viewer_->ScreenDevice()->AddEventNotify(this);
  CreateSearchEngine();
  cancelled_ = false;
  optionsChanged_ = false;
  searchOnPreviewPending_ = settings_->SearchOnPreview();
  toolbarVisible_ = settings_->Enabled() && settings_->Visible();
  ShowToolbar();
  // With the toolbar hidden the user could not operate a search left over from before, so it is
  // cancelled if active and reset if not.
  if (panel_ && !panel_->Visible()) {
    if (searchActive_) {
      CancelPreviewSearch();
    } else {
      ResetSearch();
      UpdateStatus();
    }
  }
}

// The single entry for search actions. Anything but a cancel is dropped while the lock is held,
// whether by another action or by BeforeAction. Errors are caught and held back until the lock,
// the status and the cursor are restored; then search errors go to HandleSearchError and others
// are thrown on.
void TppCustomSearchPreview::PerformSearchAction(Integer aAction) {
  if (aAction != saCancel) {
    if (actionLock_ != 0) return;
    --actionLock_;
  }
  if (engine_) {
    std::exception_ptr searchError;
    std::exception_ptr otherError;
    SearchStarted();
    SetBusy(true);
    try {
      switch (aAction) {
        case saSearch: Search(); break;
        case saFirst: if (!cancelled_) GoFirst(); break;
        case saNext: if (!cancelled_) GoNext(); break;
        case saPrior: if (!cancelled_) GoPrior(); break;
        case saLast: if (!cancelled_) GoLast(); break;
        case saCancel: CancelPreviewSearch(); break;
        case saClear: ClearSearch(); break;
        default: break;
      }
    } catch (const ESearchError&) {
      searchError = std::current_exception();
    } catch (...) {
      otherError = std::current_exception();
    }
    // A cancel that came in through the message pump during this action has only set flags and
    // stopped the engine; the leftover matches are thrown away here, after the action has unwound.
    if (aAction != saCancel && cancelled_) {
      // The result goes, but the cancel stays known (and shown) until the next action.
      ClearSearch();
      cancelled_ = true;
      UpdateStatus();
    }
    // Released before any error is passed on; a lock left held would make the test at the top drop
    // each later action except a cancel.
    if (aAction != saCancel) ++actionLock_;
    UpdateStatus();
    SetBusy(false);
    if (otherError) std::rethrow_exception(otherError);
    if (searchError) HandleSearchError(searchError);
  } else if (aAction != saCancel) {
    // Without an engine nothing runs, but the lock taken above still has to be given back.
    ++actionLock_;
  }
  if (!suppressStateEvent_) SendEventNotify(this, ppEvent::SearchPreviewResultsRefresh, nullptr);
}

// The pumps before and after the page change give a cancel a chance to arrive; GotoFoundPage then
// skips the page change, and HighlightPage skips the repaint.
void TppCustomSearchPreview::GoFirst() {
  if (cancelled_) return;
  engine_->FirstOccurrence();
  ProcessPendingMessages();
  GotoFoundPage(engine_->GetCurrentPageNo());
  ProcessPendingMessages();
  HighlightPage();
  currentIndex_ = 0;
}

// At the last known match the engine first searches on. With 3 matches and index 2, two more found
// make the count 5, AtLast turns false and the index moves to 3. If nothing more is found, AtLast
// stays true and the position is kept.
void TppCustomSearchPreview::GoNext() {
  if (cancelled_) return;
  if (AtLast() && !AllPagesSearched()) {
    engine_->SearchNextPage(searchText_);
    ProcessPendingMessages();
  }
  if (AtLast() || cancelled_) return;
  engine_->NextOccurrence();
  GotoFoundPage(engine_->GetCurrentPageNo());
  HighlightPage();
  ++currentIndex_;
}

void TppCustomSearchPreview::GoPrior() {
  if (cancelled_ || AtFirst()) return;
  engine_->PriorOccurrence();
  GotoFoundPage(engine_->GetCurrentPageNo());
  HighlightPage();
  --currentIndex_;
}

void TppCustomSearchPreview::GoLast() {
  if (cancelled_) return;
  // The last match is not known until the rest of the report has been searched, so this can take
  // long; the messages are pumped afterwards and a cancel is honoured.
  if (!AllPagesSearched()) {
    engine_->SearchRemainingPages(searchText_);
    ProcessPendingMessages();
  }
  if (cancelled_ || OccurrenceCount() == 0) return;
  engine_->LastOccurrence();
  GotoFoundPage(engine_->GetCurrentPageNo());
  HighlightPage();
  currentIndex_ = OccurrenceCount() - 1;
}

// A page number of -1 means there is no page to go to. The old highlights are cleared while the
// viewer is still on the page that carries them, and a page already shown is not loaded again.
void TppCustomSearchPreview::GotoFoundPage(Integer aPageNo) {
  THighlightHold hold(this);
  if (aPageNo != -1 && !cancelled_ && ViewerPageNo() != aPageNo) {
    engine_->ClearHighlights();
    viewer_->GotoPage(aPageNo);
  }
}

void TppCustomSearchPreview::HighlightPage() {
  if (OccurrenceCount() == 0 || !viewer_) return;
  THighlightHold hold(this);
  try {
    engine_->ClearHighlights();
    engine_->HighlightCurrentDrawCommand(viewer_->GetCurrentPage());
    // AfterPageDrawn compares against this: without the show-all setting, only the page noted here
    // gets its highlights drawn again after a redraw.
    lastHighlightedPage_ = ViewerPageNo();
    if (!cancelled_) RepaintViewer();
  } catch (const ESearchEngineError& e) {
    throw ESearchPreviewError("TppCustomSearchPreview.HighlightPage: Cannot highlight page.\r\n" + e.Message());
  }
}

// The page is rendered to the device again first, since repainting alone would show the old
// rendering. Without a current page only the repaint is done.
void TppCustomSearchPreview::RepaintViewer() {
  if (!viewer_ || !viewer_->ScreenDevice()) return;
  THighlightHold hold(this);
  if (viewer_->GetCurrentPage()) viewer_->ScreenDevice()->RenderPage();
  viewer_->RepaintPage();
}

// Sets the flag before stopping the engine, so an action further up the call stack sees the cancel
// when control returns to it. The matches and searchText_ are not cleared here.
void TppCustomSearchPreview::CancelPreviewSearch() {
  cancelled_ = true;
  SearchEnded();
  if (engine_) engine_->CancelSearch();
  UpdateStatus();
  RepaintViewer();
}

// Cancels without the results-refresh event that ends PerformSearchAction. The flag is lowered on
// both the normal and the error path, or later actions would stay silent too.
void TppCustomSearchPreview::CancelSilently() {
  suppressStateEvent_ = true;
  try {
    PerformSearchAction(saCancel);
  } catch (...) {
    suppressStateEvent_ = false;
    throw;
  }
  suppressStateEvent_ = false;
}

// Searches with the engine set to exhaustive, then moves to the first match and highlights it. It
// does the work of GoFirst itself because AfterPageDrawn has turned highlightAfterSearch_ off.
void TppCustomSearchPreview::RunSearchOnPreview() {
  if (!engine_) return;
  engine_->SetExhaustiveSearch(true);
  PerformSearchAction(saSearch);
  if (OccurrenceCount() > 0 && viewer_) {
    THighlightHold hold(this);
    engine_->ClearHighlights();
    engine_->FirstOccurrence();
    GotoFoundPage(engine_->GetCurrentPageNo());
    engine_->HighlightCurrentDrawCommand(viewer_->GetCurrentPage());
    lastHighlightedPage_ = ViewerPageNo();
    currentIndex_ = 0;
    RepaintViewer();
  }
  UpdateStatus();
}

// Prepares the current page for show-all highlighting and tells whether to draw. Pages before the
// start page are left out, so with a start at 4 page 2 gives false. A page past the last one
// searched is searched on the spot. The final result counts matches over all searched pages, not
// just on this one.
bool TppCustomSearchPreview::ShowAllPage() {
  const Integer page = ViewerPageNo();
  if (page == lastHighlightedPage_) return true;
  if (settings_->SearchFromCurrentPage() && page < searchStartPage_) return false;
  if (page > engine_->LastPageSearched()) engine_->SearchPage(viewer_->GetCurrentPage(), searchText_);
  if (OccurrenceCount() > 0) engine_->GotoPage(page);
  return OccurrenceCount() > 0;
}

// Runs after each page the viewer's screen device has drawn. It either starts the pending search
// on preview or draws highlights on the fresh page.
void TppCustomSearchPreview::AfterPageDrawn() {
  if (!viewer_ || ViewerPageNo() == 0 || !engine_) return;
  if (searchOnPreviewPending_) {
    // Cleared before the search because the search renders pages, which leads back into this
    // method; a flag still set would start the search again.
    searchOnPreviewPending_ = false;
    highlightAfterSearch_ = false;
    RunSearchOnPreview();
    highlightAfterSearch_ = true;
    return;
  }
  if (highlightCounter_ > 0 && searchActive_ && OccurrenceCount() > 0) {
    THighlightHold hold(this);
    bool draw = false;
    if (settings_->ShowAll()) {
      draw = ShowAllPage();
    } else {
      draw = ViewerPageNo() == lastHighlightedPage_;
      // A page the user has moved to beyond the searched range is searched now, so the match count
      // grows while paging, even though nothing is drawn on it yet.
      if (ViewerPageNo() > engine_->LastPageSearched())
        engine_->SearchPage(viewer_->GetCurrentPage(), searchText_);
    }
    if (draw) {
      // The page is still on the device's canvas: the highlights are drawn onto it.
      engine_->HighlightCurrentDrawCommand(viewer_->GetCurrentPage());
      StatusChange();
      viewer_->RepaintPage();
      lastHighlightedPage_ = ViewerPageNo();
    }
  }
  if (OccurrenceCount() > 0) UpdateStatus();
}

void TppCustomSearchPreview::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  switch (aEventID) {
    case ppEvent::ScreenDeviceBeforePageDraw:
      // Highlights are taken off before the device draws the page again; AfterPageDrawn decides
      // afterwards whether they are put back.
      if (highlightCounter_ > 0 && engine_ && viewer_ && aSender == viewer_->ScreenDevice()) engine_->ClearHighlights();
      break;
    case ppEvent::ScreenDeviceAfterPageDraw:
      if (viewer_ && aSender == viewer_->ScreenDevice()) AfterPageDrawn();
      break;
    case ppEvent::ViewerEvent: ResetSearch(); break;
    case ppEvent::DevicePageReceived:
      // Progress text while the engine fetches pages off screen. The message is a template whose
      // page and document name placeholders are filled from the page just received.
      if (engine_ && aSender == engine_->OffScreenDevice() && statusBar_ && !statusBar_->SimplePanel() &&
          statusBar_->Panels()->Count() > 0 && engine_->ReceivedPage()) {
        String text = ppLoadStr(4);
        text = StringReplace(text, "<page>", IntToStr(engine_->ReceivedPage()->AbsolutePageNo()), {rfReplaceAll});
        text = StringReplace(text, "<documentname>", engine_->ReceivedPage()->DocumentName(), {rfReplaceAll});
        statusBar_->Panel(0)->SetText(text);
      }
      break;
    case ppEvent::TextSearchProgress: StatusChange(); break;
    default: break;
  }
}

// Raises on a simple status bar, where UpdateStatus just returns: search results need separate
// panels.
void TppCustomSearchPreview::StatusChange() {
  if (!statusBar_) return;
  if (statusBar_->SimplePanel())
    throw ESearchError(
        "TppCustomSearchPreview.StatusChange: Must have a non SimplePanel status bar to support text search.");
  while (statusBar_->Panels()->Count() < 2) statusBar_->Panels()->Add();
  statusBar_->Panel(0)->SetWidth(275);
  statusBar_->Panel(0)->SetAlignment(taLeftJustify);
}

// Called ahead of a viewer action, with AfterAction as its counterpart: the lock taken here is
// given back there, and in between PerformSearchAction accepts only a cancel. Actions 1, 10 and 11
// end the search, 6 to 8 mark the pages as changed, and 9 searches the rest of the report first.
void TppCustomSearchPreview::BeforeAction(Integer aAction) {
  --actionLock_;
  if (searchActive_) {
    switch (aAction) {
      case 1:
      case 10:
      case 11:
        PerformSearchAction(saCancel);
        if (aAction == 10) DisableToolbar();
        break;
      case 6:
      case 7:
      case 8: pagesChanged_ = true; break;
      case 9:
        pagesChanged_ = true;
        searching_ = true;
        try {
          CompleteSearchForLastPage();
        } catch (...) {
          searching_ = false;
          throw;
        }
        searching_ = false;
        break;
      default: break;
    }
  } else if (cancelled_) {
    // The first viewer action after a cancelled search wipes the remembered cancel, so the status
    // stops showing it.
    searching_ = cancelled_ = searchActive_ = false;
  }
}

void TppCustomSearchPreview::AfterAction(Integer aAction) {
  (void)aAction;
  ++actionLock_;
}

// Does nothing when the viewer stands before the last page searched. If the search is cancelled,
// the report run is cancelled along with it.
void TppCustomSearchPreview::CompleteSearchForLastPage() {
  if (!engine_ || ViewerPageNo() < engine_->LastPageSearched()) return;
  engine_->ClearHighlights();
  engine_->SearchRemainingPages(searchText_);
  if (engine_->Cancelled()) {
    if (viewer_) viewer_->CancelReport();
    UpdateStatus();
  } else if (currentIndex_ >= 0) {
    // Searching on can move the engine's current match, so it is set back to the one the preview
    // counts as current.
    engine_->ResetSearchIndex(currentIndex_);
  }
}

// Searches the pages a jump would skip, so that the matches stay numbered without gaps. With page
// 3 the last searched and shown, a jump to 7 searches 4 to 6; page 7 is left to the draw that
// follows. A step to page 4 gives the range 4 to 3, which SearchPageRange ignores.
void TppCustomSearchPreview::BeforeGotoPage(Integer aPageNo) {
  if (!searchActive_ || !engine_) return;
  pagesChanged_ = true;
  const Integer last = engine_->LastPageSearched();
  if (ViewerPageNo() >= last && last < aPageNo) {
    engine_->ClearHighlights();
    SearchPageRange(last + 1, aPageNo - 1);
    if (currentIndex_ >= 0) engine_->ResetSearchIndex(currentIndex_);
  }
}

void TppCustomSearchPreview::SearchPageRange(Integer aFrom, Integer aTo) {
  if (aTo < aFrom) return;
  engine_->GotoPage(aFrom);
  // Fetches and searches one page at a time until aTo is reached, the engine is cancelled or the
  // report ends.
  while (!engine_->Cancelled() && !engine_->AllPagesSearched() && engine_->LastPageSearched() < aTo) {
    const Integer before = engine_->LastPageSearched();
    engine_->RequestPage(before + 1);
    TppPage* page = engine_->ReceivedPage();
    if (!page) break;
    engine_->SearchPage(page, searchText_);
    // Without progress the same page would be requested again and again, so the loop ends.
    if (engine_->LastPageSearched() <= before) break;
    if (page->LastPage()) break;
  }
  if (currentIndex_ >= 0) engine_->ResetSearchIndex(currentIndex_);
}

void TppCustomSearchPreview::DisableToolbar() {
  if (panel_) panel_->SetEnabled(false);
}

// Stores the new visibility in the settings, where BeforePreview reads it. Hiding the bar also
// ends the search and repaints the page, as there are no controls left to clear the highlights
// with.
void TppCustomSearchPreview::ToggleToolbar() {
  toolbarVisible_ = !toolbarVisible_;
  settings_->SetVisible(toolbarVisible_);
  ShowToolbar();
  if (toolbarVisible_) {
    ResetSearch();
  } else {
    if (searchActive_)
      CancelPreviewSearch();
    else
      ResetSearch();
    RepaintViewer();
  }
  UpdateStatus();
  SendEventNotify(this, ppEvent::SearchPreviewResultsRefresh, nullptr);
}

// ---- TppTextSearchPreview -------------------------------------------------------------------

TppTextSearchPreview::TppTextSearchPreview(TComponent* aOwner) : TppCustomSearchPreview(aOwner) {}

// The panel owns the button and frees it. The tag is what ButtonClick switches on, so it must
// match a case there. The button starts disabled; UpdateButtons enables it when there is somewhere
// to go.
TSpeedButton* TppTextSearchPreview::AddButton(TClass aIcon, Integer aTag) {
  auto* button = new TSpeedButton(panel_);
  button->SetParent(panel_);
  button->SetFlat(true);
  button->SetBounds(0, 0, 23, 22);
  std::unique_ptr<TBitmap> glyph = TppMetaBitmap::CreateBitmap(aIcon);
  button->SetGlyph(glyph.get());
  // The glyph bitmap holds two images side by side, the second being used for the disabled state.
  button->SetNumGlyphs(2);
  button->SetLayout(blGlyphLeft);
  button->SetEnabled(false);
  button->SetTag(aTag);
  button->OnClick = TNotifyEvent(this, &TppTextSearchPreview::ButtonClick);
  return button;
}

TMenuItem* TppTextSearchPreview::AddItem(TNotifyEvent aClick) {
  auto* item = new TMenuItem(menu_);
  item->OnClick = aClick;
  menu_->Items()->Add(item);
  return item;
}

// The ticks are a working copy of the options: they reach the settings only when SaveToSettings
// runs. The separator gets an empty handler, and its caption of a single dash is what makes the
// menu draw a line.
void TppTextSearchPreview::CreatePopupMenu(TComponent* aOwner) {
  menu_ = new TPopupMenu(aOwner);
  menu_->SetAutoPopup(true);
  showAllItem_ = AddItem(TNotifyEvent(this, &TppTextSearchPreview::OptionClick));
  caseItem_ = AddItem(TNotifyEvent(this, &TppTextSearchPreview::OptionClick));
  wholeWordItem_ = AddItem(TNotifyEvent(this, &TppTextSearchPreview::OptionClick));
  separator_ = AddItem(TNotifyEvent());
  separator_->SetCaption("-");
  firstPageItem_ = AddItem(TNotifyEvent(this, &TppTextSearchPreview::StartPageClick));
  currentPageItem_ = AddItem(TNotifyEvent(this, &TppTextSearchPreview::StartPageClick));
}

// Without a panel no control is made and the pointers stay as they were, which is why other
// methods test edit_, first_ or done_. The handler, caption and tick calls stand at the end
// because they use the controls made above.
void TppTextSearchPreview::CreateControls(TWinControl* aPanel) {
  TppCustomSearchPreview::CreateControls(aPanel);
  if (!panel_) return;
  edit_ = new TEdit(panel_);
  edit_->SetParent(panel_);
  edit_->SetWidth(115);
  edit_->SetText(settings_->DefaultString());
  edit_->SetTag(101);
  edit_->SetAutoSelect(true);
  edit_->SetTabStop(false);
  edit_->OnKeyPress = TKeyPressEvent(this, &TppTextSearchPreview::EditKeyPress);
  first_ = AddButton(TppFirstSearchOccurrenceIcon::StaticClass(), 102);
  prior_ = AddButton(TppPriorSearchOccurrenceIcon::StaticClass(), 103);
  next_ = AddButton(TppNextSearchOccurrenceIcon::StaticClass(), 104);
  last_ = AddButton(TppLastSearchOccurrenceIcon::StaticClass(), 105);
  auto makeButton = [this](Integer aTag, bool aEnabled) {
    auto* button = new TButton(panel_);
    button->SetParent(panel_);
    button->SetBounds(0, 0, 55, 23);
    button->SetTag(aTag);
    button->SetEnabled(aEnabled);
    button->SetTabStop(false);
    button->OnClick = TNotifyEvent(this, &TppTextSearchPreview::ButtonClick);
    return button;
  };
  find_ = makeButton(106, true);
  done_ = makeButton(107, false);
  CreatePopupMenu(panel_);
  panel_->SetPopupMenu(menu_);
  if (auto* panel = dynamic_cast<TPanel*>(panel_)) panel->SetShowHint(true);
  SetKeyDownHandler(keyDownHandler_);
  LanguageChanged();
  UpdateMenuChecks();
}

void TppTextSearchPreview::LanguageChanged() {
  TppCustomSearchPreview::LanguageChanged();
  // The controls are created together, so this one test stands for all of them.
  if (!edit_) return;
  edit_->SetHint(ppLoadStr(1052));
  first_->SetHint(ppLoadStr(1058));
  prior_->SetHint(ppLoadStr(1061));
  next_->SetHint(ppLoadStr(1060));
  last_->SetHint(ppLoadStr(1059));
  find_->SetCaption(ppLoadStr(1072));
  find_->SetHint(ppLoadStr(1053));
  done_->SetCaption(busy_ ? ppLoadStr(5) : ppLoadStr(1046));
  done_->SetHint(busy_ ? ppLoadStr(5) : ppLoadStr(1049));
  showAllItem_->SetCaption(ppLoadStr(1062));
  caseItem_->SetCaption(ppLoadStr(1063));
  wholeWordItem_->SetCaption(ppLoadStr(1064));
  firstPageItem_->SetCaption(ppLoadStr(1057));
  currentPageItem_->SetCaption(ppLoadStr(1056));
  UpdateStatus();
}

void TppTextSearchPreview::SetKeyDownHandler(TKeyEvent aHandler) {
  TppCustomSearchPreview::SetKeyDownHandler(aHandler);
  if (edit_) edit_->OnKeyDown = aHandler;
  if (find_) find_->OnKeyDown = aHandler;
}

// Three rows: the edit, the four arrow buttons, then find and done. With arrow buttons 23 wide the
// lefts are 5, 35, 68 and 98.
void TppTextSearchPreview::LayoutVertical() {
  if (!edit_) return;
  edit_->SetLeft(5);
  edit_->SetTop(5);
  const Integer buttonsTop = edit_->Top() + edit_->Height() + 2;
  first_->SetBounds(5, buttonsTop, first_->Width(), first_->Height());
  prior_->SetBounds(first_->Left() + first_->Width() + 7, buttonsTop, prior_->Width(), prior_->Height());
  next_->SetBounds(prior_->Left() + prior_->Width() + 10, buttonsTop, next_->Width(), next_->Height());
  last_->SetBounds(next_->Left() + next_->Width() + 7, buttonsTop, last_->Width(), last_->Height());
  const Integer top = buttonsTop + first_->Height() + 2;
  TCanvas* canvas = nullptr;
  // A throwaway bitmap supplies a canvas for measuring the captions in the button's font. A 60
  // pixel caption gives 70, a 30 pixel one the minimum of 55, and done is at least as wide as
  // find.
  auto bitmap = std::make_unique<TBitmap>();
  canvas = bitmap->Canvas();
  canvas->Font()->Assign(find_->Font());
  const Integer findWidth = std::max<Integer>(canvas->TextWidth(find_->Caption()) + 10, 55);
  const Integer doneWidth = std::max<Integer>(canvas->TextWidth(done_->Caption()) + 10, findWidth);
  find_->SetBounds(5, top, findWidth, find_->Height());
  done_->SetBounds(find_->Left() + findWidth + 6, top, doneWidth, done_->Height());
  toolbarWidth_ = done_->Left() + done_->Width() + 5;
}

// Places each control 5 pixels after the one before. The edit at 2 with width 115 puts the first
// arrow at 122. The panel is then fitted to the right edge of done.
void TppTextSearchPreview::LayoutHorizontal() {
  if (!edit_) return;
  TControl* previous = nullptr;
  for (TControl* control : std::initializer_list<TControl*>{edit_, first_, prior_, next_, last_, find_, done_}) {
    control->SetTop(2);
    control->SetLeft(previous ? previous->Left() + previous->Width() + 5 : 2);
    previous = control;
  }
  panel_->SetWidth(done_->Left() + done_->Width());
  toolbarWidth_ = panel_->Width();
}

void TppTextSearchPreview::EditKeyPress(TObject* Sender, char& Key) {
  (void)Sender;
  if (Key != '\r') return;
  // Setting the key to zero swallows the Enter, which a single-line edit would otherwise answer
  // with a beep.
  Key = '\0';
  searchText_ = edit_->Text();
  // searchText_ has just been set to the edit text, so the comparison in NeedsNewSearch can no
  // longer see a change; this flag forces the new search instead.
  optionsChanged_ = true;
  PerformSearchAction(saSearch);
}

void TppTextSearchPreview::ButtonClick(TObject* Sender) {
  auto* control = dynamic_cast<TComponent*>(Sender);
  if (!control) return;
  switch (control->Tag()) {
    case 102: PerformSearchAction(saFirst); break;
    case 103: PerformSearchAction(saPrior); break;
    case 104: PerformSearchAction(saNext); break;
    case 105: PerformSearchAction(saLast); break;
    case 106:
      try {
        PerformSearchAction(saSearch);
      } catch (...) {
        if (Application) Application->HandleException(std::current_exception());
      }
      break;
    case 107:
      // One button serves two purposes: during an action it cancels, otherwise it clears the
      // result. SetBusy changes its caption to match.
      if (busy_) {
        // The running action holds the lock; the cancel goes through beside it.
        --actionLock_;
        try {
          PerformSearchAction(saCancel);
        } catch (...) {
          ++actionLock_;
          throw;
        }
        ++actionLock_;
      } else {
        PerformSearchAction(saClear);
      }
      break;
    default: break;
  }
}

// Only the tick changes here. The settings, and with them the buttons and the status text, keep
// the old value until the next search calls SaveToSettings; the flag makes that search a new one.
void TppTextSearchPreview::OptionClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(!item->Checked());
  optionsChanged_ = true;
  if (find_) find_->SetEnabled(true);
}

void TppTextSearchPreview::StartPageClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(!item->Checked());
  // The two start-page items behave as a pair with exactly one ticked. Clicking the item already
  // ticked therefore switches to the other.
  TMenuItem* other = item == firstPageItem_ ? currentPageItem_ : firstPageItem_;
  other->SetChecked(!item->Checked());
  optionsChanged_ = true;
  if (find_) find_->SetEnabled(true);
}

void TppTextSearchPreview::UpdateMenuChecks() {
  if (!menu_) return;
  showAllItem_->SetChecked(settings_->ShowAll());
  caseItem_->SetChecked(settings_->CaseSensitive());
  wholeWordItem_->SetChecked(settings_->WholeWord());
  firstPageItem_->SetChecked(!settings_->SearchFromCurrentPage());
  currentPageItem_->SetChecked(settings_->SearchFromCurrentPage());
}

// The reverse of UpdateMenuChecks, plus the edit text, which becomes both the default string and
// the text to search for. Without controls the settings and searchText_ stay unchanged.
void TppTextSearchPreview::SaveToSettings() {
  if (!menu_ || !edit_) return;
  settings_->SetShowAll(showAllItem_->Checked());
  settings_->SetCaseSensitive(caseItem_->Checked());
  settings_->SetWholeWord(wholeWordItem_->Checked());
  settings_->SetSearchFromCurrentPage(currentPageItem_->Checked());
  settings_->SetDefaultString(edit_->Text());
  searchText_ = edit_->Text();
}

void TppTextSearchPreview::ClearSearch() {
  TppCustomSearchPreview::ClearSearch();
  if (done_) done_->SetEnabled(false);
}

void TppTextSearchPreview::HandleSearchError(std::exception_ptr aError) {
  TppCustomSearchPreview::HandleSearchError(aError);
  if (edit_) edit_->SetText(searchText_);
}

void TppTextSearchPreview::ResetControls() {
  TppCustomSearchPreview::ResetControls();
  if (edit_) edit_->SetEnabled(true);
  if (find_) find_->SetEnabled(true);
}

bool TppTextSearchPreview::NeedsNewSearch() {
  if (TppCustomSearchPreview::NeedsNewSearch()) return true;
  // searchText_ still holds the text of the last search at this point, as SaveToSettings runs only
  // after this check.
  return edit_ && edit_->Text() != searchText_;
}

void TppTextSearchPreview::Search() {
  if (done_) done_->SetEnabled(true);
  TppCustomSearchPreview::Search();
}

void TppTextSearchPreview::SetBusy(bool aBusy) {
  TppCustomSearchPreview::SetBusy(aBusy);
  if (!done_) return;
  done_->SetCaption(busy_ ? ppLoadStr(5) : ppLoadStr(1046));
  done_->SetHint(busy_ ? ppLoadStr(5) : ppLoadStr(1049));
}

// The order matters: UpdateFoundText replaces the second panel's text and UpdateOptionsText
// appends to what it finds there. Appending without the replacement would repeat the options at
// each call.
void TppTextSearchPreview::UpdateStatus() {
  TppCustomSearchPreview::UpdateStatus();
  UpdateButtons();
  UpdateFoundText();
  UpdateOptionsText(false);
}

void TppTextSearchPreview::ResetSearchState() {
  TppCustomSearchPreview::ResetSearchState();
  if (done_) done_->SetEnabled(false);
  // The base class has emptied searchText_; this fills it again from the edit and stores the
  // current ticks.
  SaveToSettings();
  UpdateStatus();
}

void TppTextSearchPreview::BeforePreview() {
  TppCustomSearchPreview::BeforePreview();
  if (edit_) edit_->SetText(settings_->DefaultString());
  UpdateMenuChecks();
}

void TppTextSearchPreview::StatusChange() {
  TppCustomSearchPreview::StatusChange();
  if (panel_ && panel_->Visible()) {
    UpdateFoundText();
    UpdateOptionsText(false);
  }
}

void TppTextSearchPreview::DisableNavButtons() {
  for (TSpeedButton* b : {first_, prior_, next_, last_})
    if (b) b->SetEnabled(false);
}

// Each control is disabled as well as the panel, because a disabled parent blocks input but does
// not grey its children. ResetControls enables the edit and find again; the others follow the
// search state in UpdateButtons.
void TppTextSearchPreview::DisableToolbar() {
  TppCustomSearchPreview::DisableToolbar();
  DisableNavButtons();
  for (TWinControl* control : std::initializer_list<TWinControl*>{edit_, find_, done_})
    if (control) control->SetEnabled(false);
}

void TppTextSearchPreview::UpdateButtons() {
  if (!first_) return;
  // When all matches are shown at once there is no current one to step from, so the arrows are off
  // and done depends only on whether a session is active.
  if (settings_->ShowAll() || !searchActive_) {
    DisableNavButtons();
    done_->SetEnabled(searchActive_);
    return;
  }
  if (OccurrenceCount() > 0 || searching_) {
    prior_->SetEnabled(!AtFirst());
    // While pages remain unsearched, next stays enabled even on the last known match, since GoNext
    // can search further. At match 3 of 3 it is disabled only once all pages are searched.
    next_->SetEnabled(AllPagesSearched() ? !AtLast() : true);
    done_->SetEnabled(true);
  } else {
    next_->SetEnabled(false);
    prior_->SetEnabled(false);
    done_->SetEnabled(false);
  }
  first_->SetEnabled(prior_->Enabled());
  last_->SetEnabled(next_->Enabled());
}

void TppTextSearchPreview::SetPanelText(const String& aText) {
  if (!statusBar_ || statusBar_->SimplePanel()) return;
  while (statusBar_->Panels()->Count() < 2) statusBar_->Panels()->Add();
  statusBar_->Panel(0)->SetWidth(275);
  statusBar_->Panel(1)->SetText(aText);
}

// A remembered cancel takes precedence over the counts; with neither a cancel nor an active
// session the text stays empty, which wipes the old message.
void TppTextSearchPreview::UpdateFoundText() {
  String text;
  if (cancelled_) {
    text = ppLoadStr(1051);
  } else if (searchActive_) {
    if (settings_->ShowAll())
      text = ppLoadStr(1048) + " " + IntToStr(OccurrenceCount());
    else
      text = ppLoadStr(1048) + " " + IntToStr(currentIndex_ + 1) + " " + ppLoadStr(16) + " " +
             IntToStr(OccurrenceCount());
    if (!AllPagesSearched()) text += ppLoadStr(1045);
  }
  BeforeFoundTextShown(text);
  SetPanelText(text);
}

void TppTextSearchPreview::UpdateOptionsText(bool aClear) {
  if (!statusBar_ || statusBar_->SimplePanel()) return;
  if (aClear) {
    SetPanelText("");
    return;
  }
  if (cancelled_ || !searchActive_) return;
  // Starts from the found text already in the panel and adds the caption of each option in force,
  // set off by ten spaces. After a cancel or outside a session the panel is left as it is.
  String text = statusBar_->Panel(1)->Text();
  const String gap(10, ' ');
  if (settings_->ShowAll()) text += gap + ppLoadStr(1062);
  if (settings_->CaseSensitive()) text += gap + ppLoadStr(1063);
  if (settings_->WholeWord()) text += gap + ppLoadStr(1064);
  SetPanelText(text);
}
