// Feeds arbitrary bytes to the component reader (binary form) and to the text-form parser.
// Any outcome but a clean exception or a successful read is a fault; leaks show under ASan.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Collection.h"
#include "platform/components/ComponentStreams.h"
#include "platform/components/tests/Fixtures.h"
#include "platform/components/ComponentsStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeComponentsLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    fixtures::RegisterFixtureClasses();
    return true;
  }();
  (void)registered;
  const String input(reinterpret_cast<const char*>(data), size);
  try {
    TStringStream stream(input);
    std::unique_ptr<TComponent> root(ReadComponentAnyForm(stream));
    // Whatever was read must write again.
    TMemoryStream out;
    WriteComponent(out, root.get());
  } catch (const Exception&) {
  }
  try {
    ObjectBinaryToText(input);
  } catch (const Exception&) {
  }
  return 0;
}
