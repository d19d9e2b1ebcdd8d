#pragma once

#include "app/DialogTemplates.h"
#include "components/Component.h"
#include "platform/DialogUnits.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ComponentRegistry;

// Builds a dialog from its template, as the platform builds one from a
// resource: the frame (caption, font, the template's fixed size) and each
// control at its place, in the template's order, which is also the tab
// order. It owns the hosted components it creates; they go before the
// dialog's own widgets do.
class DialogBuilder {
public:
    // Makes the widget of a control that the dialog makes itself (a
    // subclassed static text, say), or null for the standard one.
    using Custom = std::function<QWidget*(const ControlTemplate&)>;

    explicit DialogBuilder(QDialog& dialog)
        : m_dialog(dialog) {}
    ~DialogBuilder() { Clear(); }
    DialogBuilder(const DialogBuilder&) = delete;
    DialogBuilder& operator=(const DialogBuilder&) = delete;

    // Hosted components come from `registry` with their stored caption and
    // font, and send their events to `sink`. False when one of them cannot be
    // created: nothing built is kept then.
    bool Build(const DialogTemplate& t, const ComponentRegistry* registry = nullptr,
               IEventSink* sink = nullptr, const Custom& custom = {});

    const DialogUnits& units() const { return m_units; }
    // The controls in the order of creation.
    const std::vector<int>& order() const { return m_order; }
    QWidget* Widget(int id) const;
    Component* Hosted(int id) const;

private:
    QWidget* Make(const ControlTemplate& c, const ComponentRegistry* registry, IEventSink* sink,
                  const Custom& custom);
    void Clear();

    QDialog& m_dialog;
    DialogUnits m_units{1, 1};
    std::vector<int> m_order;
    std::map<int, std::unique_ptr<Component>> m_components;
    std::map<int, QWidget*> m_widgets;
    std::vector<QPointer<QWidget>> m_made; // plain widgets, to undo a failed build
};
