/*
 * Lays a skin font over a control's own font, and picks the button face for a state.
 */
#include "skins/Skin.h"

#include <QStringList>

QFont SkinFont::Over(const QFont& base) const {
    QFont font(base);
    if (!family.isEmpty()) {
        QStringList families;
        // "Arial, , Sans" gives families Arial and Sans: names are trimmed and blank entries
        // dropped.
        for (const QString& f : family.split(','))
            if (!f.trimmed().isEmpty())
                families << f.trimmed();
        font.setFamilies(families);
    }
    if (points > 0)
        font.setPointSizeF(points);
    if (bold)
        font.setBold(*bold);
    return font;
}

const SkinFace& Skin::Button::Face(bool enabled, bool down, bool hovered) const {
    // Disabled outranks pressed, and pressed outranks hover.
    if (!enabled)
        return disabled;
    if (down)
        return pressed;
    return hovered ? hover : normal;
}
