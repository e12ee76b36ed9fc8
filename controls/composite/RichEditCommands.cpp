// The rich edit's own commands: its context menu and how the menu follows PopupOptions, find
// and replace through the system's modeless dialogs, and the font dialog.
#include <algorithm>

#include "controls/composite/CustomRichEdit.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Menus.h"

namespace {

// The own menu's items, in order.
enum RichPopupItemIndex {
  // These values index the option table below, the handler table in BuildPopupMenu and
  // TCommandState::Items, so an item added or moved here must be added or moved in both tables as
  // well.
  kRichPopupEdit, kRichPopupLine1, kRichPopupCut, kRichPopupCopy, kRichPopupPaste, kRichPopupLine2,
  kRichPopupBold, kRichPopupItalic, kRichPopupUnderline, kRichPopupLine3, kRichPopupFont, kRichPopupBullet,
  kRichPopupParagraph, kRichPopupTabs, kRichPopupLine4, kRichPopupFind, kRichPopupReplace, kRichPopupLine5,
  kRichPopupInsertObject, kRichPopupSpellCheck, kRichPopupItemCount
};

// The option each command item stands for (separators have none).
constexpr int kRichPopupItemOption[kRichPopupItemCount] = {
    rpoPopupEdit, -1, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, -1, rpoPopupBold, rpoPopupItalic,
    rpoPopupUnderline, -1, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, -1,
    rpoPopupFind, rpoPopupReplace, -1, rpoPopupInsertObject, rpoPopupMSWordSpellCheck};

// Whether the class or one of its ancestors has this name.
bool RichEditDescendsFromName(const TObject* object, const char* name) {
  // Walks from the object's own class up to the root and compares names, so the test works without
  // a declaration of the class asked about.
  for (TClass info = object->ClassType(); info; info = info->Parent)
    if (String(info->Name) == name) return true;
  return false;
}

// Bits that SearchWithDialog combines for FindTextInRange; both together give 3.
constexpr Integer kRichFindWholeWord = 1, kRichFindMatchCase = 2;

}  // namespace

// Holds the dialogs, the menu and the progress of a search for one control, and receives their
// events. Menu clicks go back to the control's public commands, while the dialog buttons end up in
// SearchWithDialog.
struct TwwCustomRichEdit::TCommandState : TObject {
  explicit TCommandState(TwwCustomRichEdit* owner) : Edit(owner) {}

  TwwCustomRichEdit* Edit;
  // The dialogs and the menu are created with the control as their owner, so this state only
  // points to them and never deletes them.
  TFindDialog* Find = nullptr;
  TReplaceDialog* Replace = nullptr;
  TFontDialog* Font = nullptr;
  TPopupMenu* Menu = nullptr;
  TMenuItem* Items[kRichPopupItemCount] = {};
  // Offered again by OpenSearch when the selection can't serve as search text.
  String LastFindText;
  // Set once the search has gone past the end and restarted at 0; from then on StartPosition is
  // the limit.
  bool Wrapped = false;
  Integer StartPosition = 0;
  bool SavedHideSelection = true;

  // Both dialogs send their find event here. The text is copied into the Find dialog because
  // DoFindNext reads it from there, whichever dialog was pressed.
  void FindClicked(TObject* Sender) {
    auto* dialog = static_cast<TFindDialog*>(Sender);
    LastFindText = dialog->FindText();
    Find->SetFindText(LastFindText);
    Edit->DoFindNext();
  }
  void ReplaceClicked(TObject*) {
    LastFindText = Replace->FindText();
    Edit->DoReplace();
  }
  void DialogClosed(TObject*) { Edit->SetHideSelection(SavedHideSelection); }

  void OpenSearch(TFindDialog* dialog) {
    const String selected = Edit->SelText();
    // A selection holding a carriage return runs over more than one paragraph and is passed over
    // in favour of the last text searched for.
    const bool takeSelection = Edit->SelLength() > 0 && selected.find('\r') == String::npos;
    dialog->SetFindText(takeSelection ? selected : LastFindText);
    Wrapped = false;
    // Each opening starts a new round at the present caret; SearchWithDialog ends that round when
    // it comes back to this position.
    StartPosition = Edit->SelStart();
    SavedHideSelection = Edit->HideSelection();
    // The selection has to stay visible while the dialog has the focus, or a found match could not
    // be seen. DialogClosed puts the saved setting back, so it must be read before this line.
    Edit->SetHideSelection(false);
    dialog->Execute();
  }

  Integer Search(const String& text, Integer from, Integer options) {
    return Edit->FindTextInRange(text, from, Edit->GetTextLen(), options);
  }

  // Each pass replaces the current selection if it is a match (only when replacing), then selects
  // the next match. A plain find or a single replace makes one pass; Replace All repeats until no
  // match is left and the return after the message ends the loop.
  void SearchWithDialog(TFindDialog* dialog, bool replacing) {
    do {
      const TFindOptions dialogOptions = dialog->Options();
      Integer options = 0;
      if (dialogOptions.Contains(frMatchCase)) options |= kRichFindMatchCase;
      if (dialogOptions.Contains(frWholeWord)) options |= kRichFindWholeWord;
      const String findText = dialog->FindText();
      const Integer findLength = static_cast<Integer>(findText.size());
      if (replacing) {
        const String replaceText = static_cast<TReplaceDialog*>(dialog)->ReplaceText();
        const Integer start = Edit->SelStart();
        // Replaces only a selection that is exactly a match under the current options. With "cat"
        // sought and 10 to 13 selected, the search from 10 must return 10 and the length must be
        // 3; otherwise the selection is left alone and the search just moves on.
        if (findLength > 0 && Search(findText, start, options) == start && Edit->SelLength() == findLength) {
          Edit->SetSelText(replaceText);
          // The caret goes behind the new text so that it isn't searched again; replacing "a" with
          // "aa" would otherwise never finish.
          Edit->SetSelStart(start + static_cast<Integer>(replaceText.size()));
          Edit->SetSelLength(0);
          // After the wrap, replacements happen in front of StartPosition and shift the text
          // there. With "cat" replaced by "tiger", a limit of 50 becomes 52.
          if (Wrapped) StartPosition += static_cast<Integer>(replaceText.size()) - findLength;
        }
      }
      // A match under the caret itself counts when nothing is selected: the caret placed after a
      // replacement is often right before the next match, and a caret at a match is its start.
      const Integer from = Edit->SelStart() + (Edit->SelLength() > 0 ? 1 : 0);
      // An empty search text counts as not found and goes straight to the message.
      Integer found = findLength > 0 ? Search(findText, from, options) : -1;
      if (Wrapped) {
        // Beyond the limit lies text this round has already covered. A match exactly at
        // StartPosition still counts, since a match selected when the dialog opened is skipped at
        // first and reached only this way.
        if (found > StartPosition) found = -1;
      } else if (found < 0 && Edit->SelStart() > 0 && findLength > 0) {
        // Second half of the round. With the caret at 20 and the only match at 5, the first search
        // fails, this one returns 5, and 5 is within the limit. The next press searches from 6,
        // fails with Wrapped set, and reports no more matches. A caret at 0 has nothing before it,
        // so no wrap is tried.
        found = Search(findText, 0, options);
        Wrapped = true;
        if (found > StartPosition) found = -1;
      }
      if (found < 0) {
        MessageDlg(GlobalIntl->UserMessages()->LocateNoMoreMatches, mtInformation, {mbOK});
        // The next press begins a new round from where the caret stands now.
        StartPosition = Edit->SelStart();
        Wrapped = false;
        return;
      }
      // The match is only selected here; replacing it is left to the next pass or the next press
      // of Replace.
      Edit->SetSelStart(found);
      Edit->SetSelLength(findLength);
    } while (dialog->Options().Contains(frReplaceAll));
  }

  void EditClicked(TObject*) { Edit->ExecuteEditor(); }
  void CutClicked(TObject*) { Edit->CutToClipboard(); }
  void CopyClicked(TObject*) { Edit->CopyToClipboard(); }
  void PasteClicked(TObject*) { Edit->PasteFromClipboard(); }
  void EffectClicked(TObject* Sender) {
    auto* item = static_cast<TMenuItem*>(Sender);
    // One handler serves three items, told apart by identity: 0 is bold, 1 italic, and what
    // remains, underline, is 2.
    const Integer effect = item == Items[kRichPopupBold] ? 0 : item == Items[kRichPopupItalic] ? 1 : 2;
    Edit->BeginFieldEdit();
    // The check mark was set from the selection when the menu opened, so its opposite is the state
    // wanted. It is flipped only afterwards, because this call still needs the old value.
    Edit->ToggleSelectionEffect(effect, !item->Checked());
    item->SetChecked(!item->Checked());
  }
  void FontClicked(TObject*) { Edit->ExecuteFontDialog(); }
  void BulletClicked(TObject*) {
    TMenuItem* item = Items[kRichPopupBullet];
    Edit->SetBullet(!item->Checked());
    item->SetChecked(!item->Checked());
  }
  void ParagraphClicked(TObject*) { Edit->ExecuteParagraphDialog(); }
  void TabsClicked(TObject*) { Edit->ExecuteTabDialog(); }
  void FindMenuClicked(TObject*) { Edit->ExecuteFindDialog(); }
  void ReplaceMenuClicked(TObject*) { Edit->ExecuteReplaceDialog(); }
  void InsertObjectClicked(TObject*) { Edit->ExecuteInsertObject(); }
  void SpellCheckClicked(TObject*) { Edit->SpellCheck(); }
};

// The dialogs and the menu outlive the state by a moment (the control's components are freed
// after its members): nothing of theirs may call into it any more.
void TwwCustomRichEdit::TCommandStateDeleter::operator()(TCommandState* State) const {
  // Relies on both dialogs and all the menu items existing, which holds once CreateFindDialog has
  // run to its end. The menu's OnPopup needs no clearing here, as it points to the control and not
  // to this state.
  for (TFindDialog* dialog : {State->Find, static_cast<TFindDialog*>(State->Replace)}) {
    dialog->OnFind = nullptr;
    dialog->OnClose = nullptr;
  }
  State->Replace->OnReplace = nullptr;
  for (TMenuItem* item : State->Items) item->OnClick = nullptr;
  delete State;
}

// Must run before any other command: apart from ApplyPopupMenuCaptions, the methods here use
// commands_ without testing it.
void TwwCustomRichEdit::CreateFindDialog() {
  commands_.reset(new TCommandState(this));
  TCommandState& state = *commands_;
  state.Find = new TFindDialog(this);
  // Up/down hidden; the replace flags only mark the search as one that may repeat, and the
  // first press of a button takes their place.
  state.Find->SetOptions(TFindOptions{frHideUpDown, frReplace, frReplaceAll});
  state.Find->OnFind = TNotifyEvent(&state, &TCommandState::FindClicked);
  state.Find->OnClose = TNotifyEvent(&state, &TCommandState::DialogClosed);
  state.Replace = new TReplaceDialog(this);
  state.Replace->OnReplace = TNotifyEvent(&state, &TCommandState::ReplaceClicked);
  // Find Next in the Replace dialog shares the Find dialog's handler and so replaces nothing.
  state.Replace->OnFind = TNotifyEvent(&state, &TCommandState::FindClicked);
  state.Replace->OnClose = TNotifyEvent(&state, &TCommandState::DialogClosed);
  state.Font = new TFontDialog(this);
  state.Font->SetDevice(fdBoth);
  // Without fdLimitSize the dialog accepts sizes outside its minimum and maximum.
  state.Font->SetOptions(state.Font->Options() - fdLimitSize);
  BuildPopupMenu();
  // A menu that is already assigned stays in use; the own one can still be reached through
  // OwnPopupMenu.
  if (!PopupMenu()) SetPopupMenu(state.Menu);
}

void TwwCustomRichEdit::BuildPopupMenu() {
  TCommandState& state = *commands_;
  state.Menu = new TPopupMenu(this);
  state.Menu->OnPopup = TNotifyEvent(this, &TwwCustomRichEdit::UpdatePopupMenuItems);
  using Handler = void (TCommandState::*)(TObject*);
  // Parallel to RichPopupItemIndex. A null entry marks a separator, which gets the caption "-"
  // instead of a handler.
  const Handler handlers[kRichPopupItemCount] = {
      &TCommandState::EditClicked,        nullptr, &TCommandState::CutClicked, &TCommandState::CopyClicked,
      &TCommandState::PasteClicked,       nullptr, &TCommandState::EffectClicked, &TCommandState::EffectClicked,
      &TCommandState::EffectClicked,      nullptr, &TCommandState::FontClicked, &TCommandState::BulletClicked,
      &TCommandState::ParagraphClicked,   &TCommandState::TabsClicked, nullptr, &TCommandState::FindMenuClicked,
      &TCommandState::ReplaceMenuClicked, nullptr, &TCommandState::InsertObjectClicked,
      &TCommandState::SpellCheckClicked};
  for (int i = 0; i < kRichPopupItemCount; ++i) {
    auto* item = new TMenuItem(state.Menu);
    if (handlers[i]) item->OnClick = TNotifyEvent(&state, handlers[i]);
    else item->SetCaption("-");
    state.Menu->Items()->Add(item);
    state.Items[i] = item;
  }
  ApplyPopupMenuCaptions();
}

void TwwCustomRichEdit::ApplyPopupMenuCaptions() {
  // Makes a call harmless while the menu has not been built yet.
  if (!commands_) return;
  const TwwRichEditPopupMenuLabels* labels = GlobalIntl->RichEdit()->PopupMenuLabels();
  TMenuItem* const* items = commands_->Items;
  // Only the starting caption: UpdatePopupMenuItems picks between the edit and view wording each
  // time the menu opens.
  items[kRichPopupEdit]->SetCaption(labels->EditCaption);
  items[kRichPopupCut]->SetCaption(labels->CutCaption);
  items[kRichPopupCopy]->SetCaption(labels->CopyCaption);
  items[kRichPopupPaste]->SetCaption(labels->PasteCaption);
  items[kRichPopupBold]->SetCaption(labels->BoldCaption);
  items[kRichPopupItalic]->SetCaption(labels->ItalicCaption);
  items[kRichPopupUnderline]->SetCaption(labels->UnderlineCaption);
  items[kRichPopupFont]->SetCaption(labels->FontCaption);
  items[kRichPopupBullet]->SetCaption(labels->BulletStyleCaption);
  items[kRichPopupParagraph]->SetCaption(labels->ParagraphCaption);
  items[kRichPopupTabs]->SetCaption(labels->TabsCaption);
  items[kRichPopupFind]->SetCaption(labels->FindCaption);
  items[kRichPopupReplace]->SetCaption(labels->ReplaceCaption);
  items[kRichPopupInsertObject]->SetCaption(labels->InsertObjectCaption);
  items[kRichPopupSpellCheck]->SetCaption(labels->SpellCheckCaption);
}

// Runs each time the own menu pops up. It narrows a copy of PopupOptions to what applies now,
// shows items and separators accordingly, then sets the enabled and checked states from the
// selection.
void TwwCustomRichEdit::UpdatePopupMenuItems(TObject*) {
  TCommandState& state = *commands_;
  TMenuItem* const* items = state.Items;
  ForgetMouseDown();
  const TwwRichEditPopupOptions saved = popupOptions_;
  TwwRichEditPopupOptions options = popupOptions_;
  if (!RichEditDescendsFromName(this, "TwwDBRichEditMSWord")) options = options - rpoPopupMSWordSpellCheck;
  const bool readOnly = GetReadOnly();
  const TwwRichEditPopupMenuLabels* labels = GlobalIntl->RichEdit()->PopupMenuLabels();
  // An intersection can only take options away, so a read-only control never shows an item that
  // PopupOptions left out.
  if (readOnly) options = options * TwwRichEditPopupOptions::FromBits(0x880F);
  items[kRichPopupEdit]->SetCaption(readOnly ? labels->ViewCaption : labels->EditCaption);

  // No object can be inserted on this system, whatever OleOptions say.
  const bool insertAllowed = false;
  // Separators have option -1 and are skipped; their visibility follows from their neighbours
  // below.
  for (int i = 0; i < kRichPopupItemCount; ++i)
    if (kRichPopupItemOption[i] >= 0)
      items[i]->SetVisible(options.Contains(static_cast<TwwRichEditPopupOption>(kRichPopupItemOption[i])));
  // Has to come after the loop, which may just have made this item visible.
  items[kRichPopupInsertObject]->SetVisible(insertAllowed);

  const auto any = [&options](std::initializer_list<TwwRichEditPopupOption> list) {
    return std::any_of(list.begin(), list.end(), [&options](auto o) { return options.Contains(o); });
  };
  // True if an option is set for an item below the second separator; fromFont does the same for
  // the third.
  const bool fromBold = any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet,
                             rpoPopupParagraph, rpoPopupTabs, rpoPopupFind, rpoPopupReplace, rpoPopupInsertObject,
                             rpoPopupMSWordSpellCheck});
  const bool fromFont = any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupFind,
                             rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck});
  const bool findOrReplace = any({rpoPopupFind, rpoPopupReplace});
  // A separator shows only with something on both sides. With just Copy and Find set, the first is
  // hidden for lack of Edit, the second shows between the two, and the third and fourth are hidden
  // because their upper groups are empty.
  items[kRichPopupLine1]->SetVisible(options.Contains(rpoPopupEdit) && (options - rpoPopupEdit) != TwwRichEditPopupOptions{});
  items[kRichPopupLine2]->SetVisible(any({rpoPopupCut, rpoPopupCopy, rpoPopupPaste}) && fromBold);
  items[kRichPopupLine3]->SetVisible(any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline}) && fromFont);
  items[kRichPopupLine4]->SetVisible(any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs}) &&
                                     (findOrReplace || insertAllowed || options.Contains(rpoPopupMSWordSpellCheck)));
  items[kRichPopupLine5]->SetVisible(insertAllowed && findOrReplace);

  const bool selected = SelLength() > 0;
  // Cut and Paste change the text and are off when read-only, while Copy needs only a selection.
  items[kRichPopupCut]->SetEnabled(selected && !readOnly);
  items[kRichPopupCopy]->SetEnabled(selected);
  items[kRichPopupPaste]->SetEnabled(!readOnly && CanPasteClipboard());

  // EffectClicked and BulletClicked invert these marks, so they must match the selection before
  // the user can click.
  items[kRichPopupBullet]->SetChecked(Paragraph()->Numbering() != nsNone);
  const TFontStyles style = SelAttributes()->Style();
  items[kRichPopupBold]->SetChecked(style.Contains(fsBold));
  items[kRichPopupItalic]->SetChecked(style.Contains(fsItalic));
  items[kRichPopupUnderline]->SetChecked(style.Contains(fsUnderline));
  popupOptions_ = saved;
}

TPopupMenu* TwwCustomRichEdit::OwnPopupMenu() const { return commands_->Menu; }
TFindDialog* TwwCustomRichEdit::FindDialog() const { return commands_->Find; }
TReplaceDialog* TwwCustomRichEdit::ReplaceDialog() const { return commands_->Replace; }
TFontDialog* TwwCustomRichEdit::FontDialog() const { return commands_->Font; }

// Only opens the dialog; the searching starts when one of its buttons is pressed.
void TwwCustomRichEdit::ExecuteFindDialog() { commands_->OpenSearch(commands_->Find); }
void TwwCustomRichEdit::ExecuteReplaceDialog() { commands_->OpenSearch(commands_->Replace); }
void TwwCustomRichEdit::DoFindNext() { commands_->SearchWithDialog(commands_->Find, false); }
void TwwCustomRichEdit::DoReplace() { commands_->SearchWithDialog(commands_->Replace, true); }

// Replaces one match without any dialog, searching from the selection start to the end of the text
// with no wrap. Returns false, with text and selection untouched, if the search text is empty or
// not found.
bool TwwCustomRichEdit::FindAndReplace(const String& FindText, const String& ReplaceText, Integer Options) {
  if (FindText.empty()) return false;
  const Integer found = FindTextInRange(FindText, SelStart(), GetTextLen(), Options);
  if (found < 0) return false;
  SetSelStart(found);
  SetSelLength(static_cast<Integer>(FindText.size()));
  SetSelText(ReplaceText);
  // Leaves the caret behind the replacement, so repeated calls move forward: "tiger" put in at 10
  // leaves it at 15.
  SetSelStart(found + static_cast<Integer>(ReplaceText.size()));
  SetSelLength(0);
  return true;
}

bool TwwCustomRichEdit::ExecuteFontDialog() {
  TFontDialog* dialog = commands_->Font;
  TTextAttributes* attributes = SelAttributes();
  // Loads the dialog with the selection's present attributes, so that confirming it unchanged
  // hands the same values back.
  dialog->Font()->SetName(attributes->Name());
  dialog->Font()->SetStyle(attributes->Style());
  dialog->Font()->SetColor(attributes->Color());
  dialog->Font()->SetSize(attributes->Size());
  // Set anew each time because the dialog is reused: at printer width it offers only fonts that
  // both screen and printer have.
  dialog->SetOptions(editWidth_ == rewPrinterSize ? dialog->Options() + fdWysiwyg : dialog->Options() - fdWysiwyg);
  // Cancelling returns before BeginFieldEdit, so neither the edit state nor the text is touched.
  if (!dialog->Execute()) return false;
  BeginFieldEdit();
  SetSelectionFont(dialog->Font()->Name(), dialog->Font()->Size(), dialog->Font()->Color(), dialog->Font()->Style());
  return true;
}
