#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QWidget> // the guarded owner needs the whole class
#include <string>
#include <vector>

class QtFileChooser : public IFileChooser {
public:
    // `places` are folders the chooser lists beside the usual ones (the
    // shipped skins, say); it still opens in no folder of its own choosing.
    explicit QtFileChooser(QWidget* owner = nullptr, std::vector<std::string> places = {})
        : m_owner(owner)
        , m_places(std::move(places)) {}
    std::optional<std::string> OpenFile(const std::string& description,
                                        const std::string& pattern) override;

private:
    QPointer<QWidget> m_owner;
    std::vector<std::string> m_places;
};
