/*
 * Keeps the process-wide list of printers and answers what each one offers in papers, bins and
 * copies. ppGetPrinterList builds the list on first use, and Refresh fills it with the entries
 * "Default" and "Screen" followed by the system's queues. A printer's capabilities are read from
 * the driver when first asked for, normalized into parallel lists and then kept. Lookups take the
 * list's lock and hand out plain pointers, which stay valid over a refresh because replaced
 * entries are set aside, not destroyed.
 */
#include "report/foundation/PrinterList.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/PrinterCapabilities.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PaperTable.h"

namespace {

const char* const kCustom = "Custom";
const char* const kDefaultBin = "Default";
const char* const kDefaultBinCode = "7";

// Guards the making of the process-wide objects.
std::mutex& ProcessLock() {
  // A local static is built on the first call, so the lock is ready even for code that runs during
  // static initialization.
  static std::mutex lock;
  return lock;
}

std::atomic<void (*)()> gRefreshHook{nullptr};

void DeleteFrom(TStrings& list, int index) {
  // An index past the end is ignored, because the parallel lists may differ in length.
  if (index < list.Count()) list.Delete(index);
}

void TrimTo(TStrings& list, int count) {
  while (list.Count() > count) list.Delete(list.Count() - 1);
}

// A text without its trailing zero bytes, at most length characters.
String FixedText(const char* slot, Integer length) {
  // A name that fills its slot has no closing zero byte, so the search stops at length.
  return String(slot, strnlen(slot, static_cast<std::size_t>(length)));
}

}  // namespace

// ---- capabilities -----------------------------------------------------------------------

void TppPrinterCapabilities::NormalizePapers() {
  // Afterwards the four paper lists have the same length, equal indexes describe the same paper,
  // and the custom paper comes last. Surplus names are cut; with too few names there is no telling
  // which are missing, so all of them are made again from the codes.
  if (Papers.Count() < PaperNames.Count()) {
    TrimTo(PaperNames, Papers.Count());
  } else if (PaperNames.Count() < Papers.Count()) {
    PaperNames.Clear();
    for (int i = 0; i < Papers.Count(); ++i) {
      const Word code = static_cast<Word>(StrToIntDef(Papers[i], 0));
      String name = ppPaperNameFromCode(code);
      if (name == "Unknown") {
        if (i < PaperWidths.Count() && i < PaperHeights.Count())
          name = ppPaperSizeText(StrToIntDef(PaperWidths[i], 0), StrToIntDef(PaperHeights[i], 0));
        else
          name = "Unknown: " + Papers[i];
      }
      PaperNames.Add(name);
    }
  }

  int custom = Papers.IndexOf(IntToStr(ppCustomPaperCode));
  // The code is the surer sign of a custom paper; names are searched only when no entry has it.
  if (custom < 0) {
    for (int i = 0; i < PaperNames.Count() && custom < 0; ++i) {
      const String upper = UpperCase(PaperNames[i]);
      if (upper.find("CUSTOM") != String::npos || upper.find("USER") != String::npos) custom = i;
    }
  }
  if (custom >= 0 && custom < PaperNames.Count()) {
    PaperNames.SetStrings(custom, kCustom);
  } else {
    // Name and code are added together to keep their lists in step; the size follows in the loop
    // below.
    PaperNames.Add(kCustom);
    Papers.Add(IntToStr(ppCustomPaperCode));
    custom = PaperNames.Count() - 1;
  }

  // Sizes the driver did not give come from the table.
  for (int i = 0; i < Papers.Count(); ++i) {
    // If either measure is missing both are replaced, so that a width and height come from the
    // same source.
    if (i < PaperWidths.Count() && i < PaperHeights.Count()) continue;
    const TPoint size = ppPaperSizeFromCode(static_cast<Word>(StrToIntDef(Papers[i], 0)));
    if (i < PaperWidths.Count()) PaperWidths.SetStrings(i, IntToStr(size.X));
    else PaperWidths.Add(IntToStr(size.X));
    if (i < PaperHeights.Count()) PaperHeights.SetStrings(i, IntToStr(size.Y));
    else PaperHeights.Add(IntToStr(size.Y));
  }
  TrimTo(PaperWidths, Papers.Count());
  TrimTo(PaperHeights, Papers.Count());

  // Papers without a size are dropped, except the custom one. Going backwards keeps the indexes
  // still to be visited valid, and custom follows its entry: with custom at 4, deleting entry 2
  // moves it to 3.
  for (int i = Papers.Count() - 1; i >= 0; --i) {
    if (i == custom) continue;
    if (PaperWidths[i] != "0" && PaperHeights[i] != "0") continue;
    for (TStrings* list : {static_cast<TStrings*>(&PaperNames), static_cast<TStrings*>(&Papers),
                           static_cast<TStrings*>(&PaperWidths), static_cast<TStrings*>(&PaperHeights)})
      DeleteFrom(*list, i);
    if (i < custom) --custom;
  }

  const int last = Papers.Count() - 1;
  if (custom != last) {
    for (TStrings* list : {static_cast<TStrings*>(&PaperNames), static_cast<TStrings*>(&Papers),
                           static_cast<TStrings*>(&PaperWidths), static_cast<TStrings*>(&PaperHeights)})
      list->Move(custom, last);
  }
}

// Bins have no table to fill gaps from, so the longer list is cut to the shorter. A "Default" bin
// is put in front when no name matches it exactly, so neither list is ever empty afterwards.
void TppPrinterCapabilities::NormalizeBins() {
  if (Bins.Count() < BinNames.Count()) TrimTo(BinNames, Bins.Count());
  else if (BinNames.Count() < Bins.Count()) TrimTo(Bins, BinNames.Count());
  bool hasDefault = false;
  for (int i = 0; i < BinNames.Count() && !hasDefault; ++i) hasDefault = BinNames[i] == kDefaultBin;
  if (!hasDefault) {
    BinNames.Insert(0, kDefaultBin);
    Bins.Insert(0, kDefaultBinCode);
  }
}

// ---- printer info -----------------------------------------------------------------------

TppPrinterInfo::TppPrinterInfo(const String& aName, const String& aDriver, const String& aDevice,
                               const String& aPort, const String& aQueueName)
    : name_(aName), driver_(aDriver), device_(aDevice), port_(aPort), queueName_(aQueueName) {}

TppPrinterInfo::~TppPrinterInfo() = default;

// Asks twice, first without a buffer for the number of items and then for the items. A driver that
// fails or has nothing leaves the list as it was, and the normalizing steps deal with the gap.
void TppPrinterInfo::ReadCapabilityList(TppPrinterCapabilities& caps, Word index, TStrings& list, int part) {
  (void)caps;
  Integer count = 0;
  const String device = queueName_.empty() ? device_ : queueName_;
  try {
    count = DeviceCapabilities(device, port_, index, nullptr);
  } catch (const Exception&) {
    count = 0;  // a driver that fails answers nothing
  }
  if (count < 1) return;
  // Items lie one after another in slots of a fixed size that depends on the question asked.
  const std::size_t element = index == DC_PAPERNAMES ? PaperNameLength
                              : index == DC_BINNAMES ? BinNameLength
                              : index == DC_PAPERSIZE ? sizeof(TPoint)
                                                      : sizeof(Word);
  std::vector<char> buffer(static_cast<std::size_t>(count) * element + 1, 0);
  try {
    // The second answer may differ from the first; taking the smaller keeps the loop inside the
    // buffer, and a negative answer means no items.
    count = std::min<Integer>(count, DeviceCapabilities(device, port_, index, buffer.data()));
  } catch (const Exception&) {
    return;
  }
  for (Integer i = 0; i < count; ++i) {
    const char* item = buffer.data() + static_cast<std::size_t>(i) * element;
    switch (index) {
      case DC_PAPERNAMES:
      case DC_BINNAMES: list.Add(Utf8ToAnsi(FixedText(item, static_cast<Integer>(element)))); break;
      case DC_PAPERSIZE: {
        TPoint size;
        // Copied byte by byte because an item in a char buffer need not be aligned for its type.
        std::memcpy(&size, item, sizeof size);
        list.Add(IntToStr(part == 0 ? size.X : size.Y));
        break;
      }
      default: {
        Word code;
        std::memcpy(&code, item, sizeof code);
        list.Add(IntToStr(code));
      }
    }
  }
}

// The lock is held while the driver is asked, so two threads do not read the same printer at once.
TppPrinterCapabilities* TppPrinterInfo::GetCapabilities() {
  TCriticalSection& lock = lock_;
  lock.Enter();
  try {
    if (!capabilities_) {
      auto caps = std::make_unique<TppPrinterCapabilities>(name_);
      ReadCapabilityList(*caps, DC_PAPERNAMES, caps->PaperNames, 0);
      ReadCapabilityList(*caps, DC_PAPERS, caps->Papers, 0);
      // Paper sizes come as pairs, so the same question is asked twice: part 0 takes the widths,
      // part 1 the heights.
      ReadCapabilityList(*caps, DC_PAPERSIZE, caps->PaperWidths, 0);
      ReadCapabilityList(*caps, DC_PAPERSIZE, caps->PaperHeights, 1);
      ReadCapabilityList(*caps, DC_BINNAMES, caps->BinNames, 0);
      ReadCapabilityList(*caps, DC_BINS, caps->Bins, 0);
      Integer copies = 0;
      try {
        copies = DeviceCapabilities(queueName_.empty() ? device_ : queueName_, port_, DC_COPIES, nullptr);
      } catch (const Exception&) {
      }
      caps->MultipleCopies = copies > 2;
      caps->NormalizePapers();
      caps->NormalizeBins();
      // Stored only when complete; after an exception capabilities_ is still null and the next
      // call tries again.
      capabilities_ = std::move(caps);
    }
  } catch (...) {
    lock.Leave();
    throw;
  }
  lock.Leave();
  return capabilities_.get();
}

// Empty unless both device and port are known; otherwise, for example, "Office on LPT1:".
String TppPrinterInfo::GetDescription() {
  lock_.Enter();
  String text = !device_.empty() && !port_.empty() ? device_ + " on " + port_ : String();
  lock_.Leave();
  return text;
}

// The device name is "Screen" as well, which lets GetDefaultPrinterName find this entry through
// its device.
TppScreenPrinterInfo::TppScreenPrinterInfo() : TppPrinterInfo("Screen", String(), "Screen", String()) {}

TppPrinterCapabilities* TppScreenPrinterInfo::GetCapabilities() {
  // Built once from the paper table without asking a driver; other threads wait until it is done.
  // Here the custom paper stands first, not last as after NormalizePapers.
  std::call_once(built_, [this] {
    auto caps = std::make_unique<TppPrinterCapabilities>(Name());
    caps->BinNames.Add(kDefaultBin);
    caps->Bins.Add(kDefaultBinCode);
    for (Word code : {ppCustomPaperCode, Word(1), Word(5), Word(8), Word(9), Word(17), Word(39), Word(40),
                      Word(19), Word(20), Word(21), Word(22), Word(23)}) {
      const TPoint size = ppPaperSizeFromCode(code);
      caps->PaperNames.Add(ppPaperNameFromCode(code));
      caps->Papers.Add(IntToStr(code));
      caps->PaperWidths.Add(IntToStr(size.X));
      caps->PaperHeights.Add(IntToStr(size.Y));
    }
    capabilities_ = std::move(caps);
  });
  return capabilities_.get();
}

// ---- printer list -----------------------------------------------------------------------

TppPrinterList::TppPrinterList() { Refresh(); }

TppPrinterList::~TppPrinterList() = default;

int TppPrinterList::Count() {
  lock_.Enter();
  const int count = printers_.Count();
  lock_.Leave();
  return count;
}

void TppPrinterList::Refresh() {
  // The printers' details are asked again too.
  ForgetPrinterQueues();
  lock_.Enter();
  printers_.Clear();
  // Callers may still hold pointers to the old entries, so these move to retired_ and live as long
  // as the list.
  for (auto& info : infos_) retired_.push_back(std::move(info));
  infos_.clear();

  auto add = [this](std::unique_ptr<TppPrinterInfo> info) {
    // The plain pointer must be stored before the move, which leaves info empty.
    printers_.AddObject(info->Name(), info.get());
    infos_.push_back(std::move(info));
  };
  add(std::make_unique<TppPrinterInfo>("Default", String(), String(), String()));
  add(std::make_unique<TppScreenPrinterInfo>());
  std::vector<String> queues;
  try {
    queues = EnumPrinterNames();
  } catch (const Exception&) {
    queues.clear();  // no printing system: "Default" and "Screen" serve
  }
  for (const String& queue : queues) {
    const String name = Utf8ToAnsi(queue);
    // Name and device use the converted text, while the queue's name is kept unconverted for
    // asking the driver.
    add(std::make_unique<TppPrinterInfo>(name, String(), name, String(), queue));
  }
  lock_.Leave();
  // The shared printer goes after the list lock is released: a printer's lock comes first.
  if (void (*hook)() = gRefreshHook.load()) hook();
  // Comes last because the system's default can only be matched against the new entries.
  GetDefaultPrinterName();
}

// Takes no lock itself; callers must hold lock_ while they use it.
TppPrinterInfo* TppPrinterList::Find(const String& aName) const {
  const int index = printers_.IndexOf(aName);
  return index < 0 ? nullptr : static_cast<TppPrinterInfo*>(printers_.Objects(index));
}

// Gives the name of the first entry with this device, or an empty text when there is none.
String TppPrinterList::PrinterNameFromDevice(const String& aDevice) {
  lock_.Enter();
  String result;
  for (int i = 0; i < printers_.Count() && result.empty(); ++i) {
    auto* info = static_cast<TppPrinterInfo*>(printers_.Objects(i));
    if (info->DeviceName() == aDevice) result = info->Name();
  }
  lock_.Leave();
  return result;
}

// Asks the system again and stores the answer, while DefaultPrinterName only returns the stored
// one. The lock is not held during the system call.
String TppPrinterList::GetDefaultPrinterName() {
  String device;
  try {
    device = Utf8ToAnsi(::DefaultPrinterName());
  } catch (const Exception&) {
    device.clear();
  }
  // An empty device would match the "Default" entry, whose device is empty too, so "Screen" takes
  // its place first.
  if (device.empty()) device = "Screen";
  const String name = PrinterNameFromDevice(device);
  lock_.Enter();
  defaultPrinterName_ = name;
  lock_.Leave();
  return name;
}

String TppPrinterList::DefaultPrinterName() {
  lock_.Enter();
  const String name = defaultPrinterName_;
  lock_.Leave();
  return name;
}

// Tries the exact name, then the device part of a text such as "Office on LPT1:", which gives
// "Office", and last the default printer. An unknown name therefore yields the default printer;
// the result is null only when that is not in the list either.
TppPrinterInfo* TppPrinterList::GetPrinterInfo(const String& aName) {
  lock_.Enter();
  TppPrinterInfo* info = Find(aName == "Default" ? defaultPrinterName_ : aName);
  if (!info) {
    const std::size_t on = aName.find(" on");
    if (on != String::npos) {
      const String device = aName.substr(0, on);
      for (int i = 0; i < printers_.Count() && !info; ++i) {
        auto* candidate = static_cast<TppPrinterInfo*>(printers_.Objects(i));
        if (candidate->DeviceName() == device) info = candidate;
      }
    }
  }
  if (!info) info = Find(defaultPrinterName_);
  lock_.Leave();
  return info;
}

// ---- process-wide objects ---------------------------------------------------------------

namespace {

std::atomic<TppPrinterList*> gList{nullptr};
std::atomic<TppPrinterInfo*> gNoPrinter{nullptr};

struct ProcessObjects {
  std::unique_ptr<TppPrinterList> List;
  std::unique_ptr<TppPrinterInfo> NoPrinter;
};

// Owns both objects until the program ends; the atomic pointers above only refer to them.
ProcessObjects& Objects() {
  static ProcessObjects objects;
  return objects;
}

}  // namespace

TppPrinterList* ppGetPrinterList() {
  // Once the list exists, callers get it without taking the lock.
  if (TppPrinterList* list = gList.load()) return list;
  std::lock_guard guard(ProcessLock());
  ProcessObjects& objects = Objects();
  // Checked again under the lock, since another thread may have built the list in the meantime.
  // The constructor runs Refresh, and with it the hook, while this lock is held; a hook that
  // called ppGetPrinterList then would wait for itself.
  if (!objects.List) {
    objects.List = std::make_unique<TppPrinterList>();
    // Published only after construction, so the path without the lock never sees a half-built
    // list.
    gList.store(objects.List.get());
  }
  return objects.List.get();
}

// Made on first use in the same way as the list. The entry does not belong to the list, so no
// lookup there returns it.
TppPrinterInfo* ppGetNoPrinterInfo() {
  if (TppPrinterInfo* info = gNoPrinter.load()) return info;
  std::lock_guard guard(ProcessLock());
  ProcessObjects& objects = Objects();
  if (!objects.NoPrinter) {
    objects.NoPrinter = std::make_unique<TppPrinterInfo>("No Printer Installed", "None", "None", String());
    gNoPrinter.store(objects.NoPrinter.get());
  }
  return objects.NoPrinter.get();
}

// There is one hook at a time: a new one replaces the old, and null switches it off.
void ppSetPrinterListRefreshHook(void (*hook)()) { gRefreshHook.store(hook); }
