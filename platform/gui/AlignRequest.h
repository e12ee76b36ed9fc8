// Internal to the window layer: a realignment asked for by one child whose place, size, kind
// of alignment or visibility changed. That child keeps its place among aligned controls of its
// kind that stand level with it.
#pragma once

class TControl;
class TWinControl;

namespace detail {

void RealignFor(TWinControl* Parent, TControl* Changed);
// The child whose change the running realignment answers, or null.
TControl* RealignRequester();

}  // namespace detail
