#pragma once

#include <QString>

// A tooltip that shows `text` as it is. Qt renders a tooltip as markup when
// the text looks like markup, so text from outside (an address, an error
// that quotes a file's value) could turn into a link; this escapes it then.
QString PlainToolTip(const QString& text);
