/*
 * Programs reach the module through AddProgram, which files each one by its child type and hangs
 * on it the hooks that answer the compiler's questions about names. After loading, or on
 * attachment to a report, the module compiles its programs and binds the event handlers to their
 * components; when production begins it compiles afresh, then runs the sections and the creation
 * program, and when production ends it runs the destruction program. Deleting a program also takes
 * it out of the module, so loops that may free programs walk a copy of the list and test
 * membership by pointer first. The flags upToDate_, compiling_, recompileGuard_ and keepSections_
 * together decide how much a compile repeats and stop it from starting itself again.
 */
#include "report/script/CodeModule.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Threads.h"
#include "platform/components/Filer.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/SubReport.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CallValues.h"
#include "report/script/ClassManager.h"
#include "report/script/EventHandler.h"
#include "report/script/Expression.h"
#include "report/script/ProgramStream.h"
#include "report/script/ScriptRegistrations.h"

namespace {

constexpr Integer kMainReportCaption = 374;

// The report's parent report, nil for a main report.
TppCustomReport* ParentReportOf(TppCustomReport* aReport) { return aReport ? aReport->ParentReport() : nullptr; }

int IndexIn(const std::vector<TraProgram*>& aList, const TraProgram* aProgram) {
  const auto it = std::find(aList.begin(), aList.end(), aProgram);
  return it == aList.end() ? -1 : static_cast<int>(it - aList.begin());
}

// The caption under which the scripting tools show a report: its subreport's, "Main" for the main report.
String ReportCaption(TppCustomReport* aReport) {
  // A child report that does not sit in a subreport falls through to the main caption, and so does
  // nil, since a dynamic_cast of nil gives nil.
  if (auto* child = dynamic_cast<TppChildReport*>(aReport))
    if (auto* subReport = dynamic_cast<TppSubReport*>(child->Parent())) return subReport->GetCaption();
  return ppLoadStr(kMainReportCaption);
}

// A handler that cannot be bound is reported as a warning where a box may be shown, else the
// load fails with the text. A print or preview worker may not draw a window: it hands the box
// to the main thread and goes on.
void ReportBindingProblem(const String& aText) {
  if (!ppCanUseSharedPrinter()) throw ETemplateLoadError(aText);
  // The text is captured by value because a queued box may open after this function has returned
  // and its argument is gone.
  auto show = [aText] { ppShowMessageDialog(String(), aText, mtWarning, TMsgDlgButtons{mbOK}); };
  if (IsMainThread()) show();
  else TThread::Queue(nullptr, show);
}

// Reads the names out of the handler, so callers must build the text before they delete it.
String NoObjectText(const String& aAction, const TraEventHandler* aHandler) {
  return "Unable to " + aAction + " " + aHandler->EventName() + " code for " + aHandler->ComponentName() +
         ", no object with this name found.";
}

void AddCodeModulesOf(const std::vector<TppSubReport*>& aSubReports, TStrings* aList) {
  aList->Clear();
  for (TppSubReport* subReport : aSubReports)
    if (TraCodeModule* module = GetCodeModule(subReport->Report())) aList->AddObject(subReport->GetCaption(), module);
}

}  // namespace

// ---- TraProgramCommunicator -----------------------------------------------------------------

void TraProgramCommunicator::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // Reacts to the module's own removal, not to that of other communicators. The hooks point into
  // the module, so they are cleared before the pointer to it is dropped; a compile or a source
  // change after that would otherwise call into a freed object.
  if (!program_ || aOperation != ppopRemove || aCommunicator != program_->codeModule_) return;
  TraCodeModule::RemoveHooks(program_);
  program_->codeModule_ = nullptr;
}

// ---- construction ---------------------------------------------------------------------------

TraCodeModule::TraCodeModule(TComponent* aOwner) : TppReportModule(aOwner) {
  UseTemplate(std::make_unique<TraCodeModuleTemplate>(this));
  // 70 and 71 are the production start and end that EventNotify acts on; without them here the
  // global programs would not be run by the report's events.
  for (Integer id : {17, 21, 70, 71}) EventNotifies().Include(id);
  Template()->SetFileExtension("ctm");
  Template()->SetFileFilter("Report Code file (*.ctm)|*.ctm");
}

TraCodeModule::~TraCodeModule() {
  // Leaving the report comes first, so that no production event can arrive while the programs are
  // being freed.
  SetReport(nullptr);
  FreePrograms();
}

// Each pointer leaves its list or slot before the delete. When the dying program then calls
// RemoveProgram, Unfile finds nothing and the call returns early, so the containers are not
// changed underneath the loop and the module is not marked modified.
void TraCodeModule::FreePrograms() {
  auto freeLastToFirst = [](std::vector<TraProgram*>& aList) {
    while (!aList.empty()) {
      TraProgram* program = aList.back();
      aList.pop_back();
      delete program;
    }
  };
  freeLastToFirst(eventHandlers_);
  freeLastToFirst(procedures_);
  for (TraProgram** slot : {&createProgram_, &destroyProgram_, &constSection_, &varSection_}) {
    TraProgram* program = *slot;
    *slot = nullptr;
    delete program;
  }
}

// ---- lists and filing -----------------------------------------------------------------------

int TraCodeModule::IndexOfProcedure(const TraProgram* aProgram) const { return IndexIn(procedures_, aProgram); }

int TraCodeModule::IndexOfEventHandler(const TraProgram* aProgram) const { return IndexIn(eventHandlers_, aProgram); }

// With three procedures, indexes 0 to 2 give the procedures, 3 the const section, 4 the var
// section, 5 the creation and 6 the destruction program. An index outside that range, negative
// ones included, gives nil instead of raising as GetProcedure does.
TraProgram* TraCodeModule::GetGlobalProgram(int index) const {
  const int n = GetProcedureCount();
  if (index >= 0 && index < n) return GetProcedure(index);
  switch (index - n) {
    case 0: return constSection_;
    case 1: return varSection_;
    case 2: return createProgram_;
    case 3: return destroyProgram_;
    default: return nullptr;
  }
}

// The inverse of GetGlobalProgram. With three procedures, a filled const section and no var
// section, nil gives 4; when all four slots are filled, nil gives -1, as does a program that is
// not global.
int TraCodeModule::IndexOfGlobalProgram(const TraProgram* aProgram) const {
  const int n = GetProcedureCount();
  // An empty fixed slot matches nil: the scripting tools ask for the slot of a missing section.
  const TraProgram* slots[] = {constSection_, varSection_, createProgram_, destroyProgram_};
  for (int i = 0; i < 4; ++i)
    if (slots[i] == aProgram) return n + i;
  return IndexOfProcedure(aProgram);
}

bool TraCodeModule::IsGlobalDeclaration(const TraProgram* aProgram) const {
  // The test for nil comes first because an empty slot would otherwise compare equal to it and
  // count as a declaration.
  return aProgram && (aProgram == constSection_ || aProgram == varSection_ || IndexOfProcedure(aProgram) >= 0);
}

bool TraCodeModule::IsGlobalProgram(const TraProgram* aProgram) const {
  return aProgram && (aProgram == createProgram_ || aProgram == destroyProgram_ || IsGlobalDeclaration(aProgram));
}

// Returns a fresh vector, so a caller such as BindHandlers can delete programs while walking it.
// Empty slots are left out, so no entry is nil.
std::vector<TraProgram*> TraCodeModule::StreamOrder() const {
  std::vector<TraProgram*> programs;
  for (TraProgram* fixed : {constSection_, varSection_, createProgram_, destroyProgram_})
    if (fixed) programs.push_back(fixed);
  programs.insert(programs.end(), procedures_.begin(), procedures_.end());
  programs.insert(programs.end(), eventHandlers_.begin(), eventHandlers_.end());
  return programs;
}

// AddProgram asks this before it files a program and RemoveProgram after it has taken one out;
// those two moments keep ppcfEmptyModule in step with the content.
bool TraCodeModule::IsEmpty() const {
  return TppReportModule::IsEmpty() && !constSection_ && !varSection_ && !createProgram_ && !destroyProgram_ &&
         procedures_.empty() && eventHandlers_.empty();
}

void TraCodeModule::AddProgram(TraProgram* aProgram) {
  // Joining twice has no effect, so a program stands in one list or slot at most once.
  if (!aProgram || IsGlobalProgram(aProgram) || IndexOfEventHandler(aProgram) >= 0) return;
  TraProgram** slot = nullptr;
  // Child types not named here leave the slot nil; the program then goes to the procedures if it
  // is a raProcedureChild, else to the event handlers.
  switch (aProgram->ChildType()) {
    case raVarSectionChild: slot = &varSection_; break;
    case raConstSectionChild: slot = &constSection_; break;
    case raCreateProgramChild: slot = &createProgram_; break;
    case raDestroyProgramChild: slot = &destroyProgram_; break;
    default: break;
  }
  // A slot holds one program: the one it held goes (a stream with two const sections, say).
  if (slot && *slot) delete *slot;
  // Must run after the replaced program is deleted and before the new one is filed: that delete
  // can leave the module empty and set the flag again, and once the new program is filed IsEmpty
  // is false and the flag would stay.
  if (IsEmpty()) RemoveFlags(ppcfEmptyModule);
  if (slot) *slot = aProgram;
  else if (aProgram->ChildType() == raProcedureChild) procedures_.push_back(aProgram);
  else eventHandlers_.push_back(aProgram);
  // Comes after the filing, since InstallHooks compares the program with the section slots to
  // decide whether it gets the identifier check.
  InstallHooks(aProgram);
  SetModified(true);
}

// Detaches without deleting. The program must not be nil, as nil would match the first empty slot
// and be reported as found; RemoveProgram filters it out.
bool TraCodeModule::Unfile(TraProgram* aProgram) {
  for (TraProgram** slot : {&constSection_, &varSection_, &createProgram_, &destroyProgram_}) {
    if (*slot != aProgram) continue;
    *slot = nullptr;
    return true;
  }
  for (auto* list : {&procedures_, &eventHandlers_}) {
    const auto it = std::find(list->begin(), list->end(), aProgram);
    if (it == list->end()) continue;
    list->erase(it);
    return true;
  }
  return false;
}

void TraCodeModule::RemoveProgram(TraProgram* aProgram) {
  if (!aProgram) return;
  // Both answers are taken before Unfile, after which the program is in no list and both would be
  // false.
  const bool global = IsGlobalProgram(aProgram);
  const bool handler = IndexOfEventHandler(aProgram) >= 0;
  // The hooks go even when the program turns out to be filed nowhere, so a program that has left
  // cannot call back into the module.
  RemoveHooks(aProgram);
  if (!Unfile(aProgram)) return;
  if (IsEmpty()) AddFlags(ppcfEmptyModule);
  SetModified(true);
  // Other programs may refer to a global one that has gone, so the next CompileAll compiles them
  // again even if they look finished.
  if (global) upToDate_ = false;
  else if (handler) upToDate_ = true;
}

void TraCodeModule::InstallHooks(TraProgram* aProgram) {
  aProgram->OnAfterCompile = TraAfterCompileEvent(this, &TraCodeModule::ProgramCompiled);
  aProgram->OnFindConstant = TraFindValueEvent(this, &TraCodeModule::FindConstant);
  aProgram->OnFindVariable = TraFindValueEvent(this, &TraCodeModule::FindVariable);
  aProgram->OnFindProgram = TraFindValueEvent(this, &TraCodeModule::FindProgramValue);
  aProgram->OnFindObject = TraFindObjectEvent(this, &TraCodeModule::FindObject);
  aProgram->OnSourceChange = TraSourceChangeEvent(this, &TraCodeModule::SourceChanged);
  // Just the two sections are checked, because the check compares the names of one section with
  // those of the other.
  if (aProgram == constSection_ || aProgram == varSection_)
    aProgram->OnValidateIdentifier = TraValidateIdentifierEvent(this, &TraCodeModule::ValidateIdentifier);
  else
    aProgram->OnValidateIdentifier = nullptr;
}

void TraCodeModule::RemoveHooks(TraProgram* aProgram) {
  aProgram->OnAfterCompile = nullptr;
  aProgram->OnFindConstant = nullptr;
  aProgram->OnFindVariable = nullptr;
  aProgram->OnFindProgram = nullptr;
  aProgram->OnFindObject = nullptr;
  aProgram->OnSourceChange = nullptr;
  aProgram->OnValidateIdentifier = nullptr;
}

// ---- hooks ----------------------------------------------------------------------------------

void TraCodeModule::ProgramCompiled(TraProgram* aProgram) {
  // An event handler sets off nothing, since FindProgram searches the procedures and no other
  // program can call a handler by name. The two flags stop the recursion: CompileAll compiles
  // programs whose OnAfterCompile leads straight back here.
  if (!IsGlobalProgram(aProgram) || recompileGuard_ || compiling_) return;
  recompileGuard_ = true;
  // The program that compiled holds the sections' constants and variables now: sections that
  // did not change keep them, or it would refer to ones a recompile freed.
  keepSections_ = aProgram != constSection_ && aProgram != varSection_;
  try {
    CompileAll(false);
  } catch (...) {
    recompileGuard_ = false;
    keepSections_ = false;
    throw;
  }
  recompileGuard_ = false;
  keepSections_ = false;
}

// Searches this report's module and then the enclosing ones, so an inner constant hides an outer
// one of the same name, whatever its case. The last turn has a nil report and looks in this module
// itself: for a module without a report that is the whole search, for an attached one a repeat
// that finds nothing new. On a miss aValue is left as it was.
void TraCodeModule::FindConstant(const String& aName, TraValue*& aValue) {
  for (TppCustomReport* report = Report();; report = ParentReportOf(report)) {
    TraCodeModule* module = report ? GetCodeModule(report) : this;
    if (TraProgram* section = module ? module->constSection_ : nullptr)
      for (int i = 0; i < section->GetConstantCount(); ++i)
        if (SameText(section->GetConstant(i)->VarName(), aName)) {
          aValue = section->GetConstant(i);
          return;
        }
    if (!report) return;
  }
}

// The same outward walk as FindConstant, over the var sections, including the last turn with a nil
// report.
void TraCodeModule::FindVariable(const String& aName, TraValue*& aValue) {
  for (TppCustomReport* report = Report();; report = ParentReportOf(report)) {
    TraCodeModule* module = report ? GetCodeModule(report) : this;
    if (TraProgram* section = module ? module->varSection_ : nullptr)
      for (int i = 0; i < section->GetVariableCount(); ++i)
        if (SameText(section->GetVariable(i)->VarName(), aName)) {
          aValue = section->GetVariable(i);
          return;
        }
    if (!report) return;
  }
}

void TraCodeModule::FindProgramValue(const String& aName, TraValue*& aValue) {
  // FindProgram stops at the nearest procedure of that name. If that one is not compiled, aValue
  // stays untouched and an outer procedure of the same name is not tried; the second pass in
  // CompileAll exists for calls that fail this way.
  TraProgram* program = FindProgram(aName);
  if (program && program->Compiled()) aValue = new TraRSLProgramCallValue(program);
}

bool TraCodeModule::FindObject(TraProgram* aProgram, const String& aName, TObject*& aObject) {
  (void)aProgram;
  aObject = nullptr;
  TppCommunicator* found = Report() ? Report()->FindUserName(aName) : nullptr;
  // The links of programs are communicators too and can answer to a user name; they are passed
  // over so that a script gets a component and not a program's link.
  if (found && !dynamic_cast<TraProgramCommunicator*>(found)) {
    aObject = found;
    return true;
  }
  // Next come the data pipelines beside the module in its owner. The loop does not stop at a
  // match, so of several with the same name the last one is taken.
  if (TComponent* owner = Owner()) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      auto* pipeline = dynamic_cast<TppDataPipeline*>(owner->Components(i));
      if (pipeline && AnsiSameText(pipeline->UserName(), aName)) aObject = pipeline;
    }
    if (aObject) return true;
  }
  // As a last resort, the pipelines the report can reach.
  if (Report()) {
    TppDataPipelineList reachable(Report());
    aObject = reachable.PipelineByName(aName);
  }
  return aObject != nullptr;
}

void TraCodeModule::SourceChanged(TraProgram* aProgram, bool& aNotify) {
  SetModified(true);
  // True for the sections and the procedures, which other programs can refer to. The creation and
  // destruction programs and the handlers cannot be named from elsewhere, so a change there
  // concerns just themselves.
  aNotify = IsGlobalDeclaration(aProgram);
}

// Keeps the two sections of one module from sharing a name, ignoring case: if the const section
// has Rate, declaring rate in the var section gives raecGlobalConstant. Modules of enclosing
// reports are not asked, so their names may be declared again and hidden. A free name leaves
// aError as it was.
void TraCodeModule::ValidateIdentifier(TraProgram* aProgram, TraToken* aToken, TraSyntaxError*& aError) {
  const String& name = aToken->GetText();
  if (aProgram == constSection_ && varSection_) {
    for (int i = 0; i < varSection_->GetVariableCount(); ++i)
      if (SameText(varSection_->GetVariable(i)->VarName(), name)) {
        aError = TraProgram::NewSyntaxError(aToken, raecGlobalVariable);
        return;
      }
  } else if (aProgram == varSection_ && constSection_) {
    for (int i = 0; i < constSection_->GetConstantCount(); ++i)
      if (SameText(constSection_->GetConstant(i)->VarName(), name)) {
        aError = TraProgram::NewSyntaxError(aToken, raecGlobalConstant);
        return;
      }
  }
}

// ---- compiling and running ------------------------------------------------------------------

void TraCodeModule::CompileProgram(TraProgram* aProgram, bool aRaise) { CompileProgram(aProgram, aRaise, upToDate_); }

// Nil is accepted so that CompileAll can pass its slots without testing them. With aRaise false a
// failure shows just in the program's Compiled state.
void TraCodeModule::CompileProgram(TraProgram* aProgram, bool aRaise, bool aOnlyIfNeeded) {
  if (!aProgram) return;
  aProgram->CompileSource(aOnlyIfNeeded);
  if (aRaise && !aProgram->Compiled()) throw ECodeError("Could not compile program: " + aProgram->ProgramName());
}

void TraCodeModule::CompileAll(bool aRaise) {
  // While a template loads active_ is false and nothing compiles; FlagsChanged makes up for it
  // once loading is over.
  if (compiling_ || !active_) return;
  compiling_ = true;
  try {
    // The sections come first because the programs after them look up their constants and
    // variables. They are compiled just when needed if the module is up to date or if
    // ProgramCompiled asked to keep them.
    CompileProgram(constSection_, aRaise, upToDate_ || keepSections_);
    CompileProgram(varSection_, aRaise, upToDate_ || keepSections_);
    const std::vector<TraProgram*> procedures = procedures_;
    // This pass does not raise even when aRaise is set. If A calls B and B is declared after it, A
    // fails here and B compiles; the next pass then finds B compiled, and A compiles as well.
    for (TraProgram* program : procedures) CompileProgram(program, false);
    // A call of a procedure declared further down compiles once that one has.
    for (TraProgram* program : procedures)
      if (IndexOfProcedure(program) >= 0 && !program->Compiled()) CompileProgram(program, aRaise);
    // After the procedures, so that calls to them can be resolved.
    CompileProgram(createProgram_, aRaise);
    CompileProgram(destroyProgram_, aRaise);
    // The copy keeps the loop valid if the list changes during a compile. IndexOfEventHandler just
    // compares pointers, so a handler freed in the meantime is skipped without being touched.
    const std::vector<TraProgram*> handlers = eventHandlers_;
    for (TraProgram* program : handlers)
      if (IndexOfEventHandler(program) >= 0) CompileProgram(program, aRaise);
    // A compile that throws skips this line and leaves the flag at its earlier value.
    upToDate_ = true;
  } catch (...) {
    compiling_ = false;
    throw;
  }
  compiling_ = false;
  // The subreports' modules follow once this one is done, because their programs look outward for
  // its constants, variables and procedures. Each of them goes on to its own direct subreports in
  // the same way.
  if (!Report()) return;
  std::vector<TppSubReport*> subReports;
  Report()->GetSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (TraCodeModule* module = GetCodeModule(subReport->Report())) module->CompileAll(aRaise);
}

void TraCodeModule::RunProgram(TraProgram* aProgram) {
  if (!aProgram) return;
  // Clears a line left over from an earlier run, which would otherwise be named for this failure.
  ForgetFailedLine();
  try {
    aProgram->Execute();
  } catch (const Exception& error) {
    // An arithmetic error (division by zero, overflow) stops the run naming its line, as a
    // syntax error names its own.
    const TraFailedLine place = TakeFailedLine();
    const bool arithmetic = dynamic_cast<const EMathError*>(&error) || dynamic_cast<const EIntError*>(&error);
    // A line number of 0 means no line was recorded. Without one, or for an error that is not
    // arithmetic, the text ends at the program's name.
    if (place.lineNo == 0 || !arithmetic) throw ECodeError("Could not run program: " + aProgram->ProgramName());
    throw ECodeError("Could not run program: " + aProgram->ProgramName() + ". " +
                     Format(ppConvertPlaceholders(ppLoadStr(933)), place.programName, IntToStr(place.lineNo)) + ": " +
                     error.Message());
  } catch (...) {
    // Reached by exceptions outside the Exception family; the recorded line is dropped so that it
    // cannot leak into a later message.
    ForgetFailedLine();
    throw ECodeError("Could not run program: " + aProgram->ProgramName());
  }
}

void TraCodeModule::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (!Report()) return;
  if (aEventID == ppEvent::ProducerStartProduction) ProductionBegins();
  else if (aEventID == ppEvent::ProducerEndProduction) ProductionEnds();
}

void TraCodeModule::ProductionBegins() {
  // A second start event before the end is ignored, so the creation program runs once for each
  // production.
  if (running_) return;
  running_ = true;
  // Forces a full compile, whatever state earlier compiles left. CompileAll is then told to raise,
  // so production does not go on with a program that failed.
  upToDate_ = false;
  try {
    CompileAll(true);
    // The sections run before the creation program, whose code may use their constants and
    // variables.
    RunProgram(constSection_);
    RunProgram(varSection_);
    RunProgram(createProgram_);
  } catch (...) {
    // Production that failed to start does not count as running, so its end event does not run the
    // destruction program and a later start is not refused.
    running_ = false;
    throw;
  }
}

void TraCodeModule::ProductionEnds() {
  const bool wasRunning = running_;
  // Cleared before the run, so a destruction program that raises does not leave the module looking
  // busy and block the next production.
  running_ = false;
  if (wasRunning) RunProgram(destroyProgram_);
}

// ---- names ----------------------------------------------------------------------------------

TraProgram* TraCodeModule::FindProgram(const String& aName) const {
  // The same outward walk as FindConstant: the nearest module wins, and a module without a report
  // still searches its own procedures.
  for (TppCustomReport* report = Report();; report = ParentReportOf(report)) {
    const TraCodeModule* module = report ? GetCodeModule(report) : this;
    if (module)
      for (TraProgram* program : module->procedures_)
        if (SameText(program->ProgramName(), aName)) return program;
    if (!report) return nullptr;
  }
}

// The number is always added and gaps are filled: with Calc1 and Calc3 taken, the base Calc gives
// Calc2. Procedures of enclosing reports count as taken, so the new name does not hide one of
// theirs.
String TraCodeModule::GetUniqueProgramName(const String& aBase) const {
  for (int n = 1;; ++n) {
    const String name = aBase + IntToStr(n);
    if (!FindProgram(name)) return name;
  }
}

TraEventHandler* TraCodeModule::FindEventHandler(TppCommunicator* aComponent, const String& aEventName) const {
  for (TraProgram* program : eventHandlers_) {
    auto* handler = dynamic_cast<TraEventHandler*>(program);
    // The component is compared by pointer, so a handler that is not bound yet is not found for a
    // real component, even if it is stored under that component's name.
    if (handler && handler->GetComponent() == aComponent && handler->EventName() == aEventName) return handler;
  }
  return nullptr;
}

TraEventHandler* TraCodeModule::CreateEventHandler(TppCommunicator* aComponent, const String& aEventName) {
  if (!aComponent || FindEventHandler(aComponent, aEventName)) return nullptr;
  const String userName = aComponent->UserName();
  // Freed (and so out of the module again) when the component has no such event.
  auto handler = std::make_unique<TraEventHandler>();
  handler->SetComponentName(userName);
  handler->SetEventName(aEventName);
  handler->SetCodeModule(this);
  // Now bound: raises when the component's class has no such event.
  handler->SetEventName(aEventName);
  // The component's name and the event's name run together: Region1 and BeforePrint give
  // Region1BeforePrint.
  handler->SetProgramName(userName + aEventName);
  handler->BuildDefaultSource();
  // From here on the module holds the handler and frees it in FreePrograms; the caller gets a
  // pointer it does not own.
  return handler.release();
}

// Looks at the immediate parent report alone: nil when that one has no code module, even if a
// report further out has one, and nil for a main report.
TraCodeModule* TraCodeModule::GetParentCodeModule() const { return GetCodeModule(ParentReportOf(Report())); }

void TraCodeModule::GetReportChain(TStrings* aList) {
  // This module goes in first and is pushed back by each enclosing one, so it ends up behind them.
  // Entries the caller already had stay after the chain, and reports without a code module are
  // skipped.
  aList->InsertObject(0, ReportCaption(Report()), this);
  for (TppCustomReport* report = ParentReportOf(Report()); report; report = ParentReportOf(report))
    if (TraCodeModule* module = GetCodeModule(report)) aList->InsertObject(0, ReportCaption(report), module);
}

// ---- binding --------------------------------------------------------------------------------

bool TraCodeModule::Holds(const TraProgram* aProgram) const {
  return IsGlobalProgram(aProgram) || IndexOfEventHandler(aProgram) >= 0;
}

void TraCodeModule::BindHandlers() {
  if (!active_) return;
  // The walk uses a copy because handlers are deleted on the way, and a warning box may let other
  // code change the module; hence the test with Holds before each program is touched.
  for (TraProgram* program : StreamOrder()) {
    if (!Holds(program)) continue;
    auto* handler = dynamic_cast<TraEventHandler*>(program);
    if (handler && handler->EventName() == "OnFormat") {
      // Deleted before the report, which may throw: the handler is gone in either case.
      delete handler;
      ReportBindingProblem(
          "The RSL OnFormat event is no longer supported.\r\nThe RSL code associated with this event will be deleted.");
      continue;
    }
    program->UpdateName();
    // The order matters: ResolveComponent deletes a handler it cannot bind and returns false,
    // which keeps ValidateEvent off a freed object.
    if (handler && Holds(handler) && ResolveComponent(handler)) ValidateEvent(handler);
  }
}

bool TraCodeModule::HasOtherHandler(const TraEventHandler* aHandler, TppCommunicator* aComponent) {
  for (TraProgram* program : eventHandlers_) {
    auto* other = dynamic_cast<TraEventHandler*>(program);
    // Handlers for other events do not compete, so a component may have one handler for each event
    // name.
    if (!other || other == aHandler || other->EventName() != aHandler->EventName()) continue;
    // Handlers not bound yet count by the name they are stored under.
    if (other->GetComponent() == aComponent || AnsiSameText(other->ComponentName(), aComponent->UserName())) return true;
  }
  return false;
}

bool TraCodeModule::ResolveComponent(TraEventHandler* aHandler) {
  if (aHandler->GetComponent()) return true;
  const String name = aHandler->ComponentName();
  // Stored layouts may carry a name one character too long; that component is taken only
  // when nothing answers its event yet, or two handlers would race for one text.
  if (name.size() > 1) {
    // A handler stored for Detail1x is tried as Detail1. Names of a single character are left out,
    // since nothing would remain.
    const String shorter = name.substr(0, name.size() - 1);
    TppCommunicator* found = FindUserName(shorter);
    if (found && !HasOtherHandler(aHandler, found)) {
      aHandler->SetComponentName(shorter);
      if (aHandler->GetComponent()) return true;
    }
  }
  // Built while the handler still exists, because the text reads its names; the delete then
  // precedes the report, which may throw.
  const String text = NoObjectText("load", aHandler);
  delete aHandler;
  ReportBindingProblem(text);
  return false;
}

// The handler must already be bound, since the component is used without a test for nil. It may be
// deleted here, so the caller must not use it afterwards.
void TraCodeModule::ValidateEvent(TraEventHandler* aHandler) {
  TppCommunicator* component = aHandler->GetComponent();
  const String& event = aHandler->EventName();
  auto* report = dynamic_cast<TppCustomReport*>(component);
  // For a report the class manager is asked about the report's own class; for other components the
  // handler itself knows whether the event is described.
  if (report ? TraClassManager::HasEvent(report->ClassType(), event) : aHandler->EventDescribed()) return;
  // The first three characters of the class name are cut off, so TppLabel appears as Label. The
  // text is complete before the delete because it takes the names from the handler.
  const String text = "Unable to load " + event + " code for " + aHandler->ComponentName() + ", \r\n" + event +
                      " is not a valid event for a " + String(component->ClassName()).substr(3) + ".";
  delete aHandler;
  ReportBindingProblem(text);
}

// ---- report module --------------------------------------------------------------------------

void TraCodeModule::SetReport(TppCustomReport* aReport) {
  // Setting the same report again does nothing, so the module is not registered twice for its
  // events.
  if (Report() == aReport) return;
  if (Report()) Report()->RemoveEventNotify(this);
  inherited::SetReport(aReport);
  if (!aReport) return;
  aReport->AddEventNotify(this);
  // Taken over before the test below, so that a report in the middle of a template load also holds
  // back its new module.
  AddFlags(aReport->Flags());
  const auto state = ComponentState();
  // While a stream or a template is being read, programs and components may still be missing;
  // Loaded or FlagsChanged does this work afterwards.
  if (state.Contains(csReading) || state.Contains(csLoading) || (Flags() & ppcfTemplateLoading)) return;
  BindHandlers();
  if (autoCompile_) CompileAll(false);
}

// The module frees itself, so the caller must not touch it after this call.
void TraCodeModule::LayoutCleared() { delete this; }

void TraCodeModule::Transfer(TppRelative* aSource) {
  // Transferring from itself is refused, as FreePrograms would destroy the very content to be
  // moved.
  if (!aSource || aSource == this) return;
  // The other module's content replaces this one's, as the base does with children.
  FreePrograms();
  inherited::Transfer(aSource);
  auto* other = dynamic_cast<TraCodeModule*>(aSource);
  if (!other) return;
  while (!other->eventHandlers_.empty()) other->eventHandlers_.front()->SetCodeModule(this);
  while (!other->procedures_.empty()) other->procedures_.front()->SetCodeModule(this);
  // The four pointers are copied into the list before the first move, so emptying the other
  // module's slots does not disturb the loop. As in the loops above, SetCodeModule takes each
  // program out of the other module and files it here.
  for (TraProgram* fixed : {other->constSection_, other->createProgram_, other->destroyProgram_, other->varSection_})
    if (fixed) fixed->SetCodeModule(this);
}

void TraCodeModule::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // A program's link is going, so the program is taken out of the module before the module can use
  // it again.
  if (auto* link = dynamic_cast<TraProgramCommunicator*>(aCommunicator)) RemoveProgram(link->Program());
}

void TraCodeModule::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Compiled code may refer to the component being removed, so the next CompileAll has to compile
  // everything again.
  if (Operation == opRemove && dynamic_cast<TppCommunicator*>(AComponent)) upToDate_ = false;
}

void TraCodeModule::FlagsChanged(Word aFlags) {
  inherited::FlagsChanged(aFlags);
  const bool active = !(Flags() & ppcfTemplateLoading);
  // Work is done just when the template flag actually changes; other flag changes, and the start
  // of a load, compile and bind nothing.
  if (active == active_) return;
  active_ = active;
  if (!active_) return;
  if (autoCompile_) CompileAll(false);
  BindHandlers();
}

TppCommunicator* TraCodeModule::FindUserName(const String& aUserName) {
  if (TppCommunicator* found = inherited::FindUserName(aUserName)) return found;
  // The fallback is for child reports: the module's owner is searched, and the result counts just
  // if it is a subreport. Anything else found there gives nil.
  if (!Report() || !Report()->ParentReport()) return nullptr;
  return dynamic_cast<TppSubReport*>(FindUserNameIn(aUserName, Owner()));
}

void TraCodeModule::GetUniqueName(TComponent* aChild, String& aName) {
  if (!aChild || aChild == this) {
    inherited::GetUniqueName(aChild, aName);
    return;
  }
  // The leading letter of the class name is dropped and a number added: a TraEventHandler becomes
  // raEventHandler1, or raEventHandler2 if the first is taken.
  const String base = String(aChild->ClassName()).substr(1);
  TComponent* container = ComponentState().Contains(csDesigning) && Owner() ? Owner() : this;
  for (int n = 1;; ++n) {
    aName = base + IntToStr(n);
    if (!container->FindComponent(aName)) return;
  }
}

void TraCodeModule::Loaded() {
  // Just the outermost code module does the work, once for the whole tree. A module with an
  // enclosing one, or without a report, goes straight to the inherited call.
  bool outermost = Report() != nullptr;
  for (TppCustomReport* report = ParentReportOf(Report()); report && outermost; report = ParentReportOf(report))
    if (GetCodeModule(report)) outermost = false;
  if (outermost) {
    try {
      if (autoCompile_) CompileAll(false);
      BindHandlers();
      std::vector<TppSubReport*> subReports;
      // CompileAll passes itself on to the subreports' modules, but BindHandlers treats a single
      // module, so the nested ones at all depths are visited here.
      Report()->GetAllSubReports(subReports);
      for (TppSubReport* subReport : subReports)
        if (TraCodeModule* module = GetCodeModule(subReport->Report())) module->BindHandlers();
    } catch (...) {
      // The inherited step is carried out even when compiling or binding fails, and the error is
      // passed on afterwards.
      inherited::Loaded();
      throw;
    }
  }
  inherited::Loaded();
  // Compiling and binding can mark the report as modified, for instance when a handler is dropped;
  // a report that has just been loaded should not look edited.
  if (outermost) Report()->GetMainReport()->SetModified(false);
}

void TraCodeModule::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "ProgramStream",
      [this](TStream& stream) { raReadProgramStream(stream, [this](TraProgram* program) { program->SetCodeModule(this); }); },
      [this](TStream& stream) { raWriteProgramStream(StreamOrder(), stream); }, true);
}

TraCodeModule* TraCodeModule::CreateForReport(TppCustomReport* aReport) {
  if (!aReport) return nullptr;
  // An existing module is returned at once, without looking at the enclosing reports.
  if (TraCodeModule* existing = GetCodeModule(aReport)) return existing;
  auto* module = static_cast<TraCodeModule*>(TppReportModule::CreateForReport(StaticClass(), aReport));
  // Calls itself outward until it meets a report that has a module or the main report, so that a
  // chain of lookups from the new module finds one at each level it fills.
  if (TppCustomReport* parent = aReport->ParentReport(); parent && !GetCodeModule(parent)) CreateForReport(parent);
  return module;
}

// ---- module-level routines ------------------------------------------------------------------

TraCodeModule* GetCodeModule(TppCustomReport* aReport) {
  if (!aReport) return nullptr;
  // The first code module in the report's list wins.
  for (TppReportModule* module : aReport->Modules())
    if (auto* code = dynamic_cast<TraCodeModule*>(module)) return code;
  return nullptr;
}

void GetChildCodeModules(TppCustomReport* aReport, TStrings* aList) {
  std::vector<TppSubReport*> subReports;
  // A nil report leaves the vector empty, so the caller's list is simply cleared.
  if (aReport) aReport->GetSubReports(subReports);
  AddCodeModulesOf(subReports, aList);
}

void GetAllCodeModules(TppCustomReport* aReport, TStrings* aList) {
  std::vector<TppSubReport*> subReports;
  if (aReport) aReport->GetAllSubReports(subReports);
  AddCodeModulesOf(subReports, aList);
}

// ---- the code template ----------------------------------------------------------------------

void TraCodeModuleTemplate::ComponentRead(TComponent* aComponent) {
  inherited::ComponentRead(aComponent);
  auto* loaded = dynamic_cast<TraCodeModule*>(LoadedModule());
  auto* target = dynamic_cast<TraCodeModule*>(Module());
  // Acts when the module being imported has itself been read, not for other components in the
  // template.
  if (!loaded || loaded != aComponent || !target) return;
  // Goes from last to first because deleting a handler shortens the list; the indexes still to
  // come stay valid.
  for (int i = loaded->GetEventHandlerCount() - 1; i >= 0; --i) {
    auto* handler = dynamic_cast<TraEventHandler*>(loaded->GetEventHandler(i));
    if (!handler || target->FindUserName(handler->ComponentName())) continue;
    // Raising here lets the load put the module's own programs back.
    if (!ContinueAfterLoadError(NoObjectText("import", handler))) throw ETemplateLoadError("Unable to import code module.");
    delete handler;
  }
}

void RegisterCodeModuleClasses() {
  RegisterClass(TraCodeModule::StaticClass());
  RegisterClass(TraCodeModuleTemplate::StaticClass());
}

void UnregisterCodeModuleClasses() {
  UnRegisterClass(TraCodeModuleTemplate::StaticClass());
  UnRegisterClass(TraCodeModule::StaticClass());
}
