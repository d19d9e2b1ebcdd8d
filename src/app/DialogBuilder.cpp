/*
 * Turns a dialog template into widgets on the given dialog. Build sets caption, font and a fixed
 * size in dialog units, then asks Make for each control in template order. Make tries the Custom
 * hook first, then creates a hosted component from the registry or a standard Qt widget. Hosted
 * components go in m_components, plain and custom widgets in m_made, and controls with their own
 * id in m_widgets, so Widget and Hosted can look them up and Clear can undo a failed build.
 */
#include "app/DialogBuilder.h"

#include "components/ComponentRegistry.h"
#include "skins/StoredProperties.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

bool DialogBuilder::Build(const DialogTemplate& t, const ComponentRegistry* registry,
                          IEventSink* sink, const Custom& custom) {
    m_dialog.setWindowTitle(QString::fromLocal8Bit(t.caption));
    m_dialog.setFont(DialogFont(QString::fromLocal8Bit(t.fontName), t.fontPoints));
    m_units = DialogUnits(m_dialog.font());
    // A dialog frame: the template's size, no more and no less.
    m_dialog.setFixedSize(m_units.X(t.width), m_units.Y(t.height));

    // Tab order chains only tab-stop widgets in template order: stops A and C with non-stop B
    // between give A then C.
    QWidget* previousStop = nullptr;
    for (const ControlTemplate& c : t.controls) {
        QWidget* widget = nullptr;
        try {
            widget = Make(c, registry, sink, custom);
        } catch (...) {
            // A control that cannot be created abandons the whole dialog.
            Clear();
            return false;
        }
        // Recorded even when there is no widget, so order() also lists hosted components that are
        // no window.
        m_order.push_back(c.id);
        if (!widget)
            continue; // a component that is no window
        widget->setParent(&m_dialog);
        widget->setGeometry(m_units.ToPixels(c.left, c.top, c.width, c.height));
        // A non-stop widget that would take Tab focus is narrowed to click focus, so Tab reaches
        // only the template's stops.
        if (c.tabStop)
            widget->setFocusPolicy(Qt::StrongFocus);
        else if (widget->focusPolicy() & Qt::TabFocus)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (c.tabStop) {
            if (previousStop)
                QWidget::setTabOrder(previousStop, widget);
            previousStop = widget;
        }
        widget->setEnabled(!c.disabled);
        widget->setVisible(!c.hidden);
        // Controls with the shared static id are built and placed but not indexed, so Widget
        // cannot find them.
        if (c.id != ControlTemplate::kStaticId) {
            widget->setObjectName(QString::number(c.id));
            m_widgets[c.id] = widget;
        }
    }
    return true;
}

QWidget* DialogBuilder::Make(const ControlTemplate& c, const ComponentRegistry* registry,
                             IEventSink* sink, const Custom& custom) {
    if (custom)
        if (QWidget* widget = custom(c)) {
            m_made.push_back(widget);
            return widget;
        }
    const QString caption = QString::fromLocal8Bit(c.caption.value_or(std::string()));
    QWidget* widget = nullptr;
    switch (c.kind) {
    case ControlKind::Hosted: {
        if (!registry)
            throw std::logic_error("a hosted control needs a registry");
        std::unique_ptr<Component> component = registry->Create(*c.clsid);
        if (c.caption)
            component->LoadProperties(StoredProperties::CaptionAndFont(*c.caption));
        component->Advise(sink, c.id);
        // A component that is no QWidget yields null, which Build skips when placing.
        widget = dynamic_cast<QWidget*>(component.get());
        m_components[c.id] = std::move(component);
        return widget; // owned by its component
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(&m_dialog);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    case ControlKind::StaticText: {
        auto* label = new QLabel(caption, &m_dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(caption, &m_dialog);
        // Only the template's default button is the default one.
        button->setAutoDefault(false);
        button->setDefault(c.defaultButton);
        widget = button;
        break;
    }
    case ControlKind::EditBox:
        widget = new QLineEdit(caption, &m_dialog);
        break;
    }
    m_made.push_back(widget);
    return widget;
}

QWidget* DialogBuilder::Widget(int id) const {
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

Component* DialogBuilder::Hosted(int id) const {
    auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : it->second.get();
}

void DialogBuilder::Clear() {
    m_widgets.clear();
    m_components.clear();
    m_order.clear();
    // QPointer reads null for a widget already deleted elsewhere, and deleting null does nothing.
    for (const QPointer<QWidget>& widget : m_made)
        delete widget.data();
    m_made.clear();
}
