// Report component classes registered by name, for streams (the class registry) and for the
// designer's component toolbars (the registration list, one entry per class). The register
// and unregister routines are hooks installed while the registration unit lives, so that the
// list itself lives in one place.
#pragma once

#include <functional>

#include "platform/runtime/ObjectBase.h"
#include "report/foundation/RegList.h"

class TppRegComponent : public TObject {
  KOVAR_CLASS(TppRegComponent, TObject)

  TClass ComponentClass = nullptr;
  String ToolbarName;
  Integer ToolbarPosition = 0;
  Integer HintId = 0;
  String Hint;
  void* ResourceInstance = nullptr;
};

using TppRegisterComponentHook = std::function<void(TClass aClass, const String& aToolbarName,
                                                    Integer aToolbarPosition, void* aResourceInstance,
                                                    const String& aHint, Integer aHintId)>;
using TppUnRegisterComponentHook = std::function<void(TClass aClass)>;

// EComponentError "Unable to register component classes." without an installed hook.
// Records the class's toolbar entry in `GetComponentRegList` and registers it for streaming. The
// standard components' toolbar hints are message numbers (1170-1186 in the message table, no hint
// text), so a language module translates them; the check boxes (`report/engine/CheckBox.h`) give
// hint texts instead.
void RegisterReportComponent(TClass aClass, const String& aToolbarName, Integer aToolbarPosition,
                             void* aResourceInstance, const String& aHint, Integer aHintId);
// EComponentError "Unable to unregister component classes." without an installed hook.
void UnRegisterReportComponent(TClass aClass);
// Created on first use while the registration unit lives.
TppRegList* GetComponentRegList();

// The registration unit's start-up (installs the hooks; InitializeReportEngineLibrary does it) and
// shutdown (clears them and frees the list; FinalizeReportEngineLibrary).
void StartComponentRegistration();
void ShutdownComponentRegistration();

// The engine's standard components on their toolbars and the group; later component units
// register theirs the same way. Safe to call again.
// The same start-up adds the script descriptions of reports (`report/engine/ReportRtti.h`), of
// bands, band classes and groups (`report/engine/BandRtti.h`) and of components, and the shutdown
// removes them; a name no description lists still answers from the published type information.
void RegisterStandardReportComponents();
void UnregisterStandardReportComponents();
