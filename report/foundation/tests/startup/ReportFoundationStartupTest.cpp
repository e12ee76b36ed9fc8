// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeReportFoundationLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/foundation/Device.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportFoundationStartup.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

enum Kind {
  kClass,
  kDevice,
  kEnum,
  kResource
};

struct Registration {
  Kind kind;
  const char* name;
  bool undone;  // whether the last Finalize takes it back
};

bool Found(Kind kind, const String& name) {
  switch (kind) {
    case kClass: return GetClass(name) != nullptr;
    case kDevice: return ppGetDeviceClass(name) != nullptr;
    case kResource: return FindResourceText(name) != nullptr;
    case kEnum: return ppIsEnumTypeName(name);
  }
  return false;
}

TEST(ReportFoundationStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const Registration registrations[] = {
    {kDevice, "ArchiveFile", true},
    {kClass, "TppCustomArchiveReader", true},
    {kClass, "TppBackgroundPrintSettings", true},
    {kClass, "TraTppCommunicatorRTTI", false},
    {kClass, "TppDrawBarCode", true},
    {kClass, "TppDrawText", true},
    {kClass, "TppDrawVariable", true},
    {kClass, "TppDrawVar", true},
    {kClass, "TppDrawCalc", true},
    {kClass, "TppDrawShape", true},
    {kClass, "TppDrawLine", true},
    {kClass, "TraTppDrawTextRTTI", false},
    {kClass, "TppDrawImage", true},
    {kClass, "TppDrawRichText", true},
    {kClass, "TppUpDown", false},
    {kResource, "TppForm", false},
    {kClass, "TppTreeNode", true},
    {kClass, "TppOutlineNode", true},
    {kClass, "TppOutlineDrawCommand", true},
    {kClass, "TppOutlineSettings", true},
    {kClass, "TppOutlineReportSettings", true},
    {kClass, "TraTppTreeNodeRTTI", false},
    {kClass, "TppPage", true},
    {kClass, "TppPageRequest", true},
    {kClass, "TraTppDrawCommandRTTI", false},
    {kClass, "TraTppPageRTTI", false},
    {kClass, "TppPreviewFormSettings", true},
    {kEnum, "TppZoomSettingType", true},
    {kEnum, "TWindowState", true},
    {kDevice, "Printer", true},
    {kClass, "TraTppPrinterSetupRTTI", false},
    {kClass, "TppProducer", true},
    {kClass, "TppPrinterSetup", true},
    {kClass, "TraTppProducerRTTI", false},
    {kClass, "TraTppRelativeRTTI", false},
    {kDevice, "ReportTextFile", true},
    {kClass, "TppRichEdit", false},
    {kClass, "TRichEdit", false},
    {kDevice, "Screen", true},
    {kDevice, "TextFile", true},
    {kClass, "TppTextSearchSettings", true},
  };
  for (const Registration& r : registrations) EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " before the start-up";
  InitializeReportFoundationLibrary();
  InitializeReportFoundationLibrary();
  for (const Registration& r : registrations) EXPECT_TRUE(Found(r.kind, r.name)) << r.name;
  FinalizeReportFoundationLibrary();
  for (const Registration& r : registrations)
    EXPECT_TRUE(Found(r.kind, r.name)) << r.name << " after the first of two Finalize calls";
  FinalizeReportFoundationLibrary();
  for (const Registration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(Found(r.kind, r.name)) << r.name << " after the last Finalize";
  }
}

}  // namespace
