/*
 * Holds a script program's source as lines, compiles it to a tree of statements and declarations,
 * and runs that tree. CompileSource resets the old result, tokenizes the text, reads the header
 * and then the body; each parsing step takes tokens from one shared index and checks them against
 * a set of expected kinds. Syntax errors are collected as children of the program, and parsing
 * stops at the first one found. Parameters, constants, variables and errors are filed in lists of
 * their own, apart from the statements. Changing the source throws the compiled result away, so a
 * program must be compiled again before Execute can run the new text.
 */
#include "report/script/Program.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/ControlStatements.h"
#include "report/script/Expression.h"
#include "report/script/IdentifierTables.h"
#include "report/script/ObjectValues.h"
#include "report/script/ScriptMadeObjects.h"
#include "report/script/SystemFunction.h"
#include "report/script/TypedValues.h"

namespace {

const char* const kLineBreak = "\r\n";

// Message numbers of the error codes 0 to 13.
constexpr int kErrorMessages[] = {994, 995, 996, 991, 992, 993, 997, 998, 999, 1901, 1902, 1903, 1904, 1905};

String Quoted(const String& text) { return "'" + text + "'"; }

// The message of code -1: the kinds' names in kind order (kinds without a name left out),
// the last two in the two-name form, any before them joined by ", " into its first name.
String ExpectedMessage(const TraTokenSet& expected, TraToken* token) {
  // With the names A, B and C the first placeholder gets "A, B" and the second gets C. If no
  // expected kind has a name, the message is just the closing part about the token found.
  std::vector<String> names;
  for (int kind = 0; kind < raTokenTypeCount; ++kind) {
    if (!expected.Contains(static_cast<TraTokenType>(kind))) continue;
    const String name = TokenKindName(static_cast<TraTokenType>(kind));
    if (!name.empty()) names.push_back(name);
  }
  String message;
  if (names.size() == 1) {
    message = Format(ppConvertPlaceholders(ppLoadStr(938)), names[0]);
  } else if (names.size() >= 2) {
    String first;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) first += (i ? ", " : "") + names[i];
    message = Format(ppConvertPlaceholders(ppLoadStr(937)), first, names.back());
  }
  return message + Format(ppConvertPlaceholders(ppLoadStr(908)), token ? token->GetText() : String());
}

String CodeMessage(Integer code, TraToken* token) {
  const String text = ppLoadStr(kErrorMessages[code]);
  // Without a token, or when the text holds no "<" that could open a placeholder, the text is
  // returned as loaded and Format is not called.
  if (!token || text.find('<') == String::npos) return text;
  return Format(ppConvertPlaceholders(text), Quoted(token->GetText()));
}

// Joins the lines from from up to, but not including, to. With trailing each line ends in a break,
// giving "a\r\nb\r\n" for a and b; without it breaks stand between lines only, giving "a\r\nb".
String JoinLines(const std::vector<String>& lines, std::size_t from, std::size_t to, bool trailing) {
  String text;
  for (std::size_t i = from; i < to; ++i) {
    text += lines[i];
    if (trailing || i + 1 < to) text += kLineBreak;
  }
  return text;
}

template <class T>
void FreeAll(std::vector<T*>& list) {
  // The list is emptied by the swap before anything is detached, so a RemoveChild call made while
  // an item leaves its parent cannot disturb this loop. Items go in reverse order of their
  // creation.
  std::vector<T*> items;
  items.swap(list);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    (*it)->SetParent(nullptr);
    delete *it;
  }
}

// The comparison ignores case, as names in the script language do. The first match wins, and a
// name that is not there gives null.
TraVariableValue* FindByName(const std::vector<TraVariableValue*>& list, const String& name) {
  for (TraVariableValue* v : list)
    if (SameText(v->VarName(), name)) return v;
  return nullptr;
}

}  // namespace

// ---- TraSyntaxError -------------------------------------------------------------------------

String TraSyntaxError::GetDescription() const {
  // The program's name comes from the parent, so an error that has no program as its parent is
  // described with an empty name.
  auto* program = dynamic_cast<TraProgram*>(Parent());
  const String name = program ? program->ProgramName() : String();
  return Format(ppConvertPlaceholders(ppLoadStr(933)), name, IntToStr(LineNo)) + ": " + Msg;
}

// ---- construction and published properties --------------------------------------------------

// Programs reach lists, string lists, fonts and the like through the class library's
// descriptions; naming their registration here keeps it linked into every program.
TraProgram::TraProgram() = default;

TraProgram::~TraProgram() {
  // The module is told first, while the program is still whole, so that it does not keep a program
  // whose parts are already going.
  TraProgram::SetCodeModule(nullptr);
  // Statements first, while the declarations they refer to are still there; the bin last.
  FreeStatements();
  FreeAll(errors_);
  FreeAll(variables_);
  FreeAll(constants_);
  FreeAll(params_);
  SetResultValue(nullptr);
  bin_.reset();
  // What the program's scripts made and never freed goes with it.
  raFreeScriptObjectsOf(this);
}

void TraProgram::Publish(TPublisher<TraProgram>& p) {
  p.Property("IsFunctionType", &TraProgram::IsFunctionType, &TraProgram::SetIsFunctionType).Default(false);
  p.Property("Hidden", &TraProgram::Hidden, &TraProgram::SetHidden).Default(false);
  p.Property("Locked", &TraProgram::Locked, &TraProgram::SetLocked).Default(false);
  p.Property("ProgramName", &TraProgram::ProgramName, &TraProgram::SetProgramName);
  p.Property("ProgramType", &TraProgram::ProgramType, &TraProgram::SetProgramType).Default(ttUnknown);
  p.Property("Source", &TraProgram::GetSource, &TraProgram::SetSource);
  p.Property("SourceModified", &TraProgram::SourceModified, &TraProgram::SetSourceModified).Default(false);
}

TraThrowAwayBin* TraProgram::GetThrowAwayBin() {
  // Made on first use, so a program that needs no temporaries has no bin; Reset and Execute
  // therefore test bin_ before clearing it.
  if (!bin_) bin_ = std::make_unique<TraThrowAwayBin>();
  return bin_.get();
}

// ---- children filed by role -----------------------------------------------------------------

void TraProgram::AddChild(TraRelative* aChild) {
  // Anything not of its role's class is an ordinary child, so that it is still owned.
  auto* variable = dynamic_cast<TraVariableValue*>(aChild);
  auto* error = dynamic_cast<TraSyntaxError*>(aChild);
  // The role has to be set before the child gets its parent, because it picks the list here. A
  // null child gets role -1 and goes on to the base class.
  const Integer role = aChild ? aChild->ChildType() : -1;
  if (variable && role == 13) params_.push_back(variable);
  else if (variable && role == 14) constants_.push_back(variable);
  else if (variable && role == 15) variables_.push_back(variable);
  else if (error && role == raSyntaxErrorChild) errors_.push_back(error);
  else TraStatement::AddChild(aChild);
}

// The index returned is the place within the list where the child was found, so equal numbers can
// come from different lists. A child in none of the four lists is left to the statement base
// class.
int TraProgram::RemoveChild(TraRelative* aChild) {
  for (auto* list : {&params_, &constants_, &variables_}) {
    const auto it = std::find(list->begin(), list->end(), aChild);
    if (it == list->end()) continue;
    const int index = static_cast<int>(it - list->begin());
    list->erase(it);
    return index;
  }
  const auto it = std::find(errors_.begin(), errors_.end(), aChild);
  if (it != errors_.end()) {
    const int index = static_cast<int>(it - errors_.begin());
    errors_.erase(it);
    return index;
  }
  return TraStatement::RemoveChild(aChild);
}

// ---- source and body ------------------------------------------------------------------------

String TraProgram::GetSource() const { return JoinLines(lines_, 0, lines_.size(), true); }

void TraProgram::StoreLines(const String& text) {
  lines_.clear();
  std::size_t start = 0;
  // CRLF ends one line, and a lone CR or LF ends one too. "a\r\n\r\nb" gives a, an empty line and
  // b; a break at the very end adds no extra empty line, so joining with trailing breaks and
  // splitting again returns the same lines.
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == String::npos) end = text.size();
    lines_.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

void TraProgram::SetSource(const String& text) {
  // Setting the same text again changes nothing and keeps the compiled state. GetSource ends each
  // line with CRLF, so a text without the final break counts as different.
  if (text == GetSource()) return;
  StoreLines(text);
  // During a compile the text is just stored. A handler of OnBeforeCompile can thus replace the
  // source, which is read after that event, without the tree being freed under the running
  // compile.
  if (compiling_) return;
  bool notify = false;
  // Without a handler notify stays false and no message goes out; a handler has to ask for it. The
  // new lines are already stored when it is called.
  OnSourceChange.CallIfAssigned(this, notify);
  if (notify) SendNotify(raopSourceChange);
  sourceModified_ = true;
  bodyLinesKnown_ = false;
  compiled_ = false;
  FreeAll(constants_);
  FreeAll(variables_);
  FreeAll(errors_);
  FreeStatements();
  // A changed global declaration makes the module compile everything again.
  if (!loading_ && codeModule_ && codeModule_->IsGlobalDeclaration(this)) codeModule_->SetUpToDate(false);
}

void TraProgram::SetProgramType(TraTokenType value) {
  programType_ = value;
  if (!codeModule_ || loading_) return;
  // Leaving the module and joining it again makes it run RemoveProgram and AddProgram for the new
  // type. The type is stored first, so both calls already see it. While loading, or without a
  // module, storing it is enough.
  TraCodeModule* module = codeModule_;
  SetCodeModule(nullptr);
  SetCodeModule(module);
}

void TraProgram::SetCodeModule(TraCodeModule* aModule) {
  if (codeModule_ == aModule) return;
  if (TraCodeModule* old = codeModule_) {
    // codeModule_ is cleared before the old module is told, so if RemoveProgram calls back with
    // null, the first test returns at once. The same holds below, where it is set before
    // AddProgram.
    codeModule_ = nullptr;
    if (communicator_) communicator_->RemoveNotify(old);
    old->RemoveProgram(this);
  }
  codeModule_ = aModule;
  if (!aModule) return;
  if (!communicator_) communicator_ = std::make_unique<TraProgramCommunicator>(this);
  communicator_->AddNotify(aModule);
  aModule->AddProgram(this);
}

String TraProgram::GetSignature() const { return lines_.empty() ? String() : lines_.front(); }

void TraProgram::SetBodyLines(int start, int end) {
  bodyStart_ = start;
  bodyEnd_ = end;
  bodyLinesKnown_ = true;
}

void TraProgram::ScanSource() {
  if (bodyLinesKnown_) return;
  int start = 0;
  int end = static_cast<int>(lines_.size()) - 1;
  // A local parser is used, so looking for the body does not replace the tokens that parser_ holds
  // for a compile in progress.
  TraParser parser;
  parser.Tokenize(GetSource());
  bool begun = false;
  for (int i = 0; i < parser.GetTokenCount(); ++i) {
    const TraToken* token = parser.GetToken(i);
    if (token->TokenType() == ttBegin && !begun) {
      start = token->LineNo();  // the line after it, as a 0-based index
      begun = true;
    }
    // Each end token overwrites the one before, so the last one in the source wins and the ends of
    // inner blocks do not cut the body short.
    if (token->TokenType() == ttEnd) end = token->LineNo() - 2;
  }
  // Without lines this makes both indexes -1, which GetBody turns into an empty text.
  start = std::min(start, static_cast<int>(lines_.size()) - 1);
  SetBodyLines(start, std::max(end, start));
}

int TraProgram::GetBodyStartLine() {
  ScanSource();
  return bodyStart_;
}

int TraProgram::GetBodyEndLine() {
  ScanSource();
  return bodyEnd_;
}

String TraProgram::GetBody() {
  ScanSource();
  if (bodyEnd_ < bodyStart_ || bodyStart_ < 0) return String();
  // bodyEnd_ is inclusive and JoinLines wants the index after the last line, hence the 1; the
  // limit keeps it within the lines.
  const std::size_t to = std::min<std::size_t>(static_cast<std::size_t>(bodyEnd_) + 1, lines_.size());
  return JoinLines(lines_, static_cast<std::size_t>(bodyStart_), to, false);
}

void TraProgram::SetBodyText(const String& text) {
  ScanSource();
  const std::size_t start = static_cast<std::size_t>(std::max(bodyStart_, 0));
  const std::size_t after = std::min(static_cast<std::size_t>(std::max(bodyEnd_ + 1, 0)), lines_.size());
  String source = JoinLines(lines_, 0, std::min(start, lines_.size()), true) + text + kLineBreak;
  if (after < lines_.size()) source += JoinLines(lines_, after, lines_.size(), false);
  SetSource(source);
}

String TraProgram::GetTextAfterHeader() const { return JoinLines(lines_, std::min<std::size_t>(1, lines_.size()), lines_.size(), true); }

void TraProgram::BuildDefaultSource() {
  if (programType_ == ttFunction)
    SetSource("function " + programName_ + ": Variant;\r\nbegin\r\n\r\n  Result := \r\n\r\nend;");
  else
    SetSource("procedure " + programName_ + ";\r\nbegin\r\n\r\nend;");
}

// ---- declaration programs -------------------------------------------------------------------

String TraDeclarationProgram::GetSignature() const { return "procedure " + ProgramName() + ";\r\n"; }

void TraDeclarationProgram::ScanSource() {
  if (BodyLinesKnown()) return;
  const auto& lines = SourceLines();
  int end = static_cast<int>(lines.size()) - 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("begin") != String::npos) {
      end = static_cast<int>(i) - 1;
      break;
    }
  }
  // An empty body (end before start) when "begin" follows the header directly.
  SetBodyLines(1, end);
}

TraConstProgram::TraConstProgram() { SetChildType(InitialChildType()); }

void TraConstProgram::BuildDefaultSource() {
  TraProgram::BuildDefaultSource();
  // In the default source "begin" follows the header directly, so the body is the empty range 1 to
  // 0. Replacing it inserts the section between header and "begin" and removes nothing.
  SetBodyText("const\r\n   ");
}

TraVarProgram::TraVarProgram() { SetChildType(InitialChildType()); }

void TraVarProgram::BuildDefaultSource() {
  TraProgram::BuildDefaultSource();
  SetBodyText("var\r\n   ");
}

// ---- compiling ------------------------------------------------------------------------------

void TraProgram::FreeStatements() {
  // The child is taken out of the list before it is freed, which is also what brings the loop to
  // its end. Going from the last one back leaves the indexes of the others unchanged.
  while (ChildCount() > 0) {
    TraRelative* child = GetChild(ChildCount() - 1);
    RemoveChild(child);
    FreeOwned(child);
  }
}

// Brings the program back to its state before a compile; the source lines and the program's name
// stay. keepErrors is for a failed compile, where the partial tree goes but the errors must remain
// readable.
void TraProgram::Reset(bool keepErrors) {
  FreeStatements();
  FreeAll(variables_);
  FreeAll(constants_);
  FreeAll(params_);
  SetResultValue(nullptr);
  if (!keepErrors) FreeAll(errors_);
  if (bin_) bin_->Clear();
  compiled_ = false;
  programType_ = ttUnknown;
  tokenIndex_ = 0;
  statementNesting_ = 0;
}

void TraProgram::CompileSource(bool onlyIfNeeded) {
  // A call made while a compile is running returns at once. With onlyIfNeeded a failed or
  // cancelled compile is tried again on the next call, because compiled_ is still false then.
  if (compiling_ || (onlyIfNeeded && compiled_ && !sourceModified_)) return;
  compiling_ = true;
  // Cleared before the events and the parsing, so a change flagged during the compile is not lost
  // at its end.
  sourceModified_ = false;
  Reset(false);
  firstRequest_ = true;

  bool cancel = false;
  OnBeforeCompile.CallIfAssigned(this, cancel);
  if (cancel) {
    compiling_ = false;
    return;
  }
  parser_.SetDropComments(true);
  parser_.SetStripQuotes(true);
  parser_.Tokenize(GetSource());
  // One unreadable number or string stops the compile before parsing, but all of them are
  // reported, so the user sees every lexical error at once.
  if (parser_.GetErrorCount() > 0) {
    for (int i = 0; i < parser_.GetErrorCount(); ++i)
      AddSyntaxError(parser_.GetErrorToken(i), TraTokenSet(), raecParserError);
  } else {
    CompileHeader();
    if (!HasSyntaxErrors()) Compile(this, nullptr);
  }
  if (compiled_) isFunctionType_ = programType_ == ttFunction;
  else Reset(true);
  OnAfterCompile.CallIfAssigned(this);
  compiling_ = false;
  // An error held back during the compile is raised after the after-compile event and with
  // compiling_ already false, so the program can be compiled again. The exchange empties the text
  // first, so it is raised once.
  if (!raiseAfterCompile_.empty()) throw ECodeError(std::exchange(raiseAfterCompile_, String()));
}

// Reads the kind and the name and leaves the next token to Compile. The previous token is passed
// as null, so a source that ends here gets the unexpected-end error alone.
void TraProgram::CompileHeader() {
  TraToken* token = NextToken();
  if (CheckToken(token, nullptr, raecMissingProgramKind, {ttFunction, ttProcedure}) || !token) return;
  programType_ = token->TokenType();
  token = NextToken();
  if (CheckToken(token, nullptr, raecMissingProgramName, {ttIdentifier}) || !token) return;
  programName_ = token->GetText();
}

TraToken* TraProgram::NextToken() {
  if (tokenIndex_ >= parser_.GetTokenCount()) return nullptr;
  return parser_.GetToken(tokenIndex_++);
}

// Gives one token back, so that the caller's next NextToken returns it again. Sections and
// statement lists use this for the keyword that ends them.
void TraProgram::PreviousToken() {
  if (tokenIndex_ > 0) --tokenIndex_;
}

// The token handed out last. After a NextToken that returned null it is the final token of the
// source, and so gives an error at the end of the text a place to point at.
TraToken* TraProgram::LastToken() const {
  return tokenIndex_ > 0 && tokenIndex_ <= parser_.GetTokenCount() ? parser_.GetToken(tokenIndex_ - 1) : nullptr;
}

// Returns true when the program has any error at all, not just one from this token, so callers can
// stop on the result. A missing token is reported twice when there is a previous one: as the unmet
// expectation and as the unexpected end.
bool TraProgram::CheckToken(TraToken* aToken, TraToken* aPrevious, Integer aCode, const TraTokenSet& aExpected) {
  const bool first = firstRequest_;
  firstRequest_ = false;
  if (aToken) {
    if (!aExpected.Contains(aToken->TokenType())) AddSyntaxError(aToken, aExpected, aCode);
  } else if (!(parser_.GetTokenCount() == 0 && first)) {
    if (aPrevious) AddSyntaxError(aPrevious, aExpected, aCode);
    AddSyntaxError(aPrevious, aExpected, raecUnexpectedEnd);
  }
  return HasSyntaxErrors();
}

namespace {

TraSyntaxError* SyntaxErrorAt(TraToken* aToken, Integer aCode, const String& aMessage) {
  auto* error = new TraSyntaxError();
  error->ErrorCode = aCode;
  error->Msg = aMessage;
  // Without a token the text and position keep their initial values.
  if (aToken) {
    error->TokenText = aToken->GetText();
    error->LineNo = aToken->LineNo();
    error->CharPos = aToken->CharPos();
  }
  return error;
}

}  // namespace

void TraProgram::AddSyntaxError(TraToken* aToken, const TraTokenSet& aExpected, Integer aCode) {
  const String message = aCode == raecExpected ? ExpectedMessage(aExpected, aToken) : CodeMessage(aCode, aToken);
  SyntaxErrorAt(aToken, aCode, message)->SetParent(this);
}

// Returns an error without a parent: the caller owns it until it is given one. IsNewIdentifier
// takes such an error from its event and attaches it.
TraSyntaxError* TraProgram::NewSyntaxError(TraToken* aToken, Integer aCode) {
  return SyntaxErrorAt(aToken, aCode, CodeMessage(aCode, aToken));
}

// The body: parameters and result type, the const and var sections, begin, the
// statements, end and the final semicolon.
void TraProgram::Compile(TraProgram* aProgram, TraToken* aToken) {
  (void)aProgram;
  (void)aToken;
  // expected is the state of the parse: each token taken sets what may follow, and CheckToken
  // rejects the rest before the switch. A function must have a result type, so a semicolon
  // directly after its name is an error; a procedure may have one there.
  TraTokenSet expected = programType_ == ttFunction ? TraTokenSet{ttLParen, ttColon} : TraTokenSet{ttLParen, ttSemiColon};
  bool ended = false;
  for (;;) {
    TraToken* token = NextToken();
    if (CheckToken(token, LastToken(), raecExpected, expected) || !token) return;
    switch (token->TokenType()) {
      case ttLParen:
      case ttColon:
        CompileParameters(token);
        // CompileParameters also consumes the semicolon that closes the header, so a section or
        // begin follows directly.
        expected = {ttBegin, ttConst, ttVar};
        break;
      case ttSemiColon:
        // The first semicolon closes a header without parameters, the one after end closes the
        // program. Only the latter marks the program compiled, and tokens after it are not read.
        if (ended) {
          compiled_ = true;
          return;
        }
        expected = {ttBegin, ttConst, ttVar};
        break;
      case ttConst:
        CompileConstants();
        expected = {ttBegin, ttVar};
        break;
      case ttVar:
        CompileVariables();
        expected = {ttBegin};
        break;
      case ttBegin:
        // The list stops in front of end and gives it back, so the next round of this loop reads
        // it.
        ParseStatementList(this, {ttEnd});
        expected = {ttEnd};
        break;
      case ttEnd:
        ended = true;
        expected = {ttSemiColon};
        break;
      default:
        break;
    }
    if (HasSyntaxErrors()) return;
  }
}

void TraProgram::AddDeclaration(TraValue* aValue, const String& aName, Integer aChildType, bool aReadOnly) {
  auto* variable = new TraVariableValue(aName, aValue);
  variable->SetIsReadOnly(aReadOnly);
  // The role must be in place before SetParent, since AddChild sorts by it: 13 is a parameter, 14
  // a constant and 15 a variable.
  variable->SetChildType(aChildType);
  variable->SetParent(this);
}

// Reads from the opening parenthesis or the colon up to the semicolon that ends the header. In
// "(a, b: Integer; var c: String): Variant;" the names a and b wait until their type comes, then c
// follows with its own, and the colon after the parenthesis puts Result in the waiting names, so
// that the last type becomes the result.
void TraProgram::CompileParameters(TraToken* aStart) {
  std::vector<String> names;
  bool isVar = false;
  bool complete = false;
  bool afterRParen = false;
  Integer code = raecExpected;
  TraTokenSet expected;
  if (aStart->TokenType() == ttColon) {
    names.push_back("Result");
    expected = {ttType};
    code = raecNotTypeIdentifier;
  } else {
    expected = {ttIdentifier, ttConst, ttVar};
  }
  for (;;) {
    TraToken* token = NextToken();
    if (CheckToken(token, LastToken(), code, expected) || !token) return;
    // The special code holds for the one token after a colon; resetting it here makes later
    // mismatches use the list of expected kinds again.
    code = raecExpected;
    switch (token->TokenType()) {
      case ttVar:
      case ttConst:
        isVar = token->TokenType() == ttVar;
        expected = {ttIdentifier};
        break;
      case ttIdentifier:
        names.push_back(token->GetText());
        expected = {ttColon, ttComma};
        break;
      case ttComma:
        expected = {ttIdentifier};
        break;
      case ttColon:
        if (afterRParen) names = {"Result"};
        expected = {ttType};
        code = raecNotTypeIdentifier;
        break;
      case ttType:
        for (const String& name : names) {
          // Each name gets a value object of its own, as each declaration owns its value; one
          // shared by a and b would tie them together.
          TraValue* value = CreateValueForToken(token);
          if (!value) {
            AddSyntaxError(token, TraTokenSet(), raecInvalidParameter);
            return;
          }
          if (name == "Result") {
            auto* result = new TraVariableValue("Result", value);
            SetResultValue(result);
            complete = true;
          } else {
            // A parameter without var is read-only, whether or not const stands before it.
            AddDeclaration(value, name, 13, !isVar);
          }
        }
        expected = complete ? TraTokenSet{ttSemiColon} : TraTokenSet{ttRParen, ttSemiColon};
        names.clear();
        break;
      case ttRParen:
        afterRParen = true;
        if (programType_ == ttFunction) {
          expected = {ttColon};
        } else {
          expected = {ttSemiColon};
          complete = true;
        }
        break;
      case ttSemiColon:
        // The semicolon ends the header once complete is set; before that it separates parameter
        // groups, and the var of the last group must not carry over to the next.
        if (complete) return;
        expected = {ttIdentifier, ttConst, ttVar};
        isVar = false;
        break;
      default:
        break;
    }
  }
}

void TraProgram::CompileConstants() {
  TraTokenSet expected{ttIdentifier};
  String name;
  bool afterEqual = false;
  bool negate = false;
  for (;;) {
    TraToken* token = NextToken();
    if (CheckToken(token, LastToken(), raecExpected, expected) || !token) return;
    switch (token->TokenType()) {
      case ttIdentifier:
        if (afterEqual) {
          // A name after "=" is resolved by LookupConstant alone; the program's own constants_ are
          // not searched here.
          TraValue* value = LookupConstant(token->GetText());
          if (!value) {
            AddSyntaxError(token, TraTokenSet(), raecUndeclared);
            return;
          }
          AddDeclaration(value, name, 14, true);
          afterEqual = false;
          expected = {ttSemiColon};
        } else {
          if (!IsNewIdentifier(token)) return;
          name = token->GetText();
          expected = {ttEqual};
        }
        break;
      case ttEqual:
        afterEqual = true;
        negate = false;
        expected = {ttIdentifier, ttNumber, ttString, ttMinus, ttPlus};
        break;
      case ttMinus:
      case ttPlus:
        negate = token->TokenType() == ttMinus;
        afterEqual = false;
        expected = {ttIdentifier, ttNumber};
        break;
      case ttNumber:
      case ttString: {
        // Number tokens carry no sign, so -5 arrives as a minus and the literal 5 and is turned
        // round by the unary operator.
        TraValue* value = CreateLiteralValue(token);
        if (negate && value) {
          // The negation is a temporary; the constant lives as long as the program, so it
          // takes the value out of the bin instead of leaving it to the next clear.
          value->SetThrowAwayBin(GetThrowAwayBin());
          TraValue* negated = value->Operate(nullptr, ttUnaryMinus);
          delete value;
          value = negated;
          if (value) value->LeaveThrowAwayBin();
        }
        if (!value) {
          AddSyntaxError(token, expected, raecExpected);
          return;
        }
        AddDeclaration(value, name, 14, true);
        afterEqual = false;
        negate = false;
        expected = {ttSemiColon};
        break;
      }
      case ttSemiColon:
        expected = {ttIdentifier, ttBegin, ttVar};
        break;
      case ttBegin:
      case ttVar:
        // The keyword belongs to Compile, which has to see it to start the next section.
        PreviousToken();
        return;
      default:
        break;
    }
  }
}

void TraProgram::CompileVariables() {
  TraTokenSet expected{ttIdentifier};
  std::vector<String> names;
  for (;;) {
    TraToken* token = NextToken();
    if (CheckToken(token, LastToken(), raecExpected, expected) || !token) return;
    switch (token->TokenType()) {
      case ttIdentifier:
        if (!IsNewIdentifier(token)) return;
        names.push_back(token->GetText());
        expected = {ttColon, ttComma};
        break;
      case ttComma:
        expected = {ttIdentifier};
        break;
      case ttColon:
        expected = {ttType};
        break;
      case ttType:
        // As with parameters, the names before the colon share the type but each gets a value of
        // its own. The list is emptied afterwards, so the next line starts fresh.
        for (const String& name : names) {
          TraValue* value = CreateValueForToken(token);
          if (!value) {
            AddSyntaxError(token, TraTokenSet(), raecInvalidParameter);
            return;
          }
          AddDeclaration(value, name, 15, false);
        }
        names.clear();
        expected = {ttSemiColon};
        break;
      case ttSemiColon:
        expected = {ttIdentifier, ttBegin};
        break;
      case ttBegin:
        PreviousToken();
        return;
      default:
        break;
    }
  }
}

// Checks a name before it is declared: first against the program's own declarations, then the
// system constants, then the event. On false an error has been added, so the caller just returns.
bool TraProgram::IsNewIdentifier(TraToken* aToken) {
  const String& name = aToken->GetText();
  if (FindByName(constants_, name) || FindByName(variables_, name) || FindByName(params_, name)) {
    AddSyntaxError(aToken, TraTokenSet(), raecRedeclared);
    return false;
  }
  // The constant is created merely to see whether the name exists; the unique_ptr frees it again.
  if (std::unique_ptr<TraValue> constant{LookupConstant(name)}) {
    AddSyntaxError(aToken, TraTokenSet(), raecSystemConstant);
    return false;
  }
  TraSyntaxError* error = nullptr;
  OnValidateIdentifier.CallIfAssigned(this, aToken, error);
  if (!error) return true;
  error->SetChildType(raSyntaxErrorChild);
  error->SetParent(this);
  return false;
}

TraValue* TraProgram::CreateLiteralValue(TraToken* aToken) {
  switch (aToken->DataType()) {
    case daInteger: return new TraIntegerValue(aToken->IntValue());
    case daExtended: return new TraExtendedValue(aToken->FloatValue());
    case daString: return new TraStringValue(aToken->GetText());
    default: return nullptr;
  }
}

TraValue* TraProgram::CreateValueForToken(TraToken* aToken) {
  // The type may have no value class; the casts below then give null as well, and the callers turn
  // the null result into an invalid-parameter error.
  TraValue* value = CreateValueForDataType(aToken->DataType());
  if (auto* classValue = dynamic_cast<TraClassValue*>(value)) {
    // A registered class is set by reference from the registry; for other types held in a class
    // value the type's name is kept instead. An enumeration likewise needs its name, because
    // daEnum alone does not tell which one it is.
    if (aToken->DataType() == daClass) classValue->SetClass(TraRTTIClassRegistry::GetClass(aToken->GetText()));
    else classValue->SetObjectName(aToken->GetText());
  }
  if (auto* enumValue = dynamic_cast<TraEnumValue*>(value); enumValue && aToken->DataType() == daEnum)
    enumValue->SetTypeName(aToken->GetText());
  return value;
}

// Parses statements into aParent until one of the terminators, which is given back for the caller
// to read. Compile passes end here, for the program's own block.
void TraProgram::ParseStatementList(TraRelative* aParent, const TraTokenSet& aTerminators) {
  // The ";" belongs to the starts as well: empty statements are allowed, also first and in a row.
  const TraTokenSet starts{ttSemiColon, ttIdentifier, ttType, ttLParen, ttCase, ttEnd, ttFor, ttIf, ttRepeat, ttWhile};
  TraTokenSet expected = starts + aTerminators;
  for (;;) {
    TraToken* token = NextToken();
    if (CheckToken(token, LastToken(), raecExpected, expected) || !token) return;
    if (token->TokenType() == ttSemiColon) {
      expected = starts + aTerminators;
      continue;
    }
    if (aTerminators.Contains(token->TokenType())) {
      PreviousToken();
      return;
    }
    ParseStatement(aParent, token);
    if (HasSyntaxErrors()) return;
    // After a statement a semicolon or a terminator must come, so "a := 1 b := 2" fails at b,
    // while the last statement before end needs no semicolon.
    expected = TraTokenSet{ttSemiColon} + aTerminators;
  }
}

void TraProgram::ParseStatement(TraRelative* aParent, TraToken* aToken) {
  switch (aToken->TokenType()) {
    case ttIdentifier:
    case ttType:
    case ttLParen: {
      auto* expression = new TraExpression();
      expression->SetAllowAssignment(true);
      expression->Terminators() = {ttSemiColon, ttEnd};
      // Compiled first and attached afterwards, so the parent does not hold a statement that is
      // still half read. After an error it is attached all the same and is freed with the tree by
      // Reset.
      expression->Compile(this, aToken);
      expression->SetParent(aParent);
      break;
    }
    case ttCase:
    case ttFor:
    case ttIf:
    case ttRepeat:
    case ttWhile: {
      // Deeper nesting would recurse past the stack when compiled, run or freed.
      if (statementNesting_ >= raMaxStatementNesting) {
        AddSyntaxError(aToken, TraTokenSet(), raecUnexpectedToken);
        break;
      }
      TraStatement* statement = nullptr;
      switch (aToken->TokenType()) {
        case ttCase: statement = new TraCaseStatement(); break;
        case ttFor: statement = new TraForLoop(); break;
        case ttIf: statement = new TraIfStatement(); break;
        case ttRepeat: statement = new TraRepeatLoop(); break;
        default: statement = new TraWhileLoop(); break;
      }
      // The counter is raised just while the statement compiles its inner ones, so it measures
      // depth and not number: many loops in a row stay at the same level.
      ++statementNesting_;
      statement->Compile(this, aToken);
      --statementNesting_;
      statement->SetParent(aParent);
      break;
    }
    case ttEnd:
      break;
    default:
      AddSyntaxError(aToken, TraTokenSet(), raecUnexpectedToken);
      break;
  }
}

// ---- names ----------------------------------------------------------------------------------

TraValue* TraProgram::FindVariable(const String& aName) {
  if (programType_ == ttFunction && SameText(aName, "Result") && ResultValue()) return ResultValue();
  if (TraVariableValue* v = FindByName(params_, aName)) return v;
  if (TraVariableValue* v = FindByName(variables_, aName)) return v;
  TraValue* found = nullptr;
  OnFindVariable.CallIfAssigned(aName, found);
  if (found) return found;
  // The report's objects come after the module's variables, then class names and the
  // type names that cast.
  TObject* object = nullptr;
  if (OnFindObject && OnFindObject(this, aName, object) && object) {
    auto* value = new TraClassValue(object->ClassType());
    value->SetObjectName(aName);
    value->HoldObject(object);
    return value;
  }
  if (TClass aClass = TraRTTIClassRegistry::GetClass(aName)) return new TraClassValue(aClass);
  TraDataType dataType = daUnknown;
  // Class types are left out here, since a class name has already had its chance in the registry
  // above.
  if (LookupTypeName(aName, dataType) && dataType != daClass) {
    auto* cast = new TraClassValue();
    cast->SetSimpleTypeCast(dataType);
    return cast;
  }
  return nullptr;
}

// Extends the search for variables by constants, functions and enumeration values, in this order.
// A variable hides a constant of the same name, and an enumeration value is found only when
// nothing else has the name.
TraValue* TraProgram::FindIdentifier(const String& aName) {
  if (TraValue* v = FindVariable(aName)) return v;
  if (TraVariableValue* v = FindByName(constants_, aName)) return v;
  TraValue* found = nullptr;
  OnFindConstant.CallIfAssigned(aName, found);
  if (found) return found;
  if (TraValue* constant = LookupConstant(aName)) return constant;
  if (TraValue* function = FindFunction(aName)) return function;
  String typeName;
  Integer ordinal = 0;
  if (ppLookupEnumValue(aName, typeName, ordinal)) {
    // Boolean is registered as an enumeration but has its own value class; ordinal 1 is true.
    if (SameText(typeName, "Boolean")) return new TraBooleanValue(ordinal == 1);
    return new TraEnumValue(typeName, static_cast<Byte>(ordinal));
  }
  return nullptr;
}

TraValue* TraProgram::FindFunction(const String& aName) {
  TraValue* found = nullptr;
  // Programs offered by the event come before the built-in functions, so one with the same name
  // replaces the built-in. FindProcedure works alike but asks the registry for any routine.
  OnFindProgram.CallIfAssigned(aName, found);
  if (!found) TraFunctionRegistry::CreateFunction(aName, found);
  return found;
}

TraValue* TraProgram::FindProcedure(const String& aName) {
  TraValue* found = nullptr;
  OnFindProgram.CallIfAssigned(aName, found);
  if (!found) TraFunctionRegistry::CreateRoutine(aName, found);
  return found;
}

// ---- running --------------------------------------------------------------------------------

TraValue* TraProgram::Execute() {
  ClearValues();
  {
    // Each statement's temporaries are freed when it ends, also those made with the values of
    // other programs.
    TraRunScope run;
    RunStatementList(this);
  }
  if (bin_) bin_->Clear();
  return ResultValue() ? ResultValue()->Execute() : nullptr;
}

void TraProgram::ClearValues() {
  TraStatement::ClearValues();
  // A calling script has already filled the parameters when the run starts, so clearing them would
  // lose its arguments.
  if (!calledFromScript_)
    for (TraVariableValue* v : params_) v->ClearValues();
  for (TraVariableValue* v : constants_) v->ClearValues();
  for (TraVariableValue* v : variables_) v->ClearValues();
}

void TraProgram::SetParamValue(int index, TraValue* aValue) {
  // An index out of range or a parameter without a value is ignored without an error.
  if (index < 0 || index >= GetParamCount() || !params_[static_cast<std::size_t>(index)]->Value()) return;
  params_[static_cast<std::size_t>(index)]->Value()->Assign(aValue);
}

TraValue* TraProgram::GetParamValue(int index) const {
  if (index < 0 || index >= GetParamCount()) return nullptr;
  return params_[static_cast<std::size_t>(index)]->Value();
}

// Another program's source has changed, and the compiled tree may refer to it, so the tree is
// dropped here and the program is flagged for a new compile. The program's own message is skipped,
// because SetSource does this work itself.
void TraProgram::Notify(TraCommunicator* aSource, Byte aOperation) {
  TraStatement::Notify(aSource, aOperation);
  if (aOperation != raopSourceChange || aSource == this || !dynamic_cast<TraProgram*>(aSource)) return;
  sourceModified_ = true;
  Reset(false);
}
