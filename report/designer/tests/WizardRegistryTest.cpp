// The wizard registry: slots for the new-report and report wizards, order of the New dialog's
// list, registering twice and unregistering, and the blank report wizard's run.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/Canvas.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/pictures/WizardGlyphs.h"
#include "report/designer/tests/StartupWizards.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/WindowUtils.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Checks the wizard registry by changing it and reading back its order, its two slots and the
// lists built from it. The fixture brings each case to the same start, the report wizard followed
// by the blank report wizard, and its destructor takes out what a case may have added. The wizard
// classes defined here cover a plain wizard, a further report wizard and one whose settings
// handlers throw. The settings case also changes the selected ini storage, which the fixture does
// not restore, so that case puts the old selection back itself.
class TOtherWizard : public TppCustomWizard {
  KOVAR_CLASS(TOtherWizard, TppCustomWizard)
  using OwnerType = TComponent;
  explicit TOtherWizard(TComponent* AOwner) : TppCustomWizard(AOwner) {}
  bool Execute() override { return true; }
};

// Descends from a report wizard, so it is listed where TOtherWizard is not. Its static
// GetDescription supplies the list entry "Other".
class TOtherReportWizard : public TppBlankReportWizard {
  KOVAR_CLASS(TOtherReportWizard, TppBlankReportWizard)
  using OwnerType = TComponent;
  explicit TOtherReportWizard(TComponent* AOwner) : TppBlankReportWizard(AOwner) {}
  static String GetDescription(TClass) { return "Other"; }
};

// Joins the entries with a bar between them and none in front, so one comparison checks texts,
// order and count together.
std::string Texts(TStrings& aList) {
  std::string texts;
  for (int i = 0; i < aList.Count(); ++i) texts += (i ? "|" : "") + aList.Strings(i);
  return texts;
}

class WizardRegistry : public ::testing::Test {
 protected:
  // As a member it is constructed before the fixture's constructor body and destroyed after the
  // destructor body, so it brackets all the registering and unregistering below.
  TStartupWizardsBack wizardsBack;
  WizardRegistry() {
    EnsureGuiApplication();
    // The cases count on the library's report wizards alone.
    UnregisterLabelTemplateWizard();
    RegisterReportWizards();
  }
  ~WizardRegistry() override {
    // Runs for each case, including those that never registered these classes; unregistering an
    // unknown class changes nothing.
    UnregisterWizard(ppWizardClass<TOtherWizard>());
    UnregisterWizard(ppWizardClass<TOtherReportWizard>());
    UnregisterReportWizards();
  }
};

TEST_F(WizardRegistry, TheNewDialogListsTheReportWizardFirstThenTheBlankReportThenTheOthers) {
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  // The second registration must not add a second "Other", and the null class below must add no
  // entry at all.
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  RegisterWizard(ppWizardClass<TOtherWizard>());
  RegisterWizard(nullptr);
  TStringList list;
  list.Add("kept");
  GetRegisteredReportWizards(&list);
  // Entries go behind what the list held; the plain wizard is no report wizard.
  EXPECT_EQ(Texts(list), "kept|Report Wizard|Report|Other");
  // Index 1, because the entry "kept" occupies index 0.
  EXPECT_EQ(ppWizardClassOfEntry(&list, 1), ppWizardClass<TppReportWizard>());
  EXPECT_EQ(GetClass("TOtherWizard"), TOtherWizard::StaticClass()) << "registered by name";

  TStringList none;
  GetRegisteredWizards(&none, TppReport::StaticClass());
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(WizardRegistry, SlotsReplaceTheirClassAndUnregisteringEmptiesThem) {
  const auto order = [] {
    std::string names;
    for (TppWizardClass c : ppRegisteredWizards()) names += (names.empty() ? "" : "|") + c->Class->ClassName();
    return names;
  };
  EXPECT_EQ(order(), "TppReportWizard|TppBlankReportWizard");
  UnregisterWizard(ppWizardClass<TOtherWizard>());  // never registered
  EXPECT_EQ(order(), "TppReportWizard|TppBlankReportWizard");

  // A class already listed is not appended again, but the last class still moves to the front.
  RegisterWizard(ppWizardClass<TOtherWizard>());
  RegisterWizard(ppWizardClass<TOtherReportWizard>());
  // By now the order is report, blank, TOtherWizard, TOtherReportWizard. Setting the slot drops
  // the old report wizard, leaving blank, TOtherWizard, TOtherReportWizard, and then the last of
  // these moves to the front. TOtherWizard itself stays behind the blank one because it was listed
  // already.
  SetReportWizard(ppWizardClass<TOtherWizard>());
  EXPECT_EQ(order(), "TOtherReportWizard|TppBlankReportWizard|TOtherWizard");
  EXPECT_EQ(GetClass("TppReportWizard"), nullptr) << "the replaced class leaves the class registry";

  // Asserted rather than expected, since the next line calls through the returned class.
  ASSERT_EQ(GetNewReportWizard(), ppWizardClass<TppBlankReportWizard>());
  EXPECT_FALSE(GetNewReportWizard()->ShowsDialog());
  UnregisterWizard(ppWizardClass<TppBlankReportWizard>());
  EXPECT_EQ(GetNewReportWizard(), nullptr);
}

// Plays the host: it hands its report back through the reference parameter and notes the data name
// it was asked for. The initial "never" tells a handler that was not called from one called with
// an empty name.
class TReportSupplier : public TObject {
  KOVAR_CLASS(TReportSupplier, TObject)
  TReportSupplier() = default;
  void CreateReport(TObject*, const String& aDataName, TppCustomReport*& aReport) {
    asked = aDataName;
    aReport = report;
  }
  TppCustomReport* report = nullptr;
  String asked = "never";
};

TEST_F(WizardRegistry, TheBlankReportWizardHandsBackTheHostsReportNamedByItsTemplate) {
  TComponent form{nullptr};
  // Created without an owner, so the unique_ptr alone deletes the wizard.
  std::unique_ptr<TppWizard> made(ppWizardClass<TppBlankReportWizard>()->Create(nullptr));
  auto* blank = dynamic_cast<TppBlankReportWizard*>(made.get());
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Caption, "Report");
  EXPECT_FALSE(blank->Execute()) << "no host answers";
  EXPECT_EQ(blank->GetReportText(), "");

  TReportSupplier supplier;
  // The form is the report's owner, and nothing here deletes the report. The form is declared
  // first and so outlives both the supplier and the wizard that point to the report.
  supplier.report = new TppReport(&form);
  supplier.report->Template()->SetSaveTo(stFile);
  supplier.report->Template()->SetFileName("journal.rtm");
  blank->OnCreateReport = TppCreateReportEvent(&supplier, &TReportSupplier::CreateReport);
  EXPECT_TRUE(blank->Execute());
  EXPECT_EQ(supplier.asked, "");
  EXPECT_EQ(blank->GetReport(), supplier.report);
  EXPECT_EQ(blank->GetReportText(), "journal.rtm");
}

TEST_F(WizardRegistry, EveryWizardShowsA32By32PictureOnWhite) {
  // Each of the three pictures differs from the others, so a name never lends another's picture.
  struct Case {
    TppWizardClass wizardClass;
    const char* resource;
  };
  const Case cases[] = {
      {ppWizardClass<TOtherWizard>(), "PPNOWIZARDBITMAP"},
      {ppWizardClass<TppBlankReportWizard>(), "PPBLANKREPORTWIZARD"},
      {ppWizardClass<TppReportWizard>(), "PPREPORTWIZARD"},
  };
  // The whole list is compared, so adding or reordering a glyph name means changing this line, and
  // a new picture should get a row in the table above.
  EXPECT_EQ(ppWizardGlyphNames(), (std::vector<String>{"PPNOWIZARDBITMAP", "PPBLANKREPORTWIZARD", "PPREPORTWIZARD"}));
  std::vector<std::vector<TColor>> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    std::unique_ptr<TBitmap> glyph = c.wizardClass->GetGlyph();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->Width(), 32);
    EXPECT_EQ(glyph->Height(), 32);
    EXPECT_EQ(glyph->Canvas()->Pixel(0, 0), clWhite) << "white is the list's transparent colour";
    // The same picture is fetched by resource name and compared pixel by pixel, which ties each
    // wizard class to its own resource.
    std::unique_ptr<TBitmap> byName = ppLoadBitmap(c.resource);
    ASSERT_NE(byName, nullptr);
    std::vector<TColor> pixels, named;
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x) {
        pixels.push_back(glyph->Canvas()->Pixel(x, y));
        named.push_back(byName->Canvas()->Pixel(x, y));
      }
    EXPECT_EQ(pixels, named);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), clBlack), 20) << "something is drawn";
    // Comparing with all the earlier pictures covers each pair once: 0, 1 and then 2 comparisons
    // for the three rows.
    for (const auto& other : seen) EXPECT_NE(pixels, other);
    seen.push_back(pixels);
  }
}

// A storage of the selected class that counts its live objects.
int gLiveStorages = 0;
// The count goes up in the constructor and down in the destructor, so 0 after a call means that
// each storage made during it was destroyed.
class TCountedStorage : public TppIniFile {
  KOVAR_CLASS(TCountedStorage, TppIniFile)
  explicit TCountedStorage(const String& aName) : TppIniFile(aName) { ++gLiveStorages; }
  ~TCountedStorage() override { --gLiveStorages; }
};

class TFailingSettingsWizard : public TppCustomWizard {
  KOVAR_CLASS(TFailingSettingsWizard, TppCustomWizard)
  using OwnerType = TComponent;
  explicit TFailingSettingsWizard(TComponent* AOwner) : TppCustomWizard(AOwner) {}
  bool Execute() override { return true; }
  void LoadSettings(TppIniStorage* aStorage) override {
    // Proves that the counted class was really handed over; otherwise a count of 0 could simply
    // mean that none had been created.
    EXPECT_TRUE(aStorage->Is<TCountedStorage>());
    throw std::runtime_error("load");
  }
  void SaveSettings(TppIniStorage*) override { throw std::runtime_error("save"); }
};

TEST_F(WizardRegistry, SettingsStorageIsFreedWhenTheWizardsHandlerRaises) {
  // Static, so the address given to the plug-in stays valid beyond this scope. Only the factory
  // differs from the ini file's own entry points.
  static const TppIniStorageClass counted{
      "TCountedStorage", &TppIniFile::StorageType, &TppIniFile::DefaultStorageName,
      [](const String& aName) -> std::unique_ptr<TppIniStorage> { return std::make_unique<TCountedStorage>(aName); }};
  const TppIniStorageClass* selected = TppIniStoragePlugIn::GetPlugInClass();
  const String selectedName = TppIniStoragePlugIn::GetStorageName();
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-wizard-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  TppIniStoragePlugIn::SetPlugInClass(&counted);
  TppIniStoragePlugIn::SetStorageName((folder / "wizard.ini").string());

  TFailingSettingsWizard wizard(nullptr);
  // The exception has to reach the caller, and the storage has to be gone by then. EXPECT rather
  // than ASSERT lets the case go on to the restoring lines below.
  EXPECT_THROW(wizard.LoadFromIniStorage(), std::runtime_error);
  EXPECT_EQ(gLiveStorages, 0);
  EXPECT_THROW(wizard.SaveToIniStorage(), std::runtime_error);
  EXPECT_EQ(gLiveStorages, 0);

  // The selection is shared by the whole program, so later users would otherwise keep getting
  // counted storages in a deleted folder.
  TppIniStoragePlugIn::SetPlugInClass(selected);
  TppIniStoragePlugIn::SetStorageName(selectedName);
  std::filesystem::remove_all(folder);
}

}  // namespace
