// A form stored as a text stream with every control loads with their published
// properties; screenshots of it and of the month calendar are saved for a person to see.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "platform/gui/ActnList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/ControlsForm.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

// Loads the stored form afresh for each test, then checks it in three ways: through the controls'
// getters, through the text it writes back, and through pictures saved in the build folder.
// Controls are looked up by the names in the layout, so a renamed one gives a null pointer here.
// Each test may change its form freely, because teardown destroys it and then lets pending
// messages run before the next test starts.
class ControlsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlsForm();
    form_.reset(NewForm<TControlsForm>(nullptr));
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TControlsForm> form_;
};

TEST_F(ControlsFormTest, EveryControlLoadsWithItsPublishedProperties) {
  TControlsForm& f = *form_;
  EXPECT_EQ(f.Find<TEdit>("Edit1")->Text(), "SMITH");
  EXPECT_EQ(f.Find<TEdit>("Edit1")->MaxLength(), 20);
  EXPECT_EQ(f.Find<TEdit>("Edit1")->CharCase(), ecUpperCase);
  EXPECT_EQ(f.Find<TMaskEdit>("MaskEdit1")->EditText(), "31/12/99");
  // The label comes before Edit1 in the layout, so this reference names a control that does not
  // exist yet when it is read. It can only be set once the later control has been loaded.
  EXPECT_EQ(f.Find<TLabel>("Label1")->FocusControl(), f.Find<TEdit>("Edit1"));
  EXPECT_EQ(f.Find<TMemo>("Memo1")->Lines()->Count(), 2);
  EXPECT_EQ(f.Find<TListBox>("ListBox1")->Items()->Strings(2), "Gamma");
  // The layout stores no text for the combo box; ItemIndex = 1 picks the second item, and the text
  // follows from it.
  EXPECT_EQ(f.Find<TComboBox>("ComboBox1")->Text(), "Monthly");
  EXPECT_TRUE(f.Find<TCheckBox>("CheckBox1")->Checked());
  EXPECT_TRUE(f.Find<TRadioButton>("RadioButton1")->Checked());
  EXPECT_EQ(f.Find<TRadioGroup>("RadioGroup1")->ItemIndex(), 1);
  EXPECT_TRUE(f.Find<TRadioGroup>("RadioGroup1")->Buttons(1)->Checked());
  EXPECT_EQ(f.Find<TShape>("Shape1")->Parent(), f.Find<TGroupBox>("GroupBox1"));
  // Only Kind = bkCancel is stored. Both the modal result and the caption below come from that one
  // property.
  EXPECT_EQ(f.Find<TBitBtn>("BitBtn1")->ModalResult(), mrCancel);
  EXPECT_EQ(f.Find<TBitBtn>("BitBtn1")->Caption(), "Cancel");
  EXPECT_TRUE(f.Find<TSpeedButton>("SpeedButton1")->Down());
  EXPECT_EQ(f.Find<TUpDown>("UpDown1")->Associate(), f.Find<TEdit>("Edit2"));
  // Edit2 has no stored text. The 5 is the Position of UpDown1, which reaches the edit through
  // Associate.
  EXPECT_EQ(f.Find<TEdit>("Edit2")->Text(), "5");
  auto* pages = f.Find<TPageControl>("PageControl1");
  // Stops the test on a wrong count, as the checks below depend on there being two pages. Valid
  // indexes are 0 and 1, so asking for page 2 must throw.
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), f.Find<TTabSheet>("TabSheet2"));
  EXPECT_THROW(pages->Pages(2), EListError);
  EXPECT_EQ(f.Find<TStringGrid>("StringGrid1")->ColCount(), 4);
  EXPECT_EQ(f.Find<TStringGrid>("StringGrid1")->DefaultRowHeight(), 18);
  EXPECT_EQ(f.Find<TStringGrid>("StringGrid1")->ColWidths(0), 30);
  EXPECT_EQ(f.Find<TStringGrid>("StringGrid1")->ColWidths(1), 80);
  // Row 5 is the last of six. The layout gives no row heights, so it has the default of 18.
  EXPECT_EQ(f.Find<TStringGrid>("StringGrid1")->RowHeights(5), 18);
  EXPECT_EQ(f.Find<TListView>("ListView1")->Columns()->Count(), 2);
  EXPECT_EQ(f.Find<TListView>("ListView1")->Column(1)->Caption(), "Name");
  EXPECT_EQ(f.Find<THeaderControl>("Header1")->Section(0)->Width(), 120);
  EXPECT_EQ(f.Find<TStatusBar>("StatusBar1")->Panel(1)->Text(), "Company 01");
  // No Align is stored for the status bar, so this checks the default of its class.
  EXPECT_EQ(f.Find<TStatusBar>("StatusBar1")->Align(), alBottom);
  EXPECT_EQ(f.Find<TToolBar>("ToolBar1")->ButtonCount(), 3);
  EXPECT_TRUE(f.Find<TToolButton>("BoldButton")->Down());
  auto* menu = f.Find<TPopupMenu>("PopupMenu1");
  ASSERT_EQ(menu->Items()->Count(), 3);
  EXPECT_EQ(menu->Items()->Items(2)->Items(0), f.Find<TMenuItem>("DeepItem"));
  EXPECT_EQ(menu->FindItemByShortCut(TextToShortCut("Ctrl+C")), f.Find<TMenuItem>("CopyItem"));
  auto* actions = f.Find<TActionList>("ActionList1");
  ASSERT_EQ(actions->ActionCount(), 1);
  // IsShortCut runs the action it finds as well as reporting it: Ctrl+S matches SaveAction, whose
  // OnExecute is SaveClick, and so Saved goes from 0 to 1 below. A second call here would break
  // that count.
  EXPECT_TRUE(actions->IsShortCut(TextToShortCut("Ctrl+S")));
  EXPECT_EQ(f.Saved, 1);
}

TEST_F(ControlsFormTest, TheFormWritesBackWithTheControlsProperties) {
  const String text = ControlsFormText(form_.get());
  // Each line stands for a different sort of value, among them a list, a nested property, a set of
  // enumerated names, a component reference and an event. Only their presence is checked, not
  // their order.
  for (const char* line : {"object StringGrid1: TStringGrid", "ColWidths = (", "Brush.Color = clYellow",
                           "Shape = stEllipse", "EditMask = '!99/99/00;1;_'", "Kind = bkCancel",
                           "ActivePage = TabSheet2", "object DeepItem: TMenuItem", "OnExecute = SaveClick",
                           "Text = 'Employee'", "Style = tbsCheck"})
    EXPECT_NE(text.find(line), String::npos) << line;
  // The layout gives Divider1 a Left but no Top, and none may appear after it on writing back. The
  // pattern includes the line breaks and indentation, so it has to follow the writer's format.
  EXPECT_EQ(text.find("object Divider1: TToolButton\n      Left = 50\n      Top"), String::npos);
}

TEST_F(ControlsFormTest, ScreenshotsOfTheFormAndTheCalendarAreSaved) {
  TControlsForm& f = *form_;
  auto* tree = f.Find<TTreeView>("TreeView1");
  TTreeNode* company = tree->Items()->Add(nullptr, "Company 01");
  tree->Items()->AddChild(company, "Payroll");
  tree->Items()->AddChild(company, "Employees");
  company->Expand(false);
  auto* list = f.Find<TListView>("ListView1");
  for (const char* name : {"Smith", "Jones"}) {
    TListItem* item = list->Items()->Add();
    // Gives the codes ES and EJ in the first column; the name goes into the second as a subitem.
    item->SetCaption(String("E") + name[0]);
    item->SubItems()->Add(name);
  }
  auto* grid = f.Find<TStringGrid>("StringGrid1");
  grid->SetCells(1, 0, "Hours");
  grid->SetCells(1, 1, "37.5");
  f.Find<TTabSet>("TabSet1")->SetTabIndex(1);
  f.Show();
  TestKit::ProcessMessages();
  const std::filesystem::path formShot = BuildFolder() / "controls-form.png";
  TestKit::SaveScreenshot(&f, formShot.string());
  QImage image(QString::fromStdString(formShot.string()));
  ASSERT_FALSE(image.isNull());
  // The picture has exactly the layout's ClientWidth and ClientHeight, 640 by 470, so it shows the
  // client area without a window frame.
  EXPECT_EQ(image.width(), 640);
  EXPECT_EQ(image.height(), 470);

  std::unique_ptr<TForm> calendarForm(NewForm<TForm>(nullptr));
  auto* cal = new TMonthCalendar(calendarForm.get());
  cal->SetParent(calendarForm.get());
  cal->SetWeekNumbers(true);
  // A fixed day, 20 March 2024, keeps the marked day the same whenever the test runs. The braces
  // zero the fields that are not set.
  SYSTEMTIME today{};
  today.wYear = 2024;
  today.wMonth = 3;
  today.wDay = 20;
  cal->Perform(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
  cal->SetDate(SystemTimeToDate(today));
  TRect min{};
  // Asked for after the week numbers are switched on, so that the minimum is for the calendar as
  // it will be shown. It is the size of one month; twice the width at the same height leaves room
  // for the two months expected below.
  cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
  cal->SetBounds(0, 0, min.Width() * 2, min.Height());
  calendarForm->SetClientWidth(min.Width() * 2);
  calendarForm->SetClientHeight(min.Height());
  calendarForm->Show();
  TestKit::ProcessMessages();
  EXPECT_EQ(cal->VisibleMonthCount(), 2);
  const std::filesystem::path calendarShot = BuildFolder() / "month-calendar.png";
  TestKit::SaveScreenshot(calendarForm.get(), calendarShot.string());
  EXPECT_FALSE(QImage(QString::fromStdString(calendarShot.string())).isNull());
}

}  // namespace
