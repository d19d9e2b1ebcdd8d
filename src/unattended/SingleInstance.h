#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>
#include <string>

class QLocalServer;

// One copy of the program per work folder. The first copy holds a lock file
// for the folder and listens on a local socket beside it; a second copy
// finds the lock taken, asks the first over the socket to show its window,
// and ends. A lock left by a copy that crashed is taken over (QLockFile
// sees that its process is gone). Lock and socket live in the runtime
// folder ($XDG_RUNTIME_DIR), named after the work folder's real path, so
// the work folder itself gains no file and two folders never meet.
//
//   SingleInstance instance(QDir::currentPath().toStdString(), UserFolders::RuntimeDir());
//   if (instance.Claim() == SingleInstance::Role::Second)
//       return instance.AskFirstToShow() ? 0 : 1;
//   connect(&instance, &SingleInstance::ShowRequested, ...);
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,   // the only copy: it holds the lock and listens
        Second,  // another copy holds the lock
        Unknown, // the lock cannot be used (say, no runtime folder): run anyway
    };

    SingleInstance(const std::string& workFolder, const std::string& runtimeDir);
    ~SingleInstance() override;

    Role Claim();
    // For a second copy: asks the first to show its window. True once it
    // has answered; false when it did not within `timeoutMs` (it may be
    // starting, or hung).
    bool AskFirstToShow(int timeoutMs = 10000);
    // Why Claim() answered Unknown, or why the socket could not listen.
    const std::string& Problem() const { return m_problem; }

    const std::string& LockPath() const { return m_lockPath; }
    const std::string& SocketPath() const { return m_socketPath; }

    // What a second copy says, and what the first answers.
    static constexpr const char* kShowRequest = "show\n";
    static constexpr const char* kShownReply = "shown\n";

signals:
    // A second copy asked for the window.
    void ShowRequested();

private:
    void Listen();
    void Serve();

    std::string m_lockPath;
    std::string m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    std::string m_problem;
};
