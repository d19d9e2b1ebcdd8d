/*
 * Owns what lasts for the whole run and drives one modal run of the main window. The constructor
 * fills in defaults: a QApplication when none exists, MainSettings over m_values, and Qt message
 * boxes, kept as a raw pointer so InitInstance can parent them to the window and detach them
 * afterwards. InitInstance builds the window; only when a session was set does it start
 * Unattended, show requests and termination signals; then it runs the setup hook and blocks in
 * DoModal.
 */
#include "app/ControllerApp.h"

#include "app/ControllerDlg.h"
#include "app/Unattended.h"
#include "platform/QtMessageBoxes.h"
#include "platform/TerminationSignals.h"
#include "settings/MainSettings.h"
#include "unattended/SingleInstance.h"

#include <QApplication>

CControllerApp::CControllerApp(int& argc, char** argv, ComponentRegistry registry,
                               std::unique_ptr<IMainSettings> settings,
                               std::unique_ptr<IMessageBoxes> boxes)
    : m_registry(std::move(registry))
    , m_settings(std::move(settings))
    , m_boxes(std::move(boxes)) {
    if (!QCoreApplication::instance())
        m_qtApp = std::make_unique<QApplication>(argc, argv);
    if (!m_settings)
        m_settings = std::make_unique<MainSettings>(m_values);
    if (!m_boxes) {
        auto qtBoxes = std::make_unique<QtMessageBoxes>();
        m_qtBoxes = qtBoxes.get();
        m_boxes = std::move(qtBoxes);
    }
}

CControllerApp::~CControllerApp() = default;

int CControllerApp::InitInstance() {
    CControllerDlg dlg({m_registry, m_values, *m_settings, *m_boxes});
    if (m_qtBoxes)
        m_qtBoxes->SetOwner(&dlg);
    ProgramCommands commands(dlg, m_commandOptions);
    // Declared after dlg, so these are destroyed before it and the termination callback never
    // reaches a destroyed window.
    std::unique_ptr<Unattended> unattended;
    std::unique_ptr<TerminationSignals> ending;
    if (m_session) {
        unattended = std::make_unique<Unattended>(
            dlg, commands, Unattended::Environment::OfProcess(m_session->startedAtLogin));
        unattended->Begin();
        if (m_session->instance)
            QObject::connect(m_session->instance, &SingleInstance::ShowRequested, unattended.get(),
                             &Unattended::ShowWindow);
        ending = std::make_unique<TerminationSignals>([&dlg](int) { dlg.CloseFromOutside(); });
    }
    if (m_windowSetup)
        m_windowSetup(dlg);
    dlg.DoModal();
    // Detached while dlg still exists, so the boxes never keep a destroyed window as owner.
    if (m_qtBoxes)
        m_qtBoxes->SetOwner(nullptr);
    return 0;
}
