/*
 * Builds the About box from its template, closes it with OK through accept, and answers the help
 * key by calling an optional callback with the template's id.
 */
#include "app/AboutDlg.h"

#include "app/DialogTemplates.h"
#include "app/HelpKey.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* owner, std::function<void(int)> contextHelp)
    : QDialog(owner)
    , m_contextHelp(std::move(contextHelp)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_controls.Build(AboutBoxTemplate());
    if (auto* ok = qobject_cast<QPushButton*>(m_controls.Widget(AboutIds::kOk)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* CAboutDlg::text(int id) const {
    return qobject_cast<QLabel*>(m_controls.Widget(id));
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // The help key is consumed even with no callback set, so QDialog never sees it.
    if (IsHelpKey(*event)) {
        if (m_contextHelp)
            m_contextHelp(AboutBoxTemplate().id);
        return;
    }
    QDialog::keyPressEvent(event);
}
