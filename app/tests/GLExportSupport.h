// Helpers of the GL export tests: the journal dialog shown on a company folder, with a
// responder that answers the save dialog from a list of names (empty: Cancel), keeps the
// names the writer proposed and the lines the viewer showed, and files read back as bytes.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/DataModule1.h"
#include "app/journal/FormViewer.h"
#include "app/journal/GLExportFile.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"

namespace exporttest {

// The two head lines of a GEP upload file, as the upload format names its columns.
inline const std::string kGepUploadCodes =
    "BLDAT\tBUDAT\tBLART\tBUKRS\tWAERS\tXBLNR\tBKTXT\tBUPLA\tNEWBS\tNEWKO\tNEWUM\tWRBTR\tDMBTR\tWMWST\tFWBAS\t"
    "MWSTS\tHWBAS\tXSTBA\tXMWST\tMWSKZ\tXREF1\tZTERM\tZFBDT\tZLSCH\tKOSTL\tPRCTR\tAUFNR\tPOSID\tZUONR\tSGTXT\t"
    "artnr\twerks\tland1\tvkorg\tvtweg\tspart\twwfrs\tktgrd\twwaas\twwsct\tpstyv\tmatnr\tmenge\tmeins\t"
    "COBL-werks\tkvgr1\tkndnr\tpspnr\tprodh\tvkbur\twwvkg\tRKE_WWSAR\tRKE_KUNWE";
inline const std::string kGepUploadTitles =
    "Document date\tPosting date\tDocument type\tCompany code\tCurrency\tReference\tDocument header text\t"
    "Business place\tPosting Keys\tG/L account\tSpecial G/L Ind.\tAmount in doc. curr.\tAmount in local curr.\t"
    "Tax amount in doc curr\tTax base amount in doc curr\tTax amount in loc curr\tTax base amount in loc curr\t"
    "Determine Tax base\tCalculate tax\tTax code\tRef Key 1\tPayment terms\tDue on/Base. date\tPayment Method\t"
    "Cost center\tProfit center\tInternal Order\tWBS element\tAssignment\tDoc. text\tProduct\tPlant\tCountry\t"
    "Sales org\tChannel\tDivision\tFRS Code\tAcc Ass grp\tAcc Ass grp\tSales Category\tItem Category\t"
    "Material number\tQuantity\tUOM\tPlant\tCust grp 1\tCustomer\tWBS element\tProd hierarchy\tSales office\t"
    "Sales group\tSales Area\tShip to Party";

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<String> FileNamesIn(const std::string& folder) {
  std::vector<String> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ExportDialog {
 public:
  // The names the save dialog answers, one per export: empty cancels it.
  std::deque<String> saveAnswers;
  std::vector<String> proposedNames;
  std::vector<String> proposedFolders;
  std::vector<std::vector<String>> viewerShows;
  std::vector<String> messages;

  // Shows the dialog for the run of `company` (2006, month 8, period 200608) and calls
  // `look` while it is shown.
  void Run(const std::string& folder, const char* company, const std::function<void(TQRJNDia&)>& look) {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
      } else if (r.Kind == mkFileSave) {
        proposedNames.push_back(QRJNDia->SaveDialog1->FileName());
        proposedFolders.push_back(r.Folder);
        const String answer = saveAnswers.empty() ? String() : saveAnswers.front();
        if (!saveAnswers.empty()) saveAnswers.pop_front();
        r.Result = answer.empty() ? mrCancel : mrOk;
        r.Value = answer;
      } else if (r.Kind == mkForm && r.Subject == FormViewer) {
        std::vector<String> shown;
        TStrings* lines = FormViewer->wwDBRichEdit1->Lines();
        for (Integer i = 0; i < lines->Count(); ++i) shown.push_back(lines->Strings(i));
        viewerShows.push_back(shown);
        FormViewer->SetModalResult(mrOk);
      } else if (r.Kind == mkForm && r.Subject == QRJNDia) {
        look(*QRJNDia);
        QRJNDia->SetModalResult(mrOk);
      }
    });
    TPayrollSession formSession;
    const TStartupSetUp run{200608, 2006, 8, company};
    RunWithSetUp(formSession, folder, run, [&] {
      ShowQRJNDia(formSession);
    });
    TestKit::ProcessMessages();
  }
};

// The set-up of `company`'s run (2006, month 8) on `folder`, with no dialog: `look` is called
// with the run of the company, its GL parameters and `layout` (the company's when null); the
// messages shown are answered.
struct NoDialogRun {
  std::vector<String> messages;

  void Run(const std::string& folder, const char* company, const std::function<void(TJournalRun&)>& look) {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      r.Result = mrOk;
    });
    TPayrollSession formSession;
    RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, company}, [&] {
      TJournalRun run{.Period = "200608", .CompanyCode = company, .Session = formSession};
      TakeGLParameters(run, ReadGLParameters(DataModule1->AdsConnection1, company));
      look(run);
    });
    TestKit::ProcessMessages();
  }
};

// Runs the export and answers the message of what it raised ("I/O error: " in front of an
// input/output error), empty when nothing was.
inline String ExportFailure(TQRJNDia& d, char kind) {
  try {
    d.WriteGLExportFile(kind);
  } catch (const EInOutError& e) {
    return "I/O error: " + e.Message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return String();
}

}  // namespace exporttest

namespace exporttest {

// Five GLCOST rows; the dialog walks them in the order C "" 2000, C CC100 YIP..., D CC100
// 6100, (D CC100 6300, zero), D PS900 6200. PS900 has no CTRSETUP row and no GLMAP row.
inline const char* const kCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,CHAR1,CHAR2,DEPARTMENT,PROJECT,DIVISION,LOCATION,USERID\n"
    "D,CC100,6100,TRANSP,1234.50,Salaries,IO1,Staff,FIN,P1,DV1,LC1,MASTER\n"
    "D,PS900,6200,E002,10.05,,,,,P2,,,MASTER\n"
    "D,CC100,6300,E003,0,Zero row,,,,P1,,,MASTER\n"
    "C,,2000,,1232.21,Bank,,,,P1,,,MASTER\n"
    "C,CC100,YIP0001234567890123456,,12.34,Interco,,,,P2,,,MASTER\n";

inline const char* const kParameterRows =
    "CODE,ID,KEY,DESC,PARAMETER,FLAG\n"
    "KESTREL,1,ID,,PLAIN,\nKESTREL,2,USER,,CLERK01,\nKESTREL,3,BKID,,BANK-07,\nKESTREL,4,CUR,,SGD,\n"
    "GEP,1,ID,,GEP,\n"
    "VUD,1,ID,,VUD,\nVUD,2,BATCH,,41,\nVUD,3,GLBNK,,2000,\nVUD,4,BKID,,DBS01,\n"
    "WEQ,1,ID,,WEQ,\nWEQ,2,BATCH,,7,\n"
    "QOR,1,ID,,QOR,\nQOR,2,BATCH,,99,\n"
    "BRAXEL,1,ID,,BRAXEL,\nBRAXEL,2,BATCH,,500,\n"
    "DRUMLE,1,ID,,DRUMLE,\nDRUMLE,2,BATCH,,12,\n"
    "MAV,1,ID,,MAV,\nMAV,2,BATCH,,3,\n"
    "JOP,1,ID,,JOP,\nROF,1,ID,,ROF,\nNEB,1,ID,,NEB,\nDAWL,1,ID,,PLAIN,\n";

inline const char* const kCostCentreRows = "CODE,COSTCTR\nCC100,AAAAABBBBBCCCCCDD\n";
inline const char* const kMapRows = "COSTCENTRE,ACCT,GLACT\nCC100,6100,M-6100\n";

inline const char* const kLayoutHeader = "CODE,FIELDTYPE,FORMULA_CODE,COL_FROM,COL_TO,DESC,VALUE,DELIMITER,FORMAT,DATATYPE\n";

}  // namespace exporttest
