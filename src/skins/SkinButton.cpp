/*
 * Implements the skin button. Caption and font reach it through the dispatch table, the custom
 * interface or stored properties (LoadProperties). BindForm takes the form's current skin, turns
 * its face images into pixmaps and reapplies the font. Until a skin is bound it paints as a plain
 * push button. Once bound, the enabled, down and hover state picks a face, which is drawn from its
 * image or from its colours, with the caption centred on top. Font changes go through ControlFont,
 * so the skin's font stays layered over the control's own.
 */
#include "skins/SkinButton.h"

#include "skins/Skin.h"
#include "skins/StoredProperties.h"

#include <QPainter>
#include <qdrawutil.h>

SkinButton::SkinButton(QWidget* parent)
    : QPushButton(parent)
    , SkinObject({{"Caption", kCaption}}) {
    setAutoDefault(false);
    setDefault(false);
    setAttribute(Qt::WA_Hover); // the hover face needs a repaint on enter and leave
    // The Caption property, named "Caption" in SkinObject, uses the same methods as the custom
    // interface.
    m_table.Put(kCaption, [this](std::string text) { PutCaption(text); });
    m_table.Get(kCaption, [this] { return GetCaption(); });
    // Each click reaches the host as event 1 with no arguments.
    connect(this, &QPushButton::clicked, this, [this] { FireEvent(kClickEvent, {}); });
}

Variant SkinButton::Invoke(DispId id, CallKind kind, std::span<const Variant> args) {
    return m_table.Invoke(id, kind, args);
}

void* SkinButton::QueryInterface(const Guid& iid) {
    if (iid == ISkinButton::Iid())
        return static_cast<ISkinButton*>(this);
    return Component::QueryInterface(iid);
}

void SkinButton::LoadProperties(const PropertyBag& bag) {
    std::string caption;
    if (StoredProperties::ReadCaption(bag, caption))
        PutCaption(caption);
    m_font.Store(*this, bag);
    ApplyFont();
}

std::string SkinButton::GetCaption() {
    // The caption crosses the interface in the local 8-bit encoding, both ways.
    return text().toLocal8Bit().toStdString();
}

void SkinButton::PutCaption(const std::string& text) {
    setText(QString::fromLocal8Bit(text));
}

std::string SkinButton::GetFontName() {
    return m_font.Own(*this).family().toLocal8Bit().toStdString();
}

void SkinButton::PutFontName(const std::string& name) {
    // This goes through the stored-property reader, so the name becomes part of the control's own
    // font and outlasts a later rebind.
    m_font.Store(*this, {{StoredProperties::kFontName, Variant::Text(name)}});
    ApplyFont();
}

int32_t SkinButton::GetFontSize() {
    // Points are scaled to 1/10000 and rounded: 10.5 pt gives 10.5*10000+0.5 = 105000.5, stored as
    // 105000.
    return static_cast<int32_t>(m_font.Own(*this).pointSizeF() * 10000 + 0.5);
}

void SkinButton::PutFontSize(int32_t size) {
    m_font.Store(*this, {{StoredProperties::kFontSize, Variant::Int32(size)}});
    ApplyFont();
}

int32_t SkinButton::BindForm(ISkinForm* form, int32_t) {
    m_form = form;
    m_skin = form ? form->CurrentSkin() : nullptr;
    // Cleared first, so a previous skin's images never show. A face without an image keeps a null
    // pixmap and is drawn from its colours.
    m_faces = {};
    if (m_skin) {
        const Skin::Button& b = m_skin->button;
        const SkinFace* faces[] = {&b.normal, &b.hover, &b.pressed, &b.disabled};
        for (size_t i = 0; i < m_faces.size(); ++i)
            if (!faces[i]->image.isNull())
                m_faces[i] = QPixmap::fromImage(faces[i]->image);
    }
    // With a skin, the button font goes over the stored font; without one, the stored font is
    // applied alone.
    ApplyFont();
    update();
    return 0;
}

void SkinButton::ApplyFont() {
    m_font.Apply(*this, m_skin ? &m_skin->button.font : nullptr);
}

void SkinButton::paintEvent(QPaintEvent* event) {
    if (!m_skin) {
        QPushButton::paintEvent(event);
        return;
    }
    const Skin::Button& b = m_skin->button;
    const bool down = isDown();
    const bool hovered = underMouse();
    const SkinFace& face = b.Face(isEnabled(), down, hovered);
    // Maps the chosen face back to its slot by address, in the order of m_faces.
    const QPixmap& image = m_faces[&face == &b.normal    ? 0
                                   : &face == &b.hover   ? 1
                                   : &face == &b.pressed ? 2
                                                         : 3];
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!image.isNull()) {
        const int m = b.imageMargin;
        // The margin's corners stay unscaled while the middle stretches to the button's size.
        qDrawBorderPixmap(&painter, rect(), QMargins(m, m, m, m), image);
    } else {
        // Inset by half the pen width so the whole outline falls inside the widget. A width of 2
        // shrinks the rectangle by 1 on each side.
        const qreal half = b.borderWidth / 2.0;
        const QRectF area = QRectF(rect()).adjusted(half, half, -half, -half);
        // A border width of 0 draws no outline at all.
        painter.setPen(b.borderWidth > 0 ? QPen(face.border, b.borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(face.face);
        painter.drawRoundedRect(area, b.radius, b.radius);
    }
    painter.setPen(face.text);
    painter.setFont(font());
    // A pressed face sinks by a pixel.
    painter.drawText(rect().translated(0, down ? 1 : 0), Qt::AlignCenter, text());
}
