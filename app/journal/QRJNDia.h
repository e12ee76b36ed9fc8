// TQRJNDia: the "Export Journal" dialog, the payroll function that turns one pay period into
// general-ledger postings and hands them on. Creating it opens the GL parameters, makes the
// reference and viewer forms (app/journal/FormRef.h, app/journal/FormViewer.h), clears the
// head-count work rows of the user and opens the GLCOST rows; showing it reads the layout code and
// the year's company parameters. Preview and Export take its fields and choices as one run value
// (TJournalRun) and hand it to the posting module and the Excel form; the export writer and the
// output fields are the dialog's own and read its fields. Behaviour that differs by company or
// layout code is a trait of app/base/PayrollCodes.h.
#pragma once

#include <functional>
#include <map>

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
class TPassTransaction;
class TppDesigner;
class TppReport;
class TppDBCalc;
class TRadioGroup;
class TSaveDialog;
class TextFile;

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
  TAdsTable* Table1 = nullptr;  // the outside GL table
  TAdsTable* wwTableReport = nullptr;  // REPORTS
  TAdsQuery* AdsQuery1 = nullptr;  // p_hist3, the head-count rows
  TAdsTable* AdsTableCode = nullptr;  // CODE

  TDataSource* wwDataSource1 = nullptr;
  TDataSource* wwDataSource3 = nullptr;
  TDataSource* wwDataSourceCHECK = nullptr;
  TDataSource* wwDataSourceReport = nullptr;
  TDataSource* wwDataSource4 = nullptr;
  TDataSource* wwDataSource2 = nullptr;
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

  // The dialog's fields, in the order of the program they come from.
  Integer LineCount = 0;        // detail lines written in the current export
  Integer RecordCount = 0;      // GLCOST rows
  String BankAccountText;       // GLPARA GLBNK
  String LastValue;             // the last value an output field produced
  String PostingDateText;       // GLPARA DATE
  String BatchText;             // batch or transaction number of the run
  Int64 DebitTotal = 0;         // 1/10000 units
  Int64 CreditTotal = 0;
  Int64 SummedDebit = 0;
  Int64 SummedCredit = 0;
  TPayrollSession Session;      // the dialog's copy of the run context, filled by the caller
  bool ExportFlag = false;      // GLPARA EXPORT is "YES"
  bool DetailFlag = false;      // GLPARA DETAIL is "YES"
  bool CostCtrFlag = false;     // GLPARA COSTCTR is "YES"
  bool CpfDistFlag = false;     // GLPARA CPFDIST is "YES"
  bool MedicalFlag = false;     // GLPARA MEDICAL is "YES"
  bool AlwDtlFlag = false;      // GLPARA ALWDTL is "YES"
  String JournalDateText;       // GLPARA JNDT
  String CompanyIdText;         // GLPARA COMID
  String DescriptionText;       // GLPARA DESCR
  String GSTAccount;            // GLPARA GSTCODE
  String DetailText;            // GLPARA DETAIL
  String AllowCtText;           // GLPARA ALLOW_CT
  String ProgramFolder;         // set when a file is written
  String LayoutCode;            // GLPARA ID of the company
  String PeriodText;            // YYYYMM
  String CompanyCode;           // GLID of the run
  Word ComputationState = 0;    // cleared before each posting run

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // "&Setup": the GL parameter form (app/journal/FormBatch.h), owned by the application, shown
  // modally and released. Its grid edits the dialog's own GLPARA table, restricted to the company
  // code and opened sequenced, counting inside that range, so the scroll thumb follows the row's
  // place among the company's rows.
  void BitBtn4Click(TObject* Sender);
  // "Designer" (user MASTER only): the journal's layout in the report designer, wwQueryGL given
  // the template journal's statement first, so that the Preview tab lists the rows GLCOST holds
  // before the dialog has printed anything. tests/RealDataWorkspaceTest.cpp and
  // tests/RealDesignerReopenTest.cpp go this way with the real pointer.
  void Button1Click(TObject* Sender);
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
  // Preview ("BitBtn2") and Export ("BitBtn3"): the posting run of the period into GLCOST,
  // then the error report, the trial check, the template journal, the journal preview or the
  // export by layout code, and the Excel form (JournalFlows.cpp). The buttons are enabled
  // again however the click ends.
  void BitBtn2Click(TObject* Sender);
  // Lists the employees whose debits and credits differ (every row by employee for the
  // head-count company) and empties GLCOST of the run's rows: the listing of employees is shown
  // once the rows are gone and the run's transaction (when the click holds one) is committed.
  void RunTrialCheck(TPassTransaction* run);
  void DeleteRunRows();
  // REPORTS gains the employees of the open sums-by-employee query whose debits and credits
  // differ to the cent.
  void ListUnbalancedEmployees();
  // Hands the journal, with the run the dialog's fields make, to the "Export Program" form
  // when the company asks for it; what the form raises is dropped after it is released.
  void OpenExcelExport();
  // The company's GLPARA rows into the fields the run is made of; a click of Preview or Export
  // reads them first.
  void ReadRunParameters();
  // Prints the head-count check report over the run's "@MASTER" rows of p_hist3.
  void PrintHeadCountReport();

  // The GLPARA row (company code, key), positioned; false when there is none.
  bool FindParameter(const String& key);
  // The run the dialog's fields and choices make now: period, "Select Period", trial check,
  // codes, GLPARA flags and run context.
  TJournalRun JournalRun() const;

  // ---- the GL export file (GLExportWriter.cpp) ----
  // Writes the GLCOST rows as the layout's text file, Kind 'H' the header file, 'D' the
  // detail file, ' ' the one file of most layouts, under the name the operator chooses;
  // shows the written lines in the viewer. The file is written beside the chosen name and
  // takes its place only when complete; batch counters move only then.
  void WriteGLExportFile(char Kind);
  // The line writers: each writes its lines to the open export file and to the viewer.
  void WriteUploadHeadWithTypes();
  void WriteUploadHead();
  void WriteGeneralRows();
  void WriteHeaderRecord();
  void WriteDetailRecord();
  void WriteProjectJournal();

  // ---- the exports that write no file ----
  // Hands the run to the external GL library (ExternalGLLibrary.cpp): raises EDLLLoadError
  // when it cannot be loaded, and an exception when it lacks its entry point.
  void RunExternalGLDll();
  // After each detail column of layout code TRADE: the outside row's field that the column's
  // formula code fills (OutsideGLTable.cpp).
  void FillOutsideTableField(const String& FormulaCode);

  // ---- output fields (OutputFieldEvaluator.cpp) ----
  // The text of the current OUTGL_D row's column, formula code `FormulaCode`, for the
  // current GLCOST row; the last value becomes the text.
  String EvaluateOutputField(const String& FormulaCode);

  static void Publish(TPublisher<TQRJNDia>& p);

 private:
  void WriteExportLine(const String& line);
  // The outside GL table of the run: its name, batch and date texts from GLPARA, before the
  // posting; emptied and filled with the journal's rows only by Export.
  void PrepareOutsideTable();
  void WriteOutsideTable();
  // The batch number after the one stored in GLPARA (code, "BATCH"), or after the one this
  // export already took; kept until the file is complete.
  Integer NextBatchNumber(const String& code);
  void PostBatchNumbers();
  void TakeColumnSums();
  // The steps of BitBtn2Click (JournalFlows.cpp).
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

  TextFile* exportFile_ = nullptr;  // the file being written, during WriteGLExportFile only
  // The click's journal does not balance: no workbook is made of it.
  bool workbookRefused_ = false;
  std::map<String, Integer> pendingBatchNumbers_;
};

// The dialog that exists; null otherwise.
extern TQRJNDia* QRJNDia;

// Creates the dialog from its layout without owner; its creation handler runs at once and
// needs DataModule1 connected.
TQRJNDia* NewQRJNDia();
// Creates the dialog as QRJNDia on aSession, lets aPrepare (when given) set it up and shows it
// modally; it is released and QRJNDia cleared on every way out.
void ShowQRJNDia(const TPayrollSession& aSession, const std::function<void(TQRJNDia&)>& aPrepare = {});
