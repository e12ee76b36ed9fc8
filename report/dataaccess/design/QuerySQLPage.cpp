/*
 * Puts a name edit over a memo of the query's SQL and writes changes back to the query that SQL()
 * returns. LoadValues copies the query into the controls, NameChange passes each typed name on,
 * and IsValid checks the name and, for a hand-written query, the text before storing it. The memo
 * is read-only until EditSQLClick turns the query to hand-written text. The filling_ flag tells
 * typing from a fill made by code.
 */
#include "report/dataaccess/design/QuerySQLPage.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

TdaSQLPage::TdaSQLPage(TComponent* aForm, TPageControl* aPageControl) : TdaEditPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaSQLPage::GetCaption() { return ppLoadStr(829); }

void TdaSQLPage::CreateControls() {
  TTabSheet* sheet = TabSheet();
  // With no sheet or no query nothing is built, and nameEdit_, errorLabel_ and memo_ stay null.
  // LoadValues, SheetEnter, SetAllowEditSQL and IsValid test for that.
  if (!sheet || !SQL()) return;
  sheet->OnEnter = TNotifyEvent(this, &TdaSQLPage::SheetEnter);
  auto* top = new TPanel(sheet);
  top->SetParent(sheet);
  top->SetCaption(String());
  top->SetBevelOuter(bvNone);
  top->SetBevelInner(bvLowered);
  top->SetHeight(51);
  top->SetAlign(alTop);
  auto* image = new TImage(sheet);
  image->SetParent(top);
  image->SetBounds(6, 3, 16, 16);
  image->SetTransparent(true);
  auto* nameLabel = new TLabel(sheet);
  nameLabel->SetParent(top);
  nameLabel->SetCaption(ppLoadStr(569));
  nameLabel->SetLeft(28);
  nameLabel->SetTop(4);
  nameEdit_ = new TEdit(sheet);
  nameEdit_->SetParent(top);
  nameEdit_->SetBounds(28, 23, 220, 21);
  nameEdit_->OnChange = TNotifyEvent(this, &TdaSQLPage::NameChange);
  errorLabel_ = new TLabel(sheet);
  errorLabel_->SetParent(top);
  errorLabel_->SetAutoSize(false);
  errorLabel_->Font()->SetColor(clRed);
  errorLabel_->SetWordWrap(true);
  // The label starts 20 pixels right of the edit: 28 + 220 + 20 = 268.
  errorLabel_->SetBounds(nameEdit_->Left() + nameEdit_->Width() + 20, 4, 220, 45);
  errorLabel_->SetVisible(false);
  auto* client = new TPanel(sheet);
  client->SetParent(sheet);
  client->SetCaption(String());
  client->SetBevelOuter(bvNone);
  client->SetAlign(alClient);
  memo_ = new TMemo(sheet);
  memo_->SetParent(client);
  memo_->SetAlign(alClient);
  memo_->SetColor(clBtnFace);
  memo_->SetScrollBars(ssBoth);
  memo_->SetWordWrap(false);
}

void TdaSQLPage::LoadValues() {
  if (!memo_) return;
  // This comes before the edit is filled, so that the edit shows the name the query ends up with.
  MakeUniqueName();
  // Setting the text can fire OnChange; with filling_ set, NameChange returns and doesn't write
  // the name back to the query.
  filling_ = true;
  nameEdit_->SetText(SQL()->DataPipelineName());
  filling_ = false;
  memo_->Lines()->Clear();
  memo_->Lines()->Assign(SQL()->SQLText());
  const bool handWritten = SQL()->EditSQLAsText();
  memo_->SetReadOnly(!handWritten);
  if (!handWritten && !menu_) MakeMenu();
  if (handWritten) memo_->SetColor(clWindow);
}

void TdaSQLPage::MakeMenu() {
  menu_ = new TPopupMenu(TabSheet());
  auto* item = new TMenuItem(menu_);
  item->SetCaption(ppLoadStr(757));
  item->SetVisible(allowEditSQL_);
  item->OnClick = TNotifyEvent(this, &TdaSQLPage::EditSQLClick);
  menu_->Items()->Add(item);
  memo_->SetPopupMenu(menu_);
}

void TdaSQLPage::SetAllowEditSQL(bool aAllow) {
  allowEditSQL_ = aAllow;
  // A writable memo means the query is already hand-written and has no menu to offer.
  if (!memo_ || !memo_->ReadOnly()) return;
  if (menu_) menu_->Items()->Items(0)->SetVisible(aAllow);
  else MakeMenu();
}

void TdaSQLPage::SheetEnter(TObject*) {
  if (nameEdit_ && nameEdit_->CanFocus()) nameEdit_->SetFocus();
}

void TdaSQLPage::DoValidateName(TObject* Sender, const String& aName, bool& aValid) {
  if (OnValidateName) OnValidateName(Sender, aName, aValid);
}

TdaPipelineNameCheck TdaSQLPage::NameCheck() {
  return [this](const String& aName) {
    // The name counts as valid unless the handler says otherwise, so with no handler assigned
    // every name passes.
    bool valid = true;
    DoValidateName(this, aName, valid);
    return valid;
  };
}

void TdaSQLPage::MakeUniqueName() {
  if (!SQL()) return;
  const String name = SQL()->DataPipelineName();
  const String unique = daUniquePipelineName(name, NameCheck());
  if (unique != name) SQL()->SetDataPipelineName(unique);
}

void TdaSQLPage::NameChange(TObject*) {
  if (filling_ || activating_ || !SQL()) return;
  SQL()->SetDataPipelineName(ppTextToIdentifier(nameEdit_->Text()));
}

void TdaSQLPage::ShowError(const String& aText) {
  errorLabel_->SetCaption(aText);
  errorLabel_->SetVisible(true);
}

bool TdaSQLPage::IsValid() {
  if (!SQL() || !errorLabel_) return true;
  // The name is read from the query, not the edit, since NameChange has already stored it there as
  // an identifier.
  const String error = daPipelineNameError(SQL()->DataPipelineName(), NameCheck());
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  if (SQL()->EditSQLAsText()) {
    // The test and the store use the same copy of the memo's lines, and SetSQLText is reached only
    // when the test passes.
    TStringList lines;
    lines.Assign(memo_->Lines());
    if (!TdaSQL::CheckSQLText(SQL(), lines)) return false;
    SQL()->SetSQLText(&lines);
  }
  return true;
}

void TdaSQLPage::EditSQLClick(TObject*) {
  const String text = ppLoadStr(725) + "\r\n\r\n" + ppLoadStr(801);
  if (ppShowMessageDialog(String(), text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) return;
  // The menu runs this click: it is only let go, and goes with the tab.
  memo_->SetPopupMenu(nullptr);
  menu_ = nullptr;
  memo_->SetReadOnly(false);
  memo_->SetColor(clWindow);
  // The flag is set before OnEditSQL fires, so its handler already finds a hand-written query.
  SQL()->SetEditSQLAsText(true);
  OnEditSQL.CallIfAssigned(this);
}
