#pragma once

#include "components/Component.h"
#include "components/DispatchTable.h"
#include "skins/ControlFont.h"
#include "skins/SkinObject.h"

#include <QPixmap>
#include <QPushButton>
#include <array>
#include <memory>

struct Skin;

// A skin button: a push button that fires Click (event 1) to its host and,
// once bound to a skin form, draws itself with the look of the form's skin
// at the time of binding. It is never a default button, so Enter stays the
// window's OK command whichever button has the focus.
class SkinButton : public QPushButton, public Component, public SkinObject<ISkinButton> {
    Q_OBJECT
public:
    explicit SkinButton(QWidget* parent = nullptr);

    Variant Invoke(DispId id, CallKind kind, std::span<const Variant> args) override;
    void* QueryInterface(const Guid& iid) override;
    void LoadProperties(const PropertyBag& bag) override;

    std::string GetCaption() override;
    void PutCaption(const std::string& text) override;
    std::string GetFontName() override;
    void PutFontName(const std::string& name) override;
    int32_t GetFontSize() override;
    void PutFontSize(int32_t size) override;
    bool GetEnabled() override { return isEnabled(); }
    void PutEnabled(bool enabled) override { setEnabled(enabled); }
    ISkinForm* GetForm() override { return m_form; }
    int32_t BindForm(ISkinForm* form, int32_t reserved) override;

    ISkinForm* boundForm() const { return m_form; }
    const Skin* skin() const { return m_skin.get(); }

    static constexpr DispId kClickEvent = 1;
    static constexpr DispId kCaption = -517;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyFont();

    DispatchTable m_table;
    ISkinForm* m_form = nullptr;
    std::shared_ptr<const Skin> m_skin;
    std::array<QPixmap, 4> m_faces; // the skin's face images: normal, hover, pressed, disabled
    ControlFont m_font;
};
