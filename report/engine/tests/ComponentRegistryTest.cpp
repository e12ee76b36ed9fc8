// Component registration: the list entry per class, its notices, the class registry behind it,
// and the refusals outside the registration unit's lifetime.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Exceptions.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Calc.h"
#include "report/engine/Shape.h"
#include "report/engine/TemplateDialogs.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/EngineTestKit.h"

namespace componentregistrytest {

// The list is keyed by class name, with the entry as the object beside the string. Returns null
// for an unlisted class. The class itself must not be null, since its name is read first.
TppRegComponent* EntryOf(TClass cls) {
  TppRegList* list = GetComponentRegList();
  const int index = list->IndexOf(cls->ClassName());
  return index < 0 ? nullptr : static_cast<TppRegComponent*>(list->Objects(index));
}

TEST(ComponentRegistry, RegisteringTwiceReplacesTheEntryAndNotifiesTwice) {
  TClass cls = TSampleLabel::StaticClass();
  // Makes sure the class is unlisted, so that the first registration below counts as a new one and
  // sends a single notice.
  UnRegisterReportComponent(cls);
  int notices = 0;
  TppRegListSubscriber subscriber([&](TppRegListSubscriber*) { ++notices; });
  // The subscriber is a local that refers to `notices`. It is removed again below, before the last
  // unregistering could add to the count and before it goes out of scope.
  GetComponentRegList()->AddSubscriber(&subscriber);
  RegisterReportComponent(cls, "Standard Components", 3, nullptr, "Sample", 0);
  EXPECT_EQ(notices, 1);
  RegisterReportComponent(cls, "Data Components", 9, nullptr, "Other sample", 0);
  // Registering over an existing entry sends two notices where a new entry sends one: 1 + 2 = 3.
  EXPECT_EQ(notices, 3);
  GetComponentRegList()->RemoveSubscriber(&subscriber);
  int entries = 0;
  // Each comparison adds 0 or 1, so the sum is the number of entries under this name. A second
  // registration that only appended would give 2.
  for (int i = 0; i < GetComponentRegList()->Count(); ++i) entries += GetComponentRegList()->Strings(i) == "TSampleLabel";
  EXPECT_EQ(entries, 1);
  TppRegComponent* entry = EntryOf(cls);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ToolbarName, "Data Components");
  EXPECT_EQ(entry->ToolbarPosition, 9);
  EXPECT_EQ(entry->Hint, "Other sample");
  // Registering for the report also enters the class in the class registry, so it can be found by
  // name. Unregistering takes it out of both.
  EXPECT_EQ(GetClass("TSampleLabel"), cls);
  UnRegisterReportComponent(cls);
  EXPECT_EQ(EntryOf(cls), nullptr);
  EXPECT_EQ(GetClass("TSampleLabel"), nullptr);
  RegisterClass(cls);  // as the other tests expect it
}

TEST(ComponentRegistry, UnregisteringAnUnlistedClassOnlyLeavesTheClassRegistry) {
  TClass cls = TSampleBand::StaticClass();
  // Puts the class in the class registry alone, without an entry in the component list.
  RegisterClass(cls);
  const int count = GetComponentRegList()->Count();
  UnRegisterReportComponent(cls);
  EXPECT_EQ(GetClass("TSampleBand"), nullptr);
  EXPECT_EQ(GetComponentRegList()->Count(), count);
  // A null class has to be accepted quietly; an exception here would fail the test.
  UnRegisterReportComponent(nullptr);
  // Both registries are shared by the tests of the program, so the class is put back.
  RegisterClass(cls);
}

TEST(ComponentRegistry, TheStandardComponentsAreOnTheirToolbars) {
  RegisterStandardReportComponents();
  // An ASSERT, because the next lines dereference the entry.
  ASSERT_NE(EntryOf(TppShape::StaticClass()), nullptr);
  EXPECT_EQ(EntryOf(TppShape::StaticClass())->ToolbarName, "Standard Components");
  EXPECT_EQ(EntryOf(TppShape::StaticClass())->ToolbarPosition, 6);
  for (const char* name : {"TppImage", "TppShape", "TppLine", "TppDBImage", "TppGroup", "TppCalc"})
    EXPECT_NE(GetClass(name), nullptr) << name;
  EXPECT_EQ(EntryOf(TppCalc::StaticClass()), nullptr);  // read from old layouts, offered nowhere
  // The same call also registers the two template dialogs for their custom base classes.
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateDialog::StaticClass()), TppTemplateDialog::StaticClass());
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateErrorDialog::StaticClass()),
            TppTemplateErrorDialog::StaticClass());

  // One call takes back all that the checks above found: the list entries, the classes and the
  // dialogs. The list is filled again at the end for the tests that follow.
  UnregisterStandardReportComponents();
  EXPECT_EQ(EntryOf(TppShape::StaticClass()), nullptr);
  EXPECT_EQ(GetClass("TppCalc"), nullptr);
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateDialog::StaticClass()), nullptr);
  EXPECT_EQ(GetReplaceableFormClass(TppCustomTemplateErrorDialog::StaticClass()), nullptr);
  RegisterStandardReportComponents();
}

TEST(ComponentRegistry, BarcodesCarryTheirHintTexts) {
  RegisterStandardReportComponents();
  const struct {
    const char* cls;
    const char* toolbar;
    Integer position;
  } kBarCodes[] = {{"TppBarCode", "Standard Components", 8}, {"TppDBBarCode", "Data Components", 5}};
  for (const auto& expected : kBarCodes) {
    TppRegComponent* entry = EntryOf(GetClass(expected.cls));
    ASSERT_NE(entry, nullptr) << expected.cls;
    EXPECT_EQ(entry->ToolbarName, expected.toolbar);
    EXPECT_EQ(entry->ToolbarPosition, expected.position);
    // Dropping the first three letters leaves the hint: "TppDBBarCode" gives "DBBarCode".
    EXPECT_EQ(entry->Hint, String(expected.cls).substr(3));
    // A HintId of 0 means that the hint is held as plain text. The components in the next test do
    // the opposite, with an empty text and a message number.
    EXPECT_EQ(entry->HintId, 0);
  }
  UnregisterStandardReportComponents();
  EXPECT_EQ(GetClass("TppBarCode"), nullptr);
  RegisterStandardReportComponents();
}

// The toolbar hints are message numbers, so a language module translates them.
TEST(ComponentRegistry, ToolbarHintsAreMessagesALanguageModuleTranslates) {
  RegisterStandardReportComponents();
  const struct {
    const char* cls;
    const char* hint;
  } kHints[] = {{"TppLabel", "Label"},       {"TppMemo", "Memo"},           {"TppRichText", "RichText"},
                {"TppSystemVariable", "System Variable"}, {"TppVariable", "Variable"},
                {"TppImage", "Image"},       {"TppShape", "Shape"},         {"TppLine", "Line"},
                {"TppDBText", "DBText"},     {"TppDBMemo", "DBMemo"},       {"TppDBRichText", "DBRichText"},
                {"TppDBCalc", "DBCalc"},     {"TppDBImage", "DBImage"},     {"TppRegion", "Region"},
                {"TppSubReport", "SubReport"}};
  TppRegComponent* shape = nullptr;
  for (const auto& expected : kHints) {
    TppRegComponent* entry = EntryOf(GetClass(expected.cls));
    ASSERT_NE(entry, nullptr) << expected.cls;
    // The text stays empty and the number is set, so the hint is looked up when it is needed and
    // can follow the language.
    EXPECT_EQ(entry->Hint, "") << expected.cls;
    EXPECT_NE(entry->HintId, 0) << expected.cls;
    EXPECT_EQ(ppLoadStr(entry->HintId), expected.hint) << expected.cls;
    // Keeps the shape's entry, since its message number is needed to write the language module
    // below.
    if (SameText(expected.cls, "TppShape")) shape = entry;
  }
  ASSERT_NE(shape, nullptr);

  TFixtureFolder languages("hintlanguages");
  // The module translates one message only. Its key is 43000 plus the hint's number, so a HintId
  // of 12 would be written as "43012=Form".
  WriteFixtureFile(languages.File("rwPrint.deu"),
                   "KOVAR LANGUAGE MODULE 1\r\n" + std::to_string(43000 + shape->HintId) + "=Form\r\n");
  TppResourceManager& manager = ppGetResourceManager();
  // The resource manager is shared, so its folders are remembered and put back after the two texts
  // are read.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({languages.File("")});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  // Both texts are copied while German is active. The expectations come after the default language
  // is restored, so a failing one cannot leave the manager in German.
  const String translated = ppLoadStr(shape->HintId);
  // The module has no line for this message, so the built-in text must come back instead of an
  // empty one.
  const String untranslated = ppLoadStr(EntryOf(GetClass("TppLine"))->HintId);
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  EXPECT_EQ(translated, "Form");
  EXPECT_EQ(untranslated, "Line");
}

TEST(ComponentRegistry, OutsideTheUnitsLifetimeRegistrationIsRefused) {
  ShutdownComponentRegistration();
  try {
    RegisterReportComponent(TppShape::StaticClass(), "Standard Components", 6, nullptr, "Shape", 0);
    // Reached only when the call did not throw, which is the failure looked for. An exception of
    // another type passes the catch and fails the test too.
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
  // Registration has to be started again before the standard components can be registered. Other
  // tests in the program need them as well.
  StartComponentRegistration();
  RegisterStandardReportComponents();
  EXPECT_NE(EntryOf(TppShape::StaticClass()), nullptr);
}

}  // namespace componentregistrytest
