/*
 * Implements the fakes that stand in for the window's components and settings, and the world that
 * builds the window from them. MainWindowWorld registers the real skin components, then factories
 * for the transfer and video class ids. Each factory keeps a raw pointer to the component it hands
 * out, so ftp and video point at whatever the window created last. Every fake writes to the one
 * shared log. ModalCloser does not look for a dialog right away: its check runs later from the
 * event loop, which is the modal dialog's own loop once one is open.
 */
#include "MainWindowFixture.h"

#include "components/ClassIds.h"
#include "skins/SkinComponents.h"

#include <QApplication>
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

FakeVideoWidget::FakeVideoWidget(CallLog* log)
    : RecordingComponent("video", log) {
    // The device dialogs answer as the real component does; the picture
    // starts shown.
    for (DispId dialog : {28, 29, 45})
        SetResult(dialog, CallKind::Method, Variant::Bool(true));
    // The flag is shared through a shared_ptr by the get and put scripts for 17, so a put changes
    // what the next get returns; it lives as long as either script does.
    auto shown = std::make_shared<bool>(true);
    SetScript(17, CallKind::PropertyGet, [shown](auto) { return Variant::Bool(*shown); });
    SetScript(17, CallKind::PropertyPut, [shown](std::span<const Variant> args) {
        *shown = args[0].toBool();
        return Variant();
    });
}

// The gradient and centred text put ink over the whole rectangle, so screenshot checks find the
// widget drawing something.
void FakeVideoWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("video"));
}

void FakeSettings::LoadSettings() {
    if (m_log)
        m_log->Add("settings.load");
    // This runs before the copy, so a failLoad that throws leaves record as it was and the load is
    // still logged.
    if (failLoad)
        failLoad();
    record = fileContents;
}

void FakeSettings::SaveSettings() {
    saved = true;
    if (m_log)
        m_log->Add("settings.save");
}

MainWindowWorld::MainWindowWorld() {
    RegisterSkinComponents(registry);
    registry.Register(ClassIds::FtpClient, [this] {
        auto c = std::make_unique<RecordingComponent>("ftp", &log);
        ftp = c.get();
        return c;
    });
    registry.Register(ClassIds::VideoCapture, [this] {
        auto c = std::make_unique<FakeVideoWidget>(&log);
        video = c.get();
        return c;
    });
}

std::unique_ptr<CControllerDlg> MainWindowWorld::MakeWindow(const StringTable& strings,
                                                            std::string programPath) {
    return std::make_unique<CControllerDlg>(
        CControllerDlg::Services{registry, values, settings, boxes, strings, programPath});
}

void ModalCloser::Arm() {
    m_title.clear();
    // The check is parented to m_context, so it is dropped when the closer is destroyed. With zero
    // delay it fires from the next event loop to run, which is the modal dialog's own loop when
    // the code under test opens one synchronously.
    QTimer::singleShot(0, &m_context, [this] {
        // When no modal widget is active the title stays empty; tests read that as no dialog
        // having opened.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            m_title = modal->windowTitle().toStdString();
            // A modal widget that is not a QDialog still has its title taken but is left open.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
}
