// The start-up form offscreen on generated company folders: the buttons clicked as a user
// would, the functions that are not built yet, a wrong folder, and the screenshot.
#include "app/start/FormSH.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollSettings.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/StartupFormSuite.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The table of functions behind the buttons is shared by the whole test program, so the fixture
// copies it before a test puts its own functions in and writes the copy back afterwards.
class FormSHTest : public StartupFormSuite {
 protected:
  void SetUp() override {
    StartupFormSuite::SetUp();
    saved = StartupFunctions();
  }
  void TearDown() override {
    // The tests install lambdas that hold references to their own local variables. Left in the
    // table, these would point at dead variables once the test body has returned.
    StartupFunctions() = saved;
    StartupFormSuite::TearDown();
  }

  // Clicks the button and answers every message box, keeping its text.
  std::vector<String> Click(TButton* button) {
    // Only message boxes are kept as text, but other modal requests are answered with mrOk too.
    // The responder stays in force while the messages are processed, so a box that opens only then
    // is also answered and recorded.
    std::vector<String> messages;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      r.Result = mrOk;
    });
    TestKit::Click(button);
    TestKit::ProcessMessages();
    return messages;
  }

  TStartupFunctions saved;
};

TEST_F(FormSHTest, LayoutAndTheSampleFolderProposed) {
  EXPECT_EQ(form->Caption(), "FormSH");
  EXPECT_EQ(form->Width(), 696);
  EXPECT_EQ(form->Height(), 480);
  EXPECT_EQ(form->Button1->Caption(), "IMPORT EMPLOYEE");
  EXPECT_EQ(form->Button2->Caption(), "Button2");
  EXPECT_EQ(form->Button3->Caption(), "Button3");
  EXPECT_EQ(form->Button4->Caption(), "Button4");
  EXPECT_EQ(form->Edit1->Text(), DefaultDatabaseFolder());
  // The trailing delimiter goes first, because ExtractFileName gives an empty string for a path
  // that ends in one.
  EXPECT_EQ(ExtractFileName(ExcludeTrailingPathDelimiter(form->Edit1->Text())), "sample-company");
  // The form's copy is empty until a button writes it.
  EXPECT_EQ(form->Session, TPayrollSession{});
}

TEST_F(FormSHTest, EachFunctionButtonOpensItsFunctionOnTheSetUpRun) {
  // What the data module held while the function ran, taken as copies because the module is gone
  // again when the click returns.
  struct Seen {
    TPayrollSession module;
    String glTypeText, companyCode, yearText;
  };
  std::optional<Seen> seen;
  auto look = [&](TFormSH&) { seen = Seen{DataModule1->Session, DataModule1->GLTypeText, DataModule1->CompanyCode, DataModule1->YearText}; };
  StartupFunctions() = TStartupFunctions{look, look, look};

  struct Case {
    TButton* button;
    Integer period, year, month;
    const char* company;
    const char* glTypeText;
  };
  // A period is the year times 100 plus the month, so 2006 and 8 give 200608.
  const Case cases[] = {{form->Button1, 200601, 2006, 1, "BRAXEL", ""},
                        {form->Button2, 200304, 2003, 4, "BRAXEL", ""},
                        {form->Button4, 200608, 2006, 8, "GEP", "EMP"}};
  form->Edit1->SetText(folders->Sample());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->Name());
    // Without the reset, the snapshot of the previous button would satisfy the check even if this
    // button called nothing.
    seen.reset();
    EXPECT_TRUE(Click(c.button).empty());
    ASSERT_TRUE(seen);
    EXPECT_EQ(form->Session.Period, c.period);
    EXPECT_EQ(form->Session.PayYear, c.year);
    EXPECT_EQ(form->Session.PayMonth, c.month);
    EXPECT_EQ(form->Session.UserCode, "MASTER");
    // The module's session stays at 2003/4 for each button, while the form's copy and YearText
    // follow the button. For Button4 the form has 200608 and YearText is "2006", yet the module's
    // period is 200304.
    EXPECT_EQ(seen->module.PayYear, 2003);
    EXPECT_EQ(seen->module.PayMonth, 4);
    EXPECT_EQ(seen->module.Period, 200304);
    EXPECT_EQ(seen->module.UserCode, "MASTER");
    EXPECT_EQ(seen->module.ExportBaseName, "KOVAR");
    EXPECT_EQ(seen->module.PrinterIndex, -1);
    EXPECT_EQ(seen->companyCode, c.company);
    EXPECT_EQ(seen->yearText, IntToStr(c.year));
    EXPECT_EQ(seen->glTypeText, c.glTypeText);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
  }
}

TEST_F(FormSHTest, ConnectionTestSetsTheDateFormatAndLeavesNothing) {
  // The month-first folder comes first, so the sample's "DD/MM/yyyy" cannot be a leftover of it.
  // In the last folder the only row is for 2006, not the session's 2003, and the day-first format
  // is expected.
  const struct {
    std::string folder;
    const char* shortDateFormat;
  } cases[] = {{folders->WithParameters("month-first", "2003,Kestrel,MM/DD/YYYY\n"), "MM/DD/yyyy"},
               {folders->Sample(), "DD/MM/yyyy"},
               {folders->WithParameters("no-row", "2006,Kestrel,MM/DD/YYYY\n"), "DD/MM/yyyy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    form->Edit1->SetText(c.folder);
    EXPECT_TRUE(Click(form->Button3).empty());
    // Read after the data module is gone: the format is a program-wide setting that outlives the
    // connection.
    EXPECT_EQ(FormatSettings().ShortDateFormat, c.shortDateFormat);
    EXPECT_EQ(form->Session.Period, 200304);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
  }
}

TEST_F(FormSHTest, AWrongFolderShowsTheDatabaseErrorAndTheFormKeepsWorking) {
  for (const std::string& wrong : {folders->Missing(), folders->Empty()}) {
    SCOPED_TRACE(wrong);
    bool opened = false;
    // Set anew in each round, since the lambda refers to that round's own flag.
    StartupFunctions().ReadFile = [&](TFormSH&) { opened = true; };
    form->Edit1->SetText(wrong);
    std::vector<String> messages = Click(form->Button2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_FALSE(opened);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);

    form->Edit1->SetText(folders->Sample());
    // Button3 leaves the flag alone, so only the Button2 click after it can turn it true.
    EXPECT_TRUE(Click(form->Button3).empty());  // another button, then the same one
    EXPECT_TRUE(Click(form->Button2).empty());
    EXPECT_TRUE(opened);
  }
}

// For people to look at: scripts/screenshot-start-form runs this on a virtual display and names
// the folder in $KOVAR_APP_PICTURES; without it the picture goes to this run's own temporary
// folder, never to a fixed name another run could write or read.
TEST_F(FormSHTest, ScreenshotOfTheStartupFormIsSavedAsPng) {
  // A folder that tells nothing of the machine the picture was taken on.
  form->Edit1->SetText("/home/clerk/payroll/sample-company");
  TestKit::ProcessMessages();
  const char* folder = std::getenv("KOVAR_APP_PICTURES");
  // An empty variable counts as unset. The string from TempDir is a temporary that lives to the
  // end of this full expression, by which time the path has its own copy.
  const std::filesystem::path picture =
      std::filesystem::path(folder && *folder ? folder : ::testing::TempDir().c_str()) / "start-form.png";
  // An old picture must not pass for a new one when saving fails.
  std::filesystem::remove(picture);
  TestKit::SaveScreenshot(form.get(), picture.string());
  std::FILE* file = std::fopen(picture.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Zeroed, so that a file too short to fill it cannot match by chance. A PNG file has the letters
  // "PNG" in its second to fourth bytes.
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_EQ(signature[1], 'P');
  EXPECT_EQ(signature[2], 'N');
  EXPECT_EQ(signature[3], 'G');
}

}  // namespace
