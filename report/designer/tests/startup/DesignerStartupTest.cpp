// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeDesignerLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "report/designer/DesignerStartup.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

enum Kind {
  kClass,
  kPicture
};

struct Registration {
  Kind kind;
  const char* name;
  bool undone;  // whether the last Finalize takes it back
};

bool Found(Kind kind, const String& name) {
  switch (kind) {
    case kClass: return GetClass(name) != nullptr;
    case kPicture: {
      const Byte* data = nullptr;
      size_t size = 0;
      return FindGraphicResource(name, data, size);
    }
  }
  return false;
}

TEST(DesignerStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kClass, "TppAboutDialog", true},
    {kClass, "TppBandPositionDialog", true},
    {kClass, "TppBarCodeDialog", true},
    {kClass, "TppDBCalcDialog", true},
    {kClass, "TppDBTextDialog", true},
    {kClass, "TppDataDialog", true},
    {kClass, "TppDrillDownDialog", true},
    {kClass, "TppFormatDialog", true},
    {kClass, "TppGridDialog", true},
    {kClass, "TppGroupDialog", true},
    {kClass, "TppMailMergeDialog", true},
    {kClass, "TppMemoDialog", true},
    {kClass, "TppPositionDialog", true},
    {kClass, "TppPrintToFileSetupDialog", true},
    {kClass, "TppShiftDialog", true},
    // The resource table has no removal: the class pictures stay.
    {kPicture, "PPBAND", false},
    {kPicture, "TPPLABEL", false},
    {kPicture, "TPPLABELMASK", false},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializeDesignerLibrary();
  InitializeDesignerLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizeDesignerLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizeDesignerLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
