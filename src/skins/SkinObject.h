#pragma once

#include "components/ComponentError.h"
#include "skins/SkinInterfaces.h"

#include <map>
#include <string>

// Positions 1 to 5 of a skin component's custom interface, alike for the
// form, the buttons and the label. The host owns the component; the count
// only tells who still holds its interface, and never deletes it.
template <typename Interface>
class SkinObject : public Interface {
public:
    uint32_t AddRef() override { return ++m_references; }
    uint32_t Release() override { return m_references > 0 ? --m_references : 0; }
    uint32_t GetTypeInfoCount() override { return 0; }
    uint32_t GetTypeInfo(uint32_t, void** info) override {
        if (info)
            *info = nullptr;
        return ComponentError::BadIndex;
    }
    uint32_t GetIDsOfNames(const std::string& name, DispId* id) override {
        const auto it = m_names.find(name);
        if (it == m_names.end())
            return ComponentError::UnknownName;
        if (id)
            *id = it->second;
        return 0;
    }

    uint32_t references() const { return m_references; }

protected:
    explicit SkinObject(std::map<std::string, DispId> names)
        : m_names(std::move(names)) {}
    ~SkinObject() = default;

private:
    std::map<std::string, DispId> m_names;
    uint32_t m_references = 0;
};
