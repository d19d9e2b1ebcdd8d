#pragma once

#include <QKeyEvent>

// The standard Help command: F1 with neither Shift, Ctrl nor Alt held.
inline bool IsHelpKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F1 &&
           !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}
