/*
 * Starts Xvfb with one 1024x768 screen at 24 bits and no TCP listener, lets it choose a free
 * display and write its number to descriptor 1, and reads that back as ":N".
 */
#include "XvfbDisplay.h"

XvfbDisplay::XvfbDisplay() {
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return;
    QByteArray number;
    // Gathers output until a newline, each wait up to 20 s; with no output the display stays
    // empty.
    while (!number.contains('\n') && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    if (!number.trimmed().isEmpty())
        m_display = ":" + QString::fromLatin1(number.trimmed());
}

XvfbDisplay::~XvfbDisplay() {
    m_server.terminate();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
    m_server.waitForFinished(10000);
}
