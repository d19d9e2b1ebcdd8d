#pragma once

#include "components/Component.h"

#include <functional>
#include <vector>

// The controls that take the skin form's look, by control id.
struct SkinControls {
    int form;
    std::vector<int> buttons; // in the order they are bound
    int label;
};

// The hosted component of a control, or null when it has none.
using HostedLookup = std::function<Component*(int controlId)>;

// Binds each skin button, in order, and then the label to the skin form, so
// that each draws with the form's current skin. A form without its custom
// interface binds them to no form (the plain look); a failing query of the
// form passes on. A button or the label without its custom interface stops
// the binding there with an invalid-pointer error: the controls before it
// stay bound. Every interface obtained is released before returning, the
// label's first and the form's last.
void BindSkinControls(const SkinControls& controls, const HostedLookup& hosted);
