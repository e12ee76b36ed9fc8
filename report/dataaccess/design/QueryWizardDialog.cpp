/*
 * Builds the wizard's form in code and leads the user through pages that share one working query,
 * sql_. SetSQLClass and SetSQL prepare that query before InitializePages creates the pages and
 * passes it to them. Moves between pages go through ShowPage and ActivePageChanged, which work out
 * the current page and the visible buttons from the active tab sheet. Finish checks the pages, the
 * chosen columns and the SQL in that order, and sets the modal result last.
 */
#include "report/dataaccess/design/QueryWizardDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/WorkingQuery.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The buttons share one row from 330 to 353, inside the client height of 360. Back at 239 with
// width 75 ends at 314, where Next begins, so the two touch.
TButton* NewWizardButton(TForm* aForm, Integer aLeft, TNotifyEvent aClick) {
  auto* button = new TButton(aForm);
  button->SetParent(aForm);
  button->SetBounds(aLeft, 330, 75, 23);
  button->OnClick = aClick;
  return button;
}

}  // namespace

TdaQueryWizardDialog::TdaQueryWizardDialog(TComponent* aOwner) : TForm(aOwner) {
  SetColor(clBtnFace);
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{});
  SetPosition(poScreenCenter);
  SetClientWidth(488);
  SetClientHeight(360);
  SetCaption("Query Wizard");
  pnlWizard = new TPanel(this);
  pnlWizard->SetParent(this);
  pnlWizard->SetBevelOuter(bvNone);
  pnlWizard->SetCaption(String());
  pnlWizard->SetBounds(0, 0, 488, 315);
  pnlWizard->SetAlign(alTop);
  pgcWizard = new TPageControl(this);
  pgcWizard->SetParent(pnlWizard);
  pgcWizard->SetTabPosition(tpBottom);
  pgcWizard->SetAlign(alClient);
  bvlSeparator = new TBevel(this);
  bvlSeparator->SetParent(this);
  bvlSeparator->SetShape(bsFrame);
  bvlSeparator->SetBounds(6, 317, 472, 2);
  btnCancel = NewWizardButton(this, 152, TNotifyEvent(this, &TdaQueryWizardDialog::btnCancelClick));
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnPrevious = NewWizardButton(this, 239, TNotifyEvent(this, &TdaQueryWizardDialog::btnPreviousClick));
  btnPrevious->SetCaption("< Back");
  btnNext = NewWizardButton(this, 314, TNotifyEvent(this, &TdaQueryWizardDialog::btnNextClick));
  btnNext->SetCaption("Next >");
  btnFinish = NewWizardButton(this, 402, TNotifyEvent(this, &TdaQueryWizardDialog::btnFinishClick));
  btnFinish->SetCaption("Finish");
}

// The pages hold the query they got through SetSQL, so they must go before it.
TdaQueryWizardDialog::~TdaQueryWizardDialog() {
  daFreePagesThenQuery(pages_, currentPage_, sql_);
}

void TdaQueryWizardDialog::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A query or page freed elsewhere is forgotten here, so that the destructor does not free it a
  // second time.
  if (AComponent == sql_) sql_ = nullptr;
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == AComponent) {
      // The erase moves the later pages down by one, so the search stops right after it.
      pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (AComponent == currentPage_) currentPage_ = nullptr;
}

void TdaQueryWizardDialog::SetSQLClass(TClass aClass) { daReplaceWorkingQuery(this, aClass, sqlClass_, sql_); }

// A table is chosen once in the wizard.
void TdaQueryWizardDialog::SetSQL(TdaSQL* aSQL) { daCopyIntoWorkingQuery(sql_, aSQL, false); }

void TdaQueryWizardDialog::InitializePages() {
  SetCaption(ppLoadStr(811));
  btnFinish->SetCaption(ppLoadStr(764));
  btnCancel->SetCaption(ppLoadStr(738));
  btnPrevious->SetCaption("< " + ppLoadStr(730));
  btnNext->SetCaption(ppLoadStr(791) + " >");
  // The pages are built once; a later call renews the captions and goes back to the first page.
  if (pages_.empty()) {
    auto* tables = new TdaWizardTablePage(this, pgcWizard);
    tables->OnTableAdded = TNotifyEvent(this, &TdaQueryWizardDialog::TableAdded);
    tables->OnTableRemoved = TNotifyEvent(this, &TdaQueryWizardDialog::TableRemoved);
    pages_.push_back(tables);
    pages_.push_back(new TdaWizardFieldPage(this, pgcWizard));
    pages_.push_back(new TdaWizardCalcPage(this, pgcWizard));
    pages_.push_back(new TdaWizardGroupPage(this, pgcWizard));
    pages_.push_back(new TdaWizardSearchPage(this, pgcWizard));
    pages_.push_back(new TdaWizardSortPage(this, pgcWizard));
    auto* finish = new TdaWizardFinishPage(this, pgcWizard);
    finish->OnValidateName = TdaValidateNameEvent(this, &TdaQueryWizardDialog::DoValidateName);
    pages_.push_back(finish);
    // The pages receive the pointer as it is now, so SetSQLClass must have made the query before
    // this.
    for (TdaWizardPage* page : pages_) page->SetSQL(sql_);
  }
  ShowPage(pages_.front());
  // Building and loading the pages is no change.
  if (sql_) sql_->ClearModified();
}

// Gives -1 while no page is current; Back and Next are then hidden, and their click handlers do
// nothing.
int TdaQueryWizardDialog::IndexOfCurrent() const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == currentPage_) return static_cast<int>(i);
  return -1;
}

// Setting the active sheet does not by itself update currentPage_ or the buttons, so
// ActivePageChanged has to follow. A page without a tab sheet is ignored.
void TdaQueryWizardDialog::ShowPage(TdaWizardPage* aPage) {
  if (!aPage || !aPage->TabSheet()) return;
  pgcWizard->SetActivePage(aPage->TabSheet());
  ActivePageChanged();
}

// One chosen table is enough to offer Finish on whichever page is showing; the full checks wait
// for the click.
void TdaQueryWizardDialog::UpdateFinish() { btnFinish->SetVisible(sql_ && sql_->SelectedTableCount() > 0); }

void TdaQueryWizardDialog::ActivePageChanged() {
  currentPage_ = nullptr;
  for (TdaWizardPage* page : pages_)
    if (page->TabSheet() == pgcWizard->ActivePage()) currentPage_ = page;
  // With the seven pages, index 0 hides Back and shows Next, while at index 6 the test 6 + 1 < 7
  // fails and Next is hidden.
  const int at = IndexOfCurrent();
  btnPrevious->SetVisible(at > 0);
  btnNext->SetVisible(at >= 0 && at + 1 < static_cast<int>(pages_.size()));
  UpdateFinish();
  if (currentPage_) currentPage_->Activate();
}

void TdaQueryWizardDialog::TableAdded(TObject*) { UpdateFinish(); }

void TdaQueryWizardDialog::TableRemoved(TObject*) { UpdateFinish(); }

bool TdaQueryWizardDialog::ValidatePages() {
  for (TdaWizardPage* page : pages_) {
    // Finish can be pressed before the later pages were ever shown, so each is built before it is
    // asked.
    page->EnsureBuilt();
    if (!page->IsValid()) {
      // A refusing page that is already showing is left alone, so it is not activated again.
      if (page != currentPage_) ShowPage(page);
      return false;
    }
  }
  return true;
}

// Passes the finish page's question on to the wizard. Without a handler aValid keeps the value the
// caller gave it.
void TdaQueryWizardDialog::DoValidateName(TObject* Sender, const String& aName, bool& aValid) {
  if (OnValidateName) OnValidateName(Sender, aName, aValid);
}

void TdaQueryWizardDialog::btnNextClick(TObject*) {
  const int at = IndexOfCurrent();
  if (at < 0 || at + 1 >= static_cast<int>(pages_.size())) return;
  // Next asks the page being left and stays on it if it refuses. Back asks nothing, so an
  // incomplete page can be left backwards.
  if (!currentPage_->IsValid()) return;
  ShowPage(pages_[static_cast<std::size_t>(at + 1)]);
}

void TdaQueryWizardDialog::btnPreviousClick(TObject*) {
  const int at = IndexOfCurrent();
  if (at > 0) ShowPage(pages_[static_cast<std::size_t>(at - 1)]);
}

void TdaQueryWizardDialog::btnCancelClick(TObject*) { SetModalResult(mrCancel); }

void TdaQueryWizardDialog::btnFinishClick(TObject*) {
  if (!ValidatePages() || !sql_) return;
  // A query with neither a field nor a calculation selects nothing: said so, on the page that
  // chooses the fields, rather than in the database's words.
  if (sql_->SelectFieldCount() == 0 && sql_->CalculationCount() == 0) {
    if (auto* fields = FindPage<TdaWizardFieldPage>()) ShowPage(fields);
    ppShowMessageDialog(ppLoadStr(811), "At least one field must be selected.", mtError, TMsgDlgButtons{mbOK});
    return;
  }
  // When the check fails the dialog stays open, with the result kind and modal result untouched.
  if (!sql_->CheckSQL()) return;
  if (auto* finish = FindPage<TdaWizardFinishPage>()) resultKind_ = finish->ResultKind();
  SetModalResult(mrOk);
}
