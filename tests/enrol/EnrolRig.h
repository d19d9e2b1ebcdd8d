/*
 * Builds one Enrolment over recording fakes for every service it uses, all writing into a single
 * CallLog so tests can check both what was called and in what order. The constructor writes an
 * unregistered settings file into a fresh test folder, loads it through the logging wrapper, and
 * clears the log, so tests see only enrolment's own calls. The scripted file-transfer component
 * serves downloads from pool and deletes from it, following connected, refuseConnect,
 * failDownloads and refuseDeletes. Members are declared in build order, with dir and log first and
 * enrolment last, because enrolment holds references to all the others.
 */
#pragma once

#include "RecordingComponent.h"
#include "TestDir.h"
#include "components/CFtpClient.h"
#include "components/ComponentError.h"
#include "controls/LinkTarget.h"
#include "enrol/EnrolValues.h"
#include "enrol/Enrolment.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "settings/MainSettings.h"
#include "settings/SettingsLayouts.h"
#include "settings/VideoDriverNumbers.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// Everything enrolment touches, recorded in one log of calls: the file
// transfer component serves a pool held in memory, the settings are the real
// file in a fresh current folder, and the boxes, the link and the window
// record what they are asked to do.
struct EnrolRig {
    class Settings : public IMainSettings {
    public:
        Settings(VideoDriverNumbers& drivers, CallLog& log)
            : m_file(drivers)
            , m_log(log) {}
        SettingsRecord& Record() override { return m_file.Record(); }
        // Each load and save is logged before it runs, so a failed save still shows up as
        // "settings.save".
        void LoadSettings() override {
            m_log.Add("settings.load");
            m_file.LoadSettings();
        }
        void SaveSettings() override {
            m_log.Add("settings.save");
            // With failSave set, the save throws a disk-full FileError after logging, and the file
            // is not written.
            if (failSave)
                throw FileError(FileError::Cause::DiskFull, "tamblix.ini");
            m_file.SaveSettings();
        }
        bool failSave = false;

    private:
        MainSettings m_file;
        CallLog& m_log;
    };

    class Status : public IStatusLine {
    public:
        explicit Status(CallLog& log)
            : m_log(log) {}
        // Logs "status <text>" and also keeps the text in texts for direct checks.
        void ShowStatus(const std::string& text) override {
            m_log.Add("status " + text);
            texts.push_back(text);
        }
        std::vector<std::string> texts;

    private:
        CallLog& m_log;
    };

    class Boxes : public IMessageBoxes {
    public:
        explicit Boxes(CallLog& log)
            : m_log(log) {}
        // Logs only "box" and keeps the text and type in shown; it always answers IDOK.
        int Show(const std::string& text, unsigned type) override {
            m_log.Add("box");
            shown.push_back({text, type});
            return IDOK;
        }
        std::vector<std::pair<std::string, unsigned>> shown;

    private:
        CallLog& m_log;
    };

    class Link : public ILinkTarget {
    public:
        explicit Link(CallLog& log)
            : m_log(log) {}
        void SetTarget(const std::string& t) override {
            m_log.Add("link.target " + t);
            target = t;
        }
        // Records the target set most recently, so a test sees what was opened after any earlier
        // SetTarget calls.
        void Open() override {
            m_log.Add("link.open");
            opened.push_back(target);
        }
        std::string target;
        std::vector<std::string> opened;

    private:
        CallLog& m_log;
    };

    // Hands out the numbers it is given, then 99 (a name the pool lacks).
    class Draws : public IRandom {
    public:
        // Seeds are only recorded; they do not change what Next returns.
        void Seed(uint32_t s) override { seeds.push_back(s); }
        int Next() override {
            if (numbers.empty())
                return 99;
            const int n = numbers.front();
            numbers.pop_front();
            return n;
        }
        std::deque<int> numbers;
        std::vector<uint32_t> seeds;
    };

    class Clock : public IClock {
    public:
        // A fixed time, so anything enrolment derives from the clock is the same on every run.
        int64_t NowSeconds() const override { return 1714564800; }
    };

    EnrolRig() {
        SettingsRecord unregistered;
        unregistered.accountId = "Unregistered";
        unregistered.refreshRate = "5";
        unregistered.heading = "My camera";
        // Layout 0 of an unregistered record with account "Unregistered" is written to the
        // settings file, then read back through the wrapper.
        dir.Write("tamblix.ini", MainLayout(unregistered, 0));
        settings.LoadSettings();
        // Clearing the log removes the "settings.load" entry from setup.
        log.Clear();

        // The Connected property reads the same flag that Connect and Disconnect set.
        ftp.SetScript(CFtpClient::kConnected, CallKind::PropertyGet,
                      [this](auto) { return Variant::Bool(connected); });
        ftp.SetScript(CFtpClient::kConnect, CallKind::Method, [this](auto) {
            // With refuseConnect set, Connect throws a ComponentError instead of returning a code,
            // and connected stays false.
            if (refuseConnect)
                throw ComponentError(ComponentError::Failed, "cannot connect");
            connected = true;
            return Variant::Int16(0);
        });
        ftp.SetScript(CFtpClient::kDisconnect, CallKind::Method, [this](auto) {
            connected = false;
            return Variant::Int16(0);
        });
        // As the real component: a download lands whole or not at all.
        ftp.SetScript(CFtpClient::kGetFile, CallKind::Method, [this](std::span<const Variant> a) {
            // a[1] is the remote name and a[0] the local path. Without a connection the call
            // returns 7. A name missing from pool, or listed in failDownloads, returns 550 with
            // nothing written. Otherwise the pool text is written whole into the test folder.
            const std::string remote = a[1].toText();
            if (!connected)
                return Variant::Int16(7); // could not connect
            if (!pool.contains(remote) || failDownloads.contains(remote))
                return Variant::Int16(550);
            dir.Write(a[0].toText(), pool[remote]);
            return Variant::Int16(0);
        });
        ftp.SetScript(CFtpClient::kDeleteFile, CallKind::Method,
                      [this](std::span<const Variant> a) {
                          // Answers like the download script: 7 without a connection, 550 for a
                          // missing or refused name. On success the name leaves pool, so deleting
                          // it again returns 550.
                          const std::string remote = a[0].toText();
                          if (!connected)
                              return Variant::Int16(7);
                          if (!pool.contains(remote) || refuseDeletes.contains(remote))
                              return Variant::Int16(550);
                          pool.erase(remote);
                          return Variant::Int16(0);
                      });
    }

    // A pool file holding one account.
    static std::string IdentityText(const std::string& id, const std::string& login) {
        // Lines end in CRLF. For example, IdentityText("7", "guest7") gives NewUID = 7, NewRegID =
        // REG-7 and NewLogin = guest7.
        return "[Identity]\r\nNewUID = " + id + "\r\nNewRegID = REG-" + id +
               "\r\nNewLogin = " + login + "\r\n";
    }

    // Counts method calls only, not property reads such as Connected.
    int Calls(DispId id) const { return ftp.CallCount(id, CallKind::Method); }
    std::vector<std::string> Entries(const std::string& prefix) const {
        // Returns the log entries that start with the prefix, in log order.
        std::vector<std::string> out;
        for (const std::string& e : log.entries())
            if (e.starts_with(prefix))
                out.push_back(e);
        return out;
    }
    long IndexOf(const std::string& entry) const {
        const auto& e = log.entries();
        auto it = std::find(e.begin(), e.end(), entry);
        // The position of the first entry that matches exactly, or -1 if there is none. Comparing
        // two positions checks the order of calls.
        return it == e.end() ? -1 : static_cast<long>(it - e.begin());
    }

    ScopedTestDir dir;
    CallLog log;
    // Built after log, whose address it keeps.
    RecordingComponent ftp{"ftp", &log};
    CFtpClient ftpWrapper{&ftp};
    VideoDriverNumbers drivers;
    // Built after drivers, which it holds by reference.
    Settings settings{drivers, log};
    Status status{log};
    Boxes boxes{log};
    Link link{log};
    Draws draws;
    Clock clock;
    EnrolValues values;
    bool windowEnded = false;

    std::map<std::string, std::string> pool; // the server's identity files
    std::set<std::string> failDownloads;     // present, but their download fails
    std::set<std::string> refuseDeletes;     // present, but the server keeps them
    // Starts false; only the Connect script sets it, and Disconnect clears it.
    bool connected = false;
    bool refuseConnect = false;

    // Enrolment takes references to the fakes declared above it, so it must come last. Its
    // endWindow logs "window.end" and sets windowEnded.
    Enrolment enrolment{{.ftp = ftpWrapper,
                         .settings = settings,
                         .status = status,
                         .boxes = boxes,
                         .link = link,
                         .random = draws,
                         .clock = clock,
                         .values = values,
                         .endWindow =
                             [this] {
                                 log.Add("window.end");
                                 windowEnded = true;
                             },
                         .webAddress = "http://www.corvalen.com/",
                         .host = "ftp.test",
                         .domain = "corvalen.com",
                         .tempPassword = "482"}};
};
