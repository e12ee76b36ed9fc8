// A report in the design state on a bare window of the test's own standing in for the
// designer: the designer makes a panel per band and a control per component when asked, the
// controls paint their components, the report keeps one menu per class, the menus list their
// items by group and name and act on the component they are bound to, the position dialogs
// come from the replaceable-dialog registry, and leaving the design state frees it all.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BarCode.h"
#include "report/engine/Calc.h"
#include "report/engine/CheckBox.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBText.h"
#include "report/engine/DesignControls.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Region.h"
#include "report/engine/Shape.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/ReportFixture.h"

namespace designtimetest {

// The designer stand-in: a form that makes the panels and controls the report asks for.
class TWorkspace : public TForm {
  KOVAR_CLASS(TWorkspace, TForm)
  using OwnerType = TComponent;

 public:
  using TForm::TForm;
  // The report talks to its designer through window messages. WParam marks them as the report's,
  // Msg says what is wanted and LParam carries the object as a pointer. Two of them are answered
  // by making a panel or a control and handing it back to the band or component; all messages then
  // go on to the form.
  void WndProc(TMessage& Message) override {
    if (Message.WParam == ppDesignerMessageParam) {
      heard.push_back(Message.Msg);
      if (Message.Msg == ppDesignerMsg::BandDesignControlsCreated) {
        // The type behind LParam depends on the message: a band here, a printable component below.
        // A cast that does not match its message would read the wrong object.
        auto* band = reinterpret_cast<TppBand*>(Message.LParam);
        auto* panel = new TppDesignBand(this);
        panel->SetParent(this);
        panel->SetTop(bandTop);
        band->SetDesignPanel(panel);
      } else if (Message.Msg == ppDesignerMsg::CreateDesignControl) {
        auto* component = reinterpret_cast<TppPrintable*>(Message.LParam);
        // The workspace is both owner and parent of the control. Handing it to the component is
        // what lets the component place and paint it.
        auto* control = new TppDesignControl(this);
        control->SetParent(this);
        component->SetDesignControl(control);
      }
    }
    TForm::WndProc(Message);
  }
  std::vector<Cardinal> heard;
  Integer bandTop = 250;  // clear of the controls: the band reports its top as 0
};

// The report, its band and the added components belong to owner, while the panels and controls
// belong to the workspace. Members are destroyed in reverse order, so the workspace goes before
// owner, and TearDown has to part the two first.
class DesignTime : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    // make_unique runs the constructor alone, so the two further steps of making a form are called
    // by hand.
    workspace = std::make_unique<TWorkspace>(nullptr);
    workspace->CreateNew();
    workspace->AfterConstruction();
    workspace->SetBounds(0, 0, 500, 300);
    workspace->SetColor(clWhite);
    report = NewSampleReport(&owner);
    band = new TSampleBand(&owner);
    band->SetReport(report);
    // This names the designer but does not enter the design state; a test that needs it adds its
    // components and then calls CreateDesignControls.
    report->SetReportDesigner(workspace.get());
  }
  void TearDown() override {
    if (!report) return;
    // The controls are freed while the designer is still known and alive. Taking the designer away
    // afterwards keeps the report, which outlives the workspace, from holding a dead pointer.
    report->FreeDesignControls();
    report->SetReportDesigner(nullptr);
  }
  TColor PixelAt(Integer x, Integer y) {
    const QImage image = workspace->Widget()->grab().toImage();
    return PixelToColor(image.pixel(x, y));
  }
  template <class T>
  T* Add(Integer left, Integer top, Integer width, Integer height) {
    // Belongs to owner, so a test does not delete what it gets. The bounds are pixels measured
    // from the band.
    auto* component = new T(&owner);
    component->SetBand(band);
    component->SetSpBounds(left, top, width, height);
    return component;
  }

  TComponent owner{nullptr};
  std::unique_ptr<TWorkspace> workspace;
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
};

std::vector<String> Names(TMenu* aMenu) {
  std::vector<String> names;
  for (int i = 0; i < aMenu->Items()->Count(); ++i) names.push_back(aMenu->Items()->Items(i)->Name());
  return names;
}

TEST_F(DesignTime, TheDesignStateGivesEveryBandAPanelAndEveryComponentAPaintedControl) {
  auto* label = new TppLabel(&owner);
  // Without this the label could resize itself and the pixels checked below would not lie where
  // expected.
  label->SetAutoSize(false);
  label->SetCaption(" ");  // nothing drawn over the colour
  label->SetBand(band);
  label->SetSpBounds(20, 10, 60, 20);
  label->SetColor(clRed);
  auto* second = Add<TppLabel>(100, 10, 60, 20);
  auto* box = Add<TmyCheckBox>(200, 10, 24, 24);
  box->SetStyle(csCheckMark);
  box->SetChecked(false);
  box->SetColor(clWhite);
  box->SetTransparent(true);
  // Nothing in the designer before the design state.
  EXPECT_EQ(label->DesignControl(), nullptr);
  workspace->Show();
  report->CreateDesignControls();
  EXPECT_TRUE(report->InDesignState());
  ASSERT_NE(band->DesignPanel(), nullptr);
  EXPECT_NE(band->DesignPanel()->PopupMenu(), nullptr);
  auto* control = dynamic_cast<TppDesignControl*>(label->DesignControl());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Component(), label);
  // The band's top is 0, so the control takes the label's own bounds: 20 + 60 = 80 and 10 + 20 =
  // 30.
  EXPECT_EQ(control->BoundsRect(), Rect(20, 10, 80, 30));
  // One menu for the class, kept by the report.
  ASSERT_NE(control->PopupMenu(), nullptr);
  EXPECT_EQ(second->DesignControl()->PopupMenu(), control->PopupMenu());
  EXPECT_NE(box->DesignControl()->PopupMenu(), control->PopupMenu());
  // The label paints its colour and a black frame; the unchecked mark-only box nothing.
  EXPECT_EQ(PixelAt(40, 20), clRed);
  // These are the first and the last pixel of the label: a left of 20 and a width of 60 end at 79,
  // a top of 10 and a height of 20 at 29.
  EXPECT_EQ(PixelAt(20, 10), clBlack);
  EXPECT_EQ(PixelAt(79, 29), clBlack);
  // Looks at every third pixel inside the box, 8 by 8 points, since PixelAt grabs the whole window
  // anew for each one.
  for (Integer x = 201; x < 223; x += 3)
    for (Integer y = 11; y < 33; y += 3) EXPECT_EQ(PixelAt(x, y), clWhite) << x << "," << y;
  // A change of colour is shown at the next paint.
  label->SetColor(clBlue);
  EXPECT_EQ(PixelAt(40, 20), clBlue);
  // Moving the component moves its control.
  label->SetSpLeft(30);
  EXPECT_EQ(control->Left(), 30);
  // ParentWidth locks the control's width.
  label->SetParentWidth(true);
  EXPECT_EQ(control->Options() & ppdcLockWidth, ppdcLockWidth);
  label->SetParentWidth(false);
  EXPECT_EQ(control->Options(), 0);

  const int controls = workspace->ControlCount();
  report->FreeDesignControls();
  EXPECT_FALSE(report->InDesignState());
  EXPECT_EQ(label->DesignControl(), nullptr);
  EXPECT_EQ(band->DesignPanel(), nullptr);
  EXPECT_EQ(label->Flags() & ppcfInDesigner, 0);
  // Three component controls and the band's panel are gone: 3 + 1 = 4.
  EXPECT_EQ(workspace->ControlCount(), controls - 4);
  // Without a designer nothing is made.
  report->SetReportDesigner(nullptr);
  // The request has nobody to answer it now, so the call makes neither panel nor control.
  report->CreateDesignControls();
  EXPECT_EQ(band->DesignPanel(), nullptr);
  EXPECT_EQ(label->DesignControl(), nullptr);
}

// The designer stacks its bands: a band placed lower takes its divider panel (below its 50
// pixels) and its components' controls along, and reports its top in mm thousandths too.
TEST_F(DesignTime, ABandsTopMovesItsDividerAndItsControls) {
  auto* label = Add<TppLabel>(20, 10, 60, 20);
  report->CreateDesignControls();
  ASSERT_NE(band->DesignPanel(), nullptr);
  band->SetSpTop(96);
  EXPECT_EQ(band->GetSpTop(), 96);
  EXPECT_EQ(band->GetmmTop(), 25400);  // an inch
  EXPECT_EQ(band->DesignPanel()->Top(), 96 + 50);
  // A component's top is measured from its band, its control's from the workspace: 96 + 10 = 106,
  // and after the next move 96 + 4 = 100.
  EXPECT_EQ(label->DesignControl()->BoundsRect(), Rect(20, 106, 80, 126));
  label->SetSpTop(4);
  EXPECT_EQ(label->DesignControl()->Top(), 100);
}

TEST_F(DesignTime, ComponentMenusListTheirItemsByGroupAndName) {
  // The first three stand ahead of the sorted part and keep this order; Position and Visible are
  // sorted in among the names that a class adds.
  const std::vector<String> base = {"BringToFront", "SendToBack", "mniLine1", "Position", "Visible"};
  // Keeps the first three names of a and sorts the rest together with b. The check box, for
  // example, gives the fixed three and then Checked, Position, ReprintOnOverFlow, ShiftWithParent,
  // Transparent, Visible. A result can be passed in again as a, as text is below, because it
  // starts with the same three.
  const auto sorted = [](std::vector<String> a, std::vector<String> b) {
    // Group 30 stands sorted by name after the base's groups.
    std::vector<String> group30;
    for (std::size_t i = 3; i < a.size(); ++i) group30.push_back(a[i]);
    group30.insert(group30.end(), b.begin(), b.end());
    std::sort(group30.begin(), group30.end());
    std::vector<String> names(a.begin(), a.begin() + 3);
    names.insert(names.end(), group30.begin(), group30.end());
    return names;
  };
  const std::vector<String> text =
      sorted(base, {"AutoSize", "ReprintOnOverFlow", "ShiftWithParent", "Transparent", "WordWrap"});
  const auto stretchable = sorted(base, {"ReprintOnOverFlow", "ShiftWithParent", "ShiftRelativeTo", "Stretch"});
  // The line's list is written out in full, because its style items and a second separator stand
  // between the fixed three and the sorted part, which sorted cannot express.
  const struct {
    TppComponent* component;
    std::vector<String> names;
  } cases[] = {
      {Add<TppLabel>(0, 0, 10, 10), text},
      {Add<TppDBText>(0, 0, 10, 10),
       sorted(text, {"BlankWhenZero", "DisplayFormat", "ReprintOnSubsequent", "ResetGroup", "SuppressRepeatedValues"})},
      {Add<TppDBCalc>(0, 0, 10, 10),
       sorted(text, {"BlankWhenZero", "DisplayFormat", "ReprintOnSubsequent", "ResetGroup", "SuppressRepeatedValues",
                     "Calculations", "LookAhead"})},
      {Add<TppCalc>(0, 0, 10, 10), sorted(text, {"DisplayFormat"})},
      {Add<TppVariable>(0, 0, 10, 10), sorted(text, {"DisplayFormat", "LookAhead", "Calculations", "Timing"})},
      {Add<TppShape>(0, 0, 10, 10),
       sorted(base, {"ParentHeight", "ParentWidth", "ReprintOnOverFlow", "ShiftWithParent", "StretchWithParent"})},
      {Add<TppLine>(0, 0, 10, 10),
       {"BringToFront", "SendToBack", "mniLine1", "StyleDouble", "StyleSingle", "StyleLine1", "ParentHeight",
        "ParentWidth", "Position", "ReprintOnOverFlow", "ShiftWithParent", "StretchWithParent", "Visible"}},
      {Add<TppImage>(0, 0, 10, 10),
       sorted(base, {"Center", "DirectDraw", "MaintainAspectRatio", "ReprintOnOverFlow", "ShiftWithParent", "Stretch",
                     "Transparent", "AutoSize", "Picture"})},
      {Add<TppMemo>(0, 0, 10, 10),
       sorted(stretchable, {"CharWrap", "KeepTogether", "ForceJustifyLastLine", "Transparent", "Lines"})},
      {Add<TppRegion>(0, 0, 10, 10),
       sorted(stretchable, {"KeepTogether", "ParentWidth", "ParentHeight", "StretchWithParent", "Transparent"})},
      {Add<TppBarCode>(0, 0, 10, 10),
       sorted(base, {"AutoSize", "AutoSizeFont", "Configure", "PrintHumanReadable", "ReprintOnOverFlow",
                     "ShiftWithParent", "Transparent"})},
      {Add<TmyCheckBox>(0, 0, 10, 10),
       sorted(base, {"Checked", "ReprintOnOverFlow", "ShiftWithParent", "Transparent"})},
      {Add<TmyDBCheckBox>(0, 0, 10, 10),
       sorted(base, {"ReprintOnOverFlow", "ShiftWithParent", "Transparent", "Settings"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component->ClassName());
    // CreatePopupMenu gives its caller a new menu to free, hence the unique_ptr; the menus on the
    // design controls are kept by the report and are not freed by a test.
    std::unique_ptr<TppPopupMenu> menu(c.component->CreatePopupMenu());
    EXPECT_EQ(Names(menu.get()), c.names);
    EXPECT_EQ(menu->ItemByName("BringToFront")->Caption(), ppLoadStr(161));
    EXPECT_EQ(menu->ItemByName("mniLine1")->Caption(), "-");
  }
}

TEST_F(DesignTime, MenuItemsActOnTheComponentTheyAreBoundTo) {
  auto* first = Add<TppShape>(10, 10, 20, 20);
  auto* second = Add<TppShape>(40, 10, 20, 20);
  report->CreateDesignControls();
  auto* menu = dynamic_cast<TppPopupMenu*>(first->DesignControl()->PopupMenu());
  ASSERT_NE(menu, nullptr);
  // Both shapes share this one menu, so it has to be bound to a component before its items are
  // used. UpdatePopupMenu does that and sets the check marks from that component's state.
  first->UpdatePopupMenu(menu);
  EXPECT_TRUE(menu->ItemByName("Visible")->Checked());
  EXPECT_FALSE(menu->ItemByName("ParentWidth")->Checked());
  menu->ItemByName("ParentWidth")->Click();
  EXPECT_TRUE(first->ParentWidth());
  EXPECT_FALSE(second->ParentWidth());
  menu->ItemByName("SendToBack")->Click();
  EXPECT_EQ(band->GetObject(0), first);
  // Without binding the menu again the next clicks would still act on the first shape.
  second->UpdatePopupMenu(menu);
  menu->ItemByName("Visible")->Click();
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(first->Visible());
  menu->ItemByName("SendToBack")->Click();
  EXPECT_EQ(band->GetObject(0), second);

  // The line's style items are a choice of two.
  auto* line = Add<TppLine>(0, 40, 50, 4);
  std::unique_ptr<TppPopupMenu> lineMenu(line->CreatePopupMenu());
  line->UpdatePopupMenu(lineMenu.get());
  EXPECT_TRUE(lineMenu->ItemByName("StyleSingle")->Checked());
  lineMenu->ItemByName("StyleDouble")->Click();
  EXPECT_EQ(line->Style(), lsDouble);

  // The band's menu: its height mode, and Boolean items bound to the band.
  auto* bandMenu = dynamic_cast<TppPopupMenu*>(band->DesignPanel()->PopupMenu());
  ASSERT_NE(bandMenu, nullptr);
  EXPECT_EQ(Names(bandMenu),
            (std::vector<String>{"DynamicHeight", "StaticHeight", "mniLine1", "CalcOrder", "Position", "Visible"}));
  band->UpdatePopupMenu(bandMenu);
  EXPECT_TRUE(bandMenu->ItemByName("StaticHeight")->Checked());
  EXPECT_TRUE(bandMenu->ItemByName("Visible")->Checked());
  bandMenu->ItemByName("DynamicHeight")->Click();
  EXPECT_EQ(band->PrintHeight(), phDynamic);
  bandMenu->ItemByName("Visible")->Click();
  EXPECT_FALSE(band->Visible());

  // "Calculations..." of a variable shows only while its dialog is registered.
  auto* variable = Add<TppVariable>(0, 0, 10, 10);
  std::unique_ptr<TppPopupMenu> variableMenu(variable->CreatePopupMenu());
  variable->UpdatePopupMenu(variableMenu.get());
  EXPECT_FALSE(variableMenu->ItemByName("Calculations")->Visible());
  // The dialog's base class is registered in its own place: an entry is all that the item needs to
  // show, and no dialog is opened here.
  RegisterReplaceableForm(TppCustomCalcDialog::StaticClass(), TppCustomCalcDialog::StaticClass());
  variable->UpdatePopupMenu(variableMenu.get());
  // Visibility was settled by the update above, so the registry, which outlives the test, can be
  // cleared of the entry before the check.
  UnregisterReplaceableForm(TppCustomCalcDialog::StaticClass());
  EXPECT_TRUE(variableMenu->ItemByName("Calculations")->Visible());
  // Compared with the value before the click, so the test does not depend on the default.
  const bool lookAhead = variable->LookAhead();
  variableMenu->ItemByName("LookAhead")->Click();
  EXPECT_NE(variable->LookAhead(), lookAhead);
}

TEST_F(DesignTime, AfterALanguageChangeTheCachedMenusShowTheNewTexts) {
  Add<TppShape>(10, 10, 20, 20);
  report->CreateDesignControls();
  // The same menu object is read before, during and after the change, so the report has to renew
  // the captions of the menu it keeps; building a new one would not do.
  auto* menu = dynamic_cast<TppPopupMenu*>(band->GetObject(0)->DesignControl()->PopupMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ItemByName("BringToFront")->Caption(), "Bring to Front");
  TFixtureFolder languages("designmenulanguages");
  WriteFixtureFile(languages.File("rwPrint.deu"), "KOVAR LANGUAGE MODULE 1\r\n43161=Nach vorn\r\n");
  TppResourceManager& manager = ppGetResourceManager();
  // The resource manager is not the test's own, so its folders are saved here and put back below.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({languages.File("")});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  report->LanguageChanged();
  // The texts are copied while German is in force. The language is put back before they are
  // compared, so the expectations run with the manager restored.
  const String translated = menu->ItemByName("BringToFront")->Caption();
  const String separator = menu->ItemByName("mniLine1")->Caption();
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  report->LanguageChanged();
  EXPECT_EQ(translated, "Nach vorn");
  EXPECT_EQ(separator, "-");
  EXPECT_EQ(menu->ItemByName("BringToFront")->Caption(), "Bring to Front");
}

// Position dialogs that answer as a user would: they show the values they were given and
// hand back new ones.
class TSamplePositionDialog : public TppCustomPositionDialog {
  KOVAR_CLASS(TSamplePositionDialog, TppCustomPositionDialog)
  using TppCustomPositionDialog::TppCustomPositionDialog;
};
// A class of its own, so the cast in the test can tell that the registered dialog was opened and
// not the class it replaces.
class TSampleBandPositionDialog : public TppCustomBandPositionDialog {
  KOVAR_CLASS(TSampleBandPositionDialog, TppCustomBandPositionDialog)
  using TppCustomBandPositionDialog::TppCustomBandPositionDialog;
};

TEST_F(DesignTime, ThePositionItemsOpenTheRegisteredDialogsAndOnlyOkApplies) {
  // Set before the sizes, which are given in the report's units and so are millimetres from here
  // on.
  report->SetUnits(utMillimeters);
  auto* shape = Add<TppShape>(0, 0, 20, 20);
  shape->SetLeft(10);
  shape->SetTop(5);
  shape->SetWidth(30);
  shape->SetHeight(8);
  std::unique_ptr<TppPopupMenu> menu(shape->CreatePopupMenu());
  shape->UpdatePopupMenu(menu.get());
  // Nothing registered: no dialog, no change.
  int shown = 0;
  {
    // The responder is called in place of a user when a dialog opens modally, so a count of 0
    // means that none did.
    TModalResponderScope responder([&](TModalRequest&) { ++shown; });
    menu->ItemByName("Position")->Click();
  }
  EXPECT_EQ(shown, 0);
  // The first class is the one the engine asks for, the second the one it gets.
  RegisterReplaceableForm(TppCustomPositionDialog::StaticClass(), TSamplePositionDialog::StaticClass());
  RegisterReplaceableForm(TppCustomBandPositionDialog::StaticClass(), TSampleBandPositionDialog::StaticClass());
  // Cancel comes first. The OK round checks the same opening values, 10, 5, 30 and 8, and so also
  // shows that the cancelled round left them alone.
  for (const TModalResult result : {mrCancel, mrOk}) {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSamplePositionDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      EXPECT_EQ(dialog->Component, shape);
      EXPECT_EQ(dialog->Report(), report);
      EXPECT_EQ(dialog->Units, utMillimeters);
      EXPECT_FLOAT_EQ(dialog->Values.Left, 10);
      EXPECT_FLOAT_EQ(dialog->Values.Top, 5);
      EXPECT_FLOAT_EQ(dialog->Values.Width, 30);
      EXPECT_FLOAT_EQ(dialog->Values.Height, 8);
      // This 12 does not survive even OK: ParentWidth below ties the shape to the band, and its
      // left becomes 0.
      dialog->Values.Left = 12;
      dialog->Values.Height = 9;
      dialog->Values.ParentWidth = true;
      dialog->SetModalResult(result);
    });
    menu->ItemByName("Position")->Click();
  }
  EXPECT_EQ(shown, 2);
  EXPECT_FLOAT_EQ(shape->Height(), 9);
  EXPECT_TRUE(shape->ParentWidth());
  EXPECT_FLOAT_EQ(shape->Left(), 0);  // a width tied to the band starts at its left

  band->SetHeight(40);
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSampleBandPositionDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      EXPECT_EQ(dialog->Band, band);
      EXPECT_FLOAT_EQ(dialog->Values.Height, 40);
      dialog->Values.Height = 30;
      dialog->Values.BottomOffset = 2;
      dialog->Values.PrintCount = 3;
      // Apply writes the values at once, and the Cancel that follows does not take them back, so
      // the height stays 30 after the dialog.
      dialog->DoApply();  // applied before the dialog closes
      EXPECT_FLOAT_EQ(band->GetHeight(), 30);
      dialog->SetModalResult(mrCancel);
    });
    band->EditPosition();
  }
  UnregisterReplaceableForm(TppCustomPositionDialog::StaticClass());
  UnregisterReplaceableForm(TppCustomBandPositionDialog::StaticClass());
  EXPECT_EQ(shown, 3);
  EXPECT_FLOAT_EQ(band->GetHeight(), 30);
  EXPECT_EQ(band->mmBottomOffset(), 2000);
  EXPECT_EQ(band->PrintCount(), 3);
}

class TSampleShiftDialog : public TppCustomShiftDialog {
  KOVAR_CLASS(TSampleShiftDialog, TppCustomShiftDialog)
  using TppCustomShiftDialog::TppCustomShiftDialog;
};

TEST_F(DesignTime, TheShiftItemOffersTheBandsStretchablesWithoutLoopsAndOkSetsTheChoice) {
  auto* first = Add<TppMemo>(0, 0, 40, 20);
  auto* second = Add<TppMemo>(0, 30, 40, 20);
  Add<TppShape>(50, 0, 20, 20);  // not a stretchable: never offered
  std::unique_ptr<TppPopupMenu> menu(second->CreatePopupMenu());
  RegisterReplaceableForm(TppCustomShiftDialog::StaticClass(), TSampleShiftDialog::StaticClass());
  int shown = 0;
  std::vector<String> offered;
  for (const TModalResult result : {mrCancel, mrOk}) {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSampleShiftDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      offered.clear();
      for (int i = 0; i < dialog->Candidates.Count(); ++i) offered.push_back(dialog->Candidates.Strings(i));
      // Nothing is chosen yet, so the dialog opens on entry 0, which stands for none. In the OK
      // round that is still so, since the Cancel before it dropped the choice of entry 1.
      EXPECT_EQ(dialog->ItemIndex, 0);
      EXPECT_EQ(dialog->Candidates.Objects(1), first);
      dialog->ItemIndex = 1;
      dialog->SetModalResult(result);
    });
    second->UpdatePopupMenu(menu.get());
    menu->ItemByName("ShiftRelativeTo")->Click();
    EXPECT_EQ(second->ShiftRelativeTo(), result == mrOk ? first : nullptr);
  }
  // The memo itself is not offered, nor the shape. The list is the last round's, as it is cleared
  // each time the dialog opens.
  EXPECT_EQ(offered, (std::vector<String>{ppLoadStr(343), first->GetDescription()}));
  second->UpdatePopupMenu(menu.get());
  EXPECT_TRUE(menu->ItemByName("ShiftRelativeTo")->Checked());
  // While the memo shifts after another object it is not offered to shift with its parent, so the
  // item is disabled.
  EXPECT_FALSE(menu->ItemByName("ShiftWithParent")->Enabled());
  // The first may no longer shift after the second: only the entry for none is offered.
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSampleShiftDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      // The second memo already shifts after the first; offering it here would let the two wait
      // for each other.
      EXPECT_EQ(dialog->Candidates.Count(), 1);
      dialog->SetModalResult(mrOk);
    });
    first->EditShiftRelativeTo();
  }
  UnregisterReplaceableForm(TppCustomShiftDialog::StaticClass());
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(first->ShiftRelativeTo(), nullptr);
}

class TSampleBarCodeDialog : public TppCustomBarCodeDialog {
  KOVAR_CLASS(TSampleBarCodeDialog, TppCustomBarCodeDialog)
  using TppCustomBarCodeDialog::TppCustomBarCodeDialog;
};

// Configure opens the registered barcode dialog on the barcode's settings in the report's
// units; Apply and OK write the dialog's values back, Cancel after no Apply leaves them.
TEST_F(DesignTime, TheBarcodesConfigureItemOpensTheRegisteredDialog) {
  report->SetUnits(utMillimeters);
  auto* barCode = Add<TppBarCode>(0, 0, 100, 40);
  barCode->SetBarCodeType(bcCode39);
  std::unique_ptr<TppPopupMenu> menu(barCode->CreatePopupMenu());
  barCode->UpdatePopupMenu(menu.get());
  int shown = 0;
  {
    TModalResponderScope responder([&](TModalRequest&) { ++shown; });
    menu->ItemByName("Configure")->Click();
  }
  EXPECT_EQ(shown, 0) << "nothing registered";
  RegisterReplaceableForm(TppCustomBarCodeDialog::StaticClass(), TSampleBarCodeDialog::StaticClass());
  const auto answer = [&](TModalResult aResult) {
    // The returned responder runs after answer has ended, so the result is captured by value. The
    // counter belongs to the test and is captured by reference, which makes each opening count.
    return [&shown, aResult, this](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSampleBarCodeDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      EXPECT_EQ(dialog->Report(), report);
      EXPECT_EQ(dialog->Units, utMillimeters);
      // These checks hold in both rounds, because the cancelled one wrote nothing back. The bar
      // width of 0.254 mm is a hundredth of an inch.
      EXPECT_EQ(dialog->BarCodeType, bcCode39);
      EXPECT_FLOAT_EQ(dialog->BarWidth, 0.254f);
      EXPECT_TRUE(dialog->CalcCheckDigit);
      dialog->BarCodeType = bcInt2of5;
      dialog->CalcCheckDigit = false;
      dialog->BearerBars = true;
      dialog->Orientation = orTopToBottom;
      dialog->BarWidth = 0.5f;
      dialog->WideBarRatio = 2.5f;
      dialog->SetModalResult(aResult);
    };
  };
  {
    TModalResponderScope responder(answer(mrCancel));
    menu->ItemByName("Configure")->Click();
  }
  EXPECT_EQ(barCode->BarCodeType(), bcCode39) << "Cancel without Apply";
  {
    TModalResponderScope responder(answer(mrOk));
    menu->ItemByName("Configure")->Click();
  }
  // Apply writes at once; a Cancel after it keeps what was applied.
  {
    // Written apart from answer, whose checks of the opening values would fail now that OK has
    // changed the barcode to bcInt2of5.
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TSampleBarCodeDialog*>(r.Subject);
      ASSERT_NE(dialog, nullptr);
      ++shown;
      dialog->Orientation = orBottomToTop;
      dialog->DoApply();
      EXPECT_EQ(barCode->Orientation(), orBottomToTop);
      // Changed after Apply and then cancelled, so this orientation is dropped and orBottomToTop
      // stays.
      dialog->Orientation = orLeftToRight;
      dialog->SetModalResult(mrCancel);
    });
    barCode->Configure();
  }
  UnregisterReplaceableForm(TppCustomBarCodeDialog::StaticClass());
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(barCode->BarCodeType(), bcInt2of5);
  EXPECT_FALSE(barCode->CalcCheckDigit());
  EXPECT_TRUE(barCode->BearerBars());
  EXPECT_EQ(barCode->Orientation(), orBottomToTop);
  // The 0.5 of the OK round is in millimetres and is stored as 500 thousandths.
  EXPECT_EQ(barCode->mmBarWidth(), 500);
  EXPECT_NEAR(barCode->WideBarRatio(), 2.5f, 0.001f);
}

}  // namespace designtimetest
