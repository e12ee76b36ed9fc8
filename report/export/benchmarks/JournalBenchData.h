// The rows of the journal-shaped report in memory and the report over them, for the export
// benchmarks; a device that keeps the pages; a run's own folder for their files; the peak
// resident memory reset.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/Device.h"
#include "report/foundation/Page.h"

namespace journalbench {

inline String Tagged(const char* tag, int n) { return tag + std::to_string(n); }
inline double Amount(int row) { return (row * 2675LL % 1000000) / 100.0; }

struct Journal {
  explicit Journal(int pages) {
    EnsureGuiApplication();
    RegisterExportDevices();
    data.FieldDefs()->Add("DEBIT_CREDIT", ftString, 1);
    data.FieldDefs()->Add("COST_CENTRE", ftString, 8);
    data.FieldDefs()->Add("GLCODE", ftString, 30);
    data.FieldDefs()->Add("AMOUNT", ftFloat);
    data.FieldDefs()->Add("GLDESC", ftString, 40);
    data.Open();
    for (int row = 1; row <= pages * journal::kRowsPerPage; ++row) {
      data.Append();
      data.FieldByName("DEBIT_CREDIT")->SetAsString(row % 3 ? "D" : "C");
      data.FieldByName("COST_CENTRE")->SetAsString(Tagged("CC", row));
      data.FieldByName("GLCODE")->SetAsString(Tagged("GL", row % 500));
      data.FieldByName("AMOUNT")->SetAsFloat(Amount(row));
      data.FieldByName("GLDESC")->SetAsString(Tagged("DESC ", row));
      data.Post();
    }
    source.SetDataSet(&data);
    form = std::make_unique<TJournalForm>();
    report = BuildJournalShapedReport(form.get(), &source);
  }
  TMemDataSet data;
  TDataSource source{nullptr};
  std::unique_ptr<TJournalForm> form;
  TppReport* report = nullptr;
};

// The journal's fields, for the plain writers that read the rows themselves.
struct Fields {
  explicit Fields(TDataSet& data)
      : side(data.FieldByName("DEBIT_CREDIT")),
        centre(data.FieldByName("COST_CENTRE")),
        code(data.FieldByName("GLCODE")),
        amount(data.FieldByName("AMOUNT")),
        desc(data.FieldByName("GLDESC")) {}
  TField *side, *centre, *code, *amount, *desc;
};

// The journal of so many pages, made once per run.
inline Journal& JournalOf(int pages) {
  static std::map<int, std::unique_ptr<Journal>> journals;
  auto& journal = journals[pages];
  if (!journal) journal = std::make_unique<Journal>(pages);
  return *journal;
}

// Keeps a copy of every final page it receives.
class TppKeepingDevice : public TppDevice {
  KOVAR_CLASS(TppKeepingDevice, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (aPage->Calculation()) return;
    auto copy = std::make_unique<TppPage>(nullptr);
    copy->Assign(aPage);
    pages.push_back(std::move(copy));
  }
  std::vector<std::unique_ptr<TppPage>> pages;
};

// A folder of the run's own, removed at its end.
inline std::string Folder() {
  static const struct Made {
    Made() {
      char name[] = "/tmp/export-bench-XXXXXX";
      path = mkdtemp(name);
    }
    ~Made() { std::filesystem::remove_all(path); }
    std::string path;
  } folder;
  return folder.path;
}

inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace journalbench
