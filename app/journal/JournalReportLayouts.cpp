/*
 * Builds the text form of the journal dialog's data pipelines and printed reports and returns it
 * as one string. Small builder functions turn names, boxes and text looks into a tree of
 * LayoutObject values: printables go into bands, bands into groups and reports. One function per
 * report puts such a tree together, and Render finally writes the trees depth first as nested
 * "object ... end" blocks. Components and events are tied together purely by the names written
 * here, so a handler or component name must match the one the dialog's code uses. Some builders
 * insert lines at counted positions in another builder's property list, which makes the order of
 * those lines part of their contract.
 */
#include "app/journal/JournalReportLayouts.h"

#include "app/journal/JournalScripts.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// One object of the text form: its property lines and its children.
struct LayoutObject {
  std::string name;
  std::string className;
  // Complete "Name = value" lines, already quoted where the value is a string; they are written
  // out unchanged and in this order.
  std::vector<std::string> properties;
  std::vector<LayoutObject> children;
};

// Writes the properties before the children, as the form text requires, and indents by two spaces
// per level. A label at depth 3 therefore has its "object" line after six spaces and its
// properties after eight.
void Render(const LayoutObject& object, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "object " + object.name + ": " + object.className + "\n";
  for (const std::string& property : object.properties) out += indent + "  " + property + "\n";
  for (const LayoutObject& child : object.children) Render(child, depth + 1, out);
  out += indent + "end\n";
}

// Form text encloses strings in apostrophes and doubles an apostrophe inside them, so O'Neil
// becomes 'O''Neil'. Names of components, handlers and enumeration values must not go through
// here, as they are written bare.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Where a printable lies in its band, in thousandths of a millimetre.
struct Box {
  // Box literals are given in this order, while AddBox writes height, left, top and width; {12000,
  // 0, 25000, 4000} is a box 12 mm from the left, 25 mm wide and 4 mm high.
  int left, top, width, height;
};

// Appends exactly four lines; Sum counts on that number when it inserts its extra lines.
void AddBox(LayoutObject& object, const Box& box) {
  object.properties.push_back("mmHeight = " + std::to_string(box.height));
  object.properties.push_back("mmLeft = " + std::to_string(box.left));
  object.properties.push_back("mmTop = " + std::to_string(box.top));
  object.properties.push_back("mmWidth = " + std::to_string(box.width));
}

// The size is in points; without the right flag the text keeps the component's default alignment.
struct TextLook {
  int size = 8;
  bool bold = false;
  bool right = false;
};

constexpr TextLook kBody{8, false, false};
constexpr TextLook kBold{8, true, false};
constexpr TextLook kAmount{8, false, true};

// Adds six lines, or seven for right-aligned text. As the number varies, code that inserts at a
// fixed place should count from the start or the end of the list, not across these lines.
void AddLook(LayoutObject& object, const TextLook& look) {
  object.properties.push_back("Font.Charset = DEFAULT_CHARSET");
  object.properties.push_back("Font.Color = clBlack");
  object.properties.push_back("Font.Name = 'Arial'");
  object.properties.push_back("Font.Size = " + std::to_string(look.size));
  object.properties.push_back(look.bold ? "Font.Style = [fsBold]" : "Font.Style = []");
  if (look.right) object.properties.push_back("TextAlignment = taRightJustified");
  object.properties.push_back("Transparent = True");
}

LayoutObject Label(const std::string& name, const std::string& caption, const Box& box, const TextLook& look = kBody,
                   std::initializer_list<std::string> extra = {}) {
  // AutoSize is switched off so that the label keeps the width of its box; otherwise it would
  // shrink to its text and a right-aligned amount would no longer line up with its column. Where
  // an OnGetText line is among the extras, the caption is only the initial text that the handler
  // may replace.
  LayoutObject label{name, "TppLabel", {"Caption = " + Quoted(caption), "AutoSize = False"}, {}};
  AddLook(label, look);
  label.properties.insert(label.properties.end(), extra);
  AddBox(label, box);
  return label;
}

LayoutObject DBText(const std::string& name, const std::string& pipeline, const std::string& field, const Box& box,
                    const TextLook& look = kBody, std::initializer_list<std::string> extra = {},
                    const char* className = "TppDBText") {
  // The pipeline is written twice: here as a bare component reference, and at the end as a quoted
  // name. RowCount relies on these two lines standing first, and Sum relies on the list ending
  // with the four box lines and DataPipelineName.
  LayoutObject text{name, className, {"DataField = " + Quoted(field), "DataPipeline = " + pipeline}, {}};
  AddLook(text, look);
  text.properties.insert(text.properties.end(), extra);
  AddBox(text, box);
  text.properties.push_back("DataPipelineName = " + Quoted(pipeline));
  return text;
}

// The running count of the rows printed, shown with the format "0".
LayoutObject RowCount(const std::string& name, const std::string& pipeline, const std::string& field, const Box& box,
                      std::initializer_list<std::string> extra = {}, const TextLook& look = kBody) {
  // A ResetGroup line among the extras makes the count start again with that group; without it the
  // count runs on through the report, which is how the NO columns number their rows.
  std::vector<std::string> settings{"DBCalcType = dcCount", "DisplayFormat = '0'"};
  settings.insert(settings.end(), extra);
  LayoutObject count = DBText(name, pipeline, field, box, look, {}, "TppDBCalc");
  // Position 2 lies just behind DataField and DataPipeline, the two lines DBText writes first, so
  // the calculation settings come ahead of the font lines.
  count.properties.insert(count.properties.begin() + 2, settings.begin(), settings.end());
  return count;
}

LayoutObject Sum(const std::string& name, const std::string& pipeline, const std::string& field, const Box& box,
                 const std::string& format, const TextLook& look, std::initializer_list<std::string> extra = {}) {
  // No DBCalcType is written, so the component keeps its default calculation, a sum. The format
  // goes in as an extra of DBText and thus lands between the look and the box.
  LayoutObject sum = DBText(name, pipeline, field, box, look, {"DisplayFormat = " + Quoted(format)}, "TppDBCalc");
  // The last five lines are the four from AddBox and DataPipelineName, so the extras go in
  // directly before mmHeight. A change to the tail of DBText needs the same change to this number.
  sum.properties.insert(sum.properties.end() - 5, extra);
  return sum;
}

// The variable type is an enumeration value and stays unquoted; a null format writes no
// DisplayFormat line and leaves the component's own format in force.
LayoutObject SystemVariable(const std::string& name, const char* varType, const Box& box, const TextLook& look = kBody,
                            const char* format = nullptr) {
  LayoutObject variable{name, "TppSystemVariable", {}, {}};
  if (format) variable.properties.push_back("DisplayFormat = " + Quoted(format));
  variable.properties.push_back(std::string("VarType = ") + varType);
  AddLook(variable, look);
  AddBox(variable, box);
  return variable;
}

// The thickness of the line comes from Weight; the box only reserves the space for it, so a box
// height of 1000 does not mean a rule 1 mm thick.
LayoutObject Rule(const std::string& name, const Box& box) {
  LayoutObject line{name, "TppLine", {"Weight = 0.75"}, {}};
  AddBox(line, box);
  return line;
}

// The extras, such as an event line, come first in the property list. A height of 0 is used for
// bands that must exist but print nothing, like the header of a group that has only a footer.
LayoutObject Band(const std::string& name, const char* className, int height, std::vector<LayoutObject> children,
                  std::initializer_list<std::string> extra = {}) {
  LayoutObject band{name, className, extra, std::move(children)};
  band.properties.push_back("mmBottomOffset = 0");
  band.properties.push_back("mmHeight = " + std::to_string(height));
  band.properties.push_back("mmPrintPosition = 0");
  return band;
}

// The group breaks whenever the field's value differs from that of the row before, so the rows
// must arrive ordered by that field; rows ordered A, B, A would give two separate groups for A.
// The header has to be the first child and the footer the second.
LayoutObject Group(const std::string& name, const std::string& field, const std::string& pipeline, bool reprint,
                   LayoutObject header, LayoutObject footer) {
  LayoutObject group{name, "TppGroup", {"BreakName = " + Quoted(field), "DataPipeline = " + pipeline}, {}};
  // Only the departure from the default is written: with reprint set, the line is left out and the
  // header is repeated on following pages.
  if (!reprint) group.properties.push_back("ReprintOnSubsequentPage = False");
  group.children.push_back(std::move(header));
  group.children.push_back(std::move(footer));
  return group;
}

// The papers of the reports: name, size code and size.
struct Paper {
  const char* name;
  int code;
  // Measured in thousandths of a millimetre with the sheet upright; Report swaps the two for
  // landscape, so the table needs no second entry per paper.
  int width, height;
};
constexpr Paper kLetter{"Letter", 1, 215900, 279400};
constexpr Paper kA4{"A4", 9, 210000, 297000};
// A quarter of an inch, 6.35 mm, used on the four sides; the usable widths further down subtract
// it twice.
constexpr int kMargin = 6350;

// The children are the bands, the groups and, for one report, a code module, in the order in which
// they are to be written. The preview handler is given by its bare method name and must exist in
// the dialog.
LayoutObject Report(const std::string& name, const std::string& pipeline, const Paper& paper, bool landscape,
                    bool twoPasses, const char* previewHandler, std::vector<LayoutObject> children) {
  LayoutObject report{name, "TppReport", {"AutoStop = False"}, std::move(children)};
  // A text that shows the number of pages in the set can only be filled once the whole report has
  // been laid out, so a layout with vtPageSetDesc has to ask for two passes.
  if (twoPasses) report.properties.push_back("PassSetting = psTwoPass");
  // Landscape exchanges the sides while the paper code stays the same: Letter becomes 279400 wide
  // and 215900 high.
  const int width = landscape ? paper.height : paper.width;
  const int height = landscape ? paper.width : paper.height;
  report.properties.insert(report.properties.end(),
                           {"PrinterSetup.BinName = 'Default'", "PrinterSetup.DocumentName = 'Report'",
                            landscape ? "PrinterSetup.Orientation = poLandscape" : "PrinterSetup.Orientation = poPortrait",
                            std::string("PrinterSetup.PaperName = ") + Quoted(paper.name),
                            "PrinterSetup.PrinterName = 'Default'",
                            "PrinterSetup.mmMarginBottom = " + std::to_string(kMargin),
                            "PrinterSetup.mmMarginLeft = " + std::to_string(kMargin),
                            "PrinterSetup.mmMarginRight = " + std::to_string(kMargin),
                            "PrinterSetup.mmMarginTop = " + std::to_string(kMargin),
                            "PrinterSetup.mmPaperHeight = " + std::to_string(height),
                            "PrinterSetup.mmPaperWidth = " + std::to_string(width),
                            "PrinterSetup.PaperSize = " + std::to_string(paper.code), "DeviceType = 'Screen'",
                            std::string("OnPreviewFormCreate = ") + previewHandler, "Version = '7.04'",
                            "mmColumnWidth = 0", "DataPipelineName = " + Quoted(pipeline)});
  return report;
}

// Reports refer to a pipeline by its component name, not by the user name. The two can differ:
// ppBDEPipeline1 carries the user name BDEPipeline2.
LayoutObject Pipeline(const std::string& name, const std::string& dataSource, const std::string& userName,
                      std::vector<LayoutObject> fields = {}) {
  return {name, "TppBDEPipeline", {"DataSource = " + dataSource, "UserName = " + Quoted(userName)}, std::move(fields)};
}

// The GLCOST fields of the journal pipelines, with the lengths of the table's columns.
std::vector<LayoutObject> GLCostFields(const std::string& pipeline) {
  struct Field {
    const char* name;
    const char* type;
    // Zero for columns that are not strings; such fields are then written with a width and length
    // of 10.
    int length;
  };
  static const Field fields[] = {
      {"DEBIT_CREDIT", "dtString", 1}, {"COST_CENTRE", "dtString", 8}, {"GLCODE", "dtString", 30},
      {"EMPCODE", "dtString", 12},     {"AMOUNT", "dtCurrency", 0},    {"GLDESC", "dtString", 40},
      {"LINE", "dtInteger", 0},        {"FORMAT_AMOUNT", "dtString", 12}, {"CHAR1", "dtString", 40},
      {"GLLINE", "dtString", 2},       {"CREDIT", "dtCurrency", 0},    {"DEBIT", "dtCurrency", 0},
      {"DEPARTMENT", "dtString", 8},   {"PROJECT", "dtString", 8},     {"CHAR2", "dtString", 40},
      {"DIVISION", "dtString", 8},     {"LOCATION", "dtString", 8},    {"DESCR", "dtString", 60}};
  std::vector<LayoutObject> children;
  int position = 0;
  for (const Field& field : fields) {
    // The pipeline's name is put in front because both journal pipelines declare these fields and
    // component names must be unique in the form: BDEPipeline1ppField1 and ppBDEPipeline1ppField1.
    LayoutObject child{pipeline + "ppField" + std::to_string(position + 1), "TppField",
                       {"FieldAlias = " + Quoted(field.name), std::string("FieldName = ") + Quoted(field.name)},
                       {}};
    // String is the component's default type, so only the currency and integer fields get a
    // DataType line.
    if (std::string(field.type) != "dtString") child.properties.push_back(std::string("DataType = ") + field.type);
    child.properties.push_back("DisplayWidth = " + std::to_string(field.length ? field.length : 10));
    child.properties.push_back("FieldLength = " + std::to_string(field.length ? field.length : 10));
    // Positions start at 0 but the names at 1, so DEBIT_CREDIT is ppField1 at position 0. The
    // increment happens here, after the name has been built from the old value.
    child.properties.push_back("Position = " + std::to_string(position++));
    children.push_back(std::move(child));
  }
  return children;
}

// ---- the journals' common header ----

struct Column {
  const char* title;
  int left, width;
  // Set for amount columns, so that the title lines up with the right-aligned figures below it.
  bool right = false;
  // A hidden column is still written to the layout, with Visible = False, and still takes a
  // heading number.
  bool visible = true;
};

// Company name, "Date :" and the date, the title, the page text, the period line, the column
// titles and a rule: the header of the four journal reports.
LayoutObject JournalHeader(const std::string& prefix, int width, const char* title, const char* dateType,
                           std::vector<LayoutObject> pageTexts, const std::vector<Column>& columns,
                           const TextLook& body) {
  // The date and, in the callers, the page text fill the last 40 mm of the line. On landscape
  // Letter the width of 266700 puts the date at 226700 and its label 12 mm before it, at 214700.
  const int right = width - 40000;
  std::vector<LayoutObject> children{
      Label(prefix + "Company", "Company Name", {0, 0, 120000, 6000}, {12, true, false},
            {"OnGetText = ppReport1Label8GetText"}),
      Label(prefix + "DateLabel", "Date :", {right - 12000, 0, 12000, 4000}, body),
      SystemVariable(prefix + "Date", dateType, {right, 0, 40000, 4000}, body, "DD/MM/YYYY"),
      Label(prefix + "Title", title, {0, 8000, 100000, 5000}, {body.size, true, false})};
  // The page texts arrive ready made because the reports differ here: ErrorReport passes a label
  // and a number, the others a single system variable. They are moved out of the parameter, which
  // is this function's own copy.
  for (LayoutObject& page : pageTexts) children.push_back(std::move(page));
  children.push_back(
      Label(prefix + "Period", "Period", {0, 15000, 100000, 4000}, body, {"OnGetText = ppReport1Label14GetText"}));
  int n = 0;
  for (const Column& column : columns) {
    // Numbering from 1 in column order gives the headings unique names under the report's prefix;
    // inserting a column renames those after it.
    const std::string name = prefix + "Heading" + std::to_string(++n);
    // The titles share the line at 22 mm, just above the rule at 27 mm, and the band's height of
    // 29 mm leaves 1 mm below that rule.
    const Box box{column.left, 22000, column.width, 4000};
    const TextLook look{body.size, false, column.right};
    children.push_back(column.visible ? Label(name, column.title, box, look)
                                      : Label(name, column.title, box, look, {"Visible = False"}));
  }
  children.push_back(Rule(prefix + "HeaderRule", {0, 27000, width, 1000}));
  return Band(prefix + "HeaderBand", "TppHeaderBand", 29000, std::move(children));
}

// "Grand Total" and the dialog's debit and credit totals between rules.
LayoutObject TotalsSummary(const std::string& prefix, int width, int debitLeft, int creditLeft) {
  // The two amounts are not summed by the report: their handlers print the totals the dialog
  // holds, and "0.00" is only the initial caption. The "Grand Total" label starts 40 mm left of
  // the debit column, so with debits at 178000 it runs from 138000 to 168000 and leaves a gap of
  // 10 mm.
  return Band(prefix + "SummaryBand", "TppSummaryBand", 12000,
              {Rule(prefix + "TotalRuleAbove", {0, 0, width, 1000}),
               Label(prefix + "GrandTotal", "Grand Total", {debitLeft - 40000, 3000, 30000, 4000}),
               Label(prefix + "DebitTotal", "0.00", {debitLeft, 3000, 30000, 4000}, kAmount,
                     {"OnGetText = ppLabelDR2GetText"}),
               Label(prefix + "CreditTotal", "0.00", {creditLeft, 3000, 30000, 4000}, kAmount,
                     {"OnGetText = ppLabelCR1GetText"}),
               Rule(prefix + "TotalRuleBelow", {0, 8000, width, 1000})});
}

// Printable widths after both side margins: 266700, 203200, 197300 and 284300. A column whose left
// plus width goes beyond the width of its report would run into the margin.
constexpr int kLetterLandscapeWidth = 279400 - 2 * kMargin;
constexpr int kLetterPortraitWidth = 215900 - 2 * kMargin;
constexpr int kA4PortraitWidth = 210000 - 2 * kMargin;
constexpr int kA4LandscapeWidth = 297000 - 2 * kMargin;

// Both amount cells read AMOUNT, and their handlers blank the one that does not belong to the
// row's side, so each row shows its amount once. Headings and cells are separate lists; moving a
// column means changing its left position in both.
LayoutObject Journal1() {
  const std::string pl = "BDEPipeline1";
  const int width = kLetterLandscapeWidth;
  return Report(
      "ppReport1", pl, kLetter, true, false, "ppReport1PreviewFormCreate",
      {JournalHeader("ppReport1", width, "CHECKING REPORT", "vtPrintDateTime",
                     {SystemVariable("ppReport1Page", "vtPageNoDesc", {width - 40000, 8000, 40000, 4000})},
                     {{"NO", 0, 10000},
                      {"COST CENTRE ", 12000, 25000},
                      {"ACC#", 40000, 40000},
                      {"DESCRIPTION", 82000, 80000},
                      {"D/C", 165000, 10000},
                      {"DR-AMOUNT", 178000, 30000, true},
                      {"CR-AMOUNT", 212000, 30000, true}},
                     kBody),
       Band("ppReport1DetailBand", "TppDetailBand", 5000,
            {RowCount("ppReport1Count", pl, "DEBIT_CREDIT", {0, 0, 10000, 4000}),
             DBText("ppReport1CostCentre", pl, "COST_CENTRE", {12000, 0, 25000, 4000}),
             DBText("ppReport1Account", pl, "GLCODE", {40000, 0, 40000, 4000}),
             DBText("ppReport1Description", pl, "GLDESC", {82000, 0, 80000, 4000}),
             DBText("ppReport1Side", pl, "DEBIT_CREDIT", {165000, 0, 10000, 4000}),
             DBText("ppReport1Debit", pl, "AMOUNT", {178000, 0, 30000, 4000}, kAmount,
                    {"DisplayFormat = '#####0.00'", "OnGetText = ppReport1DBText5GetText"}),
             DBText("ppReport1Credit", pl, "AMOUNT", {212000, 0, 30000, 4000}, kAmount,
                    {"DisplayFormat = '####0.00'", "OnGetText = ppReport1DBText6GetText"})}),
       TotalsSummary("ppReport1", width, 178000, 212000)});
}

// The rows of this pipeline carry their texts in the journal's columns: the allowance or deduction
// code is read from EMPCODE, and GLCODE is printed beside it without a heading. The larger body
// size applies to the header as well, which is why it is passed on to JournalHeader.
LayoutObject ErrorReport() {
  const std::string pl = "ppBDEPipelineCHECK";
  const int width = kLetterPortraitWidth;
  const TextLook body{10, false, false};
  return Report(
      "ppReport2", pl, kLetter, false, true, "ppReport2PreviewFormCreate",
      {JournalHeader("ppReport2", width, "ERROR CHECKING REPORT", "vtDate",
                     {Label("ppReport2PageLabel", "Page :", {width - 52000, 8000, 12000, 4000}, body),
                      SystemVariable("ppReport2Page", "vtPageNo", {width - 40000, 8000, 40000, 4000}, body)},
                     {{"NO", 0, 12000}, {"ALLOWANCE/DEDUCTION CODE", 14000, 60000}}, body),
       Band("ppReport2DetailBand", "TppDetailBand", 6000,
            {RowCount("ppReport2Count", pl, "EMPCODE", {0, 0, 12000, 5000}, {}, body),
             DBText("ppReport2Code", pl, "EMPCODE", {14000, 0, 30000, 5000}, body),
             DBText("ppReport2Description", pl, "GLCODE", {46000, 0, 100000, 5000}, body)}),
       Band("ppReport2SummaryBand", "TppSummaryBand", 0, {})});
}

// The ALLW/DEDU heading and the EMPCODE cell are hidden and lie at 62000, the same place as the
// description. Making them visible means hiding or moving the description, or the two would print
// over each other.
LayoutObject SegmentJournal() {
  const std::string pl = "BDEPipeline1";
  const int width = kLetterPortraitWidth;
  // The three cells share one field and one handler; the tag tells the handler which piece to
  // return. While the query is open, the handler rebuilds the text from COST_CENTRE and GLCODE, so
  // tag 1 prints the first two characters, tag 2 the next three and tag 3 up to six after those.
  auto segment = [&](const char* name, int tag, int left, int widthOf) {
    return DBText(name, pl, "GLCODE", {left, 0, widthOf, 4000}, kBody,
                  {"OnGetText = ppReport1DBText3GetText", "Tag = " + std::to_string(tag)});
  };
  return Report(
      "ppReport3", pl, kLetter, false, false, "ppReport1PreviewFormCreate",
      {JournalHeader("ppReport3", width, "CHECKING REPORT", "vtPrintDateTime",
                     {SystemVariable("ppReport3Page", "vtPageNoDesc", {width - 40000, 8000, 40000, 4000})},
                     {{"NO", 0, 8000},
                      {"PROGRAM", 9000, 15000},
                      {"OBJECT", 25000, 15000},
                      {"ACCOUNT#", 41000, 20000},
                      {"DESCRIPTION", 62000, 60000},
                      {"ALLW/DEDU", 62000, 20000, false, false},
                      {"D/C", 123000, 8000},
                      {"DR-AMOUNT", 132000, 30000, true},
                      {"CR-AMOUNT", 165000, 30000, true}},
                     kBody),
       Band("ppReport3DetailBand", "TppDetailBand", 5000,
            {RowCount("ppReport3Count", pl, "DEBIT_CREDIT", {0, 0, 8000, 4000}),
             segment("ppDBText3", 1, 9000, 15000), segment("ppDBText8", 2, 25000, 15000),
             segment("ppDBText9", 3, 41000, 20000),
             DBText("ppReport3Description", pl, "GLDESC", {62000, 0, 60000, 4000}),
             DBText("ppReport3Item", pl, "EMPCODE", {62000, 0, 20000, 4000}, kBody, {"Visible = False"}),
             DBText("ppReport3Side", pl, "DEBIT_CREDIT", {123000, 0, 8000, 4000}),
             DBText("ppReport3Debit", pl, "AMOUNT", {132000, 0, 30000, 4000}, kAmount,
                    {"DisplayFormat = '#####0.00'", "OnGetText = ppReport1DBText5GetText"}),
             DBText("ppReport3Credit", pl, "AMOUNT", {165000, 0, 30000, 4000}, kAmount,
                    {"DisplayFormat = '####0.00'", "OnGetText = ppReport1DBText6GetText"})}),
       TotalsSummary("ppReport3", width, 132000, 165000)});
}

// Unlike the other journals with totals, this one reads separate DEBIT and CREDIT columns, so it
// needs no blanking handlers and lets the report add up the figures. The sums in the summary run
// through the whole report, while those in the group footer name ResetGroup and start again with
// each GLCODE group. An account gets a single subtotal only if the query orders its rows by
// GLCODE.
LayoutObject AccountJournal() {
  const std::string pl = "BDEPipeline1";
  const int width = kA4PortraitWidth;
  return Report(
      "ppReportA4", pl, kA4, false, true, "ppReport1PreviewFormCreate",
      {JournalHeader("ppReportA4", width, "CHECKING REPORT", "vtPrintDateTime",
                     {SystemVariable("ppReportA4Page", "vtPageSetDesc", {width - 40000, 8000, 40000, 4000})},
                     {{"NO", 0, 8000},
                      {"ACC#", 9000, 30000},
                      {"COST CENTER", 40000, 20000},
                      {"DESCRIPTION", 61000, 60000},
                      {"DR/CR", 122000, 10000},
                      {"DR-AMOUNT", 133000, 30000, true},
                      {"CR-AMOUNT", 165000, 30000, true}},
                     kBody),
       Band("ppReportA4DetailBand", "TppDetailBand", 5000,
            {RowCount("ppReportA4Count", pl, "GLCODE", {0, 0, 8000, 4000}),
             DBText("ppReportA4Account", pl, "GLCODE", {9000, 0, 30000, 4000}),
             DBText("ppReportA4CostCentre", pl, "COST_CENTRE", {40000, 0, 20000, 4000}),
             DBText("ppReportA4Description", pl, "GLDESC", {61000, 0, 60000, 4000}),
             DBText("ppReportA4Side", pl, "DEBIT_CREDIT", {122000, 0, 10000, 4000}),
             DBText("ppReportA4Debit", pl, "DEBIT", {133000, 0, 30000, 4000}, kAmount, {"DisplayFormat = '#####0.00'"}),
             DBText("ppReportA4Credit", pl, "CREDIT", {165000, 0, 30000, 4000}, kAmount,
                    {"DisplayFormat = '####0.00'"})}),
       Band("ppReportA4SummaryBand", "TppSummaryBand", 8000,
            {Rule("ppReportA4TotalRule", {0, 0, width, 1000}),
             Label("ppReportA4GrandTotal", "Grand Total ", {93000, 2000, 30000, 4000}),
             Sum("ppReportA4DebitTotal", pl, "DEBIT", {133000, 2000, 30000, 4000}, "#####0.00", kAmount),
             Sum("ppReportA4CreditTotal", pl, "CREDIT", {165000, 2000, 30000, 4000}, "####0.00", kAmount)}),
       Group("ppReportA4Group", "GLCODE", pl, true, Band("ppReportA4GroupHeader", "TppGroupHeaderBand", 0, {}),
             Band("ppReportA4GroupFooter", "TppGroupFooterBand", 6000,
                  {DBText("ppReportA4GroupAccount", pl, "GLCODE", {9000, 1000, 30000, 4000}),
                   Label("ppReportA4SubTotal", "Sub Total ", {93000, 1000, 30000, 4000}),
                   Sum("ppReportA4GroupDebit", pl, "DEBIT", {133000, 1000, 30000, 4000}, "#####0.00", kAmount,
                       {"ResetGroup = ppReportA4Group"}),
                   Sum("ppReportA4GroupCredit", pl, "CREDIT", {165000, 1000, 30000, 4000}, "####0.00", kAmount,
                       {"ResetGroup = ppReportA4Group"})}))});
}

// Prints a plain table of fifteen columns with two lines of headings. These stand in a title band,
// not a header band, so they appear once at the start and are not repeated on later pages.
LayoutObject TemplateJournal() {
  const std::string pl = "BDEPipeline1";
  // The codes, the titles and the cases of the switch below belong together by index, so a new or
  // moved column has to be changed in the three places and in the loop's limit.
  static const char* const codes[] = {"BLDAT", "BLART", "BUDAT", "MONAT", "WAERS", "XBLNR", "WRBTR", "KOSTL",
                                      "NEWBS", "NEWKO", "PRCTR", "AUFNR", "MWSKZ", "ZUONR", "SGTXT"};
  static const char* const titles[] = {"D.Date",   "Doc. Type",   "P.date",  "Period",       "Currency",
                                       "Ref. Doc.", "Amount",     "Cost Center", "Post. Key", "Account",
                                       "Profit Center", "Order",  "Tax Code", "Desc",        "Text"};
  std::vector<LayoutObject> headings, cells;
  for (int i = 0; i < 15; ++i) {
    // Columns of 18 mm stand 18.9 mm apart. The last one starts at 14 * 18900 = 264600 and ends at
    // 282600, just inside the 284300 that landscape A4 leaves between the margins.
    const int left = i * 18900;
    headings.push_back(Label("ppJournalCode" + std::to_string(i + 1), codes[i], {left, 0, 18000, 4000}, kBold));
    headings.push_back(Label("ppJournalTitle" + std::to_string(i + 1), titles[i], {left, 5000, 18000, 4000}, kBold));
    const Box box{left, 0, 18000, 4000};
    const std::string cell = "ppJournalCell" + std::to_string(i + 1);
    // Cells are fixed texts, database fields or labels with a stand-by caption such as "DATE" or
    // "MTH". Those that have a name of their own instead of ppJournalCell and a number are the
    // period, month, side and description texts, so check the code module's program before
    // renaming them.
    switch (i) {
      case 0: cells.push_back(Label("ppJournalPeriod", "DATE", box)); break;
      case 1: cells.push_back(Label(cell, "SA", box)); break;
      case 2: cells.push_back(Label("ppJournalPeriod2", "DATE", box)); break;
      case 3: cells.push_back(Label("ppJournalMonth", "MTH", box)); break;
      case 4: cells.push_back(Label(cell, "SGD", box)); break;
      case 5: cells.push_back(Label(cell, "CL", box)); break;
      case 6: cells.push_back(DBText(cell, pl, "AMOUNT", box, kAmount, {"DisplayFormat = '0.00'"})); break;
      case 7: cells.push_back(DBText(cell, pl, "COST_CENTRE", box)); break;
      case 8: cells.push_back(DBText("ppJournalSide", pl, "DEBIT_CREDIT", box)); break;
      case 9: cells.push_back(DBText(cell, pl, "GLCODE", box)); break;
      case 14: cells.push_back(Label("ppJournalDescription", "DESC", box)); break;
      // Columns 11 to 14, PRCTR to ZUONR, stay empty but keep their cells and headings, so that
      // the text column remains the fifteenth.
      default: cells.push_back(Label(cell, "", box)); break;
    }
  }
  // The handlers filling the period, month, description and debit/credit texts.
  LayoutObject codeModule{"raCodeModule1", "TraCodeModule",
                          {"ProgramStream = {" + JournalCodeModuleProgramStream("        ") + "}"}, {}};
  // The code module is a child of the report itself, behind the bands, and its program stream is
  // written in braces as binary data rather than as a quoted string.
  return Report("ppReportJournal", pl, kA4, true, false, "ppReport1PreviewFormCreate",
                {Band("ppJournalTitleBand", "TppTitleBand", 10000, std::move(headings)),
                 Band("ppJournalDetailBand", "TppDetailBand", 5000, std::move(cells)), std::move(codeModule)});
}

// The page text, title, print time and heading stand in the title band and thus print only at the
// start; later pages hold nothing but names. Two passes are needed for the page count in the page
// text.
LayoutObject TrialCheckList() {
  const std::string pl = "ppBDEPipelineCheckRpt";
  return Report("ppReportCheck", pl, kA4, false, true, "ppReport1PreviewFormCreate",
                {Band("ppReportCheckTitleBand", "TppTitleBand", 14000,
                      {SystemVariable("ppReportCheckPage", "vtPageSetDesc", {0, 0, 40000, 4000}, kBold),
                       Label("ppReportCheckTitle", "Trial Balance Error  - Employee Listing         ",
                             {45000, 0, 100000, 4000}, kBold),
                       SystemVariable("ppReportCheckPrinted", "vtPrintDateTime", {150000, 0, 45000, 4000}, kBold),
                       Label("ppReportCheckHeading", "EMPLOYEE#", {0, 8000, 40000, 4000}, kBold)}),
                 Band("ppReportCheckDetailBand", "TppDetailBand", 5000,
                      {DBText("ppReportCheckName", pl, "NAME", {0, 0, 40000, 4000})})});
}

// Lists the journal rows by employee and closes each group with its debit and credit sums, which
// turn red when they do not agree. The group breaks on EMPCODE, so the rows must come ordered by
// it; otherwise one employee's figures are split over several footers and compared in parts.
LayoutObject GLCheckingReport() {
  const std::string pl = "ppBDEPipeline1";
  const int width = kA4LandscapeWidth;
  struct Field {
    const char* title;
    const char* field;
    int left, width;
  };
  // Heading and source column often differ: NAME is read from CHAR2, PAY ITEMS from CHAR1 and
  // DESCR from GLDESC, although the pipeline also has a field called DESCR. The last column ends
  // at 284000, leaving 0.3 mm of the printable width.
  static const Field fields[] = {{"EMPCODE", "EMPCODE", 0, 25000},      {"NAME", "CHAR2", 26000, 45000},
                                 {"COSTCTR", "COST_CENTRE", 72000, 20000}, {"GLCODE", "GLCODE", 93000, 30000},
                                 {"DEPARTMENT", "DEPARTMENT", 124000, 22000}, {"PAY ITEMS", "CHAR1", 147000, 40000},
                                 {"DEBIT", "DEBIT", 188000, 25000},     {"CREDIT", "CREDIT", 214000, 25000},
                                 {"DESCR", "GLDESC", 240000, 44000}};
  std::vector<LayoutObject> headings, cells;
  int n = 0;
  for (const Field& f : fields) {
    ++n;
    // Decided by the source field and not by the title, so changing a heading does not affect the
    // alignment or the number format of its column.
    const bool amount = std::string(f.field) == "DEBIT" || std::string(f.field) == "CREDIT";
    headings.push_back(Label("ppGLCheckHeading" + std::to_string(n), f.title, {f.left, 0, f.width, 4000},
                             {8, true, amount}));
    cells.push_back(DBText("ppGLCheckCell" + std::to_string(n), pl, f.field, {f.left, 0, f.width, 4000},
                           amount ? kAmount : kBody, amount ? std::initializer_list<std::string>{"DisplayFormat = '0.00'"}
                                                            : std::initializer_list<std::string>{}));
  }
  headings.push_back(Rule("ppGLCheckHeadingRule", {0, 5000, width, 1000}));
  const TextLook boldAmount{8, true, true};
  // The group's footer band starts the colouring handler before it is generated, in time for the
  // colour to show. That handler looks up ppDBCalcGLCheckDebit and ppDBCalcGLCheckCredit by name
  // and returns silently if one is not found, so a renamed sum would just never turn red. Their
  // ResetGroup lines keep the comparison to one employee.
  return Report(
      "ppReportGLCHECK", pl, kA4, true, true, "ppReport1PreviewFormCreate",
      {Band("ppGLCheckTitleBand", "TppTitleBand", 8000,
            {Label("ppGLCheckTitle", "GL Checking Report", {0, 0, 100000, 6000}, {12, true, false})}),
       Band("ppGLCheckHeaderBand", "TppHeaderBand", 7000, std::move(headings)),
       Band("ppGLCheckDetailBand", "TppDetailBand", 5000, std::move(cells)),
       Band("ppGLCheckFooterBand", "TppFooterBand", 8000,
            {Rule("ppGLCheckFooterRule", {0, 0, width, 1000}),
             SystemVariable("ppGLCheckPrinted", "vtPrintDateTime", {0, 2000, 50000, 4000}),
             SystemVariable("ppGLCheckPage", "vtPageSetDesc", {width - 40000, 2000, 40000, 4000})}),
       Group("ppGroupGLCHECK", "EMPCODE", pl, false, Band("ppGroupHeaderBand2", "TppGroupHeaderBand", 0, {}),
             Band("ppGroupFooterBand2", "TppGroupFooterBand", 6000,
                  {Sum("ppDBCalcGLCheckDebit", pl, "DEBIT", {188000, 1000, 25000, 4000}, "0.00", boldAmount,
                       {"ResetGroup = ppGroupGLCHECK"}),
                   Sum("ppDBCalcGLCheckCredit", pl, "CREDIT", {214000, 1000, 25000, 4000}, "0.00", boldAmount,
                       {"ResetGroup = ppGroupGLCHECK"})},
                  {"BeforeGenerate = ppGroupFooterBand2BeforeGenerate"}))});
}

// Lists employees by department with a count per group and one for the whole report. The group
// count resets with ppGroupFelmor, while the count in the summary has no reset and runs to the
// end. The rows must be ordered by DEPT_CODE, or a department is listed and counted in several
// parts.
LayoutObject HeadCountReport() {
  const std::string pl = "ppBDEPipeline2";
  // Held in a named variable so that the strings live until the end of the function and can serve
  // three cells. The shared handler tells these cells apart by name: ppDBText35 looks up the
  // department, ppDBText36 the occupation and ppDBText41 the cost centre, so their names must stay
  // as they are.
  const std::initializer_list<std::string> described{"OnGetText = ppDBText35GetText"};
  return Report(
      "ppReportFELMORHEADCOUNT", pl, kLetter, false, true, "ppReport1PreviewFormCreate",
      {Band("ppFelmorTitleBand", "TppTitleBand", 12000,
            {SystemVariable("ppFelmorPrinted", "vtPrintDateTime", {0, 0, 50000, 4000}),
             Label("ppFelmorTitle", "Head Count Checking Report", {0, 5000, 100000, 6000}, {12, true, false})}),
       Band("ppFelmorHeaderBand", "TppHeaderBand", 6000,
            {Label("ppFelmorHeading1", "EMPCODE", {0, 0, 25000, 4000}, kBold),
             Label("ppFelmorHeading2", "OCCUPATION", {90000, 0, 50000, 4000}, kBold),
             Label("ppFelmorHeading3", "COST CTR", {145000, 0, 50000, 4000}, kBold)}),
       Band("ppFelmorDetailBand", "TppDetailBand", 5000,
            {DBText("ppFelmorEmployee", pl, "EMP_CODE", {0, 0, 25000, 4000}),
             DBText("ppFelmorName", pl, "EMP_NAME", {27000, 0, 60000, 4000}),
             DBText("ppDBText36", pl, "CAT_CODE", {90000, 0, 50000, 4000}, kBody, described),
             DBText("ppDBText41", pl, "CST_CODE", {145000, 0, 50000, 4000}, kBody, described)}),
       Band("ppFelmorSummaryBand", "TppSummaryBand", 6000,
            {Label("ppFelmorGrandTotal", "Grand Total", {0, 1000, 30000, 4000}, kBold),
             RowCount("ppFelmorCount", pl, "EMP_CODE", {32000, 1000, 20000, 4000}, {}, kBold)}),
       Group("ppGroupFelmor", "DEPT_CODE", pl, false,
             Band("ppFelmorGroupHeader", "TppGroupHeaderBand", 6000,
                  {DBText("ppDBText35", pl, "DEPT_CODE", {0, 1000, 100000, 4000}, kBold, described)}),
             Band("ppFelmorGroupFooter", "TppGroupFooterBand", 6000,
                  {Label("ppFelmorSubtotal", "Subtotal ", {0, 1000, 30000, 4000}),
                   RowCount("ppFelmorGroupCount", pl, "EMP_CODE", {32000, 1000, 20000, 4000},
                            {"ResetGroup = ppGroupFelmor"})},
                  {"BeforeGenerate = ppGroupFooterBand2BeforeGenerate"}))});
}

}  // namespace

// Returns the pipelines first and then the reports that refer to them. BDEPipeline1 feeds four
// reports, so a change to its fields touches them together. Only the two journal pipelines declare
// their fields here; the other three are written without any.
std::string JournalReportObjects() {
  std::vector<LayoutObject> objects{
      Pipeline("BDEPipeline1", "wwDataSource1", "BDEPipeline1", GLCostFields("BDEPipeline1")),
      Pipeline("ppBDEPipeline1", "wwDataSource3", "BDEPipeline2", GLCostFields("ppBDEPipeline1")),
      Pipeline("ppBDEPipelineCHECK", "wwDataSourceCHECK", "BDEPipelineCHECK"),
      Pipeline("ppBDEPipelineCheckRpt", "wwDataSourceReport", "BDEPipelineCheckRpt"),
      Pipeline("ppBDEPipeline2", "wwDataSource4", "BDEPipeline3"),
      Journal1(),
      ErrorReport(),
      SegmentJournal(),
      AccountJournal(),
      TemplateJournal(),
      TrialCheckList(),
      GLCheckingReport(),
      HeadCountReport()};
  std::string text;
  // Starting at depth 1 indents the outermost objects by two spaces, so the text can stand as the
  // children of an enclosing form object.
  for (const LayoutObject& object : objects) Render(object, 1, text);
  return text;
}
