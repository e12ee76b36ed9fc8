// TFormBatch: the "GL Parameter Setup" form of the journal dialog, a grid over the company's
// GLPARA rows. The row keyed "ID" names the export layout, so its parameter cannot be changed
// here; a row still being edited is posted when the form closes, and a post the table refuses
// keeps the form open with the row as typed.
#pragma once

#include "platform/gui/Form.h"

class TBitBtn;
class TField;
class TPanel;
class TwwDataSource;
class TwwDBGrid;

class TFormBatch : public TForm {
  KOVAR_CLASS(TFormBatch, TForm)

  explicit TFormBatch(TComponent* AOwner);
  ~TFormBatch() override;

  TwwDBGrid* wwDBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TwwDataSource* wwDataSource1 = nullptr;  // on the journal dialog's GLPARA table

  void FormCreate(TObject* Sender);
  void wwDataSource1DataChange(TObject* Sender, TField* Field);
  void FormCloseQuery(TObject* Sender, bool& CanClose);

  static void Publish(TPublisher<TFormBatch>& p);
};

// The GL parameter form while the journal dialog shows it; null otherwise.
extern TFormBatch* FormBatch;

