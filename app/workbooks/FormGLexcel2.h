// TFormGLexcel2: the "Export Program" form that turns the journal's GLCOST rows into a
// workbook or, for one layout, the head-count file. The journal dialog opens it after a
// journal with the journal's run (NewFormGLexcel2); "Generate File" (Button1Click) has the
// run's outputs (TGLWorkbooks, GLWorkbooks.h) write the file named in the edit. The form only
// shows and calls them.
#pragma once

#include <memory>

#include "app/posting/JournalRun.h"
#include "platform/gui/Form.h"

class TBitBtn;
class TButton;
class TEdit;
class TGLWorkbooks;
class TLabel;
class TPanel;

class TFormGLexcel2 : public TForm {
  KOVAR_CLASS(TFormGLexcel2, TForm)

  explicit TFormGLexcel2(TComponent* AOwner);
  ~TFormGLexcel2() override;

  TLabel* Label1 = nullptr;  // "Filename"
  TEdit* Edit1 = nullptr;    // the output file name
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;  // "Generate File"
  TBitBtn* BitBtn1 = nullptr;  // close

  // Writes the run's output as the edit's file; a failure reaches the application's handler.
  void Button1Click(TObject* Sender);

  // The run of the journal the form was opened after.
  const TJournalRun& Run() const;
  // Whether the spreadsheet server is connected (between workbooks it is not).
  bool ExcelConnected() const;

  static void Publish(TPublisher<TFormGLexcel2>& p);

 private:
  friend TFormGLexcel2* NewFormGLexcel2(const TJournalRun& run);
  std::unique_ptr<TGLWorkbooks> workbooks_;
};

// The form that exists; null otherwise.
extern TFormGLexcel2* FormGLexcel2;

// Creates the form of `run` from its layout, hidden, without owner.
TFormGLexcel2* NewFormGLexcel2(const TJournalRun& run);
