// Saved tool-window positions through the settings storage in a private folder: what is written
// (the ini file read back with the runtime's own reader), a fresh form restored from it, and the
// windows loading skips or that saving refuses.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/StringList.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/tests/BenchToolWindow.h"
#include "report/designer/tests/DesignerBench.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// A form with a top and a left dock and three windows: A docked at the top in row 1, B floating,
// C docked at the left.
struct TPositionsForm {
  // The constructor docks nothing: the windows float until a test puts them in a dock. They are
  // created in the order A, B, C, and the test of the nameless dock depends on that order when it
  // checks what was written before the error.
  TPositionsForm() {
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(50, 50, 500, 400);
    top = NewDock("dckDesignTop", ppdpTop);
    left = NewDock("dckDesignLeft", ppdpLeft);
    a = NewWindow("tbA");
    b = NewWindow("tbB");
    c = NewWindow("tbC");
    form->Show();
    TestKit::ProcessMessages();
  }
  // The name matters because a docked window's saved DockedTo value is this name, and loading
  // finds the dock on the fresh form by it.
  TppDock97* NewDock(const char* name, TppDockPosition position) {
    auto* dock = new TppDock97(form.get());
    dock->SetName(name);
    dock->SetPosition(position);
    dock->SetParent(form.get());
    return dock;
  }
  // The name becomes the window's section in the ini file. With a 22 pixel client and a 2 pixel
  // border on both sides, one such window makes a dock row 26 thick.
  TBenchToolWindow* NewWindow(const char* name) {
    auto* w = new TBenchToolWindow(form.get(), 40, 22);
    w->SetName(name);
    return w;
  }
  // The form owns the docks and windows, so the raw pointers below are valid just as long as it
  // lives.
  std::unique_ptr<TForm> form;
  TppDock97* top = nullptr;
  TppDock97* left = nullptr;
  TBenchToolWindow* a = nullptr;
  TBenchToolWindow* b = nullptr;
  TBenchToolWindow* c = nullptr;
};

class ToolWindowPositionsTest : public ::testing::Test {
 protected:
  void TearDown() override { TestKit::ProcessMessages(); }
  // Where the ini-file storage keeps its file in the private configuration folder.
  String IniFileName() const { return (settings_.Root() / "kovar" / "DIrazade.ini").string(); }
  // The storage lives for this call alone, as in Load, so a later load or TMemIniFile sees what
  // reached the file and not something a shared storage object still held.
  void Save(TComponent* form) {
    auto storage = TppIniStoragePlugIn::CreateInstance();
    ppSaveToolWindowPositions(form, storage.get());
  }
  void Load(TComponent* form) {
    auto storage = TppIniStoragePlugIn::CreateInstance();
    ppLoadToolWindowPositions(form, storage.get());
  }
  TPrivateSettingsStorage settings_{"kovar-toolwindow-positions"};
};

// Covers the whole round trip: a docked, a floating and a hidden docked window are saved, the file
// is checked, and a second form is loaded from it. The first form is gone by then, so the places
// can come from the file alone.
TEST_F(ToolWindowPositionsTest, SavingThenLoadingIntoAFreshFormRestoresEveryPlace) {
  {
    TPositionsForm saved;
    // The nameless filler has two jobs. It keeps row 0 occupied, since an arrangement removes
    // empty rows and A would slide from row 1 to 0, and it shows further down that a window
    // without a name gets no section.
    TBenchToolWindow* filler = saved.NewWindow("");
    filler->SetDockedTo(saved.top);
    saved.a->SetDockRow(1);
    saved.a->SetDockPos(30);
    saved.a->SetDockedTo(saved.top);
    saved.b->SetBounds(400, 300, saved.b->Width(), saved.b->Height());
    saved.c->SetDockPos(20);
    saved.c->SetDockedTo(saved.left);
    saved.c->Hide();
    ASSERT_EQ(saved.a->DockRow(), 1);
    Save(saved.form.get());
  }
  TMemIniFile ini(IniFileName());
  TStringList values;
  ini.ReadSectionValues("tbB", values);
  // The whole text is compared, so the order of the keys counts too. "+" stands for floating, and
  // row 0 with position -1 is what a window holds that was not given a dock place.
  EXPECT_EQ(values.Text(), "Rev=2\r\nVisible=1\r\nDockedTo=+\r\nDockRow=0\r\nDockPos=-1\r\nFloatLeft=400\r\nFloatTop=300\r\n");
  EXPECT_EQ(ini.ReadString("tbA", "DockedTo", ""), "dckDesignTop");
  EXPECT_EQ(ini.ReadInteger("tbA", "DockPos", 0), 30);
  EXPECT_EQ(ini.ReadInteger("tbC", "Visible", 1), 0);
  EXPECT_FALSE(ini.SectionExists(""));

  TPositionsForm loaded;
  // A starts in the wrong dock, so loading has to move it from one dock to another rather than
  // just dock a floating window.
  loaded.a->SetDockedTo(loaded.left);
  Load(loaded.form.get());
  EXPECT_EQ(loaded.a->DockedTo(), loaded.top);
  EXPECT_EQ(loaded.a->DockRow(), 0);  // the empty row 0 of the fresh form is gone
  EXPECT_EQ(loaded.a->DockPos(), 30);
  EXPECT_EQ(loaded.a->Left(), 30);
  EXPECT_FALSE(loaded.b->Docked());
  EXPECT_EQ(Point(loaded.b->Left(), loaded.b->Top()), Point(400, 300));
  EXPECT_EQ(loaded.c->DockedTo(), loaded.left);
  EXPECT_FALSE(loaded.c->Visible());
  // A hidden window keeps its dock in DockedTo but takes no part in the arrangement, so the list
  // is empty although C belongs to this dock.
  EXPECT_TRUE(loaded.left->DockList().empty());
  EXPECT_EQ(loaded.c->DockPos(), 20);
  // Loading holds arrangements back with a counter; it must be back at 0, or the dock would stop
  // laying out its windows.
  EXPECT_EQ(loaded.top->ArrangementDisabled(), 0);
}

TEST_F(ToolWindowPositionsTest, PlacesFromADamagedFileAreBoundedAndTheFloatingWindowShowsOnTheScreen) {
  {
    TPositionsForm saved;
    // A good save comes first so that the revision and the other keys are present; the values
    // overwritten below are then the sole damage.
    saved.a->SetDockedTo(saved.top);
    Save(saved.form.get());
  }
  {
    auto storage = TppIniStoragePlugIn::CreateInstance();
    storage->WriteInteger("tbA", "DockRow", -5);
    storage->WriteInteger("tbA", "DockPos", 2147483647);
    storage->WriteString("tbB", "DockedTo", "+");
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as a plain negated literal.
    storage->WriteInteger("tbB", "FloatLeft", -2147483647 - 1);
    storage->WriteInteger("tbB", "FloatTop", 2147483647);
  }
  TPositionsForm loaded;
  Load(loaded.form.get());
  EXPECT_EQ(loaded.a->DockedTo(), loaded.top);
  EXPECT_EQ(loaded.a->DockRow(), 0);
  EXPECT_LE(loaded.a->DockPos(), 32767);
  // Even the bounded position 32767 lies far beyond a 500 pixel form, so the arrangement must also
  // pull the window back until its right edge fits the dock.
  EXPECT_LE(loaded.a->Left() + loaded.a->Width(), loaded.top->Width());
  EXPECT_FALSE(loaded.b->Docked());
  const TRect work = Screen->WorkAreaRect();
  // These two checks ask for contact with the work area, not for an exact place: the right edge
  // may not lie left of it, nor the top below it.
  EXPECT_GE(loaded.b->Left() + loaded.b->Width(), work.Left);
  EXPECT_LE(loaded.b->Top(), work.Bottom);
}

TEST_F(ToolWindowPositionsTest, LoadingSkipsAnOldRevisionAnEmptyDockAndAMissingOrFixedDock) {
  {
    TPositionsForm saved;
    saved.a->SetDockedTo(saved.top);
    saved.b->SetDockedTo(saved.top);
    saved.c->SetDockedTo(saved.top);
    Save(saved.form.get());
  }
  {
    // Each window gets its own reason to be skipped: A an older revision, B an empty dock name, C
    // a dock the form doesn't have. A skipped window stays as it was, here floating.
    auto storage = TppIniStoragePlugIn::CreateInstance();
    storage->WriteInteger("tbA", "Rev", 1);
    storage->WriteString("tbB", "DockedTo", "");
    storage->WriteString("tbC", "DockedTo", "dckNowhere");
  }
  TPositionsForm loaded;
  Load(loaded.form.get());
  EXPECT_FALSE(loaded.a->Docked());
  EXPECT_FALSE(loaded.b->Docked());
  EXPECT_FALSE(loaded.c->Docked());
  {
    auto storage = TppIniStoragePlugIn::CreateInstance();
    storage->WriteString("tbC", "DockedTo", "dckDesignLeft");
  }
  // The dock now exists, but a dock that allows no dragging is refused as well. Allowing it again
  // and loading the same file docks C, which shows that nothing else stood in the way.
  loaded.left->SetAllowDrag(false);
  Load(loaded.form.get());
  EXPECT_FALSE(loaded.c->Docked());
  loaded.left->SetAllowDrag(true);
  Load(loaded.form.get());
  EXPECT_EQ(loaded.c->DockedTo(), loaded.left);
}

// Windows are written one by one without undoing, so the error at B leaves A's section in the file
// and C's absent.
TEST_F(ToolWindowPositionsTest, AWindowInANamelessDockRaisesAfterTheWindowsBeforeItWereWritten) {
  TPositionsForm form;
  form.left->SetName("");
  form.b->SetDockedTo(form.left);
  try {
    Save(form.form.get());
    ADD_FAILURE() << "no error";
  } catch (const EDesignError& e) {
    EXPECT_EQ(String(e.what()), "Cannot save tool window's position because DockedTo's Name property not set");
  }
  TMemIniFile ini(IniFileName());
  EXPECT_EQ(ini.ReadInteger("tbA", "Rev", 0), 2);
  EXPECT_EQ(ini.ReadString("tbA", "DockedTo", ""), "+");
  EXPECT_FALSE(ini.SectionExists("tbC"));
  // A dock that allows no dragging is saved as no dock at all.
  form.left->SetAllowDrag(false);
  Save(form.form.get());
  // A new reader is needed because the first one holds the file as it was before the second save.
  TMemIniFile again(IniFileName());
  // An empty value and a missing key would read alike with an empty default, so the key's presence
  // is checked and the read below falls back to "x".
  EXPECT_TRUE(again.ValueExists("tbB", "DockedTo"));
  EXPECT_EQ(again.ReadString("tbB", "DockedTo", "x"), "");
}

TEST_F(ToolWindowPositionsTest, AStoreThatFailsWhileLoadingStillLeavesEveryDockArranged) {
  TPositionsForm form;
  form.a->SetDockedTo(form.top);
  form.b->SetDockedTo(form.top);
  ASSERT_EQ(form.top->Height(), 26);
  // Stands in for the store: A is sent to row 4, and reading B's position throws, so the failure
  // comes after A has been placed and while loading still holds the docks' arrangement back.
  auto readInt = [&](const String& section, const String& key, Integer fallback, void*) -> Integer {
    if (key == "Rev") return 2;
    if (section == "tbB" && key == "DockPos") throw std::runtime_error("store gone");
    if (key == "DockRow") return section == "tbA" ? 4 : fallback;
    return fallback;
  };
  auto readString = [&](const String&, const String&, const String&, void*) -> String { return "dckDesignTop"; };
  EXPECT_THROW(ppLoadPositionsWith(form.form.get(), readInt, readString, nullptr), std::runtime_error);
  EXPECT_EQ(form.top->ArrangementDisabled(), 0);
  EXPECT_EQ(form.left->ArrangementDisabled(), 0);
  // A went to row 4 before the failure: the arrangement after it made that row 1.
  EXPECT_EQ(form.a->DockRow(), 1);
  // B is still in row 0 and A in row 1, so the dock is two rows of 26 thick.
  EXPECT_EQ(form.top->Height(), 52);
}

TEST_F(ToolWindowPositionsTest, TheBenchsFourDocksHoldWindowsSavedUnderTheDesignersNames) {
  std::unique_ptr<TppDesignerBench> bench = TppDesignerBench::Make();
  bench->Show();
  TestKit::ProcessMessages();
  TppDock97* const docks[] = {bench->DockTop(), bench->DockBottom(), bench->DockLeft(), bench->DockRight()};
  const char* const names[] = {"dckDesignTop", "dckDesignBottom", "dckDesignLeft", "dckDesignRight"};
  // The first two docks are horizontal and grow in height, the other two are vertical and grow in
  // width, hence the choice by index: 22 + 2 + 2 = 26 either way.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(docks[i], ppFindDockByName(bench.get(), names[i]));
    auto* w = new TBenchToolWindow(bench.get(), 40, 22);
    w->SetName(String("tbBench") + names[i]);
    w->SetDockedTo(docks[i]);
    EXPECT_EQ(i < 2 ? docks[i]->Height() : docks[i]->Width(), 26) << names[i];
  }
  // The page control fills what the docks leave.
  EXPECT_EQ(bench->PageControl()->Top(), 26);
  EXPECT_EQ(bench->PageControl()->Left(), 26);
  Save(bench.get());
  auto storage = TppIniStoragePlugIn::CreateInstance();
  EXPECT_EQ(storage->ReadString("tbBenchdckDesignRight", "DockedTo", ""), "dckDesignRight");
}

}  // namespace
