// LoadLibrary and friends over dlopen, with the name variants a Windows-style name needs.
#include "platform/runtime/DynLibs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace {

// Turns a requested library name into several spellings, opens the first one the dynamic loader
// accepts, and looks up symbols through the handle that comes back. Loading, lookup and unloading
// each leave their outcome in this per-thread text, cleared on success. It must therefore be read
// on the thread that made the call, before that thread's next one.
thread_local String lastError;

String ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return String();
  // readlink adds no terminating zero, so the length delimits the path.
  const String path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == String::npos ? String() : path.substr(0, slash + 1);
}

bool EndsWith(const String& s, const String& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "plugins/foo" gives itself, "plugins/foo.so" and "plugins/libfoo.so"; "libz.so.1" already has
// both parts and gives just itself.
std::vector<String> NameVariants(const String& name) {
  std::vector<String> variants{name};
  const bool hasSuffix = EndsWith(name, ".so") || name.find(".so.") != String::npos;
  const String withSuffix = hasSuffix ? name : name + ".so";
  if (withSuffix != name) variants.push_back(withSuffix);
  const size_t slash = withSuffix.rfind('/');
  const String folder = slash == String::npos ? String() : withSuffix.substr(0, slash + 1);
  const String base = slash == String::npos ? withSuffix : withSuffix.substr(slash + 1);
  if (base.compare(0, 3, "lib") != 0) variants.push_back(folder + "lib" + base);
  return variants;
}

}  // namespace

HMODULE LoadLibrary(const String& name) {
  if (name.empty()) {
    lastError = "No library name given";
    return nullptr;
  }
  const String programFolder = ProgramFolder();
  const bool hasFolder = name.find('/') != String::npos;
  String firstError;
  for (const String& variant : NameVariants(name)) {
    std::vector<String> candidates{variant};
    // A name with a folder is not looked up beside the program.
    if (!hasFolder && !programFolder.empty()) candidates.push_back(programFolder + variant);
    for (const String& candidate : candidates) {
      if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        lastError.clear();
        return handle;
      }
      // The first failure concerns the name as the caller wrote it; later ones would report
      // spellings the caller never used.
      if (firstError.empty()) {
        const char* error = dlerror();
        firstError = error != nullptr ? error : "cannot load " + candidate;
      }
    }
  }
  lastError = firstError;
  return nullptr;
}

void* GetProcAddress(HMODULE module, const String& procName) {
  if (module == nullptr) {
    lastError = "No library loaded";
    return nullptr;
  }
  // Drops any older error, so that the text read below belongs to this lookup.
  dlerror();
  void* address = dlsym(module, procName.c_str());
  if (address == nullptr) {
    const char* error = dlerror();
    // dlsym can find a symbol whose address is null, and then dlerror has nothing to report.
    lastError = error != nullptr ? error : procName + ": symbol has no address";
    return nullptr;
  }
  lastError.clear();
  return address;
}

bool FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    lastError = "No library loaded";
    return false;
  }
  if (dlclose(module) != 0) {
    const char* error = dlerror();
    lastError = error != nullptr ? error : "cannot unload the library";
    return false;
  }
  lastError.clear();
  return true;
}

String GetLastLibraryError() { return lastError; }
