/*
 * Builds the modal dialog from the sections the services describe, each loaded from the logic, and
 * sends OK through the logic so that the dialog closes only once the options are saved.
 */
#include "options/OptionsDlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

OptionsDlg::OptionsDlg(QWidget* parent, OptionsDialogLogic logic, Services services)
    : QDialog(parent)
    , m_logic(std::move(logic))
    , m_services(std::move(services))
    , m_buttons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this)) {
    setWindowTitle(QStringLiteral("Corvalen Options"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_sections = MakeOptionsSections(this, m_services.sections);
    for (OptionsSection* section : m_sections) {
        section->Load(m_logic);
        layout->addWidget(section);
    }
    layout->addStretch();
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &OptionsDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &OptionsDlg::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &OptionsDlg::Help);
}

void OptionsDlg::accept() {
    // Every section writes its controls into the logic first, so OnOK judges what is on screen.
    for (OptionsSection* section : m_sections)
        section->Store(m_logic);
    // On false the dialog stays open and the controls keep the user's values.
    if (m_logic.OnOK(m_services.boxes, m_services.path, m_services.apply))
        QDialog::accept();
}

void OptionsDlg::Help() {
    if (m_services.contextHelp)
        m_services.contextHelp(kHelpId);
}

void OptionsDlg::keyPressEvent(QKeyEvent* event) {
    // Only plain F1 opens help; with Shift, Control or Alt it goes on to QDialog like any other
    // key.
    if (event->key() == Qt::Key_F1 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Help();
        return;
    }
    QDialog::keyPressEvent(event);
}
