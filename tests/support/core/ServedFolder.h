#pragma once

#include <string>
#include <vector>

// What a test FTP server serves and says, whichever server it is: the folder
// the anonymous user sees as "/", read and written bypassing FTP, and the
// commands the server received.
class ServedFolder {
public:
    virtual ~ServedFolder() = default;

    virtual int port() const = 0;
    // Absolute path of the folder the anonymous user sees as "/".
    virtual std::string root() const = 0;
    // The command lines received so far, in order ("USER anonymous", ...).
    virtual std::vector<std::string> Commands() const = 0;

    // `ageSeconds` back-dates the file, as one left by an earlier pass.
    void WriteFile(const std::string& name, const std::string& bytes, int ageSeconds = 0) const;
    std::string ReadFile(const std::string& name) const; // raises when missing
    bool HasFile(const std::string& name) const;
    std::vector<std::string> Files() const; // sorted names

protected:
    // The non-empty lines of a server's log; none when it is missing.
    static std::vector<std::string> ReadLines(const std::string& path);
};
