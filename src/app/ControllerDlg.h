#pragma once

#include "app/DialogBuilder.h"
#include "app/ErrorReport.h"
#include "app/EventTable.h"
#include "app/HelpLauncher.h"
#include "app/HelpWindow.h"
#include "app/Resources.h"
#include "app/VideoCommands.h"
#include "app/WindowMenu.h"
#include "app/WindowTimer.h"
#include "components/CFtpClient.h"
#include "components/CXVideoCtlx.h"
#include "components/ComponentRegistry.h"
#include "platform/BootClock.h"
#include "platform/StatusLine.h"
#include "settings/SettingsRecord.h"
#include "skins/SkinWrappers.h"

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CLinkLabel;
class IMessageBoxes;
class QMenu;
class QProgressBar;
class QTimer;
struct ProcessValues;

// The main window, template 102. It builds its controls from the template,
// wires the hosted components' events and the window's messages to the
// handlers, and holds the component wrappers, the progress bar and the link
// label for the run. The work itself belongs to the objects it forwards to.
class CControllerDlg : public QDialog, public IEventSink, public IStatusLine {
    Q_OBJECT
public:
    struct Services {
        const ComponentRegistry& registry;
        ProcessValues& values;
        IMainSettings& settings;
        IMessageBoxes& boxes;
        const StringTable& strings = StringTable::Program();
        std::string programPath;               // empty: this program's own file
        const IBootClock* bootClock = nullptr; // the countdown's real time; null: the system's
    };

    // The commands that other parts of the program carry out. Each may be
    // left empty; the button then does nothing.
    struct Commands {
        std::function<void()> start;            // Start button
        std::function<void(int seconds)> timer; // each tick of timer 1, with its real time
        std::function<void()> settings;         // Settings button
        std::function<void()> skin;             // Skin button
        // A send landed but left something to say (the transfer component's
        // TransferWarning event).
        std::function<void(const std::string&)> transferWarning;
    };

    // Construction loads the icon; it creates no control yet.
    explicit CControllerDlg(Services services);
    ~CControllerDlg() override;

    void SetCommands(Commands commands) { m_commands = std::move(commands); }
    // "Options..." in the window's menu; empty: the item does nothing.
    void SetOptionsCommand(std::function<void()> command) { m_optionsCommand = std::move(command); }

    // Creates the controls of template 102 in order and runs the
    // initialisation. False when a hosted component cannot be created: the
    // window is then abandoned, with nothing shown and nothing said.
    bool Create();
    // Create(), then run the window modally. -1 when creation failed.
    int DoModal();

    // Window messages. Errors escaping them are shown in a stop box.
    void OnSysCommand(unsigned command);
    void OnOK();
    // `seconds`: the real time the tick stands for (more than 1 after a sleep).
    void OnTimer(int seconds = 1);
    // What each tick of timer 1 runs: OnTimer, with its errors shown.
    void HandleTimerMessage(int seconds = 1);
    void OnContextHelp();

    // Start as a click on the button starts it; its errors go where a
    // click's go (back to the button: nobody hears of them).
    void PressStart();
    // The tray's Quit, or the session ending: closes the boxes and dialogs
    // open over the window, then the window, as its close box does (a
    // transfer under way is cancelled). Boxes that open while the program
    // winds down are closed too.
    void CloseFromOutside();
    // When false, the window stays hidden when it opens (started at login
    // with an icon in the tray); showing it later works as usual.
    void SetShowOnOpen(bool show) { m_showOnOpen = show; }
    void setVisible(bool visible) override;
    // Also when the window is hidden (in the tray): Qt ends a dialog's loop
    // only as the dialog hides.
    void done(int result) override;
    // Hides the window, which goes on running (as QDialog::hide would not:
    // it ends the window's modal loop, and the program with it).
    void HideIntoTray() { QWidget::setVisible(false); }

    // Component events, through the table of component events.
    void OnComponentEvent(int controlId, DispId event, std::span<Variant> args) override;

    void ShowStatus(const std::string& text) override;
    // Binds the nine skin buttons and the status line to the skin form, in
    // their order; the link takes the skin's link colours.
    void BindSkinControls();

    // What the window holds, for the other parts of the program.
    ITimer& Timer1() { return m_timer1; }
    ProcessValues& Values() { return m_services.values; }
    IMainSettings& Settings() { return m_services.settings; }
    IMessageBoxes& MessageBoxes() { return m_services.boxes; }
    // Window-message handlers run through this: errors in one stop box.
    ErrorReport& Errors() { return m_errors; }
    CFtpClient& Ftp() { return m_ftp; }
    CXVideoCtlx& Video() { return m_video; }
    CSkinLabel& StatusLine() { return m_statusLine; }
    CSkinForm& SkinFormControl() { return m_skinForm; }
    CLinkLabel* LinkLabel() const { return m_linkLabel; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QMenu* SystemMenu() const { return m_systemMenu ? m_systemMenu->menu() : nullptr; }
    CHelp& Help() { return m_help; }
    HelpWindow* HelpWindowShown() const { return m_helpViewer.window(); }

    // The created controls, in the order of creation.
    const std::vector<int>& CreationOrder() const { return m_controls.order(); }
    Component* HostedComponent(int id) const { return m_controls.Hosted(id); }
    QWidget* ControlWidget(int id) const { return m_controls.Widget(id); }

signals:
    // Each text put into the status line, as it is put; the line itself
    // keeps only the last.
    void StatusShown(const QString& text);
    // The video component has a picture: the first of a connection or of a
    // new size.
    void PictureArrived();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DoDataExchange();
    void OnInitDialog();
    void WireEvents();
    void ShowLinkInSkin();
    void RunCommand(const std::function<void()>& command) const;

    Services m_services;
    ErrorReport m_errors;
    Commands m_commands;
    std::function<void()> m_optionsCommand;

    CFtpClient m_ftp;
    CXVideoCtlx m_video;
    CSkinLabel m_statusLine;
    CSkinForm m_skinForm;
    QProgressBar* m_progress = nullptr;
    CLinkLabel* m_linkLabel = nullptr;
    std::array<QColor, 3> m_linkColors; // the link's own: normal, visited, hover
    std::unique_ptr<WindowMenu> m_systemMenu;
    SystemBootClock m_systemBootClock;

    EventTable m_events;
    VideoCommands m_videoCommands;
    QtHelpViewer m_helpViewer;
    CHelp m_help;
    WindowTimer m_timer1;
    QIcon m_icon; // loaded at construction, set at initialisation
    bool m_created = false;
    bool m_showOnOpen = true;
    QTimer* m_closing = nullptr; // repeats CloseFromOutside until the window is gone
    // Last, so that the components go first, while everything they may
    // still call is there.
    DialogBuilder m_controls{*this};
};
