// TraCalcDialog: the OnCalc handler of one variable written without the code page. The code
// editor shows only the handler's statements; the code toolbox beside it offers fields,
// members and language elements to drag in. OK keeps what was done; Cancel takes back a
// handler made here, puts back one deleted here and the source the handler had when the
// dialog opened.
#pragma once

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "report/designer/code/CodeEditor.h"
#include "report/foundation/Forms.h"

class TppCommunicator;
class TraCodeModule;
class TraToolBox;

class TraCalcDialog : public TppCustomCalcDialog {
  KOVAR_CLASS(TraCalcDialog, TppCustomCalcDialog)

  explicit TraCalcDialog(TComponent* aOwner);
  ~TraCalcDialog() override;

  void LanguageChanged() override;
  void ReportAssigned() override;

  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);

  TraCodeEditor* Editor = nullptr;
  TraCodeModule* CodeModule = nullptr;
  TraProgram* RemovedProgram = nullptr;
  TraProgram* Program = nullptr;
  String SavedSource;
  bool CreatedHere = false;
  TppCommunicator* Component = nullptr;
  TPanel* ToolboxPanel = nullptr;
  std::unique_ptr<TraToolBox> Toolbox;
  TSplitter* ToolboxSplitter = nullptr;
  TraCodeEditorPopupMenu* PopupMenu = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TStatusBar* StatusBar1 = nullptr;

 private:
  void EditorCaretMoved(TObject* Sender);
  void EditorCreateProgram(TObject* Sender);
  void EditorDeleteProgram(TObject* Sender, TraProgram* aProgram);
  void EditorSaved(TObject* Sender);
  void EditorDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void EditorDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Cancel();
  void LoadSettings();
  void SaveSettings();

  // The handler the variable had at opening and its source then: Cancel puts it back as it was.
  TraProgram* opened_ = nullptr;
  String openedSource_;
  bool openedCompiled_ = false;
  bool cancelled_ = false;
};
