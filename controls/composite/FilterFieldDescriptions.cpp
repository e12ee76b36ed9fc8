// The fields the search offers: the dataset's own fields, or, for a query rewritten in SQL, the
// fields of each table its FROM clause (or SQLTables) names, read through a temporary dataset,
// so that each criterion can be written with the table and column name SQL knows.
#include <algorithm>
#include <memory>

#include "controls/composite/FilterDialog.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/Table.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The size test keeps a lone quote character, which is its own first and last character, from
// counting as a quoted name.
bool IsQuotedSqlToken(const String& Token) {
  return Token.size() >= 2 && (Token.front() == '"' || Token.front() == '\'') && Token.back() == Token.front();
}

// Walks the tokens of SQL lines, upper-cased, line after line.
class SqlTokenWalker {
 public:
  // Keeps only a reference, so the lines must outlive the walker.
  explicit SqlTokenWalker(const std::vector<String>& Lines) : lines_(Lines) {}
  // The next token; empty at the end of the text. Original keeps the token's own case.
  bool Next(String& Token, String& Original) {
    while (line_ < lines_.size()) {
      const String upper = UpperCase(lines_[line_]);
      GetNextSQLToken(upper, pos_, Token);
      if (!Token.empty()) {
        // pos_ is 1-based and stands just past the token: with FROM at the start of a line, pos_
        // is 5, begin is 5 - 4 = 1 and the cut starts at offset 0. The same offsets serve the
        // upper-cased copy and the line itself.
        const Integer begin = pos_ - static_cast<Integer>(Token.size());
        Original = lines_[line_].substr(static_cast<size_t>(begin) - 1, Token.size());
        return true;
      }
      // An empty token means the line is used up, so no token spans two lines and the position
      // starts again at 1.
      ++line_;
      pos_ = 1;
    }
    Token.clear();
    Original.clear();
    return false;
  }

 private:
  const std::vector<String>& lines_;
  size_t line_ = 0;
  Integer pos_ = 1;
};

// A token after a table name that names its alias: a word that starts no clause.
bool IsSqlAliasToken(const String& Token) {
  // Compared in upper case, as the walker delivers tokens. Without the join words, "FROM A JOIN B"
  // would give A the alias JOIN.
  static const char* const clauses[] = {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR",
                                        "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "ON"};
  if (Token.empty()) return false;
  const char first = Token.front();
  if (!(first == '"' || first == '\'' || first == '_' || (first >= 'A' && first <= 'Z'))) return false;
  for (const char* clause : clauses)
    if (Token == clause) return false;
  return true;
}

}  // namespace

// Skips to the first FROM, then takes one table per round. "FROM Orders o, Items" gives Orders
// with alias o, then Items with alias Items, where the text ends. Text without a FROM gives an
// empty list.
std::vector<TwwSQLTableRef> TablesOfFromClause(const std::vector<String>& Lines) {
  SqlTokenWalker walker(Lines);
  String token, original;
  while (walker.Next(token, original))
    if (token == "FROM") break;
  std::vector<TwwSQLTableRef> tables;
  while (walker.Next(token, original)) {
    TwwSQLTableRef table;
    table.TableName = IsQuotedSqlToken(original) ? original.substr(1, original.size() - 2) : original;
    table.AliasName = table.TableName;
    // This token is either the alias or already the separator. Only after an alias is one more
    // read, so the comma test below sees the token after the whole table entry in both cases.
    const bool more = walker.Next(token, original);
    if (more && IsSqlAliasToken(token)) {
      table.AliasName = original;
      tables.push_back(table);
      if (!walker.Next(token, original)) break;
    } else {
      tables.push_back(table);
      if (!more) break;
    }
    if (token != ",") break;
  }
  return tables;
}

// Both results are overwritten. "DB"."ORDERS".ID gives table ORDERS and field ID, dropping the
// leading part; a dot inside quotes stays in the name, and an Origin without a dot leaves
// TableName empty.
void ParseFieldOrigin(const String& Origin, String& TableName, String& FieldName) {
  // The parts between dots outside quotes, without their quotes.
  std::vector<String> parts(1);
  char quote = 0;
  for (char c : Origin) {
    if (quote) {
      if (c == quote) quote = 0;
      else parts.back() += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  FieldName = parts.back();
  TableName = parts.size() > 1 ? parts[parts.size() - 2] : String();
}

// Compares with the descriptions added so far, ignoring case, so it must run before the new one is
// added. With ID and ID_1 taken, ID becomes ID_1_1.
String TwwFilterDialog::MakeUniqueFieldInfoName(const String& Name) const {
  String unique = Name;
  while (FindFieldInfo(unique)) unique += "_1";
  return unique;
}

// An empty list offers every field. Otherwise the first line with the name decides, and Label
// changes only if that line has a semicolon, so the caller's label stays as the default.
bool TwwFilterDialog::OfferedField(const String& FieldName, String& Label) const {
  if (selectedFields_->Count() == 0) return true;
  for (int i = 0; i < selectedFields_->Count(); ++i) {
    const String line = selectedFields_->Strings(i);
    const size_t semicolon = line.find(';');
    // Without a semicolon the position is npos, and substr then takes the whole line as the name.
    if (!EqualIgnoreCase(line.substr(0, semicolon), FieldName)) continue;
    if (semicolon != String::npos) Label = line.substr(semicolon + 1);
    return true;
  }
  return false;
}

// OfferedField may replace the label inside Info, so it has to run before Info is moved into the
// list.
void TwwFilterDialog::AddFieldInfo(TwwDBFieldInfo Info) {
  if (OfferedField(Info.FieldName, Info.DisplayLabel)) fieldInfos_.push_back(std::move(Info));
}

void TwwFilterDialog::BuildFieldInfo() {
  // Only the SQL rewrite needs table and column names; the other methods work with the dataset's
  // own fields.
  if (filterMethod_ == fdByQueryModify) BuildFieldInfoFromSQL();
  else BuildFieldInfoFromFields();
}

// The SQL name equals the field name and the table stays empty, so nothing here is qualified.
void TwwFilterDialog::BuildFieldInfoFromFields() {
  fieldInfos_.clear();
  TDataSet* data = DataSet();
  if (!data) return;
  for (Integer i = 0; i < data->Fields()->Count(); ++i) {
    TField* field = data->Fields()->Fields(i);
    AddFieldInfo({field->FieldName(), field->FieldName(), {}, field->DataType(), field->DisplayLabel(), field->Size()});
  }
}

namespace {

// Each description from a client dataset's FieldInfo line: SQL name; name; table; label;
// type name; size.
bool ReadClientFieldInfo(TDataSet* Data, std::vector<TwwDBFieldInfo>& Infos) {
  auto* lines = dynamic_cast<TStrings*>(GetObjectPropByName(Data, "FieldInfo"));
  if (!lines) return false;
  for (int i = 0; i < lines->Count(); ++i) {
    TStringList items;
    SplitTextToList(lines->Strings(i), ";", &items);
    if (items.Count() < 6) continue;
    // The line has the SQL name first, the structure the field name:
    // "O_ID;OrderId;o;Order;ftInteger;0" gives FieldName OrderId, SQLFieldName O_ID and table o.
    // An unknown type name leaves ftUnknown, and a size that is no number leaves 0.
    TwwDBFieldInfo info{items[1], items[0], items[2], ftUnknown, items[3], 0};
    const Int64 type = GetEnumValue(TypeInfo<TFieldType>(), items[4]);
    if (type >= 0) info.DataType = static_cast<TFieldType>(type);
    Integer size = 0;
    if (TryStrToInt(items[5], size)) info.Size = size;
    Infos.push_back(std::move(info));
  }
  return true;
}

}  // namespace

// Tries its sources in order: the dataset's own fields with fmUseTFields, the FieldInfo lines of a
// client dataset, else a temporary reader for each table. The old descriptions go first, so an
// early return leaves the list empty.
void TwwFilterDialog::BuildFieldInfoFromSQL() {
  fieldInfos_.clear();
  TDataSet* data = DataSet();
  if (!data) return;
  if (fieldsFetchMethod_ == fmUseTFields) {
    String firstTable;
    if (sqlTables_->Count() > 0) {
      const TwwSQLTablesCollectionItem* item = sqlTables_->Items(0);
      firstTable = item->TableAliasName.empty() ? item->TableName : item->TableAliasName;
    }
    // Brings the definitions up to date before the loop looks fields up in them.
    data->FieldDefsUpdate();
    for (Integer i = 0; i < data->Fields()->Count(); ++i) {
      TField* field = data->Fields()->Fields(i);
      TwwDBFieldInfo info{field->FieldName(), field->FieldName(), firstTable, field->DataType(),
                          field->DisplayLabel(), field->Size()};
      // The table named in Origin takes precedence over the first entry of SQLTables, which serves
      // fields without an Origin.
      if (!field->Origin().empty()) ParseFieldOrigin(field->Origin(), info.TableName, info.SQLFieldName);
      // IndexOf is asked first so that Find runs only for a name that exists. A field without a
      // definition keeps its own type and size.
      if (TFieldDef* def = data->FieldDefs()->IndexOf(field->FieldName()) >= 0
                               ? data->FieldDefs()->Find(field->FieldName())
                               : nullptr) {
        info.DataType = def->DataType();
        info.Size = def->Size();
      }
      AddFieldInfo(std::move(info));
    }
    return;
  }

  const std::vector<String> sql = ReadSQLProperty(data);
  // Also ends the run when SQLTables is filled, since the tables are only looked at after this.
  if (sql.empty()) return;

  std::vector<TwwSQLTableRef> tables;
  if (sqlTables_->Count() > 0) {
    for (int i = 0; i < sqlTables_->Count(); ++i) {
      const TwwSQLTablesCollectionItem* item = sqlTables_->Items(i);
      // An entry without a table name cannot be read, even if it has an alias.
      if (item->TableName.empty()) continue;
      tables.push_back({item->TableName, item->TableAliasName.empty() ? item->TableName : item->TableAliasName});
    }
  } else {
    tables = TablesOfFromClause(sql);
  }

  // A client dataset describes its fields itself, so no reader is made and the table list goes
  // unused.
  if (InheritsFromClassName(data, "TClientDataSet")) {
    std::vector<TwwDBFieldInfo> infos;
    ReadClientFieldInfo(data, infos);
    for (TwwDBFieldInfo& info : infos) AddFieldInfo(std::move(info));
    return;
  }
  // Shared by all tables, so a column found in several is offered once, under the first: with
  // CUSTNO in both Orders o and Customers c, it is described as belonging to o.
  std::vector<String> seenNames;
  for (const TwwSQLTableRef& table : tables) ReadTableFields(data, table, seenNames);
}

namespace {

// The temporary dataset that reads one table's fields; owned by the caller.
std::unique_ptr<TDataSet> MakeFieldReader(TComponent* Owner, TDataSet* Data, bool UseTable) {
  if (UseTable && dynamic_cast<TBDEDataSet*>(Data)) {
    auto table = std::make_unique<TTable>(Owner);
    table->SetReadOnly(true);
    return table;
  }
  // Creates the same class as the query, so the reader has the same SQL property and connection
  // properties. An object that is no dataset is deleted here, because the caller gets only null.
  TObject* made = Data->ClassType()->NewInstance(Owner);
  auto* reader = dynamic_cast<TDataSet*>(made);
  if (!reader) {
    delete made;
    return nullptr;
  }
  // A new instance has no connection yet, so it takes over the one the query uses.
  if (InheritsFromClassName(Data, "TCustomADODataSet")) {
    SetConnectionStringProp(reader, GetConnectionStringProp(Data));
    SetConnectionProp(reader, GetConnectionProp(Data));
  }
  if (InheritsFromClassName(Data, "TIBCustomDataSet")) SetDatabaseProp(reader, GetDataBaseProp(Data));
  if (InheritsFromClassName(Data, "TCustomADODataSet") || InheritsFromClassName(Data, "TIBCustomDataSet")) {
    SetCursorLocationProp(reader, 0);  // on the server
    SetMaxRecordsProp(reader, 1);
  }
  return std::unique_ptr<TDataSet>(reader);
}

}  // namespace

void TwwFilterDialog::ReadTableFields(TDataSet* Data, const TwwSQLTableRef& Table, std::vector<String>& SeenNames) {
  // Must agree with the test in MakeFieldReader: the static_cast to TTable below relies on a true
  // value here meaning that a TTable was made.
  const bool useTable = fieldsFetchMethod_ == fmUseTTable && dynamic_cast<TBDEDataSet*>(Data);
  std::unique_ptr<TDataSet> reader = MakeFieldReader(this, Data, useTable);
  if (!reader) return;
  SetDatabaseNameProp(reader.get(), GetDatabaseNameProp(Data));
  SetSessionNameProp(reader.get(), GetSessionNameProp(Data));
  if (useTable) {
    static_cast<TTable*>(reader.get())->SetTableName(Table.TableName);
  } else {
    const TPropInfo* prop = GetPropInfo(reader.get(), GetSQLPropertyName());
    if (!prop) return;
    const String text = "Select * from " + Table.TableName;
    // The SQL property may be a string list, which is filled in place, or a plain text, which is
    // assigned.
    if (prop->PropType->Kind == tkClass) {
      auto* strings = dynamic_cast<TStrings*>(GetObjectProp(reader.get(), prop));
      if (!strings) return;
      strings->Clear();
      strings->Add(text);
    } else {
      SetStrProp(reader.get(), prop, text);
    }
  }
  // Runs after the reader has its connection and its table or SQL, and before the definitions are
  // read, so a handler can still adjust it.
  DoInitTempDataSet(Data, reader.get());
  reader->FieldDefsUpdate();
  TFieldDefs* defs = reader->FieldDefs();
  for (Integer i = 0; i < defs->Count(); ++i) {
    const TFieldDef* def = defs->Items(i);
    const String upper = UpperCase(def->Name());
    if (std::find(SeenNames.begin(), SeenNames.end(), upper) != SeenNames.end()) continue;
    SeenNames.push_back(upper);
    String label = def->Name();
    // The label comes from the reader's field, else from the query's field of that name, else it
    // is the column name. AddFieldInfo may still replace it with one from SelectedFields.
    if (TField* own = reader->FindField(def->Name())) label = own->DisplayLabel();
    else if (TField* main = Data->FindField(def->Name())) label = main->DisplayLabel();
    AddFieldInfo({MakeUniqueFieldInfoName(def->Name()), def->Name(), Table.AliasName, def->DataType(), label,
                  def->Size()});
  }
}
