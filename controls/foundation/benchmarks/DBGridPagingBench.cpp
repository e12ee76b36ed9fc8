// Paging through a 50,000-row table in a shown grid of 20 visible rows with the scroll bar's
// page-down, each page painted offscreen by the Update that stands for the event loop's turn
// after it (one page-down per turn, so every page is painted: the most paging can cost),
// against two loops with no control attached that move the same table by pages of 20 rows and
// read the display text of the same fields of those rows: one only reads them (the data work
// the grid does), the other also draws each text with a plain QPainter into an image of the
// grid's size, in the grid's font (the least any painted grid does).
// Before timing, each side's drawn texts are compared with the table's rows: every row, in
// order, so both sides painted the same rows, and the grid ends on the table's last page.
#include <benchmark/benchmark.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "adsdb/AdsTable.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/gui/Application.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

constexpr int kPagingRows = 50000;
constexpr int kVisiblePageRows = 20;
constexpr int kGridWidth = 400;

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

// The texts of the table's rows as they are shown, field by field and row by row.
const std::vector<std::string>& ExpectedTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> all;
    all.reserve(3 * kPagingRows);
    for (int i = 1; i <= kPagingRows; ++i) {
      all.push_back(std::to_string(i));
      all.push_back("Employee " + std::to_string(i));
      all.push_back(std::to_string((i * 7919) % 100000));
    }
    return all;
  }();
  return texts;
}

// What a side drew against ExpectedTexts: empty when it drew every row, in order.
std::string Mismatch(const std::vector<std::string>& drawn) {
  const std::vector<std::string>& expected = ExpectedTexts();
  for (std::size_t i = 0; i < std::min(drawn.size(), expected.size()); ++i)
    if (drawn[i] != expected[i])
      return "text " + std::to_string(i) + " drawn \"" + drawn[i] + "\", expected \"" + expected[i] + "\"";
  if (drawn.size() != expected.size())
    return std::to_string(drawn.size()) + " texts drawn, expected " + std::to_string(expected.size());
  return {};
}

// The rows drawn, each row's three texts, without the rows drawn again after they had been
// drawn (a row whose picture is repainted where the scroll left it); their number in `again`.
std::vector<std::string> FirstDrawings(const std::vector<std::string>& drawn, long& again) {
  std::vector<std::string> first;
  long last = 0;
  again = 0;
  for (std::size_t i = 0; i + 2 < drawn.size(); i += 3) {
    const long id = std::atol(drawn[i].c_str());
    if (id <= last) {
      ++again;
      continue;
    }
    last = id;
    first.insert(first.end(), drawn.begin() + static_cast<std::ptrdiff_t>(i), drawn.begin() + static_cast<std::ptrdiff_t>(i) + 3);
  }
  return first;
}

// The data cells' texts as the grid draws them, while a check run records.
struct DrawnTexts : TObject {
  std::vector<std::string> texts;
  void Drawn(TObject*, const TRect&, TField* field, TGridDrawState) { texts.push_back(field->DisplayText()); }
};

// The form's default font, which the grid shows its cells in.
const TFont& GridFont() {
  static const TFont font;
  return font;
}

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
  grid->SetBounds(0, 0, kGridWidth, 200);
  const Integer height = grid->RowHeights(0) + kVisiblePageRows * (grid->DefaultRowHeight() + grid->GridLineWidth()) +
                         grid->GridLineWidth() + (grid->Height() - grid->ClientRect().Height());
  grid->SetBounds(0, 0, kGridWidth, height);
  if (grid->VisibleRowCount() != kVisiblePageRows) state.SkipWithError("The grid does not show 20 rows.");
  if (MakeQFont(*grid->Font()) != MakeQFont(GridFont())) state.SkipWithError("The grid's font is not the form's default.");
  DrawnTexts drawn;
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
  grid->OnDrawDataCell = TwwDrawDataCellEvent(&drawn, &DrawnTexts::Drawn);
  const long pages = run();
  grid->OnDrawDataCell = nullptr;
  long again = 0;
  if (const std::string wrong = Mismatch(FirstDrawings(drawn.texts, again)); !wrong.empty())
    state.SkipWithError(("The grid did not paint every row: " + wrong).c_str());
  // A repaint of rows already shown is work the other sides do not do: a few at most.
  if (again > 2) state.SkipWithError(("The grid painted " + std::to_string(again) + " rows again.").c_str());
  if (table->FieldByName("ID")->AsInteger() != kPagingRows) state.SkipWithError("The grid did not end on the last row.");
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["rows_painted_again"] = static_cast<double>(again);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void MoveAndReadPages(benchmark::State& state) {
  std::unique_ptr<TAdsTable> table = OpenPagingTable();
  TField* fields[] = {table->FieldByName("ID"), table->FieldByName("NAME"), table->FieldByName("AMOUNT")};
  std::vector<std::string> texts;
  std::vector<std::string>* record = &texts;
  auto run = [&]() {
    long rows = 0, chars = 0;
    table->First();
    while (!table->Eof()) {
      // One page: the 20 rows of the screen read, then the next page.
      for (int i = 0; i < kVisiblePageRows && !table->Eof(); ++i, table->Next(), ++rows)
        for (TField* field : fields) {
          const String text = field->DisplayText();
          chars += static_cast<long>(text.size());
          if (record) record->push_back(text);
        }
    }
    return std::pair{rows, chars};
  };
  run();
  record = nullptr;
  if (const std::string wrong = Mismatch(texts); !wrong.empty())
    state.SkipWithError(("The loop did not read every row once: " + wrong).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void MoveReadAndDrawPages(benchmark::State& state) {
  EnsureGuiApplication();
  std::unique_ptr<TAdsTable> table = OpenPagingTable();
  TField* fields[] = {table->FieldByName("ID"), table->FieldByName("NAME"), table->FieldByName("AMOUNT")};
  const QFont font = MakeQFont(GridFont());
  const QFontMetrics metrics(font);
  const int rowHeight = metrics.height() + 4;
  // The grid's size: a title row and the page's rows, in three columns, the numbers right-aligned.
  QImage image(kGridWidth, (kVisiblePageRows + 1) * rowHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  const int columnLeft[] = {12, 80, 260}, columnRight[] = {76, 256, 340};
  const bool rightAligned[] = {true, false, true};
  std::vector<std::string> texts;
  std::vector<std::string>* record = &texts;
  auto run = [&]() {
    long rows = 0;
    table->First();
    while (!table->Eof()) {
      // One page painted as a repaint of the rows under the title.
      QPainter painter(&image);
      painter.fillRect(0, rowHeight, image.width(), kVisiblePageRows * rowHeight, Qt::white);
      painter.setFont(font);
      painter.setPen(Qt::black);
      for (int i = 0; i < kVisiblePageRows && !table->Eof(); ++i, table->Next(), ++rows) {
        const int baseline = (i + 1) * rowHeight + 2 + metrics.ascent();
        for (int f = 0; f < 3; ++f) {
          const String text = fields[f]->DisplayText();
          if (record) record->push_back(text);
          const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
          const int x = rightAligned[f] ? columnRight[f] - metrics.horizontalAdvance(shown) : columnLeft[f];
          painter.drawText(QPoint(x, baseline), shown);
        }
      }
    }
    return rows;
  };
  run();
  record = nullptr;
  if (const std::string wrong = Mismatch(texts); !wrong.empty())
    state.SkipWithError(("The loop did not draw every row once: " + wrong).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

}  // namespace

BENCHMARK(GridPageDown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MoveReadAndDrawPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MoveAndReadPages)->Unit(benchmark::kMillisecond)->Iterations(3);
