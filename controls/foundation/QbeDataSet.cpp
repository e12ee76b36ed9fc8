/*
 * Runs a query-by-example text as a statement and gives the resulting cursor to the dataset that
 * shows it. The lines are copied, their variables replaced, and the joined text is run through
 * PrepareQBE, again after each password the session obtains. OpenCursor does this before the
 * inherited open and parks the cursor in keptCursor_; the inherited open then fetches it through
 * CreateHandle, with handleReady_ marking that a cursor waits. A run that succeeds without a
 * cursor sets noAnswer_, and the inherited open is left out.
 */
#include "controls/foundation/QbeDataSet.h"

#include "controls/foundation/AnswerTables.h"
#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "controls/foundation/StatementRuns.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/components/ClassRegistry.h"
#include "platform/dbtables/Session.h"
#include "platform/dbtables/Statements.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

// Limits the text kept behind a replaced word and also the value put in its place: a value of 300
// characters goes in as its first 255.
constexpr size_t kKeptAfter = 255;

bool IsVariableNameChar(char c) {
  return c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The line with text in place of the length characters at position; what follows them keeps
// at most 255 characters.
String Replaced(const String& line, size_t position, size_t length, const String& text) {
  return line.substr(0, position) + text + line.substr(position + length).substr(0, kKeptAfter);
}

// Names are tried from the last to the first, and a name also matches the beginning of a longer
// word. With "a" added before "ab", "~ab" becomes the value of "ab"; added the other way round, it
// becomes the value of "a" followed by "b". A value that holds "~name" of an earlier variable has
// that replaced in a later pass.
String SubstituteVariables(String line, TStrings* names, TStrings* values) {
  for (Integer i = names->Count() - 1; i >= 0; --i) {
    if (names->Strings(i).empty()) continue;
    const String wanted = String("~").append(LowerCase(names->Strings(i)));
    // A name with no value at its index counts as having an empty one.
    const String value = (i < values->Count() ? values->Strings(i) : String()).substr(0, kKeptAfter);
    // Searching on after the value inserted, so a value holding its own "~name" ends.
    size_t from = 0;
    // The lowered copy is made anew for each search because every replacement changes the line.
    // Positions found in it are used on the line itself, so both must have the same length.
    for (size_t at; (at = LowerCase(line).find(wanted, from)) != String::npos; from = at + value.size())
      line = Replaced(line, at, wanted.size(), value);
  }
  // What is still marked matched no variable. "a ~x1, b" becomes "a", two blanks and ", b"; a lone
  // "~" also turns into a blank.
  size_t from = 0;
  for (size_t at; (at = line.find('~', from)) != String::npos; from = at + 1) {
    size_t end = at + 1;
    while (end < line.size() && IsVariableNameChar(line[end])) ++end;
    line = Replaced(line, at, end - at, " ");
  }
  return line;
}

}  // namespace

// Works on a copy, so the dataset's lines keep their "~name" marks and the next run can put in
// other values.
String BuildQbeText(TStrings* Lines, TStrings* VariableNames, TStrings* VariableValues) {
  TStringList work;
  work.Assign(Lines);
  for (Integer i = 0; i < work.Count(); ++i)
    if (work.Strings(i).find('~') != String::npos)
      work.SetStrings(i, SubstituteVariables(work.Strings(i), VariableNames, VariableValues));
  return StringsToText(&work, false);
}

namespace {

// These results make CreateHandle ask the session for a password and run the statement again.
bool IsSecurityResult(DBIResult result) { return result >= 0x2901 && result <= 0x2903; }

}  // namespace

TwwQBE::TwwQBE(TComponent* AOwner)
    : TwwFilteredBase(AOwner, TwwDataSetCore::TFilterKind::Standard, FilterWarnings::Qbe),
      qbe_(std::make_unique<TStringList>()),
      variableNames_(std::make_unique<TStringList>()),
      variableValues_(std::make_unique<TStringList>()) {
  core_.SetValidateWithMask(false);
}

TwwQBE::~TwwQBE() {
  Destroying();
  CloseOnDestroy();
  // Still set if the inherited open ended before it fetched the cursor; CreateHandle zeroes it
  // when handing the cursor over.
  if (keptCursor_ && !Handle()) AdsCloseTable(keptCursor_);
}

TStrings* TwwQBE::QBE() const { return qbe_.get(); }

void TwwQBE::SetQBE(TStrings* value) {
  qbe_->Assign(value);
  if (Active()) {
    // The text is read only while a cursor is being made, so an open dataset must be reopened to
    // show the new answer.
    Close();
    Open();
  }
}

void TwwQBE::SetUpdateObject(TDataSetUpdateObject* value) {
  if (updateObject_ == value) return;
  if (updateObject_) updateObject_->RemoveFreeNotification(this);
  updateObject_ = value;
  // The object is not owned: this registration lets Notification clear the pointer when the object
  // is freed first.
  if (value) value->FreeNotification(this);
}

void TwwQBE::Notification(TComponent* AComponent, TOperation Operation) {
  TwwFilteredBase::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == updateObject_) updateObject_ = nullptr;
}

// Names and values are parallel lists matched by index, so both must grow together. A known name,
// whatever its case, keeps its place; a new one goes last and is therefore substituted first.
void TwwQBE::SetVariable(const String& Name, const String& Value) {
  for (Integer i = 0; i < variableNames_->Count(); ++i)
    if (SameText(variableNames_->Strings(i), Name)) {
      variableValues_->SetStrings(i, Value);
      return;
    }
  variableNames_->Add(Name);
  variableValues_->Add(Value);
}

DBIResult TwwQBE::PrepareQBE(ADSHANDLE& Cursor) {
  Cursor = 0;
  const String text = BuildQbeText(qbe_.get(), variableNames_.get(), variableValues_.get());
  TDatabase* database = Database();
  if (!database) DatabaseError("The dataset's database is not open", Name());
  std::vector<std::pair<UNSIGNED32, UNSIGNED32>> properties{
      {StatementProperties::AuxiliaryTables, auxiliaryTables_ ? 1 : 0}};
  // Passed only when on, while the auxiliary tables setting is sent either way, as 1 or 0.
  if (blankAsZero_) properties.emplace_back(StatementProperties::BlanksAsZero, 1);
  const DBIResult result = RunStatement(*database, qrylangQBE, properties, text, Cursor);
  // Heard for each failed attempt, so also for a security result that a password then cures.
  if (result != DBIResults::Success && OnError) OnError(this, static_cast<Integer>(result));
  return result;
}

ADSHANDLE TwwQBE::CreateHandle() {
  // The second call within one open: hands over the waiting cursor once, without running the text
  // again.
  if (handleReady_) {
    handleReady_ = false;
    const ADSHANDLE cursor = keptCursor_;
    keptCursor_ = 0;
    return cursor;
  }
  noAnswer_ = false;
  if (qbe_->Count() == 0 || qbe_->Strings(0).empty()) return TDBDataSet::CreateHandle();
  ADSHANDLE cursor = 0;
  try {
    DBIResult result = PrepareQBE(cursor);
    while (IsSecurityResult(result) && Session().GetPassword()) result = PrepareQBE(cursor);
    // Zero with noAnswer_ still false lets OpenCursor go on into the inherited open, which then
    // has no cursor to work with.
    if (result != DBIResults::Success) return 0;
    if (!cursor) {
      noAnswer_ = true;
      return 0;
    }
    ApplyAnswerTable(this, cursor, answerTable_);
    return cursor;
  } catch (...) {
    // The reason reached OnError or the dialogs already; the open ends without a cursor.
    if (cursor) AdsCloseTable(cursor);
    return 0;
  }
}

void TwwQBE::OpenCursor(bool infoQuery) {
  SetDBFlag(dbfOpened, true);
  keptCursor_ = CreateHandle();
  if (noAnswer_) return;
  handleReady_ = true;
  try {
    TDBDataSet::OpenCursor(infoQuery);
  } catch (...) {
    // Lowered on both ways out, so that a later CreateHandle runs the text instead of taking a
    // cursor that is no longer meant for it.
    handleReady_ = false;
    throw;
  }
  handleReady_ = false;
}

void TwwQBE::Publish(TPublisher<TwwQBE>& p) {
  PublishBasics(p);
  p.Property("QBE", &TwwQBE::QBE, &TwwQBE::SetQBE);
  p.Property("AnswerTable", &TwwQBE::AnswerTable, &TwwQBE::SetAnswerTable);
  p.Property("AuxiliaryTables", &TwwQBE::AuxiliaryTables, &TwwQBE::SetAuxiliaryTables);
  p.Property("BlankAsZero", &TwwQBE::BlankAsZero, &TwwQBE::SetBlankAsZero);
  p.Property("UpdateObject", &TwwQBE::UpdateObject, &TwwQBE::SetUpdateObject);
  p.Property("OnError", &TwwQBE::OnError);
  PublishFilterSettings(p, false);
}

void RegisterQbeClasses() {
  RegisterClass(TwwQBE::StaticClass());
}

void UnregisterQbeClasses() {
  UnRegisterClass(TwwQBE::StaticClass());
}
