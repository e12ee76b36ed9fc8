/*
 * Puts a sample company on a private database server once, then acts as its clerks by filling in
 * and pressing the program's own forms, and reads the resulting rows back as text. A clerk's work
 * runs either directly through Load and Preview, or in a child process where ServeAsClerk calls
 * the same two functions on commands from a pipe. The query helpers read a database that
 * SharedCompany creates, so it has to be called before them. Load and Preview work through global
 * forms, so one process plays one clerk at a time; clerks working at once need separate processes.
 */
#include "app/tests/ServerClerkRuns.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/journal/QRJNDia.h"
#include "app/readfile/FormReadFile.h"
#include "app/start/FormSH.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/KilledChild.h"
#include "app/tests/PayHistoryLines.h"
#include "app/tests/PipeLines.h"
#include "app/tests/SampleFolders.h"
#include "controls/composite/CompositeStartup.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/TestKit.h"
#include "report/engine/Report.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace serverclerks {

namespace {

constexpr const char* kCompanyVariable = "KOVAR_SERVER_CLERK_COMPANY";
constexpr const char* kUserVariable = "KOVAR_SERVER_CLERK_USER";
constexpr const char* kFileVariable = "KOVAR_SERVER_CLERK_FILE";
constexpr const char* kDatabase = "clerks";
constexpr const char* kSchema = "company";

// The sample's employees of BRAXEL's week 1 of 2006-08; each clerk's user serves some of them.
const char* const kWeeklyEmployees[] = {"SGPS001", "SGPS002", "SGPS020"};

// EMPSERV: the sample's rows, and each clerk user's share of the weekly employees (a different
// one for each of seven users in turn, so that mixed journals would show).
std::string ServingRows() {
  // Rows are appended straight to the file's text, so the CSV must end with a line break;
  // otherwise the first new row would join the last old one.
  std::ifstream in(std::string(KOVAR_SAMPLE_SOURCE) + "/data/EMPSERV.csv");
  std::string rows((std::istreambuf_iterator<char>(in)), {});
  for (int clerk = 1; clerk <= kClerks; ++clerk) {
    const int share = Share(clerk);
    // The share is a bit mask over the three employees. Clerk 3 has share 3 (binary 011) and
    // serves SGPS001 and SGPS002; clerk 8 wraps round to share 1 and serves SGPS001 alone. A share
    // is never 0, so no clerk is left without an employee.
    for (int i = 0; i < 3; ++i)
      if (share & (1 << i)) rows += std::string(kWeeklyEmployees[i]) + "," + User(clerk) + "\n";
  }
  return rows;
}

}  // namespace

std::string User(int clerk) {
  char text[16];
  std::snprintf(text, sizeof text, "CLERK%02d", clerk);
  return text;
}

std::vector<std::string> Employees(int clerk) {
  char text[8];
  std::snprintf(text, sizeof text, "K%02d", clerk);
  return {std::string(text) + "A", std::string(text) + "B"};
}

std::string WriteFile(const std::string& folder, int clerk) {
  using payhistory::Line;
  std::vector<std::string> lines;
  for (const std::string& employee : Employees(clerk)) {
    lines.push_back(Line(employee, "BASIC", "Basic pay", ' ', {"3000.00", "3000.00"}));
    lines.push_back(Line(employee, "CPFEE", "Employee CPF", ' ', {"120.50", "600.00"}));
    lines.push_back(Line(employee, "CPFER", "Employer CPF", ' ', {"510.00", "510.00"}));
    // Meals has an amount for one month only, unlike the three lines above, so the file also
    // covers a line with fewer amounts.
    lines.push_back(Line(employee, "MEAL", "Meals", 'O', {"80.00"}));
  }
  const std::string path = folder + "/" + User(clerk) + ".txt";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << payhistory::FileText(lines);
  return path;
}

const Company& SharedCompany() {
  // The static's initialiser runs once per process, so later calls return the same company without
  // creating the database or moving the tables again.
  static const Company company = [] {
    // The folder is needed only for the move.
    SampleFolders folders;
    const std::string folder = folders.WithTables("server-clerks", {{"EMPSERV", ServingRows()}});
    PrivateServer& server = ProgramServer();
    // A database can't be created from a connection to itself, so the statement goes through the
    // server's existing postgres database.
    server.Sql("postgres", std::string("CREATE DATABASE ") + kDatabase);
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    options.tablePassword = kPayrollTablePassword;
    CopyFolderToServer(folder, server.Address(kDatabase, kSchema), options);
    return Company{server.PasswordFileAddress(kDatabase, kSchema), kSchema};
  }();
  return company;
}

std::string Answer(const std::string& sql) { return ProgramServer().Answer(kDatabase, sql); }

// Each row becomes one JSON object. jsonb keeps its keys in a fixed order, so rows with equal
// values give equal text. The backslash makes the underscore literal; without it LIKE would take
// it as a wildcard for one character. `where` is pasted into the SQL as it stands.
std::string TableRows(const std::string& table, const std::string& where) {
  // The engine's own columns (the record number, the index keys made from the fields) left out.
  return Answer("SELECT (SELECT jsonb_object_agg(f.key, f.value) FROM jsonb_each(to_jsonb(t)) f"
                " WHERE f.key NOT LIKE 'ace\\_%')::text FROM " +
                std::string(kSchema) + "." + table + " t WHERE " + where + " ORDER BY ace_recno");
}

// rtrim lets a blank-padded user code match.
std::string JournalRows(int clerk) { return TableRows("glcost", "rtrim(userid) = '" + User(clerk) + "'"); }

std::string LoadedRows(int clerk) {
  const std::vector<std::string> employees = Employees(clerk);
  const std::string where = "rtrim(empcode) IN ('" + employees[0] + "', '" + employees[1] + "')";
  // Each table's rows follow its name, so a failed comparison shows which table differs.
  return "P_HTRX " + TableRows("p_htrx", where) + "\nP_DTRXAW " + TableRows("p_dtrxaw", where) + "\nYTDEMPL " +
         TableRows("ytdempl", where);
}

std::string AsClerks(std::string rows, int from, int to) {
  const auto replace = [&](const std::string& was, const std::string& is) {
    // The search resumes after the inserted text, so the loop ends even when the new name contains
    // the old one, as when `from` equals `to`.
    for (std::size_t at = rows.find(was); at != std::string::npos; at = rows.find(was, at + is.size()))
      rows.replace(at, was.size(), is);
  };
  // From clerk 7 to 12, K07A becomes K12A, K07B becomes K12B and CLERK07 becomes CLERK12. CLERK07
  // contains K07, but the employee's final letter keeps the first replacements from touching it.
  for (std::size_t i = 0; i < Employees(from).size(); ++i) replace(Employees(from)[i], Employees(to)[i]);
  replace(User(from), User(to));
  return rows;
}

long long LastRecord(const std::string& table) {
  // max over an empty table is null, which stoll could not parse; coalesce turns it into 0.
  return std::stoll(Answer("SELECT coalesce(max(ace_recno), 0) FROM " + std::string(kSchema) + "." + table));
}

LoadOutcome Load(const std::string& company, const std::string& file, TDataSetNotifyEvent afterHeaderPost) {
  LoadOutcome outcome;
  // The responder has to be in place before the click below, because the modal form and the
  // messages are answered from inside that click.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      outcome.messages.push_back(r.Text);
      return;
    }
    if (r.Kind != mkForm || r.Subject != FormReadFile) return;
    outcome.formShown = true;
    FormReadFile->Edit2->SetText("2005");
    FormReadFile->Edit1->SetText(file);
    FormReadFile->CheckBox1->SetChecked(false);
    // Set before Process is pressed, since the headers are posted during that press.
    FormReadFile->AdsTableHTRX->AfterPost = afterHeaderPost;
    TestKit::Click(FormReadFile->Button1);
    TestKit::ProcessMessages();
    // Ends the modal form, so that the click on the start-up form can return.
    FormReadFile->SetModalResult(mrOk);
  });
  std::unique_ptr<TFormSH> form(NewForm<TFormSH>(nullptr));
  form->Show();
  form->Edit1->SetText(company);
  TestKit::Click(form->Button2);
  TestKit::ProcessMessages();
  return outcome;
}

PreviewOutcome Preview(const std::string& company, const std::string& user, const std::function<void()>& whileShown) {
  PreviewOutcome outcome;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      outcome.messages.push_back(r.Text);
      return;
    }
    auto* form = dynamic_cast<TCustomForm*>(r.Subject);
    if (r.Kind != mkForm || !form) return;
    if (form == QRJNDia) {
      outcome.dialogShown = true;
      QRJNDia->RadioGroup1->SetItemIndex(0);
      // The preview opens as a modal form of its own, and this same responder answers it in the
      // branch below.
      TestKit::Click(QRJNDia->BitBtn2);
      outcome.debit = QRJNDia->DebitTotal;
      outcome.credit = QRJNDia->CreditTotal;
    } else if (auto* preview = dynamic_cast<TppPrintPreview*>(form)) {
      // Going to the last page first makes the current page number the page count.
      preview->Viewer()->LastPage();
      TestKit::ProcessMessages();
      outcome.pages = preview->Viewer()->GetAbsolutePageNo();
      // Starts from 0 instead of the initial -1, so a preview of an empty journal differs from no
      // preview at all.
      outcome.rows = 0;
      for (QRJNDia->wwQueryGL->First(); !QRJNDia->wwQueryGL->Eof(); QRJNDia->wwQueryGL->Next()) ++outcome.rows;
      // Called before the modal result is set, so the preview stays open for as long as the
      // callback runs.
      if (whileShown) whileShown();
    }
    form->SetModalResult(mrOk);
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, company, TStartupSetUp{200608, 2006, 8, "BRAXEL"}, [&] {
    // The user is set inside the set-up's callback, in the form's session, the data module's and
    // the dialog's own run, so that the three agree on whose journal it is.
    formSession.UserCode = user;
    DataModule1->Session.UserCode = user;
    ShowQRJNDia(formSession, [&](TQRJNDia& d) { d.Run.Session.UserCode = user; });
  });
  TestKit::ProcessMessages();
  return outcome;
}

bool SaysInUse(const std::vector<String>& messages) {
  // One matching message is enough, and the match is case-sensitive. An empty list gives false,
  // which ends the retries in UntilNotInUse.
  for (const String& message : messages)
    if (message.find("in use") != String::npos) return true;
  return false;
}

std::string OneLine(const std::vector<String>& messages) {
  std::string line;
  for (const String& message : messages) {
    std::string text = message;
    // A report is read as a single line, so a line break inside a message would cut it short. The
    // messages "a\nb" and "c" give "a b | c".
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    line += (line.empty() ? "" : " | ") + text;
  }
  return line;
}

ClerkProgram::ClerkProgram(const std::string& company, const std::string& user, const std::string& file)
    : TalkingChild("ServerClerk.DoesWhatItIsTold",
                   {std::string(kCompanyVariable) + "=" + company, std::string(kUserVariable) + "=" + user,
                    std::string(kFileVariable) + "=" + file}) {}

bool ServeAsClerk() {
  const char* company = std::getenv(kCompanyVariable);
  // ClerkProgram sets the three variables together, so once the company is found the other two are
  // read without a check.
  if (!company) return false;
  InitializeCompositeLibrary();
  const std::string user = std::getenv(kUserVariable), file = std::getenv(kFileVariable);
  for (;;) {
    const std::string command = ReadLine(kCommandFd);
    if (command == "load") {
      const LoadOutcome outcome = UntilNotInUse<LoadOutcome>([&] { return Load(company, file); });
      WriteLine(kReportFd, "loaded " + OneLine(outcome.messages));
    } else if (command == "load part way") {
      killedchild::PartWayAfterPosts partWay(3);
      // The event points at partWay, which therefore has to outlive the load. This load is not
      // retried, and the report below is sent only if it returns.
      Load(company, file, TDataSetNotifyEvent(&partWay, &killedchild::PartWayAfterPosts::Posted));
      WriteLine(kReportFd, "ended before part way");
    } else if (command == "preview" || command == "hold") {
      const bool hold = command == "hold";
      const PreviewOutcome o = UntilNotInUse<PreviewOutcome>([&] {
        return Preview(company, user, [&] {
          if (!hold) return;
          // Sent from inside the open preview, so the parent hears it only once the preview is
          // really shown; an attempt that is told "in use" before that sends nothing and is tried
          // again.
          WriteLine(kReportFd, "holding");
          ReadLine(kCommandFd);  // the parent kills the program meanwhile
        });
      });
      std::ostringstream line;
      line << "previewed " << o.pages << ' ' << o.rows << ' ' << o.debit << ' ' << o.credit << ' '
           << OneLine(o.messages);
      WriteLine(kReportFd, line.str());
    } else {
      // True tells the caller that this process was a clerk program, even if it carried out no
      // command.
      return true;
    }
  }
}

}  // namespace serverclerks
