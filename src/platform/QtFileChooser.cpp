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
    if (!m_places.empty()) {
        // Only Qt's own chooser takes extra places; the desktop's would drop them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QList<QUrl> places = dialog.sidebarUrls();
        for (const std::string& place : m_places)
            places << QUrl::fromLocalFile(QString::fromLocal8Bit(place));
        dialog.setSidebarUrls(places);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst())
        .absoluteFilePath()
        .toLocal8Bit()
        .toStdString();
}
