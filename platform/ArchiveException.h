// The archive error: thrown by the document archive when the bytes it reads cannot be
// trusted or a record cannot be written, with its cause and a text for the trace.
#pragma once

#include <stdexcept>
#include <string>

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        endOfFile = 3, // the input ended inside what it announced
        tooLong = 6,   // a tag, schema, string or block too long for its length field (storing)
        corrupt = 7,   // bytes that no writer of the format produces
    };

    // detail says what was wrong, for the trace and for failing tests; it is never shown.
    CArchiveException(Cause cause, const std::string& detail);

    Cause GetCause() const { return m_cause; }

    [[noreturn]] static void Throw(Cause cause, const std::string& detail);

private:
    Cause m_cause;
};
