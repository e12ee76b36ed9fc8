// TFormReadFile: the read-file form, which loads a yearly pay-history text file into the pay
// tables. "Process" loads the file (one line per employee and pay code, twelve monthly amounts in
// fixed columns) into the pay headers P_HTRX, their items P_DTRXAW and the year-to-date rows
// YTDEMPL of the year typed on the form, and of that year only, registers pay codes not yet in
// ALLOWNCE, and totals the loaded year's headers again. The start-up form's second button opens it.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/runtime/Currency.h"

class TAdsTable;
class TButton;
class TCheckBox;
class TDataSource;
class TEdit;
class TField;
class TKnownRows;
class TLabel;

class TFormReadFile : public TForm {
  KOVAR_CLASS(TFormReadFile, TForm)

  explicit TFormReadFile(TComponent* AOwner);
  ~TFormReadFile() override;

  TLabel* Label1 = nullptr;  // "Payroll Period"
  TEdit* Edit2 = nullptr;    // the year
  TLabel* Label2 = nullptr;  // "Filename"
  TEdit* Edit1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;  // "Clear Transaction?"
  TButton* Button1 = nullptr;      // "Process"
  TAdsTable* AdsTableHTRX = nullptr;
  TAdsTable* AdsTableHTRXAW = nullptr;
  TAdsTable* AdsTableHTRXYTD = nullptr;
  TAdsTable* AdsTableAllw = nullptr;
  TAdsTable* wwTableEmp = nullptr;
  TDataSource* DataSource1 = nullptr;  // the pay headers; the items' master while totalling

  // "Process": the clearing ("Clear Transaction?" empties the year's periods), the lines and
  // the totals pass in one transaction of the payroll connection, so a load that ends by an
  // error, or a program killed while it loads, leaves every table as it was (Esc keeps and
  // totals the lines read so far). The skipped lines are listed in one box after the load, which
  // still totals every header.
  void Button1Click(TObject* Sender);

  // One month of the current line: the pay code's header field or item row. The amount
  // text "0" or an empty text is no entry; a text that is no amount raises EConvertError.
  void WriteMonthAmount(const String& PayCode, const String& Period, const String& Amount);
  // Every float and money field of the current pay header to zero.
  void ZeroPayFields();
  // Totals the pay headers of the loaded year from their items and fills their year-to-date rows,
  // in one pass over the items (a range per header would read the items table once for every
  // header). It leaves the items tied to their header by a master-detail link, which the next
  // load takes off before it writes.
  void TotalPayHistory();

  static void Publish(TPublisher<TFormReadFile>& p);

 private:
  void Load();
  // Line `number` of the file: checked whole (employee number, pay code, all twelve amounts,
  // converted as the money fields convert them), then written. A line that cannot be loaded is
  // skipped and its problem kept for the box after the load.
  void LoadLine(Integer number, const String& text);
  void OpenTables();
  void ClearYear();
  void RegisterPayCode(const String& code, const String& description, const String& fundFlag);
  // An item code as its ALLOWNCE row gives it: the code stored and whether its amounts are
  // deductions.
  struct TItemCode {
    String code;
    bool deducted = false;
  };
  TItemCode CurrentItemCode() const;  // of ALLOWNCE's current row
  // The ALLOWNCE row of an item code, registered for the year with the line's description and
  // fund flag if it has none; null (the problem kept) when the code has no row to write under.
  // A code's row is looked for once a load.
  const TItemCode* ItemCodeOf(const String& code, const String& where, const String& description,
                              const String& fundFlag);
  void MeetEmployee();
  void WriteAmount(const String& PayCode, const String& Period, Currency Amount);
  void WriteHeaderAmount(const String& field, const String& period, Currency amount, bool negate);
  void WriteItemAmount(const TItemCode& item, const String& period, Currency amount);
  // Amounts of one load that meet in one row (two lines under one code) add up; a row from an
  // earlier load is set again rather than added to, so loading a file twice never doubles it.
  void StoreAmount(TField* field, const String& rowKey, Currency amount, const String& name);

  String year_;      // the loaded year, "YYYY"
  String employee_;  // the employee of the line being loaded
  Integer lineNumber_ = 0;
  std::vector<String> problems_;  // the lines not loaded, or months not written, of this load
  std::unordered_set<String> setThisLoad_;  // the amounts (row and field) this load has set
  // While a load runs: the rows the pay tables may hold, so that a row known absent is appended
  // without a search; the employees known to be in EMPLOYEE; the item codes met, by the line's code.
  std::unique_ptr<TKnownRows> headerRows_, itemRows_, yearToDateRows_;
  std::unordered_set<String> employeesMet_;
  std::unordered_map<String, TItemCode> itemCodes_;
};

// The read-file form that exists; null otherwise.
extern TFormReadFile* FormReadFile;

// Creates the form from its layout, hidden, without owner.
TFormReadFile* NewFormReadFile();
