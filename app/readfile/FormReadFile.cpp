#include "app/readfile/FormReadFile.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollTransaction.h"
#include "app/base/ProgramRegistrations.h"
#include "app/readfile/KnownRows.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextFiles.h"
#include "platform/runtime/Variant.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Paths.h"

TFormReadFile* FormReadFile = nullptr;

namespace {

const char* const kFormReadFileLayout = R"(object FormReadFile: TFormReadFile
  Left = 250
  Top = 160
  Width = 480
  Height = 240
  Caption = 'FormReadFile'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 24
    Top = 28
    Width = 68
    Height = 13
    Caption = 'Payroll Period'
  end
  object Label2: TLabel
    Left = 24
    Top = 60
    Width = 42
    Height = 13
    Caption = 'Filename'
  end
  object Edit2: TEdit
    Left = 112
    Top = 24
    Width = 73
    Height = 21
    TabOrder = 0
    Text = '2006'
  end
  object Edit1: TEdit
    Left = 112
    Top = 56
    Width = 329
    Height = 21
    TabOrder = 1
    Text = 'D:\data\YTD2005.TXT'
  end
  object CheckBox1: TCheckBox
    Left = 112
    Top = 92
    Width = 137
    Height = 17
    Caption = 'Clear Transaction?'
    TabOrder = 2
  end
  object Button1: TButton
    Left = 112
    Top = 128
    Width = 97
    Height = 33
    Caption = 'Process'
    TabOrder = 3
    OnClick = Button1Click
  end
  object AdsTableHTRX: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    Exclusive = True
    IndexFieldNames = 'EMPCODE;PERIOD;CYCLE;PAYDAY'
    TableName = 'P_HTRX.ADT'
  end
  object DataSource1: TDataSource
    DataSet = AdsTableHTRX
  end
  object AdsTableHTRXAW: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    Exclusive = True
    IndexFieldNames = 'EMPCODE;PERIOD;CYCLE;ALLW_DED_CODE'
    TableName = 'P_DTRXAW.ADT'
  end
  object AdsTableHTRXYTD: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    Exclusive = True
    IndexFieldNames = 'EMPCODE;PERIOD;CYCLE'
    TableName = 'YTDEMPL.ADT'
  end
  object AdsTableAllw: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'ALLOW_CODE;YEAR'
    TableName = 'ALLOWNCE.ADT'
  end
  object wwTableEmp: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPLOYEE.ADT'
  end
end
)";

bool IsYearText(const String& text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Refuses, before anything is cleared or written, a period whose year is no number (its rows
// would lie under periods nobody finds) and a file that cannot be read; the file's message
// names the file and, for a drive letter, where the drive map puts the drive.
void CheckLoadInput(const String& period, const String& name) {
  if (!IsYearText(Copy(period, 1, 4)))
    throw Exception("The Payroll Period \"" + period + "\" is not a year of four digits.");
  TextFile file;
  AssignFile(file, name);
  try {
    Reset(file);
    CloseFile(file);
  } catch (const EInOutError& error) {
    String message = "Cannot read \"" + name + "\": " + error.Message() + ".";
    // The resolver answers in the file system's UTF-8; the message is our text.
    const String resolved = detail::FileNameFromOs(ResolvePath(name));
    if (resolved != name) message += " The file looked for is \"" + resolved + "\".";
    const String drive = UpperCase(name.substr(0, 1));
    if (name.size() >= 2 && name[1] == ':' && drive[0] >= 'A' && drive[0] <= 'Z') {
      TIniFile map(DriveMapFile());
      message += map.ValueExists("Drives", drive)
                     ? " Drive " + drive + " is \"" + map.ReadString("Drives", drive, String()) + "\" in the drive map \"" +
                           DriveMapFile() + "\"."
                     : " Drive " + drive + " is not mapped: add key " + drive + " to section [Drives] of \"" +
                           DriveMapFile() + "\".";
    }
    throw EInOutError(message, error.ErrorCode);
  }
}

// The cycle of every row the file writes.
constexpr const char* kFileCycle = "E";

// Pay codes held in the pay header rather than as items, and the header field of each. The
// employee's CPF is kept negative there, as the payroll keeps it.
struct THeaderCode {
  const char* code;
  const char* field;
  bool negated;
};
constexpr THeaderCode kHeaderCodes[] = {
    {"BASIC", "BASIC", false},     {"GROSS", "GROSS_WAGE", false}, {"CPFEE", "CPFEMPEE", true},
    {"NETT", "NETT_WAGE", false},  {"NPFBS", "ANLV_YTD", false},   {"CPFBS", "CPF_WAGE", false},
    {"CPFER", "CPFEMPER", false},  {"SDL", "SDF", false},
};

const THeaderCode* HeaderCode(const String& code) {
  for (const THeaderCode& header : kHeaderCodes)
    if (code == header.code) return &header;
  return nullptr;
}

// Items that are deductions whatever their pay-code letter says: the community funds.
bool DeductedFund(const String& code) {
  for (const char* fund : {"NSP", "CDAC", "MOSQ", "SINDA", "EUCF"})
    if (code == fund) return true;
  return false;
}

// The file's older names of two codes.
String RenamedCode(const String& code) {
  if (code == "MBMF") return "MOSQ";
  if (code == "DS99") return "NSP";
  return code;
}

// One line of the pay-history file, cut out by column (1-based) and trimmed; a field beyond
// the end of a short line is empty.
struct TPayHistoryLine {
  String employee, code, description, fundFlag;
  String amounts[12];
};

TPayHistoryLine CutLine(const String& line) {
  TPayHistoryLine cut;
  cut.employee = Trim(Copy(line, 1, 12));
  cut.code = Trim(Copy(line, 13, 14));
  cut.description = Trim(Copy(line, 28, 30));
  const String fundFlag = Trim(Copy(line, 49, 1));
  cut.fundFlag = fundFlag.empty() ? String("N") : fundFlag;
  for (int month = 0; month < 12; ++month) cut.amounts[month] = Trim(Copy(line, 54 + 11 * month, 11));
  return cut;
}

// Bytes below the space (a tab, and the end-of-file mark some editors leave, aside) or DEL.
bool HoldsControlBytes(const String& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != 0x1A) || byte == 0x7F) return true;
  }
  return false;
}

bool NoEntry(const String& amount) { return amount.empty() || amount == "0"; }

// The amount as the money fields convert it; false for a text that is none, or one beyond
// what money holds.
bool ParseAmount(const String& text, Currency& amount) {
  Double value = 0;
  if (!TryStrToFloat(text, value) || !(std::fabs(value) < 9.0e14)) return false;
  amount = Currency(value);
  return true;
}

// A total the load writes into a money field, summed without limit: money's own overflow would
// say only "Invalid floating point operation", where a total beyond the field's range is named
// with its amount and the bound it passes.
class TWideTotal {
 public:
  TWideTotal() = default;
  TWideTotal(Currency amount) : units_(amount.Units()) {}
  TWideTotal& operator+=(const TWideTotal& other) {
    units_ += other.units_;
    return *this;
  }
  friend TWideTotal operator+(TWideTotal a, const TWideTotal& b) { return a += b; }
  static TWideTotal Size(Currency amount) {
    TWideTotal size(amount);
    if (size.units_ < 0) size.units_ = -size.units_;
    return size;
  }

  bool Fits() const { return units_ <= INT64_MAX && units_ >= INT64_MIN; }
  Currency Amount() const { return Currency::FromUnits(static_cast<Int64>(units_)); }
  // "1,000,000,000,000,000.00, beyond the largest amount 922,337,203,685,477.5807".
  String BeyondText() const {
    const bool above = units_ > 0;
    return Text(units_) + ", beyond the " + (above ? "largest" : "smallest") + " amount " +
           Text(above ? INT64_MAX : INT64_MIN);
  }

  // The total as its field stores it; beyond the field's range the load stops, naming the
  // employee, the month and the total.
  Currency Stored(const String& employee, const String& period, const char* field) const {
    if (Fits()) return Amount();
    throw Exception("Employee " + employee + ", month " + period + ": " + field + " would be " + BeyondText() +
                    " ! Nothing of the file is loaded.");
  }

 private:
  // "-1,000,000,000,000,000.00": cents, and the two places beyond only when they hold digits.
  static String Text(__int128 units) {
    const bool negative = units < 0;
    unsigned __int128 size = negative ? static_cast<unsigned __int128>(-(units + 1)) + 1 : units;
    const auto scale = static_cast<unsigned>(Currency::kScale);
    unsigned fraction = static_cast<unsigned>(size % scale);
    size /= scale;
    String whole;
    for (int digits = 0; digits == 0 || size > 0; ++digits, size /= 10) {
      if (digits > 0 && digits % 3 == 0) whole.insert(whole.begin(), ',');
      whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(size % 10)));
    }
    String decimals = IntToStr(static_cast<Integer>(fraction + scale)).substr(1);
    if (decimals.substr(2) == "00") decimals.resize(2);
    return (negative ? "-" : "") + whole + "." + decimals;
  }

  __int128 units_ = 0;
};

// Lines meeting in one row whose sum a money field cannot hold.
class ELinesBeyondMoney : public Exception {
 public:
  using Exception::Exception;
};

// One box for the whole file, after the load, rather than one per month; a box lists so many
// lines at most and counts the rest.
String ProblemsText(const std::vector<String>& problems) {
  constexpr size_t kListed = 40;
  String text = "ERROR";
  for (size_t i = 0; i < problems.size() && i < kListed; ++i) text += "\n" + problems[i];
  if (problems.size() > kListed) text += "\n... and " + IntToStr(static_cast<Integer>(problems.size() - kListed)) + " more";
  return text;
}

String MonthPeriod(const String& year, int month) { return year + (month < 9 ? "0" : "") + IntToStr(month + 1); }

bool PayField(const TField* field) { return field->DataType() == ftFloat || field->DataType() == ftCurrency; }

bool EditingRow(TDataSet* table) { return table->State() == dsEdit || table->State() == dsInsert; }

// Outside a load every row may be there.
bool MayHold(const TKnownRows* rows, const std::vector<String>& key) { return !rows || rows->MayHold(key); }

}  // namespace

TFormReadFile::TFormReadFile(TComponent* AOwner) : TForm(AOwner) {}

TFormReadFile::~TFormReadFile() {
  if (FormReadFile == this) FormReadFile = nullptr;
}

void TFormReadFile::Publish(TPublisher<TFormReadFile>& p) {
  p.Field("Label1", &TFormReadFile::Label1);
  p.Field("Edit2", &TFormReadFile::Edit2);
  p.Field("Label2", &TFormReadFile::Label2);
  p.Field("Edit1", &TFormReadFile::Edit1);
  p.Field("CheckBox1", &TFormReadFile::CheckBox1);
  p.Field("Button1", &TFormReadFile::Button1);
  p.Field("AdsTableHTRX", &TFormReadFile::AdsTableHTRX);
  p.Field("AdsTableHTRXAW", &TFormReadFile::AdsTableHTRXAW);
  p.Field("AdsTableHTRXYTD", &TFormReadFile::AdsTableHTRXYTD);
  p.Field("AdsTableAllw", &TFormReadFile::AdsTableAllw);
  p.Field("wwTableEmp", &TFormReadFile::wwTableEmp);
  p.Field("DataSource1", &TFormReadFile::DataSource1);
  p.Method("Button1Click", &TFormReadFile::Button1Click);
}

// What the load raises is shown here, in the click, so it never unwinds through the
// toolkit's button code; the progress form is closed however the load ends.
void TFormReadFile::Button1Click(TObject*) {
  struct TCloseProgress {
    ~TCloseProgress() { CloseProgress(); }
  } closeProgress;
  try {
    CheckLoadInput(Edit2->Text(), Edit1->Text());
    Load();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TFormReadFile::Load() {
  year_ = Copy(Edit2->Text(), 1, 4);
  OpenTables();
  // A transaction holds the tables open at its first write, of many those it is told it writes.
  for (TAdsTable* table : {AdsTableHTRXAW, wwTableEmp, AdsTableHTRX, AdsTableHTRXYTD, AdsTableAllw})
    if (table->Active()) EngineWillWriteInTransaction(table->GetCursorHandle());

  TextFile file;
  AssignFile(file, Edit1->Text());
  Reset(file);
  ShowProgress(1000, "Update record in progress!");
  Integer records = 0;
  problems_.clear();
  setThisLoad_.clear();
  // The clearing, the rows and their totals are one transaction: a load that fails, or a
  // program killed while it loads, leaves the tables as they were. Stopping with Esc keeps
  // (and totals) the lines read so far.
  TPayrollTransaction load;
  // What the load learnt of the tables holds only while it runs.
  struct TForgetTables {
    TFormReadFile& form;
    ~TForgetTables() {
      form.headerRows_.reset();
      form.itemRows_.reset();
      form.yearToDateRows_.reset();
      form.employeesMet_.clear();
      form.itemCodes_.clear();
    }
  } forget{*this};
  try {
    if (CheckBox1->Checked()) ClearYear();
    // From here on what the tables hold is read one employee at a time, as the lines meet them.
    headerRows_ = std::make_unique<TKnownRows>(AdsTableHTRX, std::vector<String>{"EMPCODE", "PERIOD", "CYCLE"});
    itemRows_ = std::make_unique<TKnownRows>(AdsTableHTRXAW, std::vector<String>{"EMPCODE", "PERIOD", "CYCLE", "ALLW_DED_CODE"});
    yearToDateRows_ = std::make_unique<TKnownRows>(AdsTableHTRXYTD, std::vector<String>{"EMPCODE", "PERIOD", "CYCLE"});
    while (!Eof(file)) {
      if (!StepProgress()) break;
      String text;
      ReadLn(file, text);
      ++records;
      LoadLine(records, text);
    }
    CloseFile(file);
    TotalPayHistory();
    load.Commit();
  } catch (...) {
    for (TAdsTable* table : {AdsTableHTRXAW, wwTableEmp, AdsTableHTRX, AdsTableHTRXYTD, AdsTableAllw})
      if (EditingRow(table)) table->Cancel();
    // The rows' edits are cancelled before the rollback takes back what they wrote.
    load.Rollback();
    // Their cursors stood on rows the rollback took back: the next load opens them afresh.
    for (TAdsTable* table : {AdsTableHTRXAW, wwTableEmp, AdsTableHTRX, AdsTableHTRXYTD, AdsTableAllw}) table->Close();
    throw;
  }
  CloseProgress();
  if (!problems_.empty()) ShowMessage(ProblemsText(problems_));
  ShowMessage("Records : " + IntToStr(records));
}

void TFormReadFile::LoadLine(Integer number, const String& text) {
  const String where = "Line " + IntToStr(number);
  // A line of binary bytes is no line of the file: listed, never cut into an employee or a code.
  if (HoldsControlBytes(text)) {
    problems_.push_back(where + ": bytes that are not text; the line is skipped");
    return;
  }
  const TPayHistoryLine line = CutLine(text);
  // A blank line names no employee and no code: nothing to register or write.
  if (line.employee.empty() && line.code.empty()) return;
  lineNumber_ = number;
  if (line.employee.empty()) {
    problems_.push_back(where + ": pay code " + line.code + " without an employee number; the line is skipped");
    return;
  }
  if (line.code.empty()) {
    problems_.push_back(where + ", employee " + line.employee + ": no pay code; the line is skipped");
    return;
  }
  // Every amount is checked before any row of the line is written: a bad one writes none.
  Currency amounts[12];
  for (int month = 0; month < 12; ++month) {
    if (NoEntry(line.amounts[month])) continue;
    if (!ParseAmount(line.amounts[month], amounts[month])) {
      problems_.push_back(where + ", employee " + line.employee + ", month " + MonthPeriod(year_, month) + ": '" +
                          line.amounts[month] + "' is not an amount; the line is skipped");
      return;
    }
  }

  const String code = RenamedCode(line.code);
  // A code longer than ALLOWNCE holds would be registered cut, under a code no line names.
  const Integer codeSize = AdsTableAllw->FieldByName("ALLOW_CODE")->Size();
  if (!HeaderCode(code) && codeSize > 0 && static_cast<Integer>(code.size()) > codeSize) {
    problems_.push_back(where + ", employee " + line.employee + ": pay code " + code + " is longer than " +
                        IntToStr(codeSize) + " characters; the line is skipped");
    return;
  }

  employee_ = line.employee;
  MeetEmployee();
  const THeaderCode* header = HeaderCode(code);
  const TItemCode* item = header ? nullptr : ItemCodeOf(code, where, line.description, line.fundFlag);
  if (!header && !item) return;
  for (int month = 0; month < 12; ++month) {
    if (NoEntry(line.amounts[month])) continue;
    const String period = MonthPeriod(year_, month);
    if (header) WriteHeaderAmount(header->field, period, amounts[month], header->negated);
    else WriteItemAmount(*item, period, amounts[month]);
  }
}

// The line's employee in EMPLOYEE, and what the pay tables hold of the employee read, once a load.
void TFormReadFile::MeetEmployee() {
  if (!employeesMet_.insert(employee_).second) return;
  if (!wwTableEmp->FindKey({Variant(employee_)})) {
    wwTableEmp->Append();
    wwTableEmp->FieldByName("EMP_NO")->SetAsString(employee_);
    wwTableEmp->Post();
  }
  for (TKnownRows* rows : {headerRows_.get(), itemRows_.get(), yearToDateRows_.get()})
    if (rows) rows->MeetEmployee(employee_);
}

const TFormReadFile::TItemCode* TFormReadFile::ItemCodeOf(const String& code, const String& where,
                                                          const String& description, const String& fundFlag) {
  if (auto known = itemCodes_.find(code); known != itemCodes_.end()) return &known->second;
  if (!AdsTableAllw->FindKey({Variant(code), Variant(year_)})) RegisterPayCode(code, description, fundFlag);
  // The item rows follow the code's first row in key order, its earliest year.
  AdsTableAllw->FindNearest({Variant(code)});
  if (AdsTableAllw->Eof() || Trim(AdsTableAllw->FieldByName("ALLOW_CODE")->AsString()) != code) {
    problems_.push_back(where + ", employee " + employee_ + ": pay code " + code + " has no ALLOWNCE row");
    return nullptr;
  }
  return &itemCodes_.emplace(code, CurrentItemCode()).first->second;
}

TFormReadFile::TItemCode TFormReadFile::CurrentItemCode() const {
  TItemCode item;
  item.code = Trim(AdsTableAllw->FieldByName("ALLOW_CODE")->AsString());
  item.deducted = DeductedFund(item.code) || Copy(AdsTableAllw->FieldByName("PAYCODE")->AsString(), 1, 1) == "D";
  return item;
}

// Opens the tables, with the payroll's password where the connection is to free tables.
void TFormReadFile::OpenTables() {
  // Left in place by the last totals pass: the item rows are written without it.
  AdsTableHTRXAW->SetMasterSource(nullptr);
  const bool freeTables = !DataModule1->AdsConnection1->IsDictionaryConnection();
  for (TAdsTable* table : {AdsTableHTRXAW, wwTableEmp, AdsTableHTRX, AdsTableHTRXYTD}) {
    if (table->Active()) continue;
    table->Open();
    if (freeTables) EnableTableEncryption(table, kPayrollTablePassword);
  }
  if (!AdsTableAllw->Active()) AdsTableAllw->Open();
}

// With "Clear Transaction?": empties the loaded year's periods, the only ones the file replaces.
void TFormReadFile::ClearYear() {
  for (TAdsTable* table : {AdsTableHTRXYTD, AdsTableHTRXAW, AdsTableHTRX}) {
    TField* period = table->FieldByName("PERIOD");
    table->First();
    while (!table->Eof()) {
      if (Copy(period->AsString(), 1, 4) == year_) table->Delete();
      else table->Next();
    }
  }
}

void TFormReadFile::RegisterPayCode(const String& code, const String& description, const String& fundFlag) {
  AdsTableAllw->Append();
  AdsTableAllw->FieldByName("ALLOW_CODE")->SetAsString(code);
  AdsTableAllw->FieldByName("YEAR")->SetAsString(year_);
  AdsTableAllw->FieldByName("DESC")->SetAsString(description);
  AdsTableAllw->FieldByName("IS_FUND")->SetAsString(fundFlag);
  AdsTableAllw->FieldByName("PAYCODE")->SetAsString(Copy(code, 1, 1));
  AdsTableAllw->Post();
}

void TFormReadFile::WriteMonthAmount(const String& PayCode, const String& Period, const String& Amount) {
  if (NoEntry(Amount)) return;
  Currency amount;
  if (!ParseAmount(Amount, amount)) throw EConvertError("'" + Amount + "' is not an amount");
  WriteAmount(PayCode, Period, amount);
}

void TFormReadFile::WriteAmount(const String& PayCode, const String& Period, Currency Amount) {
  if (const THeaderCode* header = HeaderCode(PayCode)) WriteHeaderAmount(header->field, Period, Amount, header->negated);
  else WriteItemAmount(CurrentItemCode(), Period, Amount);
}

// Lines of one load that meet in one row add up; a row from an earlier load is set again, so
// loading a file twice never counts it twice.
void TFormReadFile::StoreAmount(TField* field, const String& rowKey, Currency amount, const String& name) {
  if (!setThisLoad_.insert(rowKey).second) {
    const TWideTotal sum = TWideTotal(field->AsCurrency()) + amount;
    if (!sum.Fits()) throw ELinesBeyondMoney("the lines of " + name + " come to " + sum.BeyondText());
    amount = sum.Amount();
  }
  field->SetAsCurrency(amount);
}

void TFormReadFile::WriteHeaderAmount(const String& field, const String& period, Currency amount, bool negate) {
  const std::vector<Variant> key{Variant(employee_), Variant(period), Variant(String(kFileCycle))};
  const std::vector<String> rowKey{employee_, period, kFileCycle};
  bool added = false;
  try {
    if (MayHold(headerRows_.get(), rowKey) && AdsTableHTRX->FindKey(key)) {
      AdsTableHTRX->Edit();
    } else {
      added = true;
      AdsTableHTRX->Append();
      AdsTableHTRX->FieldByName("EMPCODE")->SetAsString(employee_);
      AdsTableHTRX->FieldByName("PERIOD")->SetAsString(period);
      AdsTableHTRX->FieldByName("CYCLE")->SetAsString(kFileCycle);
      ZeroPayFields();
    }
    StoreAmount(AdsTableHTRX->FieldByName(field), employee_ + '\x01' + period + '\x01' + field,
                negate ? -amount : amount, field);
    AdsTableHTRX->Post();
    if (added && headerRows_) headerRows_->Added(rowKey);
  } catch (const ELinesBeyondMoney& beyond) {
    if (EditingRow(AdsTableHTRX)) AdsTableHTRX->Cancel();
    throw Exception("Line " + IntToStr(lineNumber_) + ", employee " + employee_ + ", month " + period + ": " +
                    beyond.Message() + " ! Nothing of the file is loaded.");
  } catch (...) {
    if (EditingRow(AdsTableHTRX)) AdsTableHTRX->Cancel();
    throw;
  }
  // One year-to-date row per header, once the header is stored: a row kept from an earlier
  // load is used again.
  if (added && !(MayHold(yearToDateRows_.get(), rowKey) && AdsTableHTRXYTD->FindKey(key))) {
    AdsTableHTRXYTD->Append();
    AdsTableHTRXYTD->FieldByName("EMPCODE")->SetAsString(employee_);
    AdsTableHTRXYTD->FieldByName("PERIOD")->SetAsString(period);
    AdsTableHTRXYTD->FieldByName("CYCLE")->SetAsString(kFileCycle);
    AdsTableHTRXYTD->Post();
    if (yearToDateRows_) yearToDateRows_->Added(rowKey);
  }
}

// The item row of the code's ALLOWNCE row.
void TFormReadFile::WriteItemAmount(const TItemCode& item, const String& period, Currency amount) {
  const String& code = item.code;
  const bool negate = item.deducted;
  const std::vector<String> rowKey{employee_, period, kFileCycle, code};
  try {
    if (MayHold(itemRows_.get(), rowKey) &&
        AdsTableHTRXAW->FindKey({Variant(employee_), Variant(period), Variant(String(kFileCycle)), Variant(code)})) {
      AdsTableHTRXAW->Edit();
    } else {
      AdsTableHTRXAW->Append();
      AdsTableHTRXAW->FieldByName("EMPCODE")->SetAsString(employee_);
      AdsTableHTRXAW->FieldByName("PERIOD")->SetAsString(period);
      AdsTableHTRXAW->FieldByName("CYCLE")->SetAsString(kFileCycle);
      AdsTableHTRXAW->FieldByName("ALLW_DED_CODE")->SetAsString(code);
    }
    const bool added = AdsTableHTRXAW->State() == dsInsert;
    StoreAmount(AdsTableHTRXAW->FieldByName("AMOUNT"), employee_ + '\x01' + period + "\x01#" + code,
                negate ? -amount : amount, code);
    AdsTableHTRXAW->Post();
    if (added && itemRows_) itemRows_->Added(rowKey);
  } catch (const std::exception& error) {
    if (EditingRow(AdsTableHTRXAW)) AdsTableHTRXAW->Cancel();
    problems_.push_back("Line " + IntToStr(lineNumber_) + ", employee " + employee_ + ", month " + period + ": " +
                        error.what());
  }
}

void TFormReadFile::ZeroPayFields() {
  TFields* fields = AdsTableHTRX->Fields();
  for (Integer i = 0; i < fields->Count(); ++i)
    if (PayField(fields->Fields(i))) fields->Fields(i)->SetAsString("0.00");
}

void TFormReadFile::TotalPayHistory() {
  // IS_FUND by (code, year); ALLOWNCE does not change while the headers are totalled.
  std::map<std::pair<String, String>, String> fundFlags;
  auto fundFlag = [&](const String& code, const String& year) -> const String& {
    auto [at, added] = fundFlags.try_emplace({code, year});
    if (added && AdsTableAllw->FindKey({Variant(code), Variant(year)}))
      at->second = Trim(AdsTableAllw->FieldByName("IS_FUND")->AsString());
    return at->second;
  };

  // The items of the year summed by header in one pass over the table: a header's items are
  // those of its employee, period and cycle, and a range per header would read the items
  // table once for every header.
  struct TItemSums {
    TWideTotal allowances, deductions, additionalWages, ordinaryWages;
  };
  std::unordered_map<String, TItemSums> sums;
  auto headerKey = [](const String& employee, const String& period, const String& cycle) {
    return employee + '\x01' + period + '\x01' + cycle;
  };
  TAdsTable& items = *AdsTableHTRXAW;
  TField* itemEmployee = items.FieldByName("EMPCODE");
  TField* itemPeriod = items.FieldByName("PERIOD");
  TField* itemCycle = items.FieldByName("CYCLE");
  TField* itemCode = items.FieldByName("ALLW_DED_CODE");
  TField* itemAmount = items.FieldByName("AMOUNT");
  for (items.First(); !items.Eof(); items.Next()) {
    const String period = itemPeriod->AsString();
    if (Copy(period, 1, 4) != year_) continue;
    TItemSums& sum = sums[headerKey(itemEmployee->AsString(), period, itemCycle->AsString())];
    const Currency amount = itemAmount->AsCurrency();
    if (amount > Currency()) sum.allowances += amount;
    else sum.deductions += amount;
    const String& fund = fundFlag(Trim(itemCode->AsString()), year_);
    if (fund == "A") sum.additionalWages += amount;
    else if (fund == "O") sum.ordinaryWages += amount;
  }

  TAdsTable& header = *AdsTableHTRX;
  TAdsTable& ytd = *AdsTableHTRXYTD;
  for (header.First(); !header.Eof(); header.Next()) {
    const String period = header.FieldByName("PERIOD")->AsString();
    if (Copy(period, 1, 4) != year_) continue;
    const String employee = header.FieldByName("EMPCODE")->AsString();
    const String cycle = header.FieldByName("CYCLE")->AsString();
    const auto found = sums.find(headerKey(employee, period, cycle));
    const TItemSums sum = found == sums.end() ? TItemSums{} : found->second;
    if (!wwTableEmp->FindKey({Variant(employee)})) continue;
    const String levy = Trim(wwTableEmp->FieldByName("FUND_LEVY")->AsString());
    const bool fundMember = levy == "CLASS1" || levy == "PR";
    const auto stored = [&](const TWideTotal& total, const char* field) {
      return total.Stored(employee, period, field);
    };
    const Currency allowances = stored(sum.allowances, "TOTAL_ALLOWANCE");
    const Currency deductions = stored(sum.deductions, "TOTAL_DEDUCTION");
    const Currency additionalWages = stored(sum.additionalWages, "CPFAWWAGE");
    const TWideTotal ordinaryWagesWide = sum.ordinaryWages + header.FieldByName("BASIC")->AsCurrency();
    const Currency ordinaryWages = fundMember ? stored(ordinaryWagesWide, "CPFOWWAGE") : Currency();
    const Currency employeeCpf = header.FieldByName("CPFEMPEE")->AsCurrency();
    const Currency employerCpf = header.FieldByName("CPFEMPER")->AsCurrency();
    const Currency totalCpf = stored(TWideTotal(employerCpf) + TWideTotal::Size(employeeCpf), "TOTAL_CPF");
    const bool paysCpf = fundMember || totalCpf > Currency();
    const Currency cpfWage = paysCpf ? stored(ordinaryWagesWide + additionalWages, "CPF_WAGE") : Currency();

    header.Edit();
    header.FieldByName("TOTAL_ALLOWANCE")->SetAsCurrency(allowances);
    header.FieldByName("TOTAL_DEDUCTION")->SetAsCurrency(deductions);
    header.FieldByName("TOTAL_CPF")->SetAsCurrency(totalCpf);

    if (ytd.FindKey({Variant(employee), Variant(period), Variant(cycle)})) {
      ytd.Edit();
    } else {
      ytd.Append();
      ytd.FieldByName("EMPCODE")->SetAsString(employee);
      ytd.FieldByName("PERIOD")->SetAsString(period);
      ytd.FieldByName("CYCLE")->SetAsString(cycle);
    }
    if (fundMember) {
      ytd.FieldByName("CPFOWWAGE")->SetAsCurrency(ordinaryWages);
      ytd.FieldByName("CPFAWWAGE")->SetAsCurrency(additionalWages);
    }
    ytd.FieldByName("EMPLOYEECPF")->SetAsCurrency(employeeCpf);
    ytd.FieldByName("EMPLOYERCPF")->SetAsCurrency(employerCpf);
    ytd.FieldByName("ACTUAL_AW_PAID")->SetAsCurrency(additionalWages);
    ytd.Post();

    header.FieldByName("CPF_WAGE")->SetAsCurrency(cpfWage);
    header.Post();
  }
  // The items stay tied to their header, as the form shows them.
  items.SetMasterSource(DataSource1);
  items.SetMasterFields("EMPCODE;PERIOD;CYCLE");
}

void RegisterFormReadFile() {
  RegisterClassesOf<TLabel, TEdit, TCheckBox, TButton, TAdsTable, TDataSource, TFormReadFile>();
  RegisterResourceText("TFormReadFile", kFormReadFileLayout);
}

void UnregisterFormReadFile() {
  UnregisterResourceText("TFormReadFile");
  UnRegisterClass(TFormReadFile::StaticClass());
}

TFormReadFile* NewFormReadFile() {
  return NewForm<TFormReadFile>(nullptr);
}
