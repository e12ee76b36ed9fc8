/*
 * Builds the designer's dialog and runs its pages over one working query that they share.
 * InitializePages creates the pages once, gives them the query and opens the tab of the wanted
 * tool; from then on a tab change goes through ActivePageChanged to the page's Activate, which
 * builds it when first shown. The OK and Cancel handlers only set flags beside the buttons' modal
 * results, for the close handler to read. SetSQLClass and SetSQL must come before InitializePages,
 * since the pages are given sql_ there.
 */
#include "report/dataaccess/design/QueryDesignerForm.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/WorkingQuery.h"
#include "report/dataaccess/design/QueryDesignerPages.h"
#include "report/dataaccess/design/QueryCalcPage.h"
#include "report/dataaccess/design/QueryFieldPage.h"
#include "report/dataaccess/design/QueryGroupPage.h"
#include "report/dataaccess/design/QuerySearchPage.h"
#include "report/dataaccess/design/QuerySortPage.h"
#include "report/dataaccess/design/QuerySQLPage.h"
#include "report/dataaccess/design/QueryTablePage.h"
#include "report/foundation/ResourceManager.h"

namespace {

TPanel* NewPanel(TComponent* aOwner, TWinControl* aParent, TAlign aAlign) {
  auto* panel = new TPanel(aOwner);
  panel->SetParent(aParent);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  panel->SetAlign(aAlign);
  return panel;
}

}  // namespace

TdaQueryDesignerForm::TdaQueryDesignerForm(TComponent* aOwner) : TForm(aOwner) {
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSizeable);
  SetWidth(498);
  SetHeight(389);
  SetCaption("Query Designer");
  pnlButtons = NewPanel(this, this, alBottom);
  pnlButtons->SetHeight(34);
  pnlAnchorButtons = NewPanel(this, pnlButtons, alRight);
  pnlAnchorButtons->SetWidth(170);
  btnOK = new TButton(this);
  btnOK->SetParent(pnlAnchorButtons);
  btnOK->SetBounds(6, 4, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  // The modal result asks the dialog to end; OnCloseQuery can still refuse, and by then OnClick
  // has set the flag it reads.
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TdaQueryDesignerForm::btnOKClick);
  btnCancel = new TButton(this);
  btnCancel->SetParent(pnlAnchorButtons);
  btnCancel->SetBounds(88, 4, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = TNotifyEvent(this, &TdaQueryDesignerForm::btnCancelClick);
  pnlForm = NewPanel(this, this, alClient);
  pnlForm->SetBorderWidth(1);
  pgcDesigner = new TPageControl(this);
  pgcDesigner->SetParent(pnlForm);
  pgcDesigner->SetAlign(alClient);
  pgcDesigner->OnChange = TNotifyEvent(this, &TdaQueryDesignerForm::pgcDesignerChange);
}

TdaQueryDesignerForm::~TdaQueryDesignerForm() {
  // A page's destructor takes it off the query's notify list, so the query has to outlive the
  // pages.
  daFreePagesThenQuery(pages_, currentPage_, sql_);
}

void TdaQueryDesignerForm::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == sql_) sql_ = nullptr;
  // pages_ and tools_ are matched by index, so both lose the same entry; otherwise a tool would
  // open its neighbour's tab.
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == AComponent) {
      pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
      tools_.erase(tools_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (AComponent == currentPage_) currentPage_ = nullptr;
}

void TdaQueryDesignerForm::SetSQLClass(TClass aClass) { daReplaceWorkingQuery(this, aClass, sqlClass_, sql_); }

void TdaQueryDesignerForm::SetSQL(TdaSQL* aSQL) { daCopyIntoWorkingQuery(sql_, aSQL, true); }

// ---- pages ------------------------------------------------------------------------------------

void TdaQueryDesignerForm::AddPage(TdaEditPage* aPage, Byte aTool) {
  pages_.push_back(aPage);
  tools_.push_back(aTool);
}

void TdaQueryDesignerForm::CreatePages() {
  if (!SQLAsText) {
    AddPage(new TdaTablePage(this, pgcDesigner), 0);
    AddPage(new TdaFieldPage(this, pgcDesigner), 3);
    AddPage(new TdaCalcPage(this, pgcDesigner), 4);
    AddPage(new TdaGroupPage(this, pgcDesigner), 5);
    AddPage(new TdaSearchPage(this, pgcDesigner), 6);
    AddPage(new TdaSortPage(this, pgcDesigner), 7);
  }
  // Has to be added last, because RemoveVisualPages keeps the last entry and deletes the rest.
  auto* sqlPage = new TdaSQLPage(this, pgcDesigner);
  sqlPage->SetAllowEditSQL(AllowEditSQL);
  sqlPage->OnEditSQL = TNotifyEvent(this, &TdaQueryDesignerForm::RemoveVisualPages);
  sqlPage->OnValidateName = TdaValidateNameEvent(this, &TdaQueryDesignerForm::DoValidateName);
  AddPage(sqlPage, 9);
}

void TdaQueryDesignerForm::InitializePages() {
  SetCaption(ppLoadStr(810));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  // The pages are made once: a second call sets only the captions and the tab, and pages taken
  // away by RemoveVisualPages do not come back.
  if (!pagesMade_) {
    pagesMade_ = true;
    CreatePages();
    for (TdaEditPage* page : pages_) page->SetSQL(sql_);
  }
  if (pages_.empty()) return;
  // Tool 2 is the Tables tab as well; a tool of no tab opens the first.
  const Byte tool = InitialTool == 2 ? 0 : InitialTool;
  // With InitialTool 5 the group page opens; for a hand-written query only tool 9 exists, so the
  // SQL page, being the first, opens instead.
  TdaEditPage* first = pages_.front();
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (tools_[i] == tool) first = pages_[i];
  ShowPage(first);
  // Building and loading the pages is no change.
  if (sql_) sql_->ClearModified();
}

TdaEditPage* TdaQueryDesignerForm::PageOfTab(const TObject* aTabSheet) const {
  for (TdaEditPage* page : pages_)
    if (page->TabSheet() == aTabSheet) return page;
  return nullptr;
}

void TdaQueryDesignerForm::ShowPage(TdaEditPage* aPage) {
  if (!aPage || !aPage->TabSheet()) return;
  // ActivePageChanged is called outright here rather than left to the page control's OnChange.
  pgcDesigner->SetActivePage(aPage->TabSheet());
  ActivePageChanged();
}

void TdaQueryDesignerForm::ActivePageChanged() {
  currentPage_ = PageOfTab(pgcDesigner->ActivePage());
  if (currentPage_) currentPage_->Activate();
}

void TdaQueryDesignerForm::pgcDesignerChange(TObject*) { ActivePageChanged(); }

bool TdaQueryDesignerForm::ValidatePages() {
  TdaEditPage* refused = nullptr;
  for (TdaEditPage* page : pages_) {
    // A page never shown has no controls to check, so it is built first. Pages behind the first
    // refusal are neither built nor asked.
    page->EnsureBuilt();
    if (!page->IsValid()) {
      refused = page;
      break;
    }
  }
  if (!refused) return true;
  // A refusing page that is already on show is not activated again.
  if (refused != currentPage_) ShowPage(refused);
  return false;
}

void TdaQueryDesignerForm::RemoveVisualPages(TObject*) {
  if (pages_.size() < 2) return;
  // Deleting a page runs Notification, which erases it from pages_, so the loop walks a copy. The
  // last page is left out: it is the one whose OnEditSQL leads here.
  std::vector<TdaEditPage*> gone(pages_.begin(), pages_.end() - 1);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) delete *it;
  ShowPage(pages_.back());
}

void TdaQueryDesignerForm::DoValidateName(TObject* Sender, const String& aName, bool& aValid) {
  // With no handler, aValid keeps the value the caller gave it.
  if (OnValidateName) OnValidateName(Sender, aName, aValid);
}

void TdaQueryDesignerForm::btnOKClick(TObject*) { okPressed_ = true; }

void TdaQueryDesignerForm::btnCancelClick(TObject*) { cancelled_ = true; }
