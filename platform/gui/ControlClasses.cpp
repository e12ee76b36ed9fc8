/*
 * Gives the class registry a fixed list of control, menu, list and action classes, so that
 * component streams can create them by name. RegisterControlClasses holds the whole list and keeps
 * no state but a flag that the work is done.
 */
#include "platform/gui/ControlClasses.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Menus.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/EditActions.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/TreeView.h"

void RegisterControlClasses() {
  // The initialiser of a local static runs on the first call only, and C++ makes other threads
  // wait until it has finished; later calls go straight past it. Should a registration throw, the
  // static stays uninitialised and the next call starts again from the first group.
  static const bool done = [] {
    RegisterClassesOf<TLabel, TStaticText, TEdit, TMemo, TMaskEdit, TButton, TCheckBox, TRadioButton, TGroupBox,
                      TRadioGroup, TListBox, TComboBox, TPanel, TBevel, TShape, TPaintBox, TImage, TSpeedButton,
                      TBitBtn, TScrollBox, TSplitter, TStringGrid, TDrawGrid, TMonthCalendar>();
    RegisterClassesOf<TTabControl, TPageControl, TTabSheet, TTabSet, TNotebook, TPage, THeader, THeaderControl,
                      TStatusBar, TStatusPanel, THeaderSection, TToolBar, TToolButton, TProgressBar, TUpDown,
                      TListView, TListColumn, TTreeView, TMainMenu, TPopupMenu, TMenuItem, TImageList, TActionList,
                      TAction, THintWindow, TFrame>();
    RegisterClassesOf<TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditDelete, TEditUndo>();
    return true;
  }();
  (void)done;
}
