/*
 * Creates the schema's tables through the database engine and fills them from CSV text, in a work
 * folder that takes the target's place at the end. Both public builders share BuildInto, which
 * creates, opens, encrypts and fills one table after another over a single connection. Engine
 * calls go through Check, which turns a failing result into an Exception; the holder classes then
 * close their handles while the stack unwinds. That leaves the builders free to delete the work
 * folder and pass the error on.
 */
#include "tools/samplegen/SampleCompany.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/base/PayrollPasswords.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Exceptions.h"
#include "tools/samplegen/CsvText.h"
#include "tools/samplegen/SampleWorkbooks.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are; the CR of a CR LF line end is left for the parsers to
// drop.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// The engine reports its latest error, so this must run straight after the failing call, before
// another engine call. `length` goes in as the buffer's size.
std::string EngineText() {
  UNSIGNED32 code = 0;
  char text[1024] = {};
  UNSIGNED16 length = sizeof text;
  AdsGetLastError(&code, text, &length);
  return std::to_string(code) + " " + text;
}

void Check(UNSIGNED32 result, const std::string& what) {
  if (result != AE_SUCCESS) throw Exception(what + ": " + EngineText());
}

// Closes what it holds, also when a build step fails.
class Connection {
 public:
  // When connecting fails the constructor throws, so the destructor does not run and no unopened
  // handle is disconnected.
  explicit Connection(const std::string& folder) { Check(AdsConnect(folder.c_str(), &handle_), "Connecting to " + folder); }
  ~Connection() { AdsDisconnect(handle_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ADSHANDLE Handle() const { return handle_; }

 private:
  ADSHANDLE handle_ = 0;
};

// Owns one exclusively opened table. Declare it after its Connection: locals are destroyed in
// reverse order, so the table closes while the connection still stands.
class OpenTable {
 public:
  OpenTable(ADSHANDLE connection, const std::string& name) {
    Check(AdsOpenTable(connection, name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &handle_),
          "Opening " + name);
  }
  ~OpenTable() { AdsCloseTable(handle_); }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  ADSHANDLE Handle() const { return handle_; }

 private:
  ADSHANDLE handle_ = 0;
};

void WriteRows(ADSHANDLE table, const SampleTable& sample, const fs::path& csvPath, const std::string& extraRows) {
  const std::string source = "data/" + csvPath.filename().string();
  std::string text = ReadText(csvPath);
  // Without this line end the first generated row would run on from the last row of the file.
  if (!extraRows.empty() && !text.empty() && text.back() != '\n') text += '\n';
  std::vector<CsvRow> rows = ParseCsv(text + extraRows, source);
  if (rows.empty()) return;
  const CsvRow& header = rows[0];
  std::map<std::string, bool> known;
  // Only the keys matter. The header is checked before the first record is appended, so a misspelt
  // column is reported by name.
  for (const FieldDefinition& f : sample.definition.Fields()) known[f.name] = true;
  for (const std::string& name : header)
    if (!known.count(name)) throw Exception(source + ":1: " + sample.name + " has no field " + name);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string where = source + ":" + std::to_string(r + 1);
    if (rows[r].size() != header.size())
      throw Exception(where + ": " + std::to_string(rows[r].size()) + " values for " +
                      std::to_string(header.size()) + " fields");
    Check(AdsAppendRecord(table), where);
    for (std::size_t c = 0; c < header.size(); ++c) {
      const std::string& value = rows[r][c];
      // An empty value, quoted or not, sets nothing: the field stays as the append left it.
      if (value.empty()) continue;
      Check(AdsSetField(table, header[c], reinterpret_cast<const UNSIGNED8*>(value.data()),
                        static_cast<UNSIGNED32>(value.size())),
            where + ": " + header[c]);
    }
    Check(AdsWriteRecord(table), where);
  }
}

void BuildInto(const fs::path& sourceFolder, const fs::path& folder, const std::vector<SampleTable>& tables,
               const std::map<std::string, std::string>& generated) {
  Connection connection(folder.string());
  for (const SampleTable& sample : tables) {
    Check(EngineCreateTable(connection.Handle(), sample.name.c_str(), sample.definition), "Creating " + sample.name);
    OpenTable table(connection.Handle(), sample.name);
    // The table is new and empty: encrypting it now is instant, and the rows go in encrypted.
    if (sample.encrypted) {
      Check(AdsEnableEncryption(table.Handle(), kPayrollTablePassword), "Encrypting " + sample.name);
      Check(AdsEncryptTable(table.Handle()), "Encrypting " + sample.name);
    }
    fs::path csv = sourceFolder / "data" / (sample.name + ".csv");
    auto extra = generated.find(sample.name);
    // A table without a CSV file stays empty. Generated rows need that file too, since its header
    // names their columns.
    if (!fs::exists(csv)) continue;
    // One commit for the table's rows rather than one flushed commit per row: the folder is
    // still being built, and the tests build many.
    Check(AdsBeginTransaction(connection.Handle()), "Filling " + sample.name);
    try {
      WriteRows(table.Handle(), sample, csv, extra == generated.end() ? std::string() : extra->second);
    } catch (...) {
      // The result goes unchecked so that the first error is the one passed on; its message was
      // already built, so the rollback cannot change it.
      AdsRollbackTransaction(connection.Handle());
      throw;
    }
    Check(AdsCommitTransaction(connection.Handle()), "Filling " + sample.name);
  }
}

// The files a company keeps beside its tables (files/ of the source), copied as they are.
void CopyCompanyFiles(const fs::path& sourceFolder, const fs::path& folder) {
  const fs::path files = sourceFolder / "files";
  if (!fs::is_directory(files)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(files))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
}

}  // namespace

std::vector<SampleTable> ReadSampleSchema(const std::string& sourceFolder) {
  return ParseSampleSchema(ReadText(fs::path(sourceFolder) / "schema.txt"), "schema.txt");
}

void BuildSampleCompany(const std::string& sourceFolder, const std::string& targetFolder, const SampleSize& size) {
  // Read before a folder is touched, so a mistake in the schema leaves the disk as it was.
  const std::vector<SampleTable> tables = ReadSampleSchema(sourceFolder);
  const fs::path target = fs::absolute(targetFolder).lexically_normal();
  // For the target out/demo this is out/demo.building. Sharing the parent folder lets the final
  // step be a rename instead of a copy; leftovers of an interrupted build are removed first.
  const fs::path work = target.parent_path() / (target.filename().string() + ".building");
  fs::remove_all(work);
  fs::create_directories(work);
  try {
    BuildInto(sourceFolder, work, tables, GeneratedPayRows(size));
    CopyCompanyFiles(sourceFolder, work);
    WriteSampleWorkbooks(sourceFolder, work);
  } catch (...) {
    // BuildInto's table and connection were closed during unwinding, before this handler began, so
    // their files are no longer held open here.
    fs::remove_all(work);
    throw;
  }
  // A folder cannot be renamed onto one that has contents, so the old target goes first. BuildInto
  // has returned by now and its connection is closed.
  fs::remove_all(target);
  fs::rename(work, target);
}

void BuildSampleVariant(const std::string& baseFolder, const std::string& sourceFolder, const std::string& targetFolder,
                        const std::vector<std::string>& tables) {
  // Keeps the schema's order, not the caller's. A requested name that the schema lacks is passed
  // over without an error.
  std::vector<SampleTable> rebuilt;
  for (SampleTable& sample : ReadSampleSchema(sourceFolder))
    if (std::find(tables.begin(), tables.end(), sample.name) != tables.end()) rebuilt.push_back(std::move(sample));
  const fs::path target = fs::absolute(targetFolder).lexically_normal();
  const fs::path work = target.parent_path() / (target.filename().string() + ".building");
  fs::remove_all(work);
  fs::create_directories(work);
  try {
    // The folder's lock file belongs to its users, not to its contents.
    for (const fs::directory_entry& entry : fs::directory_iterator(baseFolder))
      if (entry.is_regular_file() && entry.path().filename() != ".ads.lock")
        fs::copy_file(entry.path(), work / entry.path().filename());
    for (const SampleTable& sample : rebuilt)
      for (const char* extension : {".adt", ".adx"}) fs::remove(work / (sample.name + extension));
    // No generated rows are passed: the remade tables hold the text's rows alone, even if the base
    // folder was built with a size. Workbooks and company files come from the base folder, not
    // from sourceFolder.
    BuildInto(sourceFolder, work, rebuilt, {});
  } catch (...) {
    fs::remove_all(work);
    throw;
  }
  fs::remove_all(target);
  fs::rename(work, target);
}
