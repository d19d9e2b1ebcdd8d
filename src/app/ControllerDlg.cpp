#include "app/ControllerDlg.h"

#include "app/AboutDlg.h"
#include "app/AppIcon.h"
#include "app/DialogTemplates.h"
#include "app/ErrorReport.h"
#include "app/HelpKey.h"
#include "app/TransferProgress.h"
#include "components/ComponentError.h"
#include "components/ftp/LiveWait.h"
#include "controls/LinkLabel.h"
#include "skins/Skin.h"
#include "skins/SkinBinding.h"
#include "skins/SkinInterfaces.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using namespace ControlIds;

namespace {

constexpr int kTimer1PeriodMs = 1000;

// The bar as a Windows progress bar behaves: a position outside the range
// shows the nearer end (QProgressBar would ignore it and keep the old one).
class ProgressBarControl : public IProgressBar {
public:
    explicit ProgressBarControl(QProgressBar& bar)
        : m_bar(bar) {}
    void SetRange(int lower, int upper) override { m_bar.setRange(lower, upper); }
    void SetPos(int pos) override {
        m_bar.setValue(std::clamp(pos, m_bar.minimum(), m_bar.maximum()));
    }

private:
    QProgressBar& m_bar;
};

// Whether an event ends the program: Enter or Escape in this window, or its
// close box. One that comes while a transfer waits cancels the transfer, so
// that the program closes at once rather than after a slow upload.
bool IsCloseRequest(const QDialog& window, QObject* receiver, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(receiver);
    const bool ours = receiver == static_cast<QObject*>(window.windowHandle()) ||
                      (widget && widget->window() == &window);
    if (!ours)
        return false;
    if (event->type() == QEvent::Close)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CControllerDlg::CControllerDlg(Services services)
    : QDialog(nullptr)
    , m_services(std::move(services))
    , m_errors(m_services.boxes)
    , m_videoCommands(m_video, [this] { repaint(); })
    , m_helpViewer(this)
    , m_help(m_services.programPath.empty()
                 ? QCoreApplication::applicationFilePath().toLocal8Bit().toStdString()
                 : m_services.programPath,
             m_helpViewer, m_services.boxes)
    , m_timer1([this](int seconds) { HandleTimerMessage(seconds); },
               m_services.bootClock ? *m_services.bootClock : m_systemBootClock)
    , m_icon(ApplicationIcon()) {
    WireEvents();
    LiveWait::SetCloseRequestTest([this](QObject* receiver, QEvent* event) {
        return IsCloseRequest(*this, receiver, event);
    });
}

CControllerDlg::~CControllerDlg() {
    LiveWait::SetCloseRequestTest(nullptr);
    m_timer1.Stop();
}

bool CControllerDlg::Create() {
    if (m_created)
        return true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The link label is a static text of the template that we subclass.
    const auto linkLabel = [this](const ControlTemplate& c) -> QWidget* {
        if (c.id != kLinkLabel)
            return nullptr;
        m_linkLabel = new CLinkLabel(this, m_services.boxes);
        m_linkLabel->setText(QString::fromLocal8Bit(c.caption.value_or(std::string())));
        m_linkColors = {m_linkLabel->normalColor, m_linkLabel->visitedColor,
                        m_linkLabel->hoverColor};
        return m_linkLabel;
    };
    if (!m_controls.Build(MainWindowTemplate(), &m_services.registry, this, linkLabel)) {
        m_linkLabel = nullptr;
        return false;
    }
    m_progress = qobject_cast<QProgressBar*>(ControlWidget(kProgress));
    m_created = true;
    DoDataExchange();
    m_errors.Run([this] { OnInitDialog(); });
    return true;
}

int CControllerDlg::DoModal() {
    if (!Create())
        return -1;
    // Modal as a dialog window, yet over no other window of ours: the tray
    // icon's window must take clicks while this one runs. (Application
    // modality would block every window but this one and its children.)
    setWindowModality(Qt::WindowModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return exec();
}

void CControllerDlg::DoDataExchange() {
    // Binding only: no value moves either way.
    m_ftp.Attach(HostedComponent(kFtp));
    m_video.Attach(HostedComponent(kVideo));
    m_statusLine.Attach(HostedComponent(kStatusLine));
    m_skinForm.Attach(HostedComponent(kSkinForm));
    if (m_linkLabel)
        m_linkLabel->PreSubclassWindow();
}

void CControllerDlg::OnInitDialog() {
    m_systemMenu =
        std::make_unique<WindowMenu>(*this, m_services.strings, [this](unsigned command) {
            m_errors.Run([this, command] { OnSysCommand(command); });
        });
    setWindowIcon(m_icon);
    m_services.settings.LoadSettings();
    // A skin that cannot be used is reported, and the window goes on with
    // the look it has: a fault in a skin file must not keep the camera off.
    m_errors.Run([this] {
        m_skinForm.SetSkinFile(m_services.settings.Record().skinFile);
        BindSkinControls();
    });
    m_video.SetConnected(true);
    m_video.SetStreaming(true);
    // The keyboard focus goes to the first control that takes it.
    for (int id : m_controls.order())
        if (QWidget* w = ControlWidget(id); w && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus();
            break;
        }
}

void CControllerDlg::WireEvents() {
    m_events.On(kFtp, CFtpClient::kTransferProgress, [this](std::span<Variant> args) {
        if (!m_progress)
            return;
        ProgressBarControl bar(*m_progress);
        ShowTransferProgress(bar, args);
    });
    m_events.On(kFtp, CFtpClient::kTransferWarning, [this](std::span<Variant> args) {
        if (m_commands.transferWarning && !args.empty())
            m_commands.transferWarning(args[0].toText());
    });
    const auto click = [this](int id, std::function<void()> handler) {
        m_events.On(id, CSkinButton::kClick,
                    [handler = std::move(handler)](std::span<Variant>) { handler(); });
    };
    click(kStart, [this] { RunCommand(m_commands.start); });
    click(kVideoConnect, [this] { m_videoCommands.OnVideoConnect(); });
    click(kSettings, [this] { RunCommand(m_commands.settings); });
    click(kSource, [this] { m_videoCommands.OnSource(); });
    click(kFormat, [this] { m_videoCommands.OnFormat(); });
    click(kCompression, [this] { m_videoCommands.OnCompression(); });
    click(kShowHide, [this] { m_videoCommands.OnShowHide(); });
    click(kSkin, [this] { RunCommand(m_commands.skin); });
    click(kHelp, [this] { m_help.WinHelp(0, CHelp::HELP_CONTENTS); });
    // The video component's event 1 changes nothing here; the news of a
    // picture goes to whoever waits for one. The skin form's events have no
    // entry: they are received and ignored.
    m_events.On(kVideo, CXVideoCtlx::kFrameEvent, [this](std::span<Variant> args) {
        if (args.size() == 3 && args[2].toBool())
            emit PictureArrived();
    });
}

void CControllerDlg::RunCommand(const std::function<void()>& command) const {
    if (command)
        command();
}

void CControllerDlg::OnComponentEvent(int controlId, DispId event, std::span<Variant> args) {
    m_events.Dispatch(controlId, event, args);
}

void CControllerDlg::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0) == Resources::IDM_ABOUTBOX) {
        CAboutDlg about(this, [this](int templateId) { m_help.ContextHelp(templateId); });
        about.exec();
        return;
    }
    if ((command & 0xFFF0) == Resources::IDM_OPTIONS) {
        RunCommand(m_optionsCommand);
        return;
    }
    WindowMenu::DefaultCommand(*this, command);
}

void CControllerDlg::OnOK() {
    m_timer1.Stop();
    QDialog::accept();
}

void CControllerDlg::OnTimer(int seconds) {
    if (m_commands.timer)
        m_commands.timer(seconds);
}

void CControllerDlg::HandleTimerMessage(int seconds) {
    m_errors.Run([this, seconds] { OnTimer(seconds); });
}

void CControllerDlg::PressStart() {
    try {
        m_events.Dispatch(kStart, CSkinButton::kClick, {});
    } catch (...) {
        // As after a click: the error goes back to the button, unseen.
    }
}

void CControllerDlg::CloseFromOutside() {
    // The window takes no input while a box is open over it: the boxes go
    // first, the innermost first.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // As the close box: a transfer waiting meanwhile is cancelled. A hidden
    // window ignores a close event's rejection, so reject it directly.
    close();
    QDialog::reject();
    if (!m_closing) {
        // What runs on below the boxes may open another before the window's
        // loop ends; it is closed too.
        m_closing = new QTimer(this);
        connect(m_closing, &QTimer::timeout, this, [this] { CloseFromOutside(); });
        m_closing->start(100);
    }
}

void CControllerDlg::done(int result) {
    if (m_created && isHidden()) {
        // Shown without reaching the screen, so that the end can hide it.
        setAttribute(Qt::WA_DontShowOnScreen, true);
        QWidget::setVisible(true);
        QDialog::done(result);
        setAttribute(Qt::WA_DontShowOnScreen, false);
        return;
    }
    QDialog::done(result);
}

void CControllerDlg::setVisible(bool visible) {
    if (visible && !m_showOnOpen) {
        m_showOnOpen = true; // this once
        return;
    }
    QDialog::setVisible(visible);
}

void CControllerDlg::OnContextHelp() {
    m_help.ContextHelp(Resources::IDD_CONTROLLER_DIALOG);
}

void CControllerDlg::ShowStatus(const std::string& text) {
    m_statusLine.SetCaption(text);
    emit StatusShown(QString::fromLocal8Bit(text));
}

void CControllerDlg::BindSkinControls() {
    ::BindSkinControls(MainWindowSkinControls(), [this](int id) { return HostedComponent(id); });
    ShowLinkInSkin();
}

void CControllerDlg::ShowLinkInSkin() {
    // The link is no skin control, yet it must read on the skin's background.
    if (!m_linkLabel)
        return;
    ISkinForm* form = Query<ISkinForm>(HostedComponent(kSkinForm));
    const std::shared_ptr<const Skin> skin = form ? form->CurrentSkin() : nullptr;
    const auto pick = [](const QColor& skinColour, const QColor& own) {
        return skinColour.isValid() ? skinColour : own;
    };
    const Skin::Link none;
    const Skin::Link& link = skin ? skin->link : none;
    m_linkLabel->SetColors(pick(link.text, m_linkColors[0]), pick(link.visited, m_linkColors[1]),
                           pick(link.hover, m_linkColors[2]));
}

void CControllerDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_errors.Run([this] { OnOK(); });
        return;
    }
    if (IsHelpKey(*event)) {
        m_errors.Run([this] { OnContextHelp(); });
        return;
    }
    QDialog::keyPressEvent(event); // Escape: the Cancel command
}

void CControllerDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (m_systemMenu)
        m_systemMenu->Popup(event->globalPos());
}
