/*
 * Builds CSV lines as text, keyed by table name, with amounts counted in whole cents until they
 * are written. WriteRows puts the lines below the data file's own header, so values meet their
 * columns by position, and a column moved in a data file must move here too. The item codes made
 * in the first loop are the ones the employees' item and claim rows name.
 */
#include "tools/samplegen/GeneratedPay.h"

namespace {

// Pads but does not cut: 7 at width 3 gives 007, while 1234 stays 1234.
std::string Padded(int number, int width) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0, '0') + digits;
}

// Whole cents as the data files write amounts.
std::string Amount(long long cents) {
  // Needs cents of zero or more: 1005 gives 10.05, but a negative remainder would carry its sign
  // behind the point. Callers put the minus in front themselves.
  return std::to_string(cents / 100) + "." + Padded(static_cast<int>(cents % 100), 2);
}

}  // namespace

std::map<std::string, std::string> GeneratedPayRows(const SampleSize& size) {
  std::map<std::string, std::string> rows;
  // Each item is an allowance of its own on the allowances line, 10.00 a month.
  for (int item = 1; item <= size.itemsPerEmployee; ++item) {
    const std::string code = "GI" + Padded(item, 3);
    rows["ALLOWNCE"] += code + ",2006,Generated allowance " + std::to_string(item) + ",T,+,O,A,F,F,F,F,F,F\n";
    rows["GLBODY"] += "D,03," + code + "\n";
  }
  const long long basic = 100000, allowance = 1000, employee = 20000, employer = 13000, sdf = 200;
  // With 3 items this is 103000 cents, written 1030.00, and 830.00 remains after the employee's
  // 200.00.
  const long long gross = basic + allowance * size.itemsPerEmployee;
  const long long bonus = 100000, bonusEmployee = 20000, bonusEmployer = 13000, claimGST = 70;
  for (int number = 1; number <= size.employees; ++number) {
    const std::string id = "GEN" + Padded(number, 6);
    rows["EMPLOYEE"] += id + ",Generated employee " + std::to_string(number) +
                        ",OPS,CC200,WHS,FLO,KHT,F,CLASS1,1980-01-01,,2000-01-01,,M,YARD,NBK,9" + Padded(number, 9) +
                        ",001,5\n";
    rows["EMPSERV"] += id + ",MASTER\n";
    rows["COSTCTR"] += id + ",200608,CC200,100,WHS\n";
    rows["EMP_BNK"] += id + ",NBK,9" + Padded(number, 9) + ",M," + id + ",001,0,100\n";
    rows["P_HTRX"] += "200608," + id + ",M,31," + Amount(basic) + ",0," + Amount(employer) + ",-" + Amount(employee) +
                      ",0," + Amount(sdf) + ",0," + Amount(gross) + "," + Amount(employer + employee) + "," +
                      Amount(gross - employee) + "," + Amount(gross) + "," + Amount(allowance * size.itemsPerEmployee) +
                      ",0,,0,0,CC200,TRADE,1\n";
    for (int item = 1; item <= size.itemsPerEmployee; ++item)
      rows["P_DTRXAW"] += id + ",200608,M,GI" + Padded(item, 3) + "," + Amount(allowance) + "\n";
    // A bonus run of 1000.00 with its CPF, and a claim of the first item's whole amount.
    rows["P_HTRX"] += "200608," + id + ",B,31,0,0," + Amount(bonusEmployer) + ",-" + Amount(bonusEmployee) + ",0,0,0," +
                      Amount(bonus) + "," + Amount(bonusEmployer + bonusEmployee) + "," + Amount(bonus - bonusEmployee) +
                      "," + Amount(bonus) + "," + Amount(bonus) + ",0,,0,0,CC200,TRADE,2\n";
    rows["P_DTRXAW"] += id + ",200608,B,BONUS," + Amount(bonus) + "\n";
    // The claim names GI001, a code that exists only when there is at least one item.
    if (size.itemsPerEmployee > 0)
      rows["MEDICAL"] += id + ",GI001,CC200,0," + Amount(allowance) + "," + Amount(claimGST) + "," + Amount(allowance) +
                         ",100,200608,M,200608,M,N,T,G00001,GP,2006\n";
  }
  return rows;
}
