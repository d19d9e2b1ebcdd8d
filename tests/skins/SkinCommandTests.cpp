// The Skin command with the chooser answered in advance.
#include "RecordingComponent.h"
#include "components/ComponentError.h"
#include "skins/SkinCommand.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Logs each question with its description in quotes and its pattern, so the expected log also
// checks the filter shown, and gives the same prepared answer every time; nullopt stands for
// Cancel.
class AnsweredChooser : public IFileChooser {
public:
    AnsweredChooser(CallLog& log, std::optional<std::string> answer)
        : m_log(log)
        , m_answer(std::move(answer)) {}
    std::optional<std::string> OpenFile(const std::string& description,
                                        const std::string& pattern) override {
        m_log.Add("choose \"" + description + "\" " + pattern);
        return m_answer;
    }

private:
    CallLog& m_log;
    std::optional<std::string> m_answer;
};

// Settings whose save logs the skin file held at that moment, so the log shows what OnSkin had put
// in the record before saving.
class LoggedSettings : public IMainSettings {
public:
    explicit LoggedSettings(CallLog& log)
        : m_log(log) {}
    SettingsRecord& Record() override { return record; }
    void LoadSettings() override { m_log.Add("load"); }
    void SaveSettings() override {
        m_log.Add("save " + record.skinFile);
        // The entry is logged before the failure, so a failing save still appears last in the log.
        if (failSave)
            throw std::runtime_error("tamblix.ini cannot be written");
    }
    SettingsRecord record;
    bool failSave = false;

private:
    CallLog& m_log;
};

struct Answer {
    const char* name;
    std::optional<std::string> chosen;
    std::string applied; // what reaches the form, is bound and saved
};

class SkinCommandAnswers : public ::testing::TestWithParam<Answer> {
protected:
    // The skin file already in settings, which Cancel must leave in place.
    SkinCommandAnswers() { settings.record.skinFile = "skins/old.skn"; }

    CallLog log;
    RecordingComponent form{"form", &log};
    CSkinForm wrapper{&form};
    LoggedSettings settings{log};
};

// Whether the user picks a file or cancels, OnSkin puts the skin file on the form, binds the
// controls and saves, in that order; on Cancel it is the old file that is put again. No "load"
// entry is expected, so OnSkin does not call LoadSettings here.
TEST_P(SkinCommandAnswers, OkOrCancelAppliesBindsAndSaves) {
    AnsweredChooser chooser(log, GetParam().chosen);
    SkinCommand command(chooser, settings, wrapper, [&] { log.Add("bind"); });
    command.OnSkin();
    const std::string applied = GetParam().applied;
    EXPECT_THAT(log.entries(),
                ElementsAre("choose \"Skin Files (*.skn)\" *.skn", "form.put 1 \"" + applied + "\"",
                            "bind", "save " + applied));
    EXPECT_EQ(settings.record.skinFile, applied);
}

INSTANTIATE_TEST_SUITE_P(Answers, SkinCommandAnswers,
                         ::testing::Values(Answer{"Ok", "/home/ann/skins/dark.skn",
                                                  "/home/ann/skins/dark.skn"},
                                           Answer{"Cancel", std::nullopt, "skins/old.skn"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinCommandAnswers, ASkinTheFormRefusesIsNeitherBoundNorKept) {
    AnsweredChooser chooser(log, "/home/ann/broken.skn");
    // The form's put of member 1 fails, so OnSkin throws straight after it: no bind, no save, and
    // the record still holds the old file.
    form.FailOn(1, CallKind::PropertyPut);
    SkinCommand command(chooser, settings, wrapper, [&] { log.Add("bind"); });
    EXPECT_THROW(command.OnSkin(), ComponentError);
    EXPECT_THAT(log.entries(), ElementsAre("choose \"Skin Files (*.skn)\" *.skn",
                                           "form.put 1 \"/home/ann/broken.skn\""));
    EXPECT_EQ(settings.record.skinFile, "skins/old.skn")
        << "the next pass must not save a skin that was never applied";
}

// The save comes after the skin is applied and bound, so a failing save leaves the new skin on
// screen while its error still passes out of OnSkin.
TEST_F(SkinCommandAnswers, ASaveThatFailsComesLastWithTheSkinApplied) {
    AnsweredChooser chooser(log, "/home/ann/dark.skn");
    settings.failSave = true;
    SkinCommand command(chooser, settings, wrapper, [&] { log.Add("bind"); });
    EXPECT_THROW(command.OnSkin(), std::runtime_error);
    EXPECT_THAT(log.entries(), ElementsAre("choose \"Skin Files (*.skn)\" *.skn",
                                           "form.put 1 \"/home/ann/dark.skn\"", "bind",
                                           "save /home/ann/dark.skn"));
}

} // namespace

#include "TestDir.h"
#include "skins/SkinFolders.h"

namespace {

// A program folder with a skins folder beside it gives that folder; an installed program folder
// under libexec gives the matching skins folder under share; a folder with neither gives an empty
// list.
TEST(ShippedSkinFolders, BesideTheProgramAndInTheInstalledDataFolder) {
    ScopedTestDir dir;
    dir.Write("build/skins/daylight.skn", "");
    dir.Write("prefix/libexec/corvalen-controller/corvalen-controller", "");
    dir.Write("prefix/share/corvalen-controller/skins/daylight.skn", "");
    EXPECT_THAT(ShippedSkinFolders(dir.File("build")), ElementsAre(dir.File("build/skins")));
    EXPECT_THAT(ShippedSkinFolders(dir.File("prefix/libexec/corvalen-controller")),
                ElementsAre(dir.File("prefix/share/corvalen-controller/skins")));
    EXPECT_THAT(ShippedSkinFolders(dir.File("prefix/libexec")), ::testing::IsEmpty());
}

} // namespace
