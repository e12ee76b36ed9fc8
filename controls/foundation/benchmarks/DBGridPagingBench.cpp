// Paging through a 50,000-row table in a shown grid of 20 visible rows with the scroll bar's
// page-down, each page painted offscreen by the Update that stands for the event loop's turn
// after it (one page-down per turn, so every page is painted: the most paging can cost),
// against a loop that moves the same table by pages of 20 rows with no control attached and
// reads the display text of the same fields of those rows (the data work the grid does,
// without painting). Both sides check that they saw every row before timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "adsdb/AdsTable.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {


constexpr int kPagingRows = 50000;
constexpr int kVisiblePageRows = 20;

detail::BenchFolder& PagingFolder() {
  static detail::BenchFolder folder("grid-paging-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 20).AddField("AMOUNT", ADS_INTEGER);
  folder.Create("PAGES", d);
  detail::FillInChild(folder, "PAGES", "INSERT INTO data(recno, ID, NAME, AMOUNT) VALUES(?,?,?,?)", kPagingRows, 100000,
                      [](sqlite3_stmt* s, int i) {
                        const std::string name = "Employee " + std::to_string(i);
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_int(s, 2, i);
                        sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_int(s, 4, (i * 7919) % 100000);
                      });
  built = true;
  return folder;
}

std::unique_ptr<TAdsTable> OpenPagingTable() {
  auto table = std::make_unique<TAdsTable>();
  table->SetDatabaseName(PagingFolder().path);
  table->SetTableName("PAGES");
  table->Open();
  return table;
}

struct CellCounter : TObject {
  long cells = 0;
  void Drawn(TObject*, const TRect&, TField*, TGridDrawState) { ++cells; }
};

void GridPageDown(benchmark::State& state) {
  EnsureGuiApplication();
  std::unique_ptr<TAdsTable> table = OpenPagingTable();
  TDataSource source;
  source.SetDataSet(table.get());
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetBounds(0, 0, 600, 800);
  auto* grid = new TwwDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetDataSource(&source);
  form->Show();
  Application->ProcessMessages();
  // Room for exactly the visible rows under the title.
  grid->SetBounds(0, 0, 400, 200);
  const Integer height = grid->RowHeights(0) + kVisiblePageRows * (grid->DefaultRowHeight() + grid->GridLineWidth()) +
                         grid->GridLineWidth() + (grid->Height() - grid->ClientRect().Height());
  grid->SetBounds(0, 0, 400, height);
  if (grid->VisibleRowCount() != kVisiblePageRows) state.SkipWithError("The grid does not show 20 rows.");
  CellCounter counter;
  grid->OnDrawDataCell = TwwDrawDataCellEvent(&counter, &CellCounter::Drawn);
  auto run = [&]() {
    table->First();
    grid->Repaint();
    long pages = 1;
    while (!table->Eof()) {
      grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
      grid->Update();  // what the page-down left to paint
      ++pages;
    }
    return pages;
  };
  const long pages = run();
  // Each page moves 20 records; painting shows every data cell of every page.
  if (pages < kPagingRows / kVisiblePageRows || table->FieldByName("ID")->AsInteger() != kPagingRows || counter.cells < (pages - 1) * kVisiblePageRows * 3)
    state.SkipWithError("The grid did not page through every row.");
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void MoveAndReadPages(benchmark::State& state) {
  std::unique_ptr<TAdsTable> table = OpenPagingTable();
  TField* fields[] = {table->FieldByName("ID"), table->FieldByName("NAME"), table->FieldByName("AMOUNT")};
  auto run = [&]() {
    long rows = 0, chars = 0;
    table->First();
    while (!table->Eof()) {
      // One page: the 20 rows of the screen read, then the next page.
      for (int i = 0; i < kVisiblePageRows && !table->Eof(); ++i, table->Next(), ++rows)
        for (TField* field : fields) chars += static_cast<long>(field->DisplayText().size());
    }
    return std::pair{rows, chars};
  };
  if (run().first != kPagingRows) state.SkipWithError("The loop did not read every row.");
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

}  // namespace

BENCHMARK(GridPageDown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MoveAndReadPages)->Unit(benchmark::kMillisecond)->Iterations(3);
