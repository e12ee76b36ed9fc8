// The file-name edit on a real form offscreen: the dialog its button opens (answered by the
// modal responder), the name kept in its text, keys, layout, dropped files, streaming, the
// button's glyph kinds and typing.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <memory>
#include <vector>

#include "controls/foundation/FileNameEdit.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Button.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

// Drives a file-name edit with keys, clicks, drops and property changes, and reads the outcome
// from its text, its dialog, its layout and its pixels. The fixture builds a form holding the
// edit, whose handlers write to an event log, and a plain edit that can take the focus. An action
// passes through the edit's handlers to the dialog, where a responder answers in place of a user,
// and the result comes back into the text. The form is not shown by the fixture, so tests that
// need focus or a window show it first.
struct EditEvents : TObject {
  std::vector<String> Log;
  bool AllowDialog = true;
  void ButtonClicked(TObject*) { Log.push_back("button"); }
  // Logs the name the dialog is about to start with. Setting Action to false keeps the dialog from
  // opening.
  void Before(TObject*, String& Name, bool& Action) {
    Log.push_back("before " + Name);
    Action = AllowDialog;
  }
  // Action tells whether the dialog was accepted; it arrives false after a cancel, and then the
  // name is not logged.
  void After(TObject*, String& Name, bool& Action) { Log.push_back(String("after ") + (Action ? Name : "cancelled")); }
  void Dropped(TObject*) { Log.push_back("dropped"); }
  void DefaultClicked(TObject*) { Log.push_back("default"); }
  void CancelClicked(TObject*) { Log.push_back("cancel"); }
};

class FileNameEditTest : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    // The application must exist before the form and its controls are created.
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    edit = new TFilenameEdit(form.get());
    edit->SetParent(form.get());
    // The layout test works out its expected rectangles from this width of 121 and height of 21.
    edit->SetBounds(10, 10, 121, 21);
    edit->OnButtonClick = TNotifyEvent(&events, &EditEvents::ButtonClicked);
    edit->OnBeforeDialog = TExecOpenDialogEvent(&events, &EditEvents::Before);
    edit->OnAfterDialog = TExecOpenDialogEvent(&events, &EditEvents::After);
    edit->OnDropFiles = TNotifyEvent(&events, &EditEvents::Dropped);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 21);
  }
  void TearDown() override {
    // The form owns its controls, so freeing it also frees edit and other, while the event log and
    // the test folder still exist.
    form.reset();
    IoTestFolder::TearDown();
  }
  void ShowAndFocus(TWinControl* Control) {
    form->Show();
    TestKit::Focus(Control);
  }
  // Answers file dialogs with Name (the folder as shown) or cancels them; counts them.
  TModalResponder Answer(const String& Name) {
    // Requests of other kinds are recorded too but left unanswered, so an unexpected message box
    // would show in the count. The function keeps a pointer to the fixture and must not be called
    // after the fixture is gone.
    return [this, Name](TModalRequest& r) {
      shown.push_back(r);
      if (r.Kind != mkFileOpen && r.Kind != mkFileSave) return;
      // An empty name stands for the user cancelling the dialog.
      r.Result = Name.empty() ? mrCancel : mrOk;
      r.Value = Name;
    };
  }
  // A second edit without the fixture's handlers, which a form could not write.
  TFilenameEdit* NewPlainEdit() {
    auto* plain = new TFilenameEdit(form.get());
    plain->SetParent(form.get());
    plain->SetBounds(10, 100, 121, 21);
    plain->SetName("FilenameEdit1");
    return plain;
  }
  // Whether a file exists matters to the edit: a path with a blank and no quotes is read whole
  // when the file is there.
  String MakeFile(const String& Path) {
    WriteFile(Path, "x");
    return Path;
  }

  // Declared before the form and so destroyed after it, since the edit's handlers point to this
  // object.
  EditEvents events;
  std::unique_ptr<TForm> form;
  TFilenameEdit* edit = nullptr;
  TEdit* other = nullptr;
  std::vector<TModalRequest> shown;
};

TEST_F(FileNameEditTest, TheImportFormsEditPicksAWorkbookInAFolderWithABlank) {
  const String text =
      "object FormImport: TForm\n"
      "  Left = 0\n  Top = 0\n  Width = 400\n  Height = 200\n"
      "  object FilenameEdit1: TFilenameEdit\n    Left = 96\n    Top = 16\n    Width = 265\n    Height = 21\n"
      "    Filter = 'All files (*.XLS)|*.XLS'\n    NumGlyphs = 1\n    TabOrder = 0\n  end\n"
      "end\n";
  std::unique_ptr<TForm> loaded(new TForm(nullptr));
  ComponentFromText(text, loaded.get());
  auto* picker = dynamic_cast<TFilenameEdit*>(loaded->FindComponent("FilenameEdit1"));
  ASSERT_TRUE(picker);
  {
    // Read into a form already on screen, its window is made while the form is being read.
    std::unique_ptr<TForm> shownFirst(new TForm(nullptr));
    shownFirst->Show();
    ComponentFromText(text, shownFirst.get());
    auto* early = dynamic_cast<TFilenameEdit*>(shownFirst->FindComponent("FilenameEdit1"));
    ASSERT_TRUE(early && early->HandleAllocated());
    // The border takes 2 pixels on each side. Of the width 265 that leaves 261 as the panel's
    // right edge, 240 as its left edge with a button of 21, and 17 of the height 21.
    EXPECT_EQ(early->ButtonPanel()->BoundsRect(), Rect(265 - 21 - 4, 0, 265 - 4, 17));
  }
  EXPECT_EQ(picker->Filter(), "All files (*.XLS)|*.XLS");
  EXPECT_EQ(picker->NumGlyphs(), 1);
  EXPECT_EQ(picker->GlyphKind(), gkDefault);

  const String folder = Root() + "/pay roll";
  const String workbook = MakeFile(folder + "/claims.xls");
  picker->SetInitialDir(folder);
  loaded->Show();
  // The answer is a bare name, so the full path checked below comes from joining it to the folder
  // the dialog was opened in.
  TModalResponderScope scope(Answer("claims.xls"));
  TestKit::Click(picker->Button());
  ASSERT_EQ(shown.size(), 1u) << "the dialog appeared";
  EXPECT_EQ(shown[0].Kind, mkFileOpen);
  EXPECT_EQ(shown[0].Caption, "Browse");
  EXPECT_EQ(shown[0].Text, "All files (*.XLS)|*.XLS");
  // The folder name contains a blank, so the path is put in quotes in the text. FileName returns
  // it without them.
  EXPECT_EQ(picker->Text(), "\"" + workbook + "\"");
  EXPECT_EQ(picker->FileName(), workbook);
  EXPECT_EQ(picker->InitialDir(), folder);
  EXPECT_TRUE(picker->Focused());

  // The next dialog opens in that folder with that name.
  picker->SetInitialDir(Root());
  TestKit::Click(picker->Button());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].Folder, folder);
  EXPECT_EQ(shown[1].Value, "claims.xls");
}

TEST_F(FileNameEditTest, FileNameReadsTheFilePartAndWritesValidNamesQuoted) {
  const String existing = MakeFile(Root() + "/with blank.xls");
  const String longPath = Root() + "/" + String(400, 'p') + ".xls";
  struct Case {
    String Text, FileName;
  };
  // The first path has a blank and no quotes and is read whole because the file exists. The second
  // does not exist, so it ends at the first blank and the switches are dropped. In the third the
  // quotes mark the end, whether the file exists or not. The last shows that a file name of over
  // 400 characters is not cut.
  for (const Case& c : {Case{existing, existing},
                        Case{Root() + "/missing.xls -x -y", Root() + "/missing.xls"},
                        Case{"\"" + Root() + "/miss ing.xls\" -x", Root() + "/miss ing.xls"},
                        Case{longPath, longPath}}) {
    SCOPED_TRACE(c.Text);
    edit->SetText(c.Text);
    EXPECT_EQ(edit->FileName(), c.FileName);
  }

  edit->SetText("kept.xls");
  // An invalid name must raise before the text is touched, so the earlier name is still there
  // afterwards.
  try {
    edit->SetFileName("a|b.xls");
    ADD_FAILURE() << "no error";
  } catch (const EComboEditError& e) {
    EXPECT_STREQ(e.what(), "Invalid file name - a|b.xls");
  }
  EXPECT_EQ(edit->Text(), "kept.xls");

  // An entry from an earlier selection would no longer fit the new name, so setting FileName has
  // to remove it.
  edit->Dialog()->Files()->Add("left over");
  edit->SetFileName("/data/a b.xls");
  EXPECT_EQ(edit->Text(), "\"/data/a b.xls\"");
  EXPECT_EQ(edit->FileName(), "/data/a b.xls");
  EXPECT_EQ(edit->Dialog()->Files()->Count(), 0) << "the dialog's files are cleared";
  // Empty is a valid name: it clears the text and raises nothing.
  edit->SetFileName("");
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(FileNameEditTest, TheButtonAndClickKeyOpenTheDialogUnlessReadOnly) {
  const String picked = MakeFile(Root() + "/picked.xls");
  edit->SetInitialDir(Root());
  edit->SetText("start.xls");
  ShowAndFocus(edit);
  TModalResponderScope scope(Answer("picked.xls"));

  // ReadOnly stops both ways to the dialog, the key and the button. AlwaysEnable then opens it
  // again while ReadOnly stays set.
  edit->SetReadOnly(true);
  TestKit::PressKey(VK_DOWN, {ssAlt});
  TestKit::Click(edit->Button());
  EXPECT_TRUE(shown.empty()) << "read-only: nothing";
  edit->SetAlwaysEnable(true);
  TestKit::PressKey(VK_DOWN, {ssAlt});
  ASSERT_EQ(shown.size(), 1u) << "AlwaysEnable: the dialog";
  // The order matters: the click handler comes first, the Before handler sees the old text, and
  // the After handler gets the full path that ends up in the edit.
  EXPECT_EQ(events.Log, (std::vector<String>{"button", "before start.xls", "after " + picked}));
  EXPECT_EQ(edit->Text(), picked);

  events.Log.clear();
  edit->SetReadOnly(false);
  // The Before handler now refuses. The log ends with its entry, because without a dialog the
  // After handler is not called.
  events.AllowDialog = false;
  TestKit::PressKey(VK_DOWN, {ssAlt});
  EXPECT_EQ(shown.size(), 1u) << "the hook kept it shut";
  EXPECT_EQ(events.Log, (std::vector<String>{"button", "before " + picked}));

  events.AllowDialog = true;
  events.Log.clear();
  // This responder is installed while the first is still in scope and answers from here on. Both
  // add to the same list, so the count rises to 2.
  TModalResponderScope cancel(Answer(""));
  TestKit::PressKey(VK_DOWN, {ssAlt});
  EXPECT_EQ(shown.size(), 2u);
  // The After handler also runs for a cancelled dialog, so a handler has to look at Action before
  // it uses the name.
  EXPECT_EQ(events.Log.back(), "after cancelled");
  EXPECT_EQ(edit->Text(), picked) << "a cancelled dialog changes nothing";
}

TEST_F(FileNameEditTest, EnterAndEscapeReachTheFormsDefaultAndCancelButtons) {
  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetBounds(200, 200, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent(&events, &EditEvents::DefaultClicked);
  auto* cancel = new TButton(form.get());
  cancel->SetParent(form.get());
  cancel->SetBounds(290, 200, 75, 25);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent(&events, &EditEvents::CancelClicked);
  edit->SetText("name");
  // The keys go to the focused control, so the edit needs the focus for this to show that it
  // passes Enter and Escape on to the form. Neither key may change the text or add a button entry
  // to the log.
  ShowAndFocus(edit);
  TestKit::PressKey(VK_RETURN);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(events.Log, (std::vector<String>{"default", "cancel"}));
  EXPECT_EQ(edit->Text(), "name");
}

TEST_F(FileNameEditTest, TheButtonPanelSitsByTheBorderAndTheHeightKeepsItsMinimum) {
  form->Show();
  struct Case {
    TBorderStyle Border;
    bool Ctl3D;
    TRect Panel;  // Left, Top, Right, Bottom
  };
  // The panel is 21 wide. With the 3D border the inside is 117 by 17, which puts the panel from 96
  // to 117. The flat border leaves the inside at 121 by 21 and the panel keeps 2 pixels away from
  // each outer edge, from 98 to 119. Without a border it reaches the edges, from 100 to 121 at
  // full height.
  for (const Case& c : {Case{bsSingle, true, {96, 0, 117, 17}}, Case{bsSingle, false, {98, 2, 119, 19}},
                        Case{bsNone, true, {100, 0, 121, 21}}}) {
    SCOPED_TRACE(testing::Message() << c.Border << " " << c.Ctl3D);
    edit->SetBorderStyle(c.Border);
    edit->SetCtl3D(c.Ctl3D);
    // The bounds are set again so that the three cases start from the same outer size.
    edit->SetBounds(10, 10, 121, 21);
    TestKit::ProcessMessages();
    EXPECT_EQ(edit->ButtonPanel()->BoundsRect(), c.Panel);
    EXPECT_EQ(edit->Button()->Height(), c.Panel.Bottom - c.Panel.Top);
    TRect text{};
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text.Right, 121 - 21 - 2) << "the text stops short of the panel";
  }
  edit->SetAlignment(taRightJustify);
  auto* line = qobject_cast<QLineEdit*>(edit->Widget());
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->alignment() & Qt::AlignRight);

  // The smaller text height of the system font and the edit's, 4 border pixels and one more.
  const auto heightOf = [](const char* Name, Integer Size) {
    TFont font;
    font.SetName(Name);
    font.SetSize(Size);
    // The bitmap serves only to provide a canvas on which the font can be measured.
    TBitmap bitmap(1, 1);
    bitmap.Canvas()->SetFont(&font);
    return bitmap.Canvas()->TextMetrics().tmHeight;
  };
  for (const Integer size : {8, 24}) {
    SCOPED_TRACE(size);
    edit->Font()->SetSize(size);
    // The smaller of the two heights counts, so a large font in the edit cannot push the minimum
    // above the System font's height plus 5.
    const Integer expected = std::min(heightOf("System", 10), heightOf(edit->Font()->Name().c_str(), size)) + 5;
    // 4 is below the minimum and is raised to it. The minimum is a lower limit only, as the larger
    // height further down shows.
    edit->SetHeight(4);
    EXPECT_EQ(edit->Height(), expected);
    edit->SetHeight(expected + 10);
    EXPECT_EQ(edit->Height(), expected + 10) << "taller stays";
  }
}

TEST_F(FileNameEditTest, DroppedFilesBecomeTheNameAndWithMultiSelectTheDialogsFiles) {
  const String first = Root() + "/first book.xls";
  const String longName = Root() + "/" + String(300, 'n') + ".xls";
  edit->SetAcceptFiles(true);
  form->Show();
  // Sends the enter event before the drop, as in a real drag. Both are delivered before sendEvent
  // returns, so the results can be checked right away, and the local mime data outlives both
  // events.
  const auto drop = [this](const std::vector<String>& Names) {
    QMimeData data;
    QList<QUrl> urls;
    for (const String& n : Names) urls << QUrl::fromLocalFile(QString::fromStdString(n));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->Widget(), &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->Widget(), &event);
  };

  // With single selection the first file becomes the name and the second is ignored. Two files
  // still give one notice.
  drop({first, longName});
  EXPECT_EQ(edit->FileName(), first);
  EXPECT_EQ(edit->Text(), "\"" + first + "\"");
  EXPECT_EQ(events.Log, std::vector<String>{"dropped"});

  drop({longName});
  EXPECT_EQ(edit->FileName(), longName) << "a long name arrives whole";

  // Multiple selection is switched on by the dialog option alone. The first file is still the
  // name, and the dialog's list takes the files in the order they were dropped.
  edit->SetDialogOptions(TOpenOptions{ofHideReadOnly, ofAllowMultiSelect});
  EXPECT_TRUE(edit->MultipleFiles());
  events.Log.clear();
  drop({first, longName});
  EXPECT_EQ(edit->FileName(), first);
  ASSERT_EQ(edit->Dialog()->Files()->Count(), 2);
  EXPECT_EQ(edit->Dialog()->Files()->Strings(0), first);
  EXPECT_EQ(edit->Dialog()->Files()->Strings(1), longName);
  EXPECT_EQ(events.Log, std::vector<String>{"dropped"});

  edit->SetDialogOptions(TOpenOptions{ofHideReadOnly});
  EXPECT_EQ(edit->Dialog()->Files()->Count(), 0) << "single selection clears the files";
}

TEST_F(FileNameEditTest, AFreshEditWritesNoneOfItsDefaultsAndAKindChangeKeepsTheSettings) {
  TFilenameEdit* plain = NewPlainEdit();
  plain->SetText("/data/a.xls");
  const String fresh = ComponentToText(plain);
  // The search is case-sensitive, so the class name TFilenameEdit and the component's name do not
  // count as a FileName entry. The name is stored once, as Text.
  for (const char* absent : {"Filter", "DialogTitle", "FileName", "Glyph.", "GlyphKind", "ButtonWidth", "DialogKind",
                             "DialogOptions", "FilterIndex", "DirectInput", "ClickKey"})
    EXPECT_EQ(fresh.find(absent), String::npos) << absent << "\n" << fresh;
  EXPECT_NE(fresh.find("Text = '/data/a.xls'"), String::npos) << fresh;

  plain->SetFilter("Books|*.xls");
  plain->SetDialogTitle("Workbook");
  plain->SetButtonWidth(30);
  const String changed = ComponentToText(plain);
  for (const char* written : {"Filter = 'Books|*.xls'", "DialogTitle = 'Workbook'", "ButtonWidth = 30"})
    EXPECT_NE(changed.find(written), String::npos) << written << "\n" << changed;

  TBitmap glyph(8, 8);
  // Assigning a picture switches the kind to gkCustom without a separate call, and from then on
  // both the kind and the picture are written.
  plain->SetGlyph(&glyph);
  EXPECT_EQ(plain->GlyphKind(), gkCustom);
  const String custom = ComponentToText(plain);
  EXPECT_NE(custom.find("GlyphKind = gkCustom"), String::npos) << custom;
  EXPECT_NE(custom.find("Glyph.Data"), String::npos) << custom;
  // Kind and picture are both set while reading. Setting the kind must not replace the picture,
  // which the width of 8 confirms.
  std::unique_ptr<TComponent> copy(ComponentFromText(custom));
  auto* read = dynamic_cast<TFilenameEdit*>(copy.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GlyphKind(), gkCustom);
  EXPECT_EQ(read->Glyph()->Width(), 8) << "the custom glyph survives the reading";

  plain->SetInitialDir("/data");
  plain->SetDialogOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist});
  plain->SetDefaultExt("xls");
  // Kept only for the comparison. Changing the kind gives the edit another dialog object, so a
  // pointer from Dialog() must not be used across a call of SetDialogKind.
  TOpenDialog* before = plain->Dialog();
  plain->SetDialogKind(dkSave);
  EXPECT_NE(plain->Dialog(), before);
  EXPECT_TRUE(dynamic_cast<TSaveDialog*>(plain->Dialog()));
  // The settings were made while the edit had its first dialog, so they have to be carried over to
  // the new one.
  EXPECT_EQ(plain->Filter(), "Books|*.xls");
  EXPECT_EQ(plain->DialogTitle(), "Workbook");
  EXPECT_EQ(plain->InitialDir(), "/data");
  EXPECT_EQ(plain->DefaultExt(), "xls");
  EXPECT_EQ(plain->DialogOptions(), (TOpenOptions{ofAllowMultiSelect, ofFileMustExist}));
}

TEST_F(FileNameEditTest, GlyphKindsGiveTheirGlyphsAndWidths) {
  TFilenameEdit* plain = NewPlainEdit();
  TBitmap folder;
  folder.LoadFromResourceName("FEDITBMP");
  EXPECT_EQ(plain->ButtonWidth(), 21);
  EXPECT_EQ(plain->Glyph()->Width(), folder.Width()) << "the folder glyph by default";

  plain->SetGlyphKind(gkDropDown);
  // The default width depends on the kind: 16 for the drop-down arrow and 21 for the folder. Since
  // 16 is the default here, no ButtonWidth is written further down.
  EXPECT_EQ(plain->ButtonWidth(), 16);
  EXPECT_TRUE(plain->Button()->ControlStyle().Contains(csFixedWidth));
  TBitmap arrow;
  arrow.LoadFromResourceName("RXDROPDOWN");
  ASSERT_EQ(plain->Glyph()->Width(), arrow.Width());
  for (Integer x = 0; x < arrow.Width(); ++x)
    for (Integer y = 0; y < arrow.Height(); ++y) EXPECT_EQ(plain->Glyph()->Canvas()->Pixel(x, y), arrow.Canvas()->Pixel(x, y));
  EXPECT_EQ(ComponentToText(plain).find("ButtonWidth"), String::npos);

  // The drop-down picture is a single image, so the request for 3 has no effect.
  plain->SetNumGlyphs(3);
  EXPECT_EQ(plain->NumGlyphs(), 1);
  plain->SetGlyphKind(gkEllipsis);
  // The expected dots are made for a width of 21, so the button gets the same width before the
  // pictures are compared.
  plain->SetButtonWidth(21);
  const auto dots = CreateEllipsisGlyph(21);
  ASSERT_EQ(plain->Glyph()->Width(), 15);
  for (Integer x = 0; x < 15; ++x)
    EXPECT_EQ(plain->Glyph()->Canvas()->Pixel(x, 1), dots->Canvas()->Pixel(x, 1)) << x;
  EXPECT_EQ(plain->NumGlyphs(), 1);
  EXPECT_FALSE(plain->Button()->ControlStyle().Contains(csFixedWidth));

  // A button as wide as the inside of the edit is refused and the old width stays. A width of 1 is
  // accepted but hides the panel, and a usable width brings it back.
  plain->SetButtonWidth(plain->ClientWidth());
  EXPECT_EQ(plain->ButtonWidth(), 21) << "no room left for the text: ignored";
  plain->SetButtonWidth(1);
  EXPECT_FALSE(plain->ButtonPanel()->Visible());
  plain->SetButtonWidth(21);
  EXPECT_TRUE(plain->ButtonPanel()->Visible());
}

TEST_F(FileNameEditTest, WithoutDirectInputTheTextIsTheButtonsAlone) {
  edit->SetText("name.xls");
  // The focus starts on the other control, so that focusing the edit later really enters it. The
  // caret is put at 0 so that nothing is selected beforehand.
  ShowAndFocus(other);
  edit->SetDirectInput(false);
  edit->SetSelStart(0);
  // The qualified call asks the base class, whose state follows DirectInput. The edit's own
  // ReadOnly is a separate flag and is not changed by it.
  EXPECT_TRUE(edit->TCustomEdit::ReadOnly());
  EXPECT_FALSE(edit->ReadOnly()) << "its own flag stays";
  TestKit::Focus(edit);
  EXPECT_EQ(edit->SelLength(), 0) << "entering selects nothing without direct input";
  Clipboard()->SetAsText("pasted");
  // With the whole text selected, a paste, a cut or a typed letter that got through would replace
  // or remove it, so unchanged text proves that the three were blocked.
  edit->SelectAll();
  TestKit::PressKey('V', {ssCtrl});
  TestKit::PressKey('X', {ssCtrl});
  TestKit::TypeText("typed");
  EXPECT_EQ(edit->Text(), "name.xls");

  edit->SetDirectInput(true);
  EXPECT_FALSE(edit->TCustomEdit::ReadOnly());
  // The focus has to leave first, because the selection is made on entering. The 8 is the length
  // of name.xls.
  TestKit::Focus(other);
  edit->SetSelStart(0);
  TestKit::Focus(edit);
  EXPECT_EQ(edit->SelLength(), 8) << "entering selects all";
  TestKit::PressKey('V', {ssCtrl});
  // The clipboard still holds the earlier text, so the blocked cut did not copy the edit's text to
  // it either.
  EXPECT_EQ(edit->Text(), "pasted");
}

TEST_F(FileNameEditTest, ADisabledEditShowsGreyTextAndDisablesItsButton) {
  // Wide letters give enough pixels in the text colour to count.
  edit->SetText("WWWWWWWW");
  edit->Font()->SetColor(clBlue);
  form->Show();
  // Counts the pixels of the drawn widget that match the colour exactly, so blended pixels at the
  // edges of letters are left out. Pending messages are processed first so that the picture is
  // current.
  const auto count = [this](TColor Colour) {
    TestKit::ProcessMessages();
    const QImage image = edit->Widget()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += PixelToColor(image.pixel(x, y)) == ColorToRGB(Colour);
    return n;
  };
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->Button()->Enabled());
  EXPECT_GT(count(clGrayText), 10) << "grey text";
  // Grey text on a background of the same grey could not be read, so here the disabled edit has to
  // draw in the font's own blue. It is enabled and disabled once more so that the state is entered
  // with the new background.
  edit->SetColor(clGrayText);
  edit->SetEnabled(true);
  edit->SetEnabled(false);
  EXPECT_GT(count(clBlue), 0) << "on a grey edit, the font's colour";
  edit->SetEnabled(true);
  EXPECT_TRUE(edit->Button()->Enabled());
}

}  // namespace
