/*
 * Binds each skin button and then the label to the skin form, querying each control's custom
 * interface from its hosted component. Every interface obtained is parked in a Held, whose
 * destructor gives them back on a normal return or a throw.
 */
#include "skins/SkinBinding.h"

#include "components/ComPtr.h"
#include "components/ComponentError.h"
#include "skins/SkinInterfaces.h"

#include <string>

namespace {

// What the binding holds, given back in the order required however it ends.
struct Held {
    ComPtr<ISkinForm> form;
    std::vector<ComPtr<ISkinButton>> buttons;
    ComPtr<ISkinLabel> label;

    ~Held() {
        label.Reset();
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            it->Reset();
        form.Reset();
    }
};

[[noreturn]] void NoInterface(const std::string& what, int id) {
    throw ComponentError(ComponentError::InvalidPointer,
                         what + " " + std::to_string(id) + " offers no skin interface");
}

} // namespace

void BindSkinControls(const SkinControls& controls, const HostedLookup& hosted) {
    Held held;
    // No check follows: a form without the interface leaves this null, and each control is then
    // bound to no form, which is the plain look.
    held.form = ComPtr<ISkinForm>::Query(hosted(controls.form));
    for (int id : controls.buttons) {
        auto button = ComPtr<ISkinButton>::Query(hosted(id));
        if (!button)
            NoInterface("skin button", id);
        button->BindForm(held.form.get(), 0);
        // Stored at once, so a later control that throws still has this button released.
        held.buttons.push_back(std::move(button));
    }
    held.label = ComPtr<ISkinLabel>::Query(hosted(controls.label));
    if (!held.label)
        NoInterface("skin label", controls.label);
    held.label->BindForm(held.form.get(), 0);
}
