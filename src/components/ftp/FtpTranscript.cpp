/*
 * Keeps a bounded log of control-connection lines that any thread may use under one mutex. Add
 * splits text into lines, masks each line and drops the oldest past kMaxLines. Take hands the
 * lines over and clears the log.
 */
#include "components/ftp/FtpTranscript.h"

#include <algorithm>
#include <cctype>

namespace {

// Compares case-insensitively against an upper-case word, and a match must end the line or be
// followed by a space, so "PASSX" fails.
bool StartsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size() || (line.size() > word.size() && line[word.size()] != ' '))
        return false;
    return std::equal(word.begin(), word.end(), line.begin(), [](char upper, char c) {
        return std::toupper(static_cast<unsigned char>(c)) == upper;
    });
}

std::string Kept(std::string_view line, FtpTranscript::Direction direction) {
    const bool sent = direction == FtpTranscript::Direction::Sent;
    std::string text = sent ? "> " : "< ";
    // "pass secret" is kept as "> pass ****", with the word in its sent case.
    if (sent && (StartsWithWord(line, "PASS") || StartsWithWord(line, "ACCT")))
        return text.append(line.substr(0, 4)).append(" ****");
    text.append(line.substr(0, FtpTranscript::kMaxLineBytes));
    // Starts at 2 to spare the "> " or "< " prefix, after cutting the line to kMaxLineBytes.
    for (size_t i = 2; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7f)
            text[i] = '?';
    return text;
}

} // namespace

void FtpTranscript::Add(Direction direction, std::string_view text) {
    std::lock_guard lock(m_mutex);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no line feed left, the rest becomes empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        m_lines.push_back(Kept(line, direction));
        if (m_lines.size() > kMaxLines)
            m_lines.pop_front();
    }
}

std::vector<std::string> FtpTranscript::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines(m_lines.begin(), m_lines.end());
    m_lines.clear();
    return lines;
}
