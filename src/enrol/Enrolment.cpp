#include "enrol/Enrolment.h"

#include "components/CFtpClient.h"
#include "components/ComponentError.h"
#include "controls/LinkTarget.h"
#include "enrol/EnrolTexts.h"
#include "enrol/EnrolValues.h"
#include "enrol/IdentityFile.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/TextFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

#include <limits>

Enrolment::Enrolment(Parts parts)
    : m_parts(std::move(parts)) {}

bool Enrolment::RunStartBranch() {
    m_parts.boxes.Show(EnrolTexts::Welcome(m_parts.domain), MB_OK);
    m_parts.random.Seed(static_cast<uint32_t>(m_parts.clock.NowSeconds()));
    return EnrolAccount();
}

bool Enrolment::EnrolAccount() {
    for (;;) {
        int32_t& attempts = m_parts.values.g_nEnrolAttempts;
        if (attempts < std::numeric_limits<int32_t>::max())
            ++attempts;
        if (attempts > kMaxAttempts) {
            GiveUp();
            return false;
        }
        if (const std::optional<IdentityFile::Identity> claimed = TryClaim()) {
            Store(*claimed);
            return true;
        }
        // The next attempt draws again, on the connection that is open.
        m_parts.status.ShowStatus("Retry ...");
    }
}

std::optional<IdentityFile::Identity> Enrolment::TryClaim() {
    CFtpClient& ftp = m_parts.ftp;
    m_parts.status.ShowStatus("Begin Registration...");
    ftp.SetHostName(m_parts.host);
    if (!ftp.GetConnected()) {
        try {
            ftp.Connect();
        } catch (const ComponentError&) {
            // Not told apart: the download that follows fails, and the
            // attempt with it.
        }
    }
    m_parts.status.ShowStatus("Connected ...");
    const std::string local = SettingsFile::PathIn(m_parts.folder, kLocalFile);
    ftp.SetLocalFile(local);
    ftp.SetRemoteFile("");

    const std::string name = IdentityFile::NameFor(m_parts.random.Next());
    m_parts.status.ShowStatus("Trying .." + name);
    if (ftp.GetFile(local, name) != 0)
        return std::nullopt; // nothing received: nothing to claim
    const IdentityFile::Identity identity =
        IdentityFile::Read(TextFile::ReadAll(ResolveNameCase(local)));
    if (!identity.IsClaimable())
        return std::nullopt; // no plain account in it: leave it for the service to mend
    // The claim: of all who drew this file, only one delete succeeds.
    if (ftp.DeleteFile(name) != 0)
        return std::nullopt;
    return identity;
}

void Enrolment::Store(const IdentityFile::Identity& identity) {
    CFtpClient& ftp = m_parts.ftp;
    if (ftp.GetConnected())
        ftp.Disconnect();
    m_parts.status.ShowStatus("Disconnecting...");

    SettingsRecord& record = m_parts.settings.Record();
    IdentityFile::Apply(identity, record);
    m_parts.status.ShowStatus("Updating File...");
    m_parts.settings.SaveSettings();
    m_parts.status.ShowStatus("Ready...");
    m_parts.boxes.Show(EnrolTexts::AccountCreated(m_parts.domain, record.login), MB_OK);

    m_parts.settings.LoadSettings();
    m_parts.link.SetTarget(EnrolTexts::SignUpAddress(
        m_parts.webAddress, m_parts.settings.Record().login, m_parts.tempPassword));
    m_parts.link.Open();
}

void Enrolment::GiveUp() {
    // The connection of the failed attempts is of no more use.
    if (m_parts.ftp.GetConnected())
        m_parts.ftp.Disconnect();
    m_parts.boxes.Show(EnrolTexts::kGiveUp, MB_OK);
    m_parts.endWindow();
}
