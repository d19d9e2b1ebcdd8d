#pragma once

#include "app/HelpLauncher.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTextBrowser;

// The program's help window: the help file's HTML in a browser pane, and a
// Close button.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner);
    void ShowDocument(const QString& html, const QString& folder, const QString& anchor);
    QTextBrowser* browser() const { return m_browser; }
    QPushButton* closeButton() const { return m_close; }
    QString anchor() const { return m_anchor; }

private:
    QTextBrowser* m_browser;
    QPushButton* m_close;
    QString m_anchor;
};

// Opens the help file in one help window, kept for the next request. It
// belongs to the main window, except while a modal dialog (the About box,
// the Setup dialog) is open: a modal dialog takes the input of every window
// but its own, so the help window it opens is its own until it closes, and
// the user can read, scroll and close it meanwhile.
class QtHelpViewer : public IHelpViewer {
public:
    explicit QtHelpViewer(QWidget* owner)
        : m_owner(owner) {}
    bool Show(const std::string& file, const std::string& anchor) override;
    HelpWindow* window() const { return m_window; }

private:
    void MoveTo(QWidget* owner);

    QPointer<QWidget> m_owner;
    QPointer<HelpWindow> m_window;
};
