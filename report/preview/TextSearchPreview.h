// The preview's find panel. TppCustomSearchPreview holds the behaviour: it owns a search
// engine and a copy of the report's search options, runs the search actions (search, first,
// prior, next, last, cancel, clear) under an action lock, keeps the viewer's page and the
// engine's highlights in step while the user pages, and tells the preview when its panel is
// shown or hidden (event 102) and when an action has ended (event 103).
// TppTextSearchPreview adds what the user sees: the edit box, the four occurrence buttons,
// Find and Done, the options menu, the two layouts and the result texts in the status bar.
#pragma once

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/StatusBar.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/TextSearchSettings.h"

class TppTextSearchCustomEngine;
class TppViewer;

// Abstract: a concrete panel must supply SaveToSettings, LayoutVertical and LayoutHorizontal, as
// TppTextSearchPreview does. The other virtuals have a base version, so an override that still
// wants the shared behaviour has to call it.
class TppCustomSearchPreview : public TppCommunicator {
  KOVAR_CLASS(TppCustomSearchPreview, TppCommunicator)
  using OwnerType = TComponent;

  // The numbers are fixed explicitly and 5 is not used. PerformSearchAction, BeforeAction and
  // AfterAction take a plain Integer, so renumbering would change the meaning of any number stored
  // or passed outside this enum. Next (2) comes before prior (3).
  enum TSearchAction : Integer { saSearch = 0, saFirst = 1, saNext = 2, saPrior = 3, saLast = 4, saCancel = 6, saClear = 7 };

  explicit TppCustomSearchPreview(TComponent* aOwner);
  ~TppCustomSearchPreview() override;

  // ---- virtual operations ----
  virtual void SearchStarted();
  virtual void SaveToSettings() = 0;
  // The base version is what makes IsSearchActive answer false again. An override that does not
  // call it must clear searchActive_ itself. The separate searching_ flag behind IsSearching is
  // not touched here.
  virtual void SearchEnded() { searchActive_ = false; }
  virtual void ClearSearch();
  virtual void HandleSearchError(std::exception_ptr aError);
  virtual void ResetControls();
  // The same text is returned by EngineName of TppTextSearchRichTextEngine. Changing only one of
  // them makes the two names differ.
  virtual String SearchEngineName() const { return "Full Search"; }
  virtual bool NeedsNewSearch();
  virtual void Search();
  virtual void SetBusy(bool aBusy);
  // Here the handler is only stored, not attached to a control; TppTextSearchPreview overrides
  // this.
  virtual void SetKeyDownHandler(TKeyEvent aHandler) { keyDownHandler_ = aHandler; }
  virtual void ShowToolbar();
  virtual void UpdateStatus();
  virtual void ResetSearchState();
  virtual void LayoutVertical() = 0;
  virtual void LayoutHorizontal() = 0;
  virtual void AfterAction(Integer aAction);
  virtual void BeforeAction(Integer aAction);
  virtual void BeforePreview();
  virtual void BeforeGotoPage(Integer aPageNo);
  virtual void CreateControls(TWinControl* aPanel);
  virtual void LanguageChanged() {}
  virtual void StatusChange();

  // ---- used by the preview ----
  TppViewer* Viewer() const { return viewer_; }
  void SetViewer(TppViewer* aViewer);
  TStatusBar* StatusBar() const { return statusBar_; }
  void SetStatusBar(TStatusBar* aStatusBar);
  // The options go into the preview's own settings object, which stays the same object; pointers
  // obtained from TextSearchSettings therefore remain valid across this call.
  void AssignSettings(TppTextSearchSettings* aSettings) { settings_->Assign(aSettings); }
  void ToggleToolbar();
  void CancelSilently();
  bool IsSearchActive() const { return searchActive_; }
  bool IsSearching() const { return searching_; }
  Integer ToolbarWidth() const { return toolbarWidth_; }
  bool ToolbarVisible() const { return toolbarVisible_; }

  void PerformSearchAction(Integer aAction);
  // The pointer is lent: settings_ keeps ownership, so callers must not delete it or use it after
  // the preview is gone.
  TppTextSearchSettings* TextSearchSettings() const { return settings_.get(); }
  TppTextSearchCustomEngine* Engine() const { return engine_; }
  TWinControl* Panel() const { return panel_; }
  const String& SearchText() const { return searchText_; }
  Integer CurrentIndex() const { return currentIndex_; }
  bool Cancelled() const { return cancelled_; }
  // True both at index 0 and at the initial -1, so a true answer does not prove that there is a
  // current match.
  bool AtFirst() const { return currentIndex_ <= 0; }
  bool AtLast() const;

  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 protected:
  void CreateSearchEngine();
  void GoFirst();
  void GoNext();
  void GoPrior();
  void GoLast();
  void GotoFoundPage(Integer aPageNo);
  void HighlightPage();
  void RepaintViewer();
  void ResetSearch();
  void CancelPreviewSearch();
  void RunSearchOnPreview();
  void AfterPageDrawn();
  bool ShowAllPage();
  void SearchPageRange(Integer aFrom, Integer aTo);
  void CompleteSearchForLastPage();
  virtual void DisableToolbar();
  void ProcessPendingMessages();
  Integer ViewerPageNo() const;
  Integer OccurrenceCount() const;
  bool AllPagesSearched() const;

  // Automatic highlighting on page draws is held while the plug-in moves the viewer itself.
  struct THighlightHold {
    // The counter starts at 1, so one hold brings it to 0 and a nested one to -1. It is back at 1
    // only when the outermost hold ends, which is why this is a count and not a flag.
    explicit THighlightHold(TppCustomSearchPreview* p) : preview(p) { --preview->highlightCounter_; }
    // Giving the count back in the destructor covers early returns and exceptions as well. A hold
    // must not outlive its preview, because this writes through the pointer.
    ~THighlightHold() { ++preview->highlightCounter_; }
    TppCustomSearchPreview* preview;
  };

  // Owned and released with the preview. AssignSettings dereferences it without a test, so it has
  // to be set before that call.
  std::unique_ptr<TppTextSearchSettings> settings_;
  TppViewer* viewer_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
  TWinControl* panel_ = nullptr;
  // A raw pointer, so unlike settings_ it is not released automatically when the members are
  // destroyed.
  TppTextSearchCustomEngine* engine_ = nullptr;  // owned
  TClass engineClass_ = nullptr;
  String searchText_;
  // Counts from zero, with -1 before any match is current. With three matches the valid values are
  // 0, 1 and 2, and AtFirst holds for -1 and 0.
  Integer currentIndex_ = -1;
  Integer searchStartPage_ = 1;
  Integer lastHighlightedPage_ = 0;
  bool toolbarVisible_ = false;
  Integer toolbarWidth_ = 0;
  bool optionsChanged_ = false;
  bool pagesChanged_ = false;
  bool searchOnPreviewPending_ = false;
  bool highlightAfterSearch_ = true;
  bool suppressStateEvent_ = false;
  bool searching_ = false;
  bool cancelled_ = false;
  bool searchActive_ = false;
  // Changed in pairs by THighlightHold; the resting value is 1, not 0. Starting it at 0 would make
  // the unheld state look like a single hold.
  Integer highlightCounter_ = 1;
  Integer actionLock_ = 0;
  bool busy_ = false;
  TCursor savedCursor_ = 0;
  TKeyEvent keyDownHandler_;
  bool destroying_ = false;
};

// Completes the abstract base by implementing both layouts and SaveToSettings, so this is the
// class that can be created and registered as the search preview.
class TppTextSearchPreview : public TppCustomSearchPreview {
  KOVAR_CLASS(TppTextSearchPreview, TppCustomSearchPreview)
  using OwnerType = TComponent;

  explicit TppTextSearchPreview(TComponent* aOwner);

  void SaveToSettings() override;
  void ClearSearch() override;
  void HandleSearchError(std::exception_ptr aError) override;
  void ResetControls() override;
  bool NeedsNewSearch() override;
  void Search() override;
  void SetBusy(bool aBusy) override;
  void SetKeyDownHandler(TKeyEvent aHandler) override;
  void UpdateStatus() override;
  void ResetSearchState() override;
  void LayoutVertical() override;
  void LayoutHorizontal() override;
  void BeforePreview() override;
  void CreateControls(TWinControl* aPanel) override;
  void LanguageChanged() override;
  void StatusChange() override;

  // The text is passed by reference so that a subclass can replace it before it is shown; the base
  // leaves it as it is.
  virtual void BeforeFoundTextShown(String& aText) { (void)aText; }
  virtual void UpdateMenuChecks();
  virtual void CreatePopupMenu(TComponent* aOwner);
  void UpdateButtons();
  void UpdateFoundText();
  void UpdateOptionsText(bool aClear);
  void DisableNavButtons();

  // ---- the controls, owned by the panel ----
  TEdit* SearchEdit() const { return edit_; }
  TSpeedButton* FirstButton() const { return first_; }
  TSpeedButton* PriorButton() const { return prior_; }
  TSpeedButton* NextButton() const { return next_; }
  TSpeedButton* LastButton() const { return last_; }
  TButton* FindButton() const { return find_; }
  TButton* DoneButton() const { return done_; }
  TPopupMenu* OptionsMenu() const { return menu_; }
  TMenuItem* ShowAllItem() const { return showAllItem_; }
  TMenuItem* CaseSensitiveItem() const { return caseItem_; }
  TMenuItem* WholeWordItem() const { return wholeWordItem_; }
  TMenuItem* FirstPageItem() const { return firstPageItem_; }
  TMenuItem* CurrentPageItem() const { return currentPageItem_; }

 protected:
  void DisableToolbar() override;

 private:
  // Key is a reference, so the handler can change the character that the caller goes on with.
  void EditKeyPress(TObject* Sender, char& Key);
  void ButtonClick(TObject* Sender);
  void OptionClick(TObject* Sender);
  void StartPageClick(TObject* Sender);
  TSpeedButton* AddButton(TClass aIcon, Integer aTag);
  TMenuItem* AddItem(TNotifyEvent aClick);
  void SetPanelText(const String& aText);

  // All the control pointers start as null and are only borrowed. The panel owns the controls, so
  // deleting them here would free them twice.
  TEdit* edit_ = nullptr;
  TSpeedButton* first_ = nullptr;
  TSpeedButton* prior_ = nullptr;
  TSpeedButton* next_ = nullptr;
  TSpeedButton* last_ = nullptr;
  TButton* find_ = nullptr;
  TButton* done_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  TMenuItem* showAllItem_ = nullptr;
  TMenuItem* caseItem_ = nullptr;
  TMenuItem* wholeWordItem_ = nullptr;
  TMenuItem* separator_ = nullptr;
  TMenuItem* firstPageItem_ = nullptr;
  TMenuItem* currentPageItem_ = nullptr;
};
