/*
 * Builds, wires up and tears down the Export Journal dialog; the posting, printing and export
 * steps it starts are defined elsewhere. Registration stores one layout text, and creating the
 * dialog streams that text and binds it by name to the fields and handlers listed in Publish.
 * FormCreate does what needs no session, then ShowQRJNDia puts the session in Run, and FormShow
 * uses it to clear work rows, open the run's data and adapt the controls to the company. That
 * order matters, because FormShow reads the user, year, month and printer from Run.Session.
 * FormDestroy closes tables and releases the two helper forms.
 */
#include "app/journal/QRJNDia.h"

#include <functional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/CompanyDatabase.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollPrinters.h"
#include "app/base/PayrollSettings.h"
#include "app/base/PayrollStrings.h"
#include "app/base/ProgramRegistrations.h"
#include "app/journal/FormBatch.h"
#include "app/journal/FormRef.h"
#include "app/journal/FormViewer.h"
#include "app/journal/JournalReportLayouts.h"
#include "app/journal/JournalScripts.h"
#include "app/posting/GLParameters.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/preview/Viewer.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"
#include "report/engine/Report.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrinterSetup.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/TextSearchRegistration.h"

// ShowQRJNDia sets this and clears it again. A dialog made directly through NewQRJNDia is not
// recorded here, so code reading the pointer must expect null.
TQRJNDia* QRJNDia = nullptr;

namespace {

constexpr const char* kJournalViewerMode = "BANKDISK";

// The text stops before the end that would close QRJNDia, because RegisterQRJNDia appends the
// reports and the designer inside the same object. ItemIndex counts from zero, so 5 preselects
// 'All Pay Run', the sixth entry. Object names and handler names here must match the strings in
// Publish exactly.
const char* const kQRJNDiaLayout = R"(object QRJNDia: TQRJNDia
  Left = 250
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Export Journal'
  ClientHeight = 282
  ClientWidth = 404
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object RadioGroup1: TRadioGroup
    Left = 16
    Top = 12
    Width = 257
    Height = 185
    Caption = 'Select Period'
    ItemIndex = 5
    Items.Strings = (
      'Mid Month'
      'bonus Run'
      'Special Run'
      'End month'
      'Mid+End Month'
      'All Pay Run')
    TabOrder = 0
  end
  object Button1: TButton
    Left = 296
    Top = 20
    Width = 89
    Height = 25
    Caption = 'Designer'
    TabOrder = 1
    Visible = False
    OnClick = DesignerClick
  end
  object CheckBoxTrial: TCheckBox
    Left = 16
    Top = 208
    Width = 257
    Height = 17
    Alignment = taLeftJustify
    Caption = 'Check trail balance ?'
    TabOrder = 2
  end
  object Panel1: TPanel
    Left = 0
    Top = 241
    Width = 404
    Height = 41
    Align = alBottom
    TabOrder = 3
    object BitBtn4: TBitBtn
      Left = 8
      Top = 8
      Width = 89
      Height = 25
      Caption = '&Setup'
      TabOrder = 0
      OnClick = SetupClick
    end
    object BitBtn3: TBitBtn
      Left = 104
      Top = 8
      Width = 89
      Height = 25
      Caption = '&Export'
      TabOrder = 1
      OnClick = ExportClick
    end
    object BitBtn2: TBitBtn
      Left = 200
      Top = 8
      Width = 89
      Height = 25
      Caption = '&Preview'
      TabOrder = 2
      OnClick = PreviewClick
    end
    object BitBtn1: TBitBtn
      Left = 304
      Top = 8
      Width = 89
      Height = 25
      TabOrder = 3
      Kind = bkClose
    end
  end
  object wwTableGL: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE'
    Filter = 'AMOUNT <> 0'
    RequestLive = True
  end
  object wwQueryGL: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
  end
  object wwTableBatch: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CODE;KEY'
    TableName = 'GLPARA.ADT'
  end
  object TableOutDiskDTL: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CODE;FIELDTYPE'
    TableName = 'OUTGL_D.ADT'
  end
  object TableCoSetup: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'YEAR'
    TableName = 'PAYPARA1.ADT'
  end
  object wwTableCst: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexName = 'PRIMARY'
    TableName = 'CTRSETUP.adt'
  end
  object wwTableGLMap: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexName = 'PRIMARY'
    TableName = 'GLMAP.ADT'
  end
  object AdsTableAllw: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'ALLOW_CODE;YEAR'
    TableName = 'ALLOWNCE.ADT'
  end
  object wwTableReport: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    Exclusive = True
    TableName = 'REPORTS'
  end
  object AdsQuery1: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'SELECT * FROM p_hist3')
  end
  object AdsTableCode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CATEGORY;CODE'
    TableName = 'CODE.ADT'
  end
  object wwDataSource1: TDataSource
    DataSet = wwQueryGL
  end
  object wwDataSource3: TDataSource
    DataSet = wwQueryGL
  end
  object wwDataSourceCHECK: TDataSource
    DataSet = wwTableGL
  end
  object wwDataSourceReport: TDataSource
    DataSet = wwTableReport
  end
  object wwDataSource4: TDataSource
    DataSet = AdsQuery1
  end
  object wwDataSourceDTL: TDataSource
    DataSet = TableOutDiskDTL
  end
  object SaveDialog1: TSaveDialog
    DefaultExt = 'txt'
    FileName = 'GKJRND'
    Filter = '*.TXT'
    InitialDir = '\KOVARSOFT\TP5'
  end
  object ExtraOptions1: TExtraOptions
    About = 'Kovar Report Export 1.0'
    HTML.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    HTML.BackLink = '&lt&lt'
    HTML.ForwardLink = '&gt&gt'
    HTML.ShowLinks = True
    HTML.UseTextFileName = False
    HTML.ZoomableImages = False
    HTML.Visible = True
    HTML.PixelFormat = pf8bit
    HTML.SingleFileOutput = False
    XHTML.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    XHTML.BackLink = '&lt&lt'
    XHTML.ForwardLink = '&gt&gt'
    XHTML.ShowLinks = True
    XHTML.UseTextFileName = False
    XHTML.ZoomableImages = False
    XHTML.Visible = True
    XHTML.PixelFormat = pf8bit
    XHTML.SingleFileOutput = False
    RTF.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    RTF.Visible = True
    RTF.RichTextAsImage = False
    RTF.UseTextBox = True
    RTF.PixelFormat = pf8bit
    RTF.PixelsPerInch = 96
    Lotus.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Lotus.Visible = True
    Lotus.ColSpacing = 16934
    Quattro.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Quattro.Visible = True
    Quattro.ColSpacing = 16934
    Excel.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Excel.Visible = True
    Excel.ColSpacing = 16934
    Excel.RowSizing = False
    Excel.AutoConvertToNumber = True
    Graphic.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Graphic.PixelFormat = pf8bit
    Graphic.UseTextFileName = False
    Graphic.Visible = True
    Graphic.PixelsPerInch = 96
    Graphic.GrayScale = False
    PDF.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    PDF.FastCompression = False
    PDF.CompressImages = True
    PDF.ScaleImages = True
    PDF.Visible = True
    PDF.RichTextAsImage = False
    PDF.RichEditPixelFormat = pf1bit
    PDF.PixelFormat = pf24bit
    PDF.PixelsPerInch = 96
    PDF.Permissions = [ppPrint, ppModify, ppCopy, ppModifyAnnot]
    PDF.ViewerPreferences = []
    PDF.AutoEmbedFonts = True
    PDF.ImageFormat = riBitmap
    DotMatrix.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    DotMatrix.Visible = True
    DotMatrix.CharsPerInch = cs10CPI
    DotMatrix.LinesPerInch = ls6LPI
    DotMatrix.Port = 'LPT1'
    DotMatrix.ContinousPaper = False
    DotMatrix.PrinterType = ptEpson
  end
)";

// The end-user designer of the template journal, opened by the Designer button.
const char* const kJournalDesignerObject = R"(  object ppDesigner1: TppDesigner
    Caption = 'DozudoDeduzuv'
    DataSettings.SessionType = 'BDESession'
    DataSettings.DatabaseType = dtParadox
    DataSettings.SQLType = sqBDELocal
    DataSettings.AllowEditSQL = False
    DataSettings.IsCaseSensitive = True
    IniStorageType = 'IniFile'
    IniStorageName = '($WINSYS)\DIrazade.ini'
    Position = poScreenCenter
    Report = ppReportJournal
    WindowHeight = 400
    WindowLeft = 100
    WindowTop = 50
    WindowWidth = 600
  end
)";

// An exception must not unwind through the toolkit's own button code: the application's
// handler shows it here, in the click.
void ShowingClickErrors(const std::function<void()>& click) {
  // The forms opened by a click are released by guards inside the callback, so they are already
  // gone when the handler shows the error.
  try {
    click();
  } catch (...) {
    // std::current_exception yields the exception being handled, so it has to be called within
    // this catch block.
    Application->HandleException(std::current_exception());
  }
}

// True when the connection does not go through a data dictionary. FormShow then supplies the
// payroll password for p_hist3 and PAYPARA1 itself, and skips that step on a dictionary
// connection.
bool OnFreeTables() { return !DataModule1->AdsConnection1->IsDictionaryConnection(); }

// Leaves a table that is already open untouched, so it can be called at each showing of the dialog
// as well as at its creation.
void OpenWhenClosed(TAdsTable* table) {
  if (!table->Active()) table->Open();
}

// Accepts null, so FormDestroy can call it for a helper form that was not created. The caller
// clears its own pointer afterwards.
void ReleaseForm(TCustomForm* form) {
  if (form) form->Release();
}

}  // namespace

TQRJNDia::TQRJNDia(TComponent* AOwner) : TForm(AOwner) {}

// The comparison keeps a dialog that was created separately from clearing the pointer to the one
// on show.
TQRJNDia::~TQRJNDia() {
  if (QRJNDia == this) QRJNDia = nullptr;
}

// Connects the names in the layout text to members of this class. The strings are the contract:
// renaming a component or handler means changing its string here and in the layout text together,
// since the C++ compiler does not compare them.
void TQRJNDia::Publish(TPublisher<TQRJNDia>& p) {
  p.Field("RadioGroup1", &TQRJNDia::RadioGroup1);
  p.Field("Panel1", &TQRJNDia::Panel1);
  p.Field("BitBtn4", &TQRJNDia::BitBtn4);
  p.Field("BitBtn3", &TQRJNDia::BitBtn3);
  p.Field("BitBtn2", &TQRJNDia::BitBtn2);
  p.Field("BitBtn1", &TQRJNDia::BitBtn1);
  p.Field("Button1", &TQRJNDia::Button1);
  p.Field("CheckBoxTrial", &TQRJNDia::CheckBoxTrial);
  p.Field("wwTableGL", &TQRJNDia::wwTableGL);
  p.Field("wwQueryGL", &TQRJNDia::wwQueryGL);
  p.Field("wwTableBatch", &TQRJNDia::wwTableBatch);
  p.Field("TableOutDiskDTL", &TQRJNDia::TableOutDiskDTL);
  p.Field("TableCoSetup", &TQRJNDia::TableCoSetup);
  p.Field("wwTableCst", &TQRJNDia::wwTableCst);
  p.Field("wwTableGLMap", &TQRJNDia::wwTableGLMap);
  p.Field("AdsTableAllw", &TQRJNDia::AdsTableAllw);
  p.Field("wwTableReport", &TQRJNDia::wwTableReport);
  p.Field("AdsQuery1", &TQRJNDia::AdsQuery1);
  p.Field("AdsTableCode", &TQRJNDia::AdsTableCode);
  p.Field("wwDataSource1", &TQRJNDia::wwDataSource1);
  p.Field("wwDataSource3", &TQRJNDia::wwDataSource3);
  p.Field("wwDataSourceCHECK", &TQRJNDia::wwDataSourceCHECK);
  p.Field("wwDataSourceReport", &TQRJNDia::wwDataSourceReport);
  p.Field("wwDataSource4", &TQRJNDia::wwDataSource4);
  p.Field("wwDataSourceDTL", &TQRJNDia::wwDataSourceDTL);
  p.Field("SaveDialog1", &TQRJNDia::SaveDialog1);
  p.Field("ExtraOptions1", &TQRJNDia::ExtraOptions1);
  // The reports and the designer are not in the first part of the layout text; they come from the
  // pieces RegisterQRJNDia appends to it.
  p.Field("ppReport1", &TQRJNDia::ppReport1);
  p.Field("ppReport2", &TQRJNDia::ppReport2);
  p.Field("ppReport3", &TQRJNDia::ppReport3);
  p.Field("ppReportA4", &TQRJNDia::ppReportA4);
  p.Field("ppReportJournal", &TQRJNDia::ppReportJournal);
  p.Field("ppDesigner1", &TQRJNDia::ppDesigner1);
  p.Field("ppReportCheck", &TQRJNDia::ppReportCheck);
  p.Field("ppReportGLCHECK", &TQRJNDia::ppReportGLCHECK);
  p.Field("ppReportFELMORHEADCOUNT", &TQRJNDia::ppReportFELMORHEADCOUNT);
  // These three are the form's own events, named by OnCreate, OnShow and OnDestroy at the top of
  // the layout. The click handlers follow, then the handlers that report objects refer to.
  p.Method("FormCreate", &TQRJNDia::FormCreate);
  p.Method("FormShow", &TQRJNDia::FormShow);
  p.Method("FormDestroy", &TQRJNDia::FormDestroy);
  p.Method("SetupClick", &TQRJNDia::SetupClick);
  p.Method("DesignerClick", &TQRJNDia::DesignerClick);
  p.Method("PreviewClick", &TQRJNDia::PreviewClick);
  p.Method("ExportClick", &TQRJNDia::ExportClick);
  p.Method("ppReport1Label8GetText", &TQRJNDia::ppReport1Label8GetText);
  p.Method("ppReport1Label14GetText", &TQRJNDia::ppReport1Label14GetText);
  p.Method("ppReport1DBText5GetText", &TQRJNDia::ppReport1DBText5GetText);
  p.Method("ppReport1DBText6GetText", &TQRJNDia::ppReport1DBText6GetText);
  p.Method("ppLabelDR2GetText", &TQRJNDia::ppLabelDR2GetText);
  p.Method("ppLabelCR1GetText", &TQRJNDia::ppLabelCR1GetText);
  p.Method("ppReport1DBText3GetText", &TQRJNDia::ppReport1DBText3GetText);
  p.Method("ppGroupFooterBand2BeforeGenerate", &TQRJNDia::ppGroupFooterBand2BeforeGenerate);
  p.Method("ppDBText35GetText", &TQRJNDia::ppDBText35GetText);
  p.Method("ppReport1PreviewFormCreate", &TQRJNDia::ppReport1PreviewFormCreate);
  p.Method("ppReport2PreviewFormCreate", &TQRJNDia::ppReport2PreviewFormCreate);
  p.Method("ppLabel1GetText", &TQRJNDia::ppLabel1GetText);
  p.Method("ppLabel2GetText", &TQRJNDia::ppLabel2GetText);
  p.Method("ppDBText15GetText", &TQRJNDia::ppDBText15GetText);
}

// Runs while NewQRJNDia is creating the dialog, before the caller can fill in Run.Session.
// Anything that depends on the user, the pay period or the printer therefore belongs in FormShow.
void TQRJNDia::FormCreate(TObject*) {
  OpenWhenClosed(wwTableBatch);
  for (TppReport* report : {ppReport1, ppReport2, ppReport3})
    report->PrinterSetup()->SetPaperName(DefaultPaperName());

  // The default stands when the data module has no company code. Code that runs between creation
  // and showing can still replace the value, and FormShow then works with the replacement.
  Run.CompanyCode = kDefaultCompanyCode;
  if (!DataModule1->CompanyCode.empty()) Run.CompanyCode = DataModule1->CompanyCode;

  // Neither form pointer is a member of this dialog, so both outlive it. FormDestroy releases the
  // forms and sets the pointers to null.
  FormRef = NewFormRef();
  FormViewer = NewFormViewer();
  FormViewer->ModeText = kJournalViewerMode;
  FormViewer->wwDBRichEdit1->Lines()->Clear();

  OpenWhenClosed(wwTableCst);
  OpenWhenClosed(wwTableGLMap);
}

// The steps depend on each other: the delete needs the session's user and borrows wwTableGL before
// the run's rows are opened in it, and the detail range needs the run's layout code. It runs at
// each showing, not once per dialog.
void TQRJNDia::FormShow(TObject*) {
  // The caller has given the run its session and company by now: the head-count work rows of
  // the run's user, and the detail rows every run leaves, go.
  if (OnFreeTables()) wwTableGL->SetTablePassword("p_hist3", kPayrollTablePassword);
  // The query is closed before its statement is replaced, because the same component serves both
  // this delete and the run's journal rows.
  wwTableGL->Close();
  wwTableGL->SQL()->Clear();
  // The user code travels as a bound parameter, so a quote in it cannot break the statement. Rows
  // stored under '@MASTER' are deleted whoever the user is, so one user's showing of the dialog
  // also removes the rows another user's run left there.
  wwTableGL->SQL()->Add("delete from p_hist3 where userid=:userid or userid='@MASTER' ");
  TParam* user = wwTableGL->ParamByName("userid");
  user->SetDataType(ftString);
  user->SetParamType(ptInput);
  user->SetAsString(Run.Session.UserCode);
  // A delete returns no rows, so the statement is executed rather than opened.
  wwTableGL->ExecSQL();
  wwTableGL->Close();

  // Has to follow the delete, since it gives wwTableGL its journal statement again and opens it.
  OpenRunRows();
  // The button is hidden in the layout; this decides at each showing, from the session's user,
  // whether it appears.
  Button1->SetVisible(Run.Session.UserCode == kAdministrator);
  OpenWhenClosed(AdsTableAllw);

  // Comes before the range below, which is built from Run.LayoutCode, and before the company
  // traits are applied.
  ReadRunParameters();

  OpenWhenClosed(TableOutDiskDTL);
  // The index is CODE;FIELDTYPE and both bounds carry the same layout code, so the table shows
  // that layout's rows with a type from D01 to D99. A type such as D05 is inside, while H01 sorts
  // after D99 and is left out.
  TableOutDiskDTL->SetRange({Variant(Run.LayoutCode), Variant(String("D01"))},
                            {Variant(Run.LayoutCode), Variant(String("D99"))});

  // Year first, then the month as two digits: 2024 and month 11 give "202411". With this form,
  // periods sort as text in calendar order.
  Run.Period = IntToStr(Run.Session.PayYear) + TwoDigitText(Run.Session.PayMonth);

  TableCoSetup->Open();
  if (OnFreeTables()) EnableTableEncryption(TableCoSetup, kPayrollTablePassword);
  // The table is indexed on YEAR and the key is passed as text. This places the table on the pay
  // year's row, from which the report heading takes the company name.
  TableCoSetup->FindKey({Variant(IntToStr(Run.Session.PayYear))});

  // The printer is a session choice, so it could not be set in FormCreate. The paper name is set
  // once more after the printer, leaving the default paper in force for the printer just selected.
  for (TppReport* report : {ppReport1, ppReport2, ppReport3}) {
    report->PrinterSetup()->SetPrinterName(PrinterNameByIndex(Run.Session.PrinterIndex));
    report->PrinterSetup()->SetPaperName(DefaultPaperName());
  }

  const TCompanyCodeTraits& company = CompanyCodeTraits(Run.CompanyCode);
  // Replaces the six period names with Week1 to Week6, so the valid indexes remain 0 to 5 but mean
  // weeks. The selection moves to 0, as the layout's 5 would now stand for Week6. Code reading the
  // index has to know which of the two lists is in use.
  if (company.WeeklyRuns) {
    RadioGroup1->Items()->Clear();
    for (int week = 1; week <= 6; ++week) RadioGroup1->Items()->Add("Week" + IntToStr(week));
    RadioGroup1->SetItemIndex(0);
  }
  // For this company the Export button prints the head-count check report instead. It starts
  // disabled, and RunJournal enables the buttons again when it ends, so a Preview run comes first.
  if (company.HeadCountExport) {
    BitBtn3->SetCaption("HeadCount Report");
    BitBtn3->SetEnabled(false);
  }
}

// Closes three of the tables explicitly and releases the helper forms made in FormCreate. Clearing
// the pointers matters because they are not members and would otherwise keep pointing at released
// forms.
void TQRJNDia::FormDestroy(TObject*) {
  wwTableGLMap->Close();
  wwTableGL->Close();
  wwTableCst->Close();
  ReleaseForm(FormRef);
  FormRef = nullptr;
  ReleaseForm(FormViewer);
  FormViewer = nullptr;
}

void TQRJNDia::SetupClick(TObject*) {
  ShowingClickErrors([] {
    // Assigned before the guard below exists, so if creation throws there is no new form for the
    // guard to release.
    FormBatch = NewForm<TFormBatch>(Application);
    // The destructor runs whether ShowModal returns or throws, so the form is released and its
    // pointer cleared on both paths.
    struct TReleaseForm {
      ~TReleaseForm() {
        ReleaseForm(FormBatch);
        FormBatch = nullptr;
      }
    } release;
    FormBatch->ShowModal();
  });
}

void TQRJNDia::DesignerClick(TObject*) {
  ShowingClickErrors([this] {
    // The designer's preview reads the journal's pipeline: give its query the rows a print of the
    // template journal would, or it has no statement before the first run of this dialog.
    SetTemplateJournalStatement();
    // The data workspace starts on the company this run is on; the user may choose another
    // database in its Database Settings.
    SelectCompanyDatabase(*ppDesigner1->DataSettings());
    ppDesigner1->SetAllowDataSettingsChange(true);
    // The layout does not name this event, so it is attached here, before the designer is shown.
    // Setting it again at a later click simply replaces the same handler.
    ppDesigner1->SetOnTabChanged(TNotifyEvent(this, &TQRJNDia::DesignerTabChanged));
    ppDesigner1->ShowModal();
  });
}

// Shows its message when three things hold: the Preview tab is active, the viewer has no page, and
// the journal query returns no rows. An empty page with rows behind it has some other cause and is
// left without comment.
void TQRJNDia::DesignerTabChanged(TObject* Sender) {
  auto* window = dynamic_cast<TppDesignerWindow*>(Sender);
  // The event fires for the other tabs too. The cast also covers a sender that is not the designer
  // window.
  if (!window || window->pgcDesigner->ActivePage() != window->tshPreview) return;
  TppViewer* viewer = window->Viewer();
  if (!viewer || viewer->GetAbsolutePageNo() != 0) return;
  // The query may already be open for the designer's own use, so its state is remembered. It is
  // opened here just for the emptiness test and closed again only if this handler opened it.
  const bool wasOpen = wwQueryGL->Active();
  if (!wasOpen) wwQueryGL->Open();
  const bool noLines = wwQueryGL->IsEmpty();
  if (!wasOpen) wwQueryGL->Close();
  if (!noLines) return;
  ShowMessage("The journal's page is empty: company " + Run.CompanyCode +
              " has no journal lines yet, as no GL posting has run for it. Run a posting, then preview the "
              "journal again.");
}

// Has to run before a dialog is created: the streaming code finds component classes by name and
// the layout under "TQRJNDia".
void RegisterQRJNDia() {
  RegisterClassesOf<TRadioGroup, TPanel, TBitBtn, TButton, TCheckBox, TAdsQuery, TAdsTable, TDataSource,
                    TSaveDialog, TQRJNDia>();
  // The engine's start-up leaves the report's own classes to the programs that stream reports.
  RegisterReportClasses();
  // The export devices and their option component, which the dialog's layout carries.
  RegisterExportDevices();
  // The reports preview on the screen (the preview library's previewer) through the report
  // writer's print flow, whose print dialog lets the user choose printer, pages and copies, and
  // whose cancel dialog can stop a job.
  ppInstallPrintFlow();
  ppRegisterReportDialogs();
  // Every preview offers the find panel for reports whose text-search settings enable it.
  ppRegisterTextSearch();
  // The pieces are joined in a fixed order. The first leaves the QRJNDia object open, the reports
  // and the designer become its children, and the final "end" closes it. A new component must be
  // added before that last line.
  RegisterResourceText("TQRJNDia",
                       std::string(kQRJNDiaLayout) + JournalReportObjects() + kJournalDesignerObject + "end\n");
}

// Withdraws the layout first, then the dialogs, the print flow and the export devices, roughly the
// reverse of registration. Of the classes registered with the dialog, TQRJNDia alone is
// unregistered here; the control and dataset classes stay registered.
void UnregisterQRJNDia() {
  UnregisterResourceText("TQRJNDia");
  ppUnregisterTextSearch();
  ppUnregisterReportDialogs();
  ppSetProducerPrintFlow(nullptr);
  UnregisterExportDevices();
  UnRegisterClass(TQRJNDia::StaticClass());
}

// With no owner, nothing else frees the dialog, so the caller must release it, as ShowQRJNDia
// does.
TQRJNDia* NewQRJNDia() {
  return NewForm<TQRJNDia>(nullptr);
}

void ShowQRJNDia(const TPayrollSession& aSession, const std::function<void(TQRJNDia&)>& aPrepare) {
  QRJNDia = NewQRJNDia();
  // Declared right after creation, so an exception from aPrepare or from ShowModal also releases
  // the dialog and clears the pointer.
  struct TReleaseDialog {
    ~TReleaseDialog() {
      QRJNDia->Release();
      QRJNDia = nullptr;
    }
  } release;
  // The dialog exists by now, so FormCreate has run and FormShow has not. This is the point at
  // which the session must be in place.
  QRJNDia->Run.Session = aSession;
  // Called after the session is copied and before showing, so the callback can adjust the session
  // or replace the company code FormCreate chose, and FormShow will use the result. An empty
  // std::function is skipped, since calling one would throw.
  if (aPrepare) aPrepare(*QRJNDia);
  QRJNDia->ShowModal();
}
