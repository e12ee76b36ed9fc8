// Internal to the window layer: a realignment asked for by one child whose place, size, kind
// of alignment or visibility changed. That child keeps its place among aligned controls of its
// kind that stand level with it.
//
// Aligned children of one kind stack from their edge in the order they stand (top, left; bottom and
// right from the far edge inward), not in the order they were added; among level ones the child
// whose change asked for the realignment (detail::RealignFor) comes first from the top or left and
// last from the bottom or right.
#pragma once

class TControl;
class TWinControl;

namespace detail {

void RealignFor(TWinControl* Parent, TControl* Changed);
// The child whose change the running realignment answers, or null.
TControl* RealignRequester();

}  // namespace detail
