/*
 * Answers the tokenizer's and parser's questions about words: whether a text is a reserved word or
 * symbol, how a token kind is spelled, and which data type a type name stands for. Reserved words
 * come from a constant table that is copied into one sorted list on first use and searched by
 * halving; the reverse search from kind to text walks that list. Type names are tried against a
 * fixed table first, then against the registered enumerations and classes.
 */
#include "report/script/TokenKinds.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/Strings.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ScriptRtti.h"

namespace {

struct ReservedWord {
  String Text;
  TraTokenType Kind;
};

// The special symbols and the reserved words. "^" is listed although no character scan
// produces it.
const std::array<ReservedWord, 47> kReservedWords{{
    {"^", ttUpArrow},   {"*", ttStar},           {"(", ttLParen},       {")", ttRParen},   {"-", ttMinus},
    {"+", ttPlus},      {"=", ttEqual},          {"[", ttLBracket},     {"]", ttRBracket}, {":", ttColon},
    {";", ttSemiColon}, {"<", ttLt},             {">", ttGt},           {",", ttComma},    {".", ttPeriod},
    {"/", ttSlash},     {":=", ttColonEqual},    {"<=", ttLe},          {">=", ttGe},      {"<>", ttNe},
    {"..", ttDotDot},   {"and", ttAnd},          {"as", ttAs},          {"begin", ttBegin}, {"case", ttCase},
    {"const", ttConst}, {"div", ttDiv},          {"do", ttDo},          {"downto", ttDownTo}, {"else", ttElse},
    {"end", ttEnd},     {"for", ttFor},          {"function", ttFunction}, {"if", ttIf}, {"in", ttIn},
    {"is", ttIs},       {"mod", ttMod},          {"not", ttNot},        {"of", ttOf},      {"or", ttOr},
    {"procedure", ttProcedure}, {"repeat", ttRepeat}, {"then", ttThen}, {"to", ttTo},      {"until", ttUntil},
    {"var", ttVar},     {"while", ttWhile},
}};

// No reserved word or symbol is longer: a longer word is an identifier without looking.
constexpr std::size_t kLongestReservedWord = 9;

// The process-wide reserved-word list: sorted once when first used (a static's construction is
// thread-safe) and never changed after, so any thread reads it without a lock.
class ReservedWordList {
 public:
  ReservedWordList() : words_(kReservedWords.begin(), kReservedWords.end()) {
    // Lookup's binary search depends on this order, so both must compare by Text in the same way.
    // Symbols sort ahead of the words: "(" comes first and "and" follows "^".
    std::sort(words_.begin(), words_.end(),
              [](const ReservedWord& a, const ReservedWord& b) { return a.Text < b.Text; });
  }

  bool Lookup(std::string_view lowerWord, TraTokenType& kind) const {
    // Finds the first entry not below the word, which need not be equal: "beg" lands on "begin".
    // The comparison that follows turns such a near miss into ttUnknown.
    const auto it = std::lower_bound(words_.begin(), words_.end(), lowerWord,
                                     [](const ReservedWord& entry, std::string_view w) { return entry.Text < w; });
    const bool found = it != words_.end() && it->Text == lowerWord;
    kind = found ? it->Kind : ttUnknown;
    return found;
  }

  bool TextOf(TraTokenType kind, String& text) const {
    // The list is ordered by text, so a search by kind has to walk it. A kind occurs at most once
    // in the table, which makes the answer unique.
    const auto it = std::find_if(words_.begin(), words_.end(), [kind](const ReservedWord& e) { return e.Kind == kind; });
    const bool found = it != words_.end();
    text = found ? it->Text : String();
    return found;
  }

  int Count() const { return static_cast<int>(words_.size()); }

  String At(int index, TraTokenType& kind) const {
    // Uses the checked access: an index outside 0 to Count() - 1 throws std::out_of_range.
    const ReservedWord& entry = words_.at(static_cast<std::size_t>(index));
    kind = entry.Kind;
    return entry.Text;
  }

 private:
  std::vector<ReservedWord> words_;
};

ReservedWordList& ReservedWords() {
  static ReservedWordList list;
  return list;
}

struct TypeNameRow {
  const char* Name;
  TraDataType DataType;
};

// Lower-case names; the time type has no row with the T prefix.
constexpr std::array<TypeNameRow, 15> kTypeNames{{
    {"integer", daInteger},   {"string", daString},      {"char", daChar},          {"color", daInteger},
    {"single", daSingle},     {"double", daDouble},      {"extended", daExtended},  {"currency", daCurrency},
    {"datetime", daDateTime}, {"date", daDate},          {"time", daTime},          {"variant", daVariant},
    {"tcolor", daInteger},    {"tdatetime", daDateTime}, {"tdate", daDate},
}};

}  // namespace

bool LookupReservedWord(const String& word, TraTokenType& kind) {
  // This test also protects the fixed buffer below, which has room for nine characters. A longer
  // reserved word would need the constant raised.
  if (word.empty() || word.size() > kLongestReservedWord) {
    kind = ttUnknown;
    return false;
  }
  std::array<char, kLongestReservedWord> lower{};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // Folds A to Z by hand, independent of the locale and without allocating a string for the
    // words of a script. Other bytes pass unchanged.
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return ReservedWords().Lookup(std::string_view(lower.data(), word.size()), kind);
}

bool ReservedWordText(TraTokenType kind, String& text) { return ReservedWords().TextOf(kind, text); }

int ReservedWordCount() { return ReservedWords().Count(); }

String ReservedWordAt(int index, TraTokenType& kind) { return ReservedWords().At(index, kind); }

// The kinds named here have no spelling of their own; the remaining ones are looked up in the
// table, so ttBegin gives 'begin' with the apostrophes and ttUnknown gives an empty text.
String TokenKindName(TraTokenType kind) {
  switch (kind) {
    case ttIdentifier: return "identifier";
    case ttNumber: return "number";
    case ttString: return "string";
    case ttType: return "type";
    case ttUnary: return "unary operator";
    case ttOperator: return "operator";
    default: break;
  }
  String text;
  if (!ReservedWordText(kind, text)) return String();
  return "'" + text + "'";
}

bool LookupTypeName(const String& word, TraDataType& dataType) {
  const String lower = LowerCase(word);
  // The fixed names are tried first, so they win over a registered enumeration or class of the
  // same name. "Color" and "TColor" are plain integers here.
  for (const TypeNameRow& row : kTypeNames) {
    if (lower == row.Name) {
      dataType = row.DataType;
      return true;
    }
  }
  if (ppIsEnumTypeName(word)) {
    // Boolean is found through the enumeration registry as well, but has a data type of its own.
    dataType = SameText(word, "Boolean") ? daBoolean : daEnum;
    return true;
  }
  if (TraRTTIClassRegistry::GetClass(word)) {
    dataType = daClass;
    return true;
  }
  // An unknown name leaves dataType as the caller set it.
  return false;
}
