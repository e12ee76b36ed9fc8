// The search written as SQL: one condition line per value criterion and one or two per range,
// inserted into the query's own SQL as (or ANDed to) its WHERE clause; the query then runs
// again. Values are written as SQL literals: texts in single quotes with their apostrophes
// doubled, numbers only when they read as numbers, so a typed value can never end the literal.
#include <algorithm>

#include "controls/composite/FilterDialog.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Params.h"
#include "platform/dbtables/Query.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Values compared as they are, never through the Upper function.
bool IsSqlCaseFreeType(TFieldType Type) { return IsConditionNumberType(Type) || IsConditionDateType(Type); }
bool IsSqlLikeAlwaysType(TFieldType Type) { return Type == ftBlob || Type == ftMemo || Type == ftOraBlob; }

}  // namespace

String SqlNumberLiteral(TFieldType Type, const String& Text) {
  String trimmed = Text;
  TrimWhiteSpace(trimmed);
  Int64 whole = 0;
  if (IsConditionIntegerType(Type) || Type == ftBoolean) {
    if (TryStrToInt64(trimmed, whole)) return std::to_string(whole);
    if (Type == ftBoolean && EqualIgnoreCase(trimmed, "true")) return "1";
    if (Type == ftBoolean && EqualIgnoreCase(trimmed, "false")) return "0";
  } else {
    Extended number = 0;
    if (TryStrToFloat(trimmed, number, FormatSettings())) return FloatToCText(number, 18);
  }
  throw EConvertError("'" + Text + "' is not a valid " + FieldTypeName(Type));
}

namespace {

// The connector line before the criterion's lines, by how many criteria came before it.
String SqlConnector(const TwwFieldInfo& Criterion, int Before) {
  if (Criterion.MatchType != fdMatchRange && Criterion.NonMatching) return Before > 0 ? "  and not" : "  not";
  return Before > 0 ? " and" : "";
}

}  // namespace

String SQLFieldReference(const TwwDBFieldInfo& Info) {
  const bool quoteName = Info.SQLFieldName.find_first_of(" -") != String::npos;
  const String name = quoteName ? "\"" + Info.SQLFieldName + "\"" : Info.SQLFieldName;
  if (Info.TableName.empty()) return name;
  if (Info.TableName.find('.') != String::npos) return "\"" + Info.TableName + "\"." + name;
  return Info.TableName + "." + name;
}

namespace {

// Builds the lines of one criterion for the dialog; raises EConvertError for a value of the
// wrong kind.
class SqlCriterionWriter {
 public:
  SqlCriterionWriter(TwwFilterDialog& Dialog, const TwwFieldInfo& Criterion, const TwwDBFieldInfo& Field)
      : dialog_(Dialog), criterion_(Criterion), field_(Field), reference_(SQLFieldReference(Field)) {}

  std::vector<String> Lines() { return criterion_.MatchType == fdMatchRange ? RangeLines() : ValueLines(); }

 private:
  std::vector<String> ValueLines() {
    const TFieldType type = field_.DataType;
    const String opText = dialog_.DetectValueOperator(criterion_.FilterValue);
    String value = criterion_.FilterValue;
    String reference = reference_;
    if (!criterion_.CaseSensitive && !IsSqlCaseFreeType(type)) {
      reference = dialog_.GetSQLUpperFunction() + "(" + reference + ")";
      value = AnsiUpperCase(value);
    }
    const String line =
        JoinValueItemConditions(value, opText, [&](const String& item) { return ItemCondition(reference, item); });
    if (line.empty()) return {};
    return {line};
  }

  String ItemCondition(const String& reference, String item) {
    const TFieldType type = field_.DataType;
    if (EqualIgnoreCase(item, dialog_.FieldOperators()->NullChar())) return reference + " is NULL";
    // Wildcards belong to texts; a number or a date with one would be no value at all.
    const bool isText = !IsConditionNumberType(type) && !IsConditionDateType(type);
    if (isText && criterion_.MatchType == fdMatchStart) item += "%";
    if (isText && criterion_.MatchType == fdMatchAny) item = "%" + item + "%";
    if (dialog_.OnEncodeValue) dialog_.OnEncodeValue(type, field_.FieldName, item);
    if (IsConditionNumberType(type)) return reference + "=" + SqlNumberLiteral(type, item);
    if (type == ftDate || type == ftTime || type == ftDateTime)
      return DateValueCondition(type, reference,
                                QuotedConditionText(dialog_.EncodeSQLDateOrTime(item, type, field_.FieldName)));
    const bool like = criterion_.MatchType == fdMatchStart || criterion_.MatchType == fdMatchAny ||
                      IsSqlLikeAlwaysType(type);
    return reference + (like ? " like " : "=") + QuotedConditionText(item);
  }

  std::vector<String> RangeLines() {
    String start, end;
    if (!RangeEndLiterals(dialog_, criterion_, field_.DataType, field_.Size, field_.FieldName, start, end)) return {};
    return RangeConditionLines(start, end, [&](const char* op, const String& literal) {
      return "   " + reference_ + " " + op + " " + literal;
    });
  }

  TwwFilterDialog& dialog_;
  const TwwFieldInfo& criterion_;
  const TwwDBFieldInfo& field_;
  const String reference_;
};

bool IsSQLClauseKeyword(const String& Token) {
  static const char* const keywords[] = {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR"};
  for (const char* keyword : keywords)
    if (Token == keyword) return true;
  return false;
}

// Walks the lines for the query's own clause keywords: words in comments, quoted texts and
// parentheses (subqueries, function calls) are passed over. A block comment or a parenthesis
// may run over several lines; the walk goes on from where the last keyword ended.
class ClauseKeywordScanner {
 public:
  explicit ClauseKeywordScanner(const std::vector<String>& Lines)
      : lines_(Lines), lineCommentAt_(Lines.size(), 0) {}

  // The next keyword: its line, its first column, and the column after it in End.
  bool Next(size_t& Line, Integer& Column, Integer& End) {
    for (; line_ < lines_.size(); ++line_, pos_ = 1) {
      const String upper = UpperCase(lines_[line_]);
      String token;
      while (NextToken(upper, token)) {
        if (depth_ > 0 || !IsSQLClauseKeyword(token)) continue;
        Line = line_;
        End = pos_;
        Column = pos_ - static_cast<Integer>(token.size());
        return true;
      }
    }
    return false;
  }

  // Where a line's "--" comment begins (1-based), 0 when it has none; known for the lines walked.
  Integer LineCommentAt(size_t Line) const { return lineCommentAt_[Line]; }

 private:
  // The next word or quoted text of the current line outside comments, counting parentheses.
  bool NextToken(const String& Upper, String& Token) {
    const Integer length = static_cast<Integer>(Upper.size());
    auto at = [&](Integer p) { return p <= length ? Upper[static_cast<size_t>(p) - 1] : '\0'; };
    while (pos_ <= length) {
      if (inComment_) {
        const size_t close = Upper.find("*/", static_cast<size_t>(pos_) - 1);
        if (close == String::npos) return false;
        inComment_ = false;
        pos_ = static_cast<Integer>(close) + 3;
        continue;
      }
      const char c = at(pos_);
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == '/' && at(pos_ + 1) == '*') {
        inComment_ = true;
        pos_ += 2;
      } else if (c == '-' && at(pos_ + 1) == '-') {
        lineCommentAt_[line_] = pos_;
        return false;
      } else if (c == '(' || c == ')') {
        depth_ = c == '(' ? depth_ + 1 : std::max(depth_ - 1, 0);
        ++pos_;
      } else {
        GetNextSQLToken(Upper, pos_, Token);
        if (Token.empty()) return false;  // a quote left open: the rest of the line is its text
        return true;
      }
    }
    return false;
  }

  const std::vector<String>& lines_;
  std::vector<Integer> lineCommentAt_;
  size_t line_ = 0;
  Integer pos_ = 1;
  int depth_ = 0;
  bool inComment_ = false;
};

// The last line before line d with text on it: where the existing condition closes.
size_t WhereConditionClosingLine(const std::vector<String>& Lines, size_t d) {
  size_t line = d - 1;
  while (line > 0 && Trim(Lines[line]).empty()) --line;
  return line;
}

// Closes the existing condition at the end of Line, before a "--" comment that ends it.
void CloseConditionOn(String& Line, Integer LineCommentAt) {
  if (LineCommentAt == 0) {
    Line += ")";
    return;
  }
  const size_t at = static_cast<size_t>(LineCommentAt) - 1;
  String code = Line.substr(0, at);
  TrimTrailingChars(code, WhiteSpaceChars);
  Line = code + ") " + Line.substr(at);
}

}  // namespace

std::vector<String> InsertSQLWhereLines(const std::vector<String>& Sql, const std::vector<String>& Condition) {
  std::vector<String> lines = Sql;
  if (lines.empty() || Condition.empty()) return lines;
  ClauseKeywordScanner scanner(Sql);
  size_t k = 0;
  Integer column = 0, end = 0;
  if (!scanner.Next(k, column, end)) {
    lines.push_back("Where");
    lines.insert(lines.end(), Condition.begin(), Condition.end());
    return lines;
  }
  const bool isWhere = UpperCase(lines[k].substr(static_cast<size_t>(column) - 1, 5)) == "WHERE";
  if (!isWhere) {
    std::vector<String> inserted{"Where"};
    inserted.insert(inserted.end(), Condition.begin(), Condition.end());
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), inserted.begin(), inserted.end());
    return lines;
  }
  // The existing condition ends at the next clause keyword, else with the text. It goes in
  // parentheses, so that an OR in it cannot take the new condition into one of its branches.
  const Integer whereEnd = end;
  size_t d = k;
  Integer cut = 0;
  if (!scanner.Next(d, cut, end)) {
    d = lines.size() - 1;
    cut = scanner.LineCommentAt(d);
    if (cut == 0) cut = static_cast<Integer>(lines[d].size()) + 1;
  }
  String head = lines[d].substr(0, static_cast<size_t>(cut) - 1);
  const String tail = lines[d].substr(static_cast<size_t>(cut) - 1);
  String& opened = d == k ? head : lines[k];
  // The keyword ends on its line: the place is never past the line's end.
  const size_t afterWhere = std::min(static_cast<size_t>(whereEnd) - 1, opened.size());
  if (afterWhere < opened.size() && opened[afterWhere] == ' ') opened.insert(afterWhere + 1, 1, '(');
  else opened.insert(afterWhere, " (");
  TrimTrailingChars(head, WhiteSpaceChars);
  std::vector<String> replacement;
  if (!head.empty()) {
    replacement.push_back(head + ")");
  } else {
    const size_t closing = WhereConditionClosingLine(lines, d);
    CloseConditionOn(lines[closing], scanner.LineCommentAt(closing));
  }
  replacement.push_back("And");
  replacement.insert(replacement.end(), Condition.begin(), Condition.end());
  if (!tail.empty()) replacement.push_back(tail);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(d));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(d), replacement.begin(), replacement.end());
  return lines;
}

std::vector<String> TwwFilterDialog::ReadSQLProperty(TDataSet* Data) {
  const TPropInfo* prop = Data ? GetPropInfo(Data, GetSQLPropertyName()) : nullptr;
  if (!prop) return {};
  TStringList text;
  if (prop->PropType->Kind == tkClass) {
    if (auto* strings = dynamic_cast<TStrings*>(GetObjectProp(Data, prop))) text.Assign(strings);
  } else if (prop->PropType->Kind == tkLString || prop->PropType->Kind == tkString) {
    text.SetText(GetStrProp(Data, prop));
  }
  std::vector<String> lines;
  for (int i = 0; i < text.Count(); ++i) lines.push_back(text.Strings(i));
  return lines;
}

void TwwFilterDialog::AssignSQLProperty(TDataSet* Data, const std::vector<String>& Lines) {
  const TPropInfo* prop = Data ? GetPropInfo(Data, GetSQLPropertyName()) : nullptr;
  if (!prop) return;
  TStringList text;
  for (const String& line : Lines) text.Add(line);
  if (prop->PropType->Kind == tkClass) {
    if (auto* strings = dynamic_cast<TStrings*>(GetObjectProp(Data, prop))) strings->Assign(&text);
  } else if (!prop->ReadOnly()) {
    SetStrProp(Data, prop, text.Text());
  }
}

void TwwFilterDialog::InsertSQLWhere(const std::vector<String>& Lines) {
  TDataSet* data = GetPrimaryDataSet();
  const std::vector<String> sql = ReadSQLProperty(data);
  if (sql.empty() || Lines.empty()) return;
  // Changing the text may make the parameters anew; their values are kept.
  TParams saved;
  TParams* params = GetParamsProp(data);
  if (params) saved.Assign(params);
  AssignSQLProperty(data, InsertSQLWhereLines(sql, Lines));
  if (params) SetParamsProp(data, &saved);
}

bool TwwFilterDialog::BuildSQLWhereLines(std::vector<String>& Lines, String& Failure) {
  Lines.clear();
  int written = 0;
  for (const TwwFieldInfo& criterion : criteria_) {
    const String name = CriterionFieldName(criterion);
    const TwwDBFieldInfo* field = FindFieldInfo(name);
    if (!field) {
      Failure = FilterDialogTexts::FieldNotFound(name);
      return false;
    }
    std::vector<String> criterionLines;
    try {
      criterionLines = SqlCriterionWriter(*this, criterion, *field).Lines();
    } catch (const EConvertError& error) {
      Failure = FilterDialogTexts::InvalidValue(name, error.Message());
      return false;
    }
    AppendCriterionLines(Lines, criterion, criterionLines, written);
  }
  return true;
}

void AppendCriterionLines(std::vector<String>& Lines, const TwwFieldInfo& Criterion,
                          const std::vector<String>& CriterionLines, int& Written) {
  if (CriterionLines.empty()) return;
  const String connector = SqlConnector(Criterion, Written);
  if (!connector.empty()) Lines.push_back(connector);
  Lines.insert(Lines.end(), CriterionLines.begin(), CriterionLines.end());
  ++Written;
}

bool TwwFilterDialog::BuildSQLWhere() {
  TDataSet* data = GetPrimaryDataSet();
  if (!data) return false;
  CloseDataSetItself(data);
  if (originalSQL_->Count() > 0) {
    std::vector<String> original;
    for (int i = 0; i < originalSQL_->Count(); ++i) original.push_back(originalSQL_->Strings(i));
    AssignSQLProperty(data, original);
  } else {
    for (const String& line : ReadSQLProperty(data)) originalSQL_->Add(line);
  }

  std::vector<String> lines;
  String failure;
  if (!BuildSQLWhereLines(lines, failure)) {
    // Nothing is applied: the query shows what it showed before the search.
    MessageDlg(failure, mtWarning, TMsgDlgButtons{mbOK});
    data->Open();
    return false;
  }
  InsertSQLWhere(lines);
  auto* query = dynamic_cast<TQuery*>(data);
  if (OnExecuteSQL && query) OnExecuteSQL(form_, query);
  try {
    data->Open();
  } catch (...) {
    MessageDlg(FilterDialogTexts::UnableToExecuteSQL(ReadSQLProperty(data)), mtWarning,
               TMsgDlgButtons{mbOK});
    throw;
  }
  return true;
}
