// Reads the schema text: "table NAME [encrypted]", field lines "NAME[,NAME...] TYPE [LEN [DEC]]"
// and "index NAME FIELDS [unique]". Blank lines and lines starting with '#' are skipped.
#include "tools/samplegen/SampleSchema.h"

#include <map>
#include <set>
#include <sstream>

#include "platform/runtime/Exceptions.h"

namespace {

// What a type letter stands for in the engine. `length` and `decimals` are defaults that LEN and
// DEC on a field line replace; with `needsLength` the line must give LEN.
struct FieldType {
  UNSIGNED16 type;
  bool needsLength;
  UNSIGNED32 length;
  UNSIGNED16 decimals;
};

// Money is kept as a double with four decimals, the precision of the currency type.
const std::map<std::string, FieldType> kTypes = {
    {"C", {ADS_STRING, true, 0, 0}},  {"I", {ADS_INTEGER, false, 0, 0}}, {"F", {ADS_DOUBLE, false, 0, 0}},
    {"$", {ADS_CURDOUBLE, false, 8, 4}}, {"D", {ADS_DATE, false, 0, 0}},  {"L", {ADS_LOGICAL, false, 0, 0}},
    {"M", {ADS_MEMO, false, 0, 0}},   {"B", {ADS_BINARY, false, 0, 0}},
};

// Splits at any white space, so indentation and the CR of a CR LF line end vanish, and no word is
// empty.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "A,,B" gives an empty middle name, which Fields refuses; a comma at the very end adds no name.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::string name;
  std::istringstream in(list);
  while (std::getline(in, name, ',')) names.push_back(name);
  return names;
}

UNSIGNED32 Number(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoul stops at the first character it cannot use: for "12x" it reads 2 of 3 characters, and
  // the comparison refuses the text. Text with no number leaves `used` at 0 and fails the same
  // way. Zero is refused too, for decimals as well as lengths.
  if (used != text.size() || value == 0 || value > ADS_MAX_RECORD_LENGTH)
    throw Exception("\"" + text + "\" is not a valid " + what);
  return static_cast<UNSIGNED32>(value);
}

// Takes the schema one line at a time and depends on their order: field and index lines belong to
// the last table in `tables_`. `names_` covers the whole schema, while `fields_` holds the current
// table's fields and is emptied when a new table starts.
class SchemaReader {
 public:
  explicit SchemaReader(std::vector<SampleTable>& tables) : tables_(tables) {}

  void Line(const std::vector<std::string>& w) {
    // Needs at least one word, which ParseSampleSchema ensures. The keywords are tested first, so
    // a line starting with the word "table" or "index" is not read as a field.
    if (w[0] == "table") return Table(w);
    if (tables_.empty()) throw Exception("a field or index line comes before the first table");
    if (w[0] == "index") return Index(w);
    Fields(w);
  }

 private:
  void Table(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "encrypted"))
      throw Exception("a table line reads \"table NAME [encrypted]\"");
    if (!names_.insert(w[1]).second) throw Exception("table " + w[1] + " is declared twice");
    tables_.push_back({w[1], w.size() == 3, {}});
    fields_.clear();
  }

  void Index(const std::vector<std::string>& w) {
    if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && w[3] != "unique"))
      throw Exception("an index line reads \"index NAME FIELD;FIELD... [unique]\"");
    std::istringstream in(w[2]);
    // An index can name only fields declared above it in its own table. The list must be free of
    // spaces, because Words would split it.
    for (std::string field; std::getline(in, field, ';');)
      if (!fields_.count(field)) throw Exception("index " + w[1] + " names the unknown field " + field);
    tables_.back().definition.AddIndex(w[1], w[2], w.size() == 4);
  }

  void Fields(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 4) throw Exception("a field line reads \"NAME[,NAME...] TYPE [LEN [DEC]]\"");
    auto type = kTypes.find(w[1]);
    if (type == kTypes.end()) throw Exception("unknown field type \"" + w[1] + "\"");
    FieldType t = type->second;
    if (t.needsLength && w.size() < 3) throw Exception("type " + w[1] + " needs a length");
    if (w.size() >= 3) t.length = Number(w[2], "length");
    if (w.size() == 4) t.decimals = static_cast<UNSIGNED16>(Number(w[3], "number of decimals"));
    // The names share one type and size: "A,B C 10" adds two fields of type C with length 10.
    for (const std::string& name : SplitNames(w[0])) {
      if (name.empty()) throw Exception("an empty field name");
      if (!fields_.insert(name).second) throw Exception("field " + name + " is declared twice");
      tables_.back().definition.AddField(name, t.type, t.length, t.decimals);
    }
  }

  std::vector<SampleTable>& tables_;
  std::set<std::string> names_;
  std::set<std::string> fields_;
};

}  // namespace

// Stops at the first bad line; the tables read so far are then dropped with the exception.
std::vector<SampleTable> ParseSampleSchema(const std::string& text, const std::string& sourceName) {
  std::vector<SampleTable> tables;
  SchemaReader reader(tables);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so the number in a message is the line's
    // place in the text.
    ++number;
    std::vector<std::string> words = Words(line);
    // The empty test must come first, as words[0] needs a word. An indented '#' also starts a
    // comment, since Words has dropped the spaces.
    if (words.empty() || words[0][0] == '#') continue;
    try {
      reader.Line(words);
    } catch (const Exception& e) {
      throw Exception(sourceName + ":" + std::to_string(number) + ": " + e.Message());
    }
  }
  return tables;
}
