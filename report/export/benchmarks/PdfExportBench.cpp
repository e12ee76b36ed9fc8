// PDF export: 1,000 pages (KOVAR_PDF_BENCH_PAGES=10000 for ten times as many) of the
// journal-shaped report (Letter landscape: the company, the date and six column headings over a
// header rule, a logo, 33 GLCOST-shaped rows a page of six texts with right-aligned amounts, a
// footer), generated once by the report engine from 33 rows a page in memory, then written to a
// file three ways in the timed loop:
// - through the "PDFFile" export device with its default options (item conversion,
//   filtering, PDF writing, compressed);
// - with libharu: the same texts at the same places in Helvetica with WinAnsiEncoding, the
//   same rule and the logo, compressed (the strongest plain baseline: no conversion);
// - with Qt's QPdfWriter through QPainter (it embeds font subsets: more work).
// Each output is checked once before timing: the page count, and texts of the first and the
// last page read back by pdftotext. Counters: CPU seconds per run, pages per second, the file
// size and the process's peak resident memory (one benchmark per process gives a figure of
// its own; the generated pages are most of it). Times are CPU times of the process.
#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/benchmarks/JournalBenchData.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawImage.h"
#include "tools/testmain/TestedLibraries.h"

namespace {

const int kPages = [] {
  const char* pages = std::getenv("KOVAR_PDF_BENCH_PAGES");
  return pages && std::atoi(pages) > 0 ? std::atoi(pages) : 1000;
}();
const int kRows = kPages * journal::kRowsPerPage;
constexpr Integer kRuleTop = 20000, kLogoLeft = 240000, kLogoTop = 1000, kLogoWidth = 15875, kLogoHeight = 7938;

QImage Logo() {
  QImage logo(60, 30, QImage::Format_RGB888);
  logo.fill(QColor(0, 0, 128));
  return logo;
}

// GLCOST-shaped rows in memory.
void FillRows(TMemDataSet& rows) {
  rows.FieldDefs()->Add("DEBIT_CREDIT", ftString, 1);
  rows.FieldDefs()->Add("COST_CENTRE", ftString, 8);
  rows.FieldDefs()->Add("GLCODE", ftString, 10);
  rows.FieldDefs()->Add("GLDESC", ftString, 40);
  rows.FieldDefs()->Add("AMOUNT", ftFloat);
  rows.Open();
  for (int row = 1; row <= kRows; ++row) {
    rows.Append();
    rows.FieldByName("DEBIT_CREDIT")->SetAsString(row % 3 ? "D" : "C");
    rows.FieldByName("COST_CENTRE")->SetAsString("CC" + std::to_string(100 + row % 40));
    rows.FieldByName("GLCODE")->SetAsString("GL" + std::to_string(40000 + row % 977));
    rows.FieldByName("GLDESC")->SetAsString("Salary costs of department " + std::to_string(row % 53));
    rows.FieldByName("AMOUNT")->SetAsFloat(static_cast<double>((row * 2675LL) % 1000000) / 100);
    rows.Post();
  }
}

using journalbench::TppKeepingDevice;

// The journal with its header rule and logo, printed once; the rows, form and report stay
// while the pages, which refer to their report, live. Freed in this order: pages, form,
// source, rows.
struct Journal {
  TMemDataSet rows;
  TDataSource source{nullptr};
  TJournalForm form;
  std::vector<std::unique_ptr<TppPage>> pages;
};

std::unique_ptr<Journal>& TheJournal() {
  static std::unique_ptr<Journal> journal;
  return journal;
}

const Journal& JournalPages() {
  std::unique_ptr<Journal>& journal = TheJournal();
  if (!journal) {
    auto made = std::make_unique<Journal>();
    RegisterJournalClasses();
    FillRows(made->rows);
    made->source.SetDataSet(&made->rows);
    TppReport* report = BuildJournalShapedReport(&made->form, &made->source);
    auto* header = dynamic_cast<TppBand*>(made->form.FindComponent("ppHeaderBand1"));
    auto* rule = new TppLine(&made->form);
    rule->SetBand(header);
    rule->SetPosition(lpBottom);
    rule->SetBounds(0, kRuleTop, 266700, 2000);
    auto* logo = new TppImage(&made->form);
    logo->SetBand(header);
    TBitmap picture(60, 30, pf24bit);
    picture.Canvas()->Brush()->SetColor(clNavy);
    picture.Canvas()->FillRect(TRect{0, 0, 60, 30});
    logo->Picture()->SetGraphic(&picture);
    logo->SetBounds(kLogoLeft, kLogoTop, kLogoWidth, kLogoHeight);
    TppKeepingDevice device(nullptr);
    device.SetPublisher(report->Publisher());
    report->Print();
    device.SetPublisher(nullptr);
    made->pages = std::move(device.pages);
    journal = std::move(made);
  }
  return *journal;
}

// The texts of a page, for the baselines and the checks.
std::vector<TppDrawText*> PageTexts(TppPage& page) {
  std::vector<TppDrawText*> texts;
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page.GetDrawCommand(i)); text && !text->Text().empty())
      texts.push_back(text);
  return texts;
}

// A command's standard output.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

double Points(Integer microns) { return microns * 0.0393701 * 72 / 1000; }

std::string OutputFile(const char* name) {
  return (std::filesystem::temp_directory_path() / ("kovar-pdf-bench-" + std::string(name) + ".pdf")).string();
}

// The page count, and the first and last texts of the first and last pages, read back.
std::string CheckOutput(const std::string& file) {
  const std::string count = Run("qpdf --show-npages '" + file + "' 2>&1");
  if (std::atoi(count.c_str()) != kPages) return "pages: " + count;
  for (int no : {1, kPages}) {
    const std::string text =
        Run("pdftotext -f " + std::to_string(no) + " -l " + std::to_string(no) + " '" + file + "' - 2>&1");
    const std::vector<TppDrawText*> texts = PageTexts(*JournalPages().pages[static_cast<std::size_t>(no - 1)]);
    for (const TppDrawText* expected : {texts.front(), texts[texts.size() / 2], texts.back()})
      if (text.find(expected->Text()) == std::string::npos) return "page " + std::to_string(no) + " lacks " + expected->Text();
  }
  return "";
}

void ExportDevice(const std::string& file) {
  TPDFDevice device(nullptr);
  device.SetFileName(file);
  device.StartJob();
  for (const auto& page : JournalPages().pages) device.ReceivePage(page.get());
  device.EndJob();
}

const double kWidthPt = Points(journal::kPaperWidth), kHeightPt = Points(journal::kPaperHeight);

void Libharu(const std::string& file) {
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
  HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
  const QImage logo = Logo();
  HPDF_Image image = HPDF_LoadRawImageFromMem(pdf, logo.constBits(), static_cast<HPDF_UINT>(logo.width()),
                                              static_cast<HPDF_UINT>(logo.height()), HPDF_CS_DEVICE_RGB, 8);
  const auto real = [](double x) { return static_cast<HPDF_REAL>(x); };
  for (const auto& journalPage : JournalPages().pages) {
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, real(kWidthPt));
    HPDF_Page_SetHeight(page, real(kHeightPt));
    for (TppDrawText* t : PageTexts(*journalPage)) {
      const double size = t->Font()->Size();
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, t->Font()->Style().Contains(fsBold) ? bold : regular, real(size));
      double x = Points(t->Left());
      if (t->TextAlignment() == taRightJustified)
        x = Points(t->Left() + t->Width()) - HPDF_Page_TextWidth(page, t->Text().c_str());
      HPDF_Page_TextOut(page, real(x), real(kHeightPt - Points(t->Top()) - size), t->Text().c_str());
      HPDF_Page_EndText(page);
    }
    HPDF_Page_SetLineWidth(page, 1);
    const double ruleY = kHeightPt - Points(journal::kMargin + kRuleTop + 2000) + 0.5;
    HPDF_Page_MoveTo(page, real(Points(journal::kMargin)), real(ruleY));
    HPDF_Page_LineTo(page, real(kWidthPt - Points(journal::kMargin)), real(ruleY));
    HPDF_Page_Stroke(page);
    HPDF_Page_DrawImage(page, image, real(Points(journal::kMargin + kLogoLeft)),
                        real(kHeightPt - Points(journal::kMargin + kLogoTop + kLogoHeight)), real(Points(kLogoWidth)),
                        real(Points(kLogoHeight)));
  }
  HPDF_SaveToFile(pdf, file.c_str());
  HPDF_Free(pdf);
}

void QtPdfWriter(const std::string& file) {
  QPdfWriter writer(QString::fromStdString(file));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QSizeF(kWidthPt, kHeightPt), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  const QImage logo = Logo();
  QFont font("Liberation Sans");
  bool first = true;
  for (const auto& journalPage : JournalPages().pages) {
    if (!first) writer.newPage();
    first = false;
    for (TppDrawText* t : PageTexts(*journalPage)) {
      font.setPointSizeF(t->Font()->Size());
      font.setBold(t->Font()->Style().Contains(fsBold));
      painter.setFont(font);
      const QString text = QString::fromStdString(t->Text());
      double x = Points(t->Left());
      if (t->TextAlignment() == taRightJustified)
        x = Points(t->Left() + t->Width()) - QFontMetricsF(font).horizontalAdvance(text);
      painter.drawText(QPointF(x, Points(t->Top()) + t->Font()->Size()), text);
    }
    painter.setPen(QPen(Qt::black, 1));
    const double ruleY = Points(journal::kMargin + kRuleTop + 2000) - 0.5;
    painter.drawLine(QPointF(Points(journal::kMargin), ruleY), QPointF(kWidthPt - Points(journal::kMargin), ruleY));
    painter.drawImage(QRectF(Points(journal::kMargin + kLogoLeft), Points(journal::kMargin + kLogoTop),
                             Points(kLogoWidth), Points(kLogoHeight)),
                      logo);
  }
  painter.end();
}

void Measure(benchmark::State& state, void (*write)(const std::string&), const char* name) {
  const std::string file = OutputFile(name);
  JournalPages();
  write(file);
  const std::string problem = CheckOutput(file);
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  const double start = ProcessCpuSeconds();
  for (auto _ : state) write(file);
  const double seconds = ProcessCpuSeconds() - start;
  if (state.iterations() > 0) state.counters["cpu_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["size_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
  if (!std::getenv("KEEP_PDF_BENCH_OUTPUT")) std::filesystem::remove(file);
}

void PdfExportDevice(benchmark::State& state) { Measure(state, ExportDevice, "device"); }
void PdfLibharu(benchmark::State& state) { Measure(state, Libharu, "libharu"); }
void PdfQtWriter(benchmark::State& state) { Measure(state, QtPdfWriter, "qt"); }

BENCHMARK(PdfExportDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PdfLibharu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PdfQtWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
  EnsureQtApplication();
  InitializeTestedLibraries();
  RegisterExportDevices();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheJournal().reset();  // before the application and the engine's own statics go
  FinalizeTestedLibraries();
  return 0;
}
