// Binding the skin controls to the form, with fake components: which
// interface each offers, the order of the calls and what is released.
#include "RecordingComponent.h"
#include "components/ComponentError.h"
#include "skins/SkinBinding.h"
#include "skins/SkinObject.h"

#include <cstring>
#include <gmock/gmock.h>
#include <map>
#include <memory>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What the three fakes share: a component offering one custom interface,
// logging the bindings and releases done to it.
template <typename Interface>
class FakeSkinControl : public Component, public SkinObject<Interface> {
public:
    // Takes the log by reference, so the log must outlive the control; the fixture declares its
    // log before the components map, so the log is destroyed after every fake.
    FakeSkinControl(std::string name, CallLog& log)
        : SkinObject<Interface>({})
        , m_name(std::move(name))
        , m_log(log) {}

    // Dispatch calls are not exercised by the binding, so every Invoke answers an empty Variant.
    Variant Invoke(DispId, CallKind, std::span<const Variant>) override { return {}; }
    // Offers only the one Interface this fake was made for, so a form fake answers null when asked
    // for a button and the reverse; queryFails makes the query throw instead of answering, to test
    // how BindSkinControls passes on a failure.
    void* QueryInterface(const Guid& iid) override {
        if (queryFails)
            throw ComponentError(ComponentError::Failed, "the query itself failed");
        return iid == Interface::Iid() ? static_cast<Interface*>(this) : nullptr;
    }
    // Each release is logged before SkinObject's own Release counts it down, which is how the
    // tests read the order in which BindSkinControls gives references back.
    uint32_t Release() override {
        m_log.Add("release " + m_name);
        return SkinObject<Interface>::Release();
    }

    // The form passed to the last BindForm; tests preset it to tell a control bound with null from
    // one never bound at all.
    ISkinForm* form = nullptr;
    bool queryFails = false;

protected:
    // Shared body of BindForm for button and label: records the form and logs "bind <name>",
    // adding " reserved!" when reserved is not 0, so a log matching the expected entries also
    // proves that 0 was passed.
    int32_t Bound(ISkinForm* f, int32_t reserved) {
        form = f;
        m_log.Add("bind " + m_name + (reserved == 0 ? "" : " reserved!"));
        return 0;
    }

private:
    std::string m_name;
    CallLog& m_log;
};

// Only BindForm and GetForm matter to the binding; the other properties answer fixed defaults.
struct FakeButton final : FakeSkinControl<ISkinButton> {
    using FakeSkinControl::FakeSkinControl;
    std::string GetCaption() override { return {}; }
    void PutCaption(const std::string&) override {}
    std::string GetFontName() override { return {}; }
    void PutFontName(const std::string&) override {}
    int32_t GetFontSize() override { return 0; }
    void PutFontSize(int32_t) override {}
    bool GetEnabled() override { return true; }
    void PutEnabled(bool) override {}
    ISkinForm* GetForm() override { return form; }
    int32_t BindForm(ISkinForm* f, int32_t reserved) override { return Bound(f, reserved); }
};

struct FakeLabel final : FakeSkinControl<ISkinLabel> {
    using FakeSkinControl::FakeSkinControl;
    std::string GetCaption() override { return {}; }
    void PutCaption(const std::string&) override {}
    std::string GetFontName() override { return {}; }
    void PutFontName(const std::string&) override {}
    ISkinForm* GetForm() override { return form; }
    int32_t BindForm(ISkinForm* f, int32_t reserved) override { return Bound(f, reserved); }
};

// The form fake has no BindForm; only the interface it answers and its reference count are
// checked.
struct FakeForm final : FakeSkinControl<ISkinForm> {
    using FakeSkinControl::FakeSkinControl;
    std::string GetSkinFile() override { return {}; }
    void PutSkinFile(const std::string&) override {}
    std::shared_ptr<const Skin> CurrentSkin() override { return nullptr; }
};

// The first id is the form's and the last the label's; the buttons are bound in the listed order,
// which is why 1031 comes before 1030 in the expected log.
const SkinControls kControls{1040, {1025, 1026, 1027, 1028, 1029, 1031, 1030, 1032, 1033}, 1036};

// The main window's ten skin controls and its form, each replaceable.
class SkinBinding : public ::testing::Test {
protected:
    // Builds one fake per id in kControls and keeps a raw pointer beside each owning entry in
    // components; a test that replaces an entry must clear or erase the matching raw pointer,
    // since the old fake is destroyed with it.
    SkinBinding() {
        auto form = std::make_unique<FakeForm>("1040", log);
        this->form = form.get();
        components[1040] = std::move(form);
        for (int id : kControls.buttons) {
            auto button = std::make_unique<FakeButton>(std::to_string(id), log);
            buttons[id] = button.get();
            components[id] = std::move(button);
        }
        auto label = std::make_unique<FakeLabel>("1036", log);
        this->label = label.get();
        components[1036] = std::move(label);
    }

    // The lookup returns null both for an id missing from components and for an entry whose
    // pointer was reset, which is how a missing hosted object reaches BindSkinControls.
    void Bind() {
        BindSkinControls(kControls, [this](int id) -> Component* {
            auto it = components.find(id);
            return it == components.end() ? nullptr : it->second.get();
        });
    }
    // Every reference taken was given back.
    void ExpectAllReleased() const {
        // form and label may have been set to null by a test that replaced them.
        if (form) {
            EXPECT_EQ(form->references(), 0u);
        }
        if (label) {
            EXPECT_EQ(label->references(), 0u);
        }
        for (const auto& [id, button] : buttons)
            EXPECT_EQ(button->references(), 0u) << id;
    }

    CallLog log;
    std::map<int, std::unique_ptr<Component>> components;
    FakeForm* form = nullptr;
    std::map<int, FakeButton*> buttons;
    FakeLabel* label = nullptr;
};

// The form is queried first without a log entry, each control is bound in kControls order, and the
// references are then given back in reverse, the form's last.
TEST_F(SkinBinding, BindsInOrderToOneFormAndReleasesTheLabelFirstAndTheFormLast) {
    Bind();
    EXPECT_THAT(log.entries(),
                ElementsAre("bind 1025", "bind 1026", "bind 1027", "bind 1028", "bind 1029",
                            "bind 1031", "bind 1030", "bind 1032", "bind 1033", "bind 1036",
                            "release 1036", "release 1033", "release 1032", "release 1030",
                            "release 1031", "release 1029", "release 1028", "release 1027",
                            "release 1026", "release 1025", "release 1040"));
    for (const auto& [id, button] : buttons)
        EXPECT_EQ(button->form, static_cast<ISkinForm*>(form)) << id;
    EXPECT_EQ(label->form, static_cast<ISkinForm*>(form));
    ExpectAllReleased();
}

// One way the form entry can lack ISkinForm; name becomes the generated test name.
struct MissingForm {
    const char* name;
    std::function<std::unique_ptr<Component>(CallLog&)> make; // null: no hosted object
};

class FormWithoutInterface : public SkinBinding,
                             public ::testing::WithParamInterface<MissingForm> {};

TEST_P(FormWithoutInterface, BindsEveryControlToNoForm) {
    // Each button starts with a non-null form, so the test sees BindForm called with null rather
    // than skipped.
    for (const auto& [id, button] : buttons)
        button->form = reinterpret_cast<ISkinForm*>(0x1); // a binding from before
    // Replacing the entry destroys the FakeForm, so the raw pointer is cleared at once and
    // ExpectAllReleased skips it.
    components[1040] = GetParam().make ? GetParam().make(log) : nullptr;
    form = nullptr;
    Bind();
    for (const auto& [id, button] : buttons)
        EXPECT_EQ(button->form, nullptr) << id;
    EXPECT_EQ(label->form, nullptr);
    ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormWithoutInterface,
    ::testing::Values(MissingForm{"NotOffered",
                                  [](CallLog& log) {
                                      return std::make_unique<RecordingComponent>("form", &log);
                                  }},
                      MissingForm{"NoHostedObject", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinBinding, AFailingQueryOfTheFormPassesOnAndBindsNothing) {
    form->queryFails = true;
    // The failure comes from the form's query, before any control is touched, so no bind happens
    // and, with nothing yet held, no release is logged either.
    EXPECT_THROW(Bind(), ComponentError);
    EXPECT_THAT(log.entries(), IsEmpty());
}

struct MissingControl {
    const char* name;
    int id;
    std::vector<std::string> bound; // before it, in order
};

class ControlWithoutInterface : public SkinBinding,
                                public ::testing::WithParamInterface<MissingControl> {};

// Replacing one control with a component that lacks the control interface makes binding stop there
// with InvalidPointer naming that id; controls bound before it keep the form, those after stay
// with a null form, and every reference taken is still given back with the form last.
TEST_P(ControlWithoutInterface, StopsThereWithAnInvalidPointerAndKeepsTheEarlierBindings) {
    const MissingControl& c = GetParam();
    // The replaced fake is destroyed, so it is dropped from buttons, or label is cleared, to keep
    // the checks below off a deleted object.
    components[c.id] = std::make_unique<RecordingComponent>("plain", &log);
    buttons.erase(c.id);
    if (c.id == kControls.label)
        label = nullptr;
    try {
        Bind();
        FAIL() << "no error";
    } catch (const ComponentError& e) {
        EXPECT_EQ(e.code(), ComponentError::InvalidPointer);
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::to_string(c.id)));
    }
    // Only bind entries are compared here; releases are checked through the reference counts and
    // the last log entry.
    std::vector<std::string> binds;
    for (const std::string& entry : log.entries())
        if (entry.starts_with("bind "))
            binds.push_back(entry);
    EXPECT_THAT(binds, ElementsAreArray(c.bound));
    for (const auto& [id, button] : buttons) {
        const bool before = std::find(c.bound.begin(), c.bound.end(),
                                      "bind " + std::to_string(id)) != c.bound.end();
        EXPECT_EQ(button->form, before ? static_cast<ISkinForm*>(form) : nullptr) << id;
    }
    ExpectAllReleased();
    EXPECT_EQ(log.entries().back(), "release 1040") << "the form is released last";
}

// Cases at the first button, a middle one and the label; for the middle one, bound lists the
// buttons that come before 1031 in kControls order.
INSTANTIATE_TEST_SUITE_P(Controls, ControlWithoutInterface,
                         ::testing::Values(MissingControl{"FirstButton", 1025, {}},
                                           MissingControl{"StartButton",
                                                          1031,
                                                          {"bind 1025", "bind 1026", "bind 1027",
                                                           "bind 1028", "bind 1029"}},
                                           MissingControl{"Label",
                                                          1036,
                                                          {"bind 1025", "bind 1026", "bind 1027",
                                                           "bind 1028", "bind 1029", "bind 1031",
                                                           "bind 1030", "bind 1032", "bind 1033"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hosts reach BindForm by its place in the interface's table; on this ABI a
// pointer to a virtual member holds 1 + the byte offset of its slot.
template <typename F>
size_t Position(F member) {
    // Only the first word of the member pointer is read, so the build stops on any layout where it
    // is not two words long.
    static_assert(sizeof(member) == 2 * sizeof(ptrdiff_t));
    ptrdiff_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    // Worked example on a 64-bit build: a raw value of 129 gives (129 - 1) / 8 = 16, the slot
    // expected for ISkinButton::BindForm.
    return static_cast<size_t>(raw - 1) / sizeof(void*);
}

// The expected slots fix the order of the virtual functions in each interface; adding or moving a
// virtual function ahead of one of these changes its slot and fails this test.
TEST(SkinInterfaces, BindFormSitsAtItsPositions) {
    EXPECT_EQ(Position(&ISkinButton::BindForm), 16u);
    EXPECT_EQ(Position(&ISkinLabel::BindForm), 12u);
    EXPECT_EQ(Position(&ISkinObject::QueryInterface), 0u);
    EXPECT_EQ(Position(&ISkinObject::Release), 2u);
    EXPECT_EQ(Position(&ISkinObject::Invoke), 6u);
}

} // namespace
