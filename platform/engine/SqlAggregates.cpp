#include "platform/engine/SqlAggregates.h"

#include <vector>

#include "platform/engine/EngineError.h"
#include "platform/engine/SqlRewriter.h"
#include "platform/runtime/Strings.h"

namespace {

using K = SqlToken::Kind;

struct Aggregate {
  const char* name;
  int fewest;
  int most;
};

// SQLite's aggregate functions, which the engine's SQL runs on, with the arguments each takes
// as one; MAX and MIN with two or more are plain functions.
constexpr Aggregate kAggregates[] = {
    {"AVG", 1, 1}, {"COUNT", 0, 1},      {"GROUP_CONCAT", 1, 2}, {"MAX", 1, 1},
    {"MIN", 1, 1}, {"STRING_AGG", 2, 2}, {"SUM", 1, 1},          {"TOTAL", 1, 1},
};

bool IsSymbol(const SqlToken& t, const char* symbol) { return t.kind == K::Symbol && t.text == symbol; }

bool IsWord(const SqlToken& t, const char* word) { return t.kind == K::Word && SameText(t.text, word); }

// A name as the engine reads it: a quoted name without its quotes (the tokenizer gives a name in
// brackets in double quotes).
std::string NameOf(const SqlToken& t) {
  if (t.kind != K::Quoted) return t.text;
  std::string name;
  for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
    name += t.text[i];
    if (t.text[i] == t.text[0] && i + 2 < t.text.size() && t.text[i + 1] == t.text[0]) ++i;
  }
  return name;
}

// The index of the ")" that closes the "(" at open, or the end when none does.
std::size_t Closing(const std::vector<SqlToken>& tokens, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < tokens.size(); ++i) {
    if (IsSymbol(tokens[i], "(")) ++depth;
    else if (IsSymbol(tokens[i], ")") && --depth == 0) return i;
  }
  return tokens.size();
}

int ArgumentCount(const std::vector<SqlToken>& tokens, std::size_t open, std::size_t close) {
  if (close == open + 1) return 0;
  int count = 1;
  int depth = 0;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (IsSymbol(tokens[i], "(")) ++depth;
    else if (IsSymbol(tokens[i], ")")) --depth;
    else if (depth == 0 && IsSymbol(tokens[i], ",")) ++count;
  }
  return count;
}

bool TakesAsAggregate(const std::string& name, int arguments) {
  for (const Aggregate& a : kAggregates)
    if (SameText(name, a.name)) return arguments >= a.fewest && arguments <= a.most;
  return false;
}

// Whether a window (OVER) follows the call that closes at close, past a FILTER clause.
bool WindowFollows(const std::vector<SqlToken>& tokens, std::size_t close) {
  std::size_t next = close + 1;
  if (next < tokens.size() && IsWord(tokens[next], "FILTER") && next + 1 < tokens.size() &&
      IsSymbol(tokens[next + 1], "("))
    next = Closing(tokens, next + 1) + 1;
  return next < tokens.size() && IsWord(tokens[next], "OVER");
}

}  // namespace

bool SqlCallsAggregate(const std::string& expression) {
  std::vector<SqlToken> tokens;
  try {
    for (SqlToken& t : TokenizeSql(expression))
      if (t.kind != K::Space) tokens.push_back(std::move(t));
  } catch (const EngineError&) {
    return false;
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const SqlToken& t = tokens[i];
    if (IsSymbol(t, "(") && i + 1 < tokens.size() &&
        (IsWord(tokens[i + 1], "SELECT") || IsWord(tokens[i + 1], "WITH") || IsWord(tokens[i + 1], "VALUES"))) {
      i = Closing(tokens, i);
      continue;
    }
    if ((t.kind != K::Word && t.kind != K::Quoted) || i + 1 >= tokens.size() || !IsSymbol(tokens[i + 1], "("))
      continue;
    if (i > 0 && IsSymbol(tokens[i - 1], ".")) continue;  // a qualified name is no function
    const std::size_t close = Closing(tokens, i + 1);
    if (TakesAsAggregate(NameOf(t), ArgumentCount(tokens, i + 1, close)) && !WindowFollows(tokens, close))
      return true;
  }
  return false;
}
