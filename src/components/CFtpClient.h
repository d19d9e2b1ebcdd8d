/*
 * Typed front for the file transfer component: each setter sends a PropertyPut, each getter a
 * PropertyGet and each action a Method call for the DISPIDs below, converting arguments and
 * results through Variant. Setters only store values on the component side. Putting TransferAction
 * then runs a fetch or send with the host, names and options put before, so the host goes before
 * Connect, and the names before the action.
 */
#pragma once

#include "components/ComponentWrapper.h"

#include <cstdint>
#include <string>

// Wrapper of the file transfer component (control 1000).
class CFtpClient : public ComponentWrapper {
public:
    using ComponentWrapper::ComponentWrapper;

    enum DispIds : DispId {
        // Putting this runs the transfer at once, with LocalFile and RemoteFile as last put.
        kTransferAction = 2,
        // Read as passive mode, which is on unless put FALSE.
        kOptionFlag = 4,
        kHostName = 7,
        // Arguments are bytes done and bytes expected (both Int32) and the percent (Int16).
        kTransferProgress = 8, // event
        kLocalFile = 9,
        kRemoteFile = 13,
        // Timeout in seconds; 0 or less means 60.
        kOptionValue = 19,
        kConnected = 26,
        kIPAddress = 32,
        kConnect = 50,
        kDisconnect = 53,
        kGetFile = 54,
        kDeleteFile = 59,
        // An event of our own: a send landed, but left something the user
        // should know of (a temporary file the server would not let go).
        // One text argument.
        kTransferWarning = 100,
    };
    // Any other value raises ComponentError when put as TransferAction.
    enum Action : int16_t { kFetch = 5, kSend = 6 };

    void SetTransferAction(int16_t action) {
        Call(kTransferAction, CallKind::PropertyPut, {Variant::Int16(action)});
    }
    void SetOptionFlag(bool flag) {
        Call(kOptionFlag, CallKind::PropertyPut, {Variant::Bool(flag)});
    }
    void SetHostName(const std::string& host) {
        Call(kHostName, CallKind::PropertyPut, {Variant::Text(host)});
    }
    void SetLocalFile(const std::string& name) {
        Call(kLocalFile, CallKind::PropertyPut, {Variant::Text(name)});
    }
    void SetRemoteFile(const std::string& name) {
        Call(kRemoteFile, CallKind::PropertyPut, {Variant::Text(name)});
    }
    void SetOptionValue(int16_t value) {
        Call(kOptionValue, CallKind::PropertyPut, {Variant::Int16(value)});
    }
    bool GetConnected() const { return Call(kConnected, CallKind::PropertyGet).toBool(); }
    std::string GetIPAddress() const { return Call(kIPAddress, CallKind::PropertyGet).toText(); }
    // Returns 0; a failure raises instead.
    int16_t Connect() { return Call(kConnect, CallKind::Method).toInt16(); }
    int16_t Disconnect() { return Call(kDisconnect, CallKind::Method).toInt16(); }
    // Returns 0 or a non-zero status (a server reply of 400 or more, else a libcurl code); bad
    // names and no session give a status too, not an error.
    int16_t GetFile(const std::string& local, const std::string& remote) {
        return Call(kGetFile, CallKind::Method, {Variant::Text(local), Variant::Text(remote)})
            .toInt16();
    }
    int16_t DeleteFile(const std::string& remote) {
        return Call(kDeleteFile, CallKind::Method, {Variant::Text(remote)}).toInt16();
    }
};
