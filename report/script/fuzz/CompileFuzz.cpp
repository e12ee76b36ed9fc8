// Feeds arbitrary text to the compiler twice: as a whole program source, and as the body of a
// function with declared parameters and variables that also reaches the variables of a var
// section through the hooks, as a layout's handlers do. Compiling must never raise; what
// compiles is run (a statement budget keeps loops finite), compiled again and freed, and every
// value object made on the way is gone afterwards. Built-in routines are reached too: message
// boxes are answered at once and beeps only counted, so no run waits for a person. Leaks and
// undefined behaviour show under the sanitizers. Loading and saving files is switched off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gui/Application.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/script/Program.h"
#include "report/script/ScriptStartup.h"

namespace {

class TFuzzGlobals : public TObject {
  KOVAR_CLASS(TFuzzGlobals, TObject)
 public:
  TFuzzGlobals() = default;
  TraVarProgram* Section = nullptr;
  void FindVariable(const String& name, TraValue*& value) { value = Section->FindVariable(name); }
};

void RunAndRecompile(TraProgram& program) {
  if (!program.Compiled()) return;
  for (int run = 0; run < 2; ++run) {
    TraRunBudget::Set(20000);
    try {
      program.Execute();
    } catch (const Exception&) {
      // The run budget, a variant conversion, or the objects' own methods (a script may call
      // them): each reaches the running program as the class library's exception.
    }
  }
  TraRunBudget::Set(-1);
  if (TraRunScope::ActiveBin()) std::abort();
  program.CompileSource();
  if (!program.Compiled()) std::abort();  // the same text compiles the same way
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeScriptLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole run (never freed: the application object may go first at exit).
  static const TModalResponderScope* const responder =
      new TModalResponderScope([](TModalRequest&) {});  // every box: its default button
  (void)responder;
  // Scripts may make string lists and pictures and save them under fuzzed names: no file is
  // read or written.
  TraScriptFileAccess::SetBlocked(true);
  const String text(reinterpret_cast<const char*>(data), size);
  const Int64 liveBefore = TraValue::LiveCount();
  {
    TraProgram program;
    program.SetSource(text);
    program.CompileSource();
    RunAndRecompile(program);
  }
  {
    TraVarProgram section;
    section.SetSource("procedure Globals;\r\nvar\r\n  G: Integer; T: String; Flag: Boolean;\r\nbegin\r\nend;");
    section.CompileSource();
    if (!section.Compiled()) std::abort();
    TFuzzGlobals globals;
    globals.Section = &section;
    TraProgram function;
    function.OnFindVariable = TraFindValueEvent(&globals, &TFuzzGlobals::FindVariable);
    function.SetSource(
        "function F(n: Integer; var s: String): Variant;\r\n"
        "const K = 3; M = -2;\r\n"
        "var i, j, k: Integer; a, b: Boolean; c: Char; d: Double; v: Variant; t: String;\r\n"
        "begin\r\n" +
        text + "\r\nend;");
    function.CompileSource();
    RunAndRecompile(function);
  }
  if (TraValue::LiveCount() != liveBefore) std::abort();
  return 0;
}
