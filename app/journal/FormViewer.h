// TFormViewer: the "Report Viewer" of the journal dialog. The export writer adds each line it
// writes to the rich edit; the viewer shows them read-only in a chosen size and prints them
// on the shared printer, three blank lines at the top of every page.
#pragma once

#include "platform/gui/Form.h"

class TLabel;
class TPanel;
class TSpeedButton;
class TBitBtn;
class TwwDBComboBox;
class TwwDBRichEdit;

class TFormViewer : public TForm {
  KOVAR_CLASS(TFormViewer, TForm)

  explicit TFormViewer(TComponent* AOwner);
  ~TFormViewer() override;

  TwwDBRichEdit* wwDBRichEdit1 = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label1 = nullptr;
  TwwDBComboBox* wwDBComboBox1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TBitBtn* BitBtn1 = nullptr;

  // What the lines are; the journal dialog sets "BANKDISK", the only mode that prints.
  String ModeText;

  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void wwDBComboBox1CloseUp(TwwDBComboBox* Sender, bool Select);
  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);

  // Prints the lines on the shared printer in Courier New of the rich edit's size: three
  // blank lines open every page; the first page then holds L - 12 rows and each further
  // page L - 10, where L is the page height over the line height. Tabs become blanks to the
  // next eighth column, and a line wider than the page goes on in the rows below it.
  void PrintLinesToPrinter();

  static void Publish(TPublisher<TFormViewer>& p);
};

// The viewer of the journal dialog that exists; null otherwise.
extern TFormViewer* FormViewer;

// Creates the form from its layout, hidden, without owner.
TFormViewer* NewFormViewer();
