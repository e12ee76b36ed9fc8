// Handlers at work: a component's event runs its handler with the event's parameters and the
// var ones come back to the sender by type; renaming, freeing and a new event name follow the
// component; uncompiled and failing handlers; many runs leave no temporaries behind.
#include <gtest/gtest.h>

#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/CodeModuleFixture.h"

namespace {

// A cell source in the manner of the crosstab: it sends its events with one value parameter
// and var parameters of several types, and sees what comes back.
struct CellValues {
  Integer Row = 3;
  Integer Shade = 0;
  Double Ratio = 1.5;
  // Four implied decimals: 10000 units are 1, so adding 1 in the script adds 10000 here.
  Int64 AmountUnits = 12500;  // 1.25 as currency
  Byte Bold = 0;
  String Caption = "Total";
  Variant Cell;
};

class TCellSource : public TppCommunicator {
  KOVAR_CLASS(TCellSource, TppCommunicator)
  using OwnerType = TComponent;

  explicit TCellSource(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {}

  // The last two flags are const and var. Row has neither and is passed by value, the other six
  // are var parameters. Send and the RTTI class both build their list here, so the declared header
  // and the parameters that are sent cannot drift apart. The caller owns the new list.
  static std::unique_ptr<TraParamList> NewParams() {
    auto params = std::make_unique<TraParamList>();
    params->AddParam("Row", daInteger, nullptr, String(), false, false);
    params->AddParam("Shade", daInteger, nullptr, String(), false, true);
    params->AddParam("Ratio", daDouble, nullptr, String(), false, true);
    params->AddParam("Amount", daCurrency, nullptr, String(), false, true);
    params->AddParam("Bold", daBoolean, nullptr, String(), false, true);
    params->AddParam("Caption", daString, nullptr, String(), false, true);
    params->AddParam("Cell", daVariant, nullptr, String(), false, true);
    return params;
  }

  void Send(Integer aEventID, CellValues& v) {
    std::unique_ptr<TraParamList> params = NewParams();
    // The addresses have to follow the order of NewParams, and each field has to have the storage
    // type of its parameter, because the list only sees untyped pointers. A parameter added there
    // needs an entry here, or the loop reads past the array. Changes made by a handler land
    // directly in v. The list dies when Send returns, so a handler must not hold on to it.
    void* storage[] = {&v.Row, &v.Shade, &v.Ratio, &v.AmountUnits, &v.Bold, &v.Caption, &v.Cell};
    for (int i = 0; i < params->Count(); ++i) params->SetParamValue(i, storage[i]);
    SendEventNotify(this, aEventID, params.get());
  }
};

// Two events of the crosstab's range with the same parameters.
class TraTCellSourceRTTI : public TraTppCommunicatorRTTI {
  KOVAR_CLASS(TraTCellSourceRTTI, TraTppCommunicatorRTTI)

  TraTCellSourceRTTI() = default;

  TClass RefClass() const override { return TCellSource::StaticClass(); }
  // Adds to the inherited events instead of replacing them. A name listed here also needs its
  // answers in GetPropRec, which supplies the event ID, and in GetParams, which supplies the
  // parameters for the header.
  void GetEventList(TClass aClass, TraPropList* list) const override {
    inherited::GetEventList(aClass, list);
    list->AddProp("OnFormatCell");
    list->AddProp("OnGetCaptionText");
  }
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override {
    if (SameText(name, "OnFormatCell")) EventToRec("OnFormatCell", ppEvent::CrossTabFormatCell, true, rec);
    else if (SameText(name, "OnGetCaptionText")) EventToRec("OnGetCaptionText", ppEvent::CrossTabGetCaptionText, true, rec);
    else return inherited::GetPropRec(aClass, name, rec);
    return true;
  }
  std::unique_ptr<TraParamList> GetParams(const String& name) const override {
    if (SameText(name, "OnFormatCell") || SameText(name, "OnGetCaptionText")) return TCellSource::NewParams();
    return inherited::GetParams(name);
  }
};

class EventDelivery : public CodeModuleFixture {
 protected:
  EventDelivery() {
    // The fixture is constructed anew for each test, but the registry is shared by the whole
    // process. The static initialiser runs once, so the class is registered a single time.
    static const bool described = [] {
      TraRTTIClassRegistry::RegisterRTTI(raRTTIClassOf<TraTCellSourceRTTI>());
      return true;
    }();
    (void)described;
    label->SetCaption("Caption");
  }

  // Leaves the handler uncompiled, so a test has to call Compile before the event can run it.
  // Usable once per test: a second CreateEventHandler for the same component and event returns
  // null, which would be dereferenced here.
  TraEventHandler* LabelHandler(const String& aBody) {
    TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
    handler->SetBodyText(aBody);
    return handler;
  }
  void Compile() { module->CompileAll(true); }
};

TEST_F(EventDelivery, AHandlerAssigningTextMakesTheLabelPrintTheNewText) {
  TraEventHandler* handler = LabelHandler("  Text := Text + ' and more';");
  Compile();
  EXPECT_EQ(label->GetText(), "Caption and more");
  // The parameters belong to the sender of the event, so the handler has to drop its pointer once
  // the run is over.
  EXPECT_EQ(handler->EventParams(), nullptr);
}

TEST_F(EventDelivery, AnUncompiledHandlerDoesNothing) {
  TraEventHandler* handler = LabelHandler("  Text := 'changed';");
  ASSERT_FALSE(handler->Compiled());
  // Reading the text neither compiles the handler nor fails; the caption passes through unchanged.
  EXPECT_EQ(label->GetText(), "Caption");
}

TEST_F(EventDelivery, ARaisingHandlerNamesItselfAndLetsGoOfTheParameters) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  // An endless loop stopped by the run budget.
  handler->SetBodyText("  while True do Text := Text + '.';");
  Compile();
  TraRunBudget::Set(1000);
  try {
    label->GetText();
    ADD_FAILURE() << "ran";
  } catch (const ECodeError& e) {
    // The sender sees an error that names the handler's program, here the component name followed
    // by the event name, and not the budget as the cause.
    EXPECT_EQ(e.Message(), "Could not run program: Label1OnGetText");
  }
  TraRunBudget::Set(-1);
  // The failing run has to let go of the parameters as well, since the sender's list is gone once
  // the exception has left GetText.
  EXPECT_EQ(handler->EventParams(), nullptr);
}

TEST_F(EventDelivery, RenamingTheLabelRenamesItsHandlerWhichGoesOnAnswering) {
  TraEventHandler* handler = LabelHandler("  Text := 'renamed';");
  // Taken before the renaming, to show that only the declaration line is rewritten and the text
  // after it stays as it was.
  const String body = handler->GetTextAfterHeader();
  label->SetUserName("Label2");
  EXPECT_EQ(handler->ComponentName(), "Label2");
  EXPECT_EQ(handler->ProgramName(), "Label2OnGetText");
  EXPECT_EQ(handler->GetSource(), "procedure Label2OnGetText(var Text: String);\r\n" + body);
  Compile();
  EXPECT_EQ(label->GetText(), "renamed");
}

// The crosstab's road: var parameters of every kind come back to the sender; the value
// parameter does not, even when the script assigns it.
TEST_F(EventDelivery, VarParametersOfACrosstabEventComeBackToTheSenderByType) {
  auto* cells = new TCellSource(form.get());
  cells->SetUserName("Cells1");
  TraEventHandler* handler = module->CreateEventHandler(cells, "OnFormatCell");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->EventID(), ppEvent::CrossTabFormatCell);
  EXPECT_EQ(handler->GetSignature(),
            "procedure Cells1OnFormatCell(Row: Integer; var Shade: Integer; var Ratio: Double; var Amount: Currency; "
            "var Bold: Boolean; var Caption: String; var Cell: Variant);\r\n");
  handler->SetBodyText(
      "  Shade := Row * 2;\r\n  Ratio := Ratio / 4;\r\n  Amount := Amount + 1;\r\n  Bold := not Bold;\r\n"
      "  Caption := Caption + ' of ' + Caption;\r\n  Cell := Row;\r\n  Row := 99;");
  Compile();
  ASSERT_TRUE(handler->Compiled());
  CellValues v;
  cells->Send(ppEvent::CrossTabFormatCell, v);
  // Row keeps 3 although the script ends with Row := 99, because a value parameter is not written
  // back. Cell was assigned before that and so holds 3 as well. Ratio is 1.5 / 4 = 0.375, which a
  // Double holds exactly, so it can be compared for equality; Amount goes from 12500 to 22500
  // units.
  EXPECT_EQ(v.Row, 3);
  EXPECT_EQ(v.Shade, 6);
  EXPECT_EQ(v.Ratio, 0.375);
  EXPECT_EQ(v.AmountUnits, 22500);
  EXPECT_EQ(v.Bold, 1);
  EXPECT_EQ(v.Caption, "Total of Total");
  EXPECT_EQ(v.Cell.AsInteger(), 3);
  EXPECT_EQ(handler->EventParams(), nullptr);
}

TEST_F(EventDelivery, ANewEventNameMovesTheSubscription) {
  auto* cells = new TCellSource(form.get());
  cells->SetUserName("Cells1");
  TraEventHandler* handler = module->CreateEventHandler(cells, "OnFormatCell");
  handler->SetBodyText("  Shade := Shade + 1;");
  Compile();
  // Both events have the same parameters, so the body still fits the new header. The program has
  // to be compiled again before it can answer under its new event.
  handler->SetEventName("OnGetCaptionText");
  EXPECT_EQ(handler->EventID(), ppEvent::CrossTabGetCaptionText);
  Compile();
  CellValues v;
  cells->Send(ppEvent::CrossTabFormatCell, v);
  // The old event no longer reaches the handler. The new one then raises Shade to exactly 1, so
  // the handler is also not subscribed twice.
  EXPECT_EQ(v.Shade, 0);
  cells->Send(ppEvent::CrossTabGetCaptionText, v);
  EXPECT_EQ(v.Shade, 1);
}

TEST_F(EventDelivery, AThousandRunsWithAGlobalVariableLeaveNoTemporariesBehind) {
  TraProgram* globals = AddVarSection(module, "  Count: Integer;");
  LabelHandler("  Count := Count + 1;\r\n  Text := Text + '.';");
  Compile();
  // One run before counting, so that values created by the first run and kept afterwards are part
  // of the starting count. It is also why Count ends at 1001. The text gets one dot each time,
  // because the handler starts from the caption and not from the previous result.
  ASSERT_EQ(label->GetText(), "Caption.");
  const Int64 before = TraValue::LiveCount();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(label->GetText(), "Caption.");
  EXPECT_EQ(TraValue::LiveCount(), before);
  auto* count = dynamic_cast<TraIntegerValue*>(globals->GetVariable(0)->Value());
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Value(), 1001);
}

// A header edited to another type than the event's: the sender's storage is still read and
// written as what it is, converting as an assignment would; what does not convert stays.
TEST_F(EventDelivery, AHeaderOfAnotherTypeConvertsAndNeverReinterpretsTheSendersText) {
  label->SetCaption("41");
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  struct Case {
    const char* type;
    const char* assignment;
    const char* printed;
  };
  // As a Variant, '41' + '1' is joined to "411" and written back as text. As an Integer the
  // parameter does not convert to the sender's String, so the label still prints 41; the header's
  // type must not decide how the sender's storage is read or written.
  for (const Case& c : {Case{"Variant", "Text := Text + '1'", "411"}, Case{"Integer", "Text := Text + 1", "41"}}) {
    handler->SetSource("procedure Label1OnGetText(var Text: " + String(c.type) + ");\r\nbegin\r\n  " + c.assignment +
                       ";\r\nend;\r\n");
    Compile();
    // The differing header is no compile error, so the mismatch is met only when the event is
    // delivered.
    ASSERT_TRUE(handler->Compiled()) << c.type;
    EXPECT_EQ(label->GetText(), c.printed) << c.type;
  }
}

}  // namespace
