// The sample company's pay figures agree with each other wherever one follows from others, so
// a posting run over it balances: each pay header's totals, gross, CPF and nett pay follow from
// its pay items and the CPF table. Amounts are held in 1/10000 units, as the tables hold money.
#include <gtest/gtest.h>

#include "tools/samplegen/tests/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Ace.h"
#include "tools/samplegen/SampleCompany.h"

namespace fs = std::filesystem;

namespace {

using Money = std::int64_t;  // 1/10000 units
constexpr Money kUnit = 10000;

// "-1234.5" → -12345000; the engine's decimal text, read without the C library's locale.
Money ParseMoney(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  Money whole = 0, fraction = 0, scale = kUnit;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (scale > 1) fraction += (text[i] - '0') * (scale /= 10);
  Money value = whole * kUnit + fraction;
  return negative ? -value : value;
}

std::string Show(Money m) {
  Money a = m < 0 ? -m : m;
  std::string cents = std::to_string(a % kUnit / 100 + 100).substr(1);
  return (m < 0 ? "-" : "") + std::to_string(a / kUnit) + "." + cents;
}

// amount × percent / 100, to the cent, half away from zero.
Money PercentOfToCents(Money amount, Money percent) {
  const Money exact = amount * percent;  // 1/10^8 units × 100
  const Money cent = kUnit * kUnit;      // one cent in those units
  Money a = exact < 0 ? -exact : exact;
  Money cents = (a + cent / 2) / cent;
  return (exact < 0 ? -cents : cents) * 100;
}

// Years from a date to a period, two decimals, half away from zero; the day does not count.
Money YearsSince(const std::string& isoDate, int year, int month) {
  int months = (year * 12 + month) - (std::atoi(isoDate.substr(0, 4).c_str()) * 12 + std::atoi(isoDate.substr(5, 2).c_str()));
  Money hundredths = (std::abs(months) * 100 * 2 + 12) / 24;
  return (months < 0 ? -hundredths : hundredths) * 100;
}

// Every row of a table as field name → trimmed text.
using Row = std::map<std::string, std::string>;

std::string LastError() {
  UNSIGNED32 code = 0;
  char text[600] = {};
  UNSIGNED16 len = sizeof text;
  AdsGetLastError(&code, text, &len);
  return std::to_string(code) + " " + text;
}

std::vector<Row> ReadTable(ADSHANDLE connection, const std::string& name) {
  std::vector<Row> rows;
  ADSHANDLE table = 0;
  if (AdsOpenTable(connection, name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) != AE_SUCCESS) {
    ADD_FAILURE() << name << ": " << LastError();
    return rows;
  }
  EXPECT_EQ(AdsEnableEncryption(table, "PLUTO7305"), AE_SUCCESS) << name;
  UNSIGNED16 count = 0;
  AdsGetNumFields(table, &count);
  std::vector<std::string> names;
  for (UNSIGNED16 f = 1; f <= count; ++f) {
    char field[ADS_MAX_FIELD_NAME + 1] = {};
    UNSIGNED16 len = sizeof field;
    AdsGetFieldName(table, f, field, &len);
    names.emplace_back(field, len);
  }
  AdsGotoTop(table);
  for (UNSIGNED16 eof = 0; AdsAtEOF(table, &eof) == AE_SUCCESS && !eof; AdsSkip(table, 1)) {
    Row row;
    for (const std::string& field : names) {
      char buffer[256] = {};
      UNSIGNED32 len = sizeof buffer;
      AdsGetField(table, field.c_str(), reinterpret_cast<UNSIGNED8*>(buffer), &len, 0);
      std::string text(buffer, len);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      row[field] = text;
    }
    rows.push_back(row);
  }
  AdsCloseTable(table);
  return rows;
}

struct Company {
  std::vector<Row> headers, items, allowances, employees, cpfRates;
};

Company ReadCompany(const std::string& folder) {
  Company c;
  ADSHANDLE connection = 0;
  if (AdsConnect(folder.c_str(), &connection) != AE_SUCCESS) {
    ADD_FAILURE() << folder << ": " << LastError();
    return c;
  }
  AdsSetDateFormat("CCYY-MM-DD");  // the dates as the sample's text writes them
  c.headers = ReadTable(connection, "P_HTRX");
  c.items = ReadTable(connection, "P_DTRXAW");
  c.allowances = ReadTable(connection, "ALLOWNCE");
  c.employees = ReadTable(connection, "EMPLOYEE");
  c.cpfRates = ReadTable(connection, "CPF");
  AdsDisconnect(connection);
  return c;
}

const Row* Find(const std::vector<Row>& rows, const std::map<std::string, std::string>& key) {
  for (const Row& row : rows) {
    bool all = true;
    for (const auto& [field, value] : key) all = all && row.at(field) == value;
    if (all) return &row;
  }
  return nullptr;
}

// The CPF category of an employee, as the posting run derives it from the fund levy; empty
// when the levy carries no CPF.
std::string CpfCategory(const Row& employee, int year, int month) {
  const std::string levy = employee.at("FUND_LEVY");
  if (levy == "CLASS1") return "S";
  if (levy == "COW" || levy == "CSM" || levy == "NPE" || levy == "PEN") return levy;
  if (levy != "PR") return "";
  Money prYears = YearsSince(employee.at("PR_APPROVE_DATE"), year, month);
  return prYears <= 1 * kUnit ? "PR1" : prYears > 2 * kUnit ? "PR3" : "PR2";
}

// Each disagreement of the company's figures, as "EMPCODE PERIOD: what".
std::vector<std::string> Disagreements(const Company& c) {
  std::vector<std::string> found;
  for (const Row& item : c.items) {
    const std::string where = item.at("EMPCODE") + " " + item.at("PERIOD") + ": ";
    if (!Find(c.headers, {{"EMPCODE", item.at("EMPCODE")}, {"PERIOD", item.at("PERIOD")}, {"CYCLE", item.at("CYCLE")}}))
      found.push_back(where + item.at("ALLW_DED_CODE") + " has no pay header");
    const Row* code = Find(c.allowances, {{"ALLOW_CODE", item.at("ALLW_DED_CODE")}, {"YEAR", item.at("PERIOD").substr(0, 4)}});
    if (!code) {
      found.push_back(where + item.at("ALLW_DED_CODE") + " is not in ALLOWNCE");
      continue;
    }
    // Allowances are paid (above 0), deductions taken (below 0).
    Money amount = ParseMoney(item.at("AMOUNT"));
    if (code->at("PAYCODE") == "D" ? amount >= 0 : amount <= 0)
      found.push_back(where + item.at("ALLW_DED_CODE") + " " + Show(amount) + " has the wrong sign for pay code " + code->at("PAYCODE"));
  }

  for (const Row& h : c.headers) {
    const std::string period = h.at("PERIOD");
    const std::string where = h.at("EMPCODE") + " " + period + ": ";
    auto money = [&](const char* field) { return ParseMoney(h.at(field)); };
    auto expect = [&](const char* field, Money wanted) {
      if (money(field) != wanted) found.push_back(where + field + " is " + Show(money(field)) + ", not " + Show(wanted));
    };
    const int year = std::atoi(period.substr(0, 4).c_str()), month = std::atoi(period.substr(4, 2).c_str());

    // Totals of the pay items: allowances above 0, deductions at or below 0 (negative), and
    // the items that count as wages for CPF (fund class ordinary or additional).
    Money allowances = 0, deductions = 0, cpfItems = 0;
    for (const Row& item : c.items) {
      if (item.at("EMPCODE") != h.at("EMPCODE") || item.at("PERIOD") != period || item.at("CYCLE") != h.at("CYCLE")) continue;
      Money amount = ParseMoney(item.at("AMOUNT"));
      (amount > 0 ? allowances : deductions) += amount;
      const Row* code = Find(c.allowances, {{"ALLOW_CODE", item.at("ALLW_DED_CODE")}, {"YEAR", period.substr(0, 4)}});
      if (code && (code->at("IS_FUND") == "O" || code->at("IS_FUND") == "A")) cpfItems += amount;
    }
    expect("TOTAL_ALLOWANCE", allowances);
    expect("TOTAL_DEDUCTION", deductions);
    const Money pay = money("BASIC") + money("OTAMT") + money("SHIFTAMT") + money("RESTAMT") - money("TOTAL_NPL");
    expect("GROSS_WAGE", pay + money("TOTAL_ALLOWANCE"));

    const Row* employee = Find(c.employees, {{"EMP_NO", h.at("EMPCODE")}});
    if (!employee) {
      found.push_back(where + "not in EMPLOYEE");
      continue;
    }
    Money employerRate = 0, employeeRate = 0;
    const std::string category = CpfCategory(*employee, year, month);
    if (!category.empty()) {
      const Money age = YearsSince(employee->at("DOB"), year, month);
      const Row* rate = nullptr;
      for (const Row& r : c.cpfRates) {
        Money to = ParseMoney(r.at("AGE_TO"));
        if (std::atoi(r.at("YEAR").c_str()) == year && r.at("CPF_CAT") == category && ParseMoney(r.at("AGE_FROM")) <= age &&
            (age <= to || to == 0)) {
          rate = &r;
          break;
        }
      }
      if (!rate) {
        found.push_back(where + "no CPF rate for " + category + " at age " + Show(age));
      } else {
        // The table holds the total rate and the employee's; the employer pays the difference.
        employeeRate = ParseMoney(rate->at("EMP_E%4"));
        employerRate = ParseMoney(rate->at("EMP_R%4")) - employeeRate;
      }
    }
    const Money cpfWage = category.empty() ? 0 : pay + cpfItems;
    expect("CPF_WAGE", cpfWage);
    expect("CPFEMPER", PercentOfToCents(cpfWage, employerRate));
    expect("CPFEMPEE", -PercentOfToCents(cpfWage, employeeRate));
    expect("TOTAL_CPF", money("CPFEMPER") - money("CPFEMPEE"));
    // The employer's levies (CPF share, SDF, FWL) are not taken from the pay.
    expect("NETT_WAGE", money("GROSS_WAGE") + money("CPFEMPEE") + money("TOTAL_DEDUCTION"));
  }
  return found;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Keeps in a schema text only the tables the figures are read from: a build of those is quick.
void KeepFigureTables(const std::string& schemaPath) {
  std::istringstream in(ReadFile(schemaPath));
  std::string kept, line;
  bool keep = false;
  for (const char* figureTables = " P_HTRX P_DTRXAW ALLOWNCE EMPLOYEE CPF "; std::getline(in, line);) {
    if (line.rfind("table ", 0) == 0) {
      std::istringstream words(line.substr(6));
      std::string name;
      words >> name;
      keep = std::string(figureTables).find(" " + name + " ") != std::string::npos;
    }
    if (keep) kept += line + "\n";
  }
  std::ofstream(schemaPath, std::ios::trunc | std::ios::binary) << kept;
}

void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadFile(path);
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
}

}  // namespace

TEST(SampleFigures, EveryPayHeaderAgreesWithItsItemsAndTheCpfTable) {
  TempFolder work;
  BuildSampleCompany(KOVAR_SAMPLE_SOURCE, work.Path("company"));
  Company company = ReadCompany(work.Path("company"));
  ASSERT_GE(company.headers.size(), 4u);
  ASSERT_FALSE(company.cpfRates.empty());
  EXPECT_EQ(Disagreements(company), std::vector<std::string>{});
}

TEST(SampleFigures, AFigureThatNoLongerFollowsIsNamed) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"P_DTRXAW.csv", "SGPS010,200608,M,LOAN,-50.00", "SGPS010,200608,M,LOAN,-62.00",
       {"SGPS010 200608: TOTAL_DEDUCTION is -50.00, not -62.00"}},
      {"P_DTRXAW.csv", "SGPS002,200608,M,CDAC,-2.00", "SGPS002,200608,M,CDAC,2.00",
       {"SGPS002 200608: CDAC 2.00 has the wrong sign for pay code D",
        "SGPS002 200608: TOTAL_ALLOWANCE is 150.00, not 152.00", "SGPS002 200608: TOTAL_DEDUCTION is -2.00, not 0.00"}},
      // The employee's rate up by 0.5 under the same total: the employer's down by as much.
      {"CPF.csv", "2006,PR2,01,0,0,24,15", "2006,PR2,01,0,0,24,15.5",
       {"SGPS010 200608: CPFEMPER is 175.50, not 165.75", "SGPS010 200608: CPFEMPEE is -292.50, not -302.25"}},
      {"P_DTRXAW.csv", "SGPS020,200608,M,TRANSP,100.00", "SGPS020,200608,M,TRANSP,100.00\nSGPS099,200608,M,MEAL,5.00",
       {"SGPS099 200608: MEAL has no pay header"}},
      {"EMPLOYEE.csv", "PR,1982-05-09,2005-03-01", "PR,1982-05-09,2004-03-01",
       {"SGPS010 200608: CPFEMPER is 175.50, not 253.50", "SGPS010 200608: CPFEMPEE is -292.50, not -390.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TempFolder work;
    const std::string source = work.Path("source");
    fs::copy(KOVAR_SAMPLE_SOURCE, source, fs::copy_options::recursive);
    KeepFigureTables(source + "/schema.txt");
    Replace(source + "/data/" + c.file, c.from, c.to);
    BuildSampleCompany(source, work.Path("company"));
    EXPECT_EQ(Disagreements(ReadCompany(work.Path("company"))), c.found);
  }
}
