// The application object switches the C library to the user's locale. Under a decimal-comma
// one, with the application alive, what the system writes and reads comes out byte for byte as
// under "C": component streams with floats, filters with decimal literals (evaluated and
// compiled to SQL), numbers kept as text by the table engine, ini files and formatted amounts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "adsdb/AdsTable.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataClasses.h"
#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"
#include "platform/gui/Application.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"

namespace {

// CR LF as the text form writes it.
String Crlf(const String& text) {
  String out;
  for (char c : text) out += c == '\n' ? String("\r\n") : String(1, c);
  return out;
}

void Check(UNSIGNED32 result, const char* what) { ASSERT_EQ(result, AE_SUCCESS) << what; }

String StreamsWithFloats() {
  String out;
  // Every float kind of the text form, to the binary form and back.
  const String form = Crlf(
      "object Limits: TFloatField\n"
      "  Ratio = 2.5\n"
      "  Scale = 0.125s\n"
      "  Amount = 12345c\n"
      "  When = 45000.75d\n"
      "  Tiny = -1.5E-7\n"
      "  Big = 1E20\n"
      "end\n");
  out += ObjectBinaryToText(ObjectTextToBinary(form));
  // A component read from text, changed by property text, and written back.
  RegisterDataClasses();
  std::unique_ptr<TComponent> field(ComponentFromText(Crlf(
      "object Limits: TFloatField\n"
      "  FieldName = 'AMOUNT'\n"
      "  MaxValue = 1234.5\n"
      "  MinValue = -0.125\n"
      "end\n")));
  SetPropText(field.get(), "MinValue", "0.75");
  out += GetPropText(field.get(), "MaxValue") + "\n";
  out += ComponentToText(field.get());
  return out;
}

void MakeTable(ADSHANDLE connection) {
  TableDefinition definition;
  definition.AddField("CODE", ADS_STRING, 4).AddField("AMOUNT", ADS_DOUBLE).AddField("RATE", ADS_NUMERIC, 8, 3);
  Check(EngineCreateTable(connection, "PAY", definition), "create");
  ADSHANDLE table = 0;
  Check(AdsOpenTable(connection, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table), "open");
  const struct {
    const char* code;
    double amount;
    const char* rate;
  } rows[] = {{"A", 2.4, "1.25"}, {"B", 2.5, "10.5"}, {"C", 2.625, "0.125"}, {"D", 1e6 + 0.5, "-3.5"}};
  for (const auto& r : rows) {
    Check(AdsAppendRecord(table), "append");
    Check(AdsSetField(table, "CODE", reinterpret_cast<const UNSIGNED8*>(r.code), 1), "code");
    Check(AdsSetDouble(table, "AMOUNT", r.amount), "amount");
    // The number as text: the engine reads it.
    Check(AdsSetField(table, "RATE", reinterpret_cast<const UNSIGNED8*>(r.rate), static_cast<UNSIGNED32>(strlen(r.rate))),
          "rate");
    Check(AdsWriteRecord(table), "write");
  }
  Check(AdsCloseTable(table), "close");
}

String FiltersWithDecimals(const String& folder) {
  String out;
  const char* const filters[] = {"AMOUNT > 2.45 .AND. RATE < 10.25",
                                 "VAL('1.5') < AMOUNT .AND. STR(RATE, 8, 3) = '   0.125'"};
  for (int run = 0; run < 4; ++run) {
    TAdsTable table;
    table.SetDatabaseName(folder);
    table.SetTableName("PAY");
    table.AdsTableOptions()->SetAdsOptimizedFilters(run % 2 == 1);
    table.SetFilter(filters[run / 2]);
    table.SetFiltered(true);
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      out += table.FieldByName("CODE")->AsString() + " " + table.FieldByName("AMOUNT")->AsString() + " " +
             table.FieldByName("RATE")->AsString() + "\n";
      // The engine's own text of the double.
      UNSIGNED8 text[64] = {};
      UNSIGNED32 length = sizeof text;
      if (AdsGetField(table.GetCursorHandle(), "AMOUNT", text, &length, 0) == AE_SUCCESS)
        out += String(reinterpret_cast<const char*>(text), length) + "\n";
    }
    table.Close();
  }
  return out;
}

String IniFile(const String& folder) {
  const String path = folder + "/settings.ini";
  {
    TMemIniFile ini(path);
    ini.WriteFloat("Rates", "Overtime", 1.5);
    ini.WriteDateTime("Run", "At", EncodeDate(2026, 12, 12) + EncodeTime(13, 30, 0, 0));
    ini.UpdateFile();
  }
  TMemIniFile ini(path);
  std::ifstream file(path, std::ios::binary);
  const String bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return bytes + FloatToStr(ini.ReadFloat("Rates", "Overtime", 0) * 2) + "\n";
}

String Amounts() {
  return FormatFloat("#,##0.00", 1234567.891) + "|" + Format("%m|%.3f|%e", 1234.5, 2.0625, 0.5) + "|" +
         FloatToStr(0.1) + "|" + CurrToStrF(StrToCurr("1234.5678"), ffNumber, 4) + "|" +
         FloatToStr(StrToFloat("2.5E-3")) + "|" + DateTimeToStr(EncodeDate(2026, 3, 4) + 0.75) + "\n";
}

// Everything the system writes and reads, once, in a fresh table folder.
String RunAll() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("locale-free-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  ADSHANDLE connection = 0;
  EXPECT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
  String out;
  try {
    MakeTable(connection);
    out = StreamsWithFloats() + FiltersWithDecimals(folder.string()) + IniFile(folder.string()) + Amounts();
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  AdsDisconnect(connection);
  std::filesystem::remove_all(folder);
  return out;
}

}  // namespace

TEST(LocaleFreeText, SameBytesUnderADecimalCommaLocaleAsUnderC) {
  ASSERT_NE(Application.Get(), nullptr);  // the application object has taken the environment's locale
  // The fixed default formats, whatever an earlier case's data module set (its day-first dates).
  FormatSettingsScope formatsBack;
  ResetFormatSettings();
  // A run started with the locale in the environment (see app/CMakeLists.txt) must have it.
  const char* requested = std::getenv("LC_ALL");
  if (requested && String(requested).find("de_DE") != String::npos) {
    ASSERT_TRUE(DecimalCommaLocale::IsDecimalComma()) << "the application object did not take " << requested;
  }

  String inComma;
  bool commaActive = false;
  {
    DecimalCommaLocale comma;
    commaActive = comma.Active();
    if (commaActive) {
      char text[16];
      std::snprintf(text, sizeof text, "%.1f", 2.5);
      EXPECT_STREQ(text, "2,5");  // what the C library itself now writes
      inComma = RunAll();
    }
  }
  const String saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  const String inC = RunAll();
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(inC, Crlf("object Limits: TFloatField\n"
                      "  Ratio = 2.5\n"
                      "  Scale = 0.125s\n"
                      "  Amount = 12345c\n"
                      "  When = 45000.75d\n"
                      "  Tiny = -1.5E-7\n"
                      "  Big = 1E20\n"
                      "end\n") +
                     "1234.5\n" +
                     Crlf("object Limits: TFloatField\n"
                          "  FieldName = 'AMOUNT'\n"
                          "  MaxValue = 1234.5\n"
                          "  MinValue = 0.75\n"
                          "end\n") +
                     "C 2.625 0.125\n2.625000\nD 1000000.5 -3.5\n1000000.500000\n"
                     "C 2.625 0.125\n2.625000\nD 1000000.5 -3.5\n1000000.500000\n"
                     "C 2.625 0.125\n2.625000\nC 2.625 0.125\n2.625000\n"
                     "[Rates]\r\nOvertime=1.5\r\n\r\n[Run]\r\nAt=12/12/2026 1:30:00 PM\r\n3\n"
                     "1,234,567.89|$1,234.50|2.063|5.00000000000000E-001|0.1|1,234.5678|0.0025|3/4/2026 6:00:00 PM\n");
  if (!commaActive) GTEST_SKIP() << "no decimal-comma locale on this machine, and none could be made";
  EXPECT_EQ(inComma, inC);
}
