/*
 * Builds the "Running unattended" group: five check boxes, a note under the tray box, and a button
 * that opens the log folder, with the log's path shown beneath. Load copies the dialog logic's
 * values into the boxes and enables the tray box only when the logic gives no reason against it.
 * Store copies the five boxes back into the same values. The constructor sets no checked state, so
 * Load must run before the boxes show real values.
 */
#include "options/UnattendedSection.h"

#include "options/OptionsDialogLogic.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A note under an option, indented to its text.
QLabel* Note(QWidget* parent, const QString& text, bool wrap = true) {
    // Wrapping is on unless the caller asks otherwise; the log path passes false so that it stays
    // on one line. The indent and the font at 90% of the label's size set the note apart from the
    // options above it.
    auto* note = new QLabel(text, parent);
    note->setWordWrap(wrap);
    note->setIndent(24);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = note->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    note->setFont(font);
    return note;
}

} // namespace

UnattendedSection::UnattendedSection(QWidget* parent, const OptionsSectionServices& services)
    : OptionsSection(QStringLiteral("Running unattended"), parent)
    , m_startAtLogin(new QCheckBox(QStringLiteral("Start at login"), this))
    , m_pressStart(
          new QCheckBox(QStringLiteral("Press Start by itself when the program opens"), this))
    , m_trayIcon(new QCheckBox(QStringLiteral("Keep an icon in the system tray"), this))
    , m_trayNote(Note(this, {}))
    , m_notify(new QCheckBox(QStringLiteral("Tell me when publishing has stopped"), this))
    , m_keepLog(new QCheckBox(QStringLiteral("Keep a log of every pass"), this))
    , m_openLog(new QPushButton(QStringLiteral("Open Log Folder"), this)) {
    m_pressStart->setToolTip(
        QStringLiteral("Once the camera shows its first picture. An account that is not yet "
                       "registered waits for your click on Start."));
    m_notify->setToolTip(QStringLiteral(
        "A desktop notification after three passes in a row that did not publish the picture, "
        "and one when publishing works again; at most one an hour."));
    // With auto-default off, the button does not become the dialog's default when it has focus, so
    // Enter keeps going to the dialog's own default button.
    m_openLog->setAutoDefault(false);
    // The lambda holds its own copy of the callback; an empty function makes the click do nothing.
    connect(m_openLog, &QPushButton::clicked, this, [open = services.openLogFolder] {
        if (open)
            open();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_startAtLogin);
    layout->addWidget(m_pressStart);
    layout->addWidget(m_trayIcon);
    layout->addWidget(m_trayNote);
    layout->addWidget(m_notify);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_keepLog);
    logRow->addStretch();
    logRow->addWidget(m_openLog);
    layout->addLayout(logRow);
    // The log's path, in one piece, with the home folder as "~".
    QString logFile = QString::fromStdString(services.logFile);
    // With home at /home/u, /home/u/work/pass.log shows as ~/work/pass.log. The check for a
    // following slash keeps /home/user2/x.log whole, and an empty home or a home of / never
    // shortens anything.
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != "/" && logFile.startsWith(home + "/"))
        logFile = "~" + logFile.mid(home.size());
    layout->addWidget(Note(this, logFile, false));
}

void UnattendedSection::Load(const OptionsDialogLogic& logic) {
    const Options& values = logic.Values();
    m_startAtLogin->setChecked(values.startAtLogin);
    m_pressStart->setChecked(values.pressStartOnOpen);
    m_trayIcon->setChecked(values.trayIcon);
    m_notify->setChecked(values.notifyStopped);
    m_keepLog->setChecked(values.keepPassLog);
    // An empty reason means the tray can be used. Otherwise the box is disabled but keeps the
    // state just loaded, and the reason shows in the note.
    const std::string why = logic.TrayUnavailableReason();
    m_trayIcon->setEnabled(why.empty());
    m_trayNote->setText(QString::fromStdString(why));
    m_trayNote->setVisible(!why.empty());
}

void UnattendedSection::Store(OptionsDialogLogic& logic) const {
    Options& values = logic.Values();
    values.startAtLogin = m_startAtLogin->isChecked();
    values.pressStartOnOpen = m_pressStart->isChecked();
    values.trayIcon = m_trayIcon->isChecked();
    values.notifyStopped = m_notify->isChecked();
    values.keepPassLog = m_keepLog->isChecked();
}
