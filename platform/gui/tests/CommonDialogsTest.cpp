// The common dialogs answered through the application's responder as a user would answer
// them, and what each shows; and Cancel everywhere when there is neither a responder nor a
// display to show a dialog on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/LoginDialog.h"
#include "platform/gui/PageSetupDialog.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder with a few files, removed afterwards.
class TempFolder {
 public:
  // The process id keeps test runs that go on at the same time apart, but two TempFolder objects
  // alive in one process would share this path, and the second would wipe the first. Each test
  // therefore holds one at a time.
  TempFolder() : path_(fs::temp_directory_path() / ("kovar-dialogs-" + std::to_string(::getpid()))) {
    // Clears what a run that ended early may have left under the same process id; its files would
    // upset the tests that count on a name being absent.
    fs::remove_all(path_);
    fs::create_directories(path_ / "sub");
  }
  ~TempFolder() { fs::remove_all(path_); }
  String Path() const { return path_.string(); }
  // The temporary stream closes at the end of its statement, so the file is complete on disk
  // before its path is returned. A name may carry a folder, as in "sub/a.bmp", but that folder
  // must exist already because a stream creates none.
  String File(const String& name, const String& content = "x") const {
    std::ofstream(path_ / name) << content;
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

// Records every request the responder sees and answers each with the next scripted step.
struct Script {
  // Copies taken before the step runs, so they hold what the dialog offered and not the answer.
  // Pointers in a copy, such as Subject and Print, still lead to the original objects.
  std::vector<TModalRequest> Seen;
  // One step for each expected request, message boxes included; step i answers Seen[i].
  std::vector<std::function<void(TModalRequest&)>> Steps;
  // The returned function keeps a pointer to this Script, so the Script must outlive the
  // TModalResponderScope that uses it. The tests declare the Script first, which destroys the
  // scope before it.
  TModalResponder Responder() {
    return [this](TModalRequest& r) {
      Seen.push_back(r);
      // The request is already counted here: with two steps the second request gives 2 < 3 and
      // passes, while a third gives 3 < 3 and fails. The failed assertion returns from the lambda,
      // so Steps is not read past its end and the request stays unanswered.
      ASSERT_LT(Seen.size(), Steps.size() + 1) << "unexpected dialog: " << r.Caption << " / " << r.Text;
      Steps[Seen.size() - 1](r);
    };
  }
};

// Answers as a user who types a name and presses OK. The tests pass bare names, which the dialog
// has to complete with its folder.
void Choose(TModalRequest& r, const String& name) {
  r.Value = name;
  r.Result = mrOk;
}

}  // namespace

TEST(FileDialogTest, OpenShowsTitleFilterAndFolderAndReturnsTheChosenFile) {
  TempFolder folder;
  const String existing = folder.File("pay.txt");
  Script script;
  script.Steps = {[](TModalRequest& r) {
    // Filter numbers start at 1, so 2 picks "All files".
    r.Index = 2;
    Choose(r, "pay.txt");
  }};
  TModalResponderScope scope(script.Responder());
  TOpenDialog dialog(nullptr);
  dialog.SetTitle("Load layout");
  dialog.SetFilter("Text files (*.txt)|*.txt|All files|*.*");
  dialog.SetInitialDir(folder.Path());
  dialog.SetOptions(TOpenOptions{ofFileMustExist, ofHideReadOnly});
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(script.Seen.size(), 1u);
  const TModalRequest& shown = script.Seen[0];
  EXPECT_EQ(shown.Kind, mkFileOpen);
  EXPECT_EQ(shown.Subject, &dialog);
  EXPECT_EQ(shown.Caption, "Load layout");
  EXPECT_EQ(shown.Text, "Text files (*.txt)|*.txt|All files|*.*");
  EXPECT_EQ(shown.Folder, folder.Path());
  // The dialog offered the first filter; the 2 set by the step reached the live request after this
  // copy was made.
  EXPECT_EQ(shown.Index, 1);
  EXPECT_EQ(dialog.FileName(), existing);
  EXPECT_EQ(dialog.FilterIndex(), 2);
  ASSERT_EQ(dialog.Files()->Count(), 1);
  EXPECT_EQ(dialog.Files()->Strings(0), existing);
}

TEST(FileDialogTest, CancelLeavesEverythingAsItWas) {
  TModalResponderScope scope([](TModalRequest& r) { r.Result = mrCancel; });
  TSaveDialog dialog(nullptr);
  dialog.SetFileName("old.txt");
  dialog.SetFilterIndex(1);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "old.txt");
  // The proposed name is not a selection: a cancelled dialog keeps FileName but leaves the list
  // empty.
  EXPECT_EQ(dialog.Files()->Count(), 0);
}

TEST(FileDialogTest, MissingFileIsRefusedAndTheUserAsksAgain) {
  TempFolder folder;
  const String existing = folder.File("b.txt");
  Script script;
  // One Execute makes three requests here: the dialog, the message about the missing file, and the
  // dialog again. The message is a request like the others, so it needs its own step.
  script.Steps = {[](TModalRequest& r) { Choose(r, "missing.txt"); },
                  [](TModalRequest& r) {
                    EXPECT_EQ(r.Kind, mkMessage);
                    r.Result = mrOk;
                  },
                  [](TModalRequest& r) { Choose(r, "b.txt"); }};
  TModalResponderScope scope(script.Responder());
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(folder.Path());
  dialog.SetOptions(TOpenOptions{ofFileMustExist});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Seen[0].Caption, "Open");
  EXPECT_EQ(script.Seen[1].Text, folder.Path() + "/missing.txt\nFile not found.\nCheck the file name and try again.");
  // The dialog comes back with the refused name still in its box, so the user can correct it.
  EXPECT_EQ(script.Seen[2].Value, "missing.txt");
  EXPECT_EQ(dialog.FileName(), existing);
}

TEST(FileDialogTest, RepeatingARefusedAnswerCountsAsCancel) {
  TempFolder folder;
  TModalResponderScope scope([](TModalRequest& r) {
    // The message box gets no answer of its own, and the file dialog gets the same missing name
    // each time. Unless the repeated answer ended the dialog, Execute would go on asking this
    // responder without end.
    if (r.Kind == mkFileOpen) Choose(r, "missing.txt");
  });
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(folder.Path());
  dialog.SetOptions(TOpenOptions{ofFileMustExist});
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "");
}

// The overwrite prompt: No sends the user back to the dialog (and is the default button),
// Yes accepts the existing file.
TEST(FileDialogTest, OverwritePromptAsksBeforeReplacingAFile) {
  TempFolder folder;
  const String existing = folder.File("journal.txt");
  Script script;
  // "journal" has no extension, so the default one makes it journal.txt, which exists. The prompt
  // appearing at all shows that the extension is added before the check for an existing file.
  script.Steps = {[](TModalRequest& r) { Choose(r, "journal"); },
                  [](TModalRequest& r) { r.Result = 0; },  // Enter: the default button
                  [](TModalRequest& r) { Choose(r, "journal.txt"); },
                  [](TModalRequest& r) { r.Result = mrYes; }};
  TModalResponderScope scope(script.Responder());
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir(folder.Path());
  dialog.SetDefaultExt("txt");
  dialog.SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist});
  ASSERT_TRUE(dialog.Execute());
  // Dialog, prompt, dialog, prompt: after No, the same existing file is asked about again and is
  // not taken as a repeated answer that cancels.
  ASSERT_EQ(script.Seen.size(), 4u);
  EXPECT_EQ(script.Seen[0].Kind, mkFileSave);
  EXPECT_EQ(script.Seen[0].Caption, "Save As");
  EXPECT_EQ(script.Seen[1].Kind, mkMessage);
  EXPECT_EQ(script.Seen[1].Caption, "Save As");
  EXPECT_EQ(script.Seen[1].Text, existing + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(dialog.FileName(), existing);
  EXPECT_FALSE(dialog.Options().Contains(ofExtensionDifferent));
}

// One answer to the save dialog and the name expected from it. Different tells whether
// ofExtensionDifferent must be set afterwards, which depends on the final extension against
// DefaultExt without regard to case: letter.RTF with "rtf" does not differ, letter.TXT does.
struct ExtensionCase {
  const char* Answer;
  const char* DefaultExt;
  Integer FilterIndex;
  const char* Expected;
  bool Different;
};

class DefaultExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(DefaultExtensionTest, NameWithoutExtensionTakesTheFiltersOrTheDefault) {
  const ExtensionCase& c = GetParam();
  TModalResponderScope scope([&](TModalRequest& r) {
    // Set before the name is accepted, because the filter in force at that moment supplies the
    // extension.
    r.Index = c.FilterIndex;
    Choose(r, c.Answer);
  });
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir("/tmp");
  dialog.SetFilter("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT|All|*.*");
  dialog.SetDefaultExt(c.DefaultExt);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), String("/tmp/") + c.Expected);
  EXPECT_EQ(dialog.Options().Contains(ofExtensionDifferent), c.Different);
}

// With default "rtf", filter 2 gives letter.TXT, while filter 3 is *.* and names no extension, so
// the default is used as written. A typed extension stays, as in letter.doc. An empty default adds
// nothing, even under filter 1. Index 9 lies beyond the three filters and gives the same extension
// as the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultExtensionTest,
    ::testing::Values(ExtensionCase{"letter", "rtf", 1, "letter.RTF", false},
                      ExtensionCase{"letter", "rtf", 2, "letter.TXT", true},
                      ExtensionCase{"letter", "rtf", 3, "letter.rtf", false},
                      ExtensionCase{"letter.doc", "rtf", 1, "letter.doc", true},
                      ExtensionCase{"letter", "", 1, "letter", false},
                      ExtensionCase{"letter", ".txt", 9, "letter.RTF", true}));

TEST(FileDialogTest, MultipleSelectionAndFoldersTypedIntoTheNameBox) {
  TempFolder folder;
  const String a = folder.File("sub/a.bmp"), b = folder.File("sub/b.bmp");
  Script script;
  // An answer that names a folder opens that folder instead of ending the dialog, so a second
  // request follows with the new folder shown.
  script.Steps = {[](TModalRequest& r) { Choose(r, "sub"); },
                  [&](TModalRequest& r) {
                    EXPECT_EQ(r.Folder, folder.Path() + "/sub");
                    // A multiple selection comes back in Values. FileName then becomes the first
                    // entry, and Files holds both with their full paths.
                    r.Values = {"a.bmp", "b.bmp"};
                    r.Result = mrOk;
                  }};
  TModalResponderScope scope(script.Responder());
  TOpenPictureDialog dialog(nullptr);
  dialog.SetInitialDir(folder.Path());
  dialog.SetOptions(TOpenOptions{ofAllowMultiSelect, ofFileMustExist});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_NE(script.Seen[0].Text.find("*.bmp"), String::npos);  // every picture format offered
  EXPECT_EQ(dialog.FileName(), a);
  ASSERT_EQ(dialog.Files()->Count(), 2);
  EXPECT_EQ(dialog.Files()->Strings(1), b);
}

// The dialog opens in the proposed file's folder, else in the stored initial folder (through the
// path resolver), each only when it exists; else in the program's folder, never the working folder.
TEST(FileDialogTest, StartFolderIsTheFilesThenTheInitialThenTheProgramsFolder) {
  TempFolder folder;
  // Set before the first ResolvePath call, so that the user's configuration folder is the
  // temporary one while this test runs.
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  const String stored = "C:\\PAYROLL\\EXPORT";
  // The stored folder must really exist for the second and third cases to choose it.
  // C:\KOVARSOFT\TP5 is not created, so the fourth case falls through to the program's folder.
  fs::create_directories(ResolvePath(stored));
  EXPECT_NE(ResolvePath(stored).find("drive_c"), String::npos);
  // Folders are compared as text, so a trailing separator would make equal folders differ.
  const String program = ExcludeTrailingPathDelimiter(ProgramFolder());
  const String missing = folder.Path() + "/missing";
  // The rows go down the order of choice: the file's own folder exists, the file has no folder,
  // its folder is missing, the initial folder is missing, both are missing, and nothing is given.
  struct Case {
    String FileName, InitialDir, Expected;
  } cases[] = {
      {folder.Path() + "/sub/GL.txt", stored, folder.Path() + "/sub"},
      {"GL.txt", stored, ResolvePath(stored)},
      {missing + "/GL.txt", stored, ResolvePath(stored)},
      {"GL.txt", "C:\\KOVARSOFT\\TP5", program},
      {missing + "/GL.txt", missing, program},
      {"", "", program},
  };
  const String workingFolder = GetCurrentDir();
  // Moves the working folder away from its usual place, so a dialog that started there would show
  // the temporary folder and fail the cases that expect the program's folder.
  SetCurrentDir(folder.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FileName + " | " + c.InitialDir);
    TModalRequest seen;
    // Records without setting a result, which Execute reports as false. The scope lives for one
    // pass of the loop, so each case has its own recorder.
    TModalResponderScope record([&](TModalRequest& r) { seen = r; });
    TSaveDialog dialog(nullptr);
    dialog.SetFileName(c.FileName);
    dialog.SetInitialDir(c.InitialDir);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen.Folder, detail::FileNameFromOs(c.Expected));
    // The name box gets the bare name even when the folder of the file is missing and another one
    // is shown.
    EXPECT_EQ(seen.Value, ExtractFileName(c.FileName));
  }
  // Must come before the TempFolder goes out of scope, or the process would be left standing in a
  // removed folder for the tests that follow.
  SetCurrentDir(workingFolder);
  unsetenv("XDG_CONFIG_HOME");
}

TEST(FileDialogTest, FilterParsing) {
  // Descriptions and masks alternate between the bars, so five parts give three filters. Masks are
  // split at the semicolon and lose the blank around them; the last description has no masks and
  // gets "*".
  const auto filters = ParseFileFilter("Text|*.txt; *.asc|All|*.*|Bare");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].Description, "Text");
  EXPECT_EQ(filters[0].Masks, (std::vector<String>{"*.txt", "*.asc"}));
  EXPECT_EQ(filters[1].Masks, (std::vector<String>{"*.*"}));
  EXPECT_EQ(filters[2].Masks, (std::vector<String>{"*"}));
  EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST(FontDialogTest, AnswerChangesFaceSizeAndStyleOnlyOnOk) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("Arial");
  dialog.Font()->SetSize(10);
  // Captured by reference, so one responder cancels the first Execute and confirms the second.
  bool confirm = false;
  TModalRequest seen;
  TModalResponderScope scope([&](TModalRequest& r) {
    seen = r;
    r.Value = "Courier New";
    r.Index = 12;
    // Changes the dialog's own font while the request is open, unlike the face and size, which
    // travel in Value and Index. On Cancel the dialog must therefore undo this change itself.
    static_cast<TFontDialog*>(r.Subject)->Font()->SetStyle(TFontStyles{fsBold});
    r.Result = confirm ? mrOk : mrCancel;
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(seen.Kind, mkFont);
  EXPECT_EQ(seen.Value, "Arial");
  EXPECT_EQ(seen.Index, 10);
  EXPECT_EQ(dialog.Font()->Name(), "Arial");
  EXPECT_EQ(dialog.Font()->Size(), 10);
  EXPECT_TRUE(dialog.Font()->Style().Empty());
  confirm = true;
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Name(), "Courier New");
  EXPECT_EQ(dialog.Font()->Size(), 12);
  EXPECT_TRUE(dialog.Font()->Style().Contains(fsBold));
}

TEST(FontDialogTest, SizeOutsideTheLimitsIsRefused) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetSize(10);
  dialog.SetOptions(TFontDialogOptions{fdLimitSize});
  dialog.SetMinFontSize(8);
  dialog.SetMaxFontSize(20);
  Script script;
  // 72 lies outside 8 to 20, so the message follows and then the dialog again, where 14 is
  // accepted.
  script.Steps = {[](TModalRequest& r) { r.Index = 72;
                    r.Result = mrOk; },
                  [](TModalRequest& r) { r.Result = mrOk; },
                  [](TModalRequest& r) { r.Index = 14;
                    r.Result = mrOk; }};
  TModalResponderScope scope(script.Responder());
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Seen[1].Text, "Size must be between 8 and 20 points.");
  EXPECT_EQ(dialog.Font()->Size(), 14);
}

TEST(ColorDialogTest, ChosenColourOnOk) {
  TColorDialog dialog(nullptr);
  dialog.SetColor(clRed);
  TModalRequest seen;
  TModalResponderScope scope([&](TModalRequest& r) {
    seen = r;
    // For a colour request Index carries the colour itself, both as offered and as answered.
    r.Index = static_cast<Integer>(clBlue);
    r.Result = mrOk;
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(seen.Kind, mkColor);
  EXPECT_EQ(seen.Index, static_cast<Integer>(clRed));
  EXPECT_EQ(dialog.Color(), clBlue);
}

// A log of the find dialog's events, for the tests below.
class FindLog : public TObject {
 public:
  std::vector<String> Events;
  void Find(TObject* sender) { Record("find", sender); }
  void Replace(TObject* sender) { Record("replace", sender); }
  void Close(TObject*) { Events.push_back("close"); }

 private:
  // Writes an event as one line, such as "find:net down case word next", or "replace:a>b all" for
  // a replace dialog. Reading the dialog during the event shows what a handler would see at that
  // moment.
  void Record(const String& what, TObject* sender) {
    // Unchecked cast: Find and Replace may be attached only to a TFindDialog or a class derived
    // from it.
    auto* d = static_cast<TFindDialog*>(sender);
    String text = what + ":" + d->FindText();
    if (auto* r = dynamic_cast<TReplaceDialog*>(d)) text += ">" + r->ReplaceText();
    const TFindOptions o = d->Options();
    // The flags are named in this fixed order whatever the order they were set in, so the tests
    // can compare whole strings. A flag not listed here, such as frHideUpDown, leaves no trace in
    // the log.
    for (auto [flag, name] : {std::pair{frDown, "down"}, {frMatchCase, "case"}, {frWholeWord, "word"},
                              {frFindNext, "next"}, {frReplace, "one"}, {frReplaceAll, "all"}})
      if (o.Contains(flag)) text += String(" ") + name;
    Events.push_back(text);
  }
};

TEST(FindDialogTest, FindNextFiresOnFindWithTheOptionsAndTheDialogStaysOpen) {
  FindLog log;
  TFindDialog dialog(nullptr);
  dialog.OnFind = TNotifyEvent(&log, &FindLog::Find);
  dialog.OnClose = TNotifyEvent(&log, &FindLog::Close);
  dialog.SetFindText("gross");
  dialog.SetOptions(TFindOptions{frDown, frHideUpDown});
  Script script;
  script.Steps = {[](TModalRequest& r) {
                    r.Value = "net";
                    // For the find dialogs Index carries the option set as bits in both
                    // directions.
                    r.Index = static_cast<Integer>(TFindOptions{frDown, frMatchCase, frWholeWord}.Bits());
                    r.Result = mrOk;
                  },
                  [](TModalRequest& r) { r.Result = mrCancel; }};
  TModalResponderScope scope(script.Responder());
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Seen[0].Kind, mkFind);
  EXPECT_EQ(script.Seen[0].Caption, "Find");
  EXPECT_EQ(script.Seen[0].Value, "gross");
  EXPECT_EQ(TFindOptions::FromBits(static_cast<std::uint64_t>(script.Seen[0].Index)),
            (TFindOptions{frDown, frHideUpDown}));
  EXPECT_TRUE(dialog.Visible());
  // The answer did not contain frFindNext; "next" shows that the dialog added it before firing
  // OnFind.
  EXPECT_EQ(log.Events, (std::vector<String>{"find:net down case word next"}));
  // Execute returns true even though the answer is Cancel, so its result does not tell how the
  // user left a find dialog. Visible and OnClose do.
  ASSERT_TRUE(dialog.Execute());  // the user closes it
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(log.Events.back(), "close");
}

TEST(FindDialogTest, ReplaceButtonsFireOnReplace) {
  FindLog log;
  TReplaceDialog dialog(nullptr);
  dialog.OnFind = TNotifyEvent(&log, &FindLog::Find);
  dialog.OnReplace = TNotifyEvent(&log, &FindLog::Replace);
  TModalResponderScope scope([](TModalRequest& r) {
    EXPECT_EQ(r.Kind, mkReplace);
    r.Value = "a";
    r.Value2 = "b";
    r.Index = static_cast<Integer>(TFindOptions{frReplaceAll}.Bits());
    r.Result = mrOk;
  });
  ASSERT_TRUE(dialog.Execute());
  // OnFind is connected too, so an answer sent to the wrong event would show up here as a second
  // or different entry.
  EXPECT_EQ(log.Events, (std::vector<String>{"replace:a>b all"}));
  dialog.CloseDialog();
  EXPECT_FALSE(dialog.Visible());
}

TEST(PageSetupDialogTest, MarginsAreKeptOnCancelAndCheckedOnOk) {
  TPageSetupDialog dialog(nullptr);
  dialog.SetUnits(pmMillimeters);
  dialog.SetMarginLeft(2500);
  Script script;
  // The first step serves the cancelled Execute; the other three serve the second one: margin
  // refused, message, margin corrected.
  script.Steps = {[](TModalRequest& r) {
                    // Writes to the dialog itself, as its page would while open, so Cancel has to
                    // bring back the 2500 set before Execute.
                    static_cast<TPageSetupDialog*>(r.Subject)->SetMarginLeft(9999);
                    r.Result = mrCancel;
                  },
                  [](TModalRequest& r) {
                    static_cast<TPageSetupDialog*>(r.Subject)->SetMarginLeft(30000);  // off the paper
                    r.Result = mrOk;
                  },
                  [](TModalRequest& r) { r.Result = mrOk; },
                  [](TModalRequest& r) {
                    ASSERT_NE(r.Print, nullptr);
                    static_cast<TPageSetupDialog*>(r.Subject)->SetMarginLeft(2000);
                    r.Result = mrOk;
                  }};
  TModalResponderScope scope(script.Responder());
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.MarginLeft(), 2500);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(script.Seen[1].Kind, mkPageSetup);
  EXPECT_EQ(script.Seen[2].Text, "The margins overlap or they are off the paper.\nPlease enter new margins.");
  EXPECT_EQ(dialog.MarginLeft(), 2000);
  EXPECT_GT(dialog.PageWidth(), 0);
}

TEST(LoginDialogTest, AnswerGivesNameAndPasswordUnlessTheNameIsFixed) {
  TModalRequest seen;
  TModalResponderScope scope([&](TModalRequest& r) {
    seen = r;
    r.Value = "ADMIN";
    r.Value2 = "secret";
    r.Result = mrOk;
  });
  String user = "guest", password;
  ASSERT_TRUE(LoginDialog("PAYROLL", user, password));
  EXPECT_EQ(seen.Kind, mkLogin);
  EXPECT_EQ(seen.Text, "PAYROLL");
  EXPECT_EQ(seen.Value, "guest");
  EXPECT_EQ(user, "ADMIN");
  EXPECT_EQ(password, "secret");
  user = "guest";
  // The last argument fixes the name: the responder still answers "ADMIN", but user keeps "guest".
  ASSERT_TRUE(LoginDialogEx("PAYROLL", user, password, true));
  EXPECT_EQ(user, "guest");
  // Installed while the first scope is still alive, and takes over from it until the test ends.
  TModalResponderScope cancel([](TModalRequest& r) { r.Result = mrCancel; });
  password = "kept";
  EXPECT_FALSE(LoginDialog("PAYROLL", user, password));
  EXPECT_EQ(password, "kept");
}

// The print dialogs pass through the same responder when no print-dialog hook is set.
TEST(PrintDialogRouteTest, PrinterFontDialogAnsweredThroughTheModalResponder) {
  TModalRequest seen;
  TModalResponderScope scope([&](TModalRequest& r) {
    seen = r;
    // Checked first because the next line goes through the pointer. A failure leaves the lambda
    // before the result is set, so Execute would not succeed.
    ASSERT_NE(r.Print, nullptr);
    r.Print->Font->SetName("Courier New");
    r.Result = mrOk;
  });
  TPrinterFontDialog dialog;
  dialog.Font()->SetName("Arial");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(seen.Kind, mkPrint);
  EXPECT_EQ(seen.Caption, "Font");
  EXPECT_EQ(dialog.Font()->Name(), "Courier New");
}

// Offscreen without a responder no dialog can reach a person: each answers Cancel.
TEST(NoResponderTest, EveryDialogCancelsWithoutADisplay) {
  EnsureQtApplication();
  // Installs an empty responder, so that none is there to answer the dialogs below.
  TModalResponderScope none(nullptr);
  TOpenDialog open(nullptr);
  EXPECT_FALSE(open.Execute());
  TSaveDialog save(nullptr);
  EXPECT_FALSE(save.Execute());
  TFontDialog font(nullptr);
  EXPECT_FALSE(font.Execute());
  TColorDialog color(nullptr);
  EXPECT_FALSE(color.Execute());
  TFindDialog find(nullptr);
  EXPECT_FALSE(find.Execute());
  TPageSetupDialog page(nullptr);
  EXPECT_FALSE(page.Execute());
  String user, password;
  EXPECT_FALSE(LoginDialog("DB", user, password));
  TPrinterFontDialog printerFont;
  EXPECT_FALSE(printerFont.Execute());
}

// Dialogs sit on stored forms: their settings load from the text form and write back
// without the defaults.
TEST(DialogStreamTest, SaveDialogSettingsFromTheTextForm) {
  // Must come before the text is read, since the reader has to create a TSaveDialog from the class
  // name in it.
  RegisterCommonDialogClasses();
  const String text =
      "object SaveDialog1: TSaveDialog\r\n"
      "  DefaultExt = 'txt'\r\n"
      "  Filter = 'Text files (*.TXT)|*.TXT'\r\n"
      "  InitialDir = 'C:\\EXPORT'\r\n"
      "  Options = [ofOverwritePrompt, ofHideReadOnly, ofPathMustExist]\r\n"
      "  Title = 'Export'\r\n"
      "end\r\n";
  // The pointer owns the component; dialog below is a second view of the same object and must not
  // be deleted.
  std::unique_ptr<TComponent> root(ComponentFromText(text));
  auto* dialog = dynamic_cast<TSaveDialog*>(root.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DefaultExt(), "txt");
  EXPECT_EQ(dialog->InitialDir(), "C:\\EXPORT");
  EXPECT_EQ(dialog->Options(), (TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist}));
  // The text does not mention FilterIndex, so this is the default, and it must not appear when the
  // dialog is written back.
  EXPECT_EQ(dialog->FilterIndex(), 1);
  // Compares the whole text, so property order, indentation and line ends must match the input
  // exactly.
  EXPECT_EQ(ComponentToText(dialog), text);
}
