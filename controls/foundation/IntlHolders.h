// The caption holders of the library's settings object (TwwIntl, Intl.h): one per dialog or
// control family, each a set of published texts with their initial values. The holders only
// carry values; the settings object owns them, a form's stream fills them, and applying a
// connected settings object copies them into the global one.
#pragma once

#include <memory>

#include "platform/components/TypInfo.h"
#include "platform/runtime/ObjectBase.h"

// Each list names a holder's properties in declaration order (the order a stream writes them)
// with their initial values: TEXT for a string, INT for an integer whose initial value is also
// its declared default.
#define KOVAR_INTL_USER_MESSAGES(TEXT, INT)                                                      \
  TEXT(wwDBGridDiscardChanges, "Discard changes to this record?")                               \
  TEXT(PictureValidateError, "Invalid characters. Field : ")                                    \
  TEXT(LocateNoMatches, "No matches found")                                                     \
  TEXT(LocateNoMoreMatches, "No more matches found")                                            \
  TEXT(MemoChangesWarning, "Changes have been made!  Are you sure you wish to cancel?")         \
  TEXT(RichEditExitWarning, "Changes have been made!  Do you wish to save your changes?")       \
  TEXT(RichEditClearWarning, "Clear entire text?")                                              \
  TEXT(RichEditSpellCheckComplete, "The spell check is complete.")                              \
  TEXT(RichEditMSWordNotFound, "Unable to start Microsoft Word's Spell Checker.")               \
  TEXT(FilterDlgNoCriteria, "You have not selected any search criteria")                        \
  TEXT(RecordViewExitWarning, "Changes have been made!  Do you wish to save your changes?")

// An ampersand puts the access key on the letter after it, so a translation has to place its own.
// The two range buttons both read Clear but differ in key: "&Clear" gives C for BtnClearMin and
// "Cl&ear" gives E for BtnClearMax. Letters are not unique across the whole list, S serving both
// SearchedFieldsLabel and StartingRangeLabel, so check a new one against the captions shown along
// with it. Where a caption has a hint, the two are separate entries, as with BtnNewSearch and
// BtnNewSearchHint, and changing one leaves the other as it was.
#define KOVAR_INTL_FILTER_DIALOG(TEXT, INT)                                                      \
  TEXT(BtnViewSummary, "View Su&mmary")                                                         \
  TEXT(BtnViewSummaryHint, "View summary of current search criteria")                           \
  TEXT(BtnNewSearch, "&New Search")                                                             \
  TEXT(BtnNewSearchHint, "Start a new search")                                                  \
  TEXT(FieldOrderLabel, "Field Order")                                                          \
  TEXT(FieldOrderHint, "Sort field list alphabetically or in their natural logical order")      \
  TEXT(AlphabeticLabel, "Alpha&betic")                                                          \
  TEXT(LogicalLabel, "&Logical")                                                                \
  TEXT(AllFieldsLabel, "&All")                                                                  \
  TEXT(SearchedFieldsLabel, "&Searched")                                                        \
  TEXT(StartingRangeLabel, "&Starting Range")                                                   \
  TEXT(EndingRangeLabel, "En&ding Range")                                                       \
  TEXT(StartingRangeHint, "Enter starting range for field")                                     \
  TEXT(EndingRangeHint, "Enter ending range for field")                                         \
  TEXT(BtnClearMin, "&Clear")                                                                   \
  TEXT(BtnClearMax, "Cl&ear")                                                                   \
  TEXT(BtnClearFilterValue, "&Clear")                                                           \
  TEXT(BtnClearMinHint, "Clear starting range for field")                                       \
  TEXT(BtnClearMaxHint, "Clear ending range for field")                                         \
  TEXT(BtnClearFilterValueHint, "Clear the current field's search value")                       \
  TEXT(ByValueLabel, "By &Value")                                                               \
  TEXT(ByRangeLabel, "By &Range")                                                               \
  TEXT(FieldValueLabel, "Field &Value")                                                         \
  TEXT(FieldValueHint, "Enter field's search value")                                            \
  TEXT(SearchTypeLabel, "Search Type")                                                          \
  TEXT(SearchTypeHint, "Specify how the Field Value should be compared")                        \
  TEXT(MatchExactLabel, "&Exact Match")                                                         \
  TEXT(MatchStartLabel, "&Partial Match at Beginning")                                          \
  TEXT(MatchAnyLabel, "Partial Match Any&where")                                                \
  TEXT(CaseSensitiveLabel, "Case Sensi&tive")                                                   \
  TEXT(CaseSensitiveHint, "Searching is case-sensitive")                                        \
  TEXT(NonMatchingLabel, "N&on-matching records")                                               \
  TEXT(NonMatchingHint, "Show records that do not match the field value criteria")              \
  TEXT(SummaryFieldLabel, "Field")                                                              \
  TEXT(SummarySearchLabel, "Search Type")                                                       \
  TEXT(SummaryValueLabel, "Value")                                                              \
  TEXT(SummaryCaption, "")                                                                      \
  TEXT(FieldsLabel, "&Fields")                                                                  \
  TEXT(ValueRangeTabHint, "Search fields by value or by range")                                 \
  TEXT(AllSearchedTabHint, "Show all fields or only currently searched fields")                 \
  TEXT(ViewSummaryNotText, "NOT")

// The entry names become the published property names through #Name in Publish, so their spelling
// matters beyond the code: SelectallCaption, with its small a, is the name a stored form has to
// use, and a rename would no longer match forms saved before it. Access keys need to differ only
// among items of one menu. The run from UndoCaption to InsertObjectCaption keeps to ten different
// letters, U, T, C, P, A, L, F, N, E and O, which is why Replace is marked on its first e and
// Clear on its a.
#define KOVAR_INTL_RICH_EDIT_MENU(TEXT, INT)                                                     \
  TEXT(FileCaption, "&File")                                                                    \
  TEXT(LoadCaption, "&Load")                                                                    \
  TEXT(SaveAsCaption, "Save &As")                                                               \
  TEXT(SaveExitCaption, "&Save and Exit")                                                       \
  TEXT(PrintCaption, "&Print")                                                                  \
  TEXT(PageSetupCaption, "Page Set&up")                                                         \
  TEXT(ExitCaption, "E&xit")                                                                    \
  TEXT(EditCaption, "&Edit")                                                                    \
  TEXT(UndoCaption, "&Undo")                                                                    \
  TEXT(CutCaption, "Cu&t")                                                                      \
  TEXT(CopyCaption, "&Copy")                                                                    \
  TEXT(PasteCaption, "&Paste")                                                                  \
  TEXT(ClearCaption, "Cle&ar")                                                                  \
  TEXT(SelectallCaption, "Select A&ll")                                                         \
  TEXT(FindCaption, "&Find")                                                                    \
  TEXT(FindNextCaption, "Find &Next")                                                           \
  TEXT(ReplaceCaption, "R&eplace")                                                              \
  TEXT(InsertObjectCaption, "&Object...")                                                       \
  TEXT(ToolCaption, "&Tools")                                                                   \
  TEXT(SpellCheckCaption, "Check &Spelling")                                                    \
  TEXT(InsertCaption, "&Insert")                                                                \
  TEXT(RulerCaption, "&Ruler")                                                                  \
  TEXT(RedoCaption, "")                                                                         \
  TEXT(ViewCaption, "&View")                                                                    \
  TEXT(ToolbarCaption, "&Toolbar")                                                              \
  TEXT(FormatBarCaption, "&Format Bar")                                                         \
  TEXT(ViewStatusBarCaption, "&Status Bar")                                                     \
  TEXT(OptionsCaption, "&Options")                                                              \
  TEXT(FormatCaption, "F&ormat")                                                                \
  TEXT(FontCaption, "&Font")                                                                    \
  TEXT(BulletStyleCaption, "&Bullet Style")                                                     \
  TEXT(ParagraphCaption, "&Paragraph")                                                          \
  TEXT(TabsCaption, "&Tabs")                                                                    \
  TEXT(HelpCaption, "Help")

// Many names occur in the main menu's list too, but each list becomes a class of its own, so the
// values are independent and a translation must set both. The access keys differ on purpose of the
// smaller set: FindCaption is "Fin&d" here and "&Find" there, leaving F to "&Font", and
// ParagraphCaption is "P&aragraph", leaving P to "&Paste". BoldCaption, ItalicCaption and
// UnderlineCaption have no counterpart in the main menu's list.
#define KOVAR_INTL_RICH_EDIT_POPUP_MENU(TEXT, INT)                                               \
  TEXT(EditCaption, "&Edit")                                                                    \
  TEXT(ViewCaption, "&View")                                                                    \
  TEXT(CutCaption, "Cu&t")                                                                      \
  TEXT(CopyCaption, "&Copy")                                                                    \
  TEXT(PasteCaption, "&Paste")                                                                  \
  TEXT(FontCaption, "&Font")                                                                    \
  TEXT(BulletStyleCaption, "&Bullet Style")                                                     \
  TEXT(BoldCaption, "B&old")                                                                    \
  TEXT(ItalicCaption, "&Italic")                                                                \
  TEXT(UnderlineCaption, "&Underline")                                                          \
  TEXT(ParagraphCaption, "P&aragraph")                                                          \
  TEXT(TabsCaption, "&Tabs")                                                                    \
  TEXT(FindCaption, "Fin&d")                                                                    \
  TEXT(ReplaceCaption, "&Replace")                                                              \
  TEXT(InsertObjectCaption, "Insert &Object...")                                                \
  TEXT(SpellCheckCaption, "Check &Spelling")

// HelpContext is the one INT entry: it becomes an Integer field and is published with a default,
// where the TEXT entries become strings that are written even when empty. Similar words are
// separate entries, so each can be translated for its place: LeftEditCaption is "Left:" with a
// colon and AlignLeft is "Left" without one. The four captions that carry an access key, from
// BeforeParagraphCaption to WithinParagraphAtCaption, use B, E, N and A.
#define KOVAR_INTL_RICH_EDIT_PARAGRAPH_DIALOG(TEXT, INT)                                         \
  TEXT(ParagraphDlgCaption, "Paragraph")                                                        \
  TEXT(IndentationGroupBoxCaption, "Indentation")                                               \
  TEXT(LeftEditHint, "Left Indentation")                                                        \
  TEXT(RightEditHint, "Right Indentation")                                                      \
  TEXT(FirstLineEditHint, "First Line of Paragraph Indentation")                                \
  TEXT(AlignmentHint, "Changes Alignment of Paragraph")                                         \
  TEXT(LeftEditCaption, "Left:")                                                                \
  TEXT(RightEditCaption, "Right:")                                                              \
  TEXT(FirstLineEditCaption, "First line:")                                                     \
  TEXT(SpacingGroupCaption, "Spacing")                                                          \
  TEXT(BeforeParagraphCaption, "&Before")                                                       \
  TEXT(AfterParagraphCaption, "Aft&er")                                                         \
  TEXT(WithinParagraphCaption, "Li&ne Spacing")                                                 \
  TEXT(WithinParagraphAtCaption, "&At")                                                         \
  TEXT(AlignmentCaption, "Alignment")                                                           \
  TEXT(AlignLeft, "Left")                                                                       \
  TEXT(AlignRight, "Right")                                                                     \
  TEXT(AlignCenter, "Center")                                                                   \
  TEXT(SpacingSingle, "")                                                                       \
  TEXT(Spacing1_5, "")                                                                          \
  TEXT(SpacingDouble, "")                                                                       \
  TEXT(SpacingAtLeast, "")                                                                      \
  TEXT(SpacingExactly, "")                                                                      \
  TEXT(SpacingMultiple, "")                                                                     \
  INT(HelpContext, 0)

// HelpContext stands second here but last in the paragraph dialog's list; since the position sets
// the streaming order, moving it changes the order in which a form is written. The two HelpContext
// values belong to different classes and are set separately. Caption and hint names do not follow
// one pattern, SetTabButtonCaption going with SetButtonHint, so a hint's name cannot be formed
// from its caption's.
#define KOVAR_INTL_RICH_EDIT_TAB_DIALOG(TEXT, INT)                                               \
  TEXT(TabDlgCaption, "Tab")                                                                    \
  INT(HelpContext, 0)                                                                           \
  TEXT(TabGroupBoxCaption, "&Tab Stop Position")                                                \
  TEXT(SetTabButtonCaption, "Set")                                                              \
  TEXT(ClearTabButtonCaption, "Clear")                                                          \
  TEXT(ClearAllButtonCaption, "Clear All")                                                      \
  TEXT(TabPositionEditHint, "Tab Position Edit Box")                                            \
  TEXT(ListBoxHint, "List of tabs and their positions")                                         \
  TEXT(SetButtonHint, "Set a new tab position")                                                 \
  TEXT(ClearButtonHint, "Clear the selected tab position")                                      \
  TEXT(ClearAllButtonHint, "Clear all the tabs")

// Unlike the other lists, this one is expanded straight into TwwDBRichEditIntl and its Publish,
// because that class also has nested holders, which a list cannot name. The bar in a hint parts a
// short text from a longer one, as is usual in VCL hints: "Load | Load from file" has "Load"
// before it and "Load from file" after it. A translation should keep the bar and translate both
// sides. The entries from ExitHint on have no bar, and the last two, CAPLockCaption and
// NUMLockCaption, are captions and not hints.
#define KOVAR_INTL_RICH_EDIT(TEXT, INT)                                                          \
  TEXT(FontNameComboHint, "Font | Changes the font of the selection")                           \
  TEXT(FontSizeComboHint, "Font Size | Changes the font size of the selection")                 \
  TEXT(NewButtonHint, "New | Creates a new document")                                           \
  TEXT(LoadButtonHint, "Load | Load from file")                                                 \
  TEXT(SaveAsButtonHint, "Save As | Save to file")                                              \
  TEXT(PrintButtonHint, "Print | Prints the active document")                                   \
  TEXT(FindButtonHint, "Find | Finds the specified text")                                       \
  TEXT(CutButtonHint, "Cut | Cuts the selection and puts it on the Clipboard")                  \
  TEXT(CopyButtonHint, "Copy | Copies the selection and puts it on the Clipboard")              \
  TEXT(UndoButtonHint, "Undo | Reverses the last action")                                       \
  TEXT(RedoButtonHint, "Redo | Reverses the last undo action")                                  \
  TEXT(PasteButtonHint, "Paste | Inserts Clipboard contents")                                   \
  TEXT(BoldButtonHint, "Bold | Makes the selection bold (toggle)")                              \
  TEXT(ColorButtonHint, "Color | Formats the selection with a color")                           \
  TEXT(UnderlineButtonHint, "Underline | Formats the selection with a continuous underline (toggle)") \
  TEXT(ItalicButtonHint, "Italic | Makes the selection italic (toggle)")                        \
  TEXT(LeftButtonHint, "Align Left | Left-justifies paragraph (toggle)")                        \
  TEXT(CenterButtonHint, "Center | Center-justifies paragraph (toggle)")                        \
  TEXT(RightButtonHint, "Align Right | Right-justifies paragraph (toggle)")                     \
  TEXT(BulletButtonHint, "Bullets | Inserts a bullet on this line (toggle)")                    \
  TEXT(HighlightButtonHint, "Highlight Text | Makes the selection highlighted")                 \
  TEXT(SaveExitHint, "Save And Exit | Saves changes and exits editor")                          \
  TEXT(PageSetupHint, "Page Setup | Changes page layout settings")                              \
  TEXT(ExitHint, "Exit")                                                                        \
  TEXT(ClearHint, "Erases the Selection")                                                       \
  TEXT(SelectAllHint, "Selects all of the text")                                                \
  TEXT(FindNextHint, "Repeats the last find")                                                   \
  TEXT(ReplaceHint, "Replaces specific text with different text")                               \
  TEXT(InsertObjectHint, "Inserts new embedded object")                                         \
  TEXT(SpellCheckHint, "Check spelling")                                                        \
  TEXT(ToolbarHint, "Shows or hides the toolbar")                                               \
  TEXT(FormatBarHint, "Shows or hides the format bar")                                          \
  TEXT(ViewStatusBarHint, "Shows or hides the status bar")                                      \
  TEXT(OptionsHint, "Sets options")                                                             \
  TEXT(FontHint, "Selects font for current selection")                                          \
  TEXT(ParagraphHint, "Formats current or selected paragraph(s)")                               \
  TEXT(TabsHint, "Sets tabs")                                                                   \
  TEXT(CAPLockCaption, "CAP")                                                                   \
  TEXT(NUMLockCaption, "NUM")

// SearchCharLabel and SearchCharShortLabel are a long and a short wording of one label, both with
// S as access key, so they should be translated together and keep a common letter; SearchByLabel
// uses B and does not collide with either. StatusRecLabel and StatusOfLabel are bare fragments,
// "Rec #" and "of", without a placeholder such as the %d in the navigator's PriorPageHint. A
// format specifier should not be added to them on the assumption that it will be filled in.
#define KOVAR_INTL_SEARCH_DIALOG(TEXT, INT)                                                      \
  TEXT(SearchCharLabel, "&Search Characters")                                                   \
  TEXT(SearchCharShortLabel, "&Search Char")                                                    \
  TEXT(SearchByLabel, "Search &By")                                                             \
  TEXT(StatusRecLabel, "Rec #")                                                                 \
  TEXT(StatusOfLabel, "of")                                                                     \
  TEXT(SearchCharHint, "Enter characters for incremental search")                               \
  TEXT(SearchByHint, "Incremental searching and sorting order")

// A list without integers still has to take the INT parameter, because the holder macros call
// every list with two arguments, one macro for texts and one for integers. With this list the
// field expansion gives two String members, PopupYearLabel and EnterYearPrompt, and the publishing
// expansion gives two Property calls; the INT argument is dropped unused.
#define KOVAR_INTL_MONTH_CALENDAR(TEXT, INT)                                                     \
  TEXT(PopupYearLabel, "Edit Year")                                                             \
  TEXT(EnterYearPrompt, "Enter Valid Year")

// Several names are shared with the filter dialog's list, yet the texts are separate and partly
// differ: MatchAnyLabel has its key on A here and on w there, and CaseSensitiveLabel is
// "&Case-sensitive" here and "Case Sensi&tive" there. Changing one dialog's wording therefore
// leaves the other alone. The nine captions with an access key use nine different letters, V, S,
// C, E, P, A, F, R and N; "Fi&rst" takes R because "&Fields" already has F. BtnCancel has no
// access key.
#define KOVAR_INTL_LOCATE_DIALOG(TEXT, INT)                                                      \
  TEXT(FieldValueLabel, "Field &Value")                                                         \
  TEXT(SearchTypeLabel, "&Search Type")                                                         \
  TEXT(CaseSensitiveLabel, "&Case-sensitive")                                                   \
  TEXT(MatchExactLabel, "&Exact Match")                                                         \
  TEXT(MatchStartLabel, "&Partial Match at Beginning")                                          \
  TEXT(MatchAnyLabel, "Partial Match &Anywhere")                                                \
  TEXT(FieldsLabel, "&Fields")                                                                  \
  TEXT(BtnFirst, "Fi&rst")                                                                      \
  TEXT(BtnNext, "&Next")                                                                        \
  TEXT(BtnCancel, "Cancel")                                                                     \
  TEXT(FieldValueHint, "Enter field's search value")                                            \
  TEXT(CaseSensitiveHint, "Searching is case-sensitive")                                        \
  TEXT(MatchExactHint, "Match occurs only if there is an exact match")                          \
  TEXT(MatchStartHint, "Match occurs if the start of the field's value matches")                \
  TEXT(MatchAnyHint, "Match occurs if any part of the field matches")                           \
  TEXT(BtnFirstHint, "Find first match")                                                        \
  TEXT(BtnNextHint, "Find next match from current record")                                      \
  TEXT(FieldNameHint, "Select the field to search on")

// PriorPageHint and NextPageHint hold one integer placeholder, filled by the navigator.
#define KOVAR_INTL_NAVIGATOR_HINTS(TEXT, INT)                                                    \
  TEXT(FirstHint, "Move to first record")                                                       \
  TEXT(PriorHint, "Move to prior record")                                                       \
  TEXT(NextHint, "Move to next record")                                                         \
  TEXT(LastHint, "Move to last record")                                                         \
  TEXT(InsertHint, "Insert new record")                                                         \
  TEXT(DeleteHint, "Delete current record")                                                     \
  TEXT(EditHint, "Edit current record")                                                         \
  TEXT(PostHint, "Post changes of current record")                                              \
  TEXT(CancelHint, "Cancel changes made to current record")                                     \
  TEXT(RefreshHint, "Refresh the contents of the dataset")                                      \
  TEXT(PriorPageHint, "Move backward %d records")                                               \
  TEXT(NextPageHint, "Move forward %d records")                                                 \
  TEXT(SaveBookmarkHint, "Bookmark current record")                                             \
  TEXT(RestoreBookmarkHint, "Go back to saved bookmark")                                        \
  TEXT(RecordViewDialogHint, "View current record")                                             \
  TEXT(LocateDialogHint, "Locate a specific record")                                            \
  TEXT(FilterDialogHint, "Filter the dataset")                                                  \
  TEXT(SearchDialogHint, "Search the dataset")

// Turns one TEXT entry into a member with an initialiser: TEXT(BtnNext, "&Next") becomes String
// BtnNext = "&Next". Each new holder thus starts with the listed texts and needs no constructor to
// set them. The semicolon belongs to the macro, because the list entries follow one another
// without a separator.
#define KOVAR_INTL_TEXT_FIELD(Name, Initial) String Name = Initial;
// The integer counterpart: INT(HelpContext, 0) becomes Integer HelpContext = 0. Publish hands the
// same 0 to Default, so the starting value and the declared default come from one place and cannot
// drift apart when the list is edited.
#define KOVAR_INTL_INT_FIELD(Name, Initial) Integer Name = Initial;
// A holder whose properties are all in its list: its fields and its Publish.
#define KOVAR_INTL_HOLDER(Class, List)                            \
  class Class : public TPersistent {                              \
    KOVAR_CLASS(Class, TPersistent)                               \
    List(KOVAR_INTL_TEXT_FIELD, KOVAR_INTL_INT_FIELD)             \
    static void Publish(TPublisher<Class>& p);                    \
  };

KOVAR_INTL_HOLDER(TwwUserMessagesIntl, KOVAR_INTL_USER_MESSAGES)
KOVAR_INTL_HOLDER(TwwFilterDialogIntl, KOVAR_INTL_FILTER_DIALOG)
KOVAR_INTL_HOLDER(TwwRichEditMenuLabels, KOVAR_INTL_RICH_EDIT_MENU)
KOVAR_INTL_HOLDER(TwwRichEditPopupMenuLabels, KOVAR_INTL_RICH_EDIT_POPUP_MENU)
KOVAR_INTL_HOLDER(TwwRichEditParagraphDlg, KOVAR_INTL_RICH_EDIT_PARAGRAPH_DIALOG)
KOVAR_INTL_HOLDER(TwwRichEditTabDlg, KOVAR_INTL_RICH_EDIT_TAB_DIALOG)
KOVAR_INTL_HOLDER(TwwSearchDialogIntl, KOVAR_INTL_SEARCH_DIALOG)
KOVAR_INTL_HOLDER(TwwMonthCalendarIntl, KOVAR_INTL_MONTH_CALENDAR)
KOVAR_INTL_HOLDER(TwwLocateDialogIntl, KOVAR_INTL_LOCATE_DIALOG)
KOVAR_INTL_HOLDER(TwwDBNavigatorIntlHints, KOVAR_INTL_NAVIGATOR_HINTS)

class TwwADOIntl : public TPersistent {
  // Written by hand because its value is a bool, and the lists know only texts and integers.
  KOVAR_CLASS(TwwADOIntl, TPersistent)
  // The locate dialog finds values with the dataset's own Locate.
  bool UseLocateWhenFindingValue = true;
  // The body gives Default(true) separately from the initialiser above, so the two must be changed
  // together. A value equal to the declared default may be left out of a stream; if the
  // initialiser said otherwise, reading the form back would leave the initialiser's value in place
  // of the one that was set.
  static void Publish(TPublisher<TwwADOIntl>& p);
};

// Combines one text of its own with a nested holder for the button hints. The list macros cannot
// express the nested object, so its field, getter, constructor and Publish are written out.
// Copying such an object with CopyIntlHolder takes over the message as a value and then enters the
// hints, so the target keeps its own hints object and only the texts in it change.
class TwwDBNavigatorIntl : public TPersistent {
  KOVAR_CLASS(TwwDBNavigatorIntl, TPersistent)
  TwwDBNavigatorIntl();
  // Destroys the hints along with this object, so a pointer obtained from Hints() must not be kept
  // beyond it.
  ~TwwDBNavigatorIntl() override;

  // Published by hand with WrittenWhenEmpty, the same treatment the TEXT entries get: a message
  // deliberately set to empty is stored as such and does not come back as "Delete record?".
  String ConfirmDeleteMessage = "Delete record?";
  // Not null during the object's life, since the constructor makes the hints and nothing here
  // replaces them. Ownership stays with this object and the caller must not delete the result. The
  // method is const but the pointer is not, so the texts can be changed even through a const
  // reference to the navigator's holder.
  TwwDBNavigatorIntlHints* Hints() const { return hints_.get(); }

  // Has to name both properties: one that is missing here would be neither streamed nor copied, as
  // CopyIntlHolder sees only what is published.
  static void Publish(TPublisher<TwwDBNavigatorIntl>& p);

 private:
  // Being a unique_ptr, it also rules out the compiler's own copying of this class. Values go from
  // one object to another through CopyIntlHolder, which leaves both sides with a hints object of
  // their own.
  std::unique_ptr<TwwDBNavigatorIntlHints> hints_;
};

// The rich-text editor's hints and status texts, with its menus and dialogs in nested holders.
class TwwDBRichEditIntl : public TPersistent {
  // KOVAR_INTL_HOLDER is not used for this class, since it would leave no room for the nested
  // holders, the constructor that makes them and the getters.
  KOVAR_CLASS(TwwDBRichEditIntl, TPersistent)
  TwwDBRichEditIntl();
  // The four nested holders go with this object, and every pointer handed out by the getters below
  // ends with them.
  ~TwwDBRichEditIntl() override;

  // Expands the hint and status texts into members. Publish expands the same list again, so a new
  // entry needs no edit in either place, but a text declared outside the list would have to be
  // published by hand. The integer macro is passed only because the list requires both arguments;
  // it has no INT entry at present.
  KOVAR_INTL_RICH_EDIT(KOVAR_INTL_TEXT_FIELD, KOVAR_INTL_INT_FIELD)
  TwwRichEditMenuLabels* MenuLabels() const { return menuLabels_.get(); }
  // A different object from MenuLabels(), even where the property names agree: setting CutCaption
  // on one does not touch the other.
  TwwRichEditPopupMenuLabels* PopupMenuLabels() const { return popupMenuLabels_.get(); }
  // Carries a HelpContext of its own, independent of the one in TabDialog().
  TwwRichEditParagraphDlg* ParagraphDialog() const { return paragraphDialog_.get(); }
  // Like the other three getters, it lends the object without giving it away; there is no setter,
  // so callers change the texts inside it and cannot put another object in its place.
  TwwRichEditTabDlg* TabDialog() const { return tabDialog_.get(); }

  // Publishes this class's own texts first and the four nested holders after them, which is also
  // their order in a stream.
  static void Publish(TPublisher<TwwDBRichEditIntl>& p);

 private:
  // Another nested holder needs changes in step: a member here, its creation in the constructor, a
  // getter and a line in Publish. Without the creation, the getter would return null and
  // CopyIntlHolder would pass over it silently; without the line in Publish, its texts would stay
  // at their initial values in the global object.
  std::unique_ptr<TwwRichEditMenuLabels> menuLabels_;
  std::unique_ptr<TwwRichEditPopupMenuLabels> popupMenuLabels_;
  // The members stand in the order of the constructor's initialiser list, which is the order they
  // are made in; none of them depends on another.
  std::unique_ptr<TwwRichEditParagraphDlg> paragraphDialog_;
  std::unique_ptr<TwwRichEditTabDlg> tabDialog_;
};

// Copies every published value of one holder into another of the same class, nested holders
// included.
void CopyIntlHolder(TPersistent* Source, TPersistent* Dest);
