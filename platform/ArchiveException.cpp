/*
 * Builds the message from the cause's number and the detail, so corrupt with "bad tag" reads
 * "archive error 7: bad tag".
 */
#include "platform/ArchiveException.h"

CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error("archive error " + std::to_string(static_cast<int>(cause)) + ": " +
                         detail),
      m_cause(cause) {}

void CArchiveException::Throw(Cause cause, const std::string& detail) {
    throw CArchiveException(cause, detail);
}
