#include "report/crosstab/CrossTabStartup.h"

#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabDesignerForm.h"
#include "report/crosstab/design/CrossTabGlyphs.h"
#include "report/crosstab/CrossTabRtti.h"
#include "report/crosstab/design/CrossTabWizard.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/crosstab/Total.h"
#include "report/engine/ComponentRegistry.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ResourceManager.h"

namespace {

// "TPPCROSSTAB": a PNG file, 16 x 16 pixels, 8-bit RGB: dark grey (#404040) lines on the
// edges and at 5 and 10 pixels each way, light blue (#C0D8F0) heading cells along the top and
// the left, white cells elsewhere.
const Byte kCrossTabGlyph[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
    0x36, 0x00, 0x00, 0x00, 0x26, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x70, 0x20, 0x11, 0x30,
    0x00, 0xf1, 0x81, 0x1b, 0x1f, 0xe0, 0x88, 0x20, 0x77, 0x90, 0x6a, 0xa0, 0xd4, 0xd3, 0xff, 0x91,
    0x00, 0x26, 0x77, 0x90, 0x6a, 0x18, 0xf5, 0x34, 0x21, 0x00, 0x00, 0xd1, 0x84, 0xdd, 0xd0, 0xf4,
    0xc0, 0xc6, 0x79, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

std::mutex& StartupMutex() {
  static std::mutex mutex;
  return mutex;
}

int& StartupCount() {
  static int count = 0;
  return count;
}

TClass const* StreamedClasses() {
  static const TClass classes[] = {TppColumnDef::StaticClass(),       TppRowDef::StaticClass(),
                                   TppValueDef::StaticClass(),        TppGrandTotal::StaticClass(),
                                   TppSubTotal::StaticClass(),        TppTotalDef::StaticClass(),
                                   TppTotalCaptionDef::StaticClass(), TppValueCaptionDef::StaticClass(),
                                   nullptr};
  return classes;
}

// Scripts and the designer name these types. (The pagination type is named once: a second
// registration of a name replaces the first, so naming it twice would change nothing.)
struct EnumType {
  const char* name;
  const TTypeInfo* (*info)();
};
const EnumType kEnumTypes[] = {
    {"TppCrossTabPaginationType", [] { return TypeInfo<TppCrossTabPaginationType>(); }},
    {"TppCrossTabChildType", [] { return TypeInfo<TppCrossTabChildType>(); }},
    {"TppTotalType", [] { return TypeInfo<TppTotalType>(); }},
    {"TppNullOrderType", [] { return TypeInfo<TppNullOrderType>(); }},
};

void RegisterCrossTab() {
  for (TClass const* cls = StreamedClasses(); *cls; ++cls) RegisterClass(*cls);
  RegisterReportComponent(TppCrossTab::StaticClass(), "Advanced Components", 2, nullptr, String(), 695);
  for (const EnumType& type : kEnumTypes) ppRegisterEnumType(type.name, type.info());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCrossTabRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppElementRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDimensionRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppValueDefRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppTotalRTTI>());
  ppRegisterCrossTabRenderer(
      {TppCrossTabRenderer::StaticClass(), ppDefaultCrossTabStyle, ppLoadStr(490), &TppCrossTabRenderer::Make});
  ppRegisterCrossTabRenderer({TppCTRendererRepeatCaptions::StaticClass(), "RepeatedCaptions", ppLoadStr(1139),
                              &TppCTRendererRepeatCaptions::Make});
  // The picture stays registered for good: it is read-only data of the program.
  RegisterGraphicResource("TPPCROSSTAB", kCrossTabGlyph, sizeof kCrossTabGlyph);
  RegisterCrossTabDesignGlyphs();
  RegisterCrossTabDesignerForm();
  RegisterWizard(ppWizardClass<TppCrossTabWizard>());
}

void UnRegisterCrossTab() {
  UnregisterWizard(ppWizardClass<TppCrossTabWizard>());
  UnregisterCrossTabDesignerForm();
  ppUnRegisterCrossTabRenderer(TppCTRendererRepeatCaptions::StaticClass());
  ppUnRegisterCrossTabRenderer(TppCrossTabRenderer::StaticClass());
  UnRegisterReportComponent(TppCrossTab::StaticClass());
  for (TClass const* cls = StreamedClasses(); *cls; ++cls) UnRegisterClass(*cls);
  for (const EnumType& type : kEnumTypes) ppUnregisterEnumType(type.name);
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppCrossTabRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppElementRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppDimensionRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppValueDefRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppTotalRTTI>());
}

}  // namespace

void InitializeCrossTabLibrary() {
  std::lock_guard lock(StartupMutex());
  if (StartupCount()++ == 0) RegisterCrossTab();
}

void FinalizeCrossTabLibrary() {
  std::lock_guard lock(StartupMutex());
  if (StartupCount() == 0) return;
  if (--StartupCount() == 0) UnRegisterCrossTab();
}
