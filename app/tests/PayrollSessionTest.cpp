// The session: the session defaults of the data module's copy, the cell table and the
// 80-byte image that the external GL library receives.
#include "app/base/PayrollSession.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Exceptions.h"

namespace {

// A copy as a start-up button fills it, with values in the cells the defaults keep.
TPayrollSession ButtonCopy() {
  TPayrollSession s;
  s.UserCode = "MASTER";
  s.PayYear = 2006;
  s.PayMonth = 8;
  // Year and month in one number: 2006 * 100 + 8.
  s.Period = 200608;
  s.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
  s.ExtraClause = "AND 1=1";
  s.UserClass = "T";
  s.ClassClause = "and x";
  s.CompanyIdText = "C1";
  // The upper three bytes are filled as well, so that clearing the low byte can be told from
  // clearing the whole cell.
  s.Flag3 = 0x12345601;
  s.Value13 = 13;
  s.Value14 = 14;
  s.Value18 = 18;
  s.PrinterIndex = 3;
  return s;
}

// Puts the value together from the lowest address up, so the result does not depend on the byte
// order of the machine. Each byte is widened to Cardinal first; as a plain int, a top byte of 0x80
// or more would be shifted into the sign bit.
Cardinal Le32(const Byte* at) {
  return Cardinal{at[0]} | Cardinal{at[1]} << 8 | Cardinal{at[2]} << 16 | Cardinal{at[3]} << 24;
}

}  // namespace

TEST(PayrollSession, DefaultsReplaceTheButtonValuesButKeepFourCells) {
  TPayrollSession s = ButtonCopy();
  LoadSessionDefaults(s, 0xABCD);

  EXPECT_EQ(s.WindowHandle, 0xABCDu);
  EXPECT_EQ(s.PrinterIndex, -1);
  EXPECT_EQ(s.UserClass, "F");
  EXPECT_EQ(s.Flag3, 0x12345600u);  // only the low byte is cleared
  EXPECT_EQ(s.Letter4, "T");
  EXPECT_EQ(s.EmployeeClause, "AND EMPLOYEE.EMP_NO='SGPS020'");
  EXPECT_EQ(s.ExtraClause, "");
  EXPECT_EQ(s.ReportTitle, "");
  EXPECT_EQ(s.Text8, "");
  EXPECT_EQ(s.ClassClause, "");
  EXPECT_EQ(s.UserCode, "MASTER");
  EXPECT_EQ(s.PayYear, 2003);
  EXPECT_EQ(s.PayMonth, 4);
  EXPECT_EQ(s.Value13, 13u);
  EXPECT_EQ(s.Value14, 14u);
  EXPECT_EQ(s.Text15, "");
  EXPECT_EQ(s.CompanyIdText, "");
  // Has to agree with the default year and month: 2003 * 100 + 4.
  EXPECT_EQ(s.Period, 200304);
  EXPECT_EQ(s.Value18, 18u);
  EXPECT_EQ(s.ExportBaseName, "KOVAR");
}

TEST(PayrollSession, CellTableMatchesTheDefaultsAndTheReaders) {
  const auto& cells = SessionCells();
  const char* names[] = {"WindowHandle", "PrinterIndex", "UserClass", "Flag3",        "Letter4",
                         "EmployeeClause", "ExtraClause", "ReportTitle", "Text8",      "ClassClause",
                         "UserCode",     "PayYear",      "PayMonth",  "Value13",       "Value14",
                         "Text15",       "CompanyIdText", "Period",   "Value18",       "ExportBaseName"};
  for (int n = 0; n < kSessionCellCount; ++n) {
    const TSessionCell& cell = cells[static_cast<std::size_t>(n)];
    EXPECT_EQ(cell.Number, n);
    EXPECT_STREQ(cell.Name, names[n]);
    // These four are EmployeeClause, Value13, Value14 and Value18.
    EXPECT_EQ(cell.KeptByDefaults, n == 5 || n == 13 || n == 14 || n == 18) << n;
    // The readers are bit masks. The library receives the whole image, so its bit is set for each
    // cell.
    EXPECT_TRUE(cell.DialogReaders & prGLLibrary) << n;
  }
  // The cells the defaults keep are exactly the ones LoadSessionDefaults leaves alone.
  TPayrollSession before = ButtonCopy(), after = before;
  LoadSessionDefaults(after, 1);
  for (const TSessionCell& cell : cells) {
    if (!cell.KeptByDefaults) continue;
    // An image makes a field reachable by its cell number, so one loop can compare number and text
    // fields alike.
    TPayrollSessionImage a(before), b(after);
    EXPECT_EQ(a.Cell(cell.Number), b.Cell(cell.Number)) << cell.Name;
  }
  // By number, the cells looked at here are 10 UserCode, 11 PayYear, 17 Period, 1 PrinterIndex and
  // 19 ExportBaseName.
  EXPECT_EQ(cells[10].ModuleReaders & prImport, 0u);
  EXPECT_TRUE(cells[11].ModuleReaders & prImport);
  EXPECT_TRUE(cells[17].ModuleReaders & prImport);
  EXPECT_TRUE(cells[1].DialogReaders & prJournalDialog);
  EXPECT_EQ(cells[1].ModuleReaders, unsigned{prNobody});
  EXPECT_TRUE(cells[19].DialogReaders & prExportWriter);
}

TEST(PayrollSession, ImageHasCellNAtOffset4N) {
  TPayrollSession s = ButtonCopy();
  // Four different bytes make the byte order visible: the lowest, 0x04, must come first.
  s.WindowHandle = 0x01020304;
  TPayrollSessionImage image(s);
  const auto& bytes = image.Bytes();
  // Twenty cells of 4 bytes. This one is an ASSERT because the lines below index into the bytes
  // and must not run on a shorter image.
  ASSERT_EQ(bytes.size(), 80u);

  // Worked out by hand: little-endian 32-bit values at 4n.
  EXPECT_EQ(Le32(&bytes[0]), 0x01020304u);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(Le32(&bytes[4]), 3u);
  EXPECT_EQ(Le32(&bytes[12]), 0x12345601u);
  // Cell 11, PayYear, lies at 4 * 11 = 44; in the same way Period, cell 17, lies at 68.
  EXPECT_EQ(Le32(&bytes[44]), 2006u);
  EXPECT_EQ(Le32(&bytes[48]), 8u);
  EXPECT_EQ(Le32(&bytes[52]), 13u);
  EXPECT_EQ(Le32(&bytes[68]), 200608u);
  EXPECT_EQ(Le32(&bytes[72]), 18u);

  // Text cells: 0 without text, else a reference that resolves to the text.
  EXPECT_EQ(Le32(&bytes[40]), 11u);
  EXPECT_STREQ(image.Text(10), "MASTER");
  EXPECT_STREQ(image.Text(5), "AND EMPLOYEE.EMP_NO='SGPS020'");
  // ButtonCopy leaves ExportBaseName, cell 19, unset, so its place at 4 * 19 = 76 holds no
  // reference.
  EXPECT_EQ(Le32(&bytes[76]), 0u);
  EXPECT_EQ(image.Text(19), nullptr);
  EXPECT_EQ(image.Text(11), nullptr);  // a number cell
  EXPECT_EQ(image.Cell(17), 200608u);
  // The cells run from 0 to 19, so 20 is the first number refused.
  EXPECT_THROW(image.Cell(20), ERangeError);

  TPayrollSession negative;
  negative.PrinterIndex = -1;
  // A negative number goes into the image as its 32-bit two's complement, so -1 has all bits set.
  EXPECT_EQ(TPayrollSessionImage(negative).Cell(1), 0xFFFFFFFFu);
}

TEST(PayrollSession, ImageKeepsItsOwnTexts) {
  auto s = std::make_unique<TPayrollSession>(ButtonCopy());
  TPayrollSessionImage image(*s);
  // The session and its strings are destroyed before the image is read. An image that only pointed
  // into them would now hold dangling texts.
  s.reset();
  EXPECT_STREQ(image.Text(10), "MASTER");
}

TEST(PayrollSession, AFreshRecordIsAllZero) {
  TPayrollSessionImage image{TPayrollSession{}};
  std::array<Byte, kSessionImageSize> zeros{};
  // Covers the text cells too, as an empty text has reference 0. Defaults such as PrinterIndex -1
  // appear only once LoadSessionDefaults has run.
  EXPECT_EQ(image.Bytes(), zeros);
}
