/*
 * Builds the code page's main menu from constant tables and sets the item states of the program
 * popup menu. A row's tag ties everything together: it finds the item when captions are loaded,
 * picks the action in the menu's click handler and selects the item whose state is refreshed. The
 * main menu keeps no state of its own beyond its items; it asks the page, its editor and its
 * explorer each time a menu opens or an item is clicked. A new entry therefore needs both a table
 * row and a matching case in that menu's click handler.
 */
#include "report/designer/code/CodeManagerMenus.h"

#include <memory>

#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/designer/code/CodeManager.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Negative so that it can't collide with the command tags, which start at 0 in each menu.
constexpr Integer kCodeMenuSeparator = -1;

// One entry of a menu: its tag, message (0 for a separator), "..." appended, shortcut.
struct TCodeMenuRow {
  Integer tag;
  int message;
  bool ellipsis;
  TShortCut shortCut;
};

TShortCut CodeMenuCtrl(Word aKey) { return ShortCut(aKey, {ssCtrl}); }

// Row order is display order, while the tag is what FileClick switches on, so rows can move but a
// changed tag needs its case changed too.
const TCodeMenuRow kFileRows[] = {
    {0, 138, false, CodeMenuCtrl('S')}, {1, 139, true, 0}, {2, 132, false, 0},
    {kCodeMenuSeparator, 0, false, 0},  {3, 903, true, 0}, {4, 902, true, 0}};
const TCodeMenuRow kEditRows[] = {
    {0, 130, false, CodeMenuCtrl('Z')}, {kCodeMenuSeparator, 0, false, 0}, {1, 123, false, CodeMenuCtrl('X')}, {2, 122, false, CodeMenuCtrl('C')},
    {3, 125, false, CodeMenuCtrl('V')}, {4, 124, false, CodeMenuCtrl('D')}, {5, 127, false, CodeMenuCtrl('A')}};
// Tags 0 to 2 double as the explorer's view numbers, and the separator must stay at index 3, where
// ViewMenuOpening looks for it by position.
const TCodeMenuRow kViewRows[] = {{0, 907, false, 0}, {1, 901, false, 0}, {2, 905, false, 0},
                                  {kCodeMenuSeparator, 0, false, 0}, {3, 906, false, 0}, {4, 904, false, 0}};
const TCodeMenuRow kHelpRows[] = {{0, 144, false, 0}, {kCodeMenuSeparator, 0, false, 0}, {1, 143, false, 0}};

struct TCodeMenu {
  Integer tag;
  int message;
  const TCodeMenuRow* rows;
  std::size_t count;
};

// Taking the array by reference lets N be deduced, so the count follows the table when rows are
// added or removed.
template <std::size_t N>
constexpr TCodeMenu CodeMenu(Integer aTag, int aMessage, const TCodeMenuRow (&aRows)[N]) {
  return {aTag, aMessage, aRows, N};
}

// Each menu's tag is also its index into the tops and clicks arrays, so tags must stay 0 to 3 in
// the order file, edit, view, help.
const TCodeMenu kMenus[] = {CodeMenu(0, 131, kFileRows), CodeMenu(1, 120, kEditRows), CodeMenu(2, 155, kViewRows),
                            CodeMenu(3, 142, kHelpRows)};

String CodeMenuCaption(int aMessage, bool aEllipsis) { return aEllipsis ? ppLoadStrEllipsis(aMessage) : ppLoadStr(aMessage); }

}  // namespace

// ---- TraCodeManagerMenu ---------------------------------------------------------------------

TraCodeManagerMenu::TraCodeManagerMenu(TComponent* aOwner, TraCodeManager* aPage) : TMainMenu(aOwner), page_(aPage) {
  const TNotifyEvent none{};
  file_ = AddTop(0, 10, none);
  edit_ = AddTop(1, 20, TNotifyEvent(this, &TraCodeManagerMenu::EditMenuOpening));
  view_ = AddTop(2, 30, TNotifyEvent(this, &TraCodeManagerMenu::ViewMenuOpening));
  help_ = AddTop(3, 40, none);
  const TNotifyEvent clicks[] = {TNotifyEvent(this, &TraCodeManagerMenu::FileClick),
                                 TNotifyEvent(this, &TraCodeManagerMenu::EditClick),
                                 TNotifyEvent(this, &TraCodeManagerMenu::ViewClick),
                                 TNotifyEvent(this, &TraCodeManagerMenu::HelpClick)};
  TMenuItem* tops[] = {file_, edit_, view_, help_};
  for (const TCodeMenu& menu : kMenus)
    for (std::size_t i = 0; i < menu.count; ++i) {
      const TCodeMenuRow& row = menu.rows[i];
      // A separator has message 0 and so gets an empty event.
      AddItem(tops[menu.tag], row.tag, row.shortCut, row.message ? clicks[menu.tag] : TNotifyEvent());
    }
  // Must come last: command items have no caption until now, and LanguageChanged looks up every
  // one of them by tag.
  LanguageChanged();
}

TMenuItem* TraCodeManagerMenu::AddTop(Integer aTag, Byte aGroupIndex, TNotifyEvent aOpening) {
  auto* item = new TMenuItem(this);
  item->SetTag(aTag);
  item->SetGroupIndex(aGroupIndex);
  item->OnClick = aOpening;
  Items()->Add(item);
  return item;
}

TMenuItem* TraCodeManagerMenu::AddItem(TMenuItem* aParent, Integer aTag, TShortCut aShortCut, TNotifyEvent aClick) {
  auto* item = new TMenuItem(this);
  item->SetTag(aTag);
  if (aTag == kCodeMenuSeparator) item->SetCaption("-");
  item->SetShortCut(aShortCut);
  item->OnClick = aClick;
  aParent->Add(item);
  return item;
}

// Searches direct children only and returns the first match. Callers here use the result
// unchecked, so a tag they ask for must be in that menu's table.
TMenuItem* TraCodeManagerMenu::ItemByTag(TMenuItem* aMenu, Integer aTag) {
  for (int i = 0; i < aMenu->Count(); ++i)
    if (aMenu->Items(i)->Tag() == aTag) return aMenu->Items(i);
  return nullptr;
}

// Rewrites captions on the existing items and creates none, so it can run again after each
// language change. Separators are skipped and keep their "-".
void TraCodeManagerMenu::LanguageChanged() {
  TMenuItem* tops[] = {file_, edit_, view_, help_};
  for (const TCodeMenu& menu : kMenus) {
    TMenuItem* top = tops[menu.tag];
    top->SetCaption(ppLoadStr(menu.message));
    for (std::size_t i = 0; i < menu.count; ++i) {
      const TCodeMenuRow& row = menu.rows[i];
      if (row.message) ItemByTag(top, row.tag)->SetCaption(CodeMenuCaption(row.message, row.ellipsis));
    }
  }
}

// Focus in the editor is the base condition for every command; Undo and Paste also need something
// to undo or paste. With focus, an empty undo history and text to paste, only Undo is disabled.
void TraCodeManagerMenu::EditMenuOpening(TObject*) {
  TraCodeEditor* editor = page_->Editor();
  const bool focused = editor && editor->EditFocused();
  for (int i = 0; i < edit_->Count(); ++i) {
    TMenuItem* item = edit_->Items(i);
    if (item->Tag() == kCodeMenuSeparator) continue;
    bool enabled = focused;
    if (enabled && item->Tag() == 0) enabled = editor->CanUndo();
    if (enabled && item->Tag() == 3) enabled = editor->CanPaste();
    item->SetEnabled(enabled);
  }
}

// View 0 is offered when either option is set, views 1 and 2 each by their own. With events on and
// globals off, items 0 and 1 show and item 2 is hidden.
void TraCodeManagerMenu::ViewMenuOpening(TObject*) {
  TraCodeExplorer* explorer = page_->Explorer();
  // The explorer is null until the page is first built, and the editor used further down exists
  // only from then on.
  if (!explorer) return;
  const TppRSLOptions options = explorer->Options();
  const bool events = options.Contains(roViewEvents);
  const bool globals = options.Contains(roViewGlobals);
  const bool visible[] = {events || globals, events, globals};
  for (Integer view = 0; view < 3; ++view) {
    TMenuItem* item = ItemByTag(view_, view);
    item->SetVisible(visible[view]);
    item->SetChecked(explorer->View() == view);
  }
  // The separator is the menu's fourth entry.
  view_->Items(3)->SetVisible(events || globals);
  ItemByTag(view_, 3)->SetChecked(page_->ToolboxVisible());
  ItemByTag(view_, 4)->SetChecked(page_->Editor()->MessagesVisible());
}

void TraCodeManagerMenu::FileClick(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  TppDesignerWindow* window = page_->Window();
  switch (item->Tag()) {
    case 0:
      page_->CommitEditor();
      if (window && page_->MainReport()) window->Files().SaveReport(page_->MainReport());
      break;
    case 1:
      // Text typed since the editor's last commit belongs in the file as it does for Save.
      page_->CommitEditor();
      if (window && page_->MainReport()) window->Files().SaveReportAs(page_->MainReport());
      break;
    case 2:
      // Sends the window a close message instead of destroying it, so its usual close handling
      // runs.
      if (window) window->Perform(WM_CLOSE);
      break;
    case 3: page_->ImportCode(); break;
    case 4: page_->ExportCode(); break;
    default: break;
  }
}

void TraCodeManagerMenu::EditClick(TObject* Sender) {
  TraCodeEditor* editor = page_->Editor();
  // Tests focus again rather than relying on the enabled states, which are only as fresh as the
  // menu's last opening.
  if (!editor || !editor->EditFocused()) return;
  switch (static_cast<TMenuItem*>(Sender)->Tag()) {
    case 0: editor->Undo(); break;
    case 1: editor->Cut(); break;
    case 2: editor->Copy(); break;
    case 3: editor->Paste(); break;
    case 4: editor->ClearSelection(); break;
    case 5: editor->SelectAll(); break;
    default: break;
  }
}

void TraCodeManagerMenu::ViewClick(TObject* Sender) {
  TraCodeExplorer* explorer = page_->Explorer();
  if (!explorer) return;
  const Integer tag = static_cast<TMenuItem*>(Sender)->Tag();
  if (tag >= 0 && tag <= 2) {
    // The tag is the view number itself; choosing the view already shown does nothing.
    if (explorer->View() != tag) explorer->SetView(static_cast<Byte>(tag));
  } else if (tag == 3) {
    page_->SetToolboxVisible(!page_->ToolboxVisible());
  } else if (tag == 4) {
    page_->Editor()->ShowMessages(!page_->Editor()->MessagesVisible());
  }
}

void TraCodeManagerMenu::HelpClick(TObject* Sender) {
  switch (static_cast<TMenuItem*>(Sender)->Tag()) {
    case 0: page_->ShowHelpContents(); break;
    case 1: {
      // The unique_ptr frees the dialog once ShowModal returns, although it is also given an
      // owner.
      std::unique_ptr<TppForm> about(ppCreateReplaceableForm(TppCustomAboutDialog::StaticClass(), Owner()));
      if (about) about->ShowModal();
      break;
    }
    default: break;
  }
}

// ---- TraProgramPopupMenu --------------------------------------------------------------------

TraProgramPopupMenu::TraProgramPopupMenu(TraCodeEditor* aEditor, TraCodeExplorer* aExplorer)
    : TraCodeEditorPopupMenu(aEditor), editor_(aEditor), explorer_(aExplorer) {}

// Works from the explorer's selection and the editor's state. For a selected handler without a
// program in a writable editor, item 0 is enabled, while items 3 to 6 are disabled because there
// is no program to act on.
void TraProgramPopupMenu::UpdateItems() {
  TListItem* selected = explorer_->List()->Selected();
  TraProgram* program = explorer_->GetSelectedProgram();
  const Byte kind = explorer_->GetSelectedKind();
  const bool editable = !editor_->GetReadOnly();
  const bool shown = selected && program;

  TMenuItem* newItem = ItemByTag(0);
  newItem->SetVisible(kind != rakProcedure && kind != rakFunction);
  newItem->SetEnabled(editable && selected && !program && kind != rakFunction);
  // Records the kind only while item 0 is usable; otherwise the earlier value stays.
  if (newItem->Enabled()) Kind = kind;
  const bool globals = explorer_->Options().Contains(roEditGlobals);
  // These two appear for procedures only and depend on the roEditGlobals option, not on the editor
  // being writable.
  for (Integer tag : {1, 2}) {
    ItemByTag(tag)->SetVisible(kind == rakProcedure);
    ItemByTag(tag)->SetEnabled(globals);
  }
  // Needs just a selected program, so it stays available in a read-only editor.
  ItemByTag(3)->SetEnabled(shown);
  // Items 4 and 5 also need unsaved edits, whereas item 6 works on an unmodified program.
  const bool changed = shown && editable && editor_->Modified();
  ItemByTag(4)->SetEnabled(changed);
  ItemByTag(5)->SetEnabled(changed);
  ItemByTag(6)->SetEnabled(shown && editable);
}
