// TraCodeModule: the scripts a report carries. It owns the global const and var sections, the
// global creation and destruction programs, the global procedures and functions and the event
// handlers; stores their source in the binary property "ProgramStream" (report/script/
// ProgramStream.h); compiles them when loaded and when production begins; runs the global
// programs on the report's production events (70 begins, 71 ends); and answers the compiler's
// questions about global names, walking outward through the code modules of enclosing reports.
#pragma once

#include <vector>

#include "report/engine/ReportModule.h"
#include "report/script/Program.h"

class TStrings;
class TppCustomReport;
class TraEventHandler;

// The child types under which the module files its global programs.
enum : Integer {
  raVarSectionChild = 17,
  raConstSectionChild = 18,
  raCreateProgramChild = 19,
  raDestroyProgramChild = 20,
  raProcedureChild = 21,
};

// The link through which a program hears that its code module goes.
class TraProgramCommunicator : public TppCommunicator {
  KOVAR_CLASS(TraProgramCommunicator, TppCommunicator)
  using OwnerType = TComponent;

  explicit TraProgramCommunicator(TraProgram* aProgram = nullptr) : TppCommunicator(nullptr), program_(aProgram) {}

  TraProgram* Program() const { return program_; }
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  TraProgram* program_;
};

class TraCodeModule : public TppReportModule {
  KOVAR_CLASS(TraCodeModule, TppReportModule)
  using OwnerType = TComponent;

  explicit TraCodeModule(TComponent* aOwner);
  // Frees the event handlers and the procedures last to first, then the fixed sections.
  ~TraCodeModule() override;

  // ---- the lists ----
  int GetProcedureCount() const { return static_cast<int>(procedures_.size()); }
  TraProgram* GetProcedure(int index) const { return procedures_.at(static_cast<std::size_t>(index)); }
  int IndexOfProcedure(const TraProgram* aProgram) const;
  int GetEventHandlerCount() const { return static_cast<int>(eventHandlers_.size()); }
  TraProgram* GetEventHandler(int index) const { return eventHandlers_.at(static_cast<std::size_t>(index)); }
  int IndexOfEventHandler(const TraProgram* aProgram) const;
  // The slots hold whatever program carries their ChildType (a stream decides).
  TraProgram* ConstSection() const { return constSection_; }
  TraProgram* VarSection() const { return varSection_; }
  TraProgram* CreateProgram() const { return createProgram_; }
  TraProgram* DestroyProgram() const { return destroyProgram_; }

  // The procedures and functions (0..n-1), then the const section, the var section, the
  // creation and the destruction program; an empty fixed slot is nil (and matches nil).
  int GetGlobalProgramCount() const { return GetProcedureCount() + 4; }
  TraProgram* GetGlobalProgram(int index) const;
  int IndexOfGlobalProgram(const TraProgram* aProgram) const;

  // Files a program by its ChildType; called by the program as it joins.
  void AddProgram(TraProgram* aProgram);
  // Drops the filing and the hooks; called by the program as it leaves.
  void RemoveProgram(TraProgram* aProgram);
  static void RemoveHooks(TraProgram* aProgram);
  // The const section, the var section or one of the procedures.
  bool IsGlobalDeclaration(const TraProgram* aProgram) const;
  // The creation program, the destruction program or any global declaration.
  bool IsGlobalProgram(const TraProgram* aProgram) const;
  // Every program in stream order: const, var, creation, destruction, procedures, handlers.
  std::vector<TraProgram*> StreamOrder() const;

  // ---- compiling and running ----
  // Compiles the sections, the procedures (twice for those still uncompiled, so that a call of
  // one declared below compiles), the global programs and the handlers, each only when needed
  // once the module is up to date; then the direct subreports' modules. With aRaise the first
  // program that does not compile raises ECodeError.
  void CompileAll(bool aRaise);
  void CompileProgram(TraProgram* aProgram, bool aRaise);
  // Any exception of the run becomes ECodeError "Could not run program: <name>".
  void RunProgram(TraProgram* aProgram);
  bool Running() const { return running_; }
  bool Compiling() const { return compiling_; }
  bool UpToDate() const { return upToDate_; }
  void SetUpToDate(bool value) { upToDate_ = value; }
  bool Active() const { return active_; }
  bool AutoCompile() const { return autoCompile_; }
  void SetAutoCompile(bool value) { autoCompile_ = value; }

  // ---- binding ----
  // After loading, attaching and template loading: drops OnFormat handlers, renames every
  // program after its component, binds each handler to its component (a stored name one
  // character too long falls back to the shorter one when that component has no handler for
  // the event yet) and drops those that cannot bind or whose event the component lacks.
  // Each drop is a warning box where a box may be shown (handed to the main thread from a
  // print or preview worker, the binding going on), else ETemplateLoadError.
  void BindHandlers();

  // ---- names ----
  // Case-insensitive in this module's procedures, then in the enclosing reports' modules.
  TraProgram* FindProgram(const String& aName) const;
  // The base followed by the first number whose name FindProgram does not know.
  String GetUniqueProgramName(const String& aBase) const;
  // The first handler bound to the component whose EventName is exactly the name.
  TraEventHandler* FindEventHandler(TppCommunicator* aComponent, const String& aEventName) const;
  // A new handler joined to the module with its default source; nil when one exists.
  TraEventHandler* CreateEventHandler(TppCommunicator* aComponent, const String& aEventName);
  TraCodeModule* GetParentCodeModule() const;
  // Inserts at the front, for this module and each enclosing one, the caption ("Main" for the
  // main report) with the module as object: outermost first.
  void GetReportChain(TStrings* aList);

  // ---- report module ----
  bool IsEmpty() const override;
  void SetReport(TppCustomReport* aReport) override;
  void LayoutCleared() override;
  void Transfer(TppRelative* aSource) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void FlagsChanged(Word aFlags) override;
  TppCommunicator* FindUserName(const String& aUserName) override;
  void GetUniqueName(TComponent* aChild, String& aName) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;

  // The module of the report, and, while its parent report has none, one for each enclosing
  // report up to the main report.
  static TraCodeModule* CreateForReport(TppCustomReport* aReport);

 private:
  void InstallHooks(TraProgram* aProgram);
  void CompileProgram(TraProgram* aProgram, bool aRaise, bool aOnlyIfNeeded);
  // Takes the program out of every list; false when it was in none.
  bool Unfile(TraProgram* aProgram);
  void FreePrograms();

  // The program hooks.
  void ProgramCompiled(TraProgram* aProgram);
  void FindConstant(const String& aName, TraValue*& aValue);
  void FindVariable(const String& aName, TraValue*& aValue);
  void FindProgramValue(const String& aName, TraValue*& aValue);
  bool FindObject(TraProgram* aProgram, const String& aName, TObject*& aObject);
  void SourceChanged(TraProgram* aProgram, bool& aNotify);
  void ValidateIdentifier(TraProgram* aProgram, TraToken* aToken, TraSyntaxError*& aError);

  void ProductionBegins();
  void ProductionEnds();

  // The program is still one of this module's.
  bool Holds(const TraProgram* aProgram) const;
  // False when the handler was dropped.
  bool ResolveComponent(TraEventHandler* aHandler);
  void ValidateEvent(TraEventHandler* aHandler);
  // Another handler of the module answers the event for that component.
  bool HasOtherHandler(const TraEventHandler* aHandler, TppCommunicator* aComponent);

  bool recompileGuard_ = false;
  bool keepSections_ = false;
  bool compiling_ = false;
  bool running_ = false;
  TraProgram* constSection_ = nullptr;
  TraProgram* createProgram_ = nullptr;
  TraProgram* destroyProgram_ = nullptr;
  std::vector<TraProgram*> procedures_;
  TraProgram* varSection_ = nullptr;
  bool upToDate_ = false;
  std::vector<TraProgram*> eventHandlers_;
  bool active_ = true;
  bool autoCompile_ = true;
};

// Imports code from a ".ctm" template: handlers whose component the target report lacks are
// reported through the template's error hook and left out, or stop the import.
class TraCodeModuleTemplate : public TppReportModuleTemplate {
  KOVAR_CLASS(TraCodeModuleTemplate, TppReportModuleTemplate)

  explicit TraCodeModuleTemplate(TppReportModule* aModule = nullptr) : TppReportModuleTemplate(aModule) {}

 protected:
  void ComponentRead(TComponent* aComponent) override;
};

// The report's code module; nil for nil or when it has none.
TraCodeModule* GetCodeModule(TppCustomReport* aReport);
// The code modules of the report's direct subreports, or of all of them depth first, as
// subreport captions with the modules as objects (cleared first; subreports without one are
// left out).
void GetChildCodeModules(TppCustomReport* aReport, TStrings* aList);
void GetAllCodeModules(TppCustomReport* aReport, TStrings* aList);
