/*
 * Keeps the list of report component classes and registers the standard ones, for streaming and
 * for the toolbars. Calls to register or unregister a class go through two hooks held in one
 * shared unit, and they throw while no hook is installed. StartComponentRegistration therefore has
 * to run first, and UnregisterStandardReportComponents before ShutdownComponentRegistration. The
 * shared unit also owns the list, which is created when first asked for, and its lock covers the
 * hooks and the list.
 */
#include "report/engine/ComponentRegistry.h"

#include <memory>
#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Exceptions.h"
#include "report/engine/BandRtti.h"
#include "report/engine/BarCode.h"
#include "report/engine/Calc.h"
#include "report/engine/CheckBox.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/ReportRtti.h"
#include "report/engine/RichText.h"
#include "report/engine/Shape.h"
#include "report/engine/SubReport.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/TemplateDialogs.h"
#include "report/engine/TemplateRtti.h"
#include "report/engine/Variable.h"

namespace {

// The mutex is recursive because RegisterReportComponent holds it while its hook calls
// GetComponentRegList, which locks it again. With a plain mutex that second lock would be an
// error.
struct RegistrationUnit {
  std::recursive_mutex mutex;
  TppRegisterComponentHook registerHook;
  TppUnRegisterComponentHook unregisterHook;
  std::unique_ptr<TppRegList> list;
};

// The unit is built at the first call, so it does not depend on the order in which static objects
// of different source files are set up.
RegistrationUnit& Unit() {
  static RegistrationUnit unit;
  return unit;
}

// The entry is deleted before its row is removed, since the row holds the pointer to it. Removing
// a row moves later ones up, so an index found earlier must not be used again.
void FreeEntry(TppRegList& list, int index) {
  delete list.Objects(index);
  list.Delete(index);
}

void RegisterHook(TClass aClass, const String& aToolbarName, Integer aToolbarPosition, void* aResourceInstance,
                  const String& aHint, Integer aHintId) {
  TppRegList* list = GetComponentRegList();
  const String name = aClass->ClassName();
  // A name already listed is replaced, not doubled: the old entry is freed and the class
  // unregistered before both are added afresh. Registering a class twice leaves one row, with the
  // toolbar details of the second call.
  if (const int index = list->IndexOf(name); index >= 0) {
    FreeEntry(*list, index);
    UnRegisterClass(aClass);
  }
  auto entry = std::make_unique<TppRegComponent>();
  entry->ComponentClass = aClass;
  entry->ToolbarName = aToolbarName;
  entry->ToolbarPosition = aToolbarPosition;
  entry->ResourceInstance = aResourceInstance;
  entry->Hint = aHint;
  entry->HintId = aHintId;
  RegisterClass(aClass);
  // The list takes over the raw pointer. From here FreeEntry or the shutdown deletes the entry.
  list->AddObject(name, entry.release());
}

void UnRegisterHook(TClass aClass) {
  if (!aClass) return;
  UnRegisterClass(aClass);
  // Reads the list directly and not through GetComponentRegList, which would create one just to
  // find nothing in it.
  TppRegList* list = Unit().list.get();
  if (!list) return;
  if (const int index = list->IndexOf(aClass->ClassName()); index >= 0) FreeEntry(*list, index);
}

struct StandardComponent {
  // A function instead of the class itself, so StaticClass is called during registration and not
  // while this table is being set up.
  TClass (*cls)();
  const char* toolbar;
  Integer position;
  Integer hintId;  // message number of the toolbar hint, so that a language module translates it
  const char* hint = "";  // the hint itself where there is no message for it
};

// The components that exist so far.
const StandardComponent kStandardComponents[] = {
    {[] { return TppLabel::StaticClass(); }, "Standard Components", 0, 1170},
    {[] { return TppMemo::StaticClass(); }, "Standard Components", 1, 1171},
    {[] { return TppRichText::StaticClass(); }, "Standard Components", 2, 1172},
    {[] { return TppSystemVariable::StaticClass(); }, "Standard Components", 3, 1173},
    {[] { return TppVariable::StaticClass(); }, "Standard Components", 4, 1174},
    {[] { return TppImage::StaticClass(); }, "Standard Components", 5, 1175},
    {[] { return TppShape::StaticClass(); }, "Standard Components", 6, 1176},
    {[] { return TppLine::StaticClass(); }, "Standard Components", 7, 1177},
    {[] { return TppBarCode::StaticClass(); }, "Standard Components", 8, 0, "BarCode"},
    {[] { return TmyCheckBox::StaticClass(); }, "Standard Components", 10, 0, "CheckBox"},
    {[] { return TppRegion::StaticClass(); }, "Advanced Components", 0, 1185},
    {[] { return TppSubReport::StaticClass(); }, "Advanced Components", 1, 1186},
    {[] { return TppDBText::StaticClass(); }, "Data Components", 0, 1179},
    {[] { return TppDBMemo::StaticClass(); }, "Data Components", 1, 1180},
    {[] { return TppDBRichText::StaticClass(); }, "Data Components", 2, 1181},
    {[] { return TppDBCalc::StaticClass(); }, "Data Components", 3, 1182},
    {[] { return TppDBImage::StaticClass(); }, "Data Components", 4, 1183},
    {[] { return TppDBBarCode::StaticClass(); }, "Data Components", 5, 0, "DBBarCode"},
    {[] { return TmyDBCheckBox::StaticClass(); }, "Data Components", 10, 0, "DBCheckBox"},
};

}  // namespace

void StartComponentRegistration() {
  RegistrationUnit& unit = Unit();
  std::lock_guard lock(unit.mutex);
  unit.registerHook = RegisterHook;
  unit.unregisterHook = UnRegisterHook;
}

void ShutdownComponentRegistration() {
  RegistrationUnit& unit = Unit();
  std::lock_guard lock(unit.mutex);
  unit.registerHook = nullptr;
  unit.unregisterHook = nullptr;
  if (unit.list) {
    // The entries are deleted by hand before the list goes, as FreeEntry also does for a single
    // one.
    for (int i = 0; i < unit.list->Count(); ++i) delete unit.list->Objects(i);
    unit.list.reset();
  }
}

TppRegList* GetComponentRegList() {
  RegistrationUnit& unit = Unit();
  std::lock_guard lock(unit.mutex);
  if (!unit.list) unit.list = std::make_unique<TppRegList>();
  return unit.list.get();
}

void RegisterReportComponent(TClass aClass, const String& aToolbarName, Integer aToolbarPosition,
                             void* aResourceInstance, const String& aHint, Integer aHintId) {
  RegistrationUnit& unit = Unit();
  std::lock_guard lock(unit.mutex);
  // Tested under the lock, which is held until the hook returns, so a shutdown on another thread
  // cannot clear the hook in between.
  if (!unit.registerHook) throw EComponentError("Unable to register component classes.");
  unit.registerHook(aClass, aToolbarName, aToolbarPosition, aResourceInstance, aHint, aHintId);
}

void UnRegisterReportComponent(TClass aClass) {
  RegistrationUnit& unit = Unit();
  std::lock_guard lock(unit.mutex);
  if (!unit.unregisterHook) throw EComponentError("Unable to unregister component classes.");
  unit.unregisterHook(aClass);
}

void RegisterStandardReportComponents() {
  // The group is registered for streaming only and gets no toolbar entry. The test skips it when a
  // class of that name is already known.
  if (!GetClass("TppGroup")) RegisterClass(TppGroup::StaticClass());
  ppRegisterTemplateDialogs();
  RegisterTemplateDescriptions();
  // Old layouts still hold calcs; they get no toolbar entry.
  if (!GetClass("TppCalc")) RegisterClass(TppCalc::StaticClass());
  // These need no such test, because RegisterHook replaces an entry that is already there.
  for (const StandardComponent& c : kStandardComponents)
    RegisterReportComponent(c.cls(), c.toolbar, c.position, nullptr, c.hint, c.hintId);
  RegisterReportDescriptions();
  RegisterBandDescriptions();
  RegisterCheckBoxDescriptions();
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppComponentRTTI>());
}

void UnregisterStandardReportComponents() {
  UnRegisterClass(TppGroup::StaticClass());
  ppUnregisterTemplateDialogs();
  UnRegisterClass(TppCalc::StaticClass());
  // Needs the unregister hook still installed; otherwise the first call throws and the
  // descriptions below stay registered.
  for (const StandardComponent& c : kStandardComponents) UnRegisterReportComponent(c.cls());
  UnregisterReportDescriptions();
  UnregisterBandDescriptions();
  UnregisterCheckBoxDescriptions();
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppComponentRTTI>());
}
