// A report with a code module, owned by a form: a detail band holding Label1, and helpers that
// put programs into the module by their filing role.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"
#include "report/script/tests/CompiledProgram.h"

class CodeModuleFixture : public ::testing::Test {
 protected:
  CodeModuleFixture() {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    RegisterReportClasses();
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    detail = new TppDetailBand(form.get());
    detail->SetName("ppDetailBand1");
    detail->SetReport(report);
    label = new TppLabel(form.get());
    label->SetName("ppLabel1");
    label->SetUserName("Label1");
    label->SetBand(detail);
    module = TraCodeModule::CreateForReport(report);
  }

  // A program of the class with the source, joined to the module under the role.
  template <class T = TraProgram>
  T* AddProgram(TraCodeModule* aModule, Integer aChildType, const String& aName, const String& aSource) {
    auto* program = new T();
    program->SetChildType(aChildType);
    program->SetProgramName(aName);
    program->SetSource(aSource);
    program->SetCodeModule(aModule);
    return program;
  }
  TraProgram* AddVarSection(TraCodeModule* aModule, const String& aDeclarations) {
    return AddProgram<TraVarProgram>(aModule, raVarSectionChild, "Globals",
                                     "procedure Globals;\r\nvar\r\n" + aDeclarations + "\r\nbegin\r\nend;\r\n");
  }
  TraProgram* AddConstSection(TraCodeModule* aModule, const String& aDeclarations) {
    return AddProgram<TraConstProgram>(aModule, raConstSectionChild, "GlobalConsts",
                                       "procedure GlobalConsts;\r\nconst\r\n" + aDeclarations + "\r\nbegin\r\nend;\r\n");
  }

  // A subreport in the detail band whose child report has its own code module.
  TppChildReport* AddSubReport(const String& aUserName) {
    subReport = new TppSubReport(form.get());
    subReport->SetName("ppSubReport1");
    subReport->SetBand(detail);
    subReport->SetUserName(aUserName);
    subReport->CreateReport(report);
    return subReport->Report();
  }

  std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
  TppReport* report = nullptr;
  TppDetailBand* detail = nullptr;
  TppLabel* label = nullptr;
  TppSubReport* subReport = nullptr;
  TraCodeModule* module = nullptr;
};
