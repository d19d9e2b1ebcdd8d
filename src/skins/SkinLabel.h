#pragma once

#include "components/Component.h"
#include "components/DispatchTable.h"
#include "skins/ControlFont.h"
#include "skins/SkinObject.h"

#include <QLabel>
#include <memory>

struct Skin;

// A skin label: a text line whose stock Caption property (-517) is what it
// shows; the main window's status line. Once bound to a skin form it draws
// with the look of the form's skin at the time of binding.
class SkinLabel : public QLabel, public Component, public SkinObject<ISkinLabel> {
    Q_OBJECT
public:
    explicit SkinLabel(QWidget* parent = nullptr);

    Variant Invoke(DispId id, CallKind kind, std::span<const Variant> args) override;
    void* QueryInterface(const Guid& iid) override;
    void LoadProperties(const PropertyBag& bag) override;

    std::string GetCaption() override { return m_caption; }
    void PutCaption(const std::string& text) override;
    std::string GetFontName() override;
    void PutFontName(const std::string& name) override;
    ISkinForm* GetForm() override { return m_form; }
    int32_t BindForm(ISkinForm* form, int32_t reserved) override;

    ISkinForm* boundForm() const { return m_form; }
    const Skin* skin() const { return m_skin.get(); }

    static constexpr DispId kCaption = -517;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyFont();

    DispatchTable m_table;
    std::string m_caption; // kept as given, so a get returns the very bytes put
    ISkinForm* m_form = nullptr;
    std::shared_ptr<const Skin> m_skin;
    ControlFont m_font;
};
