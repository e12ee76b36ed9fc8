// The code module: filing by role with the empty mark and the up-to-date rules, the global
// order, compiling in passes, the production events, the global names seen from enclosing
// reports, and the objects a program finds.
#include <gtest/gtest.h>

#include "platform/gui/DataModule.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/tests/CodeModuleFixture.h"

namespace {

// Follows a report's code module through its life: small source programs are filed in it by role,
// compiled, run and finally freed. The fixture supplies a report with an empty module, and the
// tests add programs, then compile through CompileAll, CompileSource or the start of production.
// Results are mostly read back as the display text of global variables, which keep their values
// between runs. Programs and modules refer to each other, so the tests also check what deleting
// either one does to the other.
String Shown(TraValue* aValue) { return aValue ? aValue->GetDisplayText() : String("<none>"); }

String GlobalValue(TraCodeModule* aModule, const String& aName) {
  TraProgram* section = aModule->VarSection();
  // The section is tested in the loop condition, so a module without one falls through to the last
  // line.
  for (int i = 0; section && i < section->GetVariableCount(); ++i)
    if (section->GetVariable(i)->VarName() == aName) return Shown(section->GetVariable(i)->Value());
  return "<missing>";
}

// The body starts on the third line of the source, and no line break follows the final "end;".
String Procedure(const String& aName, const String& aBody) {
  return "procedure " + aName + ";\r\nbegin\r\n" + aBody + "\r\nend;";
}

}  // namespace

// The production events are sent through the report, so the module gets them as a subscriber, not
// by a direct call.
class CodeModuleTest : public CodeModuleFixture {
 protected:
  void StartProduction() { report->SendEventNotify(report, ppEvent::ProducerStartProduction, nullptr); }
  void EndProduction() { report->SendEventNotify(report, ppEvent::ProducerEndProduction, nullptr); }
};

TEST_F(CodeModuleTest, ProgramsAreFiledByRoleWithTheEmptyMarkAndTheUpToDateRules) {
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
  EXPECT_EQ(module->Template()->FileExtension(), "ctm");
  EXPECT_EQ(module->Template()->FileFilter(), "Report Code file (*.ctm)|*.ctm");
  // Cleared so that the check after the first program shows that filing it is what marks the
  // report as modified.
  report->SetModified(false);

  TraProgram* vars = AddVarSection(module, "  Count: Integer;");
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_TRUE(report->Modified());
  EXPECT_EQ(module->VarSection(), vars);
  TraProgram* consts = AddConstSection(module, "  Limit = 3;");
  TraProgram* start = AddProgram(module, raCreateProgramChild, "Start", Procedure("Start", ""));
  TraProgram* stop = AddProgram(module, raDestroyProgramChild, "Stop", Procedure("Stop", ""));
  TraProgram* proc = AddProgram(module, raProcedureChild, "Proc", Procedure("Proc", ""));
  // Type 5 ends up among the event handlers. They have their own list, so this program is at index
  // 0 just as Proc is at index 0 of the procedures.
  TraProgram* other = AddProgram(module, 5, "Other", Procedure("Other", ""));
  EXPECT_EQ(module->ConstSection(), consts);
  EXPECT_EQ(module->CreateProgram(), start);
  EXPECT_EQ(module->DestroyProgram(), stop);
  EXPECT_EQ(module->IndexOfProcedure(proc), 0);
  EXPECT_EQ(module->IndexOfEventHandler(other), 0);

  // A second program of a fixed role takes the slot; the one it held goes.
  TraProgram* newer = AddProgram(module, raCreateProgramChild, "Start2", Procedure("Start2", ""));
  EXPECT_EQ(module->CreateProgram(), newer);

  // Adding programs does not compile them; this call brings the module up to date.
  module->CompileAll(false);
  EXPECT_TRUE(module->UpToDate());
  delete other;  // a handler leaving: the rest needs nothing
  EXPECT_TRUE(module->UpToDate());
  delete proc;  // a global program leaving: compile everything again
  EXPECT_FALSE(module->UpToDate());
  module->CompileAll(false);
  // Even one added space counts as a change of the source.
  vars->SetSource(vars->GetSource() + " ");  // a global declaration changing
  EXPECT_FALSE(module->UpToDate());

  // The program first called start is left out, because newer took its slot and it must not be
  // deleted again. Each deletion also takes the program out of the module, so the empty mark
  // returns after the last.
  for (TraProgram* p : {vars, consts, newer, stop}) delete p;
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
}

TEST_F(CodeModuleTest, TheGlobalOrderPutsProceduresBeforeTheFixedSlots) {
  TraProgram* a = AddProgram(module, raProcedureChild, "A", Procedure("A", ""));
  TraProgram* b = AddProgram(module, raProcedureChild, "B", Procedure("B", ""));
  TraProgram* vars = AddVarSection(module, "  Count: Integer;");
  TraProgram* handler = AddProgram(module, 0, "H", Procedure("H", ""));
  // The fixed slots count even when empty: two procedures and four slots make 6, and the handler
  // is not included.
  EXPECT_EQ(module->GetGlobalProgramCount(), 6);
  EXPECT_EQ(module->GetGlobalProgram(0), a);
  EXPECT_EQ(module->GetGlobalProgram(1), b);
  // The const slot comes right after the procedures and is empty here, which puts the var section
  // at 3.
  EXPECT_EQ(module->GetGlobalProgram(2), nullptr);
  EXPECT_EQ(module->GetGlobalProgram(3), vars);
  EXPECT_EQ(module->IndexOfGlobalProgram(vars), 3);
  EXPECT_EQ(module->IndexOfGlobalProgram(b), 1);
  EXPECT_EQ(module->IndexOfGlobalProgram(nullptr), 2);  // the empty const slot
  // Event handlers are not global programs, so the search finds nothing.
  EXPECT_EQ(module->IndexOfGlobalProgram(handler), -1);
}

TEST_F(CodeModuleTest, SettingTheProgramTypeFilesTheProgramAgainInItsRole) {
  AddProgram(module, raProcedureChild, "First", Procedure("First", ""));
  TraProgram* p = AddProgram(module, raProcedureChild, "P", Procedure("P", ""));
  // The type is set by name through the published property.
  SetEnumProp(p, "ProgramType", "ttFunction");
  EXPECT_EQ(p->ProgramType(), ttFunction);
  // Filing the program again may change its place among the procedures, so only its presence is
  // checked.
  EXPECT_GE(module->IndexOfProcedure(p), 0);
  EXPECT_EQ(p->CodeModule(), module);
  TraProgram* vars = AddVarSection(module, "  Count: Integer;");
  SetEnumProp(vars, "ProgramType", "ttProcedure");
  // The role decides the slot, not the program type: the var section stays where it is although
  // its type now says procedure.
  EXPECT_EQ(module->VarSection(), vars);
}

TEST_F(CodeModuleTest, ProceduresCompileInTwoPassesAndABrokenOneRaisesWithRaise) {
  // Caller is filed before the Callee it names, so compiling in one pass in filing order would
  // meet an unknown name.
  TraProgram* caller = AddProgram(module, raProcedureChild, "Caller", Procedure("Caller", "  Callee;"));
  TraProgram* callee = AddProgram(module, raProcedureChild, "Callee", Procedure("Callee", ""));
  module->CompileAll(true);
  EXPECT_TRUE(caller->Compiled()) << SyntaxErrorText(*caller);
  EXPECT_TRUE(callee->Compiled());

  AddProgram(module, raProcedureChild, "Foo", Procedure("Foo", "  x := ;"));
  try {
    // With true the first program that cannot compile ends the call with an exception naming it.
    module->CompileAll(true);
    ADD_FAILURE() << "compiled";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), "Could not compile program: Foo");
  }
  // The mark must be cleared even when an exception leaves the compile early.
  EXPECT_FALSE(module->Compiling());
  // Without raising the others still compile.
  module->SetUpToDate(false);
  // Foo is still broken, but with false the module goes on and Caller compiles.
  module->CompileAll(false);
  EXPECT_TRUE(caller->Compiled());
}

TEST_F(CodeModuleTest, ProductionRunsTheGlobalProgramsOnceAndTheDestructionAtTheEnd) {
  AddVarSection(module, "  Starts, Stops: Integer;");
  AddProgram(module, raCreateProgramChild, "Start", Procedure("Start", "  Starts := Starts + 1;"));
  AddProgram(module, raDestroyProgramChild, "Stop", Procedure("Stop", "  Stops := Stops + 1;"));
  StartProduction();
  // A second start while the module is running is ignored, so Starts is 1 and not 2.
  StartProduction();
  EXPECT_TRUE(module->Running());
  EXPECT_EQ(GlobalValue(module, "Starts"), "1");
  EXPECT_EQ(GlobalValue(module, "Stops"), "0");
  EndProduction();
  EXPECT_FALSE(module->Running());
  // The globals can still be read after production has ended.
  EXPECT_EQ(GlobalValue(module, "Stops"), "1");
  EndProduction();  // not running: nothing runs
  EXPECT_EQ(GlobalValue(module, "Stops"), "1");
}

TEST_F(CodeModuleTest, ARunErrorNamesTheProgramAndASyntaxErrorStopsProduction) {
  // An endless loop stopped by the run budget: the run error is replaced by the program's name.
  TraProgram* start = AddProgram(module, raCreateProgramChild, "Start",
                                 "procedure Start;\r\nvar\r\n  i: Integer;\r\nbegin\r\n  while True do i := i + 1;\r\nend;");
  // Compiled on its own first, to prove that the failure below comes from running and not from the
  // source.
  start->CompileSource();
  ASSERT_EQ(SyntaxErrorText(*start), "");
  // Without a limit the loop would never return.
  TraRunBudget::Set(1000);
  try {
    StartProduction();
    ADD_FAILURE() << "ran";
  } catch (const ECodeError& e) {
    EXPECT_EQ(e.Message(), "Could not run program: Start");
  }
  // The budget is set through a static call, so the 1000 would otherwise also bind programs that
  // run later.
  TraRunBudget::Set(-1);
  // A start that fails does not leave the module marked as running.
  EXPECT_FALSE(module->Running());

  // The same program is kept and given a source that cannot compile, so this time production fails
  // before it can run.
  module->CreateProgram()->SetSource(Procedure("Start", "  x := ;"));
  EXPECT_THROW(StartProduction(), ECodeError);
  EXPECT_FALSE(module->Running());
}

TEST_F(CodeModuleTest, EditingAGlobalProcedureRecompilesTheModule) {
  AddVarSection(module, "  Total: Integer;");
  TraProgram* add = AddProgram(module, raProcedureChild, "Add", Procedure("Add", "  Total := Total + 1;"));
  TraProgram* user = AddProgram(module, raProcedureChild, "User", Procedure("User", "  Add;"));
  module->CompileAll(true);
  ASSERT_TRUE(user->Compiled());
  // The step changes from 1 to 10 so that the total shows which version of Add was called.
  add->SetSource(Procedure("Add", "  Total := Total + 10;"));
  EXPECT_FALSE(module->UpToDate());
  // Compiling the one edited program brings the whole module up to date, including User, which
  // calls it.
  add->CompileSource();
  EXPECT_TRUE(module->UpToDate());
  EXPECT_TRUE(user->Compiled());
  EXPECT_TRUE(module->VarSection()->Compiled());
  // The edited procedure still reaches the variable the module holds.
  module->RunProgram(user);
  module->RunProgram(add);
  // User adds 10 through Add and the direct run adds 10 more. Had User kept the old Add, the total
  // would be 11.
  EXPECT_EQ(GlobalValue(module, "Total"), "20");
}

TEST_F(CodeModuleTest, GlobalConstantsAndVariablesMayNotShareAName) {
  TraProgram* consts = AddConstSection(module, "  Limit = 3;\r\n  X = 1;");
  consts->CompileSource();
  ASSERT_TRUE(consts->Compiled()) << SyntaxErrorText(*consts);
  TraProgram* vars = AddVarSection(module, "  Count: Integer;\r\n  X: Integer;");
  vars->CompileSource();
  EXPECT_EQ(SyntaxErrorText(*vars), "5 'X' is already declared as a global constant. @4:2");
  ASSERT_EQ(vars->GetSyntaxErrorCount(), 1);
  EXPECT_EQ(vars->GetSyntaxError(0)->TokenText, "X");

  // With the constants gone the name is free again and the same var section compiles.
  delete consts;
  vars->CompileSource();
  ASSERT_TRUE(vars->Compiled()) << SyntaxErrorText(*vars);
  consts = AddConstSection(module, "  X = 1;");
  consts->CompileSource();
  EXPECT_EQ(SyntaxErrorText(*consts), "4 'X' is already declared as a global variable. @3:2");
}

TEST_F(CodeModuleTest, AChildReportsProgramsSeeTheMainReportsGlobals) {
  AddConstSection(module, "  Rate = 7;");
  AddVarSection(module, "  Total: Integer;");
  AddProgram(module, raProcedureChild, "Twice", "function Twice(n: Integer): Integer;\r\nbegin\r\n  Result := n * 2;\r\nend;");
  AddProgram(module, raProcedureChild, "GlobalProcedure1", Procedure("GlobalProcedure1", ""));
  // The main module is compiled before the child's, whose handler uses its constant, variable and
  // function.
  module->CompileAll(true);

  auto* child = new TppChildReport(form.get());
  child->SetName("ppChildReport1");
  // The parent link is what lets the child's module find the enclosing one.
  child->SetParentReport(report);
  TraCodeModule* childModule = TraCodeModule::CreateForReport(child);
  EXPECT_EQ(childModule->GetParentCodeModule(), module);
  EXPECT_EQ(module->GetParentCodeModule(), nullptr);
  TraProgram* handler = AddProgram(childModule, 0, "H", Procedure("H", "  Total := Twice(Rate) + Total;"));
  childModule->CompileAll(true);
  ASSERT_TRUE(handler->Compiled()) << SyntaxErrorText(*handler);
  childModule->RunProgram(handler);
  childModule->RunProgram(handler);
  // Each run adds Twice(7), which is 14, to the main report's own Total, so two runs give 28.
  EXPECT_EQ(GlobalValue(module, "Total"), "28");

  // The main module already has GlobalProcedure1, and a new name must differ from those of
  // enclosing modules too.
  EXPECT_EQ(childModule->GetUniqueProgramName("GlobalProcedure"), "GlobalProcedure2");
  // No program uses this base name, so numbering starts at 1 and the spelling is kept as given.
  EXPECT_EQ(childModule->GetUniqueProgramName("globalfunction"), "globalfunction1");
}

TEST_F(CodeModuleTest, CreatingForAChildReportCreatesTheEnclosingModulesToo) {
  auto* middle = new TppChildReport(form.get());
  middle->SetParentReport(report);
  auto* inner = new TppChildReport(form.get());
  inner->SetParentReport(middle);
  // The fixture has already made a module for the report; it is removed so that the chain of three
  // starts without any.
  delete module;
  ASSERT_EQ(GetCodeModule(report), nullptr);
  TraCodeModule* innerModule = TraCodeModule::CreateForReport(inner);
  EXPECT_EQ(GetCodeModule(inner), innerModule);
  EXPECT_NE(GetCodeModule(middle), nullptr);
  EXPECT_NE(GetCodeModule(report), nullptr);
  // Asking again returns the existing module instead of making a second one.
  EXPECT_EQ(TraCodeModule::CreateForReport(inner), innerModule);
}

TEST_F(CodeModuleTest, ProgramsFindReportObjectsAndPipelines) {
  TObject* found = nullptr;
  TraProgram* program = AddProgram(module, raProcedureChild, "P", Procedure("P", ""));
  // The label's user name is Label1, so the lookup ignores case.
  ASSERT_TRUE(program->OnFindObject(program, "label1", found));
  EXPECT_EQ(found, label);

  // A module owned apart from its report: the owner's pipelines come next, the last of two
  // with one user name winning.
  delete module;
  auto moduleOwner = std::make_unique<TComponent>(nullptr);
  auto* apart = new TraCodeModule(moduleOwner.get());
  apart->SetReport(report);
  // The first program was freed with its module, so the variable is pointed at a new one.
  program = AddProgram(apart, raProcedureChild, "P", Procedure("P", ""));
  auto* first = new TppRowsPipeline(moduleOwner.get());
  first->SetUserName("Rows");
  // Gets its name while it has no owner and joins the first one's owner afterwards. The two checks
  // below confirm that both pipelines kept the name Rows.
  auto* second = new TppRowsPipeline(nullptr);
  second->SetUserName("Rows");
  moduleOwner->InsertComponent(second);
  ASSERT_EQ(first->UserName(), "Rows");
  ASSERT_EQ(second->UserName(), "Rows");
  ASSERT_TRUE(program->OnFindObject(program, "ROWS", found));
  EXPECT_EQ(found, second);

  // Then the pipelines the report reaches: here one of the application's data modules.
  auto elsewhere = std::make_unique<TDataModule>(nullptr);
  // Its owner is linked neither to the report nor to the module's owner, so only the wider search
  // can find it.
  auto* far = new TppRowsPipeline(elsewhere.get());
  far->SetUserName("FarRows");
  ASSERT_TRUE(program->OnFindObject(program, "FarRows", found));
  EXPECT_EQ(found, far);
  // A failed search also clears the result, which still held the previous pipeline.
  EXPECT_FALSE(program->OnFindObject(program, "Nothing", found));
  EXPECT_EQ(found, nullptr);
}

TEST_F(CodeModuleTest, SubReportsCompileWithTheMainModuleAndNameTheChain) {
  AddVarSection(module, "  Total: Integer;");
  TppChildReport* child = AddSubReport("Orders");
  TraCodeModule* childModule = TraCodeModule::CreateForReport(child);
  TraProgram* handler = AddProgram(childModule, 0, "H", Procedure("H", "  Total := Total + 5;"));
  // Only the main module is told to compile, yet the handler in the subreport's module must be
  // ready afterwards.
  module->CompileAll(false);
  ASSERT_TRUE(handler->Compiled()) << SyntaxErrorText(*handler);
  childModule->RunProgram(handler);
  EXPECT_EQ(GlobalValue(module, "Total"), "5");

  TStringList chain;
  // The chain runs from the main report down to this one, pairing each caption with its module.
  childModule->GetReportChain(&chain);
  ASSERT_EQ(chain.Count(), 2);
  EXPECT_EQ(chain[0], "Main");
  EXPECT_EQ(chain.Objects(0), module);
  EXPECT_EQ(chain[1], subReport->GetCaption());
  EXPECT_EQ(chain.Objects(1), childModule);

  TStringList children;
  GetChildCodeModules(report, &children);
  ASSERT_EQ(children.Count(), 1);
  EXPECT_EQ(children.Objects(0), childModule);
  // The list still has its entry from the call before; the count stays at 1, so the results are
  // not piled up.
  GetAllCodeModules(report, &children);
  EXPECT_EQ(children.Count(), 1);

  // A subreport component of the owner answers for the child report's module.
  EXPECT_EQ(childModule->FindUserName("orders"), subReport);
  // An unknown name gives null instead of an error.
  EXPECT_EQ(module->FindUserName("Nobody"), nullptr);
}

TEST_F(CodeModuleTest, TheModulesTemplateReplacesItsProgramsAndCompilesThemWhenDone) {
  AddVarSection(module, "  Count: Integer;");
  AddProgram(module, raProcedureChild, "Bump", Procedure("Bump", "  Count := Count + 1;"));
  TMemoryStream stream;
  module->Template()->SaveToStream(stream);
  // Starting anew drops the programs but leaves the module attached to its report.
  module->Template()->New();
  EXPECT_TRUE(module->IsEmpty());
  EXPECT_TRUE(module->Flags() & ppcfEmptyModule);
  EXPECT_EQ(module->Report(), report);

  // Saving left the position at the end of the stream, so it is rewound before loading.
  stream.SetPosition(0);
  module->Template()->LoadFromStream(stream);
  ASSERT_EQ(module->GetProcedureCount(), 1);
  ASSERT_NE(module->VarSection(), nullptr);
  // The loaded programs must belong to this module, not only be listed in it.
  EXPECT_EQ(module->GetProcedure(0)->CodeModule(), module);
  EXPECT_FALSE(module->Flags() & ppcfEmptyModule);
  EXPECT_FALSE(module->Flags() & ppcfTemplateLoading);
  EXPECT_TRUE(module->Active());
  // Active again, the module compiled what it took.
  EXPECT_TRUE(module->GetProcedure(0)->Compiled()) << SyntaxErrorText(*module->GetProcedure(0));
  // The loaded variable starts at 0, so one run of Bump gives 1.
  module->RunProgram(module->GetProcedure(0));
  EXPECT_EQ(GlobalValue(module, "Count"), "1");
}

TEST_F(CodeModuleTest, AnInactiveModuleCompilesNothingAndAClearedLayoutFreesIt) {
  TraProgram* p = AddProgram(module, raProcedureChild, "P", Procedure("P", ""));
  // The loading flag alone makes the module inactive.
  module->AddFlags(ppcfTemplateLoading);
  EXPECT_FALSE(module->Active());
  // Returns without raising and compiles nothing, even though true is passed.
  module->CompileAll(true);
  EXPECT_FALSE(p->Compiled());
  module->RemoveFlags(ppcfTemplateLoading);
  EXPECT_TRUE(module->Active());
  // No compile was asked for in between: removing the flag is itself what compiles the waiting
  // program.
  EXPECT_TRUE(p->Compiled());

  // The report's notice that a template is loading frees the module, so the fixture's pointer and
  // p must not be used from here on.
  report->SendNotify(ppopTemplateLoading);
  EXPECT_EQ(GetCodeModule(report), nullptr);
}

TEST_F(CodeModuleTest, DestroyingTheModuleFreesItsProgramsAndDetaches) {
  AddVarSection(module, "  Count: Integer;");
  AddProgram(module, raProcedureChild, "P", Procedure("P", ""));
  AddProgram<TraEventHandler>(module, 0, "H", Procedure("H", ""));
  // Taken while the module still exists, so that the check below does not depend on how many other
  // subscribers there are.
  const int subscribers = report->EventNotifyCount();
  delete module;
  EXPECT_EQ(GetCodeModule(report), nullptr);
  // Exactly one subscriber fewer: the module takes out its own entry and leaves the others.
  EXPECT_EQ(report->EventNotifyCount(), subscribers - 1);
  // Sending the production events reaches no freed module.
  report->SendEventNotify(report, ppEvent::ProducerStartProduction, nullptr);
}
