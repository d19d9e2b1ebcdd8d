/*
 * Shows a modal message box on Qt for a Windows-style message-box type and returns the
 * Windows-style ID of the answer. The icon comes from EffectiveIcon(type), and the bits under
 * MB_TYPEMASK pick the buttons. Each button is paired with the ID it answers. The box is owned by
 * the guarded window, titled with the program file's base name, and shows its text as plain text.
 */
#include "platform/QtMessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

// completeBaseName drops the folder and only the last suffix: "/opt/tool/view.bin" gives "view",
// and "a.b.c" gives "a.b".
QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int QtMessageBoxes::Show(const std::string& text, unsigned type) {
    // m_owner is a QPointer, so an owner window that has been destroyed reads as null and the box
    // then has no parent.
    QMessageBox box(m_owner);
    box.setWindowTitle(ApplicationTitle());
    // Texts quote files and servers ("<a href=...>" in a skin value): shown
    // as they are, never as markup that could hold a link.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    // Any icon value other than these four shows no icon.
    switch (EffectiveIcon(type)) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    // Any other button set, MB_OK among them, falls to a lone OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // With only standard buttons, exec returns the value of the one that was pressed.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    // For example, Retry in an MB_RETRYCANCEL box returns IDRETRY.
    for (const auto& c : choices)
        if (c.button == pressed)
            return c.id;
    // Closed by Escape or the close box: the cancelling answer, or OK alone.
    return choices.size() == 1 ? IDOK : IDCANCEL;
}
