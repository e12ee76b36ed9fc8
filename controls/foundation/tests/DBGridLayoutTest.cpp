// The grid's column layout kept between runs: the bytes written to an ini file in a temporary
// folder, reading them back (titles holding the delimiter, hand-written values, new fields),
// the registry, the warnings that stop a save or load, the default file name, the save made
// while the grid is destroyed, and the payroll's grids streamed in from their text forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/Intl.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

using LayoutLines = std::vector<String>;

// Copies the lines out so that one EXPECT_EQ can compare text, count and order together and print
// both lists when they differ.
LayoutLines LayoutLinesOf(TStrings* strings) {
  LayoutLines lines;
  for (Integer i = 0; i < strings->Count(); ++i) lines.push_back(strings->Strings(i));
  return lines;
}

// The application's exception handling as the user would see it: the messages, in turn.
struct LayoutErrorsShown : TObject {
  LayoutLines messages;
  // Rethrowing is how the message is got out of an exception_ptr. An exception that is not of the
  // library's Exception type is kept as "?", so it still counts towards messages.size() and does
  // not escape the handler.
  void Show(TObject*, std::exception_ptr E) {
    try {
      std::rethrow_exception(E);
    } catch (const Exception& e) {
      messages.push_back(e.Message());
    } catch (...) {
      messages.push_back("?");
    }
  }
};

// The grids the tests make belong to the form and follow the data set through the source. A column
// line is field, width, title and an optional read-only flag, parted by tabs; its stored form is
// "field=width;;title;;flag", so "KEY\t8\tKey\tF" becomes "KEY=8;;Key;;F".
class DBGridLayout : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
    data = std::make_unique<TMemDataSet>();
    // The data set is left closed, and each test that needs fields opens it. The size of 10
    // reappears as the default display width in the expected layouts, as in "DESC=10;;DESC;;T".
    for (const char* name : {"KEY", "DESC", "PARAMETER", "NOTE"}) data->FieldDefs()->Add(name, ftString, 10);
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    form = std::make_unique<TForm>(nullptr);
    // The form's name is the first half of the default section name: with a grid called Grid1 the
    // section is "BatchFormGrid1".
    form->SetName("BatchForm");
    form->SetBounds(0, 0, 600, 300);
    errors.messages.clear();
    Application->OnException = TExceptionEvent(&errors, &LayoutErrorsShown::Show);
  }
  void TearDown() override {
    // The form goes first because its grids may save their layouts while they are destroyed. That
    // save still needs the file's folder, the data and the exception handler, which points into
    // this fixture. In tests that have already reset the form this does nothing.
    form.reset();
    Application->OnException = nullptr;
    source.reset();
    data.reset();
    IoTestFolder::TearDown();
  }
  // A grid of the form over the lines given, its layout in Root()/layout.ini.
  TwwDBGrid* MakeGrid(const LayoutLines& lines, const char* name = "Grid1") {
    // The form owns the grid, so the pointer is good until form.reset() and must not be deleted by
    // the test.
    auto* grid = new TwwDBGrid(form.get());
    grid->SetName(name);
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 500, 200);
    grid->IniAttributes()->SetFormName(form->Name());
    grid->IniAttributes()->SetFileName(File());
    for (const String& line : lines) grid->Selected()->Add(line);
    // With this off the columns come from the Selected lines just added, not from the fields of
    // the data set. Tests of the other mode turn it on again.
    grid->SetUseTFields(false);
    return grid;
  }
  String File() const { return Root() + "/layout.ini"; }
  // Runs the step and answers the warnings it showed.
  template <class Step>
  LayoutLines WarningsOf(Step step) {
    LayoutLines shown;
    // Message boxes are answered here while the scope lives, so the step cannot stop to wait for a
    // user. Other kinds of modal request are passed over without being recorded.
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkMessage) return;
      EXPECT_EQ(r.DialogType, mtWarning);
      shown.push_back(r.Text);
    });
    step();
    return shown;
  }

  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> form;
  LayoutErrorsShown errors;
};

// Saving replaces the whole section: OLD is gone and the section now stands after [Other], which
// keeps its entry. A line without a flag, such as DESC, is written with F. In "51;;Net;;Gross;;T"
// the first delimiter ends the width and the last one starts the flag, so the title comes back as
// "Net;;Gross".
TEST_F(DBGridLayout, SavesOneEntryPerColumnAndReadsTitlesWithTheDelimiterBackWhole) {
  WriteFile(File(), "[BatchFormGrid1]\r\nOLD=4;;Gone;;F\r\n\r\n[Other]\r\nX=1\r\n");
  TwwDBGrid* grid = MakeGrid({"KEY\t8\tKey\tF", "DESC\t30\tDescription", "PARAMETER\t51\tNet;;Gross\tT"});
  grid->SaveGridLayout();
  EXPECT_EQ(ReadFile(File()),
            "[Other]\r\nX=1\r\n\r\n"
            "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\nDESC=30;;Description;;F\r\nPARAMETER=51;;Net;;Gross;;T\r\n");

  TwwDBGrid* other = MakeGrid({"KEY\t4\tK"}, "Grid2");
  // An explicit section name lets the second grid read what the first one wrote. Its own line,
  // with width 4 and title K, must be replaced and not merged.
  other->IniAttributes()->SetSectionName("BatchFormGrid1");
  other->LoadGridLayout();
  EXPECT_EQ(LayoutLinesOf(other->Selected()),
            (LayoutLines{"KEY\t8\tKey\tF", "DESC\t30\tDescription\tF", "PARAMETER\t51\tNet;;Gross\tT"}));

  // Values written by hand or before: one delimiter is a width and a title.
  WriteFile(File(), "[BatchFormGrid2]\r\nKEY=8;;Key\r\nDESC=30;;Description;;T\r\n");
  // An empty name brings back the default section, here "BatchFormGrid2". The stored KEY has no
  // flag, and none is made up for it: its line ends after the title, while DESC keeps its T.
  other->IniAttributes()->SetSectionName("");
  other->LoadGridLayout();
  EXPECT_EQ(LayoutLinesOf(other->Selected()), (LayoutLines{"KEY\t8\tKey", "DESC\t30\tDescription\tT"}));
}

// No Selected lines are given, so widths, titles and flags are taken from the fields: a read-only
// DESC is stored with T. The load goes the other way and changes the fields themselves, including
// their order and visibility.
TEST_F(DBGridLayout, WithTFieldsTheFieldsAreWrittenAndTakeTheStoredLayoutBack) {
  TwwDBGrid* grid = MakeGrid({});
  grid->SetUseTFields(true);
  grid->SetDataSource(source.get());
  form->Show();
  data->Open();
  data->FieldByName("KEY")->SetDisplayWidth(8);
  data->FieldByName("KEY")->SetDisplayLabel("Key");
  data->FieldByName("DESC")->SetReadOnly(true);
  data->FieldByName("NOTE")->SetVisible(false);
  // Four fields less the hidden NOTE, which is also missing from the file written next.
  ASSERT_EQ(grid->GetFieldCount(), 3);
  grid->SaveGridLayout();
  EXPECT_EQ(ReadFile(File()), "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\nDESC=10;;DESC;;T\r\nPARAMETER=10;;PARAMETER;;F\r\n");

  // This layout turns the order round and leaves DESC out. After the load PARAMETER has index 0
  // and KEY index 1, and DESC, visible until now, is hidden, which leaves two columns.
  WriteFile(File(), "[BatchFormGrid1]\r\nPARAMETER=51;;Parameter;;F\r\nKEY=6;;Code;;F\r\n");
  grid->LoadGridLayout();
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"PARAMETER\t51\tParameter\tF", "KEY\t6\tCode\tF"}));
  TField* parameter = data->FieldByName("PARAMETER");
  TField* key = data->FieldByName("KEY");
  EXPECT_EQ(parameter->Index(), 0);
  EXPECT_EQ(key->Index(), 1);
  EXPECT_EQ(parameter->DisplayWidth(), 51);
  EXPECT_EQ(key->DisplayLabel(), "Code");
  EXPECT_FALSE(data->FieldByName("DESC")->Visible());
  ASSERT_EQ(grid->GetFieldCount(), 2);
  EXPECT_EQ(grid->GetField(0), parameter);
  grid->SetDataSource(nullptr);
}

TEST_F(DBGridLayout, FieldsTheStoredLayoutLacksStayOnlyWithCheckNewFields) {
  // Stores the layout both passes read, in section BatchFormGrid1. The order differs from that of
  // the grids below and NOTE is absent, so the result shows which side each line came from.
  MakeGrid({"PARAMETER\t5\tP", "KEY\t5\tK", "DESC\t5\tD"})->SaveGridLayout();
  for (bool checkNew : {true, false}) {
    // The two grids live in the same form, so they need different names. Both are then pointed at
    // the section stored above.
    TwwDBGrid* grid = MakeGrid({"KEY\t9\tKey", "DESC\t9\tDesc", "PARAMETER\t9\tPar", "NOTE\t9\tNote"},
                               checkNew ? "Grid2" : "Grid3");
    grid->IniAttributes()->SetSectionName("BatchFormGrid1");
    grid->IniAttributes()->SetCheckNewFields(checkNew);
    grid->SetDataSource(source.get());
    form->Show();
    data->Open();
    grid->LoadGridLayout();
    LayoutLines expected{"PARAMETER\t5\tP\tF", "KEY\t5\tK\tF", "DESC\t5\tD\tF"};
    // The new field is put after the stored ones and keeps the grid's own line, still without a
    // flag. The stored lines have width 5 and an F; the grid's had width 9. Without the check
    // there are three columns instead of four.
    if (checkNew) expected.push_back("NOTE\t9\tNote");
    EXPECT_EQ(LayoutLinesOf(grid->Selected()), expected);
    EXPECT_EQ(grid->GetFieldCount(), static_cast<Integer>(expected.size()));
    EXPECT_EQ(grid->GetField(0)->FieldName(), "PARAMETER");
    // This grid lives on in the form, so it is detached before the data set closes and is not
    // involved when the next pass opens it again.
    grid->SetDataSource(nullptr);
    data->Close();
  }
}

TEST_F(DBGridLayout, BadSettingsAndValuesWarnAndChangeNothing) {
  const LayoutLines old{"KEY\t8\tKey", "DESC\t30\tDescription"};
  const struct {
    const char* name;
    const char* stored;  // the ini file's text before; null for none
    // Null keeps the fixture's file. A name that starts with a slash is placed under Root(), and
    // an empty one is set as it is, which leaves the registry cases without a key.
    const char* fileName;
    const char* delimiter;
    bool registry, saving, tfields;
    const char* warning;
    LayoutLines after;
  } cases[] = {
      {"a value without the delimiter", "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\nDESC=30,Description\r\n", nullptr, ";;",
       false, false, false, "Key Delimiter Not Found", old},
      {"the same with fields", "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\nDESC=30,Description\r\n", nullptr, ";;", false,
       false, true, "Key Delimiter Not Found", {}},
      {"a folder that is missing, saving", nullptr, "/nowhere/layout.ini", ";;", false, true, false,
       "Directory does not exist", old},
      {"a folder that is missing, loading", nullptr, "/nowhere/layout.ini", ";;", false, false, false,
       "Directory does not exist", old},
      {"no delimiter, saving", nullptr, nullptr, "", false, true, false, "Key delimiter required", old},
      {"no delimiter, loading", "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\n", nullptr, "", false, false, false,
       "Key delimiter required", old},
      {"no registry key, loading", nullptr, "", ";;", true, false, false, "FileName required when saving to registry",
       old},
      {"no registry key, saving", nullptr, "", ";;", true, true, false, "FileName required when saving to registry",
       old},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the case before left behind, so a case with no stored text starts with no file
    // and must still read back as empty at the end.
    std::filesystem::remove(File());
    if (c.stored) WriteFile(File(), c.stored);
    // Each case gets a fresh grid with a name of its own, while the fixed section name keeps all
    // of them on the section used in the stored texts.
    TwwDBGrid* grid = MakeGrid(old, ("Grid" + IntToStr(++n)).c_str());
    grid->IniAttributes()->SetSectionName("BatchFormGrid1");
    if (c.fileName) grid->IniAttributes()->SetFileName(String(*c.fileName == '/' ? Root() : String()) + c.fileName);
    grid->IniAttributes()->SetDelimiter(c.delimiter);
    grid->IniAttributes()->SetSaveToRegistry(c.registry);
    // With fields the Selected lines come from the load alone.
    if (c.tfields) grid->SetUseTFields(true);
    // In the first case KEY is well formed and only DESC is bad. Had the load applied KEY before
    // it failed, the line would have become "KEY\t8\tKey\tF"; the comparison with the old lines,
    // which have no flag, shows that the load is all or nothing.
    const LayoutLines shown = WarningsOf([&] { c.saving ? grid->SaveGridLayout() : grid->LoadGridLayout(); });
    EXPECT_EQ(shown, LayoutLines{c.warning});
    EXPECT_EQ(LayoutLinesOf(grid->Selected()), c.after);
    EXPECT_EQ(ReadFile(File()), c.stored ? String(c.stored) : String()) << "the store is untouched";
    // The missing folder must not be created on the way to the warning, neither by a save nor by a
    // load.
    EXPECT_FALSE(std::filesystem::exists(Root() + "/nowhere"));
  }
}

TEST_F(DBGridLayout, TheRegistryKeepsLayoutsAndWarnsOnlyOutsideDestruction) {
  TwwDBGrid* grid = MakeGrid({"KEY\t8\tKey\tF", "DESC\t30\tDescription"});
  grid->IniAttributes()->SetSaveToRegistry(true);
  // With the registry as the store, the file name is the key and the grid's section name is the
  // section below it. The values have the same form as in an ini file.
  grid->IniAttributes()->SetFileName("Software\\Payroll\\Layouts");
  grid->SaveGridLayout();
  TRegistryIniFile registry("Software\\Payroll\\Layouts");
  EXPECT_EQ(registry.ReadString("BatchFormGrid1", "KEY", ""), "8;;Key;;F");
  EXPECT_EQ(registry.ReadString("BatchFormGrid1", "DESC", ""), "30;;Description;;F");
  // Emptying the lines first proves that they come from the store. DESC returns with the F that
  // saving added to it.
  grid->Selected()->Clear();
  grid->LoadGridLayout();
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"KEY\t8\tKey\tF", "DESC\t30\tDescription\tF"}));

  // Enabled without a key: the load when the window is first made warns, the saves of its
  // destruction do not.
  const LayoutLines atCreation = WarningsOf([&] {
    // This grid has neither a name nor a file name, and a registry grid gets no default one.
    // Showing the form makes its window and starts the load that warns. The first grid was not
    // enabled, so it adds no warning of its own.
    auto* keyless = new TwwDBGrid(form.get());
    keyless->IniAttributes()->SetEnabled(true);
    keyless->IniAttributes()->SetSaveToRegistry(true);
    keyless->SetParent(form.get());
    form->Show();
  });
  EXPECT_EQ(atCreation, LayoutLines{"FileName required when saving to registry"});
  // The form is destroyed inside the step so that a message box shown by a destructor would be
  // caught. TearDown then finds the form already gone.
  EXPECT_TRUE(WarningsOf([&] { form.reset(); }).empty());
}

TEST_F(DBGridLayout, WithoutAFileNameTheProgramsNameGivesTheIniFile) {
  // The default name comes from this global setting when it is filled, so the test means something
  // only if it starts empty.
  ASSERT_TRUE(GlobalIntl->IniFileName().empty());
  TwwDBGrid* grid = MakeGrid({"KEY\t8\tKey"});
  grid->IniAttributes()->SetFileName("");
  // Worked out from the running program's file apart from the grid's rule.
  String program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  // Cuts at the first dot, not the last: a program file called "a.b.c" would give "a". Without a
  // dot the whole name stays.
  program = program.substr(0, program.find('.'));
  EXPECT_EQ(grid->IniAttributes()->GetFileName(), program + ".ini");
  grid->SaveGridLayout();
  // The default name has no folder in it, and the file is found in Config(), not beside the
  // program or in the working folder.
  EXPECT_EQ(ReadFile(Config() + "/" + program + ".ini"), "[BatchFormGrid1]\r\nKEY=8;;Key;;F\r\n");

  GlobalIntl->SetIniFileName(Root() + "/settings.ini");
  EXPECT_EQ(grid->IniAttributes()->GetFileName(), Root() + "/settings.ini");
  // The setting is global and would carry over into later tests, so it is emptied again. It also
  // must not be the reason for the empty name expected below.
  GlobalIntl->SetIniFileName("");
  grid->IniAttributes()->SetSaveToRegistry(true);
  EXPECT_EQ(grid->IniAttributes()->GetFileName(), "") << "the registry needs a key of its own";
}

// The stored order is DESC, KEY and the grid's is KEY, DESC, so the first column tells whether the
// load has happened. Opening the data set does not start it; making the window does.
TEST_F(DBGridLayout, TheLayoutLoadsWhenTheWindowIsFirstMadeAndSavesAsTheGridIsDestroyed) {
  WriteFile(File(), "[BatchFormGrid1]\r\nDESC=30;;Description;;F\r\nKEY=8;;Key;;F\r\n");
  TwwDBGrid* grid = MakeGrid({"KEY\t5\tK", "DESC\t5\tD"});
  grid->IniAttributes()->SetEnabled(true);
  grid->SetDataSource(source.get());
  data->Open();
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"KEY\t5\tK", "DESC\t5\tD"})) << "no window yet";
  form->Show();
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"DESC\t30\tDescription\tF", "KEY\t8\tKey\tF"}));
  EXPECT_EQ(grid->GetField(0)->FieldName(), "DESC");
  // Index 1 is KEY now that the load has put DESC first. The change is not saved by hand, so
  // finding 12, Code and T in the file proves that destruction wrote it.
  grid->Selected()->SetStrings(1, "KEY\t12\tCode\tT");
  form.reset();
  EXPECT_EQ(ReadFile(File()), "[BatchFormGrid1]\r\nDESC=30;;Description;;F\r\nKEY=12;;Code;;T\r\n");
  EXPECT_TRUE(errors.messages.empty());
}

TEST_F(DBGridLayout, AnIniFileThatCannotBeWrittenIsShownOnceAsTheGridIsDestroyed) {
  // A folder where the file should be: every write of it fails.
  std::filesystem::create_directories(Root() + "/taken");
  TwwDBGrid* grid = MakeGrid({"KEY\t8\tKey"});
  grid->IniAttributes()->SetFileName(Root() + "/taken");
  // This is tried before Enabled is set, with a plain call: the exception reaches the caller and
  // does not go through Application->OnException, so the message count is still zero afterwards.
  EXPECT_THROW(grid->SaveGridLayout(), EIniFileException) << "outside destruction the caller sees it";

  grid->IniAttributes()->SetEnabled(true);
  grid->SetDataSource(source.get());
  data->Open();
  form->Show();
  // An exception must not leave a destructor, so here the failure goes to Application->OnException
  // and ends up in errors.messages.
  form.reset();
  // The count covers the load made by Show() as well, so that must have stayed silent. It has to
  // be an ASSERT because the next line reads messages[0].
  ASSERT_EQ(errors.messages.size(), 1u) << "two saves, one message";
  // rfind with position 0 is a test for the beginning of the text, so whatever detail follows the
  // path is left open.
  EXPECT_EQ(errors.messages[0].rfind("Unable to write to " + Root() + "/taken", 0), 0u) << errors.messages[0];
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/taken"));
}

TEST_F(DBGridLayout, ThePayrollsGridsStreamInAndKeepTheirLayoutsToThemselves) {
  const String text =
      "object GLParamForm: TForm\r\n"
      "  Left = 0\r\n  Top = 0\r\n  Width = 600\r\n  Height = 400\r\n"
      "  object wwDBGrid1: TwwDBGrid\r\n"
      "    Left = 8\r\n    Top = 8\r\n    Width = 560\r\n    Height = 200\r\n"
      "    Selected.Strings = (\r\n"
      "      'KEY'#9'8'#9'Key'\r\n"
      "      'DESC'#9'30'#9'Description'\r\n"
      "      'PARAMETER'#9'51'#9'Parameter')\r\n"
      "    IniAttributes.Delimiter = ';;'\r\n"
      "    TitleColor = clBtnFace\r\n"
      "    FixedCols = 2\r\n"
      "    KeyOptions = [dgEnterToTab]\r\n"
      "    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
      "dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit]\r\n"
      "    ParentFont = False\r\n"
      "    TitleFont.Style = [fsBold]\r\n"
      "    UseTFields = False\r\n"
      "    MemoAttributes = [mSizeable, mWordWrap, mGridShow]\r\n"
      "    EditControlOptions = [ecoCheckboxSingleClick, ecoSearchOwnerForm]\r\n"
      "  end\r\n"
      "end\r\n";
  // The form gets its name from the "object" line of the text. The grid's FormName is not in the
  // text, yet it must be filled after streaming, as the section name is built from it.
  auto root = std::make_unique<TForm>(nullptr);
  ComponentFromText(text, root.get());
  // The cast gives null both when no such component was read and when it has another type, so the
  // one ASSERT covers both.
  auto* grid = dynamic_cast<TwwDBGrid*>(root->FindComponent("wwDBGrid1"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"KEY\t8\tKey", "DESC\t30\tDescription", "PARAMETER\t51\tParameter"}));
  // The grid's own count leaves the indicator out. The base class's count, checked once the grid
  // is shown with data, includes it: 2 + 1 = 3.
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(grid->KeyOptions(), TwwDBGridKeyOptions{dgEnterToTab});
  EXPECT_TRUE(grid->Options().Contains(dgPerfectRowFit));
  EXPECT_EQ(grid->TitleFont()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(grid->MemoAttributes(), (TwwMemoAttributes{mSizeable, mWordWrap, mGridShow}));
  EXPECT_EQ(grid->EditControlOptions(), (TwwEditControlOptions{ecoCheckboxSingleClick, ecoSearchOwnerForm}));
  EXPECT_EQ(grid->IniAttributes()->Delimiter(), ";;");
  EXPECT_FALSE(grid->IniAttributes()->Enabled());
  EXPECT_EQ(grid->IniAttributes()->FormName(), "GLParamForm");
  EXPECT_EQ(grid->IniAttributes()->GetSectionName(), "GLParamFormwwDBGrid1");

  TMemDataSet params;
  for (const char* name : {"KEY", "DESC", "PARAMETER"}) params.FieldDefs()->Add(name, ftString, 60);
  TDataSource paramSource;
  paramSource.SetDataSet(&params);
  grid->SetDataSource(&paramSource);
  params.Open();
  root->Show();
  EXPECT_EQ(grid->TCustomGrid::FixedCols(), 3) << "the indicator and two columns";
  // Detached so that the grid is written without a data source, as it was read.
  grid->SetDataSource(nullptr);
  // Written back as the form keeps it: the changed properties only.
  const String stored = ComponentToText(root.get());
  for (const char* line : {"    FixedCols = 2\r\n", "    IniAttributes.Delimiter = ';;'\r\n",
                           "    MemoAttributes = [mSizeable, mWordWrap, mGridShow]\r\n"})
    EXPECT_NE(stored.find(line), String::npos) << line << stored;
  // Enabled still has its default value, and a default is not written.
  EXPECT_EQ(stored.find("IniAttributes.Enabled"), String::npos) << stored;
  // Attached again so that the grid is destroyed with live data, the state in which an enabled
  // grid would save its layout.
  grid->SetDataSource(&paramSource);
  // Destroyed by hand, because params and paramSource are declared later than root and would
  // otherwise be gone before the grid that uses them.
  root.reset();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root()))
    EXPECT_NE(entry.path().extension(), ".ini") << "nothing saved: " << entry.path();
}

}  // namespace

namespace {

// A form being designed, as the designer marks it.
class TDesignedForm : public TForm {
 public:
  using TForm::TForm;
  // Switches the design state on and off in the middle of a test, without a designer running.
  void SetDesigning(bool on) { SetComponentState(csDesigning, on); }
};
class TDesignedGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  // The grid has a state of its own, which the test sets before it gives the grid a parent.
  void SetDesigning(bool on) { SetComponentState(csDesigning, on); }
};

TEST_F(DBGridLayout, AtDesignTimeTheVisibleFieldsBecomeTheSelectedLines) {
  // A local form, so the grid it owns is destroyed before TearDown releases the source and the
  // data set.
  TDesignedForm designed(nullptr);
  designed.SetDesigning(true);
  auto* grid = new TDesignedGrid(&designed);
  grid->SetDesigning(true);
  grid->SetParent(&designed);
  grid->SetBounds(0, 0, 400, 150);
  designed.Show();
  grid->SetDataSource(source.get());
  data->Open();
  // The lines follow each layout change after the link's first set-up.
  data->FieldByName("NOTE")->SetDisplayWidth(12);
  // All four fields are visible, so there are four lines in field order. They have no read-only
  // part, unlike the lines a load produces, and NOTE shows the width of 12 just set.
  EXPECT_EQ(LayoutLinesOf(grid->Selected()),
            (LayoutLines{"KEY\t10\tKEY", "DESC\t10\tDESC", "PARAMETER\t10\tPARAMETER", "NOTE\t12\tNOTE"}));
  // Two kinds of change, each followed at once: hiding DESC removes its line, and the new label
  // replaces the title of KEY while its width stays 10.
  data->FieldByName("DESC")->SetVisible(false);
  data->FieldByName("KEY")->SetDisplayLabel("Key");
  EXPECT_EQ(LayoutLinesOf(grid->Selected()), (LayoutLines{"KEY\t10\tKey", "PARAMETER\t10\tPARAMETER", "NOTE\t12\tNOTE"}))
      << "kept in step as the fields change";
  // Outside design time the lines stay as the form stored them.
  designed.SetDesigning(false);
  data->FieldByName("NOTE")->SetVisible(false);
  // NOTE has just been hidden. Lines that still followed the fields would be down to two, so a
  // count of three shows that they have stopped.
  EXPECT_EQ(grid->Selected()->Count(), 3);
  grid->SetDataSource(nullptr);
}

}  // namespace
