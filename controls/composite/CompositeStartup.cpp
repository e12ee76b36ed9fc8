#include "controls/composite/CompositeStartup.h"

#include <optional>

#include "controls/composite/ComboButtonFamily.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBNavigator.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/composite/DateTimePickerCalendar.h"
#include "controls/composite/FilterDialog.h"
#include "controls/composite/FilterSearchForm.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/KeyCombo.h"
#include "controls/composite/LocateDialog.h"
#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/composite/LookupSearchDialogClasses.h"
#include "controls/composite/RecordViewDialog.h"
#include "controls/composite/RichEditClasses.h"
#include "controls/composite/wwMonthCalendar.h"
#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/ControlsFoundationStartup.h"
#include "platform/components/ClassRegistry.h"
#include "platform/runtime/StartupCount.h"

namespace {

constinit TStartupCount gStarts;

// Guarded by the count's lock.
struct CompositeStartupState {
  std::optional<TCompositeStartupClasses> testClasses;
  TCompositeStartupClasses installed;
};

CompositeStartupState& TheCompositeStartupState() {
  static CompositeStartupState state;
  return state;
}

// Takes back the listed classes and the slots; the pictures stay (the finalisation also takes back
// the dialogs' forms).
void UninstallCompositeClasses(const CompositeStartupState& state) {
  for (TClass cls : state.installed.Registered) UnRegisterClass(cls);
  CompositeClassSlots() = {};
}

}  // namespace

TCompositeStartupClasses CompositeLibraryClasses() {
  // The library's streamed classes and its grid rich edit and date-time picker join here.
  TCompositeStartupClasses classes;
  classes.Registered = {
      TwwCalendarOptions::StaticClass(),
      TwwDBComboBox::StaticClass(),
      TwwDBDateTimePicker::StaticClass(),
      TwwDBLookupCombo::StaticClass(),
      TwwDBLookupList::StaticClass(),
      TwwDBNavigator::StaticClass(),
      TwwDBRichEdit::StaticClass(),
      TwwDateTimeColors::StaticClass(),
      TwwIncrementalSearch::StaticClass(),
      TwwKeyCombo::StaticClass(),
      TwwLocateDialog::StaticClass(),
      TwwMonthCalendar::StaticClass(),
      TwwPopupYearOptions::StaticClass(),
      TwwRecordViewDialog::StaticClass(),
  };
  AddLookupSearchDialogClasses(classes.Registered);
  classes.GridRichEdit = TwwDBRichEdit::StaticClass();
  classes.GridDateTimePicker = TwwDBDateTimePicker::StaticClass();
  classes.GridDateTimePicker = TwwDBDateTimePicker::StaticClass();
  return classes;
}

void InitializeCompositeLibrary() {
  gStarts.Start([] {
    CompositeStartupState& state = TheCompositeStartupState();
    InitializeControlsFoundationLibrary();
    RegisterComboButtonPictures();
    // These stay registered for good: the test hook swaps only the listed classes and the slots.
    RegisterRichEditClasses();
    RegisterFilterDialogClasses();
    RegisterNavigatorClasses();
    RegisterLocateDialog();
    RegisterLookupSearchDialog();
    RegisterRecordViewClasses();
    // A test that brought its own search form keeps it.
    if (!FilterFormFactory()) InstallFilterSearchForm();
    state.installed = state.testClasses ? *state.testClasses : CompositeLibraryClasses();
    for (TClass cls : state.installed.Registered) RegisterClass(cls);
    TCompositeClassSlots& slots = CompositeClassSlots();
    slots.GridRichEdit = state.installed.GridRichEdit;
    slots.GridDateTimePicker = state.installed.GridDateTimePicker;
  });
}

void FinalizeCompositeLibrary() {
  // A test that reset the start-up has counted it as not run: nothing is left to undo.
  gStarts.Stop([] {
    UninstallCompositeClasses(TheCompositeStartupState());
    UnregisterRecordViewClasses();
    UnregisterLookupSearchDialog();
    UnregisterLocateDialog();
    FinalizeControlsFoundationLibrary();
  });
}

void UseCompositeStartupClassesForTest(const TCompositeStartupClasses& Classes) {
  ResetCompositeStartupForTest();
  TheCompositeStartupState().testClasses = Classes;
}

void ResetCompositeStartupForTest() {
  CompositeStartupState& state = TheCompositeStartupState();
  gStarts.Reset([&] { UninstallCompositeClasses(state); });
  state = {};
}
