// The rich text editor opened as the rich text component opens it (the class from the
// registry, language, report, mail-merge flag, the text streamed in, ShowModal), answered
// through the modal responder: closing questions, texts, formatting checked in the document,
// files on disk, the clipboard viewer chain and insert field.
#include "report/designer/dialogs/RTFEditor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QDropEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/ToolBar.h"
#include "platform/runtime/SysUtils.h"
#include "platform/gui/tests/ClipboardViewerSupport.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/tests/BulletPlacement.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/RichText.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/PrinterList.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the comparisons see the exact bytes on disk. A file that can't be
// opened yields an empty string instead of an error.
std::string ReadBytes(const fs::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Files dragged from the desktop and dropped on the form.
void DropFiles(TWinControl* aTarget, const std::vector<String>& aFiles) {
  // The events carry only a pointer to this object. It can live on the stack because sendEvent
  // delivers each event before it returns.
  QMimeData data;
  QList<QUrl> urls;
  for (const String& file : aFiles) urls << QUrl::fromLocalFile(QString::fromStdString(file));
  data.setUrls(urls);
  // Qt offers a drop to a widget only after a drag-enter, so the same order is kept here. Both
  // events go straight to the target's widget, with no real mouse or desktop involved.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(aTarget->Widget(), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(aTarget->Widget(), &drop);
}

// The editor's run: questions are answered from a list (an empty list answers Cancel), file
// dialogs by `Files`, and `Act` runs in the editor once it shows.
struct TEditorRun {
  // Questions and Answers outlive a single Open, which resets only Shown. A test that opens the
  // editor twice clears the first and refills the second itself.
  std::vector<String> Questions;
  std::deque<Integer> Answers;
  std::function<void(TModalRequest&)> Files;
  std::function<void(TModalRequest&)> Others;
  int Shown = 0;

  // Runs one whole editing session. EditText shows the editor modally, the responder passes that
  // editor to `aAct`, and whatever `aAct` triggers (a question, a file dialog, another form) comes
  // back through the same responder while `aAct` is still running. `aAct` therefore has to close
  // the editor itself, usually through FileExit.
  void Open(TppRichText* aText, const std::function<void(TppRTFEditor&)>& aAct) {
    Shown = 0;
    // The responder is in force only for the length of this call, so one test's answers can't
    // reach another's dialogs.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Questions.push_back(r.Text);
        // Answers are used up from the front, one per message box, whatever the message says. An
        // unexpected message would take the answer meant for a later one, which is why tests
        // compare Questions as well.
        r.Result = Answers.empty() ? mrCancel : Answers.front();
        if (!Answers.empty()) Answers.pop_front();
      } else if (r.Kind == mkFileOpen || r.Kind == mkFileSave) {
        // Without a Files handler, or when the handler sets nothing, the request goes back just as
        // it came in.
        if (Files) Files(r);
      } else if (auto* editor = r.Kind == mkForm ? dynamic_cast<TppRTFEditor*>(r.Subject) : nullptr) {
        // Counted so that a test can tell when the editor never appeared. In that case `aAct`
        // doesn't run and its expectations would pass unnoticed.
        ++Shown;
        aAct(*editor);
      } else if (Others) {
        // Whatever is neither a message, a file dialog nor the editor ends up here: the font and
        // print dialogs, and forms such as the field chooser.
        Others(r);
      }
    });
    aText->EditText();
    TestKit::ProcessMessages();
  }
};

// Gives each test a report with one detail band, a rich text of three lines and a scratch folder.
// The tests address the text by character offset, so a change to the sample text moves nearly
// every selection below.
class RTFEditorTest : public ::testing::Test {
 protected:
  RTFEditorTest() {
    EnsureGuiApplication();
    // The process id keeps test programs running at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("kovar-rtfeditor-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    text = new TppRichText(&form);
    text->SetBand(detail);
    // A line break counts as one character: "Gross pay" is at 0 to 8, "Deductions" at 10 to 19 and
    // "Net pay due" at 21 to 31.
    text->RichEdit()->Lines()->SetText("Gross pay\nDeductions\nNet pay due\n");
    text->RefreshText();
    // The reference for "nothing changed", also used to put the text back between cases.
    original = text->GetRichText();
  }
  ~RTFEditorTest() override { fs::remove_all(folder); }

  // The user types at the end of the text.
  static void TypeAtEnd(TppRTFEditor& d, const String& aText) {
    // The typed keys need the edit to have the focus, and the caret is moved to the end first so
    // that nothing selected is replaced.
    TestKit::Focus(d.RichEdit());
    d.RichEdit()->SetSelStart(d.RichEdit()->GetTextLen());
    TestKit::TypeText(aText);
  }
  static void Select(TppRTFEditor& d, Integer aStart, Integer aLength) {
    d.RichEdit()->SetSelStart(aStart);
    d.RichEdit()->SetSelLength(aLength);
  }

  // Owns the report, band and text made in the constructor, so the plain pointers below are never
  // deleted by hand.
  TComponent form{nullptr};
  fs::path folder;
  TppReport* report = nullptr;
  TppRichText* text = nullptr;
  String original;
  TEditorRun run;
};

// With an unmodified text the exit must go through without a message. The answer list is left
// empty, so a question would be answered Cancel and also show up in Questions.
TEST_F(RTFEditorTest, ClosingWithoutChangesAsksNothingAndLeavesTheText) {
  TModalResult result = mrNone;
  run.Open(text, [&](TppRTFEditor& d) {
    EXPECT_EQ(d.GetLines()->Strings(2), "Net pay due");
    EXPECT_TRUE(d.Visible());
    d.FileExitItem->Click();
    // Read while the editor is still open to `aAct`. The variable lives outside the lambda so that
    // it can be checked after the run.
    result = d.ModalResult();
  });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(run.Questions.empty());
  EXPECT_EQ(text->GetRichText(), original);
}

// Each case asks the close question twice in one session: first answered Cancel, which keeps the
// editor open, then No or Yes, which decides whether "Bonus" reaches the component.
TEST_F(RTFEditorTest, TheCloseQuestionsAnswersDecideWhatTheComponentKeeps) {
  const struct {
    Integer Answer;
    TModalResult Result;
    bool Kept;
  } cases[] = {{mrNo, mrIgnore, false}, {mrYes, mrOk, true}};
  for (const auto& c : cases) {
    // The second case must not start from a text the first one changed, nor count its questions.
    text->SetRichText(original);
    run.Questions.clear();
    // The first answer serves the direct FormCloseQuery call, the second the question FileExit
    // raises.
    run.Answers = {mrCancel, c.Answer};
    run.Open(text, [&](TppRTFEditor& d) {
      TypeAtEnd(d, "Bonus");
      EXPECT_EQ(d.StatusBar->Panel(1)->Text(), "Modified");
      bool canClose = true;
      d.FormCloseQuery(&d, canClose);  // Cancel: the user goes on editing
      EXPECT_FALSE(canClose);
      d.FileExit(nullptr);
    });
    // Two identical entries prove that Cancel left the text marked as modified. Had it cleared the
    // mark, the exit would have asked nothing.
    EXPECT_EQ(run.Questions, (std::vector<String>{"Save changes?", "Save changes?"}));
    EXPECT_EQ(text->PlainText().find("Bonus") != String::npos, c.Kept) << c.Result;
    // The original lines have to survive either answer, so a component left empty would not pass
    // for "not kept".
    EXPECT_NE(text->PlainText().find("Net pay due"), String::npos);
  }
  // New counts as a change.
  run.Questions.clear();
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    d.FileNewItem->Click();
    d.FileExit(nullptr);
  });
  // Exactly one question: New on an untouched text asks nothing, and the exit that follows does.
  EXPECT_EQ(run.Questions, (std::vector<String>{"Save changes?"}));
}

// The first pass, without mail merge, checks captions, hints, the status bar and the disabled
// insert command. The second only checks that the flag enables that command, then leaves early.
TEST_F(RTFEditorTest, TextsCursorPositionAndInsertFieldFollowTheLanguageAndTheFlag) {
  for (const bool mailMerge : {false, true}) {
    text->SetMailMerge(mailMerge);
    run.Open(text, [&](TppRTFEditor& d) {
      EXPECT_EQ(d.Caption(), "Rich Text Editor");
      EXPECT_EQ(d.EditInsertFieldItem->Enabled(), mailMerge);
      if (mailMerge) {
        d.FileExit(nullptr);
        return;
      }
      const std::vector<std::pair<TMenuItem*, String>> menus = {
          {d.FileMenu, "&File"},       {d.FileNewItem, "&New"},        {d.FileOpenItem, "&Open..."},
          {d.FileSaveAsItem, "Save &As..."}, {d.FilePrintItem, "&Print"}, {d.FileExitItem, "&Close"},
          {d.EditMenu, "&Edit"},       {d.EditUndoItem, "&Undo"},      {d.EditCutItem, "Cu&t"},
          {d.EditCopyItem, "&Copy"},   {d.EditPasteItem, "&Paste"},    {d.EditFontItem, "&Font..."},
          {d.EditInsertFieldItem, "&Insert Field..."}};
      for (const auto& [item, caption] : menus) EXPECT_EQ(item->Caption(), caption);
      const std::vector<std::pair<TControl*, String>> hints = {
          {d.BoldButton, "Bold"}, {d.FontName, "Font"}, {d.BulletsButton, "Bullets"}, {d.OpenButton, "Open"}, {d.PrintButton, "Print"},
          {d.FontSize, "Font Size"}, {d.CenterAlign, "Center"}, {d.RightAlign, "Right Justify"}};
      for (const auto& [control, hint] : hints) EXPECT_EQ(control->Hint(), hint);

      // Line 3, column 5: "Net p|ay due".
      const Integer third = static_cast<Integer>(String("Gross pay\nDeductions\n").size());
      // The two lines before take 9 + 1 + 10 + 1 = 21 characters, so the caret goes to 25. Row and
      // column both count from 1, so an offset of 4 within the line reads as column 5.
      d.RichEdit()->SetSelStart(third + 4);
      EXPECT_EQ(d.StatusBar->Panel(0)->Text(), "Row:   3   Col:   5");

      Application->SetHint("Saves the text");
      // The event is fired by hand, since no mouse moves over a control here. While a hint is set
      // the status bar shows it as one simple text, and an empty hint brings the panels back.
      Application->OnHint.CallIfAssigned(Application.Get());
      EXPECT_TRUE(d.StatusBar->SimplePanel());
      EXPECT_EQ(d.StatusBar->SimpleText(), "Saves the text");
      Application->SetHint("");
      Application->OnHint.CallIfAssigned(Application.Get());
      EXPECT_FALSE(d.StatusBar->SimplePanel());
      d.FileExit(nullptr);
    });
    EXPECT_EQ(run.Shown, 1);
  }
  // The Application object outlives the editor, so a handler left behind would point into a closed
  // form.
  EXPECT_FALSE(Application->OnHint.Assigned());
}

TEST_F(RTFEditorTest, FormattingCommandsChangeTheSelectionAndTheRulerFollows) {
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    TCustomRichEdit* edit = d.RichEdit();
    Select(d, 0, 5);  // "Gross"
    TestKit::Click(d.BoldButton);
    // Moves the selection as a side effect. Code that follows a call has to select again before it
    // formats anything.
    const auto boldAt = [&](Integer aStart, Integer aLength) {
      Select(d, aStart, aLength);
      return edit->SelAttributes()->Style().Contains(fsBold);
    };
    EXPECT_TRUE(boldAt(0, 5));
    // The rest of the first line and the second line are both probed, so bold spreading along the
    // line or into the next paragraph would be caught.
    EXPECT_FALSE(boldAt(5, 4));
    EXPECT_FALSE(boldAt(10, 5));

    // A font chosen in the name box goes to the selection only.
    Select(d, 0, 5);
    d.FontName->SetFontName("Courier New");
    d.FontName->OnChange.CallIfAssigned(d.FontName);
    EXPECT_EQ(edit->SelAttributes()->Name(), "Courier New");
    Select(d, 10, 5);
    EXPECT_NE(edit->SelAttributes()->Name(), "Courier New");
    Select(d, 0, 5);
    // Going back to the first word must bring its face back into the name box, which shows that
    // the box follows the selection and not merely the last choice.
    EXPECT_EQ(d.FontName->Text(), "Courier New");

    const struct {
      TToolButton* Button;
      TAlignment Alignment;
    } aligns[] = {{d.CenterAlign, taCenter}, {d.RightAlign, taRightJustify}, {d.LeftAlign, taLeftJustify}};
    for (const auto& a : aligns) {
      // A bare caret inside "Deductions" is enough, because alignment belongs to the paragraph.
      // Left comes last in the list, so the paragraph ends aligned as the ruler steps below expect
      // to find it.
      Select(d, 11, 0);
      TestKit::Click(a.Button);
      EXPECT_EQ(edit->Paragraph()->Alignment(), a.Alignment);
    }

    Select(d, 10, 10);  // "Deductions"
    TypeInto(d.FontSize, "14", false);
    EXPECT_EQ(edit->SelAttributes()->Size(), 14);
    // An empty box is what a user has halfway through typing a new size. It has to stay empty and
    // leave the text at 14 points, and so must the letter "x" leave the size alone.
    TypeInto(d.FontSize, "", false);
    EXPECT_EQ(d.FontSize->Text(), "");
    EXPECT_EQ(edit->SelAttributes()->Size(), 14);
    TypeInto(d.FontSize, "x", false);
    EXPECT_EQ(edit->SelAttributes()->Size(), 14);
    // Bad input in the size box is passed over silently. A message here would also have used up
    // the No waiting for the close question.
    EXPECT_TRUE(run.Questions.empty());

    // The left-indent marker dragged to 36 with its offset of 5.
    Select(d, 11, 0);
    TLabel* marker = d.LeftInd;
    TestKit::MouseDown(marker, 5, 5);
    // Mouse positions are relative to the marker. Pressed at 5 and moved to 5 + 36 - Left, it
    // travels 36 - Left and so ends up at 36.
    TestKit::MouseMove(marker, 5 + 36 - marker->Left(), 5);
    ASSERT_EQ(marker->Left(), 36);
    TestKit::MouseUp(marker, 5, 5);
    // (36 + 5 - 6) * 3 / 4 is 26.25, rounded to 26. The left indent counts from the first indent,
    // which is therefore subtracted.
    const Integer expected = static_cast<Integer>(std::lround((36 + 5 - 6) * 3.0 / 4.0)) - edit->Paragraph()->FirstIndent();
    EXPECT_EQ(edit->Paragraph()->LeftIndent(), expected);
    // On release the marker is placed again from the rounded indent. With a first indent of 0, 26
    // * 4 / 3 rounds to 35 and the marker lands on 37, not on the 36 it was dragged to.
    EXPECT_EQ(marker->Left(), static_cast<Integer>(std::lround(expected * 4.0 / 3.0)) + 2);
    Select(d, 0, 0);  // the first paragraph has no indent
    // An indent of 0 puts the marker at 0 + 2, the same formula as above. Moving between the
    // paragraphs shows that the ruler reads the paragraph at the caret.
    EXPECT_EQ(marker->Left(), 2);
    Select(d, 11, 0);
    EXPECT_EQ(marker->Left(), static_cast<Integer>(std::lround(expected * 4.0 / 3.0)) + 2);

    d.FileExit(nullptr);
  });
}

// Edit > Font... sets the selection's face, size, style and colour; the toolbar shows the new face
// and size at once, the rest of the text keeps its own, and the colour reaches the component's
// picture on the design page when the editor's text is kept.
TEST_F(RTFEditorTest, EditFontSetsTheSelectionsFontAndColourAndTheToolbarFollows) {
  int fontAsked = 0;
  TColor shownColor = clNone;
  // Plays the user in the font dialog. Face and size travel in the request's Value and Index,
  // while colour and style are set on the dialog's own font.
  run.Others = [&](TModalRequest& r) {
    auto* dialog = r.Kind == mkFont ? dynamic_cast<TFontDialog*>(r.Subject) : nullptr;
    if (!dialog) return;
    ++fontAsked;
    // Taken before the handler sets red, so it holds the colour the dialog opened with.
    shownColor = dialog->Font()->Color();
    r.Value = "Courier New";
    r.Index = 20;
    dialog->Font()->SetColor(clRed);
    dialog->Font()->SetStyle(TFontStyles{fsBold});
    r.Result = mrOk;
  };
  run.Answers = {mrYes};
  run.Open(text, [&](TppRTFEditor& d) {
    TCustomRichEdit* edit = d.RichEdit();
    Select(d, 0, 9);  // "Gross pay"
    d.EditMenu->Click();
    d.EditFontItem->Click();
    EXPECT_EQ(fontAsked, 1) << "the font dialog appeared";
    // Both sides go through ColorToRGB because one colour can have several TColor values, such as
    // a system colour that resolves to black.
    EXPECT_EQ(ColorToRGB(shownColor), ColorToRGB(clBlack)) << "the dialog showed the selection's colour";
    EXPECT_EQ(edit->SelAttributes()->Color(), clRed);
    EXPECT_EQ(edit->SelAttributes()->Name(), "Courier New");
    EXPECT_EQ(edit->SelAttributes()->Size(), 20);
    EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(d.FontName->Text(), "Courier New") << "the toolbar follows without the caret moving";
    EXPECT_EQ(d.FontSize->Text(), "20");
    EXPECT_TRUE(d.BoldButton->Down());
    // Moves on to text outside the changed range, to show that the red stopped at the selection.
    Select(d, 10, 10);  // "Deductions"
    EXPECT_NE(ColorToRGB(edit->SelAttributes()->Color()), ColorToRGB(clRed));
    d.FileExit(nullptr);
  });
  ASSERT_EQ(run.Shown, 1);
  // Kept: the component draws its first line red.
  text->SetSpBounds(0, 0, 300, 60);
  TBitmap bitmap;
  bitmap.SetSize(text->spWidth(), text->spHeight());
  // The bitmap is painted white first, so any red found later must come from the component's own
  // drawing.
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
  text->PaintDesignControl(bitmap.Canvas());
  // The copy holds its own pixels, apart from the bitmap's canvas.
  const QImage picture = bitmap.Image().copy();
  int red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      // Letter edges are blended with the white ground, so strongly red pixels are counted instead
      // of exact matches. More than 20 of them are asked for, so a stray pixel doesn't pass.
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
    }
  EXPECT_GT(red, 20) << "red text on the design page";
}

// Edit > Font... on a selection of mixed colours opens on its first character; only what the user
// changed there reaches the selection, so the other words keep their colours, and one Undo takes
// the whole change back.
TEST_F(RTFEditorTest, EditFontChangesOnlyWhatTheUserChangedAndOneUndoTakesItBack) {
  struct Case {
    const char* name;
    Integer redStart, redLength;  // of "Gross pay": the other word stays black
    String face;                  // empty: the face is left as shown
    Integer size;                 // 0: the size is left as shown
  };
  const Case cases[] = {{"the family on a selection whose second word is red", 6, 3, "Courier New", 0},
                        {"the size on a selection whose first word is red", 0, 5, "", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fontAsked = 0;
    // Set anew for each case, since the lambda refers to `c` and `fontAsked` of this round only.
    run.Others = [&](TModalRequest& r) {
      if (r.Kind != mkFont || !dynamic_cast<TFontDialog*>(r.Subject)) return;
      ++fontAsked;
      // A field the case leaves empty isn't written to the request, which stands for a user who
      // left that part of the dialog untouched.
      if (!c.face.empty()) r.Value = c.face;
      if (c.size) r.Index = c.size;
      r.Result = mrOk;
    };
    // Answering No keeps the red word out of the component, so the second case starts from the
    // original colours.
    run.Answers = {mrNo};
    run.Open(text, [&](TppRTFEditor& d) {
      TCustomRichEdit* edit = d.RichEdit();
      Select(d, c.redStart, c.redLength);
      edit->SelAttributes()->SetColor(clRed);
      Select(d, 0, 9);
      // The face and size from before the dialog serve twice: for the part the case doesn't
      // change, and for the state after Undo.
      const String face = edit->SelAttributes()->Name();
      const Integer size = edit->SelAttributes()->Size();
      d.EditMenu->Click();
      d.EditFontItem->Click();
      EXPECT_EQ(fontAsked, 1) << "the font dialog appeared";
      // Reads the colours of "Gross" and "pay" one word at a time, since a single reading over
      // both could not show that they differ. It leaves "pay" selected, hence the Select calls
      // after it.
      const auto wordColours = [&] {
        std::vector<TColor> colours;
        for (const auto& [start, length] : {std::pair{0, 5}, std::pair{6, 3}}) {
          Select(d, start, length);
          colours.push_back(ColorToRGB(edit->SelAttributes()->Color()));
        }
        return colours;
      };
      const std::vector<TColor> before = c.redStart == 0 ? std::vector<TColor>{ColorToRGB(clRed), ColorToRGB(clBlack)}
                                                         : std::vector<TColor>{ColorToRGB(clBlack), ColorToRGB(clRed)};
      EXPECT_EQ(wordColours(), before) << "each word keeps its colour";
      Select(d, 0, 9);
      EXPECT_EQ(edit->SelAttributes()->Name(), c.face.empty() ? face : c.face);
      EXPECT_EQ(edit->SelAttributes()->Size(), c.size ? c.size : size);
      // Only the font change may go. The red set before the dialog is an earlier step, so the word
      // colours are compared with `before` again.
      edit->Undo();
      EXPECT_EQ(wordColours(), before);
      Select(d, 0, 9);
      EXPECT_EQ(edit->SelAttributes()->Name(), face) << "one Undo took the change back";
      EXPECT_EQ(edit->SelAttributes()->Size(), size);
      d.FileExit(nullptr);
    });
  }
}

// A size the designer's own size box refuses (99999 points would show the text nowhere) is
// refused by the font dialog, which asks again, and left aside by the toolbar's size box.
TEST_F(RTFEditorTest, ASizeTheDesignersBoxRefusesIsRefusedHereToo) {
  int fontAsked = 0;
  run.Others = [&](TModalRequest& r) {
    if (r.Kind != mkFont || !dynamic_cast<TFontDialog*>(r.Subject)) return;
    ++fontAsked;
    r.Index = 99999;
    // The first OK with 99999 is refused. The second showing is cancelled, as accepting the same
    // size again would only repeat the refusal.
    r.Result = fontAsked == 1 ? mrOk : mrCancel;
  };
  // The OK acknowledges the refusal message, the No answers the close question. The order matters
  // because answers are taken from the front.
  run.Answers = {mrOk, mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    TCustomRichEdit* edit = d.RichEdit();
    Select(d, 0, 9);
    const Integer size = edit->SelAttributes()->Size();
    d.EditMenu->Click();
    d.EditFontItem->Click();
    EXPECT_EQ(fontAsked, 2) << "the font dialog appeared, and again after the refusal";
    Select(d, 0, 9);
    EXPECT_EQ(edit->SelAttributes()->Size(), size);
    d.FontSize->SetText("99999");
    EXPECT_EQ(edit->SelAttributes()->Size(), size);
    // The largest size allowed is still applied. This also proves that the box works, so the
    // unchanged size after 99999 was a refusal and not a dead control.
    d.FontSize->SetText("1638");
    EXPECT_EQ(edit->SelAttributes()->Size(), 1638);
    d.FileExit(nullptr);
  });
  ASSERT_EQ(run.Shown, 1);
  EXPECT_EQ(run.Questions.front(), "Size must be between 1 and 1638 points.");
}

// The formatting buttons sit on the toolbar beside the font and size boxes, none under another
// control and all within the bar, at the editor's first size and after it was made wider.
TEST_F(RTFEditorTest, EveryToolbarControlHasAPlaceOfItsOwnWithinTheBar) {
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    const auto check = [&] {
      TToolBar* bar = d.ToolBar;
      for (int i = 0; i < bar->ControlCount(); ++i) {
        TControl* a = bar->Controls(i);
        if (!a->Visible()) continue;
        for (int j = i + 1; j < bar->ControlCount(); ++j) {
          TControl* b = bar->Controls(j);
          if (!b->Visible()) continue;
          // Only the horizontal extents are compared, so controls one above the other would fail
          // too. Touching edges are allowed: a control from 10 to 33 and the next starting at 33
          // are apart.
          const bool apart = a->Left() + a->Width() <= b->Left() || b->Left() + b->Width() <= a->Left();
          EXPECT_TRUE(apart) << a->ClassName() << " at " << a->Left() << " and " << b->ClassName() << " at " << b->Left();
        }
      }
      for (TToolButton* button : {d.BoldButton, d.ItalicButton, d.UnderlineButton, d.LeftAlign, d.CenterAlign,
                                  d.RightAlign, d.BulletsButton}) {
        SCOPED_TRACE(button->Hint());
        EXPECT_TRUE(button->Visible());
        EXPECT_GT(button->Left(), d.UpDown1->Left());
        // The limit is the bar's client width, so a button cut off at the right edge fails even
        // though it counts as visible.
        EXPECT_LE(button->Left() + button->Width(), bar->ClientWidth());
      }
    };
    check();
    d.SetWidth(d.Width() + 300);
    // Lets messages still waiting from the resize run before the positions are read again.
    TestKit::ProcessMessages();
    check();
    d.FileExit(nullptr);
  });
}

// The size box shows the size of the text at the selection: the editor's own 12 points where the
// text sets none, else the size the text carries.
TEST_F(RTFEditorTest, TheSizeBoxShowsTheSelectionsSize) {
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    // Starts from an empty text, so what is typed next carries no size of its own.
    d.FileNew(nullptr);
    TypeAtEnd(d, "Net pay");
    struct Case {
      const char* what;
      Integer start, length;
      String shown;
    } cases[] = {{"the caret in new text", 3, 0, "12"}, {"new text selected", 0, 7, "12"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Select(d, c.start, c.length);
      EXPECT_EQ(d.FontSize->Text(), c.shown);
    }
    d.FileExit(nullptr);
  });
  // The first session used up its No, so the second needs another.
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    Select(d, 10, 10);
    TypeInto(d.FontSize, "14", false);
    Select(d, 0, 0);
    const String first = d.FontSize->Text();
    // The first line's size isn't fixed by this test. It is enough that the box shows a positive
    // number there and not an empty or leftover text.
    EXPECT_GT(StrToIntDef(first, -1), 0) << first;
    Select(d, 11, 3);
    EXPECT_EQ(d.FontSize->Text(), "14");
    d.FileExit(nullptr);
  });
}

// One session goes through open, save, overwrite, a broken-off open and a drop. Each step builds
// on the file name and text the step before left, so the order can't be changed.
TEST_F(RTFEditorTest, FilesOpenSaveAndDrop) {
  const fs::path plain = folder / "notes.txt", rich = folder / "letter.rtf", other = folder / "other.rtf";
  // The content starts like rich text on purpose, so only the file's extension can make the editor
  // show it literally.
  std::ofstream(plain, std::ios::binary) << "{\\rtf1 not rich}\r\nsecond\r\n";
  std::ofstream(other, std::ios::binary) << "{\\rtf1\\ansi Other text\\par}";
  String chosen;
  run.Files = [&](TModalRequest& r) {
    // With no file chosen the dialog stays unanswered.
    if (chosen.empty()) return;
    r.Value = chosen;
    r.Result = mrOk;
  };
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    // A .TXT file is plain text, even when it reads like rich text.
    chosen = plain.string();
    TestKit::Click(d.OpenButton);
    EXPECT_EQ(d.GetLines()->Strings(0), "{\\rtf1 not rich}");
    EXPECT_EQ(d.Caption(), "Rich Text Editor: notes.txt");

    // Save As a new file, then over it: No leaves its bytes as they are.
    chosen = rich.string();
    run.Answers = {mrNo};
    TestKit::Click(d.SaveButton);
    ASSERT_TRUE(fs::exists(rich));
    const std::string saved = ReadBytes(rich);
    // rfind with position 0 looks only at the start of the string, so this means "begins with". It
    // shows that the file was written as rich text although a plain one had been opened.
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(d.Caption(), "Rich Text Editor: letter.rtf");
    // Makes the text differ from the file on disk, so an overwrite that went ahead in spite of No
    // would change the bytes.
    TypeAtEnd(d, "More");
    run.Questions.clear();
    d.FileSaveAs(nullptr);
    EXPECT_EQ(run.Questions, (std::vector<String>{"OK to overwrite " + rich.string() + " ?"}));
    EXPECT_EQ(ReadBytes(rich), saved);

    // Yes to "Save changes to" but the save dialog cancelled: the unsaved text stays.
    run.Questions.clear();
    run.Answers = {mrYes};
    // Marks the text as modified outright, so the question comes whatever state the refused save
    // left behind.
    d.RichEdit()->SetModified(true);
    int dialogs = 0;
    // Only the open dialog gets a file. The save dialog is counted but left without an answer.
    run.Files = [&](TModalRequest& r) {
      ++dialogs;
      if (r.Kind == mkFileOpen) {
        r.Value = other.string();
        r.Result = mrOk;
      }
    };
    d.FileOpen(nullptr);
    // Both dialogs appeared, so the other file was chosen, and yet the text and the file name
    // below must still be the old ones.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(run.Questions, (std::vector<String>{"Save changes to " + rich.string() + " ?"}));
    EXPECT_NE(d.RichEdit()->Text().find("More"), String::npos);
    EXPECT_EQ(d.FileName(), rich.string());

    // Two files dropped: only the first opens.
    run.Answers = {mrNo};
    DropFiles(&d, {other.string(), plain.string()});
    // The text was modified, so the No prepared above lets the drop replace it without saving.
    EXPECT_EQ(d.FileName(), other.string());
    EXPECT_NE(d.RichEdit()->Text().find("Other text"), String::npos);
    run.Answers = {mrNo};
    d.FileExit(nullptr);
  });
}

// A write that fails part-way (the file-size limit lowered below the text's size) leaves the
// old file whole and the error reaches the caller.
TEST_F(RTFEditorTest, ASaveThatFailsPartWayKeepsTheOldFile) {
  const fs::path target = folder / "pay.rtf";
  const std::string old = "{\\rtf1\\ansi old\\par}";
  std::ofstream(target, std::ios::binary) << old;
  run.Files = [&](TModalRequest& r) {
    r.Value = target.string();
    r.Result = mrOk;
  };
  // Yes agrees to overwrite the existing file, without which the write would never be tried.
  run.Answers = {mrYes};
  run.Open(text, [&](TppRTFEditor& d) {
    d.RichEdit()->SetSelStart(d.RichEdit()->GetTextLen());
    // 4000 characters make the file far larger than the 1024 bytes allowed below, so the write is
    // sure to break off.
    d.RichEdit()->SetSelText(String(4000, 'x'));
    d.RichEdit()->SetModified(true);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // fail with an error the editor can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    low.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &low);
    bool raised = false;
    try {
      d.FileSaveAs(nullptr);
    } catch (const Exception& e) {
      raised = true;
      EXPECT_NE(String(e.Message()).find("pay.rtf"), String::npos) << e.Message();
    }
    // The limit holds for the whole process, test output included, so it is put back before the
    // checks that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(target), old);
    std::size_t leftovers = 0;
    // Adds 1 for each entry that isn't the target, so a partly written temporary file left in the
    // folder would be found.
    for (const auto& entry : fs::directory_iterator(folder)) leftovers += entry.path() != target;
    EXPECT_EQ(leftovers, 0u);
    run.Answers = {mrNo};
    d.FileExit(nullptr);
  });
}

TEST_F(RTFEditorTest, PasteFollowsTheClipboardAndCutCopyTheSelection) {
  // A viewer of another part of the program, in the chain before the editor opens.
  TTestClipboardViewer other;
  // Joins before the editor, so the editor enters a chain that already has a member and must leave
  // it intact on closing.
  other.Join();
  Clipboard()->Clear();
  run.Open(text, [&](TppRTFEditor& d) {
    EXPECT_FALSE(d.PasteButton->Enabled());
    Clipboard()->SetAsText("copied elsewhere");
    // The news of a clipboard change arrives as a message, so the buttons are checked only after
    // the messages have run.
    TestKit::ProcessMessages();
    EXPECT_TRUE(d.PasteButton->Enabled());
    EXPECT_TRUE(d.EditPasteItem->Enabled());
    Clipboard()->Clear();
    TestKit::ProcessMessages();
    EXPECT_FALSE(d.PasteButton->Enabled());
    Select(d, 0, 0);
    EXPECT_FALSE(d.CopyButton->Enabled());
    EXPECT_FALSE(d.EditCutItem->Enabled());
    Select(d, 0, 5);
    EXPECT_TRUE(d.CopyButton->Enabled());
    EXPECT_TRUE(d.CutButton->Enabled());
    d.FileExit(nullptr);
  });
  // With the editor gone the earlier viewer is first in the chain again, and it gets exactly one
  // notice for the next change: neither lost nor doubled.
  EXPECT_EQ(GetClipboardViewer(), other.Wnd);
  const int before = other.Draws;
  Clipboard()->SetAsText("after");
  TestKit::ProcessMessages();
  EXPECT_EQ(other.Draws, before + 1);
}

// The tests' own field chooser: records what it is offered and answers "NAME".
class TTestMailMergeDialog : public TppCustomMailMergeDialog {
  KOVAR_CLASS(TTestMailMergeDialog, TppCustomMailMergeDialog)
  using TppCustomMailMergeDialog::TppCustomMailMergeDialog;
  String GetSelectedField() override { return "NAME"; }
  // Static because the editor creates the chooser from the registered class, so the test has no
  // instance of its own to ask after the run.
  static inline std::vector<String> Offered;
};

// Swaps the registered chooser class for the test's own, then selects "Gross" and inserts a field,
// which replaces the selection.
TEST_F(RTFEditorTest, InsertFieldOffersThePipelinesAliasesAndPutsTheChoiceInBrackets) {
  auto* rows = new TppRowsPipeline(&form);
  rows->SetAutoCreateFields(false);
  rows->SetData({"NAME", "PAY"}, {{Variant(String("Ames")), Variant(String("10"))}});
  for (const char* field : {"NAME", "PAY"}) rows->DefineField(field, dtString, 10);
  report->SetDataPipeline(rows);
  text->SetMailMerge(true);
  // The registry is shared by the whole program, so the class found here is registered again after
  // the run.
  const TClass registered = GetReplaceableFormClass(TppCustomMailMergeDialog::StaticClass());
  RegisterReplaceableForm(TppCustomMailMergeDialog::StaticClass(), TTestMailMergeDialog::StaticClass());
  int chooserShown = 0;
  run.Others = [&](TModalRequest& r) {
    auto* chooser = r.Kind == mkForm ? dynamic_cast<TTestMailMergeDialog*>(r.Subject) : nullptr;
    if (!chooser) return;
    ++chooserShown;
    // The list is static and could still hold the names of an earlier showing.
    TTestMailMergeDialog::Offered.clear();
    for (int i = 0; i < chooser->GetFields()->Count(); ++i) TTestMailMergeDialog::Offered.push_back(chooser->GetFields()->Strings(i));
    chooser->SetModalResult(mrOk);
  };
  run.Answers = {mrYes};
  run.Open(text, [&](TppRTFEditor& d) {
    Select(d, 0, 5);
    d.EditInsertFieldItem->Click();
    d.FileExit(nullptr);
  });
  RegisterReplaceableForm(TppCustomMailMergeDialog::StaticClass(), registered);
  EXPECT_EQ(chooserShown, 1);
  EXPECT_EQ(TTestMailMergeDialog::Offered, (std::vector<String>{"NAME", "PAY"}));
  // "Gross" has become "<NAME>" while " pay" stays. The Yes at closing is what brings the change
  // into the component, where it is read here.
  EXPECT_EQ(text->PlainText().rfind("<NAME> pay", 0), 0u) << text->PlainText();
}

// Saves a picture for a person to look at. The test itself checks only that the file was written,
// not what it shows.
TEST_F(RTFEditorTest, APictureOfTheEditorWithFormattedText) {
  run.Answers = {mrNo};
  run.Open(text, [&](TppRTFEditor& d) {
    Select(d, 0, 9);
    TestKit::Click(d.BoldButton);
    Select(d, 11, 0);
    TestKit::Click(d.CenterAlign);
    // Offset 20 is the line break after "Deductions", so the selection covers that break and "Ne"
    // of the last line.
    Select(d, 20, 3);
    TestKit::Click(d.ItalicButton);
    TestKit::ProcessMessages();
    // The picture goes beside the test program, whose path is the first of the arguments gtest
    // kept.
    const fs::path picture = fs::path(::testing::internal::GetArgvs()[0]).parent_path() / "rtf-editor.png";
    TestKit::SaveScreenshot(&d, picture.string());
    EXPECT_TRUE(fs::exists(picture));
    d.FileExit(nullptr);
  });
}

// A centred 20-point bulleted line in the editor's own view: its bullet stands just before the
// text, sized by the biggest text on the line as the design page sizes it, also when the first
// character kept the default 10 points; the editor's text and formats stay as they were.
TEST_F(RTFEditorTest, ABulletStandsJustBeforeItsCentredLineAsOnTheDesignPage) {
  for (const Integer from : {0, 1}) {
    SCOPED_TRACE(from == 0 ? "the whole line at 20 points" : "the first character at 10 points");
    const String line = "Net pay due";
    TCustomRichEdit* edit = text->RichEdit();
    edit->Lines()->SetText(line);
    edit->SelectAll();
    edit->SelAttributes()->SetName("DejaVu Sans");
    edit->SetSelStart(from);
    // Of the line's 11 characters, all are set to 20 points in the first round and the last 10 in
    // the second.
    edit->SetSelLength(static_cast<Integer>(line.size()) - from);
    edit->SelAttributes()->SetSize(20);
    edit->Paragraph()->SetAlignment(taCenter);
    edit->Paragraph()->SetNumbering(nsBullet);
    text->RefreshText();
    // Taken before anything is drawn, so a drawing step that changed the text for good would show
    // at the end.
    const String before = text->GetRichText();
    // The design page's picture of the same text.
    constexpr Integer kWidth = 300, kHeight = 60;
    text->SetSpBounds(0, 0, kWidth, kHeight);
    TBitmap design;
    design.SetSize(kWidth, kHeight);
    design.Canvas()->Brush()->SetColor(clWhite);
    design.Canvas()->FillRect(Rect(0, 0, kWidth, kHeight));
    text->PaintDesignControl(design.Canvas());
    // The outermost pixel on each side is left out of the search, so only what lies inside the 300
    // by 60 frame is measured.
    const TBulletPlacement onDesign = PlacementIn(design.Image().copy(), QRect(1, 1, kWidth - 2, kHeight - 2));
    ASSERT_EQ(onDesign.Fault(), "") << "on the design page";

    run.Answers = {mrNo};
    run.Open(text, [&](TppRTFEditor& d) {
      auto* view = qobject_cast<QTextEdit*>(d.RichEdit()->Widget());
      ASSERT_NE(view, nullptr);
      TestKit::ProcessMessages();
      // The format and the number of undo steps are noted before the grab, because it is the
      // drawing that must not change them.
      const QTextCharFormat marker = view->document()->firstBlock().charFormat();
      const int undoSteps = view->document()->availableUndoSteps();
      const QImage shown = view->viewport()->grab().toImage();
      const QTextBlock first = view->document()->firstBlock();
      // The layout gives the block's place in the document, and the picture shows the visible
      // part. Subtracting the scroll positions turns one into the other.
      const QRect block = view->document()->documentLayout()->blockBoundingRect(first).toAlignedRect().translated(
          -view->horizontalScrollBar()->value(), -view->verticalScrollBar()->value());
      const TBulletPlacement inEditor = PlacementIn(shown, block.intersected(shown.rect().adjusted(1, 0, -1, 0)));
      EXPECT_EQ(inEditor.Fault(), "") << "in the editor's view";
      // The page and the view are drawn separately, so the bullets may differ by up to 2 pixels in
      // height and in width.
      EXPECT_LE(std::abs(inEditor.Bullet.height() - onDesign.Bullet.height()), 2) << "sized as on the design page";
      EXPECT_LE(std::abs(inEditor.Bullet.width() - onDesign.Bullet.width()), 2);
      EXPECT_EQ(view->document()->firstBlock().charFormat(), marker) << "drawing changed no format";
      EXPECT_EQ(view->document()->availableUndoSteps(), undoSteps);
      d.FileExit(nullptr);
    });
    EXPECT_EQ(run.Shown, 1);
    EXPECT_EQ(text->GetRichText(), before);
  }
}

class RTFEditorPrint : public printtest::CupsTest {};

TEST_F(RTFEditorPrint, PrintingSendsTheTextTitledWithTheFileName) {
  ppGetPrinterList()->Refresh();
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  auto* text = new TppRichText(&owner);
  text->RichEdit()->Lines()->SetText("Payslip for March\n");
  text->RefreshText();
  (void)report;
  TEditorRun run;
  run.Answers = {mrNo};
  run.Others = [&](TModalRequest& r) {
    // Other requests, and a print request without its settings, are left alone.
    if (r.Kind != mkPrint || !r.Print) return;
    r.Print->PrinterName = "KovarPlain";
    r.Result = mrOk;
  };
  run.Open(text, [&](TppRTFEditor& d) {
    d.FilePrint(nullptr);
    d.FileExit(nullptr);
  });
  // The output may appear only some time after FilePrint returns. The test stops here if it
  // doesn't, as the checks below read that file.
  ASSERT_TRUE(printtest::WaitForFile(Output("KovarPlain")));
  EXPECT_NE(printtest::PageText(Output("KovarPlain"), 1).find("Payslip for March"), std::string::npos);
  // No file was opened or saved in this session, so the title is the name of a new text.
  EXPECT_EQ(printtest::ReadPdfInfo(Output("KovarPlain")).Title, "Untitled");
}

}  // namespace
