#pragma once

#include "app/ProcessValues.h"
#include "app/ProgramCommands.h"
#include "components/ComponentRegistry.h"
#include "platform/MessageBoxes.h"
#include "settings/SettingsRecord.h"

#include <functional>
#include <memory>
#include <optional>

class CControllerDlg;
class QApplication;
class QtMessageBoxes;
class SingleInstance;

// The application: it owns what lives for the whole run and runs the main
// window modally; when the window closes, the application ends.
class CControllerApp {
public:
    // Makes the QApplication unless the process has one already.
    CControllerApp(int& argc, char** argv, ComponentRegistry registry,
                   std::unique_ptr<IMainSettings> settings = nullptr,
                   std::unique_ptr<IMessageBoxes> boxes = nullptr);
    ~CControllerApp();

    // Lets the other parts of the program connect their commands to the
    // window before it runs.
    void SetWindowSetup(std::function<void(CControllerDlg&)> setup) {
        m_windowSetup = std::move(setup);
    }

    // The program as the desktop runs it: the options of options.ini in
    // effect (see Unattended), the window brought up when a second copy
    // asks `instance`, and SIGTERM or SIGINT closing the window as its
    // close box does.
    struct Session {
        bool startedAtLogin = false;
        SingleInstance* instance = nullptr;
    };
    void SetSession(Session session) { m_session = session; }
    // Where Start publishes (the service host unless a test says otherwise).
    void SetCommandOptions(ProgramCommands::Options options) {
        m_commandOptions = std::move(options);
    }

    // Creates and runs the main window. The window's result is not used: the
    // answer is always "do not run a message loop of our own", i.e. the
    // process ends with 0.
    int InitInstance();

    ProcessValues& Values() { return m_values; }

private:
    std::unique_ptr<QApplication> m_qtApp;
    ProcessValues m_values;
    ComponentRegistry m_registry;
    std::unique_ptr<IMainSettings> m_settings;
    std::unique_ptr<IMessageBoxes> m_boxes;
    QtMessageBoxes* m_qtBoxes = nullptr; // m_boxes when they are ours
    std::function<void(CControllerDlg&)> m_windowSetup;
    std::optional<Session> m_session;
    ProgramCommands::Options m_commandOptions;
};
