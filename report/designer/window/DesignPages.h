// The extra pages of a designer window: one tab per page class registered under the window's
// class name, placed in front of the window's own tabs, and the moments the window passes on
// to them. The designer window keeps one of these and calls it; it holds no page logic itself.
//
// `DesignPages.h`: `TppDesignPages`, what a designer window does with the pages, written once: a
// tab per registered class, ordered by the decimal text of `PageOrder` in front of the window's own
// tabs ("10" before "2"); rebuilt on every registry change; the page control's
// `OnChanging`/`OnChange` ask the page left and the page entered (`Activate`) before telling them
// (`SetActive`); language changes copy each page's caption to its tab; the broadcasts 0-8, where
// only CloseQuery can stop the round.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/ObjectBase.h"

class TPageControl;
class TTabSheet;
class TppComponentDesigner;
class TppCustomReport;
class TppDesignModule;

// The moments broadcast to every page, in the order of the pages.
enum class TppDesignPageMoment : Integer {
  PreviewStarting = 0,
  PreviewEnded = 1,
  DesignerClosing = 2,
  CloseQuery = 3,
  SavePreferences = 4,
  LoadPreferences = 5,
  BeforeTemplateLoad = 6,
  AfterTemplateLoad = 7,
  BeforeTemplateSave = 8,
};

class TppDesignPages {
 public:
  // The page control holds the window's own tabs already; the pages' tabs go in front of them.
  TppDesignPages(TppComponentDesigner* aDesigner, TPageControl* aPageControl);
  ~TppDesignPages();
  TppDesignPages(const TppDesignPages&) = delete;
  TppDesignPages& operator=(const TppDesignPages&) = delete;

  // Frees the pages there are (and their tabs), then makes a tab and a page for each class
  // registered under the designer's class name, in registration order, hands each the
  // designer's report and orders the tabs by the decimal text of the pages' PageOrder.
  void Rebuild();
  // Frees every page and its tab.
  void Clear();

  int Count() const { return static_cast<int>(pages_.size()); }
  // In the order the pages were made (the order of the broadcasts).
  TppDesignModule* Pages(int index) const { return pages_.at(static_cast<std::size_t>(index)).Page.get(); }
  // Null for a tab of the window's own.
  TppDesignModule* PageOfSheet(TTabSheet* aSheet) const;

  // The page control's OnChanging: the page of the tab being left is asked; when it allows,
  // it is told it is no longer active.
  void TabChanging(bool& aAllowChange);
  // The page control's OnChange: the page of the tab entered is asked, then told.
  void TabChanged();
  void SetReport(TppCustomReport* aReport);
  // Each page, last to first, reloads its texts; its tab takes its caption.
  void LanguageChanged(Integer aLanguageIndex);
  // Tells every page in turn; stops at the first that leaves the flag false (only CloseQuery
  // can) and answers the flag.
  bool Broadcast(TppDesignPageMoment aMoment);

 private:
  struct TEntry {
    std::unique_ptr<TppDesignModule> Page;
    TTabSheet* Sheet;
  };
  TppComponentDesigner* designer_;
  TPageControl* pageControl_;
  std::vector<TEntry> pages_;
};
