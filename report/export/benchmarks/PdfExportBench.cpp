// PDF export: 1,000 journal-shaped Letter-landscape pages (a title, a date, six column
// headings over a header rule, a logo, 33 rows of six texts with right-aligned amounts, a
// footer), built once, written to a file three ways in the timed loop:
// - through the "PDFFile" export device with its default options (item conversion,
//   filtering, PDF writing, compressed);
// - with libharu: the same texts at the same places in Helvetica with WinAnsiEncoding, the
//   same lines and the logo, compressed (the strongest plain baseline: no conversion);
// - with Qt's QPdfWriter through QPainter (it embeds font subsets: more work).
// Each output is checked once before timing: the page count, and the texts of the first and
// the last page read back by pdftotext. Counters: pages per second, the file size and the
// process's peak resident memory (run one benchmark per process for a figure of its own).
// Times are CPU times of the process.
#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/tests/DevicePageSupport.h"

namespace {

constexpr int kPages = 1000, kRowsPerPage = 33;
constexpr Integer kPaperWidth = 279400, kPaperHeight = 215900, kMargin = 6350;
constexpr Integer kDetailTop = kMargin + 24000, kRowHeight = 5000;

struct Column {
  Integer left, width;
  bool right;
};
constexpr Column kColumns[] = {{0, 25000, false},       {30000, 35000, false},  {70000, 60000, false},
                               {135000, 5000, false},   {150000, 30000, true},  {190000, 30000, true}};
constexpr const char* kHeadings[] = {"Cost Centre", "GL Code", "Description", "D/C", "Debit", "Credit"};

// Row r's texts, GLCOST-shaped.
std::string RowText(int row, int column) {
  switch (column) {
    case 0: return "CC" + std::to_string(100 + row % 40);
    case 1: return "GL" + std::to_string(40000 + row % 977);
    case 2: return "Salary costs of department " + std::to_string(row % 53);
    case 3: return row % 3 == 0 ? "C" : "D";
    default: {
      char amount[32];
      std::snprintf(amount, sizeof amount, "%ld.%02ld", 1000L + row * 37L % 90000L, row * 7L % 100L);
      return row % 3 == 0 ? (column == 5 ? amount : "") : (column == 4 ? amount : "");
    }
  }
}

// One placed text of a page, as every writer draws it.
struct PlacedText {
  Integer left, top, width;
  std::string text;
  bool right;
  int size;
  bool bold;
};

std::vector<PlacedText> PageTexts(int pageNo) {
  std::vector<PlacedText> texts;
  texts.push_back({kMargin, kMargin + 1000, 100000, "General ledger journal " + std::to_string(pageNo), false, 10, true});
  texts.push_back({kMargin + 220000, kMargin + 1000, 40000, "Date : 31/12/2006", false, 10, true});
  for (int c = 0; c < 6; ++c)
    texts.push_back({kMargin + kColumns[c].left, kMargin + 14000, kColumns[c].width, kHeadings[c], kColumns[c].right, 10,
                     true});
  for (int r = 0; r < kRowsPerPage; ++r) {
    const int row = (pageNo - 1) * kRowsPerPage + r;
    for (int c = 0; c < 6; ++c) {
      const std::string text = RowText(row, c);
      if (text.empty()) continue;
      texts.push_back({kMargin + kColumns[c].left, kDetailTop + r * kRowHeight + 500, kColumns[c].width, text,
                       kColumns[c].right, 8, false});
    }
  }
  texts.push_back({kMargin, kPaperHeight - kMargin - 7000, 100000, "Page " + std::to_string(pageNo), false, 8, false});
  return texts;
}

constexpr Integer kRuleTop = kMargin + 20000, kLogoLeft = kMargin + 240000, kLogoTop = kMargin + 1000;
constexpr Integer kLogoWidth = 15875, kLogoHeight = 7938;

QImage Logo() {
  QImage logo(60, 30, QImage::Format_RGB888);
  logo.fill(QColor(0, 0, 128));
  return logo;
}

struct Pages {
  std::vector<std::unique_ptr<TppPage>> pages;
  std::vector<std::vector<PlacedText>> texts;
};

// The pages as the report writer hands them to a device, built once.
const Pages& JournalPages() {
  static Pages built = [] {
    Pages result;
    const QImage logo = Logo();
    for (int no = 1; no <= kPages; ++no) {
      auto page = std::make_unique<TppPage>(nullptr);
      devicetest::SetPageSize(*page, kPaperWidth, kPaperHeight);
      page->SetAbsolutePageNo(no);
      page->SetAbsolutePageCount(kPages);
      page->SetPageNo(no);
      page->SetPageCount(kPages);
      page->SetFinal(true);
      page->SetFirstPage(no == 1);
      page->SetLastPage(no == kPages);
      result.texts.push_back(PageTexts(no));
      for (const PlacedText& t : result.texts.back()) {
        TppDrawText* text = devicetest::AddText(*page, t.left, t.top, t.width, t.text,
                                                t.right ? taRightJustified : taLeftJustified, t.size);
        text->SetHeight(4000);
        if (t.bold) text->Font()->SetStyle({fsBold});
      }
      auto* rule = devicetest::AddCommand<TppDrawLine>(*page, kMargin, kRuleTop, kPaperWidth - 2 * kMargin, 2000);
      rule->SetWeight(1);
      auto* image = devicetest::AddCommand<TppDrawImage>(*page, kLogoLeft, kLogoTop, kLogoWidth, kLogoHeight);
      TBitmap picture(logo.width(), logo.height(), pf24bit);
      picture.Canvas()->Brush()->SetColor(clNavy);
      picture.Canvas()->FillRect(TRect{0, 0, logo.width(), logo.height()});
      image->Picture()->SetGraphic(&picture);
      image->SetStretch(true);
      result.pages.push_back(std::move(page));
    }
    return result;
  }();
  return built;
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

// The page count and the first and last pages' texts, read back by poppler.
std::string CheckOutput(const std::string& file) {
  const std::string count = Run("qpdf --show-npages '" + file + "' 2>&1");
  if (std::atoi(count.c_str()) != kPages) return "pages: " + count;
  const auto pageText = [&](int no) {
    return Run("pdftotext -f " + std::to_string(no) + " -l " + std::to_string(no) + " '" + file + "' - 2>&1");
  };
  for (int no : {1, kPages}) {
    const std::string text = pageText(no);
    for (const std::string& expected :
         {"General ledger journal " + std::to_string(no), RowText((no - 1) * kRowsPerPage, 2), "Page " + std::to_string(no)})
      if (text.find(expected) == std::string::npos) return "page " + std::to_string(no) + " lacks " + expected;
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

void Libharu(const std::string& file) {
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
  HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
  const QImage logo = Logo();
  HPDF_Image image = HPDF_LoadRawImageFromMem(pdf, logo.constBits(), static_cast<HPDF_UINT>(logo.width()),
                                              static_cast<HPDF_UINT>(logo.height()), HPDF_CS_DEVICE_RGB, 8);
  const double height = Points(kPaperHeight);
  for (const std::vector<PlacedText>& texts : JournalPages().texts) {
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(Points(kPaperWidth)));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
    for (const PlacedText& t : texts) {
      HPDF_Page_BeginText(page);
      HPDF_Page_SetFontAndSize(page, t.bold ? bold : regular, static_cast<HPDF_REAL>(t.size));
      double x = Points(t.left);
      if (t.right) x = Points(t.left + t.width) - HPDF_Page_TextWidth(page, t.text.c_str());
      HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(height - Points(t.top) - t.size),
                        t.text.c_str());
      HPDF_Page_EndText(page);
    }
    HPDF_Page_SetLineWidth(page, 1);
    const double ruleY = height - Points(kRuleTop) - 0.5;
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(Points(kMargin)), static_cast<HPDF_REAL>(ruleY));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(Points(kPaperWidth - kMargin)), static_cast<HPDF_REAL>(ruleY));
    HPDF_Page_Stroke(page);
    HPDF_Page_DrawImage(page, image, static_cast<HPDF_REAL>(Points(kLogoLeft)),
                        static_cast<HPDF_REAL>(height - Points(kLogoTop + kLogoHeight)),
                        static_cast<HPDF_REAL>(Points(kLogoWidth)), static_cast<HPDF_REAL>(Points(kLogoHeight)));
  }
  HPDF_SaveToFile(pdf, file.c_str());
  HPDF_Free(pdf);
}

void QtPdfWriter(const std::string& file) {
  QPdfWriter writer(QString::fromStdString(file));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QSizeF(Points(kPaperWidth), Points(kPaperHeight)), QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  const QImage logo = Logo();
  QFont regular("Liberation Sans"), bold("Liberation Sans");
  bold.setBold(true);
  bool first = true;
  for (const std::vector<PlacedText>& texts : JournalPages().texts) {
    if (!first) writer.newPage();
    first = false;
    for (const PlacedText& t : texts) {
      QFont& font = t.bold ? bold : regular;
      font.setPointSizeF(t.size);
      painter.setFont(font);
      double x = Points(t.left);
      if (t.right) x = Points(t.left + t.width) - QFontMetricsF(font).horizontalAdvance(QString::fromStdString(t.text));
      painter.drawText(QPointF(x, Points(t.top) + t.size), QString::fromStdString(t.text));
    }
    painter.setPen(QPen(Qt::black, 1));
    const double ruleY = Points(kRuleTop) + 0.5;
    painter.drawLine(QPointF(Points(kMargin), ruleY), QPointF(Points(kPaperWidth - kMargin), ruleY));
    painter.drawImage(QRectF(Points(kLogoLeft), Points(kLogoTop), Points(kLogoWidth), Points(kLogoHeight)), logo);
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
  std::filesystem::remove(file);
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
  RegisterExportDevices();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
