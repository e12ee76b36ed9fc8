// The posting run the payroll benchmarks measure: the generated company of a size and company
// code (built once per process), and one run of the posting on it with no dialog, its journal
// read back. Shared by the posting's figures on a folder and on a server.
#pragma once

#include <string>

namespace postingruns {

constexpr int kItems = 30;

// The company codes measured: the general rules alone, MERLE's with the employer CPF of
// overtime and of the bonus runs (the generated company's lines then hold CPFEMPER on line
// "BO") and the claims with GST, HALDEN's posting through the accounts of GLFILE (which then
// names the generated items too), and BRAXEL's rows by project and business type of the
// first week's pay rows, every generated employee's month.
enum class Rules { General, CPFAndClaims, FileAccounts, Weekly };

// The folder of the generated company of `employees` (built on first use; see PostingRuns.cpp).
const std::string& Company(int employees, Rules rules = Rules::General);

struct Journal {
  long long rows = 0, debits = 0, credits = 0;
  bool Balanced() const { return rows > 0 && debits == credits; }
};

// One posting run on the run value Preview would make, with no dialog, on a company folder or a
// server's address. With a user code the run is that user's: its employees are those EMPSERV
// says the user serves, and the journal answered is the user's rows alone (BRAXEL's rows carry
// their user; other codes' runs empty GLCOST whole).
Journal PostOnce(const std::string& company, Rules rules = Rules::General, const std::string& user = "");

}  // namespace postingruns
