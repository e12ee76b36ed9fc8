/*
 * Shows text lines in a read-only rich edit and prints them by drawing row by row on the printer's
 * canvas. One font size serves both: the combo box sets it on the rich edit, and printing reads it
 * from there. For paper, each line first has its tabs expanded and is then cut to the page width,
 * in that order, since the cutting measures the text as it will be drawn. The resulting rows, not
 * the original lines, are what the page breaks count.
 */
#include "app/journal/FormViewer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/base/ProgramRegistrations.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/SysUtils.h"

TFormViewer* FormViewer = nullptr;

namespace {

constexpr const char* kViewerMode = "BANKDISK";
// Printing both draws this many blank lines and starts the first page's row count from it.
constexpr Integer kBlankLinesAtTop = 3;
// Rows kept unused at the foot of a page when deciding on a page break.
constexpr Integer kLinesLeftFree = 10;

// Object and handler names here must match the strings in Publish. The combo's ItemIndex 4 counts
// from zero and so picks '9', which agrees with the rich edit's font: a height of 12 pixels at 96
// per inch is 12 * 72 / 96 = 9 points.
const char* const kFormViewerLayout = R"(object FormViewer: TFormViewer
  Left = 0
  Top = 0
  Width = 800
  Height = 560
  Caption = 'Report Viewer'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  WindowState = wsMaximized
  OnActivate = FormActivate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 792
    Height = 41
    Align = alTop
    TabOrder = 0
    object Label1: TLabel
      Left = 8
      Top = 13
      Width = 71
      Height = 13
      Caption = 'Preview Size'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object SpeedButton1: TSpeedButton
      Left = 160
      Top = 8
      Width = 73
      Height = 25
      Caption = 'Print'
      OnClick = SpeedButton1Click
    end
    object SpeedButton2: TSpeedButton
      Left = 240
      Top = 8
      Width = 73
      Height = 25
      Caption = 'Setup'
      OnClick = SpeedButton2Click
    end
    object wwDBComboBox1: TwwDBComboBox
      Left = 88
      Top = 9
      Width = 57
      Height = 21
      ShowButton = True
      Style = csDropDownList
      MapList = True
      AllowClearKey = False
      ItemHeight = 0
      Items.Strings = (
        '5'#9'5'
        '6'#9'6'
        '7'#9'7'
        '8'#9'8'
        '9'#9'9'
        '10'#9'10'
        '11'#9'11'
        '12'#9'12'
        '13'#9'13'
        '14'#9'14')
      ItemIndex = 4
      TabOrder = 0
      OnCloseUp = wwDBComboBox1CloseUp
    end
    object BitBtn1: TBitBtn
      Left = 328
      Top = 8
      Width = 81
      Height = 25
      TabOrder = 1
      Kind = bkClose
    end
  end
  object wwDBRichEdit1: TwwDBRichEdit
    Left = 0
    Top = 41
    Width = 792
    Height = 492
    Align = alClient
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    ScrollBars = ssBoth
    WordWrap = False
    TabOrder = 1
    EditorCaption = 'Edit Rich Text'
    MeasurementUnits = muInches
    PopupOptions = [rpoPopupFind]
    PrintJobName = 'Payroll Report'
    PrintMargins.Top = 1.000000000000000000
    PrintMargins.Bottom = 1.000000000000000000
    PrintMargins.Left = 1.000000000000000000
    PrintMargins.Right = 1.000000000000000000
    RichEditVersion = 2
  end
end
)";

constexpr Integer kLeftOfLines = 3;
constexpr std::size_t kTabWidth = 8;

// The line with its tabs as blanks up to the next stop of every eighth column, as a text file
// lists; the canvas draws a tab as no gap at all, which would run the fields together.
String TabsExpanded(const String& line) {
  if (line.find('\t') == String::npos) return line;
  String out;
  out.reserve(line.size() + kTabWidth);
  for (char c : line) {
    // The gap depends on the length written so far, so earlier tabs count at their expanded width.
    // After "ab" the tab adds 8 - 2 = 6 blanks and the next character lands in column 8, counted
    // from zero; at a length of exactly 8 it adds a full 8.
    if (c == '\t') out.append(kTabWidth - out.size() % kTabWidth, ' ');
    else out += c;
  }
  return out;
}

// The line cut into rows no wider than Width on the canvas, so that a line longer than the page
// goes on in the next rows instead of off the paper; rows end at a blank where one lies within
// them. An empty line is one empty row.
std::vector<String> PrintedRows(TCanvas& canvas, const String& line, Integer width) {
  std::vector<String> rows;
  const Integer whole = canvas.TextWidth(line);
  // A single character is returned even when too wide, as it cannot be cut further. Past this
  // point whole exceeds width, so for a width of zero or more the division below has a nonzero
  // divisor.
  if (whole <= width || line.size() <= 1) return {line};
  // The printing font is of fixed pitch: the average width gives the row's length, checked.
  const std::size_t perRow =
      std::max<std::size_t>(1, static_cast<std::size_t>(width) * line.size() / static_cast<std::size_t>(whole));
  // Each pass takes at least one character, because perRow and count never fall below 1, so the
  // loop ends even on a very narrow page. Example: 100 characters measuring 1000 on a width of 600
  // give perRow 60, so the first row tries characters 0 to 59.
  for (std::size_t at = 0; at < line.size();) {
    std::size_t count = std::min(perRow, line.size() - at);
    while (count > 1 && canvas.TextWidth(line.substr(at, count)) > width) --count;
    // A word cut in two is hard to read: the row ends after its last blank, if it has one.
    if (at + count < line.size() && line[at + count] != ' ') {
      const std::size_t blank = line.find_last_of(' ', at + count - 1);
      // The blank stays at the end of its row, so no character is lost. With the last blank at 55,
      // a first try of 60 shrinks to 56 and the next row starts at 56. A blank at or before the
      // row's start is ignored: the word then fills the row and is cut.
      if (blank != String::npos && blank > at) count = blank + 1 - at;
    }
    rows.push_back(line.substr(at, count));
    at += count;
  }
  return rows;
}

}  // namespace

TFormViewer::TFormViewer(TComponent* AOwner) : TForm(AOwner) {}

TFormViewer::~TFormViewer() {
  // Another viewer may already be the global one; only this form's own pointer is cleared.
  if (FormViewer == this) FormViewer = nullptr;
}

// The layout text refers to controls and event handlers by these strings, so each must be spelled
// as it is there.
void TFormViewer::Publish(TPublisher<TFormViewer>& p) {
  p.Field("wwDBRichEdit1", &TFormViewer::wwDBRichEdit1);
  p.Field("Panel1", &TFormViewer::Panel1);
  p.Field("Label1", &TFormViewer::Label1);
  p.Field("wwDBComboBox1", &TFormViewer::wwDBComboBox1);
  p.Field("SpeedButton1", &TFormViewer::SpeedButton1);
  p.Field("SpeedButton2", &TFormViewer::SpeedButton2);
  p.Field("BitBtn1", &TFormViewer::BitBtn1);
  p.Method("FormShow", &TFormViewer::FormShow);
  p.Method("FormActivate", &TFormViewer::FormActivate);
  p.Method("wwDBComboBox1CloseUp", &TFormViewer::wwDBComboBox1CloseUp);
  p.Method("SpeedButton1Click", &TFormViewer::SpeedButton1Click);
  p.Method("SpeedButton2Click", &TFormViewer::SpeedButton2Click);
}

void TFormViewer::FormShow(TObject*) {
  // Shows the size actually in use, whatever the list's preset item was.
  wwDBComboBox1->SetText(IntToStr(wwDBRichEdit1->Font()->Size()));
  wwDBRichEdit1->SetReadOnly(true);
}

void TFormViewer::FormActivate(TObject*) {
  SetWidth(Screen->Width());
  SetHeight(Screen->Height() - 30);
}

void TFormViewer::wwDBComboBox1CloseUp(TwwDBComboBox*, bool Select) {
  // Select is false when the list closes without a choice; the font then stays as it is.
  if (!Select) return;
  Integer size = 0;
  // Text that is not a whole number leaves the size unchanged.
  if (TryStrToInt(wwDBComboBox1->Text(), size)) wwDBRichEdit1->Font()->SetSize(size);
}

void TFormViewer::SpeedButton1Click(TObject*) {
  SetCaption("Report Viewer");
  // In any other mode the button prints nothing.
  if (ModeText == kViewerMode) PrintLinesToPrinter();
}

void TFormViewer::SpeedButton2Click(TObject*) {
  // On OK the dialog makes the chosen printer the shared printer's current one.
  TPrinterSetupDialog dialog;
  // The result needs no test: printing asks for the shared printer afresh each time, so a later
  // print uses the choice.
  dialog.Execute();
}

// Works from the top of the page down, with y as the drawing position and n as the row count that
// decides page breaks. The canvas font is set before anything is measured, since line height and
// row widths both depend on it.
void TFormViewer::PrintLinesToPrinter() {
  TPrinter* printer = Printer();
  printer->BeginDoc();
  TCanvas* canvas = printer->Canvas();
  canvas->Font()->SetName("Courier New");
  canvas->Font()->SetSize(wwDBRichEdit1->Font()->Size());
  canvas->TextOut(0, 0, "");
  // A font height is negative when it states the character height without leading, as with the -12
  // in the layout, so its sign is dropped before it serves as a step down the page.
  const Integer lineHeight = std::abs(canvas->Font()->Height());
  const Integer linesPerPage = printer->PageHeight() / lineHeight;
  Integer y = 0;
  // Advances y past the top lines but leaves n alone; the callers set n themselves.
  auto blankLines = [&] {
    for (Integer i = 0; i < kBlankLinesAtTop; ++i) {
      canvas->TextOut(10, y, "");
      y += lineHeight;
    }
  };
  blankLines();
  Integer n = kBlankLinesAtTop;
  TStrings* lines = wwDBRichEdit1->Lines();
  // Rows start kLeftOfLines in from the left, so that much less width is available to them.
  const Integer rowWidth = printer->PageWidth() - kLeftOfLines;
  for (Integer i = 0; i < lines->Count(); ++i) {
    // An empty line still yields one empty row, so blank lines in the text keep their space on
    // paper.
    for (const String& row : PrintedRows(*canvas, TabsExpanded(lines->Strings(i)), rowWidth)) {
      ++n;
      canvas->TextOut(kLeftOfLines, y, row);
      y += lineHeight;
      // Tested after drawing, so the row that passes the limit is still on the old page. With 66
      // lines per page the limit is 56: the first page starts at n = 3 and breaks after 54 rows, a
      // later one starts at 1 and breaks after 56.
      if (n > linesPerPage - kLinesLeftFree) {
        printer->NewPage();
        n = 1;
        y = 0;
        blankLines();
      }
    }
  }
  // Reached for an empty text too, which prints one page without rows.
  printer->EndDoc();
}

void RegisterFormViewer() {
  // Covers every class named in the layout text; a control of a new kind there needs its class
  // here.
  RegisterClassesOf<TPanel, TLabel, TSpeedButton, TwwDBComboBox, TBitBtn, TwwDBRichEdit, TFormViewer>();
  RegisterResourceText("TFormViewer", kFormViewerLayout);
}

void UnregisterFormViewer() {
  UnregisterResourceText("TFormViewer");
  // The control classes stay registered, as they are not this form's alone.
  UnRegisterClass(TFormViewer::StaticClass());
}

TFormViewer* NewFormViewer() {
  // Needs RegisterFormViewer to have run, since the layout is looked up by the class's name. No
  // owner will free the result.
  return NewForm<TFormViewer>(nullptr);
}
