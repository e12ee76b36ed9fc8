#include "app/journal/FormBatch.h"

#include "adsdb/AdsTable.h"
#include "app/base/ProgramRegistrations.h"
#include "app/journal/QRJNDia.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/LibraryComponents.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/Variant.h"

TFormBatch* FormBatch = nullptr;

namespace {

// The key of the row that names the company's export layout.
constexpr const char* kLayoutKey = "ID";

// The Key column is ten digits wide: a width counts digits, and the keys' capitals (eight at
// most) run wider than the digits of the grid's font.
const char* const kFormBatchLayout = R"(object FormBatch: TFormBatch
  Left = 192
  Top = 114
  Width = 696
  Height = 480
  Caption = 'GL Parameter Setup'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object wwDBGrid1: TwwDBGrid
    Left = 0
    Top = 0
    Width = 688
    Height = 412
    Selected.Strings = (
      'KEY'#9'10'#9'Key'
      'DESC'#9'30'#9'Description'
      'PARAMETER'#9'51'#9'Parameter')
    Align = alClient
    DataSource = wwDataSource1
    FixedCols = 2
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    KeyOptions = [dgEnterToTab]
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit]
    ParentFont = False
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = [fsBold]
  end
  object Panel1: TPanel
    Left = 0
    Top = 412
    Width = 688
    Height = 41
    Align = alBottom
    TabOrder = 1
    object BitBtn1: TBitBtn
      Left = 304
      Top = 8
      Width = 81
      Height = 25
      TabOrder = 0
      Kind = bkClose
    end
  end
  object wwDataSource1: TwwDataSource
    OnDataChange = wwDataSource1DataChange
    Left = 24
    Top = 24
  end
end
)";

TAdsTable* Parameters() { return QRJNDia->wwTableBatch; }

}  // namespace

TFormBatch::TFormBatch(TComponent* AOwner) : TForm(AOwner) {}

TFormBatch::~TFormBatch() {
  if (FormBatch == this) FormBatch = nullptr;
  // The table is the dialog's, whose export still writes parameters after the form is gone:
  // the form lets go of it first, so that no change of it reaches the form while it goes.
  if (wwDataSource1) {
    wwDataSource1->OnDataChange = nullptr;
    wwDataSource1->SetDataSet(nullptr);
  }
  if (QRJNDia && Parameters()->Active())
    if (TField* parameter = Parameters()->FindField("PARAMETER")) parameter->SetReadOnly(false);
}

void TFormBatch::Publish(TPublisher<TFormBatch>& p) {
  p.Field("wwDBGrid1", &TFormBatch::wwDBGrid1);
  p.Field("Panel1", &TFormBatch::Panel1);
  p.Field("BitBtn1", &TFormBatch::BitBtn1);
  p.Field("wwDataSource1", &TFormBatch::wwDataSource1);
  p.Method("FormCreate", &TFormBatch::FormCreate);
  p.Method("wwDataSource1DataChange", &TFormBatch::wwDataSource1DataChange);
  p.Method("FormCloseQuery", &TFormBatch::FormCloseQuery);
}

void TFormBatch::FormCreate(TObject*) {
  TAdsTable* table = Parameters();
  wwDataSource1->SetDataSet(table);
  table->Close();
  // The grid's scroll thumb stands at the row's record number and spans the record count: both
  // count the company's rows in key order, not the whole file's rows in the order they were added.
  table->SetSequenced(true);
  table->AdsTableOptions()->SetAdsScopeOptions(RESPECT_SCOPES_WHEN_COUNTING);
  table->Open();
  // The dialog's company code is the data module's whenever that has one: the grid shows that
  // company's rows alone.
  const Variant code(QRJNDia->Run.CompanyCode);
  table->SetRange({code}, {code});
}

void TFormBatch::wwDataSource1DataChange(TObject*, TField*) {
  TAdsTable* table = Parameters();
  if (!table->Active()) return;
  TField* parameter = table->FieldByName("PARAMETER");
  const bool layoutRow = table->FieldByName("KEY")->AsString() == kLayoutKey;
  // A changed setting tells the data source again: set only when it changes.
  if (parameter->ReadOnly() != layoutRow) parameter->SetReadOnly(layoutRow);
}

void TFormBatch::FormCloseQuery(TObject*, bool& CanClose) {
  TAdsTable* table = Parameters();
  if (table->State() != dsEdit && table->State() != dsInsert) return;
  try {
    table->Post();
  } catch (...) {
    // The row stays in edit as typed; the user mends it or cancels it.
    CanClose = false;
    Application->HandleException(std::current_exception());
  }
}

void RegisterFormBatch() {
  RegisterClassesOf<TwwDBGrid, TwwDataSource, TPanel, TBitBtn, TFormBatch>();
  RegisterResourceText("TFormBatch", kFormBatchLayout);
}

void UnregisterFormBatch() {
  UnregisterResourceText("TFormBatch");
  UnRegisterClass(TFormBatch::StaticClass());
}
