// The answers that list and combo boxes give alike to the messages on their items (add,
// insert, delete, text, length, data, find), and the row delegate through which both draw
// their rows. Error results are -1, which is LB_ERR and CB_ERR alike. Internal to the list
// controls.
#pragma once

#include <functional>

#include "platform/gui/Geometry.h"
#include "platform/gui/ItemStrings.h"
#include "platform/gui/Messages.h"

class QAbstractItemDelegate;
class QObject;
class QPainter;
class QRect;

namespace detail {

// The first item after Start (wrapping; from the top when Start is -1, 0xFFFF or outside)
// whose text begins with S, or equals it when Exact, ignoring case; -1 when none does.
Integer FindItem(const TStrings& Items, Integer Start, const String& S, bool Exact);

// The text a message carries at LParam ("" for none).
const char* MessageText(const TMessage& Message);
// The find messages: the index found from WParam on, or -1.
void FindItem(const TStrings& Items, TMessage& Message, bool Exact);

// LParam holds the text, WParam the index (-1 for the end when inserting).
void AddItem(TItemStrings& Items, TMessage& Message);
void InsertItem(TItemStrings& Items, TMessage& Message);
void DeleteItem(TItemStrings& Items, TMessage& Message);
// Copies the text with its terminating zero into the buffer at LParam, if any.
void GetItemText(const TItemStrings& Items, TMessage& Message);
void GetItemTextLength(const TItemStrings& Items, TMessage& Message);
void GetItemData(const TItemStrings& Items, TMessage& Message);
void SetItemData(TItemStrings& Items, TMessage& Message);

// A delegate that hands each row to Paint (with its selected and focused states) and asks
// RowSize for its size.
using TRowPaint = std::function<void(QPainter* painter, const QRect& rect, int row, bool selected, bool focused)>;
using TRowSize = std::function<TSize(int row)>;
QAbstractItemDelegate* NewRowDelegate(QObject* parent, TRowPaint paint, TRowSize rowSize);

}  // namespace detail
