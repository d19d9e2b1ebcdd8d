/*
 * Implements the skin label. It is a plain-text label whose caption and font arrive through the
 * dispatch table, the custom interface or stored properties. Once bound to a form, it paints with
 * the skin's label colours and font. Without a skin it paints as a plain QLabel.
 */
#include "skins/SkinLabel.h"

#include "skins/Skin.h"
#include "skins/StoredProperties.h"

#include <QPainter>

SkinLabel::SkinLabel(QWidget* parent)
    : QLabel(parent)
    , SkinObject({{"Caption", kCaption}}) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table.Put(kCaption, [this](std::string text) { PutCaption(text); });
    // Returns the caption exactly as it was put, not the label's text encoded back.
    m_table.Get(kCaption, [this] { return m_caption; });
}

Variant SkinLabel::Invoke(DispId id, CallKind kind, std::span<const Variant> args) {
    return m_table.Invoke(id, kind, args);
}

void* SkinLabel::QueryInterface(const Guid& iid) {
    if (iid == ISkinLabel::Iid())
        return static_cast<ISkinLabel*>(this);
    return Component::QueryInterface(iid);
}

void SkinLabel::LoadProperties(const PropertyBag& bag) {
    std::string caption;
    if (StoredProperties::ReadCaption(bag, caption))
        PutCaption(caption);
    m_font.Store(*this, bag);
    ApplyFont();
}

void SkinLabel::PutCaption(const std::string& text) {
    m_caption = text;
    setText(QString::fromLocal8Bit(text));
}

std::string SkinLabel::GetFontName() {
    return m_font.Own(*this).family().toLocal8Bit().toStdString();
}

void SkinLabel::PutFontName(const std::string& name) {
    m_font.Store(*this, {{StoredProperties::kFontName, Variant::Text(name)}});
    ApplyFont();
}

int32_t SkinLabel::BindForm(ISkinForm* form, int32_t) {
    m_form = form;
    // Nothing is copied from the skin here; paintEvent reads it through the shared pointer on each
    // paint.
    m_skin = form ? form->CurrentSkin() : nullptr;
    ApplyFont();
    update();
    return 0;
}

void SkinLabel::ApplyFont() {
    m_font.Apply(*this, m_skin ? &m_skin->label.font : nullptr);
}

void SkinLabel::paintEvent(QPaintEvent* event) {
    if (!m_skin) {
        QLabel::paintEvent(event);
        return;
    }
    const Skin::Label& l = m_skin->label;
    QPainter painter(this);
    QRect area = contentsRect();
    // When both background and border are fully transparent, only the text is drawn and the window
    // shows through.
    if (l.background.alpha() > 0 || l.border.alpha() > 0) {
        painter.fillRect(rect(), l.background);
        painter.setPen(l.border);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // Framed text loses 3 pixels on the left and on the right.
        area.adjust(3, 0, -3, 0); // text off the edge of a framed line
    }
    painter.setPen(l.text);
    painter.setFont(font());
    // Text wider than the area is cut short with a trailing ellipsis instead of wrapping.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
