// Component registration: the list entry per class, its notices, the class registry behind it,
// and the refusals outside the registration unit's lifetime.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Exceptions.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Calc.h"
#include "report/engine/Shape.h"
#include "report/engine/TemplateDialogs.h"
#include "report/engine/tests/EngineTestKit.h"

namespace componentregistrytest {

TppRegComponent* EntryOf(TClass cls) {
  TppRegList* list = GetComponentRegList();
  const int index = list->IndexOf(cls->ClassName());
  return index < 0 ? nullptr : static_cast<TppRegComponent*>(list->Objects(index));
}

TEST(ComponentRegistry, RegisteringTwiceReplacesTheEntryAndNotifiesTwice) {
  TClass cls = TSampleLabel::StaticClass();
  UnRegisterReportComponent(cls);
  int notices = 0;
  TppRegListSubscriber subscriber([&](TppRegListSubscriber*) { ++notices; });
  GetComponentRegList()->AddSubscriber(&subscriber);
  RegisterReportComponent(cls, "Standard Components", 3, nullptr, "Sample", 0);
  EXPECT_EQ(notices, 1);
  RegisterReportComponent(cls, "Data Components", 9, nullptr, "Other sample", 0);
  EXPECT_EQ(notices, 3);
  GetComponentRegList()->RemoveSubscriber(&subscriber);
  int entries = 0;
  for (int i = 0; i < GetComponentRegList()->Count(); ++i) entries += GetComponentRegList()->Strings(i) == "TSampleLabel";
  EXPECT_EQ(entries, 1);
  TppRegComponent* entry = EntryOf(cls);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ToolbarName, "Data Components");
  EXPECT_EQ(entry->ToolbarPosition, 9);
  EXPECT_EQ(entry->Hint, "Other sample");
  EXPECT_EQ(GetClass("TSampleLabel"), cls);
  UnRegisterReportComponent(cls);
  EXPECT_EQ(EntryOf(cls), nullptr);
  EXPECT_EQ(GetClass("TSampleLabel"), nullptr);
  RegisterClass(cls);  // as the other tests expect it
}

TEST(ComponentRegistry, UnregisteringAnUnlistedClassOnlyLeavesTheClassRegistry) {
  TClass cls = TSampleBand::StaticClass();
  RegisterClass(cls);
  const int count = GetComponentRegList()->Count();
  UnRegisterReportComponent(cls);
  EXPECT_EQ(GetClass("TSampleBand"), nullptr);
  EXPECT_EQ(GetComponentRegList()->Count(), count);
  UnRegisterReportComponent(nullptr);
  RegisterClass(cls);
}

TEST(ComponentRegistry, TheStandardComponentsAreOnTheirToolbars) {
  RegisterStandardReportComponents();
  ASSERT_NE(EntryOf(TppShape::StaticClass()), nullptr);
  EXPECT_EQ(EntryOf(TppShape::StaticClass())->ToolbarName, "Standard Components");
  EXPECT_EQ(EntryOf(TppShape::StaticClass())->ToolbarPosition, 6);
  for (const char* name : {"TppImage", "TppShape", "TppLine", "TppDBImage", "TppGroup", "TppCalc"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  EXPECT_EQ(EntryOf(TppCalc::StaticClass()), nullptr);  // read from old layouts, offered nowhere
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateDialog::StaticClass()), TppTemplateDialog::StaticClass());
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateErrorDialog::StaticClass()),
            TppTemplateErrorDialog::StaticClass());

  UnRegisterStandardReportComponents();
  EXPECT_EQ(EntryOf(TppShape::StaticClass()), nullptr);
  EXPECT_EQ(GetClass("TppCalc"), nullptr);
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateDialog::StaticClass()), nullptr);
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateErrorDialog::StaticClass()), nullptr);
  RegisterStandardReportComponents();
}

TEST(ComponentRegistry, OutsideTheUnitsLifetimeRegistrationIsRefused) {
  ShutdownComponentRegistration();
  try {
    RegisterReportComponent(TppShape::StaticClass(), "Standard Components", 6, nullptr, "Shape", 0);
    ADD_FAILURE() << "registered";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "Unable to register component classes.");
  }
  try {
    UnRegisterReportComponent(TppShape::StaticClass());
    ADD_FAILURE() << "unregistered";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "Unable to unregister component classes.");
  }
  StartComponentRegistration();
  RegisterStandardReportComponents();
  EXPECT_NE(EntryOf(TppShape::StaticClass()), nullptr);
}

}  // namespace componentregistrytest
