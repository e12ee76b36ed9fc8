/*
 * Reads print queues from the CUPS server into TPrinterQueueInfo records and keeps the latest
 * record of each queue for reuse. A read lists the destinations, finds the queue by name, copies
 * its options and then asks for its details, from which papers, bins, resolutions and job features
 * are filled in. The plain calls take this path every time and refresh the kept record; the Kept
 * calls take it only when no record is held. The kept map is shared by all threads under one
 * mutex, which is not held while the server is being asked.
 */
#include "platform/gui/PrinterQueues.h"

#include <cups/cups.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gui/PrinterPapers.h"
#include "platform/runtime/Strings.h"

namespace {

// Atomic because reads run outside the lock of the kept records, so several threads may count at
// once.
std::atomic<long> gServerRequests{0};

// All destinations of the server, freed on scope exit.
class TDestList {
 public:
  // CUPS allocates the array and the destructor frees it, so pointers from At and Find die with
  // this object. Copying is deleted because two owners would free the same array twice.
  TDestList() {
    ++gServerRequests;
    count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_);
  }
  ~TDestList() { cupsFreeDests(count_, dests_); }
  TDestList(const TDestList&) = delete;
  TDestList& operator=(const TDestList&) = delete;

  int Count() const { return count_; }
  cups_dest_t* At(int i) const { return &dests_[i]; }
  // An entry with an instance is a saved set of options for a queue that is also listed plainly,
  // so only plain entries are matched.
  cups_dest_t* Find(const String& name) const {
    for (int i = 0; i < count_; ++i)
      if (!dests_[i].instance && SameText(dests_[i].name, name)) return &dests_[i];
    return nullptr;
  }

 private:
  int count_ = 0;
  cups_dest_t* dests_ = nullptr;
};

struct QueueDestInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

String QueueOption(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value ? value : "";
}

// CUPS gives sizes in hundredths of a millimetre. Halves round away from zero: 18415 becomes
// 1841.5 and then 1842, the width the paper table has for Executive.
Integer HundredthsToTenths(int hundredths) { return static_cast<Integer>(std::lround(hundredths / 10.0)); }

// A null attribute, which CUPS returns for an option the printer does not report, gives an empty
// list, so callers can pass lookups straight in.
std::vector<String> Keywords(ipp_attribute_t* attr) {
  std::vector<String> values;
  if (!attr) return values;
  for (int i = 0; i < ippGetCount(attr); ++i)
    if (const char* value = ippGetString(attr, i, nullptr)) values.push_back(value);
  return values;
}

bool Contains(const std::vector<String>& values, const char* value) {
  for (const String& v : values)
    if (v == value) return true;
  return false;
}

TPrinterPaper PaperOfMedia(cups_dest_t* dest, cups_dinfo_t* info, const String& media) {
  TPrinterPaper paper;
  paper.Media = media;
  paper.Code = PaperCodeOfMedia(media);
  const pwg_media_t* pwg = pwgMediaForPWG(media.c_str());
  // A keyword whose size cannot be worked out leaves width and height at zero, and ReadPapers then
  // drops the paper.
  if (pwg) {
    paper.Width = HundredthsToTenths(pwg->width);
    paper.Height = HundredthsToTenths(pwg->length);
  }
  if (const TPaperKind* kind = PaperKindOfMedia(media))
    paper.Name = kind->Name;
  else if (pwg && pwg->ppd)
    paper.Name = pwg->ppd;
  else
    paper.Name = media;
  // These margins stay zero when CUPS finds no matching media for this printer.
  cups_size_t size;
  if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    paper.MarginLeft = HundredthsToTenths(size.left);
    paper.MarginTop = HundredthsToTenths(size.top);
    paper.MarginRight = HundredthsToTenths(size.right);
    paper.MarginBottom = HundredthsToTenths(size.bottom);
  }
  return paper;
}

void ReadPapers(cups_dest_t* dest, cups_dinfo_t* info, TPrinterQueueInfo& queue) {
  for (const String& media : Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA))) {
    // The custom_min_ and custom_max_ keywords are limits, not papers: they mark the printer as
    // taking custom sizes and must not reach the paper list.
    if (media.rfind("custom_min_", 0) == 0 || media.rfind("custom_max_", 0) == 0) {
      queue.CustomSizes = true;
      if (const pwg_media_t* pwg = pwgMediaForPWG(media.c_str())) {
        // "custom_" fills positions 0 to 6, so "mi" at 7 and 8 means the minimum and otherwise,
        // given the prefix test above, it is the maximum.
        TSize& limit = media[7] == 'm' && media[8] == 'i' ? queue.CustomMin : queue.CustomMax;
        limit = {HundredthsToTenths(pwg->width), HundredthsToTenths(pwg->length)};
      }
      continue;
    }
    TPrinterPaper paper = PaperOfMedia(dest, info, media);
    // The first paper with a code wins, which keeps PaperOfCode unambiguous; a later keyword with
    // the same code is left out.
    if (paper.Width <= 0 || paper.Height <= 0 || queue.PaperOfCode(paper.Code)) continue;
    queue.Papers.push_back(paper);
  }
  // Appended after the loop so that it comes last, and without the size check above, since its own
  // width and height are zero.
  if (queue.CustomSizes) {
    TPrinterPaper custom;
    custom.Name = "Custom";
    custom.Code = DMPAPER_USER;
    queue.Papers.push_back(custom);
  }
  if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA))
    if (const char* value = ippGetString(def, 0, nullptr)) queue.DefaultMedia = value;
}

void ReadBins(cups_dest_t* dest, cups_dinfo_t* info, TPrinterQueueInfo& queue) {
  for (const String& source : Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE))) {
    TPrinterBin bin;
    bin.Source = source;
    bin.Code = BinCodeOfSource(source);
    // Two keywords of one printer may share a table code ("top" and "tray-1"): the later
    // one gets a code above 1000 by its place, so that codes stay unique per printer.
    if (queue.BinOfCode(bin.Code)) bin.Code = static_cast<Word>(1000 + queue.Bins.size());
    const char* localized = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, source.c_str());
    // A localized text equal to the keyword is no translation, so the name then comes from the bin
    // table or the tidied keyword.
    bin.Name = localized && source != localized ? String(localized) : BinNameOfSource(source);
    queue.Bins.push_back(bin);
  }
  if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE))
    if (const char* value = ippGetString(def, 0, nullptr)) queue.DefaultSource = value;
}

void ReadResolutions(cups_dest_t* dest, cups_dinfo_t* info, TPrinterQueueInfo& queue) {
  auto toDpi = [](ipp_attribute_t* attr, int i) {
    ipp_res_t units;
    int y = 0;
    int x = ippGetResolution(attr, i, &y, &units);
    // Per-centimetre values are turned into dots per inch: 118 x 2.54 = 299.72, rounded to 300.
    if (units == IPP_RES_PER_CM) {
      x = static_cast<int>(std::lround(x * 2.54));
      y = static_cast<int>(std::lround(y * 2.54));
    }
    return TPoint{x, y};
  };
  if (ipp_attribute_t* attr = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution"))
    for (int i = 0; i < ippGetCount(attr); ++i)
      if (ippGetValueTag(attr) == IPP_TAG_RESOLUTION) queue.Resolutions.push_back(toDpi(attr, i));
  if (ipp_attribute_t* def = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution"))
    if (ippGetValueTag(def) == IPP_TAG_RESOLUTION) queue.DefaultResolution = toDpi(def, 0);
  // Runs after the default has been read, so a printer that lists no resolutions offers its
  // default, or the record's initial 600 x 600 when it reports none.
  if (queue.Resolutions.empty()) queue.Resolutions.push_back(queue.DefaultResolution);
}

void ReadJobFeatures(cups_dest_t* dest, cups_dinfo_t* info, TPrinterQueueInfo& queue) {
  if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_COPIES)) {
    int upper = 1;
    // ippGetRange returns the lower bound and stores the upper one, so a range of 1 to 99 gives
    // 99. Anything below 1 is raised to 1.
    if (ippGetValueTag(copies) == IPP_TAG_RANGE)
      ippGetRange(copies, 0, &upper);
    else if (ippGetValueTag(copies) == IPP_TAG_INTEGER)
      upper = ippGetInteger(copies, 0);
    queue.MaxCopies = upper < 1 ? 1 : upper;
  }
  queue.Collate = Contains(Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "multiple-document-handling")),
                           "separate-documents-collated-copies");
  for (const String& sides : Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES)))
    if (sides != CUPS_SIDES_ONE_SIDED) queue.Duplex = true;
  queue.Color = Contains(Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_PRINT_COLOR_MODE)),
                         CUPS_PRINT_COLOR_MODE_COLOR);
}

// Fills the record in two stages. Name, driver, port and state come from options delivered with
// the destination list; the rest needs a second request for the queue's details. Strings are
// copied, so the record outlives dest.
std::unique_ptr<TPrinterQueueInfo> ReadQueue(cups_dest_t* dest) {
  auto queue = std::make_unique<TPrinterQueueInfo>();
  queue->Name = dest->name;
  queue->IsDefault = dest->is_default != 0;
  queue->Driver = QueueOption(dest, "printer-make-and-model");
  queue->Port = QueueOption(dest, "device-uri");
  queue->Description = QueueOption(dest, "printer-info");
  queue->Location = QueueOption(dest, "printer-location");
  // A missing option reads as empty and therefore counts as accepting jobs.
  queue->AcceptingJobs = QueueOption(dest, "printer-is-accepting-jobs") != "false";
  // 5 is the IPP printer-state value for stopped.
  queue->Stopped = QueueOption(dest, "printer-state") == "5";
  ++gServerRequests;
  std::unique_ptr<cups_dinfo_t, QueueDestInfoFree> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest));
  // Without details the queue still counts as existing: the caller gets a record with empty
  // Papers, Bins and Resolutions and default capabilities, so it must not assume those lists have
  // entries.
  if (!info) return queue;
  ReadPapers(dest, info.get(), *queue);
  ReadBins(dest, info.get(), *queue);
  ReadResolutions(dest, info.get(), *queue);
  ReadJobFeatures(dest, info.get(), *queue);
  return queue;
}

}  // namespace

// The pointer refers into Papers and is valid only while the record lives and that vector is not
// changed; PaperOfName and BinOfCode follow the same rule for their lists.
const TPrinterPaper* TPrinterQueueInfo::PaperOfCode(Word code) const {
  for (const TPrinterPaper& paper : Papers)
    if (paper.Code == code) return &paper;
  return nullptr;
}

const TPrinterPaper* TPrinterQueueInfo::PaperOfName(const String& name) const {
  for (const TPrinterPaper& paper : Papers)
    if (SameText(paper.Name, name)) return &paper;
  return nullptr;
}

const TPrinterBin* TPrinterQueueInfo::BinOfCode(Word code) const {
  for (const TPrinterBin& bin : Bins)
    if (bin.Code == code) return &bin;
  return nullptr;
}

std::vector<String> EnumPrinterNames() {
  TDestList dests;
  std::vector<String> names;
  for (int i = 0; i < dests.Count(); ++i)
    if (!dests.At(i)->instance) names.push_back(dests.At(i)->name);
  return names;
}

String DefaultPrinterName() {
  TDestList dests;
  // A default set on an instance is passed over, and the result is then empty.
  for (int i = 0; i < dests.Count(); ++i)
    if (dests.At(i)->is_default && !dests.At(i)->instance) return dests.At(i)->name;
  return "";
}

namespace {

// The kept records by upper-cased queue name, of the server they came from: another server
// has other printers, so none is kept across a change of server.
struct TKeptQueues {
  std::mutex lock;
  String server;
  std::map<String, std::shared_ptr<const TPrinterQueueInfo>> queues;

  // Under the lock: the records, emptied when the server is another now.
  std::map<String, std::shared_ptr<const TPrinterQueueInfo>>& Current() {
    const char* now = cupsServer();
    if (server != (now ? now : "")) {
      queues.clear();
      server = now ? now : "";
    }
    return queues;
  }
};

// A function-local static is built once on first use, even when several threads arrive together.
TKeptQueues& Kept() {
  static TKeptQueues kept;
  return kept;
}

// A fresh answer replaces the kept one; a queue found gone is no longer kept.
void Keep(const String& name, std::shared_ptr<const TPrinterQueueInfo> queue) {
  TKeptQueues& kept = Kept();
  std::lock_guard guard(kept.lock);
  // Upper-casing the key makes "Office" and "OFFICE" one record, in line with the caseless match
  // in TDestList::Find.
  if (queue) kept.Current()[UpperCase(name)] = std::move(queue);
  else kept.Current().erase(UpperCase(name));
}

std::unique_ptr<TPrinterQueueInfo> ReadPrinterQueueInfo(const String& name) {
  if (name.empty()) return nullptr;
  // The list must stay alive until ReadQueue returns, because dest points into it.
  TDestList dests;
  cups_dest_t* dest = dests.Find(name);
  return dest ? ReadQueue(dest) : nullptr;
}

}  // namespace

std::unique_ptr<TPrinterQueueInfo> GetPrinterQueueInfo(const String& name) {
  auto queue = ReadPrinterQueueInfo(name);
  // A copy is kept, so the caller may change its own record without touching the one other threads
  // share. A failed read passes null and removes the old record.
  if (!name.empty()) Keep(name, queue ? std::make_shared<const TPrinterQueueInfo>(*queue) : nullptr);
  return queue;
}

std::shared_ptr<const TPrinterQueueInfo> KeptPrinterQueueInfo(const String& name) {
  if (name.empty()) return nullptr;
  {
    TKeptQueues& kept = Kept();
    std::lock_guard guard(kept.lock);
    auto& queues = kept.Current();
    if (auto found = queues.find(UpperCase(name)); found != queues.end()) return found->second;
  }
  std::shared_ptr<const TPrinterQueueInfo> queue = ReadPrinterQueueInfo(name);
  Keep(name, queue);
  return queue;
}

std::shared_ptr<const TPrinterQueueInfo> RequireKeptPrinterQueueInfo(const String& name) {
  auto queue = KeptPrinterQueueInfo(name);
  if (!queue) throw EPrinter("Printer \"" + name + "\" is not installed or cannot be reached.");
  return queue;
}

void ForgetPrinterQueues() {
  TKeptQueues& kept = Kept();
  std::lock_guard guard(kept.lock);
  // Only the map lets go of its records; a caller still holding a shared pointer keeps a valid
  // one.
  kept.queues.clear();
}

// Reading one existing queue adds two, one for the list and one for its details; a name that is
// not found adds one, and an empty name none.
long PrintServerRequests() { return gServerRequests.load(); }

std::unique_ptr<TPrinterQueueInfo> RequirePrinterQueueInfo(const String& name) {
  auto queue = GetPrinterQueueInfo(name);
  if (!queue) throw EPrinter("Printer \"" + name + "\" is not installed or cannot be reached.");
  return queue;
}
