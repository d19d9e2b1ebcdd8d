#include "skins/SkinForm.h"

#include "skins/Skin.h"
#include "skins/SkinReader.h"

#include <QEvent>
#include <QPainter>

SkinForm::SkinForm(QWidget* parent)
    : QWidget(parent)
    , SkinObject({{"SkinFile", kSkinFile}}) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_table.Put(kSkinFile, [this](std::string path) { PutSkinFile(path); });
    m_table.Get(kSkinFile, [this] { return m_skinFile; });
}

Variant SkinForm::Invoke(DispId id, CallKind kind, std::span<const Variant> args) {
    return m_table.Invoke(id, kind, args);
}

void* SkinForm::QueryInterface(const Guid& iid) {
    if (iid == ISkinForm::Iid())
        return static_cast<ISkinForm*>(this);
    return Component::QueryInterface(iid);
}

void SkinForm::PutSkinFile(const std::string& path) {
    // Read it all first: a file that fails changes nothing.
    std::shared_ptr<const Skin> skin = ReadSkinFile(path);
    m_skinFile = path;
    m_skin = std::move(skin);
    ApplyToWindow();
}

bool SkinForm::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        ApplyToWindow();
    return QWidget::event(event);
}

void SkinForm::ApplyToWindow() {
    if (m_window && m_window != parentWidget()) {
        m_window->removeEventFilter(this);
        m_window->setPalette(QPalette());
        m_window->update();
    }
    m_window = parentWidget();
    if (!m_window)
        return;
    // Only the roles set here are ours; the rest of the palette stays the
    // window's, and an empty palette gives all of it back.
    QPalette palette;
    if (m_skin) {
        const Skin::Window& w = m_skin->window;
        palette.setColor(QPalette::Window, w.background);
        palette.setColor(QPalette::WindowText, w.text);
        palette.setColor(QPalette::Highlight, w.accent);
        palette.setColor(QPalette::Base, w.background.lightness() < 128 ? w.background.lighter(130)
                                                                        : w.background.darker(108));
        m_window->installEventFilter(this);
    } else {
        m_window->removeEventFilter(this);
    }
    m_window->setPalette(palette);
    m_window->update();
}

bool SkinForm::eventFilter(QObject* watched, QEvent* event) {
    // The window's background has been filled with the skin's colour by now;
    // the image goes over it before the window paints anything of its own.
    if (watched == m_window && event->type() == QEvent::Paint && m_skin &&
        !m_skin->window.image.isNull()) {
        QPainter painter(m_window);
        const QImage& image = m_skin->window.image;
        if (m_skin->window.tile)
            painter.drawTiledPixmap(m_window->rect(), QPixmap::fromImage(image));
        else
            painter.drawImage(m_window->rect(), image);
    }
    return QWidget::eventFilter(watched, event);
}
