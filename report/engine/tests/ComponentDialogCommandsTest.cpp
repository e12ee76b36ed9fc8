// The components' dialog commands through the registry, each with a form of the test's own:
// the display format of DB texts, DB calcs, calcs and variables, a DB calc's calculations, a DB
// text's reset group and a memo's lines. Each checks what the component puts in and what OK
// takes back; Cancel changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Calc.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBText.h"
#include "report/engine/Memo.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Forms.h"

namespace {

// The four sample dialogs add nothing to their bases. The fixture registers each one for its base
// class, and the cast in Command then shows that the command opened the registered class.
class TSampleFormatDialog : public TppCustomFormatDialog {
  KOVAR_CLASS(TSampleFormatDialog, TppCustomFormatDialog)
  using TppCustomFormatDialog::TppCustomFormatDialog;
};
class TSampleDBTextDialog : public TppCustomDBTextDialog {
  KOVAR_CLASS(TSampleDBTextDialog, TppCustomDBTextDialog)
  using TppCustomDBTextDialog::TppCustomDBTextDialog;
};
class TSampleDBCalcDialog : public TppCustomDBCalcDialog {
  KOVAR_CLASS(TSampleDBCalcDialog, TppCustomDBCalcDialog)
  using TppCustomDBCalcDialog::TppCustomDBCalcDialog;
};
class TSampleMemoDialog : public TppCustomMemoDialog {
  KOVAR_CLASS(TSampleMemoDialog, TppCustomMemoDialog)
  using TppCustomMemoDialog::TppCustomMemoDialog;
};

// A designer stand-in that offers formats of its own when asked.
class TFormatOffering : public TCustomControl {
  KOVAR_CLASS(TFormatOffering, TCustomControl)
  using OwnerType = TComponent;

 public:
  explicit TFormatOffering(TComponent* AOwner) : TCustomControl(AOwner) {}
  void WndProc(TMessage& Message) override {
    // LParam is read as a list only when both the marker in WParam and the message number match.
    // With any other message it may hold something else, and the cast would give a bad pointer.
    if (Message.WParam == ppDesignerMessageParam && Message.Msg == ppDesignerMsg::DisplayFormats)
      reinterpret_cast<TStrings*>(Message.LParam)->Add(String("12%") + '\x01' + "0%");
    // The message goes on to the base class in either case, so ordinary window handling still
    // works.
    TCustomControl::WndProc(Message);
  }
};

// Copies the list into a vector so that one EXPECT_EQ compares the length, the texts and their
// order.
std::vector<String> ListTexts(TStrings* aList) {
  std::vector<String> texts;
  for (int i = 0; i < aList->Count(); ++i) texts.push_back(aList->Strings(i));
  return texts;
}

// The expected formats come from ppGetDisplayFormats itself. The tests therefore check that a
// component picks the list of the right type, not what the list contains.
std::vector<String> FormatsOf(TppDataType aType) {
  TStringList list;
  ppGetDisplayFormats(aType, list);
  return ListTexts(&list);
}

class ComponentDialogCommands : public GroupPagesFixture {
 protected:
  ComponentDialogCommands() {
    EnsureGuiApplication();
    UseRows({"AX", "BY"});
    AddDetail();
    groupA = AddGroup("A");
    groupB = AddGroup("B");
    // The custom base class is the key and the sample class is what gets created for it. Command
    // relies on these pairs, since it casts the dialog shown to the sample class.
    RegisterReplaceableForm(TppCustomFormatDialog::StaticClass(), TSampleFormatDialog::StaticClass());
    RegisterReplaceableForm(TppCustomDBTextDialog::StaticClass(), TSampleDBTextDialog::StaticClass());
    RegisterReplaceableForm(TppCustomDBCalcDialog::StaticClass(), TSampleDBCalcDialog::StaticClass());
    RegisterReplaceableForm(TppCustomMemoDialog::StaticClass(), TSampleMemoDialog::StaticClass());
  }
  // The registrations are made through free functions and not held by the fixture, so they are
  // taken back here under the same base classes. Otherwise later tests in the program would still
  // get the sample dialogs.
  ~ComponentDialogCommands() override {
    for (TClass dialog : {TppCustomFormatDialog::StaticClass(), TppCustomDBTextDialog::StaticClass(),
                          TppCustomDBCalcDialog::StaticClass(), TppCustomMemoDialog::StaticClass()})
      UnregisterReplaceableForm(dialog);
  }

  template <class C>
  C* Add() {
    // The form is passed as the owner and frees the component, so tests keep plain pointers and
    // delete nothing.
    auto* component = new C(&form);
    component->SetBand(detail);
    return component;
  }

  // Clicks the component's menu item twice, cancelled and then with OK; `act` runs in the
  // dialog of class D each time, before the dialog closes.
  template <class D>
  void Command(TppComponent* aComponent, const String& aItem, const std::function<void(D&, bool)>& act) {
    // The caller owns the menu that the component creates. It has to outlive both clicks, because
    // the item found in it is used in the loop.
    std::unique_ptr<TppPopupMenu> menu(aComponent->CreatePopupMenu());
    aComponent->UpdatePopupMenu(menu.get());
    TMenuItem* item = menu->ItemByName(aItem);
    // A failed ASSERT leaves only Command, not the test that called it, so the caller's later
    // expectations still run.
    ASSERT_NE(item, nullptr) << aItem;
    int shown = 0;
    // Cancel comes first on purpose. If a cancelled edit reached the component, the second dialog
    // would open with it and the checks in `act` on the starting values would fail.
    for (const bool ok : {false, true}) {
      // The responder lasts for one round and answers the dialog that Click opens. It can capture
      // locals by reference because it runs inside that call.
      TModalResponderScope responder([&](TModalRequest& r) {
        auto* dialog = dynamic_cast<D*>(r.Subject);
        // With a dialog of another class this leaves the lambda before the count goes up, so the
        // check on `shown` fails as well.
        ASSERT_NE(dialog, nullptr);
        ++shown;
        EXPECT_EQ(dialog->Report(), report);
        act(*dialog, ok);
        // The result is set after `act`, so the edits are already in the dialog when it closes.
        dialog->SetModalResult(ok ? mrOk : mrCancel);
      });
      item->Click();
    }
    EXPECT_EQ(shown, 2) << "the dialog appeared each time";
  }

  TppGroup *groupA = nullptr, *groupB = nullptr;
};

}  // namespace

// Each component offers the formats of its own data type (none for a field of no known type)
// and takes the format chosen.
TEST_F(ComponentDialogCommands, DisplayFormatOffersTheTypesFormatsAndTakesTheEditedOne) {
  auto* text = Add<TppDBText>();
  text->SetDataPipeline(rows);
  text->SetDataField("F0");
  auto* unbound = Add<TppDBText>();
  auto* count = Add<TppDBCalc>();
  count->SetDBCalcType(dcCount);
  auto* date = Add<TppCalc>();
  date->SetCalcType(ctDate);
  auto* variable = Add<TppVariable>();
  variable->SetDataType(dtDouble);
  // The type column is what each component should report by itself: a count gives an integer
  // whatever its field, and a DB text without a pipeline counts as a string.
  const struct {
    const char* name;
    TppCustomText* component;
    TppDataType type;
  } cases[] = {
      {"DB text on an untyped field", text, dtNotKnown}, {"DB text without pipeline", unbound, dtString},
      {"DB calc counting", count, dtInteger}, {"calc of the date", date, dtDate},
      {"variable", variable, dtDouble},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a known format that differs from the one the dialog sets, so the final
    // check cannot pass by accident.
    c.component->SetDisplayFormat("old");
    // The bool is ignored because both rounds expect the same. Seeing "old" again in the OK round
    // proves that the cancelled "#,0.00" was dropped.
    Command<TSampleFormatDialog>(c.component, "DisplayFormat", [&](TSampleFormatDialog& d, bool) {
      EXPECT_EQ(d.GetDisplayFormat(), "old");
      EXPECT_EQ(ListTexts(d.GetDisplayFormats()), FormatsOf(c.type));
      d.SetDisplayFormat("#,0.00");
    });
    EXPECT_EQ(c.component->GetDisplayFormat(), "#,0.00");
  }
}

TEST_F(ComponentDialogCommands, TheDesignersFormatsComeBeforeTheTypesOwn) {
  auto* variable = Add<TppVariable>();
  variable->SetDataType(dtDouble);
  auto designer = std::make_unique<TFormatOffering>(nullptr);
  // The report gets a plain pointer while the unique_ptr keeps ownership. The pointer is cleared
  // at the end of the test, before the designer is destroyed, because the report outlives it.
  report->SetReportDesigner(designer.get());
  Command<TSampleFormatDialog>(variable, "DisplayFormat", [](TSampleFormatDialog& d, bool) {
    // The whole list is compared, so the designer's single entry is all the dialog holds here; no
    // dtDouble formats follow it.
    EXPECT_EQ(ListTexts(d.GetDisplayFormats()), (std::vector<String>{String("12%") + '\x01' + "0%"}));
  });
  report->SetReportDesigner(nullptr);
}

// The groups by description and the reset group's place go in; OK's place comes back, one
// outside the groups meaning none.
TEST_F(ComponentDialogCommands, CalculationsAndResetGroupTakeTheTypeAndTheGroupsPlace) {
  const std::vector<String> groups{groupA->GetDescription(), groupB->GetDescription()};
  auto* calc = Add<TppDBCalc>();
  // groupB is second in the list, so the dialog must open with place 1.
  calc->SetResetGroup(groupB);
  Command<TSampleDBCalcDialog>(calc, "Calculations", [&](TSampleDBCalcDialog& d, bool) {
    EXPECT_EQ(ListTexts(d.GetGroups()), groups);
    EXPECT_EQ(d.ResetGroupIndex, 1);
    // A new DB calc sums by default. This runs in both rounds, so the average chosen in the
    // cancelled round must not have stuck.
    EXPECT_EQ(d.CalcType, static_cast<Integer>(dcSum));
    d.CalcType = dcAverage;
    d.ResetGroupIndex = 0;
  });
  EXPECT_EQ(calc->DBCalcType(), dcAverage);
  EXPECT_EQ(calc->ResetGroup(), groupA);

  auto* text = Add<TppDBText>();
  // With two groups the valid places are 0 and 1. Place 1 gives groupB, while -1 and 2 lie just
  // outside on either side and both give no group.
  for (const auto& [index, expected] : {std::pair<Integer, TppGroup*>{1, groupB}, {-1, nullptr}, {2, nullptr}}) {
    // A lambda could not capture a structured binding directly before C++20, so `index` is copied
    // into a capture of its own.
    Command<TSampleDBTextDialog>(text, "ResetGroup", [&, index = index](TSampleDBTextDialog& d, bool ok) {
      EXPECT_EQ(ListTexts(d.GetGroups()), groups);
      if (!ok) {
        // The first case starts without a group and expects -1. The later ones start from groupB
        // and expect 1.
        EXPECT_EQ(d.ResetGroupIndex, text->ResetGroup() == groupB ? 1 : -1);
      }
      d.ResetGroupIndex = index;
    });
    EXPECT_EQ(text->ResetGroup(), expected) << index;
    // Puts groupB back after a case that cleared it. The next case then has a group to lose, and a
    // command that did nothing would be noticed.
    if (!expected) text->SetResetGroup(groupB);
  }
}

TEST_F(ComponentDialogCommands, LinesGoInWithTheMemosFontAndComeBackOnOk) {
  auto* memo = Add<TppMemo>();
  memo->Font()->SetName("Courier New");
  memo->Font()->SetSize(14);
  memo->GetLines()->Add("first");
  Command<TSampleMemoDialog>(memo, "Lines", [](TSampleMemoDialog& d, bool ok) {
    // Both rounds must see only "first". The line added before Cancel therefore went into the
    // dialog's own list and not into the memo's.
    EXPECT_EQ(ListTexts(d.GetLines()), (std::vector<String>{"first"}));
    EXPECT_EQ(d.Font()->Name(), "Courier New");
    EXPECT_EQ(d.Font()->Size(), 14);
    d.GetLines()->Add(ok ? "taken" : "dropped");
  });
  // Only the line of the OK round arrives, after the one already there.
  EXPECT_EQ(ListTexts(memo->GetLines()), (std::vector<String>{"first", "taken"}));
}
