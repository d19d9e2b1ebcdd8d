/*
 * Implements a QLabel that opens its target through an ILinkLauncher. The constructor sets
 * plain-text rendering and the first colour. PreSubclassWindow attaches the label; geometry
 * fitting and tooltip updates do nothing until then. A left click goes to Open, and the launch
 * code either marks the link visited or triggers a beep and an error box. UpdateColor derives the
 * text colour from the hovering and visited flags and writes it to the palette's WindowText.
 */
#include "controls/LinkLabel.h"

#include "controls/LinkLauncher.h"
#include "controls/OpenErrors.h"
#include "platform/MessageBoxes.h"
#include "platform/PlainToolTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

namespace {

QString Local(const std::string& s) {
    return QString::fromLocal8Bit(s);
}

} // namespace

// Members are initialised in declaration order, so m_ownLauncher exists before m_launcher binds to
// it. An injected launcher is not owned and must outlive the label.
CLinkLabel::CLinkLabel(QWidget* parent, IMessageBoxes& boxes, ILinkLauncher* launcher)
    : QLabel(parent)
    , hoverColor(palette().color(QPalette::Highlight))
    , m_boxes(boxes)
    , m_ownLauncher(launcher ? nullptr : std::make_unique<XdgLinkLauncher>())
    , m_launcher(launcher ? *launcher : *m_ownLauncher)
    , m_beep([] { QApplication::beep(); }) {
    // An address is never markup: "<" or "&" in it must show as typed.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    UpdateColor();
}

CLinkLabel::~CLinkLabel() = default;

void CLinkLabel::PreSubclassWindow() {
    // Target and text fill each other: an empty target takes the text, and an empty text shows the
    // target. If both are empty, both stay empty.
    if (m_target.empty())
        m_target = text().toLocal8Bit().toStdString();
    if (text().isEmpty())
        setText(Local(m_target));
    QFont f = font();
    f.setUnderline(underlined);
    setFont(f);
    m_attached = true;
    FitToText();
    setCursor(Qt::PointingHandCursor);
    UpdateToolTip();
}

void CLinkLabel::SetTarget(const std::string& target) {
    m_target = target;
    if (!m_attached)
        return;
    FitToText();
    UpdateToolTip();
}

void CLinkLabel::Open() {
    const int result = m_launcher.Launch(m_target);
    // Launch codes above 32 mean success. A failure also clears the visited state left by an
    // earlier success.
    m_visited = result > 32;
    UpdateColor();
    if (!m_visited) {
        m_beep();
        ShowOpenError(result);
    }
}

void CLinkLabel::ShowOpenError(int code) {
    m_boxes.Show(OpenErrorText(code), MB_OK | MB_ICONEXCLAMATION);
}

void CLinkLabel::FitToText() {
    if (!m_attached || !fitToText)
        return;
    // The rectangle as the window sees it: right and bottom exclusive.
    const QRect g = geometry();
    int left = g.x(), top = g.y(), right = g.x() + g.width(), bottom = g.y() + g.height();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int textHeight = metrics.height();

    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter) {
        // Vertical centring trims equal margins. A 30-pixel-high box with 16-pixel text gives a
        // shrink of 7, leaving a height of 16. Text taller than the box gives a negative shrink,
        // which grows the box.
        const int shrink = (bottom - top - textHeight) / 2;
        top += shrink;
        bottom -= shrink;
    } else {
        bottom = top + textHeight;
    }
    if (a & Qt::AlignHCenter) {
        const int shrink = (right - left - textWidth) / 2;
        left += shrink;
        right -= shrink;
    } else if (a & Qt::AlignRight) {
        // Right alignment keeps the right edge and moves the left edge to fit the text width.
        left = right - textWidth;
    } else {
        right = left + textWidth;
    }
    setGeometry(left, top, right - left, bottom - top);
}

QColor CLinkLabel::TextColor() const {
    if (m_hovering)
        return hoverColor;
    return m_visited ? visitedColor : normalColor;
}

void CLinkLabel::SetColors(const QColor& normal, const QColor& visited, const QColor& hover) {
    normalColor = normal;
    visitedColor = visited;
    hoverColor = hover;
    UpdateColor();
}

void CLinkLabel::UpdateColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, TextColor());
    setPalette(p);
    update();
}

void CLinkLabel::UpdateToolTip() {
    setToolTip(PlainToolTip(Local(m_target)));
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
    // The press is accepted so that the matching release reaches this label.
    event->accept();
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label, after dragging off it, opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
    event->accept();
}

void CLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    m_hovering = true;
    UpdateColor();
}

void CLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    m_hovering = false;
    UpdateColor();
}
