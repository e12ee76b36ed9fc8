// Free functions over a report's bands and components: the lists the designer's drop-downs
// offer (texts, drill-down and shift-relative candidates, field names), the shift-relative
// test, the localising of memo tab stops on load, the component number in a user name, and
// the creation of a component for a report with unique names.
//
// The free functions that walk a report's tree for the designer's lists and make components for a
// report (`report/engine/ReportTreeFunctions.h`) live in the engine, not in the foundation: they
// read bands, components, texts and pipelines, and the foundation never includes the engine. A
// designer that makes components itself offers `IppComponentCreator` on its designer link; the
// report asks it only when the designer is attached to the report itself. `ppCanShiftRelativeTo`
// follows a chain of shift targets with a visited set, so a chain that loops elsewhere still
// answers. A report's `Loaded` localises its memos' stored tab stops through
// `ppLocalizeMemoTabStops` (the default `MemoTabStopLocalizer`).
#pragma once

#include "platform/components/Component.h"
#include "platform/runtime/StringList.h"

class TppCommunicator;
class TppComponent;

// What a designer offers for making components: the class, its parent and its rectangle, -1
// for each value the designer decides.
class IppComponentCreator {
 public:
  virtual ~IppComponentCreator() = default;
  virtual TComponent* CreateComponent(TClass aClass, TComponent* aParent, Integer aLeft, Integer aTop, Integer aWidth,
                                      Integer aHeight) = 0;
};

// True when the object is a communicator whose user name is the prefix (case-sensitive)
// followed by an integer above 0. Whenever the prefix matches, aNumber receives the rest as
// an integer (0 when it is none); otherwise it is left alone.
bool ppUserNameNumber(const String& aPrefix, TObject* aCommunicator, Integer& aNumber);

// For a report: every text component, bands and components in order, added as its
// description or its component Name, with the component as the entry's object.
void ppListTextComponents(TObject* aReport, TStrings* aList, bool aUseDescriptions);

// For a component in a band: every other component of the band that may be drilled down
// into, in band order, as description or Name, with the component as object.
void ppListDrillDownCandidates(TObject* aComponent, TStrings* aList, bool aUseDescriptions);

// For a component in a band: every stretchable of the band, as description or Name with the
// component as object; when the component is itself stretchable, only those it may shift
// relative to.
void ppListShiftRelativeCandidates(TObject* aComponent, TStrings* aList, bool aUseDescriptions);

// Whether the component may shift relative to the candidate: always for none; never when the
// component is a region holding the candidate, nor when the candidate's chain of
// ShiftRelativeTo targets reaches the component (the component itself included). A chain that
// loops without reaching it ends.
bool ppCanShiftRelativeTo(TppComponent* aComponent, TppComponent* aCandidate);

// For a report: every memo of every band with tab stops has them localised (the first '.' of
// each entry becomes the format settings' decimal separator). Called from the report's
// Loaded, while the memos still hold their stored lists.
void ppLocalizeMemoTabStops(TObject* aReport);

// For a report: the field names of its pipeline, then those of its detail band's pipeline
// when that is another one; each entry carries its pipeline. Qualified entries read
// "<pipeline user name>.<field alias>".
void ppListReportFieldNames(TObject* aReport, TStrings* aList, bool aQualified);

// A component of the class for a report (or any communicator): made by the designer when one
// is attached, else constructed and owned by the report's owner (the report itself when it has
// none); it takes a unique component name and user name. Nil for a nil object or one that is
// no communicator, and for a class that is no component.
TComponent* ppCreateReportComponent(TObject* aReport, TClass aComponentClass);
