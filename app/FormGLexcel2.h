// TFormGLexcel2: the "Export Program" form that turns the journal's GLCOST rows into a
// workbook or, for one layout, the head-count file. The journal dialog opens it after a
// journal when the company asks for it and fills its fields; "Generate File" runs the
// generator of the layout code.
#pragma once

#include "platform/gui/Form.h"

class TBitBtn;
class TButton;
class TEdit;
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

  // Set by the opener before the form shows.
  String LayoutCode;
  String CompanyIdText;
  String JournalDateText;
  // Scratch of the head-count file.
  String CostCentreText;
  String CostCentreDescText;

  void Button1Click(TObject* Sender);

  static void Publish(TPublisher<TFormGLexcel2>& p);
};

// The form that exists; null otherwise.
extern TFormGLexcel2* FormGLexcel2;

// Makes the form's classes and layout known to the streams; safe to call again.
void RegisterFormGLexcel2();
// Creates the form from its layout, hidden, without owner.
TFormGLexcel2* NewFormGLexcel2();
