/*
 * Puts the crosstab's classes, enumerations, script descriptions and renderers into the shared
 * registries and takes them out again. Both public functions go through one start count, which is
 * handed the register or unregister routine to run. The two routines loop over the same class and
 * enumeration tables, so an entry added to a table is handled in both directions. The script
 * descriptions, the renderers and TppCrossTab itself are written out by hand in each routine, so a
 * line added to one needs its partner in the other.
 */
#include "report/crosstab/CrossTabStartup.h"

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/StartupCount.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabRtti.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/crosstab/Total.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ResourceManager.h"

namespace {

// constinit has the count ready before dynamic initialisation, so a call from another file's
// static initialiser finds it usable.
constinit TStartupCount gStarts;

// Both loops stop at the closing nullptr, so a new class goes before it. The array is local to the
// function, so the StaticClass calls wait for the first use.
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
  // A function, so that the type information is fetched only when registration asks for it.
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
  // For layouts only: the designer's palette entry is the design library's.
  RegisterClass(TppCrossTab::StaticClass());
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
}

void UnRegisterCrossTab() {
  // Renderers leave first, the last registered before the first, and then the classes.
  ppUnRegisterCrossTabRenderer(TppCTRendererRepeatCaptions::StaticClass());
  ppUnRegisterCrossTabRenderer(TppCrossTabRenderer::StaticClass());
  UnRegisterClass(TppCrossTab::StaticClass());
  for (TClass const* cls = StreamedClasses(); *cls; ++cls) UnRegisterClass(*cls);
  for (const EnumType& type : kEnumTypes) ppUnregisterEnumType(type.name);
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppCrossTabRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppElementRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppDimensionRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppValueDefRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppTotalRTTI>());
}

}  // namespace

void InitializeCrossTabLibrary() { gStarts.Start(RegisterCrossTab); }

void FinalizeCrossTabLibrary() { gStarts.Stop(UnRegisterCrossTab); }
