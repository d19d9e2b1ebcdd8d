/*
 * Leaves text that Qt would not treat as markup; otherwise escapes it and preserves its
 * whitespace.
 */
#include "platform/PlainToolTip.h"

#include <QTextDocument>

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}
