// The designer window's stored preferences offscreen, in the ini file and in the registry
// store: the size rule on other screens, the stored window state, the grid options read back,
// drawn on the workspace and chosen in the grid dialog, and the grid section written afresh
// (read back by Python's own ini reader).
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/GridDialog.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Runs every test once against the ini file and once against the registry store, and checks what a
// designer window reads from its stored settings, shows on the workspace and writes back. The
// fixture sets up a private store, a fixed screen and a report with default bands. A test first
// writes settings through Store, then calls Open, because the window takes them up as it opens.
// Whatever the window itself stores is looked at only after Close, either in a second window or in
// the file, which IniEntries reads with Python.
enum class TStore { IniFile, Registry };

class DesignerPreferencesTest : public ::testing::TestWithParam<TStore> {
 protected:
  // The private storage comes before the choice of store and before any window, so that no test
  // touches the user's own settings. The screen is fixed before a window opens, since the default
  // bounds are worked out from it.
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // Remembers whether the standard components were registered before this test, so that TearDown
    // takes away only what SetUp added.
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-preferences");
    // Only the registry run selects a store; the ini run uses the one in force without a
    // selection. The name given here is the key that Entry puts before each section. If the
    // selection fails, the test body is skipped but TearDown still runs.
    if (GetParam() == TStore::Registry) {
      ASSERT_TRUE(TppIniStoragePlugIn::SelectStorage("Registry", "KovarPreferencesTest"));
    }
    SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 768));
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    header_ = report_->FindBand(ppBandKindNo::Header);
    // With 48 pixels the header fills rows 0 to 47, just the rows that Dots scans, so no other
    // band's drawing gets into the comparison.
    header_->SetSpHeight(48);
  }
  // The window goes first, while the store and the class registrations it may still need exist.
  // Messages it left in the queue are handled before the storage is released.
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    ResetScreenSizeForTest();
    storage_.reset();
    if (!standardRegistered_) UnregisterStandardReportComponents();
  }
  // The fixture keeps the window; the returned pointer is good until Close or the next Open. Tests
  // close the old window first, because the assignment would free it only after the new one had
  // been shown.
  TppDesignerWindow* Open() {
    window_ = ShowDesignerWindow(report_);
    return window_.get();
  }
  // Frees the window and then empties the message queue, so that nothing left from it runs while
  // the next window opens or the store's file is read.
  void Close() {
    window_.reset();
    TestKit::ProcessMessages();
  }
  // Opens whichever store is selected, so the same call serves both runs, and frees it on return,
  // before the test goes on to open a window.
  static void Store(const std::function<void(TppIniStorage&)>& aWrite) {
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    aWrite(*storage);
  }
  // The workspace as last painted.
  QImage Shown() {
    // Repaints and handles the messages first, so that the picture shows the present settings. The
    // copy is a separate image that later painting or the end of the window does not change.
    window_->Workspace()->Repaint();
    TestKit::ProcessMessages();
    return window_->Workspace()->BackingImage()->copy();
  }
  // The mask drops the alpha byte, so an opaque black pixel, 0xFF000000, counts as black.
  static bool Dot(const QImage& aImage, int x, int y) { return (aImage.pixel(x, y) & 0xFFFFFF) == 0; }
  // The black dots in the header band's rows 0 to 47 and columns 0 to 63.
  static std::vector<std::pair<int, int>> Dots(const QImage& aImage) {
    // Collected row by row and from left to right, the same order in which GridDots builds its
    // list, so the two can be compared as they are.
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (Dot(aImage, x, y)) dots.emplace_back(x, y);
    return dots;
  }
  // The dots a grid of this step must show in the scanned area, starting at its top left corner.
  // Step 16 gives rows 0, 16 and 32 with columns 0, 16, 32 and 48, so 12 dots; step 8 gives 6 rows
  // of 8, so 48.
  static std::vector<std::pair<int, int>> GridDots(int aStep) {
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < 48; y += aStep)
      for (int x = 0; x < 64; x += aStep) dots.emplace_back(x, y);
    return dots;
  }
  // "section|key=value" for every entry of the store's file as Python's ini reader sees it
  // (registry integers in decimal); the registry's sections are keys under the storage name.
  std::vector<std::string> IniEntries() const {
    const std::filesystem::path file = storage_->Root() / "kovar" /
                                       (GetParam() == TStore::IniFile ? "DIrazade.ini" : "registry.ini");
    const std::filesystem::path script = storage_->Root() / "read.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts. Interpolation is off to leave percent signs alone, and
    // optionxform keeps the case of the keys, which configparser would otherwise lower. A registry
    // line "YGridSpace"=dword:0000000c loses its quotes, has its hexadecimal part converted and
    // comes out as YGridSpace=12.
    std::ofstream(script) << "import configparser, sys\n"
                             "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                             "c.optionxform = str\n"
                             "c.read(sys.argv[1], encoding='latin-1')\n"
                             "for s in c.sections():\n"
                             "    for k in c[s]:\n"
                             "        v = c[s][k].strip('\"')\n"
                             "        if v.startswith('dword:'): v = str(int(v[6:], 16))\n"
                             "        print(s + '|' + k.strip('\"') + '=' + v)\n";
    std::vector<std::string> lines;
    const std::string command = "python3 '" + script.string() + "' '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    // Without a pipe the list is empty, so a test that expects an entry fails there.
    if (!pipe) return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    // A script that ends with an error, for example on a file configparser cannot parse, fails the
    // test instead of passing for a short list.
    EXPECT_EQ(::pclose(pipe), 0);
    return lines;
  }
  // The entry "key=value" of a section, as IniEntries lists it for the store in use.
  std::string Entry(const std::string& aSection, const std::string& aKeyValue) const {
    // Entry("Grid Options", "XGridSpace=8") gives "Grid Options|XGridSpace=8" for the ini file and
    // "KovarPreferencesTest\Grid Options|XGridSpace=8" for the registry.
    return (GetParam() == TStore::Registry ? "KovarPreferencesTest\\" : "") + aSection + "|" + aKeyValue;
  }
  static bool Has(const std::vector<std::string>& aLines, const std::string& aEntry) {
    return std::find(aLines.begin(), aLines.end(), aEntry) != aLines.end();
  }

  bool standardRegistered_ = false;
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  // Owns the report and the labels that tests add, so report_ and header_ are plain pointers that
  // nothing here deletes. It is destroyed with the fixture, after TearDown has freed the window.
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

// The expected size keeps the proportions of 790 by 600 on a 1024 by 768 screen: for 800 by 600
// the width is 800 * 790 / 1024 = 617 and the height 600 * 600 / 768 = 468, fractions dropped.
// Centring gives (1024 - 790) / 2 = 117 and (800 - 617) / 2 = 91.
TEST_P(DesignerPreferencesTest, AnEmptyStoreSizesTheWindowToTheScreenAndCentresIt) {
  struct Case {
    Integer screenWidth, screenHeight;
    TRect bounds;  // left, top, width, height
  } cases[] = {{1024, 768, {117, 84, 790, 600}}, {800, 600, {91, 66, 617, 468}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenWidth);
    SetScreenSizeForTest(c.screenWidth, c.screenHeight, Rect(0, 0, c.screenWidth, c.screenHeight));
    TppDesignerWindow* w = Open();
    EXPECT_EQ(w->Left(), c.bounds.Left);
    EXPECT_EQ(w->Top(), c.bounds.Top);
    EXPECT_EQ(w->Width(), c.bounds.Right);
    EXPECT_EQ(w->Height(), c.bounds.Bottom);
    EXPECT_EQ(w->WindowState(), wsNormal);
    EXPECT_FALSE(w->DisplayGrid);
    EXPECT_FALSE(w->SnapToGrid);
    EXPECT_EQ(w->DefaultFont()->Name(), "Arial");
    EXPECT_EQ(w->DefaultFont()->Size(), 10);
    // The window must be gone before the section is erased; a position it stored afterwards would
    // decide the bounds of the next case.
    window_.reset();
    // Nothing stored between the two cases: each starts from an empty store.
    Store([](TppIniStorage& s) { s.EraseSection("Designer Position"); });
  }
}

// State 2 opens maximized. State 1 opens normal but ignores the stored place and takes the default
// bounds for the screen. Only state 0 uses the stored 5, 6, 700 and 500.
TEST_P(DesignerPreferencesTest, TheStoredStateDecidesHowTheWindowOpens) {
  struct Case {
    Integer state;
    TWindowState expected;
    TRect bounds;
  } cases[] = {{2, wsMaximized, {}}, {1, wsNormal, {117, 84, 790, 600}}, {0, wsNormal, {5, 6, 700, 500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Store([&](TppIniStorage& s) {
      s.WriteInteger("Designer Position", "WindowState", c.state);
      s.WriteInteger("Designer Position", "Left", 5);
      s.WriteInteger("Designer Position", "Top", 6);
      s.WriteInteger("Designer Position", "Width", 700);
      s.WriteInteger("Designer Position", "Height", 500);
    });
    TppDesignerWindow* w = Open();
    EXPECT_EQ(w->WindowState(), c.expected);
    // The maximized case leaves its bounds empty, so only its state is checked.
    if (c.expected == wsNormal) {
      EXPECT_EQ(w->Left(), c.bounds.Left);
      EXPECT_EQ(w->Top(), c.bounds.Top);
      EXPECT_EQ(w->Width(), c.bounds.Right);
      EXPECT_EQ(w->Height(), c.bounds.Bottom);
    }
    w->SetWindowState(wsNormal);
    Close();
  }
}

TEST_P(DesignerPreferencesTest, AStoredPlaceThatCannotShowTheWindowIsFittedToTheWorkArea) {
  // The work area leaves 40 px at the bottom for a task bar.
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  // Each stored value is corrected by itself. A height of 0 becomes 240 while the width of 700
  // stays, and a width of -5 becomes 320. A window too far right or down is moved back until it
  // just fits: 1024 - 700 = 324 and 728 - 500 = 228. A negative place becomes 0 with the size
  // kept.
  struct Case {
    const char* what;
    Integer left, top, width, height;
    TRect expected;  // left, top, width, height
  } cases[] = {
      {"height zero", 10, 20, 700, 0, {10, 20, 700, 240}},
      {"negative size", 10, 20, -5, -300, {10, 20, 320, 240}},
      // The window manager's frame around it on the work area too (-1: the work area less the frame).
      {"larger than the work area", 0, 0, 5000, 5000, {0, 0, -1, -1}},
      {"far off to the right and below", 9000, 9000, 700, 500, {324, 228, 700, 500}},
      {"off to the left and above", -800, -600, 700, 500, {0, 0, 700, 500}},
      {"fits as stored", 5, 6, 700, 500, {5, 6, 700, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store([&](TppIniStorage& s) {
      s.WriteInteger("Designer Position", "WindowState", 0);
      s.WriteInteger("Designer Position", "Left", c.left);
      s.WriteInteger("Designer Position", "Top", c.top);
      s.WriteInteger("Designer Position", "Width", c.width);
      s.WriteInteger("Designer Position", "Height", c.height);
    });
    TppDesignerWindow* w = Open();
    EXPECT_TRUE(w->Visible());
    // The platform may nudge a window at the work area's edge by its frame's width.
    EXPECT_NEAR(w->Left(), c.expected.Left, 2);
    EXPECT_NEAR(w->Top(), c.expected.Top, 2);
    // The frame's size depends on the platform, so the largest size that fits is asked for here
    // and not written into the table.
    const TRect inside = TCustomForm::WorkAreaInsideFrame();
    EXPECT_EQ(w->Width(), c.expected.Right < 0 ? inside.Width() : c.expected.Right);
    EXPECT_EQ(w->Height(), c.expected.Bottom < 0 ? inside.Height() : c.expected.Bottom);
    Close();
  }
}

TEST_P(DesignerPreferencesTest, GridOptionsAreReadBackAndTheSectionIsWrittenAfresh) {
  Store([](TppIniStorage& s) {
    // A spacing of 0 is not usable and is read as 8, while 12 is taken as stored. The corrected 8
    // is also what must be in the file afterwards.
    s.WriteInteger("Grid Options", "XGridSpace", 0);
    s.WriteInteger("Grid Options", "YGridSpace", 12);
    s.WriteBool("Grid Options", "SnapToGrid", true);
    s.WriteInteger("Grid Options", "Stale", 1);
    s.WriteString("Format", "DefaultFontName", "Courier New");
    s.WriteInteger("Format", "DefaultFontSize", 12);
  });
  TppDesignerWindow* w = Open();
  EXPECT_EQ(w->XGridSpace, 8);
  EXPECT_EQ(w->YGridSpace, 12);
  EXPECT_TRUE(w->SnapToGrid);
  EXPECT_EQ(w->DefaultFont()->Name(), "Courier New");
  EXPECT_EQ(w->DefaultFont()->Size(), 12);
  // The spacing has to reach the workspace, where the grid is drawn, and not just the window's own
  // field.
  EXPECT_EQ(w->Workspace()->YGridSpace(), 12);
  // The entries are read from the file by another process, so the window is closed first to have
  // its settings written.
  Close();
  const std::vector<std::string> entries = IniEntries();
  EXPECT_TRUE(Has(entries, Entry("Grid Options", "XGridSpace=8"))) << ::testing::PrintToString(entries);
  EXPECT_TRUE(Has(entries, Entry("Grid Options", "YGridSpace=12")));
  EXPECT_TRUE(Has(entries, Entry("Grid Options", "SnapToGrid=1")));
  EXPECT_TRUE(Has(entries, Entry("Grid Options", "DisplayGrid=0")));
  EXPECT_FALSE(Has(entries, Entry("Grid Options", "Stale=1"))) << "the section is erased before it is written";
  // No position was stored in this test, so the width written is the default for the 1024 pixel
  // screen.
  EXPECT_TRUE(Has(entries, Entry("Designer Position", "Width=790")));
  EXPECT_TRUE(Has(entries, Entry("Designer Preferences", "ShowData=1")));
}

// A zero, a negative and a huge size all fall back to the default of 10; none is moved to the
// nearest size allowed.
TEST_P(DesignerPreferencesTest, AStoredDefaultFontSizeNoFontCanHaveGivesTen) {
  for (const Integer stored : {0, -508, 99999}) {
    SCOPED_TRACE(stored);
    Store([stored](TppIniStorage& s) { s.WriteInteger("Format", "DefaultFontSize", stored); });
    TppDesignerWindow* w = Open();
    EXPECT_EQ(w->DefaultFont()->Size(), 10);
    Close();
  }
}

TEST_P(DesignerPreferencesTest, TheStoredGridIsDrawnOnTheWorkspace) {
  // The default: no grid at all.
  Open();
  EXPECT_TRUE(Dots(Shown()).empty());
  Close();
  // Written only after the first window is closed, because a window writes this section afresh and
  // would replace the values.
  Store([](TppIniStorage& s) {
    s.WriteBool("Grid Options", "DisplayGrid", true);
    s.WriteInteger("Grid Options", "XGridSpace", 16);
    s.WriteInteger("Grid Options", "YGridSpace", 16);
  });
  Open();
  // The full lists are compared, so a dot too many fails just as a missing one does.
  EXPECT_EQ(Dots(Shown()), GridDots(16));
}

TEST_P(DesignerPreferencesTest, TheGridDialogSwitchesTheGridAndItsChoiceSurvivesARestart) {
  TDialogRun run;
  // Opens the grid dialog through its menu item and answers it from the second function. A click
  // toggles a check box, so a box is clicked only when it does not yet show the wanted state. The
  // dialog must have come up exactly once for each call.
  const auto choose = [&](bool display, bool snap) {
    run.ShowFrom<TppGridDialog>([&] { window_->MenuItemNamed("mniViewGridOptions")->Click(); },
                                [&](TppGridDialog& d) {
                                  if (d.cbxDisplayGrid->Checked() != display) TestKit::Click(d.cbxDisplayGrid);
                                  if (d.cbxSnapToGrid->Checked() != snap) TestKit::Click(d.cbxSnapToGrid);
                                  TestKit::Click(d.btnOK);
                                });
    EXPECT_EQ(run.Shown, 1);
  };
  Open();
  EXPECT_TRUE(Dots(Shown()).empty());
  choose(true, false);
  EXPECT_TRUE(window_->DisplayGrid);
  // No spacing was stored or chosen, so the grid appears with the default step of 8.
  EXPECT_EQ(Dots(Shown()), GridDots(8));
  Close();
  Open();
  EXPECT_EQ(Dots(Shown()), GridDots(8)) << "the choice was stored";
  choose(false, false);
  EXPECT_TRUE(Dots(Shown()).empty());
  Close();
  // Switching the grid off must be stored as well, not only switching it on.
  Open();
  EXPECT_TRUE(Dots(Shown()).empty());

  // Snapping chosen in the dialog: a dragged label lands on the grid.
  auto* label = new TppLabel(&owner_);
  label->SetName("Label1");
  label->SetAutoSize(false);
  label->SetBand(header_);
  // Neither 3 nor 5 is a multiple of 8, so the label starts off the grid and can only get onto it
  // by snapping.
  label->SetSpBounds(3, 5, 40, 16);
  TestKit::ProcessMessages();
  choose(false, true);
  EXPECT_TRUE(window_->SnapToGrid);
  TControl* control = label->DesignControl();
  ASSERT_NE(control, nullptr);
  const HWND wnd = window_->Workspace()->Handle();
  // The moves and the release are posted, so they wait in the queue until the button goes down
  // below; the drag then finds its whole course ready.
  for (const TPoint& p : {TPoint{13, 10}, TPoint{30, 20}, TPoint{40, 26}})
    PostMessage(wnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.X, p.Y));
  PostMessage(wnd, WM_LBUTTONUP, 0, 0);
  TestKit::MouseDown(control, 5, 5);
  TestKit::ProcessMessages();
  EXPECT_GT(label->spLeft(), 3);
  // The press is at 3 + 5 = 8 and 5 + 5 = 10, and the last move is to 40 and 26. Moved by just
  // that distance of 32 and 16, the label would stand at 35 and 21, which are no multiples of 8,
  // so these checks fail without snapping.
  EXPECT_EQ(label->spLeft() % 8, 0) << label->spLeft();
  EXPECT_EQ(label->spTop() % 8, 0) << label->spTop();
}

// Makes two instances of each test, one for each store.
INSTANTIATE_TEST_SUITE_P(Stores, DesignerPreferencesTest, ::testing::Values(TStore::IniFile, TStore::Registry),
                         [](const ::testing::TestParamInfo<TStore>& info) {
                           // Names the instances by their store in the test output, where they
                           // would otherwise be numbered 0 and 1. Only letters, digits and
                           // underscores are accepted here.
                           return info.param == TStore::IniFile ? "IniFile" : "Registry";
                         });

}  // namespace
