// A root's published fields: the reader stores each component it reads in its owner's field of
// the component's name, checks that the class fits, and the owner clears the field when the
// component leaves it.
#include <gtest/gtest.h>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

class TFieldForm : public TTestForm {
  KOVAR_CLASS(TFieldForm, TTestForm)
  using TTestForm::TTestForm;
  TTestComponent* Button = nullptr;
  TTestComponent* Missing = nullptr;
  TComponent* Anything = nullptr;  // any component fits
  static void Publish(TPublisher<TFieldForm>& p) {
    p.Field("Button", &TFieldForm::Button);
    p.Field("Missing", &TFieldForm::Missing);
    p.Field("Anything", &TFieldForm::Anything);
  }
};

// Inherits its parent's fields and adds one.
class TMoreFieldsForm : public TFieldForm {
  KOVAR_CLASS(TMoreFieldsForm, TFieldForm)
  using TFieldForm::TFieldForm;
  TTestComponent* Extra = nullptr;
  static void Publish(TPublisher<TMoreFieldsForm>& p) { p.Field("Extra", &TMoreFieldsForm::Extra); }
};

class PublishedFields : public LeakCheckedTest {};

const char* const kLayout =
    "object F: TMoreFieldsForm\n"
    "  object Button: TTestComponent\n"
    "    Caption = 'OK'\n"
    "    object Inner: TTestComponent\n"
    "    end\n"
    "  end\n"
    "  object anything: TTestComponent\n"
    "  end\n"
    "  object Extra: TTestComponent\n"
    "  end\n"
    "  object Unpublished: TTestComponent\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(PublishedFields, AreFoundByNameOwnAndInherited) {
  std::vector<String> names;
  for (const TPublishedField* f : GetFieldList(TMoreFieldsForm::StaticClass())) names.push_back(f->Name);
  EXPECT_EQ(names, (std::vector<String>{"Button", "Missing", "Anything", "Extra"}));
  const TPublishedField* button = FindPublishedField(TMoreFieldsForm::StaticClass(), "BUTTON");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->FieldClass, TTestComponent::StaticClass());
  EXPECT_EQ(button->Owner, TFieldForm::StaticClass());
  EXPECT_EQ(FindPublishedField(TFieldForm::StaticClass(), "Extra"), nullptr);
  EXPECT_EQ(FindPublishedField(TTestForm::StaticClass(), "Button"), nullptr);
}

TEST_F(PublishedFields, AStreamBindsEveryFieldThatHasAComponent) {
  TMoreFieldsForm form(nullptr);
  ComponentFromText(kLayout, &form);
  EXPECT_EQ(form.Button, form.FindComponent("Button"));
  ASSERT_NE(form.Button, nullptr);
  EXPECT_EQ(form.Button->FCaption, "OK");
  EXPECT_EQ(form.Anything, form.FindComponent("Anything"));  // names are case-insensitive
  EXPECT_EQ(form.Extra, form.FindComponent("Extra"));
  EXPECT_NE(form.Extra, nullptr);
  EXPECT_EQ(form.Missing, nullptr);
}

TEST_F(PublishedFields, AComponentWhoseClassDoesNotFitItsFieldIsRefused) {
  const String layout =
      "object F: TFieldForm\n"
      "  object Anything: TTestComponent\n"
      "  end\n"
      "  object Button: TTestForm\n"
      "  end\n"
      "end\n";
  TFieldForm form(nullptr);
  try {
    ComponentFromText(layout, &form);
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(" at offset")),
              "Class TTestForm of Button does not fit TTestComponent");
  }
  // What the read created is gone, and no field holds it.
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_EQ(form.Button, nullptr);
  EXPECT_EQ(form.Anything, nullptr);

  // With the error hook handling it, the component is read but its field stays empty.
  std::vector<String> messages;
  ComponentFromText(layout, &form, [&](TReader& r) {
    r.OnError = [&](TReader&, const String& message, bool& handled) {
      messages.push_back(message);
      handled = true;
    };
  });
  EXPECT_EQ(messages, (std::vector<String>{"Class TTestForm of Button does not fit TTestComponent"}));
  EXPECT_NE(form.FindComponent("Button"), nullptr);
  EXPECT_EQ(form.Button, nullptr);
  EXPECT_EQ(form.Anything, form.FindComponent("Anything"));
}

TEST_F(PublishedFields, AFieldIsClearedWhenItsComponentLeavesTheOwner) {
  TMoreFieldsForm form(nullptr);
  ComponentFromText(kLayout, &form);
  delete form.Button;
  EXPECT_EQ(form.Button, nullptr);
  EXPECT_NE(form.Extra, nullptr);

  TTestForm other(nullptr);
  other.InsertComponent(form.Extra);
  EXPECT_EQ(form.Extra, nullptr);

  form.DestroyComponents();
  EXPECT_EQ(form.Anything, nullptr);

  // A failed read frees the components it bound, and their fields with them.
  EXPECT_THROW(ComponentFromText("object F: TFieldForm\n  object Button: TTestComponent\n  end\n"
                                 "  object Later: TNoSuchClass\n  end\nend\n",
                                 &form),
               EClassNotFound);
  EXPECT_EQ(form.Button, nullptr);
  EXPECT_EQ(form.ComponentCount(), 0);
}
