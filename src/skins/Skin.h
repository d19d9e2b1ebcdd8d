#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <optional>

// A skin as read from its file: everything a skin form hands the controls
// bound to it. Immutable once read, so the form and every bound control can
// share one.
struct SkinFont {
    QString family;           // empty: keep the control's own family
    qreal points = 0;         // 0: keep the control's own size
    std::optional<bool> bold; // none: keep the control's own weight

    // `base` with what this font sets.
    QFont Over(const QFont& base) const;
};

// How a button looks in one state.
struct SkinFace {
    QColor face;
    QColor text;
    QColor border;
    QImage image; // null: drawn from the colours
};

struct Skin {
    // The newest format this program reads; it reads every older one too.
    static constexpr int kFormat = 1;

    int format = kFormat;
    QString name;
    QString file; // absolute path of the skin file

    struct Window {
        QColor background;
        QColor text;   // plain text on the window, e.g. the web address
        QColor accent; // the progress bar
        QImage image;  // null: the background colour alone
        bool tile = false;
    } window;

    struct Button {
        SkinFace normal, hover, pressed, disabled;
        int radius = 0;
        int borderWidth = 1;
        int imageMargin = 0; // corners of a face image kept unscaled
        SkinFont font;

        const SkinFace& Face(bool enabled, bool down, bool hovered) const;
    } button;

    // The web link on the window; an invalid colour keeps the link's own.
    struct Link {
        QColor text;
        QColor visited;
        QColor hover;
    } link;

    struct Label {
        QColor background; // transparent: the window shows through
        QColor text;
        QColor border; // transparent: none
        SkinFont font;
    } label;
};
