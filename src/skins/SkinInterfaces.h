#pragma once

#include "components/ClassIds.h"
#include "components/Component.h"

#include <cstdint>
#include <memory>
#include <string>

struct Skin;

// The skin components' custom interfaces, reached by IID. Hosts call some
// operations by their position in the interface's table, so each interface
// keeps the layout of a dual interface: the basic object interface at
// positions 0 to 2, the dispatch interface at 3 to 6, then the component's
// own operations. No virtual destructor, so that nothing else takes a
// position; the host owns the components and never deletes through these.
class ISkinObject {
public:
    // 0: the component's own query. It lends the interface; whoever keeps
    // it takes a reference (AddRef) and gives it back (Release).
    virtual void* QueryInterface(const Guid& iid) = 0;
    virtual uint32_t AddRef() = 0;  // 1
    virtual uint32_t Release() = 0; // 2
    // 3 to 6: dispatch. The components carry no type information.
    virtual uint32_t GetTypeInfoCount() = 0;
    virtual uint32_t GetTypeInfo(uint32_t index, void** info) = 0; // DISP_E_BADINDEX
    // The DISPID of a member by name; DISP_E_UNKNOWNNAME for other names.
    virtual uint32_t GetIDsOfNames(const std::string& name, DispId* id) = 0;
    virtual Variant Invoke(DispId id, CallKind kind, std::span<const Variant> args) = 0;

protected:
    ~ISkinObject() = default;
};

class ISkinForm : public ISkinObject {
public:
    static const Guid& Iid() { return InterfaceIds::SkinForm; }
    virtual std::string GetSkinFile() = 0;                 // 7
    virtual void PutSkinFile(const std::string& path) = 0; // 8, raises as property 1 does
    virtual std::shared_ptr<const Skin> CurrentSkin() = 0; // 9, null: the plain look

protected:
    ~ISkinForm() = default;
};

// The label's custom interface; BindForm is at position 12.
class ISkinLabel : public ISkinObject {
public:
    static const Guid& Iid() { return InterfaceIds::SkinLabel; }
    virtual std::string GetCaption() = 0;                  // 7
    virtual void PutCaption(const std::string& text) = 0;  // 8
    virtual std::string GetFontName() = 0;                 // 9
    virtual void PutFontName(const std::string& name) = 0; // 10
    virtual ISkinForm* GetForm() = 0;                      // 11
    // 12: from now on draw with the look of the form's current skin; a null
    // form is the plain look. The second argument is reserved (0).
    virtual int32_t BindForm(ISkinForm* form, int32_t reserved) = 0;

protected:
    ~ISkinLabel() = default;
};

// The button's custom interface; BindForm is at position 16.
class ISkinButton : public ISkinObject {
public:
    static const Guid& Iid() { return InterfaceIds::SkinButton; }
    virtual std::string GetCaption() = 0;                  // 7
    virtual void PutCaption(const std::string& text) = 0;  // 8
    virtual std::string GetFontName() = 0;                 // 9
    virtual void PutFontName(const std::string& name) = 0; // 10
    virtual int32_t GetFontSize() = 0;                     // 11, in 1/10000 point
    virtual void PutFontSize(int32_t size) = 0;            // 12
    virtual bool GetEnabled() = 0;                         // 13
    virtual void PutEnabled(bool enabled) = 0;             // 14
    virtual ISkinForm* GetForm() = 0;                      // 15
    // 16: as the label's BindForm.
    virtual int32_t BindForm(ISkinForm* form, int32_t reserved) = 0;

protected:
    ~ISkinButton() = default;
};
