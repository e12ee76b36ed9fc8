/*
 * Publishes the caption holders' properties and copies one holder's values into another by way of
 * what was published. Most Publish bodies are expanded from the lists that also declare the
 * fields; the classes with a bool or nested holders spell theirs out. Nested holders are made in
 * their owner's constructor, so they exist before anything is streamed or copied into them.
 */
#include "controls/foundation/IntlHolders.h"

// Texts are written even when empty: an emptied caption must not read back as its initial one.
#define KOVAR_INTL_PUBLISH_TEXT(Name, Initial) p.Property(#Name, &Self::Name).WrittenWhenEmpty();
#define KOVAR_INTL_PUBLISH_INT(Name, Initial) p.Property(#Name, &Self::Name).Default(Initial);
#define KOVAR_INTL_HOLDER_PUBLISH(Class, List)     \
  void Class::Publish(TPublisher<Class>& p) {      \
    using Self = Class;                            \
    List(KOVAR_INTL_PUBLISH_TEXT, KOVAR_INTL_PUBLISH_INT) \
  }

KOVAR_INTL_HOLDER_PUBLISH(TwwUserMessagesIntl, KOVAR_INTL_USER_MESSAGES)
KOVAR_INTL_HOLDER_PUBLISH(TwwFilterDialogIntl, KOVAR_INTL_FILTER_DIALOG)
KOVAR_INTL_HOLDER_PUBLISH(TwwRichEditMenuLabels, KOVAR_INTL_RICH_EDIT_MENU)
KOVAR_INTL_HOLDER_PUBLISH(TwwRichEditPopupMenuLabels, KOVAR_INTL_RICH_EDIT_POPUP_MENU)
KOVAR_INTL_HOLDER_PUBLISH(TwwRichEditParagraphDlg, KOVAR_INTL_RICH_EDIT_PARAGRAPH_DIALOG)
KOVAR_INTL_HOLDER_PUBLISH(TwwRichEditTabDlg, KOVAR_INTL_RICH_EDIT_TAB_DIALOG)
KOVAR_INTL_HOLDER_PUBLISH(TwwSearchDialogIntl, KOVAR_INTL_SEARCH_DIALOG)
KOVAR_INTL_HOLDER_PUBLISH(TwwMonthCalendarIntl, KOVAR_INTL_MONTH_CALENDAR)
KOVAR_INTL_HOLDER_PUBLISH(TwwLocateDialogIntl, KOVAR_INTL_LOCATE_DIALOG)
KOVAR_INTL_HOLDER_PUBLISH(TwwDBNavigatorIntlHints, KOVAR_INTL_NAVIGATOR_HINTS)

void TwwADOIntl::Publish(TPublisher<TwwADOIntl>& p) {
  p.Property("UseLocateWhenFindingValue", &TwwADOIntl::UseLocateWhenFindingValue).Default(true);
}

TwwDBNavigatorIntl::TwwDBNavigatorIntl() : hints_(std::make_unique<TwwDBNavigatorIntlHints>()) {}
TwwDBNavigatorIntl::~TwwDBNavigatorIntl() = default;

void TwwDBNavigatorIntl::Publish(TPublisher<TwwDBNavigatorIntl>& p) {
  p.Property("ConfirmDeleteMessage", &TwwDBNavigatorIntl::ConfirmDeleteMessage).WrittenWhenEmpty();
  // Published through a getter alone: the nested object cannot be replaced, only filled in place.
  p.Property("Hints", &TwwDBNavigatorIntl::Hints);
}

TwwDBRichEditIntl::TwwDBRichEditIntl()
    : menuLabels_(std::make_unique<TwwRichEditMenuLabels>()),
      popupMenuLabels_(std::make_unique<TwwRichEditPopupMenuLabels>()),
      paragraphDialog_(std::make_unique<TwwRichEditParagraphDlg>()),
      tabDialog_(std::make_unique<TwwRichEditTabDlg>()) {}
TwwDBRichEditIntl::~TwwDBRichEditIntl() = default;

void TwwDBRichEditIntl::Publish(TPublisher<TwwDBRichEditIntl>& p) {
  using Self = TwwDBRichEditIntl;
  KOVAR_INTL_RICH_EDIT(KOVAR_INTL_PUBLISH_TEXT, KOVAR_INTL_PUBLISH_INT)
  p.Property("MenuLabels", &Self::MenuLabels);
  p.Property("PopupMenuLabels", &Self::PopupMenuLabels);
  p.Property("ParagraphDialog", &Self::ParagraphDialog);
  p.Property("TabDialog", &Self::TabDialog);
}

// Dest must be of Source's class, because the property list is taken from Source alone and applied
// to Dest unchecked.
void CopyIntlHolder(TPersistent* Source, TPersistent* Dest) {
  for (const TPropInfo* prop : GetPropList(Source->ClassType())) {
    // Tested before ReadOnly, since nested holders have no setter and would otherwise be passed
    // over.
    if (prop->Kind() == tkClass) {
      auto* from = dynamic_cast<TPersistent*>(GetObjectProp(Source, prop));
      auto* to = dynamic_cast<TPersistent*>(GetObjectProp(Dest, prop));
      // Recursion copies the contents and leaves each side owning its own nested object; a null on
      // either side is skipped.
      if (from && to) CopyIntlHolder(from, to);
    } else if (!prop->ReadOnly()) {
      SetPropValue(Dest, prop, GetPropValue(Source, prop));
    }
  }
}
