// The design library's start-up on its own: this program names none of the library's classes
// and is built file by file, so the palette entry, the pictures, the Configure dialog and the
// wizard must be registered by InitializeCrossTabDesignLibrary and taken back by the matching
// last Finalize, which leaves layouts holding a crosstab to the crosstab library.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Bitmap.h"
#include "platform/runtime/StringList.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/design/CrossTabDesignStartup.h"
#include "report/designer/wizards/Wizard.h"
#include "report/engine/ComponentRegistry.h"
#include "report/foundation/Forms.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The tests start and finish the libraries themselves.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsOnPalette(const char* name) { return GetComponentRegList()->IndexOf(name) >= 0; }

bool IsStreamClass(const char* name) { return GetClass(name) != nullptr; }

bool IsPicture(const char* name) {
  const Byte* data = nullptr;
  size_t size = 0;
  return FindGraphicResource(name, data, size);
}

bool IsConfigureForm(const char* name) {
  TClass form = GetReplaceableFormClass(TppCustomCrossTabDesignerForm::StaticClass());
  return form && form->ClassName() == name;
}

// How often the New dialog would list a report wizard.
int TimesListed(const char* name) {
  TStringList list;
  GetRegisteredWizards(&list, TppCustomReportWizard::StaticClass());
  int count = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Strings(i) == name) ++count;
  return count;
}

bool IsReportWizard(const char* name) { return TimesListed(name) > 0; }

TEST(CrossTabDesignStartupOnly, PutsTheCrossTabInTheDesignerOnce) {
  const StartupRegistration registrations[] = {
      {IsOnPalette, "TppCrossTab", true},
      {IsStreamClass, "TppCrossTab", true},
      {IsConfigureForm, "TppCrossTabDesignerForm", true},
      {IsReportWizard, "CrossTab Wizard", true},
      {IsPicture, "TPPCROSSTAB", false},
      {IsPicture, "PPCROSSTABTIPS", false},
      {IsPicture, "PPDISPLAYFORMAT", false},
      {IsPicture, "PPSORTASC", false},
      {IsPicture, "PPSORTDESC", false},
  };
  ExpectStartupRegistersOnce(InitializeCrossTabDesignLibrary, FinalizeCrossTabDesignLibrary, registrations);
}

TEST(CrossTabDesignStartupOnly, ItsReportWizardIsListedOnceFromStartUpToTheLastShutdown) {
  EXPECT_EQ(TimesListed("CrossTab Wizard"), 0);
  InitializeCrossTabDesignLibrary();
  InitializeCrossTabDesignLibrary();
  EXPECT_EQ(TimesListed("CrossTab Wizard"), 1);
  FinalizeCrossTabDesignLibrary();
  EXPECT_EQ(TimesListed("CrossTab Wizard"), 1) << "not the last shutdown";
  FinalizeCrossTabDesignLibrary();
  EXPECT_EQ(TimesListed("CrossTab Wizard"), 0);
}

// A program that prints and designs crosstabs starts both libraries; whichever it finishes first,
// the palette entry goes with the design library and the class for layouts with the crosstab's.
TEST(CrossTabDesignStartupOnly, LayoutsReadCrossTabsUntilTheCrossTabLibrarysLastShutdown) {
  struct Order {
    const char* name;
    void (*first)();
    void (*second)();
    bool paletteAfterFirst;
  } const orders[] = {
      {"design library finished first", FinalizeCrossTabDesignLibrary, FinalizeCrossTabLibrary, false},
      {"crosstab library finished first", FinalizeCrossTabLibrary, FinalizeCrossTabDesignLibrary, true},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    InitializeCrossTabLibrary();
    InitializeCrossTabDesignLibrary();
    ASSERT_TRUE(IsOnPalette("TppCrossTab"));
    order.first();
    EXPECT_TRUE(IsStreamClass("TppCrossTab"));
    EXPECT_EQ(IsOnPalette("TppCrossTab"), order.paletteAfterFirst);
    order.second();
    EXPECT_FALSE(IsStreamClass("TppCrossTab"));
    EXPECT_FALSE(IsOnPalette("TppCrossTab"));
  }
}

}  // namespace
