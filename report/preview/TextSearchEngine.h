// The preview's text search engines. The base keeps an off-screen screen device that takes the
// viewer's place at the publisher while it searches, so pages it asks for are made off screen
// and the viewer keeps its page; it walks the publisher's cached pages and then requested
// pages, stops on request, and turns occurrences into highlights through the registered
// highlighters. The standard engine finds matches in text commands line by line and keeps
// them in a page list for navigation. A search asked for while the producer generates pages
// waits until that generation has returned: the engine is never entered twice.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "report/foundation/Communicator.h"
#include "report/preview/TextSearchPages.h"

class TCanvas;
class TppDrawCommand;
class TppDrawText;
class TppPage;
class TppProducer;
class TppPublisher;
class TppScreenDevice;
class TppTextSearchDrawCommandHighlighter;
class TppTextSearchSettings;
class TppViewer;

class TppTextSearchCustomEngine : public TppCommunicator {
  KOVAR_CLASS(TppTextSearchCustomEngine, TppCommunicator)
  explicit TppTextSearchCustomEngine(TComponent* aOwner = nullptr);
  ~TppTextSearchCustomEngine() override;

  // ---- what descendants decide ----
  virtual Integer GetCurrentPageNo() = 0;
  virtual Integer GetOccurrenceCount() = 0;
  virtual Integer GetCurrentOccurrenceNumber() = 0;
  virtual Integer GetFoundPage() = 0;
  virtual bool FirstOccurrence() = 0;
  virtual bool LastOccurrence() = 0;
  virtual bool NextOccurrence() = 0;
  virtual bool PriorOccurrence() = 0;
  virtual void GotoPage(Integer aPageNo) = 0;
  virtual Integer ResetSearchIndex(Integer n) = 0;

  // ---- hooks ----
  virtual void AfterCreateHighlight(TppTextSearchDrawCommandHighlighter* aHighlighter, TppDrawCommand* aDrawCommand,
                                    TppDrawCommand* aHighlight);
  virtual void BeforeCreateHighlight(TppTextSearchDrawCommandHighlighter*, TppTextSearchOccurrence*,
                                     TppDrawCommand*) {}
  virtual void BeforeDrawHighlight(TppDrawCommand*) {}
  // Each page the publisher publishes while it caches pages.
  virtual void PagePublished(TppPage*) {}

  // Removes every highlight from its page and frees it, last first.
  virtual void ClearHighlights();
  virtual void HighlightCurrentDrawCommand(TppPage* aPage);
  // Canvas released, scales 1.0, nothing searched, no highlights; the start page, the
  // cancelled flag and the settings stay.
  virtual void Reset();
  // A new search. While the producer generates pages the search waits for that generation to
  // return and answers false; OnSearchComplete tells when it has run, waited or not.
  virtual bool Search(const String& aText);
  virtual bool SearchPage(TppPage* aPage, const String& aText);

  // ---- attachments ----
  TppViewer* Viewer() const { return viewer_; }
  void SetViewer(TppViewer* aViewer);
  TppTextSearchSettings* TextSearchSettings() const { return settings_; }
  void SetTextSearchSettings(TppTextSearchSettings* aSettings);
  bool GetCaseSensitive() const;
  bool GetShowAll() const;
  bool GetWholeWord() const;

  // ---- page walks ----
  bool SearchPages();
  Integer SearchCachedPages(TppPublisher* aPublisher);
  Integer SearchRequestedPages();
  Integer NavigateForward(const String& aText, bool aStopAtFirst);
  Integer SearchNextPage(const String& aText) { return NavigateForward(aText, true); }
  Integer SearchRemainingPages(const String& aText) { return NavigateForward(aText, false); }
  void RequestPage(Integer aPageNo);
  // Has the whole report made on the off-screen device, into the publisher's cache.
  void GenerateAllPages();
  void SetViewerActive(bool aActive);
  bool IsViewerActive() const { return suspend_ > 0; }
  void AssignCanvasScale();
  TppDrawCommand* CreateHighlightDrawCommand(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence);
  void DrawHighlights(TppPage* aPage);
  void CancelSearch();
  // True while a search waits for the producer's generation to return.
  bool SearchWaiting() const { return waitingId_ != 0; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Page received by the off-screen device (98) and page published (99); the page-draw
  // events (92, 93) are heard and ignored.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  TppScreenDevice* OffScreenDevice() const { return offScreenDevice_; }
  TppPublisher* Publisher() const { return publisher_; }
  const std::vector<TppDrawCommand*>& HighlightDrawCommands() const { return highlights_; }
  const String& SearchText() const { return searchText_; }
  TCanvas* Canvas() const { return canvas_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  bool Cancelled() const { return cancelled_; }
  bool AllPagesSearched() const { return allPagesSearched_; }
  // A search on preview: the whole report is generated and searched at once.
  bool ExhaustiveSearch() const { return exhaustiveSearch_; }
  void SetExhaustiveSearch(bool value) { exhaustiveSearch_ = value; }
  Integer StartPage() const { return startPage_; }
  void SetStartPage(Integer value) { startPage_ = value; }
  Integer LastPageSearched() const { return lastPageSearched_; }
  // The page last requested on the off-screen device, as that device keeps it; nil when the
  // request delivered nothing.
  TppPage* ReceivedPage() const { return receivedPage_; }

  std::function<void(bool aFound)> OnSearchComplete;

 protected:
  // The search proper, run once the producer is idle.
  virtual bool RunSearch(const String& aText);
  // Lets the cancel button in while a walk goes on.
  void ProcessPendingMessages();
  void StopWaiting();
  // The off-screen bitmap takes the viewer's size.
  void SizeOffScreenBitmap();

  TppViewer* viewer_ = nullptr;
  TppScreenDevice* offScreenDevice_ = nullptr;  // owned
  TppPublisher* publisher_ = nullptr;
  TppTextSearchSettings* settings_ = nullptr;
  std::vector<TppDrawCommand*> highlights_;  // owned
  String searchText_;
  TCanvas* canvas_ = nullptr;
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
  bool cancelled_ = false;
  bool allPagesSearched_ = false;
  bool exhaustiveSearch_ = false;
  Integer startPage_ = 1;
  Integer lastPageSearched_ = 0;
  Integer foundPage_ = -1;
  TppPage* receivedPage_ = nullptr;
  Integer suspend_ = 1;
  Integer waitingId_ = 0;
  TppProducer* waitingOn_ = nullptr;
  bool destroying_ = false;
  std::chrono::steady_clock::time_point lastMessages_{};
};

class TppTextSearchEngine : public TppTextSearchCustomEngine {
  KOVAR_CLASS(TppTextSearchEngine, TppTextSearchCustomEngine)
  explicit TppTextSearchEngine(TComponent* aOwner = nullptr);
  ~TppTextSearchEngine() override;

  static String EngineName() { return "Standard Search"; }

  Integer GetCurrentPageNo() override { return pageList_->CurrentPageNo(); }
  Integer GetOccurrenceCount() override { return pageList_->OccurrenceCount(); }
  Integer GetCurrentOccurrenceNumber() override { return pageList_->CurrentOccurrenceNumber(); }
  Integer GetFoundPage() override { return foundPage_; }
  bool FirstOccurrence() override;
  bool LastOccurrence() override;
  bool NextOccurrence() override;
  bool PriorOccurrence() override;
  void GotoPage(Integer aPageNo) override;
  void HighlightCurrentDrawCommand(TppPage* aPage) override;
  void Reset() override;
  Integer ResetSearchIndex(Integer n) override;
  bool SearchPage(TppPage* aPage, const String& aText) override;

  virtual void BeforeSingleHighlight(TppDrawCommand*, TppTextSearchOccurrence*) {}
  virtual void BeforeMoveBackward() {}
  virtual void BeforeMoveForward() {}
  // The occurrences of one text command, appended to the work list; ESearchEngineError for a
  // command that is no text.
  virtual void BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aIndex,
                                         std::vector<TppTextSearchOccurrence*>& aList, const String& aText);
  virtual void BuildLineOccurrences(TppDrawText* aDrawText, Integer aIndex, std::vector<TppTextSearchOccurrence*>& aList,
                                    Integer aLineNo, const String& aText, const String& aLine);

  // The search page of one report page, or nil: nothing found, cancelled, or an engine error.
  TppTextSearchPage* BuildPageOccurrences(TppPage* aPage, const String& aText);
  void GotoOccurrencePage(Integer aPageNo);
  void CreateEntirePageHighlights(TppPage* aPage);
  void CreateSingleHighlight(TppPage* aPage);
  TppTextSearchOccurrence* CurrentOccurrence() const { return currentOccurrence_; }
  TppTextSearchPageList* PageList() const { return pageList_.get(); }
  Integer LineHeight() const { return lineHeight_; }
  TppDrawCommand* SingleHighlight() const { return singleHighlight_; }

 protected:
  bool RunSearch(const String& aText) override;

 private:
  void SendProgress();
  TppTextSearchOccurrence* NextOccurrenceOrLast();

  std::unique_ptr<TppTextSearchPageList> pageList_;
  TppTextSearchOccurrence* currentOccurrence_ = nullptr;
  Integer lineHeight_ = 0;
  TppDrawCommand* singleHighlight_ = nullptr;
};

// The engine classes the search preview can pick by name.
class TppTextSearchEngineRegistry {
 public:
  using TFactory = std::function<TppTextSearchCustomEngine*()>;
  // ESearchError for a nil class; a class already listed is not added again.
  static void Register(TClass aEngineClass, const String& aEngineName, TFactory aFactory);
  template <class T>
  static void Register() {
    Register(T::StaticClass(), T::EngineName(), [] { return new T(nullptr); });
  }
  static void UnRegister(TClass aEngineClass);
  // The exact name, letter case included; the last match wins; nil for none.
  static TClass GetEngineClass(const String& aName);
  // A new engine of the class, or nil when it is not listed.
  static TppTextSearchCustomEngine* CreateEngine(TClass aEngineClass);
};
