// The text of a private profile file: "[section]" lines, "key=value" lines, ";" comments and
// whatever else a user left there. Section and key names ignore case; blanks around names and
// values are dropped; values keep commas, spaces and parentheses as written. Lines that are
// neither section, key nor comment are skipped on reading and kept on writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CProfileText {
public:
    CProfileText() = default;
    explicit CProfileText(std::string_view text);

    // The value of the first matching key of the first matching section; nothing when absent.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets one key: replaced in place when present, else added after the section's last line,
    // else in a new section at the end. Everything else stays as it was.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

    // The value read as a 32-bit signed decimal: leading blanks and one '-' allowed, digits up
    // to the first other character, held at the 32-bit limits; fallback when no digit starts it.
    static int ParseInt(std::string_view value, int fallback);

private:
    struct Found {
        std::size_t sectionLine; // the "[section]" line
        std::size_t lastLine;    // the section's last key, comment or other non-blank line
        std::optional<std::size_t> keyLine;
    };
    std::optional<Found> FindKey(std::string_view section, std::string_view key) const;

    std::vector<std::string> m_lines;
};
