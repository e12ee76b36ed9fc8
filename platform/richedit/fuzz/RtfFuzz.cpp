// Feeds arbitrary bytes to the RTF reader, writes what was read and reads that again, and
// pages the result. Any crash, hang or leak is a fault; the cases found are kept as tests.
#include <QtCore/QByteArray>
#include <QtGui/QTextDocument>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gui/Application.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/runtime/RuntimeStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureQtApplication();
    return true;
  }();
  (void)started;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  QTextDocument doc;
  if (!LoadRtf(input, doc)) return 0;
  const std::string written = WriteRtf(doc);
  QTextDocument again;
  LoadRtf(written, again);
  if (again.toRawText() != doc.toRawText()) __builtin_trap();  // a round trip loses nothing
  if (size < 2048) TRichPaginator(doc).PageStarts(1440, 1440);
  return 0;
}
