#pragma once

#include "controls/LinkTarget.h"

#include <QColor>
#include <QLabel>
#include <functional>
#include <memory>
#include <string>

class ILinkLauncher;
class IMessageBoxes;

// A static text that behaves as a web link: underlined, in the link colours
// (normal, visited after a successful open, the highlight colour while the
// pointer is over it), with the hand cursor and a tooltip showing where it
// leads. A click opens the target; a failed open beeps and explains itself
// in a box.
class CLinkLabel : public QLabel, public ILinkTarget {
    Q_OBJECT
public:
    // Without a launcher, the label opens addresses the desktop's way.
    CLinkLabel(QWidget* parent, IMessageBoxes& boxes, ILinkLauncher* launcher = nullptr);
    ~CLinkLabel() override;

    // Attaches the label to its place in the window, once its text and
    // geometry are set: the target comes from the text (or the text from the
    // target), the font is underlined, the label fits its text and gets its
    // cursor and tooltip.
    void PreSubclassWindow();

    // A new target: the tooltip changes, the visible text does not.
    void SetTarget(const std::string& target) override;
    // Opens the target, as a click does.
    void Open() override;
    // Resizes the label to its visible text, keeping the edge or centre its
    // alignment names; only once attached.
    void FitToText();

    const std::string& Target() const { return m_target; }
    bool Visited() const { return m_visited; }
    bool Hovering() const { return m_hovering; }
    QColor TextColor() const;
    // New link colours, shown at once (a skin's, say).
    void SetColors(const QColor& normal, const QColor& visited, const QColor& hover);
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    QColor normalColor{0, 0, 238};
    QColor visitedColor{85, 26, 139};
    QColor hoverColor; // the system's highlight colour, read at construction
    bool underlined = true;
    bool fitToText = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowOpenError(int code);
    void UpdateColor();
    void UpdateToolTip();

    IMessageBoxes& m_boxes;
    std::unique_ptr<ILinkLauncher> m_ownLauncher;
    ILinkLauncher& m_launcher;
    std::function<void()> m_beep;
    std::string m_target;
    bool m_attached = false;
    bool m_hovering = false;
    bool m_visited = false;
};
