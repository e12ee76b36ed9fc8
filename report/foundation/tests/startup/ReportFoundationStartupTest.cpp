// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeReportFoundationLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/foundation/Device.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportFoundationStartup.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
// Empty like its partner, since a finalize made around the run would disturb the balance of starts
// and finishes that the test checks.
void FinalizeTestedLibraries() {}

namespace {

// The four checks share one shape, a name in and found or not out, so that any of them can stand
// in a row of the table below.
bool IsClass(const char* name) { return GetClass(name) != nullptr; }
// Devices are looked up by their own names, such as "Printer", and not through the class registry.
bool IsDevice(const char* name) { return ppGetDeviceClass(name) != nullptr; }
bool IsEnum(const char* name) { return ppIsEnumTypeName(name); }
// A form counts as present when its resource text can be found by name.
bool IsResource(const char* name) { return FindResourceText(name) != nullptr; }

TEST(ReportFoundationStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  // Each row pairs a check with the name it looks up. The names are plain strings, so a missing
  // registration shows as a failed check and not as a link error. A name added to the library's
  // start-up is covered here only once it has a row.
  const StartupRegistration registrations[] = {
    {IsDevice, "ArchiveFile", true},
    {IsClass, "TppCustomArchiveReader", true},
    {IsClass, "TppBackgroundPrintSettings", true},
    {IsClass, "TraTppCommunicatorRTTI", false},
    {IsClass, "TppDrawBarCode", true},
    {IsClass, "TppDrawText", true},
    {IsClass, "TppDrawVariable", true},
    {IsClass, "TppDrawVar", true},
    {IsClass, "TppDrawCalc", true},
    {IsClass, "TppDrawShape", true},
    {IsClass, "TppDrawLine", true},
    {IsClass, "TraTppDrawTextRTTI", false},
    {IsClass, "TppDrawImage", true},
    {IsClass, "TppDrawRichText", true},
    {IsClass, "TppUpDown", false},
    {IsResource, "TppForm", false},
    {IsClass, "TppTreeNode", true},
    {IsClass, "TppOutlineNode", true},
    {IsClass, "TppOutlineDrawCommand", true},
    {IsClass, "TppOutlineSettings", true},
    {IsClass, "TppOutlineReportSettings", true},
    {IsClass, "TraTppTreeNodeRTTI", false},
    {IsClass, "TppPage", true},
    {IsClass, "TppPageRequest", true},
    {IsClass, "TraTppDrawCommandRTTI", false},
    {IsClass, "TraTppPageRTTI", false},
    {IsClass, "TppPreviewFormSettings", true},
    {IsEnum, "TppZoomSettingType", true},
    {IsEnum, "TWindowState", true},
    {IsDevice, "Printer", true},
    {IsClass, "TraTppPrinterSetupRTTI", false},
    {IsClass, "TppProducer", true},
    {IsClass, "TppPrinterSetup", true},
    {IsClass, "TraTppProducerRTTI", false},
    {IsClass, "TraTppRelativeRTTI", false},
    {IsDevice, "ReportTextFile", true},
    {IsClass, "TppRichEdit", false},
    {IsClass, "TRichEdit", false},
    {IsDevice, "Screen", true},
    {IsDevice, "TextFile", true},
    {IsClass, "TppTextSearchSettings", true},
  };
  // Start and finish are handed over as functions and not called here, because the helper has to
  // look at the registrations between the calls.
  ExpectStartupRegistersOnce(InitializeReportFoundationLibrary, FinalizeReportFoundationLibrary, registrations);
}

}  // namespace
