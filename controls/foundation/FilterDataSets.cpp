/*
 * Gives the query and stored-procedure datasets their constructors and published properties, and
 * registers both classes for streaming. Each constructor hands the template layer beneath it two
 * choices: the filter kind its core runs with and the warning for a refused handler. A handler
 * assigned through SetOnFilter is stored there first and only then reaches ApplyFilterHandler,
 * where the core installs or removes the callback.
 */
#include "controls/foundation/FilterDataSets.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/StringList.h"

// A refusal is only reported: the handler stays stored in the dataset, since nothing here clears
// it or throws.
void ApplyFilterHandler(TwwDataSetCore& core, const char* Warning) {
  if (!core.HandlerChanged()) MessageDlg(Warning, mtWarning, TMsgDlgButtons{mbOK});
}

// ---- TwwQuery -----------------------------------------------------------------------------------

TwwQuery::TwwQuery(TComponent* AOwner)
    : TwwFilteredBase(AOwner, TwwDataSetCore::TFilterKind::Standard, FilterWarnings::LiveQuery) {}

// Out of line, so that every program that makes one also registers the class.
TwwQuery::~TwwQuery() = default;

void TwwQuery::Publish(TPublisher<TwwQuery>& p) {
  PublishBasics(p);
  p.Property("RequestLive", &TQuery::RequestLive, &TQuery::SetRequestLive).Default(false);
  p.Property("SQL", &TQuery::SQL, &TQuery::SetSQL);
  // True publishes ValidateWithMask as well, because DoBeforePost runs the mask check on this
  // dataset.
  PublishFilterSettings(p, true);
}

// ---- TwwStoredProc ------------------------------------------------------------------------------

TwwStoredProc::TwwStoredProc(TComponent* AOwner)
    : TwwFilteredBase(AOwner, TwwDataSetCore::TFilterKind::StoredProc, FilterWarnings::LiveQuery) {}

TwwStoredProc::~TwwStoredProc() = default;

void TwwStoredProc::Publish(TPublisher<TwwStoredProc>& p) {
  PublishBasics(p);
  p.Property("StoredProcName", &TStoredProc::StoredProcName, &TStoredProc::SetStoredProcName);
  PublishFilterSettings(p, true);
}

// Registers the datasets for streaming with the first one made.
void RegisterFilterDataSetsClasses() {
  RegisterClass(TwwQuery::StaticClass());
  RegisterClass(TwwStoredProc::StaticClass());
}

void UnregisterFilterDataSetsClasses() {
  UnRegisterClass(TwwQuery::StaticClass());
  UnRegisterClass(TwwStoredProc::StaticClass());
}
