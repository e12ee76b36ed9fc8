// Helpers of the journal dialog's tests: the dialog shown on a company folder as the start-up
// form's set-up leaves it, and the rows of a table read through the run's connection.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"

namespace journaltest {

// A layout file of the template journal as an installation keeps one: an A4 landscape report
// over the journal pipeline whose detail line shows the pay item of a row as its allowance
// description, and whose summary shows the dialog's debit and credit totals.
inline const char* const kTemplateJournalLayout =
    "object ppReportJournal: TppReport\n"
    "  AutoStop = False\n"
    "  PrinterSetup.BinName = 'Default'\n"
    "  PrinterSetup.DocumentName = 'Report'\n"
    "  PrinterSetup.Orientation = poLandscape\n"
    "  PrinterSetup.PaperName = 'A4'\n"
    "  PrinterSetup.PrinterName = 'Default'\n"
    "  PrinterSetup.mmMarginBottom = 10000\n"
    "  PrinterSetup.mmMarginLeft = 10000\n"
    "  PrinterSetup.mmMarginRight = 10000\n"
    "  PrinterSetup.mmMarginTop = 10000\n"
    "  PrinterSetup.mmPaperHeight = 210000\n"
    "  PrinterSetup.mmPaperWidth = 297000\n"
    "  PrinterSetup.PaperSize = 9\n"
    "  OnPreviewFormCreate = ppReport1PreviewFormCreate\n"
    "  Version = '7.04'\n"
    "  mmColumnWidth = 0\n"
    "  DataPipelineName = 'BDEPipeline1'\n"
    "  object ppDetailBand1: TppDetailBand\n"
    "    mmBottomOffset = 0\n"
    "    mmHeight = 5000\n"
    "    mmPrintPosition = 0\n"
    "    object ppDBText15: TppDBText\n"
    "      DataField = 'CHAR1'\n"
    "      DataPipeline = BDEPipeline1\n"
    "      OnGetText = ppDBText15GetText\n"
    "      mmHeight = 4000\n"
    "      mmLeft = 0\n"
    "      mmTop = 0\n"
    "      mmWidth = 50000\n"
    "      DataPipelineName = 'BDEPipeline1'\n"
    "    end\n"
    "  end\n"
    "  object ppSummaryBand1: TppSummaryBand\n"
    "    mmBottomOffset = 0\n"
    "    mmHeight = 5000\n"
    "    mmPrintPosition = 0\n"
    "    object ppLabel1: TppLabel\n"
    "      Caption = 'DR'\n"
    "      AutoSize = False\n"
    "      OnGetText = ppLabel1GetText\n"
    "      mmHeight = 4000\n"
    "      mmLeft = 0\n"
    "      mmTop = 0\n"
    "      mmWidth = 30000\n"
    "    end\n"
    "    object ppLabel2: TppLabel\n"
    "      Caption = 'CR'\n"
    "      AutoSize = False\n"
    "      OnGetText = ppLabel2GetText\n"
    "      mmHeight = 4000\n"
    "      mmLeft = 40000\n"
    "      mmTop = 0\n"
    "      mmWidth = 30000\n"
    "    end\n"
    "  end\n"
    "end\n";

// The values of one field of every row of a table, in the table's natural order.
inline std::vector<String> FieldValues(const String& table, const String& field, bool encrypted = false) {
  TAdsTable reader(nullptr);
  reader.SetAdsConnection(DataModule1->AdsConnection1);
  reader.SetTableName(table);
  reader.Open();
  if (encrypted) EnableTableEncryption(&reader, kPayrollTablePassword);
  std::vector<String> values;
  for (reader.First(); !reader.Eof(); reader.Next()) values.push_back(reader.FieldByName(field)->AsString());
  reader.Close();
  return values;
}

// Sets up the run of `company` on the folder as a start-up button does, creates the dialog,
// gives it the session of the start-up form (`user`, 2006, month 8; the data module's copy
// of the user code too), lets `prepare` change the dialog, and shows it; `look` runs while it
// is shown, then the dialog closes. Message boxes are answered and their texts kept in
// `messages`; any other form shown (a report's preview) is closed, its owner's name (the
// report's) kept in `previews`. The dialog is released afterwards and the forms it released
// are freed.
inline void ShowDialog(const std::string& folder, const char* company, const std::function<void(TQRJNDia&)>& prepare,
                       const std::function<void(TQRJNDia&)>& look, std::vector<String>* messages = nullptr,
                       const String& user = "MASTER", std::vector<String>* previews = nullptr) {
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage && messages) messages->push_back(r.Text);
    if (r.Kind != mkForm) return;
    if (r.Subject == QRJNDia) {
      look(*QRJNDia);
      QRJNDia->SetModalResult(mrOk);
    } else if (auto* form = dynamic_cast<TCustomForm*>(r.Subject)) {
      if (previews && form->Owner()) previews->push_back(form->Owner()->Name());
      form->SetModalResult(mrOk);
    }
  });
  TPayrollSession formSession;
  const TStartupSetUp run{200608, 2006, 8, company};
  RunWithSetUp(formSession, folder, run, [&] {
    formSession.UserCode = user;
    DataModule1->Session.UserCode = user;
    ShowQRJNDia(formSession, prepare);
  });
  TestKit::ProcessMessages();
}

}  // namespace journaltest
