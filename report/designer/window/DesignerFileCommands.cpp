// The designer window's file handling: the save prompt, saving and loading a report's layout
// through its template, the file forms of Load From File and Save To File, the document
// history, the New gallery and wizards, and closing and printing from the File menu.
#include <memory>

#include "platform/gui/Dialogs.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerFileCommands.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DocHistory.h"
#include "report/designer/wizards/NewReportChoice.h"
#include "report/designer/wizards/Wizard.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/Viewer.h"

namespace {

// Puts the template's storage settings back however the command ends.
class TTemplateRestore {
 public:
  explicit TTemplateRestore(TppTemplate* aTemplate)
      : template_(aTemplate), name_(aTemplate->GetDescription()), fileName_(aTemplate->FileName()),
        saveTo_(aTemplate->SaveTo()), offset_(aTemplate->Offset()) {}
  // The file chosen for the one command is not kept for a template that stores elsewhere.
  ~TTemplateRestore() {
    template_->SetSaveTo(saveTo_);
    template_->SetOffset(offset_);
    template_->SetFileName(fileName_);
    template_->SetDescription(name_);
  }
  TTemplateRestore(const TTemplateRestore&) = delete;
  TTemplateRestore& operator=(const TTemplateRestore&) = delete;

 private:
  TppTemplate* template_;
  String name_;
  String fileName_;
  TppSaveToType saveTo_;
  Integer offset_;
};

bool IsSubreportTab(TppDesignerWindow& aWindow) {
  return aWindow.tbsReport->Visible() && aWindow.tbsReport->TabIndex() > 0;
}

}  // namespace

bool TppDesignerFileCommands::CanReplaceLayout() {
  if (window_.CurrentReport() && window_.CurrentReport()->ComponentState().Contains(csAncestor)) {
    ppShowMessageDialog(String(), ppLoadStr(687), mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  if (window_.Report() && window_.Report()->Owner() && window_.Report()->Owner()->ComponentState().Contains(csInline)) {
    ppShowMessageDialog(String(), ppLoadStr(686), mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  return true;
}

// A subreport's layout is named after its tab. A layout that has never been saved has no name
// of its own: the main one is named as the window's caption names it, rather than given one
// ("New Report") that the caption does not show.
String TppDesignerFileCommands::LayoutTitle(TppCustomReport* aReport) {
  String tab;
  if (window_.tbsReport->Visible() && aReport != window_.TabReport(0)) {
    for (Integer i = 1; i < window_.tbsReport->Tabs()->Count(); ++i)
      if (window_.TabReport(i) == aReport) tab = window_.tbsReport->Tabs()->Strings(i);
  }
  const String description = aReport->Template()->GetDescription();
  if (description.empty()) {
    if (!tab.empty()) return tab;
    return window_.Caption().empty() ? ppLoadStr(571) : window_.Caption();
  }
  return tab.empty() ? description : tab + ": " + description;
}

bool TppDesignerFileCommands::SavePrompt(TppCustomReport* aReport, bool* aDeclined) {
  if (!aReport || !aReport->Modified()) return true;
  // A subreport's layout without a template of its own is a part of its parent's, whose prompt
  // covers it (its changes mark the parent modified). Any other modified layout asks, also one
  // kept only in its program's form: closing that form would lose the work.
  if (!aReport->SaveAsTemplate() && aReport->ParentReport() && aReport->ParentReport() != aReport) return true;
  const String text = ppLoadStrFormat(357, {LayoutTitle(aReport)});
  switch (ppShowMessageDialog(String(), text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
    case mrCancel:
      return false;
    case mrNo:
      if (aDeclined) *aDeclined = true;
      return true;
    default:
      break;
  }
  // A save that fails stops what asked (the close, New, Open) with the layout still here and
  // still modified, so the user can save it elsewhere.
  try {
    return SaveReport(aReport);
  } catch (const Exception& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    return false;
  }
}

bool TppDesignerFileCommands::SaveReport(TppCustomReport* aReport) {
  if (!aReport) return true;
  TppTemplate* tpl = aReport->Template();
  const String name = tpl->GetDescription();
  if (name.empty() || name.find(ppLoadStr(571)) != String::npos) return SaveReportAs(aReport);
  if (tpl->SaveTo() == stFile && tpl->IsReadOnly()) {
    ppShowMessageDialog(String(), ppLoadStr(51), mtWarning, TMsgDlgButtons{mbOK});
    return SaveReportAs(aReport);
  }
  StoreReport(aReport);
  return true;
}

bool TppDesignerFileCommands::SaveReportAs(TppCustomReport* aReport) {
  if (!aReport) return false;
  TppTemplate* tpl = aReport->Template();
  const String oldName = tpl->GetDescription();
  if (!tpl->ShowSaveDialog()) return false;
  try {
    StoreReport(aReport);
  } catch (...) {
    // A name that could not be written is not the layout's: the next Save goes where it was.
    tpl->SetDescription(oldName);
    window_.UpdateCaption();
    throw;
  }
  if (aReport == window_.Report()) AddToHistory(aReport);
  window_.UpdateCaption();
  return true;
}

void TppDesignerFileCommands::StoreReport(TppCustomReport* aReport) {
  if (window_.OnCustomSaveDoc)
    window_.OnCustomSaveDoc(aReport);
  else
    aReport->Template()->Save();
}

void TppDesignerFileCommands::LoadReport(TppCustomReport* aReport) {
  if (window_.OnCustomOpenDoc)
    window_.OnCustomOpenDoc(aReport);
  else
    aReport->Template()->Load();
  if (aReport == window_.Report()) AddToHistory(aReport);
}

void TppDesignerFileCommands::AddToHistory(TppCustomReport* aReport) {
  if (!window_.DocHistory()) return;
  TppTemplate* tpl = aReport->Template();
  TStringList data;
  data.Add(tpl->GetDescription());
  data.Add(IntToStr(static_cast<Integer>(tpl->SaveTo())));
  data.Add(IntToStr(tpl->Offset()));
  window_.DocHistory()->AddDocument(tpl->GetDescription(), &data);
}

void TppDesignerFileCommands::OpenReport(TppCustomReport* aReport) {
  if (!aReport || !CanReplaceLayout() || !SavePrompt(aReport)) return;
  TppTemplate* tpl = aReport->Template();
  const String oldName = tpl->GetDescription();
  if (!tpl->ShowOpenDialog()) return;
  try {
    LoadReport(aReport);
  } catch (...) {
    tpl->SetDescription(oldName);
    window_.UpdateCaption();
    throw;
  }
  window_.UpdateCaption();
}

void TppDesignerFileCommands::HistoryItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!window_.Report() || !item || !window_.DocHistory()) return;
  TStrings* data = window_.DocHistory()->GetMenuItemData(item);
  if (!data || data->Count() == 0) return;
  TppTemplate* tpl = window_.Report()->Template();
  const String name = data->Strings(0);
  if (name == tpl->GetDescription() || !SavePrompt(window_.Report())) return;
  const String oldName = tpl->GetDescription();
  const TppSaveToType oldSaveTo = tpl->SaveTo();
  const Integer oldOffset = tpl->Offset();
  bool loaded = false;
  {
    // Whatever the entry named, the template goes back to its own storage afterwards.
    struct TRestore {
      TppTemplate* tpl;
      const String& oldName;
      TppSaveToType oldSaveTo;
      Integer oldOffset;
      const bool& loaded;
      ~TRestore() {
        const bool saveToChanged = tpl->SaveTo() != oldSaveTo;
        tpl->SetSaveTo(oldSaveTo);
        if (saveToChanged || !loaded) tpl->SetDescription(oldName);
        tpl->SetOffset(oldOffset);
      }
    } restore{tpl, oldName, oldSaveTo, oldOffset, loaded};
    if (data->Count() > 1) tpl->SetSaveTo(StrToIntDef(data->Strings(1), 0) == 0 ? stDatabase : stFile);
    if (data->Count() > 2) tpl->SetOffset(StrToIntDef(data->Strings(2), 0));
    tpl->SetDescription(name);
    LoadReport(window_.Report());
    loaded = true;
  }
  window_.UpdateCaption();
}

void TppDesignerFileCommands::LoadFromFile(TppCustomReport* aReport) {
  if (!aReport || !CanReplaceLayout() || !SavePrompt(aReport)) return;
  TppTemplate* tpl = aReport->Template();
  struct TCaptionAfter {
    TppDesignerWindow* window;
    ~TCaptionAfter() { window->UpdateCaption(); }
  } caption{&window_};
  TTemplateRestore restore(tpl);
  if (!tpl->ShowOpenFileDialog()) return;
  tpl->SetSaveTo(stFile);
  LoadReport(aReport);
}

void TppDesignerFileCommands::SaveToFile(TppCustomReport* aReport) {
  if (!aReport) return;
  TppTemplate* tpl = aReport->Template();
  const TppFormatType oldFormat = tpl->Format();
  struct TAfter {
    TppDesignerWindow* window;
    TppTemplate* tpl;
    TppFormatType format;
    ~TAfter() {
      tpl->SetFormat(format);
      window->UpdateCaption();
    }
  } after{&window_, tpl, oldFormat};
  // The Report goes to a file in text form; a subreport keeps its template's form.
  if (aReport == window_.Report()) tpl->SetFormat(ftASCII);
  TTemplateRestore restore(tpl);
  tpl->SetSaveTo(stFile);
  if (tpl->ShowSaveFileDialog()) StoreReport(aReport);
}

// ---- the File menu ----

void TppDesignerFileCommands::mniFileClick(TObject*) {
  if (!window_.CurrentReport() || window_.HasState(TppDesignerState::Previewing)) return;
  TppTemplate* tpl = window_.CurrentReport()->Template();
  const bool storable = tpl->SaveTo() == stFile || tpl->IsValidDatabaseSettings();
  for (const char* name : {"mniFileOpen", "mniFileSave", "mniFileSaveAs"}) window_.MenuItemNamed(name)->SetEnabled(storable);
  const bool toFile = window_.AllowSaveToFile && tpl->SaveTo() == stDatabase;
  for (const char* name : {"mniFileLoadFromFile", "mniFileSaveToFile", "mniFileSubreportSeparator"})
    window_.MenuItemNamed(name)->SetVisible(toFile);
  const bool subreport = IsSubreportTab(window_);
  for (const char* name : {"mniFileLoadSubreport", "mniFileSaveSubreport", "mniFileSaveAsSeparator"})
    window_.MenuItemNamed(name)->SetVisible(subreport);
  for (const char* name :
       {"mniFileLoadSubreportFromFile", "mniFileSaveSubReportToFile", "mniFileToFileSeparator"})
    window_.MenuItemNamed(name)->SetVisible(subreport && toFile);
  TppWizardClass wizard = GetNewReportWizard();
  const String caption = ppLoadStr(572);
  window_.MenuItemNamed("mniFileNewReport")->SetCaption(wizard && wizard->ShowsDialog() ? caption + "..." : caption);
}

// The gallery comes first: Cancel there leaves the layout untouched without a question. A report
// wizard builds on the shown layout's cleared template, so its changes are offered for saving
// before it runs, as Open and Close do.
void TppDesignerFileCommands::FileNewClick(TObject*) {
  if (!window_.CurrentReport()) return;
  TppWizardClass wizard = ppChooseNewReportWizard(&window_, window_.CurrentReport(), window_.CurrentReport()->LanguageIndex());
  if (!wizard || !window_.CurrentReport()) return;
  if (wizard->InheritsFrom(TppCustomReportWizard::StaticClass()) && (!CanReplaceLayout() || !SavePrompt(window_.CurrentReport())))
    return;
  RunWizard(wizard);
}

void TppDesignerFileCommands::FileNewReportClick(TObject*) {
  if (!window_.CurrentReport() || !CanReplaceLayout() || !SavePrompt(window_.CurrentReport())) return;
  TppWizardClass wizard = GetNewReportWizard();
  if (!wizard) return;
  RunWizard(wizard);
  if (window_.CurrentReport() && !window_.CurrentReport()->SaveAsTemplate()) window_.CurrentReport()->SetModified(true);
}

void TppDesignerFileCommands::FileOpenClick(TObject*) { OpenReport(window_.Report()); }
void TppDesignerFileCommands::FileLoadSubreportClick(TObject*) { OpenReport(window_.CurrentReport()); }
// The close query asks CanClose.
void TppDesignerFileCommands::FileCloseClick(TObject*) { window_.Close(); }
void TppDesignerFileCommands::FileSaveClick(TObject*) { SaveReport(window_.Report()); }
void TppDesignerFileCommands::FileSaveAsClick(TObject*) { SaveReportAs(window_.Report()); }
void TppDesignerFileCommands::FileSaveSubreportClick(TObject*) { SaveReportAs(window_.CurrentReport()); }
void TppDesignerFileCommands::mniFileLoadFromFileClick(TObject*) { LoadFromFile(window_.Report()); }
void TppDesignerFileCommands::mniFileLoadSubreportFromFileClick(TObject*) { LoadFromFile(window_.CurrentReport()); }
void TppDesignerFileCommands::mniFileSaveToFileClick(TObject*) { SaveToFile(window_.Report()); }
void TppDesignerFileCommands::mniFileSaveSubReportToFileClick(TObject*) { SaveToFile(window_.CurrentReport()); }

void TppDesignerFileCommands::FilePrintClick(TObject*) {
  if (!window_.Report() || !window_.Viewer()) return;
  // Flag 4 makes the print dialog show; the preview's after-print callback clears it.
  window_.Report()->AddFlags(ppcfShowPrintDialog);
  try {
    window_.Viewer()->Print();
  } catch (...) {
    window_.Report()->RemoveFlags(ppcfShowPrintDialog);
    throw;
  }
}

// ---- wizards ----

namespace {

// Answers a wizard's questions from the pipelines the current report can reach (its data views'
// among them) where the window's events are not assigned. A name is listed with its pipeline:
// a wizard that binds what it builds (the crosstab's) takes the pipeline from the list.
class TWizardAnswers : public TObject {
 public:
  TWizardAnswers(TppDesignerWindow* aWindow, TppCustomReport* aReport) : window_(aWindow), pipelines_(aReport) {
    // The report's own pipeline is offered even when it is none the list reaches.
    if (auto* own = dynamic_cast<TppDataPipeline*>(aReport->DataPipeline())) pipelines_.AddPipeline(own);
  }

  void GetDataNames(TObject* Sender, TStrings* aList) {
    if (window_->OnGetDataNames) {
      window_->OnGetDataNames(Sender, aList);
      return;
    }
    for (int i = 0; i < pipelines_.Count(); ++i) aList->AddObject(pipelines_.Strings(i), pipelines_.Objects(i));
  }
  void GetFields(TObject* Sender, const String& aDataName, TStrings* aList) {
    if (window_->OnGetFields) {
      window_->OnGetFields(Sender, aDataName, aList);
      return;
    }
    TppDataPipeline* pipeline = pipelines_.PipelineByName(aDataName);
    if (!pipeline) return;
    for (Integer i = 0; i < pipeline->GetFieldCount(); ++i)
      if (TppField* field = pipeline->GetField(i)) aList->AddObject(field->FieldAlias(), field);
  }
  void CreateReport(TObject* Sender, const String& aDataName, TppCustomReport*& aReport) {
    if (window_->OnCreateReport) {
      window_->OnCreateReport(Sender, aDataName, aReport);
      return;
    }
    aReport = window_->TabReport(window_->tbsReport->TabIndex() < 0 ? 0 : window_->tbsReport->TabIndex());
    if (!aReport) return;
    aReport->Template()->New();
    if (!aDataName.empty()) aReport->SetDataPipeline(pipelines_.PipelineByName(aDataName));
  }

 private:
  TppDesignerWindow* window_;
  TppDataPipelineList pipelines_;
};

}  // namespace

void TppDesignerFileCommands::RunWizard(TppWizardClass aWizardClass) {
  if (!aWizardClass || !window_.CurrentReport()) return;
  TWizardAnswers answers(&window_, window_.CurrentReport());
  std::unique_ptr<TppWizard> wizard(aWizardClass->Create(nullptr));
  auto* reportWizard = dynamic_cast<TppCustomReportWizard*>(wizard.get());
  if (reportWizard) {
    if (window_.CurrentReport()->DataPipeline()) reportWizard->SetDataName(window_.CurrentReport()->DataPipeline()->UserName());
    reportWizard->OnGetDataNames = TppGetDataNamesEvent(&answers, &TWizardAnswers::GetDataNames);
    reportWizard->OnGetFields = TppGetFieldsEvent(&answers, &TWizardAnswers::GetFields);
    reportWizard->OnCreateReport = TppCreateReportEvent(&answers, &TWizardAnswers::CreateReport);
    reportWizard->SetLanguage(static_cast<Byte>(window_.CurrentReport()->LanguageIndex()));
  }
  TppCustomReport* updated = window_.TabReport(window_.tbsReport->TabIndex() < 0 ? 0 : window_.tbsReport->TabIndex());
  if (!updated) updated = window_.CurrentReport();
  bool executed = false;
  updated->BeginUpdate();
  try {
    executed = wizard->Execute();
  } catch (...) {
    updated->EndUpdate();
    throw;
  }
  updated->EndUpdate();
  if (executed && reportWizard && reportWizard->ResultKind() == 2) window_.ActivatePage(window_.tshPreview);
}
