// Saving workbooks: every attribute reaches the file as another program reads it, and a file is
// replaced whole or left alone.
#include <cmath>
#include <map>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/automation/tests/RangeFixture.h"
#include "platform/automation/WorkbookWriter.h"

namespace {

// What openpyxl reads from the saved workbook, one "key=value" line each.
const char* const kReadBack = R"(import sys, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(open(path, 'rb'))
wv = openpyxl.load_workbook(open(path, 'rb'), data_only=True)
print('sheets=' + '|'.join(wb.sheetnames))
print('active=' + wb.active.title)
print('author=' + str(wb.properties.creator))
ws = wb.worksheets[0]
vs = wv.worksheets[0]
for ref in ['A1', 'A2', 'A3', 'A4', 'A5', 'D1', 'E1', 'K22']:
    c = ws[ref]
    print(f'{ref}.value={c.value!r}')
    print(f'{ref}.type={c.data_type}')
    print(f'{ref}.format={c.number_format}')
    print(f'{ref}.stored={vs[ref].value!r}')
for col in 'FGHIJKL':
    print(f'{col}30.h={ws[col + "30"].alignment.horizontal}')
for col in 'FGHIJ':
    print(f'{col}31.v={ws[col + "31"].alignment.vertical}')
for col in 'FGHIJ':
    print(f'{col}32.rot={ws[col + "32"].alignment.textRotation}')
print(f'F33.indent={ws["F33"].alignment.indent}')
print(f'G33.wrap={ws["G33"].alignment.wrap_text}')
print(f'H33.shrink={ws["H33"].alignment.shrink_to_fit}')
for i in range(1, 21):
    print(f'pattern{i}={ws.cell(row=34, column=i).fill.patternType}')
print('A35.fill=' + str(ws['A35'].fill.fgColor.rgb))
for i in range(1, 15):
    print(f'border{i}={ws.cell(row=36, column=i).border.left.style}')
b = ws['A39'].border
print(f'edges={b.left.style}|{b.top.style}|{b.bottom.style}|{b.right.style}')
f = ws['A37'].font
print(f'font={f.name}|{f.sz}|{f.color.rgb}|{f.b}|{f.i}|{f.u}|{f.strike}')
print('A38.u=' + str(ws['A38'].font.u))
print('widthA=%.6f' % ws.column_dimensions['A'].width)
for r in (10, 11, 12):
    print(f'level{r}={ws.row_dimensions[r].outline_level}')
print('summaryBelow=' + str(ws.sheet_properties.outlinePr.summaryBelow))
print('breaks=' + ','.join(str(b.id) for b in ws.row_breaks.brk))
print('deduction.B2=' + repr(wb['Deduction']['B2'].value))
)";

// Adds short setters for cell, font, fill and border attributes. Their ASSERT_EQ returns only from
// the helper, so after a failed put the test records the failure and goes on to the next step.
class SaveTest : public RangeTest {
 protected:
  void Format(const String& address, DISPID id, const Variant& v) {
    ASSERT_EQ(Put(At(address).Get(), id, v), S_OK) << address << " " << id;
  }
  void FontOf(const String& address, DISPID id, const Variant& v) {
    ASSERT_EQ(Put(GetObj(At(address).Get(), kDispFont).Get(), id, v), S_OK) << address << " " << id;
  }
  void InteriorOf(const String& address, DISPID id, const Variant& v) {
    ASSERT_EQ(Put(GetObj(At(address).Get(), kDispInterior).Get(), id, v), S_OK) << address << " " << id;
  }
  // The weight goes in first, so the style set after it has to leave the weight alone: style 1
  // with weight 4 must reach the file as thick, not thin.
  void Edge(const String& address, int edge, Integer style, Integer weight) {
    auto e = GetObj(GetObj(At(address).Get(), kDispBorders).Get(), kDispDefault, {edge});
    ASSERT_EQ(Put(e.Get(), kDispWeight, Variant(weight)), S_OK);
    ASSERT_EQ(Put(e.Get(), kDispLineStyle, Variant(style)), S_OK);
  }
  // Returns the result instead of asserting it, because some tests expect the save to fail and
  // then read the description from info.
  HRESULT SaveAs(const String& name, EXCEPINFO* info = nullptr) {
    return LateCall(book.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(name)}, nullptr, info);
  }
};

}  // namespace

TEST_F(SaveTest, EveryAttributeReachesTheFileAsAnotherProgramReadsIt) {
  // The apostrophe keeps the entry as text. Read as a number it would lose its leading zeros and
  // come back as 12.
  Write("A1", Variant("'0012"));
  Format("A2", kDispNumberFormat, Variant("#,##0.00"));
  Write("A2", Variant("1234.50"));
  Write("A3", Variant("true"));
  Write("A4", Variant("8/31/2006"));
  Write("A5", Variant("Payroll total"));
  // Fits column A to the text of A5, so the width compared further down is a measured one.
  ASSERT_EQ(LateCall(GetObj(At("A5").Get(), kDispColumns).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  Write("B5", Variant("10"));
  Write("C9", Variant("3.25"));
  Write("D1", Variant("=B5-C9"));
  // AVERAGE is not computed by the server, so the formula is saved without a result and openpyxl
  // finds None as its stored value. D1 beside it is saved with 10 - 3.25 = 6.75.
  Write("E1", Variant("=AVERAGE(A1:A3)"));
  Write("K17", Variant("100.25"));
  Write("K18", Variant("200.50"));
  Write("K19", Variant("x"));
  Format("K22", kDispNumberFormat, Variant("#,##0.00"));
  // The sum is 100.25 + 200.50 = 300.75; the text in K19 and the empty K20 add nothing.
  Write("K22", Variant("=SUM(K$17:K$20)"));
  const Integer horizontal[] = {1, -4131, -4108, -4152, -4117, -4130, 7};
  // ColumnLetters(6) is F, so the seven values fill F30 to L30, the cells the script prints. The
  // order of the array is what ties each value to its expected name.
  for (int i = 0; i < 7; ++i) Format(ColumnLetters(6 + i) + "30", kDispHorizontalAlignment, Variant(horizontal[i]));
  const Integer vertical[] = {-4160, -4108, -4107, -4130, -4117};
  // The third value, in H31, comes back as None because bottom is the file format's default
  // vertical alignment.
  for (int i = 0; i < 5; ++i) Format(ColumnLetters(6 + i) + "31", kDispVerticalAlignment, Variant(vertical[i]));
  const Integer orientation[] = {45, -45, -4171, -4170, -4166};
  // The file has no negative angles: a downward turn is stored as 90 plus its size, so -45 is read
  // back as 135.
  for (int i = 0; i < 5; ++i) Format(ColumnLetters(6 + i) + "32", kDispOrientation, Variant(orientation[i]));
  Format("F33", kDispHorizontalAlignment, Variant(-4131));
  Format("F33", kDispIndentLevel, Variant(3));
  Format("G33", kDispWrapText, Variant(true));
  Format("H33", kDispShrinkToFit, Variant(true));
  const Integer patterns[] = {-4142, 1,     -4125, -4126, -4124, -4128, -4166, -4121, -4162, 9,
                              10,    11,    12,    13,    14,    15,    16,    17,    18,    -4105};
  for (int i = 0; i < 20; ++i) {
    const String cell = ColumnLetters(1 + i) + "34";
    InteriorOf(cell, kDispColor, Variant(0xCCFFCC));
    // The pattern is put after the colour and decides the fill: the first value has to give no
    // fill although a colour was set, and the last one has to give a solid fill.
    InteriorOf(cell, kDispPattern, Variant(patterns[i]));
  }
  // Colours have red in the lowest byte, so 0x0000FF is red and appears in the file as FFFF0000,
  // alpha first and then red, green and blue.
  InteriorOf("A35", kDispColor, Variant(0x0000FF));
  const std::pair<Integer, Integer> borders[] = {{1, 1},      {1, 2},     {1, -4138},     {1, 4},  {-4115, 2},
                                                 {-4115, -4138}, {4, 2}, {4, -4138},     {5, 2},  {5, -4138},
                                                 {-4118, 2},  {-4119, 2}, {13, 2},        {-4142, 2}};
  // Only edge 7, the left one, is set in this row, and the script reads just the left side of each
  // cell. The pairs must stay in step with borderNames below.
  for (int i = 0; i < 14; ++i) Edge(ColumnLetters(1 + i) + "36", 7, borders[i].first, borders[i].second);
  // The four edges get different lines, so a mix-up of sides would show: 7 is left, 8 top, 9
  // bottom and 10 right, read back as thin, double, thick and dotted.
  Edge("A39", 7, 1, 2);
  Edge("A39", 8, -4119, 2);
  Edge("A39", 9, 1, 4);
  Edge("A39", 10, -4118, 2);
  FontOf("A37", kDispName, Variant("Arial"));
  FontOf("A37", kDispSize, Variant(14));
  FontOf("A37", kDispColor, Variant(0x0000FF));
  FontOf("A37", kDispBold, Variant(true));
  FontOf("A37", kDispItalic, Variant(true));
  FontOf("A37", kDispUnderline, Variant(-4119));
  FontOf("A37", kDispStrikethrough, Variant(true));
  // A plain true is accepted as an underline too and gives a single line, unlike the double one on
  // A37.
  FontOf("A38", kDispUnderline, Variant(true));
  for (int level = 1; level <= 3; ++level) {
    // The address is a whole row such as 10:10. Levels count from 1 here and from 0 in the file,
    // so rows 10 to 12 come back as 0, 1 and 2.
    Format(IntToStr(9 + level) + ":" + IntToStr(9 + level), kDispOutlineLevel, Variant(level));
  }
  ASSERT_EQ(Put(GetObj(sheet.Get(), kDispOutline).Get(), kDispSummaryRow, Variant(0)), S_OK);
  // A break set on row 20 falls above that row, and the file names the row before the break, hence
  // the expected 19.
  Format("A20", kDispPageBreak, Variant(1));

  const char* names[] = {"Journal 1", "Deduction", "Salary Payment"};
  ASSERT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(1)}), S_OK);
  // The empty first argument skips the position before a sheet, and the second places the new
  // sheet after sheet 2. It therefore becomes the third, and the renaming by position below relies
  // on that.
  ASSERT_EQ(LateCall(SheetsOf(book.Get()).Get(), kDispAdd, DISPATCH_METHOD,
                     {EmptyParam(), Variant::FromDispatch(GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2}).Get())}),
            S_OK);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Put(GetObj(SheetsOf(book.Get()).Get(), kDispItem, {i + 1}).Get(), kDispName, Variant(names[i])), S_OK);
  }
  auto second = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2});
  // Makes a sheet other than the first active, so the file has to carry the choice and cannot pass
  // by falling back to sheet 1.
  ASSERT_EQ(LateCall(second.Get(), kDispActivate, DISPATCH_METHOD, {}), S_OK);
  ASSERT_EQ(Put(At("B2", second.Get()).Get(), kDispValue, Variant(42)), S_OK);

  ASSERT_EQ(LateCall(app.Get(), kDispUserName, DISPATCH_PROPERTYPUT, {Variant("Payroll Clerk")}), S_OK);
  TempFolder folder;
  // The name ends in XLS while the content is the zipped XML format. The script therefore hands
  // openpyxl an open file, since openpyxl judges a path by its extension and would refuse this
  // one.
  const String file = (folder.Path() / "GLREPORT.XLS").string();
  ASSERT_EQ(SaveAs(file), S_OK);
  EXPECT_EQ(Get(book.Get(), kDispName).AsString(), "GLREPORT.XLS");
  EXPECT_EQ(Get(book.Get(), kDispFullName).AsString(), file);
  // Exactly one entry in the folder means that saving left no temporary file beside the result.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);

  auto read = RunPython(kReadBack, file);
  // Values are printed with Python's repr, so the quotes around 0012 prove a text cell, while
  // 1234.5 without quotes is a number. The stored entries come from a second load that gives saved
  // results instead of formulas.
  const std::map<String, String> expected = {
      {"sheets", "Journal 1|Deduction|Salary Payment"},
      {"active", "Deduction"},
      {"author", "Payroll Clerk"},
      {"A1.value", "'0012'"},
      {"A1.type", "s"},
      {"A2.value", "1234.5"},
      {"A2.format", "#,##0.00"},
      {"A3.value", "True"},
      {"A3.type", "b"},
      {"A4.value", "datetime.datetime(2006, 8, 31, 0, 0)"},
      {"A4.format", "mm-dd-yy"},
      {"A5.value", "'Payroll total'"},
      {"D1.value", "'=B5-C9'"},
      {"D1.stored", "6.75"},
      {"E1.value", "'=AVERAGE(A1:A3)'"},
      {"E1.stored", "None"},
      {"K22.value", "'=SUM(K$17:K$20)'"},
      {"K22.stored", "300.75"},
      {"K22.format", "#,##0.00"},
      {"F30.h", "None"},
      {"G30.h", "left"},
      {"H30.h", "center"},
      {"I30.h", "right"},
      {"J30.h", "fill"},
      {"K30.h", "justify"},
      {"L30.h", "centerContinuous"},
      {"F31.v", "top"},
      {"G31.v", "center"},
      {"H31.v", "None"},
      {"I31.v", "justify"},
      {"J31.v", "distributed"},
      {"F32.rot", "45"},
      {"G32.rot", "135"},
      {"H32.rot", "90"},
      {"I32.rot", "180"},
      {"J32.rot", "255"},
      {"F33.indent", "3.0"},
      {"G33.wrap", "True"},
      {"H33.shrink", "True"},
      {"A35.fill", "FFFF0000"},
      {"edges", "thin|double|thick|dotted"},
      {"font", "Arial|14.0|FFFF0000|True|True|double|True"},
      {"A38.u", "single"},
      {"level10", "0"},
      {"level11", "1"},
      {"level12", "2"},
      {"summaryBelow", "False"},
      {"breaks", "19"},
      {"deduction.B2", "42"},
  };
  // Indexing adds an empty string for a key the script did not print, so a missing line fails the
  // comparison with its key shown.
  for (const auto& [key, value] : expected) EXPECT_EQ(read[key], value) << key;
  const char* patternNames[] = {"None",         "solid",         "mediumGray",  "darkGray",    "lightGray",
                                "darkHorizontal", "darkVertical", "darkDown",    "darkUp",      "darkGrid",
                                "darkTrellis",  "lightHorizontal", "lightVertical", "lightDown", "lightUp",
                                "lightGrid",    "lightTrellis",  "gray125",     "gray0625",    "solid"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(read["pattern" + IntToStr(i + 1)], patternNames[i]) << i;
  const char* borderNames[] = {"hair",  "thin",          "medium",     "thick",        "dashed",
                               "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
                               "dotted", "double",       "slantDashDot", "None"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(read["border" + IntToStr(i + 1)], borderNames[i]) << i;
  // The file keeps widths in its own unit: the pixels of the width, padding included, in 1/256
  // of a digit.
  const double width = Get(At("A5").Get(), kDispColumnWidth).AsDouble();
  // With 7 pixels to a digit and 5 of padding, a width of 10 is 75 pixels; 75 / 7 is 10.714, and
  // cut down to whole 1/256 steps it gives 2742 / 256 = 10.7109.
  const double fileWidth = std::floor((std::floor(width * 7 + 0.5) + 5) / 7.0 * 256) / 256;
  EXPECT_NEAR(std::stod(read["widthA"]), fileWidth, 1.0 / 256) << width;
  for (const auto& [key, value] : read) EXPECT_NE(key[0], '!') << key;

  // gnumeric recalculates every formula: the same results, and the one the server left empty.
  const auto rows = FirstSheetRecalculated(std::filesystem::path(file));
  // The checks below index up to row 22, so a shorter result has to stop the test here.
  ASSERT_GE(rows.size(), 22u);
  EXPECT_EQ(rows[0][0], "0012");
  EXPECT_EQ(rows[0][3], "6.75");
  // This is E1, which the server saved without a result. The average of A1 to A3 is 1234.5 because
  // the text in A1 and the boolean in A3 are not counted.
  EXPECT_EQ(rows[0][4], "1234.5");
  EXPECT_EQ(rows[1][0], "1234.5");
  EXPECT_EQ(rows[2][0], "TRUE");
  EXPECT_EQ(rows[3][0], "2006/08/31");
  EXPECT_EQ(rows[21][10], "300.75");
}

TEST_F(SaveTest, SavingReplacesOrLeavesFilesWhole) {
  TempFolder folder;
  const String file = (folder.Path() / "out.xlsx").string();
  // The older file is only five bytes long, so a size above 1000 afterwards proves that it was
  // replaced.
  std::ofstream(file) << "older";
  // Alerts are on, and saving over an existing file must succeed all the same.
  ASSERT_TRUE(Get(app.Get(), kDispDisplayAlerts).AsBoolean());
  Write("A1", Variant("first"));
  ASSERT_EQ(SaveAs(file), S_OK);
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  // Save writes back under the name it took.
  Write("A1", Variant("second"));
  ASSERT_EQ(LateCall(book.Get(), kDispSave, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(RunPython("import sys, openpyxl\nprint('a=' + openpyxl.load_workbook(sys.argv[1]).active['A1'].value)\n",
                      file)["a"],
            "second");
  const auto size = std::filesystem::file_size(file);

  // A failed write leaves the older file as it was and no temporary file.
  WorkbookWriterTestFailNextWrite();
  Write("A2", Variant("more"));
  EXCEPINFO info;
  EXPECT_EQ(SaveAs(file, &info), DISP_E_EXCEPTION);
  // The error text has to name the target file, so that a user can tell which save failed.
  EXPECT_NE(info.bstrDescription.find(file), String::npos) << info.bstrDescription;
  EXPECT_EQ(std::filesystem::file_size(file), size);
  size_t entries = 0;
  // check.py is left out of the count, so the single remaining entry has to be out.xlsx.
  for (auto& e : std::filesystem::directory_iterator(folder.Path())) entries += e.path().filename() != "check.py";
  EXPECT_EQ(entries, 1u);

  // A folder that cannot be written.
  const auto locked = folder.Path() / "locked";
  std::filesystem::create_directory(locked);
  // Without the write permission no file can be created in the folder, but it can still be listed,
  // which the check for emptiness needs.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const String lockedFile = (locked / "x.xlsx").string();
  const HRESULT hr = SaveAs(lockedFile, &info);
  // Permission bits do not hold back root, so the save may succeed there and the refusal is
  // checked only for other users.
  if (geteuid() != 0) {
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
  const String missing = (folder.Path() / "no-such-folder" / "x.xlsx").string();
  EXPECT_EQ(SaveAs(missing, &info), DISP_E_EXCEPTION);
  EXPECT_NE(info.bstrDescription.find("x.xlsx"), String::npos);
  // A failed save must not change the book's name. It stays the last file saved, which is the one
  // in the locked folder only when root's save went through.
  EXPECT_EQ(Get(book.Get(), kDispFullName).AsString(), hr == S_OK ? lockedFile : file);
}

// A number cell holds the shortest decimal that reads back as its value (97.85, which 16
// significant digits would store as 97.84999999999999), as the sheet's XML has it; texts that
// look like numbers and formulas' results keep theirs.
TEST_F(SaveTest, NumberCellsHoldTheirShortestDecimal) {
  TempFolder folder;
  const String file = (folder.Path() / "numbers.xlsx").string();
  const std::pair<const char*, const char*> cells[] = {
      {"A1", "97.85"}, {"A2", "539.82"}, {"A3", "9769.70"}, {"A4", "8288.7"}, {"A5", "-0.1"}, {"A6", "1E+20"},
      {"A7", "0.000001"}, {"A8", "'97.850000000000001"}, {"A9", "=A1+A2"}, {"A10", "12345678901.23"}};
  // Every entry goes in as a string, so the server's own reading decides what becomes a number, a
  // text or a formula.
  for (const auto& [address, text] : cells) Write(address, Variant(String(text)));
  ASSERT_EQ(SaveAs(file), S_OK);
  // Each cell's <v> text as the file stores it.
  const auto stored = RunPython(R"py(import sys, re, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
for m in re.finditer(r'<c r="([A-Z]+[0-9]+)"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v>', xml):
    print('%s=%s%s' % (m.group(1), 'typed ' if ' t="' in m.group(2) else '', m.group(3)))
)py",
                                file);
  // A8 is missing here because its stored value is a shared string index, checked separately
  // below. A9 keeps all the digits of its result, 637.6700000000001, as the rewriting leaves
  // formulas alone.
  const std::map<String, String> expected{{"A1", "97.85"},   {"A2", "539.82"},  {"A3", "9769.7"},
                                          {"A4", "8288.7"},  {"A5", "-0.1"},    {"A6", "1e+20"},
                                          {"A7", "1e-06"},   {"A9", "637.6700000000001"},
                                          {"A10", "12345678901.23"}};
  // The map is const and cannot be indexed with brackets, so a missing cell is turned into an
  // empty string, which then fails the comparison.
  for (const auto& [address, value] : expected) EXPECT_EQ(stored.count(address) ? stored.at(address) : "", value) << address;
  // The text is a shared string, its index typed.
  ASSERT_TRUE(stored.count("A8"));
  EXPECT_EQ(stored.at("A8").substr(0, 6), "typed ");
  // Another program reads the same values.
  const auto read = RunPython("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                              "print('A1=%r' % ws['A1'].value)\nprint('A8=%s' % ws['A8'].value)\n",
                              file);
  // Python's repr also prints the shortest decimal that reads back as the same value, so a stored
  // 97.84999999999999 would show up here.
  EXPECT_EQ(read.at("A1"), "97.85");
  EXPECT_EQ(read.at("A8"), "97.850000000000001");
}

// A sheet whose only number is already its shortest text is saved as the file library wrote
// it, without the copy that rewrites numbers; one that is not gets the copy. Each number is
// alone in its sheet, so each case decides whether the copy runs.
TEST_F(SaveTest, ALoneNumberIsStoredAsItsShortestDecimal) {
  TempFolder folder;
  const struct {
    const char* input;
    const char* stored;
  } cases[] = {
      {"303.25", "303.25"},          // already shortest: no copy
      {"8288.7", "8288.7"},          // 16 digits give the shortest
      {"-0.1", "-0.1"},
      {"97.85", "97.85"},            // 16 digits give 97.84999999999999
      {"1E+20", "1e+20"},            // the library's exponent is upper case
      {"1E+15", "1e+15"},            // 16 digits write all sixteen places
      {"0.000001", "1e-06"},
      {"0.30000000000000004", "0.3"},  // 16 digits lose the last one, and the copy cannot restore it
  };
  // The case's index is part of the file name, which lets the results of the single Python run be
  // matched to their cases afterwards.
  const auto fileOf = [&](size_t index) { return folder.Path() / ("alone" + std::to_string(index) + ".xlsx"); };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each pass overwrites A1 in the same book and saves under a new name, so every file holds
    // that one number and nothing else.
    Write("A1", Variant(String(cases[i].input)));
    ASSERT_EQ(SaveAs(fileOf(i).string()), S_OK) << cases[i].input;
  }
  // Each file's A1 as stored, read in one run.
  const auto stored = RunPython(R"py(import sys, re, zipfile, glob, os
for name in sorted(glob.glob(os.path.join(sys.argv[1], 'alone*.xlsx'))):
    xml = zipfile.ZipFile(name).read('xl/worksheets/sheet1.xml').decode()
    m = re.search(r'<c r="A1"[^>]*><v>([^<]*)</v>', xml)
    print('%s=%s' % (os.path.basename(name), m.group(1) if m else ''))
)py",
                                folder.Path());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const String name = fileOf(i).filename().string();
    // A file that is absent, or whose A1 does not match the script's pattern, yields an empty
    // string and fails with its input shown.
    EXPECT_EQ(stored.count(name) ? stored.at(name) : "", cases[i].stored) << cases[i].input;
  }
}
