/*
 * Answers item messages by calling the string list and putting the outcome in Message.Result.
 * Handlers that address an item take its index from WParam and check it before touching the list,
 * so a bad index gives -1 and changes nothing. Edits reach the control's widget through the list's
 * own callbacks, not from here. Drawing is separate: a delegate passes Qt's paint and size
 * requests to two functions supplied by the control.
 */
#include "platform/gui/ItemMessages.h"

#include <QtWidgets/QStyledItemDelegate>
#include <cstring>

#include "platform/runtime/Strings.h"

namespace detail {

namespace {
constexpr LRESULT kError = -1;
bool Outside(const TItemStrings& items, Integer index) { return index < 0 || index >= items.Count(); }

// The base class's painting is not called, so a row shows only what paint_ draws. Both functions
// are called unchecked and must not be empty.
class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(QObject* parent, TRowPaint paint, TRowSize rowSize)
      : QStyledItemDelegate(parent), paint_(std::move(paint)), rowSize_(std::move(rowSize)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    paint_(painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
           (option.state & QStyle::State_HasFocus) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const TSize size = rowSize_(index.row());
    return QSize(size.cx, size.cy);
  }

 private:
  TRowPaint paint_;
  TRowSize rowSize_;
};
}  // namespace

Integer FindItem(const TStrings& Items, Integer Start, const String& S, bool Exact) {
  const Integer n = Items.Count();
  if (n == 0) return -1;
  // -1, or 0xFFFF as 16-bit callers pass it, searches from the top.
  if (Start < 0 || Start >= n || Start == 0xFFFF) Start = n - 1;
  // Start itself is tried last: with 5 items and Start 3 the order is 4, 0, 1, 2, 3, so a lone
  // match at Start is still found. Start = n - 1 makes the first index tried 0.
  for (Integer k = 1; k <= n; ++k) {
    const Integer i = (Start + k) % n;
    const String& item = Items.Strings(i);
    // The length test keeps an item shorter than S from matching as a prefix. An empty S without
    // Exact matches the first item tried.
    if (Exact ? AnsiCompareText(item, S) == 0
              : (item.size() >= S.size() && AnsiCompareText(item.substr(0, S.size()), S) == 0))
      return i;
  }
  return -1;
}

// The text is not copied: the pointer is good only as long as the sender's buffer.
const char* MessageText(const TMessage& Message) {
  return Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "";
}

void FindItem(const TStrings& Items, TMessage& Message, bool Exact) {
  Message.Result = FindItem(Items, static_cast<Integer>(Message.WParam), MessageText(Message), Exact);
}

void AddItem(TItemStrings& Items, TMessage& Message) { Message.Result = Items.Add(MessageText(Message)); }

void InsertItem(TItemStrings& Items, TMessage& Message) {
  auto index = static_cast<Integer>(Message.WParam);
  if (index == -1) index = Items.Count();
  // An index equal to the count is valid and appends.
  if (index < 0 || index > Items.Count()) {
    Message.Result = kError;
    return;
  }
  Items.Insert(index, MessageText(Message));
  Message.Result = index;
}

// The answer is the number of items left, so deleting from a list of three gives 2.
void DeleteItem(TItemStrings& Items, TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  if (Outside(Items, index)) {
    Message.Result = kError;
    return;
  }
  Items.Delete(index);
  Message.Result = Items.Count();
}

// The length answered leaves out the terminating zero: "abc" copies 4 bytes and answers 3. The
// sender's buffer must therefore hold one byte more than GetItemTextLength reports.
void GetItemText(const TItemStrings& Items, TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  if (Outside(Items, index)) {
    Message.Result = kError;
    return;
  }
  const String& s = Items.Strings(index);
  if (auto* buffer = reinterpret_cast<char*>(Message.LParam)) std::memcpy(buffer, s.c_str(), s.size() + 1);
  Message.Result = static_cast<LRESULT>(s.size());
}

void GetItemTextLength(const TItemStrings& Items, TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  Message.Result = Outside(Items, index) ? kError : static_cast<LRESULT>(Items.Strings(index).size());
}

// An item's data is its object pointer read as a number.
void GetItemData(const TItemStrings& Items, TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  Message.Result = Outside(Items, index) ? kError : reinterpret_cast<LRESULT>(Items.Objects(index));
}

void SetItemData(TItemStrings& Items, TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  if (Outside(Items, index)) {
    Message.Result = kError;
    return;
  }
  // The value is stored as a pointer but not followed here, so it may be a plain number.
  // Message.Result stays as the caller set it.
  Items.SetObjects(index, reinterpret_cast<TObject*>(Message.LParam));
}

QAbstractItemDelegate* NewRowDelegate(QObject* parent, TRowPaint paint, TRowSize rowSize) {
  return new RowDelegate(parent, std::move(paint), std::move(rowSize));
}

}  // namespace detail
