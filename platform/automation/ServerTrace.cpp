/*
 * Keeps two pieces of global state for tests: the innermost living trace scope and a table of
 * armed failures. Trace lines go to that scope alone, and an outer scope receives lines again once
 * the inner one ends. An armed failure waits under its upper-cased member name until a matching
 * call takes it, and it is used once.
 */
#include "platform/automation/ServerTrace.h"

#include <map>

#include "platform/automation/ServerObject.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {
ServerTraceScope* gTrace = nullptr;
}

ServerTraceScope::ServerTraceScope() : outer_(gTrace) { gTrace = this; }
// Scopes must end in the reverse order of their construction, or the pointer would be set back to
// a scope that is already gone.
ServerTraceScope::~ServerTraceScope() { gTrace = outer_; }

bool ServerTracing() { return gTrace != nullptr; }
void ServerTrace(const String& line) {
  if (gTrace) gTrace->lines_.push_back(line);
}

// Joins the names of the set bits: DISPATCH_METHOD with DISPATCH_PROPERTYGET gives "method|get".
String TraceKind(Word kind) {
  String s;
  auto add = [&](Word bit, const char* name) {
    if (!(kind & bit)) return;
    if (!s.empty()) s += '|';
    s += name;
  };
  add(DISPATCH_METHOD, "method");
  add(DISPATCH_PROPERTYGET, "get");
  add(DISPATCH_PROPERTYPUT, "put");
  add(DISPATCH_PROPERTYPUTREF, "putref");
  return s.empty() ? "none" : s;
}

String TraceArg(const Variant& v) {
  const TVarType t = v.VarType();
  if (t == (varBoolean | varByRef)) return "ByRef Boolean " + IntToStr(static_cast<Integer>(*v.BoolRef()));
  if (t == (varVariant | varByRef)) return "ByRef " + TraceArg(*v.VariantRef());
  if (t == varError) return "Error 0x" + IntToHex(static_cast<Integer>(v.ErrorCode()), 8);
  if (t == varDispatch || t == varUnknown) {
    String s = VarTypeAsText(t);
    if (!v.AsUnknown()) return s + " nil";
    // Only a server object can tell its class name; another implementation of the interface is
    // traced as "foreign".
    auto* object = dynamic_cast<ServerObject*>(v.AsUnknown());
    return s + " " + (object ? object->Class().className : "foreign");
  }
  // Must come before the lines that use AsString, so an array shows only its type.
  if (v.IsArray()) return VarTypeAsText(t);
  if (t == varString || t == varOleStr) return VarTypeAsText(t) + " '" + v.AsString() + "'";
  if (t == varEmpty || t == varNull) return VarTypeAsText(t);
  return VarTypeAsText(t) + " " + v.AsString();
}

namespace {
struct Failure {
  HRESULT code;
  String description, helpFile;
  Cardinal helpContext;
};
std::map<String, Failure>& Failures() {
  static std::map<String, Failure> failures;
  return failures;
}
}  // namespace

void ServerTestFailNextCall(const String& member, HRESULT code, const String& description, const String& helpFile,
                            Cardinal helpContext) {
  // Arming the same member again replaces the earlier failure.
  Failures()[UpperCase(member)] = {code, description, helpFile, helpContext};
}
void ServerTestClearFailures() { Failures().clear(); }

bool TakeInjectedFailure(const char* className, const char* member, HRESULT& code, ErrorInfo& info) {
  auto& failures = Failures();
  // Every call passes here: the key is built only when a failure is armed.
  if (failures.empty()) return false;
  auto it = failures.find(UpperCase(String(className) + "." + member));
  if (it == failures.end()) return false;
  code = it->second.code;
  // The texts are copied out before the erase, which destroys the entry they live in.
  info = {kServerSource, it->second.description, it->second.helpFile, it->second.helpContext};
  failures.erase(it);
  return true;
}
