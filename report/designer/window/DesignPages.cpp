/*
 * Creates a tab sheet and a page for each module class that GetDesignModules reports for the
 * designer's class, and passes the designer's events on to those pages. Rebuild fills the list
 * that the other methods walk, so until it has run they find no page and do nothing. A tab change
 * takes two steps: TabChanging asks the current page and deactivates it, then TabChanged asks the
 * page now current and activates it.
 */
#include "report/designer/window/DesignPages.h"

#include <algorithm>

#include "platform/gui/PageControl.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerInterfaces.h"

TppDesignPages::TppDesignPages(TppComponentDesigner* aDesigner, TPageControl* aPageControl)
    : designer_(aDesigner), pageControl_(aPageControl) {}

TppDesignPages::~TppDesignPages() { Clear(); }

void TppDesignPages::Clear() {
  // The list is emptied before anything is destroyed, so a call back into this object during the
  // teardown meets no half-destroyed page.
  std::vector<TEntry> old = std::move(pages_);
  pages_.clear();
  for (TEntry& entry : old) {
    // The page was created on the sheet, so it has to go before the sheet does.
    entry.Page.reset();
    delete entry.Sheet;
  }
}

void TppDesignPages::Rebuild() {
  Clear();
  std::vector<TppDesignModuleClass> classes;
  GetDesignModules(designer_->ClassType(), classes);
  for (TppDesignModuleClass moduleClass : classes) {
    auto* sheet = new TTabSheet(designer_);
    sheet->SetPageControl(pageControl_);
    std::unique_ptr<TppDesignModule> page(moduleClass->Create(sheet, designer_));
    page->SetReport(designer_->GetReport());
    sheet->SetCaption(page->Caption());
    pages_.push_back({std::move(page), sheet});
  }
  // Ordered as text: "10" comes before "2". Pages of one order keep registration order.
  std::vector<const TEntry*> order;
  // Pointers into pages_ hold only because the list has stopped growing. Sorting them moves the
  // tabs and leaves pages_ in creation order.
  for (const TEntry& entry : pages_) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](const TEntry* a, const TEntry* b) {
    return IntToStr(a->Page->PageOrder()) < IntToStr(b->Page->PageOrder());
  });
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->Sheet->SetPageIndex(static_cast<Integer>(i));
}

TppDesignModule* TppDesignPages::PageOfSheet(TTabSheet* aSheet) const {
  for (const TEntry& entry : pages_)
    if (entry.Sheet == aSheet) return entry.Page.get();
  return nullptr;
}

void TppDesignPages::TabChanging(bool& aAllowChange) {
  TppDesignModule* page = PageOfSheet(pageControl_->ActivePage());
  if (!page) return;
  bool allow = true;
  page->Activate(allow);
  if (!allow) {
    // Written only on refusal, so a refusal the caller already holds is kept; the page then stays
    // active.
    aAllowChange = false;
    return;
  }
  page->SetActive(false);
}

void TppDesignPages::TabChanged() {
  TppDesignModule* page = PageOfSheet(pageControl_->ActivePage());
  if (!page) return;
  bool allow = true;
  page->Activate(allow);
  if (allow) page->SetActive(true);
}

void TppDesignPages::SetReport(TppCustomReport* aReport) {
  for (TEntry& entry : pages_) entry.Page->SetReport(aReport);
}

void TppDesignPages::LanguageChanged(Integer aLanguageIndex) {
  for (auto entry = pages_.rbegin(); entry != pages_.rend(); ++entry) {
    entry->Page->LanguageChanged(aLanguageIndex);
    // The caption is read again only after the page has switched language, otherwise the tab would
    // keep the old text.
    entry->Sheet->SetCaption(entry->Page->Caption());
  }
}

bool TppDesignPages::Broadcast(TppDesignPageMoment aMoment) {
  bool flag = true;
  for (TEntry& entry : pages_) {
    TppDesignModule* page = entry.Page.get();
    switch (aMoment) {
      case TppDesignPageMoment::PreviewStarting: page->PreviewStarting(); break;
      case TppDesignPageMoment::PreviewEnded: page->PreviewEnded(); break;
      case TppDesignPageMoment::DesignerClosing: page->DesignerClosing(); break;
      case TppDesignPageMoment::CloseQuery: page->CloseQuery(flag); break;
      case TppDesignPageMoment::SavePreferences: page->SavePreferences(); break;
      case TppDesignPageMoment::LoadPreferences: page->LoadPreferences(); break;
      case TppDesignPageMoment::BeforeTemplateLoad: page->BeforeTemplateLoad(); break;
      case TppDesignPageMoment::AfterTemplateLoad: page->AfterTemplateLoad(); break;
      case TppDesignPageMoment::BeforeTemplateSave: page->BeforeTemplateSave(); break;
    }
    // Only CloseQuery can clear the flag: the first page to refuse ends the round and later pages
    // are not asked. Other moments reach every page and return true.
    if (!flag) break;
  }
  return flag;
}
