/*
 * Puts a rich edit control in a window with a toolbar, a menu, an indent ruler and a status bar,
 * and loads, saves and prints its text. Buttons, boxes and ruler markers write formatting to the
 * selection; SelectionChange reads it back into them, with updating_ set so that the refresh does
 * not format the text again. The editor is created after the other controls, so code that can run
 * earlier tests editor_ first. The form also joins the clipboard viewer chain and takes the
 * application's hint event, and must leave both before it goes. Closing reports the user's choice
 * as the modal result.
 */
#include "report/designer/dialogs/RTFEditor.h"

#include <cmath>
#include <cstring>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/ToolBar.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OsError.h"
#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/pictures/RTFEditorGlyphs.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/RichTextEngine.h"

namespace {

// The ruler markers are ordinary labels whose single character is an arrow-like glyph only in this
// face.
constexpr const char* kSymbolFace = "Wingdings";

// A sizeable window with its menu bar, over the report writer's dialog layout (a fixed frame
// shows no menu bar); the controls themselves are built in code.
constexpr const char* kRTFEditorLayout = R"(object TppRTFEditor
  BorderIcons = [biSystemMenu, biMinimize, biMaximize]
  BorderStyle = bsSizeable
end
)";

// A name ending in ".TXT" (any case) is plain text; every other file is rich text.
bool IsTextFileName(const String& aFileName) {
  // The length test comes first because the subtraction is unsigned: "a.txt" compares its last
  // four characters and matches, while "txt" must never reach substr.
  return aFileName.size() >= 4 && SameText(aFileName.substr(aFileName.size() - 4), ".TXT");
}

// A number right-aligned in three places, as the cursor position shows it.
String Padded3(Integer aValue) {
  // 7 becomes two spaces and "7"; a number of three or more digits, such as 1234, is returned
  // unpadded, so nothing is cut off.
  String text = IntToStr(aValue);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

// Auto-sizing is switched off before the caption is set, so the label keeps the given width. The
// drag code relies on that width, as it takes half of it as the grip point.
TLabel* MakeMarker(TPanel* aRuler, TComponent* aOwner, const char* aGlyph, Integer aLeft, Integer aTop, Integer aWidth,
                   Integer aHeight) {
  auto* marker = ppPlaceControl<TLabel>(aRuler, aOwner, aLeft, aTop, aWidth, aHeight);
  marker->SetAutoSize(false);
  marker->SetCaption(aGlyph);
  marker->Font()->SetName(kSymbolFace);
  marker->Font()->SetHeight(-12);
  marker->SetCursor(crDrag);
  return marker;
}

// A shortcut of 0 means none, and an empty click event leaves the item without an action, as for
// the "-" separators. The item belongs to aOwner, so callers may ignore the returned pointer.
TMenuItem* AddItem(TMenuItem* aParent, TComponent* aOwner, const String& aCaption, TShortCut aShortCut = 0,
                   TNotifyEvent aClick = {}) {
  auto* item = new TMenuItem(aOwner);
  item->SetCaption(aCaption);
  if (aShortCut) item->SetShortCut(aShortCut);
  item->OnClick = aClick;
  aParent->Add(item);
  return item;
}

}  // namespace

// The order matters. The controls and the menu must exist before CreateRichEdit, whose editor
// takes the client area they leave, and SelectionChange needs both the editor and the controls it
// updates. LanguageChanged comes last because it sets hints and captions on finished controls.
TppRTFEditor::TppRTFEditor(TComponent* aOwner) : TppCustomRTFEditor(aOwner) {
  SetClientWidth(619);
  SetClientHeight(370);
  SetPosition(poScreenCenter);
  SetShowHint(true);
  SetColor(clBtnFace);
  Font()->SetHeight(-11);
  BuildControls();
  BuildMenu();
  OnShow = TNotifyEvent(this, &TppRTFEditor::FormShow);
  OnActivate = TNotifyEvent(this, &TppRTFEditor::FormActivate);
  OnCloseQuery = TCloseQueryEvent(this, &TppRTFEditor::FormCloseQuery);
  OnClose = TCloseEvent(this, &TppRTFEditor::FormClose);
  OnResize = TNotifyEvent(this, &TppRTFEditor::FormResize);
  CreateRichEdit();
  // The application has one hint event for all forms, so this one takes it over here; FormClose
  // and BeforeDestruction give it up.
  Application->OnHint = TNotifyEvent(this, &TppRTFEditor::ShowHint);
  const String programFolder = ExtractFilePath(Application->ExeName());
  OpenDialog->SetInitialDir(programFolder);
  SaveDialog->SetInitialDir(programFolder);
  SetFileName("Untitled");
  // The caption is a tab and a bar repeated a hundred times, enough ticks for a wide window; what
  // does not fit is simply not seen.
  Ruler->SetCaption([] {
    String ticks;
    for (int i = 0; i < 100; ++i) ticks += "\t|";
    return ticks;
  }());
  SelectionChange(this);
  // The returned window is the next one in the clipboard viewer chain, or null at its end. It must
  // be kept, because each viewer has to pass the chain's messages on itself.
  nextViewer_ = SetClipboardViewer(Handle());
  inChain_ = true;
  LanguageChanged();
}

// The mail merge dialog is created with the application as its owner, not this form, so it has to
// be deleted here. The pointer is null if no field was ever inserted.
TppRTFEditor::~TppRTFEditor() { delete mailMergeDialog_; }

// The chain and the application's hint event are left while the form still handles messages.
void TppRTFEditor::BeforeDestruction() {
  if (inChain_) {
    ChangeClipboardChain(Handle(), nextViewer_);
    inChain_ = false;
  }
  // The event is cleared only while it still points to this form; a handler another form has set
  // since then stays in place.
  if (Application->OnHint.Data() == this) Application->OnHint = {};
  inherited::BeforeDestruction();
}

// Lays out the toolbar from left to right, then the ruler, the status bar and the dialogs. No
// handler may use the editor yet, since it is created later.
void TppRTFEditor::BuildControls() {
  ToolbarImages = new TImageList(this);
  ToolbarImages->SetWidth(16);
  ToolbarImages->SetHeight(16);
  ppAddRTFEditorGlyphs(ToolbarImages);

  ToolBar = new TToolBar(this);
  ToolBar->SetParent(this);
  ToolBar->SetAlign(alTop);
  ToolBar->SetFlat(true);
  ToolBar->SetImages(ToolbarImages);
  Integer left = 3;
  // Adds one button at the running position and moves that position on: 23 pixels for a button, 8
  // for a separator or divider. The first three buttons thus get 3, 26 and 49, and the divider
  // after them 72. Controls not made here, such as the font box, must advance "left" themselves.
  const auto button = [&](Integer aImage, TToolButtonStyle aStyle, TNotifyEvent aClick) {
    auto* b = new TToolButton(this);
    b->SetParent(ToolBar);
    const Integer width = aStyle == tbsSeparator || aStyle == tbsDivider ? 8 : 23;
    b->SetBounds(left, 0, width, 22);
    left += width;
    b->SetStyle(aStyle);
    b->SetImageIndex(aImage);
    b->OnClick = aClick;
    return b;
  };
  const auto none = TNotifyEvent();
  OpenButton = button(0, tbsButton, TNotifyEvent(this, &TppRTFEditor::FileOpen));
  SaveButton = button(1, tbsButton, TNotifyEvent(this, &TppRTFEditor::FileSaveAs));
  PrintButton = button(2, tbsButton, TNotifyEvent(this, &TppRTFEditor::FilePrint));
  button(-1, tbsDivider, none);
  UndoButton = button(3, tbsButton, TNotifyEvent(this, &TppRTFEditor::EditUndo));
  UndoButton->SetEnabled(false);
  CutButton = button(4, tbsButton, TNotifyEvent(this, &TppRTFEditor::EditCut));
  CopyButton = button(5, tbsButton, TNotifyEvent(this, &TppRTFEditor::EditCopy));
  PasteButton = button(6, tbsButton, TNotifyEvent(this, &TppRTFEditor::EditPaste));
  ToolButton10 = button(-1, tbsSeparator, none);
  FontName = ppPlaceControl<TppFontComboBox>(ToolBar, this, ToolButton10->Left() + ToolButton10->Width() + 1, 0, 150, 22);
  FontName->OnChange = TNotifyEvent(this, &TppRTFEditor::FontNameChange);
  FontName->OnGetPrinter = TppGetPrinterEvent(this, &TppRTFEditor::GetPrinter);
  // The font box was not placed by the lambda, so the running position is moved past it by hand.
  left = FontName->Left() + FontName->Width();
  ToolButton11 = button(-1, tbsSeparator, none);
  FontSize = ppPlaceControl<TEdit>(ToolBar, this, left, 0, 36, 22);
  // The first text is set before the handler is attached, so it cannot reach FontSizeChange while
  // there is no editor.
  FontSize->SetText("0");
  FontSize->OnChange = TNotifyEvent(this, &TppRTFEditor::FontSizeChange);
  left += 36;
  UpDown1 = ppPlaceControl<TUpDown>(ToolBar, this, left, 0, 15, 22);
  UpDown1->SetMin(0);
  UpDown1->SetMax(TppCustomFormatToolbar::LargestFontSize);
  UpDown1->SetWrap(false);
  UpDown1->SetAssociate(FontSize);
  left = UpDown1->Left() + UpDown1->Width();
  BoldButton = button(7, tbsCheck, TNotifyEvent(this, &TppRTFEditor::BoldButtonClick));
  ItalicButton = button(8, tbsCheck, TNotifyEvent(this, &TppRTFEditor::ItalicButtonClick));
  UnderlineButton = button(9, tbsCheck, TNotifyEvent(this, &TppRTFEditor::UnderlineButtonClick));
  button(-1, tbsDivider, none);
  LeftAlign = button(10, tbsCheck, TNotifyEvent(this, &TppRTFEditor::AlignButtonClick));
  CenterAlign = button(11, tbsCheck, TNotifyEvent(this, &TppRTFEditor::AlignButtonClick));
  RightAlign = button(12, tbsCheck, TNotifyEvent(this, &TppRTFEditor::AlignButtonClick));
  // The tags are the TAlignment values that AlignButtonClick casts back: left 0, right 1, centre
  // 2. They do not follow the order of the buttons.
  LeftAlign->SetTag(0);
  CenterAlign->SetTag(2);
  RightAlign->SetTag(1);
  // Grouping makes the three exclusive: setting one down releases the others, which
  // SelectionChange relies on.
  for (TToolButton* align : {LeftAlign, CenterAlign, RightAlign}) align->SetGrouped(true);
  button(-1, tbsDivider, none);
  BulletsButton = button(13, tbsCheck, TNotifyEvent(this, &TppRTFEditor::BulletsButtonClick));
  ToolBar->SetHeight(26);

  Ruler = new TPanel(this);
  Ruler->SetParent(this);
  // Placed below the toolbar before it aligns, so that it stays there: between the toolbar
  // and the text, whose tab stops its ticks show.
  Ruler->SetHeight(26);
  Ruler->SetTop(ToolBar->Top() + ToolBar->Height());
  Ruler->SetAlign(alTop);
  Ruler->SetBevelInner(bvLowered);
  Ruler->SetBorderWidth(1);
  Ruler->SetAlignment(taLeftJustify);
  Ruler->OnResize = TNotifyEvent(this, &TppRTFEditor::RulerResize);
  FirstInd = MakeMarker(Ruler, this, "\xEA", 2, 2, 10, 9);
  LeftInd = MakeMarker(Ruler, this, "\xE9", 3, 12, 10, 11);
  RulerLine = ppPlaceControl<TBevel>(Ruler, this, 4, 12, 579, 2);
  RulerLine->SetShape(bsTopLine);
  RightInd = MakeMarker(Ruler, this, "\xF1", 575, 14, 10, 11);
  // The three markers share the press and move handlers, which find the marker through Sender.
  // Each has its own release handler, because only the release writes an indent and each writes a
  // different one.
  for (TLabel* marker : {FirstInd, LeftInd, RightInd}) {
    marker->OnMouseDown = TMouseEvent(this, &TppRTFEditor::RulerItemMouseDown);
    marker->OnMouseMove = TMouseMoveEvent(this, &TppRTFEditor::RulerItemMouseMove);
  }
  FirstInd->OnMouseUp = TMouseEvent(this, &TppRTFEditor::FirstIndMouseUp);
  LeftInd->OnMouseUp = TMouseEvent(this, &TppRTFEditor::LeftIndMouseUp);
  RightInd->OnMouseUp = TMouseEvent(this, &TppRTFEditor::RightIndMouseUp);

  StatusBar = new TStatusBar(this);
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  // Panels are addressed by index elsewhere: 0 shows the cursor position and 1 the modified mark,
  // so a new panel must not be put before them.
  const struct {
    Integer Width;
    TAlignment Alignment;
  } panels[] = {{120, taLeftJustify}, {60, taCenter}, {50, taLeftJustify}};
  for (const auto& p : panels) {
    auto* panel = static_cast<TStatusPanel*>(StatusBar->Panels()->Add());
    panel->SetWidth(p.Width);
    panel->SetAlignment(p.Alignment);
  }

  const String filter = "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetDefaultExt("RTF");
  OpenDialog->SetFilter(filter);
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetDefaultExt("RTF");
  SaveDialog->SetFilter(filter);
  PrintDialog = std::make_unique<TPrintDialog>();
  FontDialog1 = new TFontDialog(this);
  // The sizes the designer's own size box takes: a bigger one would show the text nowhere.
  FontDialog1->SetOptions(TFontDialogOptions{fdEffects, fdLimitSize});
  FontDialog1->SetMinFontSize(TppCustomFormatToolbar::SmallestFontSize);
  FontDialog1->SetMaxFontSize(TppCustomFormatToolbar::LargestFontSize);
}

// The English captions serve only until LanguageChanged replaces them, so an item added here needs
// an entry in its table too. Where a command is also on the toolbar, both use the same handler.
void TppRTFEditor::BuildMenu() {
  MainMenu = new TMainMenu(this);
  TMenuItem* root = MainMenu->Items();
  FileMenu = AddItem(root, this, "&File");
  FileNewItem = AddItem(FileMenu, this, "&New", ShortCut('N', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::FileNew));
  FileOpenItem = AddItem(FileMenu, this, "&Open...", ShortCut('O', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::FileOpen));
  FileSaveAsItem = AddItem(FileMenu, this, "Save &As...", 0, TNotifyEvent(this, &TppRTFEditor::FileSaveAs));
  AddItem(FileMenu, this, "-");
  FilePrintItem = AddItem(FileMenu, this, "&Print", ShortCut('P', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::FilePrint));
  AddItem(FileMenu, this, "-");
  FileExitItem = AddItem(FileMenu, this, "E&xit", ShortCut('X', {ssAlt}), TNotifyEvent(this, &TppRTFEditor::FileExit));
  EditMenu = AddItem(root, this, "&Edit");
  EditUndoItem = AddItem(EditMenu, this, "&Undo", ShortCut('Z', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::EditUndo));
  AddItem(EditMenu, this, "-");
  EditCutItem = AddItem(EditMenu, this, "Cu&t", ShortCut('X', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::EditCut));
  EditCopyItem = AddItem(EditMenu, this, "&Copy", ShortCut('C', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::EditCopy));
  EditPasteItem = AddItem(EditMenu, this, "&Paste", ShortCut('V', {ssCtrl}), TNotifyEvent(this, &TppRTFEditor::EditPaste));
  AddItem(EditMenu, this, "-");
  EditFontItem = AddItem(EditMenu, this, "&Font...", 0, TNotifyEvent(this, &TppRTFEditor::SelectFont));
  AddItem(EditMenu, this, "-");
  EditInsertFieldItem =
      AddItem(EditMenu, this, "&Insert Field...", 0, TNotifyEvent(this, &TppRTFEditor::EditInsertFieldItemClick));
  SetMenu(MainMenu);
}

// The registered rich edit class, except the report writer's own, which serves reports
// (hidden, parentless) rather than a user editing.
void TppRTFEditor::CreateRichEdit() {
  // A missing registration, or the report writer's own class, falls back to the plain TRichEdit.
  TClass richEditClass = ppGetRichEditClass();
  if (!richEditClass || richEditClass == TppRichEdit::StaticClass()) richEditClass = TRichEdit::StaticClass();
  editor_ = static_cast<TCustomRichEdit*>(richEditClass->NewInstance(this));
  editor_->SetParent(this);
  // The window is created at once, since the constructor soon sends it messages for the line and
  // column, and those need a real window.
  editor_->HandleNeeded();
  editor_->SetAlign(alClient);
  // Lets the Tab key put a tab into the text instead of moving the focus to the next control.
  editor_->SetWantTabs(true);
  editor_->Font()->SetName("Arial");
  editor_->Font()->SetSize(12);
  editor_->SetScrollBars(ssBoth);
  editor_->OnChange = TNotifyEvent(this, &TppRTFEditor::RichEditChange);
  editor_->OnSelectionChange = TNotifyEvent(this, &TppRTFEditor::SelectionChange);
  editor_->SetTabOrder(1);
}

TStrings* TppRTFEditor::GetLines() { return ppGetRichEditLines(editor_); }

// Reloads every visible text from the numbered messages. The hints go to the toolbar's controls,
// the captions to the menu items.
void TppRTFEditor::LanguageChanged() {
  SetCaption(ppLoadStr(353));
  const struct {
    TControl* Control;
    int Message;
  } hints[] = {{BulletsButton, 354}, {OpenButton, 361}, {SaveButton, 362}, {PrintButton, 22},
               {UndoButton, 364},    {CutButton, 365},   {CopyButton, 366}, {PasteButton, 367},
               {FontSize, 169},      {FontName, 168},      {BoldButton, 160},  {ItalicButton, 171}, {UnderlineButton, 179},
               {LeftAlign, 173},     {CenterAlign, 163}, {RightAlign, 176}};
  for (const auto& h : hints) h.Control->SetHint(ppLoadStr(h.Message));
  const struct {
    TMenuItem* Item;
    int Message;
  } items[] = {{FileMenu, 131},     {FileNewItem, 133},  {FileOpenItem, 134},  {FileSaveAsItem, 139},
               {FilePrintItem, 136}, {FileExitItem, 132}, {EditMenu, 120},      {EditUndoItem, 130},
               {EditCutItem, 123},  {EditCopyItem, 122}, {EditPasteItem, 125}, {EditFontItem, 505},
               {EditInsertFieldItem, 503}};
  for (const auto& i : items) i.Item->SetCaption(ppLoadStr(i.Message));
  // The two words are kept, as the position text is built anew at every move of the caret.
  cursorFormatRow_ = ppLoadStr(358);
  cursorFormatCol_ = ppLoadStr(359);
  // The editor may not exist yet, in which case there is no position to show.
  if (editor_) UpdateCursorPos();
}

// With the words "Line" and "Col", row 3 and column 12 give "Line:   3   Col:  12". The padding
// keeps the column part from shifting as the numbers grow, up to 999.
String TppRTFEditor::CursorPositionText(Integer aRow, Integer aColumn) const {
  return cursorFormatRow_ + ": " + Padded3(aRow) + "   " + cursorFormatCol_ + ": " + Padded3(aColumn);
}

// ---- showing, caption and state ----

void TppRTFEditor::FormShow(TObject*) {
  UpdateCursorPos();
  // Without this registration the window would get no WM_DROPFILES message, and WMDropFiles would
  // not run.
  DragAcceptFiles(Handle(), true);
  if (editor_->CanFocus()) editor_->SetFocus();
  UpdatePaste();
  editor_->SetModified(false);
  UpdateUndo();
  SetModified(false);
}

// Checked at each activation rather than in the constructor, because MailMerge can be set once the
// form exists.
void TppRTFEditor::FormActivate(TObject*) { EditInsertFieldItem->SetEnabled(MailMerge()); }

// A non-empty hint covers the status panels as one simple text; an empty one brings the position
// and the modified mark back.
void TppRTFEditor::ShowHint(TObject*) {
  const String hint = Application->Hint();
  StatusBar->SetSimpleText(hint);
  StatusBar->SetSimplePanel(!hint.empty());
}

// Keeps the full name for saving questions and printing, but shows only its last part:
// "C:\docs\a.rtf" appears as "a.rtf".
void TppRTFEditor::SetFileName(const String& aFileName) {
  fileName_ = aFileName;
  SetCaption(ppLoadStr(353) + ": " + ExtractFileName(aFileName));
}

// Changes only the mark in the status bar. The questions about saving look at the editor's own
// Modified flag, so callers that mean both must set both.
void TppRTFEditor::SetModified(bool aModified) { StatusBar->Panel(1)->SetText(aModified ? ppLoadStr(360) : String()); }

void TppRTFEditor::RichEditChange(TObject*) {
  SetModified(editor_->Modified());
  UpdateUndo();
}

void TppRTFEditor::UpdateUndo() {
  const bool canUndo = editor_->Perform(EM_CANUNDO) != 0;
  UndoButton->SetEnabled(canUndo);
  EditUndoItem->SetEnabled(canUndo);
}

void TppRTFEditor::UpdateCursorPos() {
  const Integer start = editor_->SelStart();
  const auto line = static_cast<Integer>(editor_->Perform(EM_EXLINEFROMCHAR, 0, start));
  const auto lineStart = static_cast<Integer>(editor_->Perform(EM_LINEINDEX, static_cast<WPARAM>(line)));
  StatusBar->Panel(0)->SetText(CursorPositionText(line + 1, start - lineStart + 1));
  const bool selected = editor_->SelLength() > 0;
  for (TControl* c : std::initializer_list<TControl*>{CopyButton, CutButton}) c->SetEnabled(selected);
  EditCopyItem->SetEnabled(selected);
  EditCutItem->SetEnabled(selected);
}

void TppRTFEditor::UpdatePaste() {
  // With no format given, the message asks whether the control can take any format now on the
  // clipboard.
  const bool canPaste = editor_ && editor_->Perform(EM_CANPASTE) != 0;
  PasteButton->SetEnabled(canPaste);
  EditPasteItem->SetEnabled(canPaste);
}

// Runs whenever the clipboard's content changes. The message is passed on first, as the viewers
// further down the chain get it only from this window.
void TppRTFEditor::WMDrawClipboard(TMessage&) {
  if (nextViewer_) SendMessage(nextViewer_, WM_DRAWCLIPBOARD);
  UpdatePaste();
}

// WParam is the window that leaves the chain and LParam the one after it. If our neighbour leaves,
// we link to its successor; otherwise the message goes on until it reaches the window concerned.
void TppRTFEditor::WMChangeCBChain(TMessage& Message) {
  const auto removed = reinterpret_cast<HWND>(Message.WParam);
  if (removed == nextViewer_) nextViewer_ = reinterpret_cast<HWND>(Message.LParam);
  else if (nextViewer_) SendMessage(nextViewer_, WM_CHANGECBCHAIN, Message.WParam, Message.LParam);
}

// ---- selection and formatting ----

void TppRTFEditor::SelectionChange(TObject*) {
  // Setting the buttons and boxes below can fire their change events. The flag makes those
  // handlers return, so showing a format does not apply it to the selection.
  updating_ = true;
  TParaAttributes* paragraph = editor_->Paragraph();
  // Indents are in points and the ruler in pixels, at 4 pixels to 3 points: a first indent of 36
  // gives 48, plus 2 for the ruler's edge. The left indent is counted from the first line's, so
  // its marker stands at the sum of the two.
  const Integer first = paragraph->FirstIndent(), leftIndent = paragraph->LeftIndent();
  FirstInd->SetLeft(static_cast<Integer>(std::lround(first * 4.0 / 3.0)) + 2);
  LeftInd->SetLeft(static_cast<Integer>(std::lround((leftIndent + first) * 4.0 / 3.0)) + 2);
  // Measured from the right edge: on a ruler 600 wide, a right indent of 0 puts the marker at 600
  // - 8 - 6 = 586.
  RightInd->SetLeft(Ruler->ClientWidth() - static_cast<Integer>(std::lround((paragraph->RightIndent() + 6) * 4.0 / 3.0)) -
                    6);
  const TFontStyles style = editor_->SelAttributes()->Style();
  BoldButton->SetDown(style.Contains(fsBold));
  ItalicButton->SetDown(style.Contains(fsItalic));
  UnderlineButton->SetDown(style.Contains(fsUnderline));
  BulletsButton->SetDown(paragraph->Numbering() == nsBullet);
  FontSize->SetText(IntToStr(editor_->SelAttributes()->Size()));
  FontName->SetFontName(editor_->SelAttributes()->Name());
  switch (paragraph->Alignment()) {
    case taLeftJustify: LeftAlign->SetDown(true); break;
    case taRightJustify: RightAlign->SetDown(true); break;
    case taCenter: CenterAlign->SetDown(true); break;
    default: break;
  }
  UpdateCursorPos();
  updating_ = false;
}

namespace {

// Reads the whole style set, changes one member and writes it back, so that the other styles are
// sent as they were read.
void SetStyleBit(TCustomRichEdit* aEditor, TFontStyle aStyle, bool aOn) {
  TFontStyles style = aEditor->SelAttributes()->Style();
  if (aOn) style.Include(aStyle);
  else style.Exclude(aStyle);
  aEditor->SelAttributes()->SetStyle(style);
}

}  // namespace

// The check button has already changed its state when the click arrives, so Down is the wanted
// style, not the old one.
void TppRTFEditor::BoldButtonClick(TObject*) {
  if (!updating_) SetStyleBit(editor_, fsBold, BoldButton->Down());
}

void TppRTFEditor::ItalicButtonClick(TObject*) {
  if (!updating_) SetStyleBit(editor_, fsItalic, ItalicButton->Down());
}

void TppRTFEditor::UnderlineButtonClick(TObject*) {
  if (!updating_) SetStyleBit(editor_, fsUnderline, UnderlineButton->Down());
}

// Runs at every keystroke in the box: a text that is not yet a size (empty, or being typed) or no
// size the designer's own box takes leaves the selection as it is.
void TppRTFEditor::FontSizeChange(TObject*) {
  if (updating_) return;
  Integer size = 0;
  if (!TppCustomFormatToolbar::TryFontSize(FontSize->Text(), size)) return;
  editor_->SelAttributes()->SetSize(size);
}

void TppRTFEditor::AlignButtonClick(TObject* Sender) {
  if (updating_) return;
  // The button's tag is the alignment itself, as set in BuildControls.
  if (auto* button = dynamic_cast<TComponent*>(Sender))
    editor_->Paragraph()->SetAlignment(static_cast<TAlignment>(button->Tag()));
}

void TppRTFEditor::BulletsButtonClick(TObject*) {
  if (updating_) return;
  editor_->Paragraph()->SetNumbering(BulletsButton->Down() ? nsBullet : nsNone);
}

// The chosen font's name and character set go to the selection.
void TppRTFEditor::FontNameChange(TObject*) {
  if (updating_) return;
  TFont* font = FontName->GetFont();
  editor_->SelAttributes()->SetCharset(font->Charset());
  editor_->SelAttributes()->SetName(font->Name());
}

// The font box asks here for the printer whose fonts it may offer; a report that is no producer,
// or none at all, gives null.
void TppRTFEditor::GetPrinter(TObject*, IppDeviceResolution*& aPrinter) {
  auto* producer = dynamic_cast<TppProducer*>(Report());
  aPrinter = producer ? producer->GetPrinter() : nullptr;
}

// The dialog opens on the selection's first character. Only what the user changed there goes to
// the whole selection, so a mixed selection keeps its other words' colours, sizes and faces; the
// changes go in one format change, which one Undo takes back.
void TppRTFEditor::SelectFont(TObject*) {
  TTextAttributes* attributes = editor_->SelAttributes();
  TFont* font = FontDialog1->Font();
  font->SetName(attributes->Name());
  font->SetSize(attributes->Size());
  font->SetStyle(attributes->Style());
  font->SetColor(attributes->Color());
  // A copy of what the dialog starts with. Comparing against it afterwards is what tells the
  // user's changes from the values merely shown.
  TFont shown;
  shown.Assign(font);
  if (FontDialog1->Execute()) {
    CHARFORMAT2 format;
    if (font->Name() != shown.Name()) {
      format.dwMask |= CFM_FACE | CFM_CHARSET;
      // The copy stops one byte short of the field, leaving room for the terminator if the name is
      // too long.
      std::strncpy(format.szFaceName, font->Name().c_str(), sizeof format.szFaceName - 1);
      format.bCharSet = font->Charset();
    }
    if (font->Size() != shown.Size()) {
      format.dwMask |= CFM_SIZE;
      // The height is in twips, twenty to a point, so 12 points become 240.
      format.yHeight = font->Size() * 20;
    }
    const struct {
      TFontStyle style;
      Cardinal mask, effect;
    } styles[] = {{fsBold, CFM_BOLD, CFE_BOLD},
                  {fsItalic, CFM_ITALIC, CFE_ITALIC},
                  {fsUnderline, CFM_UNDERLINE, CFE_UNDERLINE},
                  {fsStrikeOut, CFM_STRIKEOUT, CFE_STRIKEOUT}};
    // The mask says which styles change and the effects say which of them are on. Switching bold
    // off therefore sets its mask bit without its effect bit; an unchanged style is left out of
    // both.
    for (const auto& s : styles) {
      if (font->Style().Contains(s.style) == shown.Style().Contains(s.style)) continue;
      format.dwMask |= s.mask;
      if (font->Style().Contains(s.style)) format.dwEffects |= s.effect;
    }
    if (font->Color() != shown.Color()) {
      format.dwMask |= CFM_COLOR;
      // The window text colour is stored as "automatic" instead of a fixed value, so the text goes
      // on following the system's colour.
      if (font->Color() == clWindowText) format.dwEffects |= CFE_AUTOCOLOR;
      else format.crTextColor = static_cast<Cardinal>(ColorToRGB(font->Color()));
    }
    // OK with nothing changed sends no message.
    if (format.dwMask != 0) editor_->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // The toolbar shows the new font now, not once the caret moves.
    SelectionChange(this);
  }
  if (editor_->CanFocus()) editor_->SetFocus();
}

// ---- the ruler ----

void TppRTFEditor::RulerResize(TObject*) { RulerLine->SetWidth(Ruler->ClientWidth() - 2 * RulerLine->Left()); }

// Resizing can happen while the constructor is still building, before there is an editor. The
// selection is shown again because the right marker is measured from the ruler's right edge.
void TppRTFEditor::FormResize(TObject*) {
  if (!editor_) return;
  SetEditRect();
  SelectionChange(this);
}

void TppRTFEditor::Paint() {
  inherited::Paint();
  SetEditRect();
}

// The text keeps 6 pixels from the edges, where the ruler starts counting.
void TppRTFEditor::SetEditRect() {
  // The handle is only tested, so that a mere repaint does not create the window.
  if (!editor_ || !editor_->HandleAllocated()) return;
  TRect rect{0, 0, editor_->ClientWidth(), editor_->ClientHeight()};
  rect.Left += 6;
  rect.Right -= 6;
  editor_->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

// X is relative to the marker, not to the ruler. A marker at 50 pressed at X 9 with a grip of 5
// moves to 54, which brings its middle under the mouse.
void TppRTFEditor::PlaceMarker(TLabel* aMarker, Integer X) { aMarker->SetLeft(aMarker->Left() + X - dragOfs_); }

void TppRTFEditor::RulerItemMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer) {
  auto* marker = dynamic_cast<TLabel*>(Sender);
  if (!marker) return;
  // Must be set before PlaceMarker, which subtracts it; the release handlers use it again to turn
  // a marker's left edge into its middle.
  dragOfs_ = marker->Width() / 2;
  PlaceMarker(marker, X);
  dragging_ = true;
}

void TppRTFEditor::RulerItemMouseMove(TObject* Sender, TShiftState, Integer X, Integer) {
  auto* marker = dynamic_cast<TLabel*>(Sender);
  if (dragging_ && marker) PlaceMarker(marker, X);
}

// A marker dropped at 97 with a grip of 5 gives 97 + 5 - 6 = 96 pixels, or 72 points. The left
// indent is relative to the first one, so it is then set again from its own marker. The grip still
// fits, as both markers are 10 wide.
void TppRTFEditor::FirstIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  dragging_ = false;
  editor_->Paragraph()->SetFirstIndent(
      static_cast<Integer>(std::lround((FirstInd->Left() + dragOfs_ - 6) * 3.0 / 4.0)));
  LeftIndMouseUp(LeftInd, mbLeft, {}, 0, 0);
}

void TppRTFEditor::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  dragging_ = false;
  TParaAttributes* paragraph = editor_->Paragraph();
  // The marker shows the distance from the margin, so the first indent is taken off: dropped at
  // 145 it stands for 108 points, and with a first indent of 72 the stored value is 36.
  paragraph->SetLeftIndent(static_cast<Integer>(std::lround((LeftInd->Left() + dragOfs_ - 6) * 3.0 / 4.0)) -
                           paragraph->FirstIndent());
  SelectionChange(this);
}

void TppRTFEditor::RightIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  dragging_ = false;
  // On a ruler 600 wide, a marker dropped at 491 with a grip of 5 gives 112 pixels, or 84 points,
  // less 12 for the edge: a right indent of 72.
  editor_->Paragraph()->SetRightIndent(
      static_cast<Integer>(std::lround((Ruler->ClientWidth() + dragOfs_ - RightInd->Left() - 2) * 3.0 / 4.0)) - 12);
  SelectionChange(this);
}

// ---- files ----

void TppRTFEditor::FileNew(TObject*) {
  SetFileName("Untitled");
  editor_->Lines()->Clear();
  // Emptying the text counts as a change, so closing the window still asks about it.
  editor_->SetModified(true);
  SetModified(true);
}

// True means the caller may replace the text: nothing was changed, the user gave it up, or it was
// really saved. Cancelling the question or the save dialog gives false.
bool TppRTFEditor::CheckFileSave() {
  if (!editor_->Modified()) return true;
  const String question = Format(ppConvertPlaceholders(ppLoadStr(357)), fileName_);
  switch (ppShowMessageDialog(String(), question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
    case mrYes: return SaveWithDialog();
    case mrNo: return true;
    default: return false;
  }
}

void TppRTFEditor::LoadFromFile(const String& aFileName) {
  const bool plain = IsTextFileName(aFileName);
  // The plain text setting holds only for this one read. It is reset on failure too, so that later
  // access to the lines is in rich text again.
  editor_->SetPlainText(plain);
  try {
    editor_->Lines()->LoadFromFile(aFileName);
  } catch (...) {
    editor_->SetPlainText(false);
    throw;
  }
  editor_->SetPlainText(false);
}

void TppRTFEditor::OpenFile(const String& aFileName) {
  // The question comes before anything is touched, and the name is set only after loading, so a
  // load that throws leaves the old name in place.
  if (!CheckFileSave()) return;
  LoadFromFile(aFileName);
  SetFileName(aFileName);
  if (editor_->CanFocus()) editor_->SetFocus();
  // A loaded file replaces the text the form was showing, which is a change to whoever opened the
  // form, so closing has to ask about it.
  editor_->SetModified(true);
  SetModified(true);
}

void TppRTFEditor::FileOpen(TObject*) {
  if (!OpenDialog->Execute()) return;
  // The open goes ahead only after the pending-changes question.
  const String name = OpenDialog->FileName();
  const bool readOnly = OpenDialog->Options().Contains(ofReadOnly);
  OpenFile(name);
  // After a refused open, fileName_ is still the earlier name, and unless that equals the chosen
  // one the read-only state is left alone.
  if (SameText(fileName_, name)) editor_->SetReadOnly(readOnly);
}

// Only the first of several dropped files is opened. The handle is released as soon as the name is
// copied, before OpenFile can ask a question or throw.
void TppRTFEditor::WMDropFiles(TMessage& Message) {
  auto drop = reinterpret_cast<HDROP>(Message.WParam);
  char name[261] = {};
  const UINT length = DragQueryFile(drop, 0, name, sizeof name);
  DragFinish(drop);
  if (length > 0) OpenFile(String(name, length));
}

// Written beside the file and renamed over it, so a write that fails leaves the old file whole.
void TppRTFEditor::SaveToFile(const String& aFileName) {
  TMemoryStream stream;
  editor_->SetPlainText(IsTextFileName(aFileName));
  try {
    // The text goes to memory first, so an error while it is being written out happens before the
    // file is touched.
    editor_->Lines()->SaveToStream(stream);
  } catch (...) {
    editor_->SetPlainText(false);
    throw;
  }
  editor_->SetPlainText(false);
  const String data(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
  // Any result but 0 is a system error code and is raised with its text, so callers go on only
  // after a successful write.
  if (const int error = detail::ReplaceFile(aFileName, data)) throw EFCreateError("Cannot create file \"" + aFileName + "\". " + detail::OsErrorText(error));
}

// Returns true only once the file is written; CheckFileSave depends on this to decide whether the
// text may be dropped. "No" to overwriting counts as not saved, just like Cancel.
bool TppRTFEditor::SaveWithDialog() {
  if (!SaveDialog->Execute()) return false;
  const String name = SaveDialog->FileName();
  if (FileExists(name)) {
    const String question = Format(ppConvertPlaceholders(ppLoadStr(356)), name);
    if (ppShowMessageDialog(String(), question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}) != mrYes)
      return false;
  }
  SaveToFile(name);
  SetFileName(name);
  return true;
}

void TppRTFEditor::FileSaveAs(TObject*) { SaveWithDialog(); }

void TppRTFEditor::FilePrint(TObject*) {
  // The file name serves as the title of the print job.
  if (PrintDialog->Execute()) editor_->Print(fileName_);
}

// Closing this way still passes through FormCloseQuery, so pending changes are asked about.
void TppRTFEditor::FileExit(TObject*) { Close(); }

void TppRTFEditor::EditUndo(TObject*) {
  if (editor_->HandleAllocated()) editor_->Perform(EM_UNDO);
}

void TppRTFEditor::EditCut(TObject*) { editor_->CutToClipboard(); }

void TppRTFEditor::EditCopy(TObject*) { editor_->CopyToClipboard(); }

void TppRTFEditor::EditPaste(TObject*) { editor_->PasteFromClipboard(); }

// ---- closing ----

void TppRTFEditor::FormCloseQuery(TObject*, bool& CanClose) {
  // Unchanged text closes without a question and leaves the modal result alone. Otherwise Yes
  // gives mrOk and No gives mrIgnore for the caller to act on, since nothing is stored here; any
  // other answer keeps the window open.
  if (!editor_->Modified()) return;
  switch (ppShowMessageDialog(String(), ppLoadStr(355), mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
    case mrYes: SetModalResult(mrOk); break;
    case mrNo: SetModalResult(mrIgnore); break;
    default: CanClose = false; break;
  }
}

void TppRTFEditor::FormClose(TObject*, TCloseAction&) {
  if (Application->OnHint.Data() == this) Application->OnHint = {};
  Hide();
}

// ---- insert field ----

void TppRTFEditor::EditInsertFieldItemClick(TObject*) {
  // The dialog is created at the first use and kept for later ones, so the language and the field
  // list are those of that moment.
  if (!mailMergeDialog_) {
    mailMergeDialog_ = dynamic_cast<TppCustomMailMergeDialog*>(
        ppCreateReplaceableForm(TppCustomMailMergeDialog::StaticClass(), Application.Get()));
    // With no such dialog registered, the command quietly does nothing.
    if (!mailMergeDialog_) return;
    mailMergeDialog_->SetLanguageIndex(LanguageIndex());
    auto* report = dynamic_cast<TppCustomReport*>(Report());
    // Without a report or a data pipeline the field list is not set, but the dialog is still
    // shown.
    if (auto* pipeline = report ? dynamic_cast<TppDataPipeline*>(report->DataPipeline()) : nullptr) {
      TStringList aliases;
      pipeline->GetFieldAliases(&aliases);
      mailMergeDialog_->SetFields(&aliases);
    }
  }
  if (mailMergeDialog_->ShowModal() != mrOk) return;
  // Built by appending: GCC 12 warns falsely about "literal" + String at -O3.
  String tag = "<";
  tag += mailMergeDialog_->GetSelectedField();
  tag += '>';
  // The tag takes the place of the selected text, or goes in at the caret if nothing is selected;
  // a field called Name gives "<Name>".
  editor_->SetSelText(tag);
}

// ---- registration ----

void RegisterRTFEditorClasses() {
  RegisterResourceText("TppRTFEditor", kRTFEditorLayout);
  // From here on, a request for the base class by ppCreateReplaceableForm yields this form.
  RegisterReplaceableForm(TppCustomRTFEditor::StaticClass(), TppRTFEditor::StaticClass());
}

void UnregisterRTFEditorClasses() { UnregisterReplaceableForm(TppCustomRTFEditor::StaticClass()); }
