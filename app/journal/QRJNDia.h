// TQRJNDia: the "Export Journal" dialog, the payroll function that turns one pay period into
// general-ledger postings and hands them on. Creating it opens the GL parameters, makes the
// reference and viewer forms (app/journal/FormRef.h, app/journal/FormViewer.h); showing it clears
// the head-count work rows of the run's user, opens the run's GLCOST rows, reads the company's GL
// parameters into its run value (TJournalRun, Run) and the year's company parameters. Preview and
// Export read the GL parameters into the run again, add the choices and hand it to the posting
// module, the GL export file (app/journal/GLExportFile.h) and the Excel form. Behaviour that
// differs by company or layout code is a trait of app/base/PayrollCodes.h.
#pragma once

#include <functional>
#include <initializer_list>

#include "app/base/PayrollSession.h"
#include "app/posting/JournalRun.h"
#include "platform/gui/Form.h"

class TAdsQuery;
class TAdsTable;
class TBitBtn;
class TButton;
class TCheckBox;
class TDataSource;
class TExtraOptions;
class TPanel;
class TPayrollTransaction;
class TppDesigner;
class TppReport;
class TppDBCalc;
class TRadioGroup;
class TSaveDialog;

class TQRJNDia : public TForm {
  KOVAR_CLASS(TQRJNDia, TForm)

  explicit TQRJNDia(TComponent* AOwner);
  ~TQRJNDia() override;

  // Visible components.
  TRadioGroup* RadioGroup1 = nullptr;
  TPanel* Panel1 = nullptr;
  TBitBtn* BitBtn4 = nullptr;  // "&Setup"
  TBitBtn* BitBtn3 = nullptr;  // "&Export"
  TBitBtn* BitBtn2 = nullptr;  // "&Preview"
  TBitBtn* BitBtn1 = nullptr;  // close
  TButton* Button1 = nullptr;  // "Designer"
  TCheckBox* CheckBoxTrial = nullptr;

  // Datasets, all on "DataModule1.AdsConnection1".
  TAdsQuery* wwTableGL = nullptr;  // GLCOST of the run; its Tag is 1 when error rows were written
  TAdsQuery* wwQueryGL = nullptr;  // GLCOST for the reports
  TAdsTable* wwTableBatch = nullptr;  // GLPARA, unique on CODE;KEY
  TAdsTable* TableOutDiskDTL = nullptr;  // OUTGL_D, the layout rows
  TAdsTable* TableCoSetup = nullptr;  // PAYPARA1
  TAdsTable* wwTableCst = nullptr;  // CTRSETUP
  TAdsTable* wwTableGLMap = nullptr;  // GLMAP
  TAdsTable* AdsTableAllw = nullptr;  // ALLOWNCE
  TAdsTable* wwTableReport = nullptr;  // REPORTS
  TAdsQuery* AdsQuery1 = nullptr;  // p_hist3, the head-count rows
  TAdsTable* AdsTableCode = nullptr;  // CODE

  TDataSource* wwDataSource1 = nullptr;
  TDataSource* wwDataSource3 = nullptr;
  TDataSource* wwDataSourceCHECK = nullptr;
  TDataSource* wwDataSourceReport = nullptr;
  TDataSource* wwDataSource4 = nullptr;
  TDataSource* wwDataSourceDTL = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  // The export devices' option groups, streamed with the dialog; not used at run time.
  TExtraOptions* ExtraOptions1 = nullptr;

  // The eight reports, objects of the dialog's layout text (app/journal/JournalReportLayouts.h).
  // Their handlers below are bound by name, so a layout file loaded as template binds them too; the
  // template journal's code module, written when the layout text is built, is replaced by the
  // scripts such a file carries.
  TppReport* ppReport1 = nullptr;
  TppReport* ppReport2 = nullptr;
  TppReport* ppReport3 = nullptr;
  TppReport* ppReportA4 = nullptr;
  TppReport* ppReportJournal = nullptr;
  TppDesigner* ppDesigner1 = nullptr;
  TppReport* ppReportCheck = nullptr;
  TppReport* ppReportGLCHECK = nullptr;
  TppReport* ppReportFELMORHEADCOUNT = nullptr;

  // The run of the dialog: company code (from the data module at creation), session (filled by
  // the caller), period (from the session when shown) and the company's GL parameters and the
  // options they give (read when shown and at each click). The "Select Period" and trial check
  // choices stay on their controls until JournalRun() takes them.
  TJournalRun Run;

  // The journal's totals, 1/10000 units, for the reports.
  Int64 DebitTotal = 0;
  Int64 CreditTotal = 0;
  Word ComputationState = 0;    // cleared before each posting run

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // "&Setup": the GL parameter form (app/journal/FormBatch.h), owned by the application, shown
  // modally and released. Its grid edits the dialog's own GLPARA table, restricted to the company
  // code and opened sequenced, counting inside that range, so the scroll thumb follows the row's
  // place among the company's rows.
  void SetupClick(TObject* Sender);
  // "Designer" (user MASTER only): the journal's layout in the report designer, wwQueryGL given
  // the template journal's statement first, so that the Preview tab lists the rows GLCOST holds
  // before the dialog has printed anything. tests/RealDataWorkspaceTest.cpp and
  // tests/RealDesignerReopenTest.cpp go this way with the real pointer.
  void DesignerClick(TObject* Sender);
  // The designer's Preview of a journal with no lines (a company no posting has run for) says
  // why its page is empty.
  void DesignerTabChanged(TObject* Sender);

  // ---- the reports' event handlers (JournalReportHandlers.cpp), bound by name ----
  // A handler asked for a text while its dataset is closed (a layout being read) leaves it alone.
  // The company name of the year's PAYPARA1 row.
  void ppReport1Label8GetText(TObject* Sender, String& Text);
  // " FOR PERIOD " and the period text.
  void ppReport1Label14GetText(TObject* Sender, String& Text);
  // The debit column is empty on a credit row, the credit column on a debit row.
  void ppReport1DBText5GetText(TObject* Sender, String& Text);
  void ppReport1DBText6GetText(TObject* Sender, String& Text);
  // The dialog's debit and credit totals with two decimals.
  void ppLabelDR2GetText(TObject* Sender, String& Text);
  void ppLabelCR1GetText(TObject* Sender, String& Text);
  // Segment 1, 2 or 3 (the component's Tag) of the object code: cost centre and account with
  // the first of its letter pairs that occurs replaced by a digit.
  void ppReport1DBText3GetText(TObject* Sender, String& Text);
  // The GL checking report's sums turn red when debit and credit differ in cents.
  void ppGroupFooterBand2BeforeGenerate(TObject* Sender);
  // A department, occupation or cost-centre code as its CODE description, if it has one.
  void ppDBText35GetText(TObject* Sender, String& Text);
  // Every preview fills the screen; the error report's says so in its caption.
  void ppReport1PreviewFormCreate(TObject* Sender);
  void ppReport2PreviewFormCreate(TObject* Sender);
  // For layout files loaded into the template journal: the totals, and an allowance code's
  // description of the pay year.
  void ppLabel1GetText(TObject* Sender, String& Text);
  void ppLabel2GetText(TObject* Sender, String& Text);
  void ppDBText15GetText(TObject* Sender, String& Text);
  // Preview ("BitBtn2") and Export ("BitBtn3"): RunJournal, previewing or exporting. For the
  // head-count company, Export prints the head-count check report instead.
  void PreviewClick(TObject* Sender);
  void ExportClick(TObject* Sender);
  // The posting run of the period into GLCOST, then the error report, the trial check, the
  // template journal, the journal preview or the export by layout code, and the Excel form
  // (JournalFlows.cpp). The buttons are enabled again however it ends.
  void RunJournal(bool preview);
  // Lists the employees whose debits and credits differ (every row by employee for the
  // head-count company) and empties GLCOST of the run's rows: the listing of employees is shown
  // once the rows are gone and the run's transaction (when the click holds one) is committed.
  void RunTrialCheck(TPayrollTransaction* transaction);
  void DeleteRunRows();
  // REPORTS gains the employees of the open sums-by-employee query whose debits and credits
  // differ to the cent.
  void ListUnbalancedEmployees();
  // Hands the journal, with the run the dialog's fields make, to the "Export Program" form
  // when the company asks for it; what the form raises is dropped after it is released.
  void OpenExcelExport();
  // The company's GLPARA rows into the run and the options it takes from them; the dialog's
  // showing and each click of Preview or Export read them first.
  void ReadRunParameters();
  // Prints the head-count check report over the run's "@MASTER" rows of p_hist3.
  void PrintHeadCountReport();
  // wwTableGL opened on the run's rows of GLCOST: all of them, or the run user's (Run.Session)
  // where users share the table. Showing the dialog and each click of Preview or Export open it
  // again, with the run's company and user as they stand.
  void OpenRunRows();

  // The run with the dialog's "Select Period" and trial check choices as they stand, and the
  // program's wage class (the data module's session).
  TJournalRun JournalRun() const;

  // The run's GL export (app/journal/GLExportFile.h) of each of `Kinds` ('H' the header file,
  // 'D' the detail file, ' ' the one file of most layouts), each under the name the operator
  // chooses and its lines shown in the viewer; for layout code TRADE, the outside table. The
  // reference form's fields are the export's reference.
  void WriteGLExportFiles(std::initializer_list<char> Kinds);
  void WriteGLExportFile(char Kind) { WriteGLExportFiles({Kind}); }

  static void Publish(TPublisher<TQRJNDia>& p);

 private:
  // The steps of RunJournal (JournalFlows.cpp).
  bool LoadLayoutFile(bool preview);
  // False when the run failed; its message has been shown.
  bool RunPosting();
  void TakeJournalTotals();
  // Whether the click offers the "Export Program" form after its journal.
  bool OffersWorkbookAfter(bool templateJournal, bool preview) const;
  // Says once, before the journal is shown, when its debits and credits differ, and then what
  // is not written (`unwritten`, after the figures); false then.
  bool SayWhenUnbalanced(const char* unwritten);
  void PrintTemplateJournal();
  // The template journal's rows and order for this layout code, as wwQueryGL's statement.
  void SetTemplateJournalStatement();
  // The journal's rows with an amount, in `order` (an ORDER BY clause or empty), as
  // wwQueryGL's statement.
  void SetJournalStatement(const String& order);
  void ExportJournal();
  void PreviewJournal();
  void SetBothButtonsEnabled();

  // The click's journal does not balance: no workbook is made of it.
  bool workbookRefused_ = false;
};

// The dialog that exists; null otherwise.
extern TQRJNDia* QRJNDia;

// Creates the dialog from its layout without owner; its creation handler runs at once and
// needs DataModule1 connected.
TQRJNDia* NewQRJNDia();
// Creates the dialog as QRJNDia on aSession, lets aPrepare (when given) set it up and shows it
// modally; it is released and QRJNDia cleared on every way out.
void ShowQRJNDia(const TPayrollSession& aSession, const std::function<void(TQRJNDia&)>& aPrepare = {});
