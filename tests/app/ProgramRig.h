#pragma once

#include "MainWindowFixture.h"
#include "TestDir.h"
#include "app/ControllerDlg.h"
#include "app/DefaultComponents.h"
#include "app/ProcessValues.h"
#include "app/ProgramCommands.h"
#include "components/ComponentRegistry.h"
#include "components/video/VideoCaptureWidget.h"
#include "settings/MainSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program as main() runs it: the real window under the offscreen
// platform with the real components (the registry may swap one), in a fresh
// current folder, with the commands wired and Start's host at 127.0.0.1.
// Message boxes are answered in advance; every status text is kept.
class ProgramRig {
public:
    // A registered account, in the layout the program writes itself.
    void WriteSettings(const std::string& account);
    // The file transfer component connects to 127.0.0.1 and `port`.
    void UseFtpPort(int port);
    // Creates and shows the window; false when it cannot be created.
    bool OpenWindow();

    VideoCaptureWidget& Video();
    // Waits, with events going, until `done` holds; false after a minute.
    static bool WaitFor(const std::function<bool()>& done);
    bool PictureArrived();
    // Clicks a control as the user does; Start first forgets the texts shown.
    void Click(int controlId);
    void ClickStart();
    std::string Tooltip() const;

    ScopedTestDir dir;
    const IBootClock* bootClock = nullptr; // the countdown's real time; null: the system's
    ProcessValues values;
    MainSettings settings{values};
    ScriptedBoxes boxes;
    ComponentRegistry registry = MakeDefaultRegistry();
    std::unique_ptr<CControllerDlg> dlg;
    std::unique_ptr<ProgramCommands> commands;
    std::vector<std::string> statuses;
};
