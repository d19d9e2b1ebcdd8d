/*
 * Shows the help file's HTML in one non-modal window, which QtHelpViewer creates on the first
 * request and reuses afterwards. Show reads the whole file and picks an owner: the active modal
 * dialog if there is one, otherwise the main window. It reparents the window to that owner, then
 * loads the text with the file's folder as the search path, so relative images and links resolve.
 * When a modal dialog becomes the owner, closing that dialog hands the window back to the main
 * window.
 */
#include "app/HelpWindow.h"

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner)
    : QDialog(owner)
    , m_browser(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Corvalen Controller Help"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_close = buttons->button(QDialogButtonBox::Close);
    // Close emits rejected, which only hides the dialog; the object stays alive for the next
    // request.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Links are not handed to the desktop's browser.
    m_browser->setOpenExternalLinks(false);
    resize(520, 440);
}

void HelpWindow::ShowDocument(const QString& html, const QString& folder, const QString& anchor) {
    m_anchor = anchor;
    m_browser->setSearchPaths({folder});
    m_browser->setHtml(html);
    show();
    raise();
    activateWindow();
    // With no anchor, the view goes to the start of the document.
    if (anchor.isEmpty())
        m_browser->moveCursor(QTextCursor::Start);
    else
        m_browser->scrollToAnchor(anchor);
}

bool QtHelpViewer::Show(const std::string& file, const std::string& anchor) {
    std::string bytes;
    try {
        bytes = TextFile::ReadAll(file);
    } catch (const FileError&) {
        // A file that cannot be read returns false before any window is made or moved.
        return false; // the caller says the help could not be launched
    }
    QWidget* owner = QApplication::activeModalWidget();
    // With no modal dialog, or when the modal widget is the main window or the help window itself,
    // the main window stays the owner.
    if (!owner || owner == m_owner || owner == m_window)
        owner = m_owner;
    // QPointer clears itself when the window is destroyed, so a destroyed window is made again
    // here.
    if (!m_window)
        m_window = new HelpWindow(m_owner);
    MoveTo(owner);
    // The file's bytes are taken as UTF-8; the path and the anchor are taken as local 8-bit.
    m_window->ShowDocument(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())),
                           QFileInfo(QString::fromLocal8Bit(file)).absolutePath(),
                           QString::fromLocal8Bit(anchor));
    return true;
}

void QtHelpViewer::MoveTo(QWidget* owner) {
    if (m_window->parentWidget() == owner)
        return;
    // An unchanged owner returns early, which also keeps a second finished-connection to the same
    // dialog from being made.
    const QRect geometry = m_window->geometry();
    const bool visible = m_window->isVisible();
    // The geometry and visibility are saved before setParent and restored after it, so the window
    // keeps its place and stays shown if it was.
    m_window->setParent(owner, m_window->windowFlags()); // hides it
    m_window->setGeometry(geometry);
    m_window->setVisible(visible);
    // When the modal dialog closes, the help window stays open for the
    // main window.
    if (auto* dialog = qobject_cast<QDialog*>(owner); dialog && owner != m_owner)
        QObject::connect(
            dialog, &QDialog::finished, m_window, [this] { MoveTo(m_owner); },
            Qt::SingleShotConnection);
}
