#pragma once

#include "skins/Skin.h"
#include "skins/StoredProperties.h"

#include <QWidget>
#include <optional>

// The font a skin control draws with: the one its host stored (without one,
// the window's), with the bound skin's font over it.
class ControlFont {
public:
    QFont Own(const QWidget& control) const {
        if (m_stored)
            return *m_stored;
        return control.parentWidget() ? control.parentWidget()->font() : QFont();
    }
    // Stored properties change the control's own font, never the skin's.
    void Store(const QWidget& control, const PropertyBag& bag) {
        m_stored = StoredProperties::ReadFont(bag, Own(control));
    }
    void Apply(QWidget& control, const SkinFont* skinFont) const {
        if (skinFont)
            control.setFont(skinFont->Over(Own(control)));
        else
            control.setFont(m_stored ? *m_stored : QFont()); // an empty font: the window's
    }

private:
    std::optional<QFont> m_stored;
};
