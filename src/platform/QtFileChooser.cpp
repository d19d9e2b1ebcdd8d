#include "platform/QtFileChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

std::optional<std::string> QtFileChooser::OpenFile(const std::string& description,
                                                   const std::string& pattern) {
    // "Jpeg Images (*.jpg)|*.jpg": Qt takes the pattern from the parentheses,
    // so give it the description with the pattern in them.
    const QString filter =
        QString::fromLocal8Bit(description.c_str()).contains('(')
            ? QString::fromLocal8Bit(description.c_str())
            : QString::fromLocal8Bit((description + " (" + pattern + ")").c_str());
    QFileDialog dialog(m_owner, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    // Only Qt's own chooser takes extra places; the desktop's would drop them.
    if (!m_places.empty())
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QList<QUrl> usersPlaces = dialog.sidebarUrls();
    if (!m_places.empty()) {
        QList<QUrl> places = usersPlaces;
        for (const std::string& place : m_places)
            if (const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(place));
                !places.contains(url))
                places << url;
        dialog.setSidebarUrls(places);
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The chooser remembers its places for next time; ours are not the user's.
    dialog.setSidebarUrls(usersPlaces);
    if (!chosen)
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst())
        .absoluteFilePath()
        .toLocal8Bit()
        .toStdString();
}
