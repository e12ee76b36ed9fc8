// Event handlers as stored programs: the declaration line built from the event's parameters,
// the default source, following a new component name, unknown events, and creating one
// handler per component and event.
#include <gtest/gtest.h>

#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"
#include "report/script/tests/CodeModuleFixture.h"

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class EventHandlerTest : public CodeModuleFixture {};

TEST_F(EventHandlerTest, ALabelsGetTextHandlerDeclaresItsVarTextAndAssignsItByDefault) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->CodeModule(), module);
  EXPECT_EQ(module->IndexOfEventHandler(handler), 0);
  EXPECT_EQ(handler->ProgramName(), "Label1OnGetText");
  EXPECT_EQ(handler->ComponentName(), "Label1");
  EXPECT_EQ(handler->EventID(), ppEvent::ComponentGetText);
  EXPECT_EQ(handler->GetComponent(), label);
  EXPECT_EQ(handler->GetSignature(), "procedure Label1OnGetText(var Text: String);\r\n");
  // Because the event has a var parameter, the default body opens an assignment to it. The right
  // side is left empty, and an expression has to be filled in before this source compiles.
  EXPECT_EQ(handler->GetSource(),
            "procedure Label1OnGetText(var Text: String);\r\nbegin\r\n\r\n  Text := \r\n\r\nend;\r\n");
  // One handler per component and event; the name is matched exactly.
  EXPECT_EQ(module->CreateEventHandler(label, "OnGetText"), nullptr);
  EXPECT_EQ(module->FindEventHandler(label, "OnGetText"), handler);
  EXPECT_EQ(module->FindEventHandler(label, "ongettext"), nullptr);
}

TEST_F(EventHandlerTest, FindingSkipsListEntriesThatAreNoHandlers) {
  AddProgram(module, 0, "Loose", "procedure Loose;\r\nbegin\r\nend;");
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  // The count covers each entry of the module's list, the plain program included, so an index
  // below it does not guarantee an event handler.
  EXPECT_EQ(module->GetEventHandlerCount(), 2);
  EXPECT_EQ(module->FindEventHandler(label, "OnGetText"), handler);
}

TEST_F(EventHandlerTest, AnEventWithoutParametersHasABareHeaderAndAnEmptyBody) {
  detail->SetUserName("Detail");
  TraEventHandler* handler = module->CreateEventHandler(detail, "BeforePrint");
  ASSERT_NE(handler, nullptr);
  // Without parameters the header has no parentheses, and without a var parameter there is no
  // assignment to start.
  EXPECT_EQ(handler->GetSource(), "procedure DetailBeforePrint;\r\nbegin\r\n\r\nend;\r\n");
}

TEST_F(EventHandlerTest, DeclarationsFollowTheParameterKinds) {
  // Belongs to no module and no component: BuildSignature needs only the program name and the
  // parameter list.
  auto* handler = new TraEventHandler();
  handler->SetProgramName("Calc1OnCalc");
  struct Param {
    const char* name;
    TraDataType type;
    TClass cls;
    const char* typeName;
    bool isConst;
    bool isVar;
  };
  struct Case {
    std::vector<Param> params;
    String expected;
  };
  // A parameter named Result turns the procedure into a function and supplies its return type
  // instead of appearing in the list. Sender has both flags set, and const wins over var. A class
  // parameter takes its type name from the class, an enum from the given text.
  const Case cases[] = {
      {{{"Value", daVariant, nullptr, "", false, true}, {"Result", daString, nullptr, "", false, false}},
       "function Calc1OnCalc(var Value: Variant):String;"},
      {{{"Result", daBoolean, nullptr, "", false, false}}, "function Calc1OnCalc:Boolean;"},
      {{{"Sender", daClass, TComponent::StaticClass(), "", true, true},
        {"Kind", daEnum, nullptr, "TppBandType", false, false},
        {"Count", daInteger, nullptr, "", false, false}},
       "procedure Calc1OnCalc(const Sender: TComponent; Kind: TppBandType; Count: Integer);"},
      {{}, "procedure Calc1OnCalc;"},
  };
  for (const Case& c : cases) {
    TraParamList list;
    for (const Param& p : c.params) list.AddParam(p.name, p.type, p.cls, p.typeName, p.isConst, p.isVar);
    // BuildSignature returns the bare declaration; the line break at the end appears only in
    // GetSignature.
    EXPECT_EQ(handler->BuildSignature(list), c.expected);
  }
  // No module took the handler over, so the test has to free it.
  delete handler;
}

TEST_F(EventHandlerTest, ANewComponentNameRenamesTheHandlerAndRewritesOnlyItsHeader) {
  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  handler->SetBodyText("  Text := 'Hello';");
  const String body = handler->GetTextAfterHeader();
  label->SetUserName("Label2");
  // The handler also follows its component's new name by itself, so this call may repeat a name it
  // already has. That must leave the source as it is.
  handler->SetComponentName("Label2");
  EXPECT_EQ(handler->ProgramName(), "Label2OnGetText");
  EXPECT_EQ(handler->GetSource(), "procedure Label2OnGetText(var Text: String);\r\n" + body);
  EXPECT_EQ(handler->GetComponent(), label);
  // The rewritten header and the kept body have to form a valid program together.
  handler->CompileSource();
  EXPECT_TRUE(handler->Compiled()) << SyntaxErrorText(*handler);
}

TEST_F(EventHandlerTest, AnUnknownEventIsRefusedAndLeavesNothingBehind) {
  try {
    module->CreateEventHandler(label, "OnNothing");
    ADD_FAILURE() << "created";
  } catch (const EDozudoDeduzuvError& e) {
    EXPECT_EQ(e.Message(), "TraEventHandler.SetEventName: No RTTI for event OnNothing exists.");
  }
  // The exception comes while the handler is being set up, so the half-made one must not stay in
  // the module's list.
  EXPECT_EQ(module->GetEventHandlerCount(), 0);
  EXPECT_TRUE(module->IsEmpty());

  TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
  // Having RTTI is not enough: Caption is known for the label, but as a property. An existing
  // handler refuses such a name just as a new one does.
  EXPECT_THROW(handler->SetEventName("Caption"), EDozudoDeduzuvError);  // a property, no event
}

TEST_F(EventHandlerTest, AFreedComponentFreesItsHandlerWhichLeavesTheModule) {
  // The returned pointer is not kept, because deleting the label frees this handler.
  module->CreateEventHandler(label, "OnGetText");
  auto* other = new TppLabel(form.get());
  other->SetUserName("Label2");
  other->SetBand(detail);
  TraEventHandler* kept = module->CreateEventHandler(other, "OnGetText");
  delete label;
  // The fixture still holds this pointer, and it must not refer to the deleted label.
  label = nullptr;
  ASSERT_EQ(module->GetEventHandlerCount(), 1);
  // Only the handler of the freed label leaves; the other one moves up to index 0.
  EXPECT_EQ(module->GetEventHandler(0), kept);
  delete other;
  EXPECT_TRUE(module->IsEmpty());
}
