// The full-window editor offscreen, answered by the responder: which commands it offers for
// the control's options, Escape, the font name it cannot list, what OK writes back to the
// control or its field, the exit warning and Save As over an existing file.
#include <gtest/gtest.h>

#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/composite/RichEditForm.h"
#include "controls/composite/tests/RichEditFormFixture.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "controls/foundation/LibraryComponents.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RtfReader.h"

namespace {

using EditorAct = std::function<void(TwwRichEditForm&)>;

// Runs the control's editor: Act works the form; message boxes are answered in turn from
// Answers and noted. Answers whether the editor ended with OK.
struct EditorRun {
  std::deque<Integer> answers;
  std::vector<String> messages;
  String saveAs;
  Integer saveIndex = 1;
  int shown = 0;

  bool Run(TwwCustomRichEdit* control, const EditorAct& act) {
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        r.Result = answers.empty() ? mrCancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return;
      }
      if (r.Kind == mkFileSave) {
        r.Value = saveAs;
        r.Index = saveIndex;
        r.Result = mrOk;
        return;
      }
      ASSERT_EQ(r.Kind, mkForm);
      auto* form = dynamic_cast<TwwRichEditForm*>(r.Subject);
      ASSERT_NE(form, nullptr);
      ++shown;
      TestKit::Focus(form->RichEdit1);
      act(*form);
    });
    const bool ok = control->ExecuteEditor();
    EXPECT_EQ(shown, 1) << "the editor appeared";
    return ok;
  }
};

class RichEditFormTest : public RichEditFormFixture {
 protected:
  void SetUp() override {
    RichEditFormFixture::SetUp();
    InitializeCompositeLibrary();
    edit_->SetText("gross pay");
  }
};

TEST_F(RichEditFormTest, OptionsAndReadOnlyChooseTheCommandsOffered) {
  struct Case {
    const char* name;
    bool readOnly;
    bool load, saveAs, saveExit, print, pageSetup, formatMenu, viewMenu, newButton, toolbar;
  };
  const Case cases[] = {
      {"defaults", false, false, false, true, true, true, true, true, true, true},
      {"read-only", true, false, false, false, true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_->SetReadOnly(c.readOnly);
    EditorRun run;
    run.Run(edit_, [&](TwwRichEditForm& f) {
      EXPECT_EQ(f.Load1->Visible(), c.load);
      EXPECT_EQ(f.LoadButton1->Visible(), c.load);
      EXPECT_EQ(f.SaveAs1->Visible(), c.saveAs);
      EXPECT_EQ(f.SaveAsButton->Visible(), c.saveAs);
      EXPECT_EQ(f.SaveExit1->Visible(), c.saveExit);
      EXPECT_EQ(f.Print1->Visible(), c.print);
      EXPECT_EQ(f.PrintButton->Visible(), c.print);
      EXPECT_EQ(f.PageSetup1->Visible(), c.pageSetup);
      EXPECT_EQ(f.Format1->Visible(), c.formatMenu);
      EXPECT_EQ(f.View1->Visible(), c.viewMenu);
      EXPECT_EQ(f.NewButton->Visible(), c.newButton);
      EXPECT_EQ(f.Toolbar->Visible(), c.toolbar);
      // Nothing can be inserted here, and there is no spell checker.
      EXPECT_FALSE(f.Insert1->Visible());
      EXPECT_FALSE(f.InsertObject1->Visible());
      EXPECT_FALSE(f.Tools1->Visible());
      EXPECT_FALSE(f.SpellButton->Visible());
      EXPECT_EQ(f.Caption(), "Edit Rich Text");
      EXPECT_EQ(f.RichEdit1->Text(), "gross pay");
      EXPECT_EQ(f.RichEdit1->ClassType(), edit_->ClassType());
      f.SetModalResult(mrCancel);
    });
    EXPECT_TRUE(run.messages.empty());
  }
}

TEST_F(RichEditFormTest, EscapeClosesAReadOnlyOrChosenEditorAndElseUndoes) {
  struct Case {
    const char* name;
    bool readOnly, closeOnEscape, closes;
  };
  const Case cases[] = {
      {"read-only", true, false, true},
      {"writable, close on Escape", false, true, true},
      {"writable", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_->SetReadOnly(c.readOnly);
    TwwRichEditOptions options = TwwRichEditOptions::FromBits(0x7FFC);
    if (!c.closeOnEscape) options.Exclude(reoCloseOnEscape);
    edit_->SetEditorOptions(options);
    EditorRun run;
    run.answers = {mrNo};
    String afterEscape;
    const bool ok = run.Run(edit_, [&](TwwRichEditForm& f) {
      if (!c.readOnly) {
        f.RichEdit1->SetSelStart(0);
        TestKit::TypeText("Z");
        ASSERT_EQ(f.RichEdit1->Text(), "Zgross pay");
      }
      TestKit::PressKey(VK_ESCAPE);
      afterEscape = f.RichEdit1->Text();
      EXPECT_EQ(f.ModalResult() != mrNone, c.closes);
      if (!c.closes) f.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ok);
    if (!c.closes) {
      EXPECT_EQ(afterEscape, "gross pay") << "Escape undid the typing";
    }
    // Closing a writable editor that was typed in asks first (answered No here), also when
    // Escape undid the typing: the edit stays modified.
    EXPECT_EQ(run.messages.size(), c.readOnly ? 0u : 1u);
    EXPECT_EQ(edit_->Text(), "gross pay");
  }
}

TEST_F(RichEditFormTest, CtrlZUndoesOnItsReleaseAndReleasesShowTheLockKeys) {
  std::array<Byte, 256> keys{};
  ASSERT_TRUE(GetKeyboardState(keys));
  EditorRun run;
  run.answers = {mrNo};  // leaving the typed-in editor
  run.Run(edit_, [&](TwwRichEditForm& f) {
    f.RichEdit1->SetSelStart(0);
    TestKit::TypeText("Z");
    ASSERT_EQ(f.RichEdit1->Text(), "Zgross pay");
    TestKit::KeyDown('Z', {ssCtrl});
    EXPECT_EQ(f.RichEdit1->Text(), "Zgross pay") << "the press only refreshes";
    TestKit::KeyUp('Z', {ssCtrl});
    EXPECT_EQ(f.RichEdit1->Text(), "gross pay");

    const bool capsOn = GetKeyState(VK_CAPITAL) & 1, numOn = GetKeyState(VK_NUMLOCK) & 1;
    TestKit::PressKey(VK_CAPITAL);
    EXPECT_EQ(f.StatusBar->Panel(1)->Text(), capsOn ? "" : "CAP");
    EXPECT_EQ(f.StatusBar->Panel(2)->Text(), numOn ? "NUM" : "");
    TestKit::PressKey(VK_NUMLOCK);
    EXPECT_EQ(f.StatusBar->Panel(2)->Text(), numOn ? "" : "NUM");
    TestKit::PressKey(VK_CAPITAL);
    EXPECT_EQ(f.StatusBar->Panel(1)->Text(), capsOn ? "CAP" : "");
    f.SetModalResult(mrCancel);
  });
  SetKeyboardState(keys);
  // Read-only: Ctrl+Z changes nothing.
  edit_->SetReadOnly(true);
  EditorRun readOnly;
  readOnly.Run(edit_, [&](TwwRichEditForm& f) {
    TestKit::PressKey('Z', {ssCtrl});
    EXPECT_EQ(f.RichEdit1->Text(), "gross pay");
    f.SetModalResult(mrCancel);
  });
}

TEST_F(RichEditFormTest, TheColourButtonsMenuColoursTheSelectionAndDrawsSwatches) {
  edit_->Font()->SetColor(clNavy);
  EditorRun run;
  run.answers = {mrNo};
  run.Run(edit_, [&](TwwRichEditForm& f) {
    EXPECT_EQ(f.Automatic1->Tag(), static_cast<Integer>(clNavy)) << "Automatic is the edit's font colour";
    f.RichEdit1->SetSelStart(0);
    f.RichEdit1->SetSelLength(5);
    TMenuItem* red = f.PopupMenu1->Items()->Find("Red");
    ASSERT_NE(red, nullptr);
    QPoint shownAt;
    TObject* shown = nullptr;
    {
      TModalResponderScope menu([&](TModalRequest& r) {
        ASSERT_EQ(r.Kind, mkMenu);
        shown = r.Subject;
        if (QWidget* popup = QApplication::activePopupWidget()) shownAt = popup->pos();
        r.Result = red->Command();
      });
      TestKit::Click(f.ColorButton);
    }
    EXPECT_EQ(shown, f.PopupMenu1->Items()) << "the colour menu appeared";
    const TPoint corner = f.ColorButton->ClientToScreen(Point(-1, f.ColorButton->Height()));
    EXPECT_EQ(shownAt, QPoint(corner.X, corner.Y));
    f.RichEdit1->SetSelStart(1);
    EXPECT_EQ(f.RichEdit1->SelAttributes()->Color(), clRed);
    f.RichEdit1->SetSelStart(7);
    EXPECT_NE(f.RichEdit1->SelAttributes()->Color(), clRed) << "only the selection";

    // Measured by the menu's font; a 40-pixel swatch left of the caption.
    TBitmap picture;
    picture.SetSize(120, 30);
    TCanvas* canvas = picture.Canvas();
    Integer width = 0, height = 0;
    red->MeasureItem(canvas, width, height);
    EXPECT_EQ(width, canvas->TextWidth("Red") + 45);
    EXPECT_EQ(height, canvas->TextHeight("Red") + 2);
    const TRect area{0, 0, width, height};
    for (bool selected : {false, true}) {
      SCOPED_TRACE(selected ? "selected" : "not selected");
      red->DrawItem(canvas, area, selected);
      EXPECT_EQ(canvas->Pixel(3, 2), clRed);
      EXPECT_EQ(canvas->Pixel(42, height - 3), clRed);
      EXPECT_EQ(ColorToRGB(canvas->Pixel(2, 2)), ColorToRGB(selected ? clHighlight : clMenu));
      EXPECT_EQ(ColorToRGB(canvas->Pixel(43, 1)), ColorToRGB(selected ? clHighlight : clMenu));
      EXPECT_EQ(ColorToRGB(canvas->Pixel(3, 1)), ColorToRGB(selected ? clHighlight : clMenu));
    }
    f.SetModalResult(mrCancel);
  });
}

TEST_F(RichEditFormTest, AFontNameTheListLacksShowsInRed) {
  const String listed = Screen->Fonts()->Strings(0);
  struct Case {
    String face;
    TColor colour;
  };
  for (const Case& c : {Case{"Zzq Payroll Face", clRed}, Case{listed, clWindowText}}) {
    SCOPED_TRACE(c.face);
    edit_->SelectAll();
    edit_->SelAttributes()->SetName(c.face);
    edit_->SetSelStart(1);
    EditorRun run;
    run.Run(edit_, [&](TwwRichEditForm& f) {
      f.RichEdit1->SetSelStart(2);
      f.UpdateControls();
      EXPECT_EQ(f.RichEdit1->SelAttributes()->Name(), c.face);
      EXPECT_EQ(f.FontNameCombo->Text(), c.face);
      EXPECT_EQ(f.FontNameCombo->Font()->Color(), c.colour);
      f.SetModalResult(mrCancel);
    });
  }
}

TEST_F(RichEditFormTest, TheFormatBarsCombosAndButtonsFormatTheSelection) {
  const String listed = Screen->Fonts()->Strings(0);
  EditorRun run;
  run.Run(edit_, [&](TwwRichEditForm& f) {
    f.RichEdit1->SetSelStart(0);
    f.RichEdit1->SetSelLength(5);
    f.FontSizeCombo->SetText("14");
    f.FontSizeCombo->OnCloseUp(f.FontSizeCombo, true);
    f.FontNameCombo->SetText(listed);
    f.FontNameCombo->OnCloseUp(f.FontNameCombo, true);
    TestKit::Click(f.BoldButton);
    EXPECT_EQ(f.RichEdit1->SelAttributes()->Size(), 14);
    EXPECT_EQ(f.RichEdit1->SelAttributes()->Name(), listed);
    EXPECT_TRUE(f.RichEdit1->SelAttributes()->Style().Contains(fsBold));
    EXPECT_TRUE(f.BoldButton->Down());
    EXPECT_EQ(f.FontSizeCombo->Text(), "14");
    // The rest of the text kept its format.
    f.RichEdit1->SetSelStart(7);
    f.RichEdit1->SetSelLength(0);
    f.UpdateControls();
    EXPECT_FALSE(f.BoldButton->Down());
    EXPECT_NE(f.RichEdit1->SelAttributes()->Size(), 14);
    f.RichEdit1->SetModified(false);
    f.SetModalResult(mrCancel);
  });
}

TEST_F(RichEditFormTest, TheStoredPositionPlacesTheEditorElseItIsCentred) {
  const TRect workArea = Screen->WorkAreaRect();
  struct Case {
    Integer left, top;
  };
  for (const Case& c : {Case{0, 40}, Case{33, 0}}) {
    SCOPED_TRACE(c.left);
    TwwFormPosition* position = edit_->EditorPosition();
    position->SetWidth(500);
    position->SetHeight(300);
    position->SetLeft(c.left);
    position->SetTop(c.top);
    EditorRun run;
    run.Run(edit_, [&](TwwRichEditForm& f) {
      const Integer ppi = f.PixelsPerInch();
      EXPECT_EQ(f.Width(), 500);
      EXPECT_EQ(f.Height(), 300);
      EXPECT_EQ(f.Left(), c.left >= 1 ? c.left : workArea.Left + (workArea.Width() - 500 * ppi / 96) / 2);
      EXPECT_EQ(f.Top(), c.top >= 1 ? c.top : workArea.Top + (workArea.Height() - 300 * ppi / 96) / 2);
      f.SetModalResult(mrCancel);
    });
  }
}

struct HintCounter : TObject {
  int calls = 0;
  void Hinted(TObject*) { ++calls; }
};

TEST_F(RichEditFormTest, HintsShowInTheStatusBarOnlyWithTheHintsOption) {
  HintCounter previous;
  Application->OnHint = TNotifyEvent(&previous, &HintCounter::Hinted);
  for (bool hints : {true, false}) {
    SCOPED_TRACE(hints);
    TwwRichEditOptions options = TwwRichEditOptions::FromBits(0x7FFC);
    if (!hints) options.Exclude(reoShowHints);
    edit_->SetEditorOptions(options);
    EditorRun run;
    run.Run(edit_, [&](TwwRichEditForm& f) {
      EXPECT_EQ(f.NewButton->ShowHint(), hints);
      EXPECT_EQ(Application->OnHint.Assigned(), hints);
      if (hints) {
        EXPECT_EQ(f.NewButton->Hint(), "New | Creates a new document");
        EXPECT_EQ(f.Redo1->Hint(), "Redo | Reverses the last undo action");
        Application->SetHint("Bold | Makes the selection bold (toggle)");
        Application->OnHint(Application);
        EXPECT_EQ(f.StatusBar->Panel(0)->Text(), "Bold | Makes the selection bold (toggle)");
      }
      f.SetModalResult(mrCancel);
    });
    ASSERT_TRUE(Application->OnHint.Assigned()) << "the previous handler is back";
    Application->OnHint(Application);
  }
  EXPECT_EQ(previous.calls, 2);
  Application->OnHint = {};
}

TEST_F(RichEditFormTest, ClosingWithChangesAsksAndCancelKeepsTheEditorOpen) {
  const String warning = GlobalIntl->UserMessages()->RichEditExitWarning;
  struct Case {
    const char* name;
    Integer answer;
    bool ok;
    String after;
  };
  const Case cases[] = {{"Yes saves", mrYes, true, "Zgross pay"}, {"No drops", mrNo, false, "gross pay"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_->SetText("gross pay");
    edit_->SetModified(false);
    EditorRun run;
    run.answers = {mrCancel, c.answer};
    const bool ok = run.Run(edit_, [&](TwwRichEditForm& f) {
      f.RichEdit1->SetSelStart(0);
      TestKit::TypeText("Z");
      f.Exit1->Click();
      bool canClose = true;
      f.FormCloseQuery(&f, canClose);
      EXPECT_FALSE(canClose) << "Cancel keeps the editor";
      EXPECT_EQ(run.messages.size(), 1u);
      f.Exit1->Click();
    });
    EXPECT_EQ(ok, c.ok);
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0], warning);
    EXPECT_EQ(edit_->Text(), c.after);
    EXPECT_EQ(edit_->Modified(), c.ok);
  }

  // Without changes Exit closes at once.
  EditorRun quiet;
  EXPECT_FALSE(quiet.Run(edit_, [](TwwRichEditForm& f) { f.Exit1->Click(); }));
  EXPECT_TRUE(quiet.messages.empty());
}

String ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RichEditFormTest, SaveAsOverAnExistingFileAsksAndOnlyYesWrites) {
  char folderName[] = "/tmp/rich-editor-XXXXXX";
  const std::filesystem::path folder = mkdtemp(folderName);
  const std::filesystem::path file = folder / "memo.txt";
  struct Case {
    const char* name;
    Integer answer;
    Integer filterIndex;
    String expected;
  };
  const Case cases[] = {
      {"No leaves the file", mrNo, 2, "kept bytes"},
      {"Cancel leaves the file", mrCancel, 2, "kept bytes"},
      {"Yes as plain text", mrYes, 2, "Zgross pay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << "kept bytes";
    EditorRun run;
    run.saveAs = file.string();
    run.saveIndex = c.filterIndex;
    run.answers = {c.answer};
    run.Run(edit_, [&](TwwRichEditForm& f) {
      f.SaveAs1->SetVisible(true);
      f.RichEdit1->SetSelStart(0);
      TestKit::TypeText("Z");
      f.SaveAs1->Click();
      EXPECT_FALSE(f.RichEdit1->PlainText()) << "plain text only for the save";
      f.RichEdit1->SetModified(false);
      f.SetModalResult(mrCancel);
    });
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "OK to overwrite " + file.string());
    EXPECT_EQ(ReadFileBytes(file), c.expected);
  }

  // A new file as RTF (filter 1): no question.
  const std::filesystem::path rtf = folder / "memo.rtf";
  EditorRun run;
  run.saveAs = rtf.string();
  run.Run(edit_, [](TwwRichEditForm& f) {
    f.SaveAs1->Click();
    f.SetModalResult(mrCancel);
  });
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(ReadFileBytes(rtf).compare(0, 5, "{\\rtf"), 0);
  std::filesystem::remove_all(folder);
}

// A data-aware rich edit bound to a string or a blob field of a small table.
class RichEditFormFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    InitializeCompositeLibrary();
    data_ = std::make_unique<TMemDataSet>();
    data_->FieldDefs()->Add("NAME", ftString, 20);
    data_->FieldDefs()->Add("NOTES", ftBlob, 0);
    data_->Open();
    data_->Append();
    data_->FieldByName("NAME")->SetAsString("Ann");
    data_->FieldByName("NOTES")->SetAsString("{\\rtf1\\ansi\\deff0 Pay rise\\par}");
    data_->Post();
    source_ = std::make_unique<TDataSource>(nullptr);
    source_->SetDataSet(data_.get());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    edit_ = new TwwDBRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 400, 300);
    edit_->SetDataSource(source_.get());
  }

  std::unique_ptr<TMemDataSet> data_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<TForm> form_;
  TwwDBRichEdit* edit_ = nullptr;
};

TEST_F(RichEditFormFieldTest, OkWritesRtfToABlobAndPlainTextToAStringField) {
  struct Case {
    const char* field;
    String shown;
  };
  for (const Case& c : {Case{"NOTES", "Pay rise"}, Case{"NAME", "Ann"}}) {
    SCOPED_TRACE(c.field);
    edit_->SetDataField(c.field);
    edit_->HandleNeeded();
    EditorRun run;
    const bool ok = run.Run(edit_, [&](TwwRichEditForm& f) {
      EXPECT_EQ(f.RichEdit1->Text(), c.shown);
      f.RichEdit1->SetSelStart(0);
      TestKit::TypeText("Z");
      f.SaveExit1->Click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(edit_->Modified());
    ASSERT_EQ(data_->State(), dsEdit) << "OK began the field's edit";
    data_->Post();
    const String stored = data_->FieldByName(c.field)->AsString();
    if (String(c.field) == "NOTES") {
      ASSERT_EQ(stored.compare(0, 5, "{\\rtf"), 0) << stored;
      QTextDocument doc;
      ASSERT_TRUE(LoadRtf(stored, doc));
      EXPECT_EQ(doc.toPlainText().toStdString(), "Z" + c.shown);
    } else {
      EXPECT_EQ(stored, "Z" + c.shown);
    }
  }
}

// The editor's Print and Page Setup with the private print daemon's queue as the printer.
class RichEditFormPrintTest : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitializeCompositeLibrary();
    saved_ = SetPrinter(std::make_unique<TPrinter>());
    TDeviceMode mode = DefaultDeviceMode("KovarPlain");
    Printer()->SetPrinter("KovarPlain", "", "", &mode);
    form_ = std::make_unique<TForm>(nullptr);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(0, 0, 400, 300);
    edit_->SetText("gross pay");
    edit_->SetPrintJobName("Memo job");
  }
  void TearDown() override {
    form_.reset();
    if (saved_) SetPrinter(std::move(saved_));
  }
  std::unique_ptr<TPrinter> saved_;
  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
};

TEST_F(RichEditFormPrintTest, PrintAsksCollatedAndPrintsTheEditorsTextPageSetupAsks) {
  for (Integer answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove(Output("KovarPlain"));
    std::vector<TModalKind> asked;
    bool collate = false;
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind == mkForm) {
        auto& f = dynamic_cast<TwwRichEditForm&>(*r.Subject);
        f.RichEdit1->SetSelStart(0);
        TestKit::TypeText("Net ");
        f.Print1->Click();
        f.PageSetup1->Click();
        f.RichEdit1->SetModified(false);
        f.SetModalResult(mrCancel);
        return;
      }
      asked.push_back(r.Kind);
      if (r.Kind == mkPrint && r.Print && r.Print->Print) collate = r.Print->Print->Collate;
      r.Result = r.Kind == mkPrint ? answer : mrCancel;
    });
    edit_->ExecuteEditor();
    EXPECT_EQ(asked, (std::vector<TModalKind>{mkPrint, mkPageSetup}));
    EXPECT_TRUE(collate) << "the print dialog offers collated copies";
    const std::string file = Output("KovarPlain");
    if (answer == mrOk) {
      ASSERT_TRUE(printtest::WaitForFile(file));
      EXPECT_EQ(printtest::ReadPdfInfo(file).Title, "Memo job");
      EXPECT_NE(printtest::PageText(file, 1).find("Net gross pay"), std::string::npos);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
}

}  // namespace
