// 1,000 journal pages (a title, column heads between rules, 48 rows of five transparent texts
// with right-aligned amounts, a footer) printed through the printer device to the private CUPS
// queue, against the same pages drawn with a plain QPainter into a QPdfWriter: each text in
// its font at its place, right-aligned amounts measured, the rules as lines. Both start from
// the same page objects. Times are CPU times of this process; the counters give the device's
// cost against the plain drawing ("x_plain") and each PDF's size.
// Needs a server with the test queues: CUPS_SERVER from `scripts/cups-test-daemon start`.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/foundation/benchmarks/PrintQueueBench.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/Publisher.h"

namespace {

// Readiness check, printer setup and output lookup use this one name, so the device run waits on
// the file of the queue it printed to.
constexpr const char* kQueue = "KovarPlain";
constexpr int kPages = 1000;
// Letter portrait, quarter-inch margins, lengths in mm thousandths.
constexpr Integer kPaperWidth = 215900, kPaperHeight = 279400, kMargin = 6350;
// 48 rows of 5000 from 30000 end at 270000, and JournalPage puts the closing rule 1000 below that,
// at 271000.
constexpr Integer kRowsTop = 30000, kRowHeight = 5000, kRows = 48;

// Head and cells take the same left, width and alignment from here; right sets text against the
// right edge, left + width.
struct Column {
  const char* head;
  Integer left, width;
  bool right;
};
// JournalPage picks its cells by index, with 3 for debit and 4 for credit, so a reordered column
// needs its cells moved too.
constexpr Column kColumns[] = {{"Cost Centre", 10000, 25000, false},
                               {"GL Code", 37000, 25000, false},
                               {"Description", 64000, 60000, false},
                               {"Debit", 126000, 30000, true},
                               {"Credit", 160000, 30000, true}};

// The command is made without an owner and joins the page in SetPage; from then on it goes with
// the page, and callers must not delete it. The size matters to the plain run as well, which draws
// 10 points in its title font and other sizes in the body or bold one.
TppDrawText* AddText(TppPage& page, Integer left, Integer top, Integer width, const String& text, bool right,
                     bool bold = false, Integer size = 8) {
  auto* command = new TppDrawText(nullptr);
  command->SetLeft(left);
  command->SetTop(top);
  command->SetWidth(width);
  command->SetHeight(4000);
  command->SetText(text);
  command->SetTextAlignment(right ? taRightJustified : taLeftJustified);
  command->SetTransparent(true);
  command->Font()->SetName("Arial");
  command->Font()->SetSize(size);
  if (bold) command->Font()->SetStyle({fsBold});
  command->SetPage(&page);
  return command;
}

// The height of 1000 is the box, the weight the line's thickness in points. PlainPainterToPdf
// draws the rule 500 below the top, the middle of this box, so the two have to change together.
void AddRule(TppPage& page, Integer top) {
  auto* line = new TppDrawLine(nullptr);
  line->SetLeft(10000);
  line->SetTop(top);
  line->SetWidth(180000);
  line->SetHeight(1000);
  line->SetWeight(0.75f);
  line->SetPage(&page);
}

// Zeros go in front up to the width, and a longer number stays whole: 7 at width 2 gives "07",
// 1234 gives "1234". The comparison comes first because the subtraction is unsigned and would wrap
// round for a longer number.
std::string Padded(long value, int width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < static_cast<size_t>(width) ? width - digits.size() : 0, '0') + digits;
}

// Everything on the page follows from its number, so each build gives the same pages and the runs
// can be compared. The setup is shared by all pages and has to outlive them.
std::unique_ptr<TppPage> JournalPage(int no, TppPrinterSetup* setup) {
  auto page = std::make_unique<TppPage>(nullptr);
  page->SetPrinterSetup(setup);
  page->PageDef()->SetmmWidth(kPaperWidth);
  page->PageDef()->SetmmHeight(kPaperHeight);
  page->SetAbsolutePageNo(no);
  page->SetAbsolutePageCount(kPages);
  page->SetPageNo(no);
  page->SetPageCount(kPages);
  page->SetDocumentName("Journal");
  page->SetFinal(true);
  page->SetFirstPage(no == 1);
  page->SetLastPage(no == kPages);
  AddText(*page, 10000, 8000, 120000, "HARBOUR STREET TRADERS LTD", false, true, 10);
  AddText(*page, 150000, 8000, 40000, "Date : 31/03/2006", true, true);
  for (const Column& c : kColumns) AddText(*page, c.left, 20000, c.width, c.head, c.right, true);
  AddRule(*page, 25000);
  for (int row = 0; row < kRows; ++row) {
    const long line = long{no} * kRows + row;
    const Integer top = kRowsTop + row * kRowHeight;
    const long cents = line * 7919 % 10000000;
    const std::string amount = std::to_string(cents / 100) + "." + Padded(cents % 100, 2);
    AddText(*page, kColumns[0].left, top, kColumns[0].width, "CC" + Padded(line % 997, 6), false);
    AddText(*page, kColumns[1].left, top, kColumns[1].width, "GL" + Padded(line % 389, 4), false);
    AddText(*page, kColumns[2].left, top, kColumns[2].width, "DESC " + Padded(line % 389, 4) + " SALARIES", false);
    // Odd lines are debits and even ones credits. One amount cell stays empty, which leaves five
    // texts a row with the D or C mark.
    const Column& side = line % 2 ? kColumns[3] : kColumns[4];
    AddText(*page, side.left, top, side.width, amount, true);
    AddText(*page, 192000, top, 5000, line % 2 ? "D" : "C", false);
  }
  AddRule(*page, kRowsTop + kRows * kRowHeight + 1000);
  AddText(*page, 10000, 262000, 100000, "General ledger journal", false, true);
  AddText(*page, 150000, 262000, 40000, "Page " + std::to_string(no) + " of " + std::to_string(kPages), true);
  return page;
}

// The pages, built once; both runs draw these.
const std::vector<std::unique_ptr<TppPage>>& Pages() {
  // Declared before the pages, which point to it: statics go in reverse order, so the pages are
  // destroyed first.
  static TppPrinterSetup setup(nullptr);
  static const std::vector<std::unique_ptr<TppPage>> pages = [] {
    setup.SetPrinterName(kQueue);
    setup.SetDocumentName("Journal");
    std::vector<std::unique_ptr<TppPage>> made;
    for (int no = 1; no <= kPages; ++no) made.push_back(JournalPage(no, &setup));
    return made;
  }();
  return pages;
}

// Hands the pages to the publisher as a report engine does.
class TPageFeeder : public TObject {
  KOVAR_CLASS(TPageFeeder, TObject)
 public:
  explicit TPageFeeder(TppPublisher* publisher) : publisher_(publisher) {
    publisher->OnPageRequest = TppPageRequestEvent(this, &TPageFeeder::PageRequested);
  }
  // Receives the finished pages by pointer, while Pages() keeps them for the next iteration. The
  // check before each page ends the loop once the publisher has what was asked for.
  void PageRequested(TObject*, TppPageRequest*) {
    for (const auto& page : Pages()) {
      if (publisher_->RequestSatisfied()) break;
      publisher_->ReceivePage(page.get());
    }
  }

 private:
  TppPublisher* publisher_;
};

// CPU seconds per iteration of the plain drawing, left here for PrinterDeviceToQueue. It stays 0
// until that run has finished, and then the ratio is left out.
double& PlainCost() {
  static double cost = 0;
  return cost;
}

// The file the queue writes what it prints to, from its device URI.
std::string QueueOutput() {
  const auto info = GetPrinterQueueInfo(kQueue);
  const std::string prefix = "file://";
  return info && info->Port.rfind(prefix, 0) == 0 ? info->Port.substr(prefix.size()) : std::string();
}

// Waits until the queue has written the whole document: a PDF ends with its end-of-file mark.
bool WaitForPdf(const std::string& file) {
  // Up to 6000 looks 20 ms apart, two minutes of sleeping, which costs hardly any CPU time.
  for (int waited = 0; waited < 120000; waited += 20) {
    // Opened anew each time, since the file may not exist yet or may still grow; opening at the
    // end makes tellg the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 16) {
      // The mark takes 5 of these 16 bytes, which leaves room for line ends after it.
      std::string tail(16, '\0');
      in.seekg(size - 16);
      in.read(tail.data(), 16);
      if (tail.find("%%EOF") != std::string::npos) return true;
    }
    usleep(20000);
  }
  return false;
}

void PrinterDeviceToQueue(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  // Builds the pages before the clock starts, so their making is not charged to the printing.
  Pages();
  const std::string output = QueueOutput();
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    TppPublisher publisher(nullptr);
    TPageFeeder feeder(&publisher);
    TppPrinterDevice device(nullptr);
    device.Printer()->SetPrinterSetup(Pages().front()->PrinterSetup());
    device.SetPublisher(&publisher);
    std::error_code ignored;
    // The last iteration's file already ends with the mark, and WaitForPdf would take it for the
    // new one. A file that is not there is no error here.
    std::filesystem::remove(output, ignored);
    publisher.StartJob();
    publisher.ProcessPageRequests();
    publisher.EndJob();
    // The job is only handed over by now; the queue writes the file in its own time, and the next
    // iteration must not remove it halfway.
    if (!WaitForPdf(output)) {
      state.SkipWithError("the queue wrote no whole PDF");
      return;
    }
  }
  const double cost = (ProcessCpuSeconds() - start) / static_cast<double>(state.iterations());
  if (PlainCost() > 0) state.counters["x_plain"] = cost / PlainCost();
  std::error_code ignored;
  const auto size = std::filesystem::file_size(output, ignored);
  if (!ignored) state.counters["pdf_kB"] = static_cast<double>(size) / 1024;
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}

// mm thousandths to pixels at the writer's resolution, from the printable area's corner.
int ToPixels(Integer mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25400.0)); }

void PlainPainterToPdf(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  Pages();
  // A writable array, because mkdtemp puts the real name in place of the X's.
  char folder[] = "/tmp/print-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const QString file = QString::fromUtf8(folder) + "/plain.pdf";
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
    const int dpi = writer.resolution();
    QPainter painter(&writer);
    QFont body("Arial"), bold("Arial");
    body.setPointSize(8);
    bold.setPointSize(8);
    bold.setBold(true);
    QFont title(bold);
    title.setPointSize(10);
    bool first = true;
    for (const auto& page : Pages()) {
      // The writer starts with a page open, so a new one is begun only between pages; otherwise
      // the PDF would open with a blank page.
      if (!first) writer.newPage();
      first = false;
      for (int i = 0; i < page->DrawCommandCount(); ++i) {
        TppDrawCommand* command = page->GetDrawCommand(i);
        // The painter's origin is the corner of the printable area, so the margin comes off first.
        // At 600 dpi a left of 10000 gives 3650 * 600 / 25400 = 86.2, pixel 86.
        const int left = ToPixels(command->Left() - kMargin, dpi), top = ToPixels(command->Top() - kMargin, dpi);
        const int right = ToPixels(command->Left() + command->Width() - kMargin, dpi);
        if (auto* text = dynamic_cast<TppDrawText*>(command)) {
          const QFont& font = text->Font()->Size() == 10 ? title : text->Font()->Style().Contains(fsBold) ? bold : body;
          if (painter.font() != font) painter.setFont(font);
          const QFontMetrics metrics = painter.fontMetrics();
          const QString value = QString::fromUtf8(text->Text().c_str());
          // Right-aligned text starts its own measured width before the right edge. For the debit
          // column that edge is 156000, pixel 3535.
          const int x = text->TextAlignment() == taRightJustified ? right - metrics.horizontalAdvance(value) : left;
          // drawText takes the baseline, so the ascent is added to bring the top of the text to
          // the command's top.
          painter.drawText(x, top + metrics.ascent(), value);
        } else {
          const int y = top + ToPixels(500, dpi);
          // 0.75 points at 600 dpi are 6.25 pixels, rounded to 6.
          painter.setPen(QPen(Qt::black, std::lround(0.75 * dpi / 72.0)));
          painter.drawLine(left, y, right, y);
          painter.setPen(Qt::black);
        }
      }
    }
    // Ending the painter completes the PDF, so that work is inside the measured time.
    painter.end();
  }
  PlainCost() = (ProcessCpuSeconds() - start) / static_cast<double>(state.iterations());
  // The size has to be read before the folder is removed below.
  state.counters["pdf_kB"] = static_cast<double>(QFile(file).size()) / 1024;
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}

}  // namespace

// The plain drawing first, so the device's run can show its ratio.
BENCHMARK(PlainPainterToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(PrinterDeviceToQueue)->Unit(benchmark::kMillisecond);
