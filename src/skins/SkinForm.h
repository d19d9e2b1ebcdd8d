#pragma once

#include "components/Component.h"
#include "components/DispatchTable.h"
#include "skins/SkinObject.h"

#include <QPointer>
#include <QWidget>
#include <memory>

struct Skin;

// The skin form: it reads the skin file it is given (property 1) and hands
// the skin to the controls bound to it. It gives the window around it the
// skin's background (colour, image, the text and accent colours); the form
// itself draws nothing. An empty skin file is the plain look. A file that
// fails raises and leaves the look as it was.
class SkinForm : public QWidget, public Component, public SkinObject<ISkinForm> {
    Q_OBJECT
public:
    explicit SkinForm(QWidget* parent = nullptr);

    Variant Invoke(DispId id, CallKind kind, std::span<const Variant> args) override;
    void* QueryInterface(const Guid& iid) override;

    std::string GetSkinFile() override { return m_skinFile; }
    void PutSkinFile(const std::string& path) override;
    std::shared_ptr<const Skin> CurrentSkin() override { return m_skin; }

    const std::string& skinFile() const { return m_skinFile; }

    static constexpr DispId kSkinFile = 1;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyToWindow();

    DispatchTable m_table;
    std::string m_skinFile;
    std::shared_ptr<const Skin> m_skin;
    QPointer<QWidget> m_window; // the window that has our background
};
