// The rich-edit window requests and their records, as the rich-edit control answers them.
// Positions are the document's characters (a paragraph mark counts one); lengths in twips.
#pragma once

#include <cstdint>

#include "platform/gui/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/MonthCalendar.h"

constexpr Cardinal EM_CANPASTE = WM_USER + 50, EM_EXGETSEL = WM_USER + 52, EM_EXLIMITTEXT = WM_USER + 53,
                   EM_EXLINEFROMCHAR = WM_USER + 54, EM_EXSETSEL = WM_USER + 55, EM_FINDTEXT = WM_USER + 56,
                   EM_FORMATRANGE = WM_USER + 57, EM_GETCHARFORMAT = WM_USER + 58,
                   EM_GETEVENTMASK = WM_USER + 59, EM_GETOLEINTERFACE = WM_USER + 60,
                   EM_GETPARAFORMAT = WM_USER + 61, EM_GETSELTEXT = WM_USER + 62,
                   EM_HIDESELECTION = WM_USER + 63, EM_REQUESTRESIZE = WM_USER + 65,
                   EM_SETBKGNDCOLOR = WM_USER + 67, EM_SETCHARFORMAT = WM_USER + 68,
                   EM_SETEVENTMASK = WM_USER + 69, EM_SETOLECALLBACK = WM_USER + 70,
                   EM_SETPARAFORMAT = WM_USER + 71, EM_SETTARGETDEVICE = WM_USER + 72,
                   EM_STREAMIN = WM_USER + 73, EM_STREAMOUT = WM_USER + 74, EM_GETTEXTRANGE = WM_USER + 75,
                   EM_FINDTEXTEX = WM_USER + 79, EM_REDO = WM_USER + 84, EM_CANREDO = WM_USER + 85,
                   EM_AUTOURLDETECT = WM_USER + 91;

// Notifications (WM_NOTIFY to the parent) and the event mask bits that enable them.
constexpr Integer EN_REQUESTRESIZE = 0x0701, EN_SELCHANGE = 0x0702, EN_PROTECTED = 0x0704, EN_LINK = 0x070B;
constexpr Cardinal ENM_CHANGE = 0x00000001, ENM_REQUESTRESIZE = 0x00040000, ENM_SELCHANGE = 0x00080000,
                   ENM_PROTECTED = 0x00200000, ENM_LINK = 0x04000000;

// Character format masks and effects.
constexpr Cardinal CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_STRIKEOUT = 0x8,
                   CFM_PROTECTED = 0x10, CFM_LINK = 0x20, CFM_SIZE = 0x80000000, CFM_COLOR = 0x40000000,
                   CFM_FACE = 0x20000000, CFM_CHARSET = 0x08000000, CFM_BACKCOLOR = 0x04000000;
constexpr Cardinal CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_STRIKEOUT = 0x8,
                   CFE_PROTECTED = 0x10, CFE_LINK = 0x20, CFE_AUTOCOLOR = 0x40000000,
                   CFE_AUTOBACKCOLOR = 0x04000000;
constexpr WPARAM SCF_DEFAULT = 0, SCF_SELECTION = 1, SCF_WORD = 2, SCF_ALL = 4;

// Paragraph format masks and values.
constexpr Cardinal PFM_STARTINDENT = 0x1, PFM_RIGHTINDENT = 0x2, PFM_OFFSET = 0x4, PFM_ALIGNMENT = 0x8,
                   PFM_TABSTOPS = 0x10, PFM_NUMBERING = 0x20, PFM_SPACEBEFORE = 0x40, PFM_SPACEAFTER = 0x80,
                   PFM_LINESPACING = 0x100, PFM_NUMBERINGTAB = 0x400000, PFM_OFFSETINDENT = 0x80000000;
constexpr Word PFN_BULLET = 1;
constexpr Word PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4;
constexpr int MAX_TAB_STOPS = 32;

// Streams, finding.
constexpr WPARAM SF_TEXT = 0x1, SF_RTF = 0x2, SFF_PLAINRTF = 0x4000, SFF_SELECTION = 0x8000;
constexpr WPARAM FR_DOWN = 0x1, FR_WHOLEWORD = 0x2, FR_MATCHCASE = 0x4;

struct CHARRANGE {
  std::int32_t cpMin = 0;
  std::int32_t cpMax = 0;
};

struct CHARFORMAT2 {
  Cardinal cbSize = sizeof(CHARFORMAT2);
  Cardinal dwMask = 0;
  Cardinal dwEffects = 0;
  std::int32_t yHeight = 0;  // twips
  std::int32_t yOffset = 0;
  Cardinal crTextColor = 0;  // 0x00BBGGRR
  Byte bCharSet = 0;
  Byte bPitchAndFamily = 0;
  char szFaceName[32] = {};
  Word wWeight = 0;
  std::int16_t sSpacing = 0;
  Cardinal crBackColor = 0;
  Cardinal lcid = 0;
  Cardinal dwReserved = 0;
  std::int16_t sStyle = 0;
  Word wKerning = 0;
  Byte bUnderlineType = 0;
  Byte bAnimation = 0;
  Byte bRevAuthor = 0;
  Byte bReserved1 = 0;
};

struct PARAFORMAT2 {
  Cardinal cbSize = sizeof(PARAFORMAT2);
  Cardinal dwMask = 0;
  Word wNumbering = 0;
  Word wEffects = 0;
  std::int32_t dxStartIndent = 0;
  std::int32_t dxRightIndent = 0;
  std::int32_t dxOffset = 0;
  Word wAlignment = PFA_LEFT;
  std::int16_t cTabCount = 0;
  std::int32_t rgxTabs[MAX_TAB_STOPS] = {};
  std::int32_t dySpaceBefore = 0;
  std::int32_t dySpaceAfter = 0;
  std::int32_t dyLineSpacing = 0;
  std::int16_t sStyle = 0;
  Byte bLineSpacingRule = 0;  // 0 single, 1 one and a half, 2 double, 3 at least, 4 exactly, 5 multiple /20
  Byte bOutlineLevel = 0;
  Word wShadingWeight = 0;
  Word wShadingStyle = 0;
  Word wNumberingStart = 0;
  Word wNumberingStyle = 0;
  Word wNumberingTab = 0;
  Word wBorderSpace = 0;
  Word wBorderWidth = 0;
  Word wBorders = 0;
};

// The stream callback hands over (in) or takes (out) up to cb bytes and reports the count.
using EDITSTREAMCALLBACK = Cardinal (*)(std::uintptr_t dwCookie, Byte* pbBuff, std::int32_t cb, std::int32_t* pcb);
struct EDITSTREAM {
  std::uintptr_t dwCookie = 0;
  Cardinal dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

struct FORMATRANGE {
  HDC hdc = nullptr;        // where to draw; null with wParam 0 measures only
  HDC hdcTarget = nullptr;  // the device the text is laid out for
  TRect rc;                 // the area to fill, twips
  TRect rcPage;             // the whole page, twips
  CHARRANGE chrg;           // cpMax -1: to the end
};

struct FINDTEXTA {
  CHARRANGE chrg;
  const char* lpstrText = nullptr;
};
struct FINDTEXTEXA {
  CHARRANGE chrg;
  const char* lpstrText = nullptr;
  CHARRANGE chrgText;
};
struct TEXTRANGEA {
  CHARRANGE chrg;
  char* lpstrText = nullptr;
};

struct ENLINK {
  NMHDR nmhdr;
  Cardinal msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};
struct ENPROTECTED {
  NMHDR nmhdr;
  Cardinal msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};
