/*
 * Builds the chain of live objects and answers questions about class records. Each CObject appends
 * itself to the chain when constructed and unlinks itself when destroyed, so the chain stays in
 * order of construction. Creation by record first consults the failure plan, three globals that
 * ScopedCreateFailure sets and later restores.
 */
#include "platform/Object.h"

#include <new>

namespace {

// The active creation-failure plan: -1 succeed means no plan.
int g_succeedLeft = -1;
int g_failLeft = 0;
int g_failed = 0;

// Uses up the plan one creation at a time: with succeed 2 and fail 1 the third creation fails, and
// from the fourth on both counters are 0 and creations succeed again.
bool CreationShouldFail() {
    if (g_succeedLeft < 0)
        return false;
    if (g_succeedLeft > 0) {
        --g_succeedLeft;
        return false;
    }
    if (g_failLeft == 0)
        return false;
    --g_failLeft;
    ++g_failed;
    return true;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

// Constant-initialised, so that objects of static storage may join and leave in any order.
constinit CObject* CObject::s_firstLive = nullptr;
constinit CObject* CObject::s_lastLive = nullptr;
constinit std::uint64_t CObject::s_lastSerial = 0;

CObject::CObject() : m_previousLive(s_lastLive), m_nextLive(nullptr), m_serial(++s_lastSerial) {
    if (s_lastLive)
        s_lastLive->m_nextLive = this;
    else
        s_firstLive = this;
    s_lastLive = this;
}

CObject::~CObject() {
    (m_previousLive ? m_previousLive->m_nextLive : s_firstLive) = m_nextLive;
    (m_nextLive ? m_nextLive->m_previousLive : s_lastLive) = m_previousLive;
}

CObject* CRuntimeClass::CreateObject() const {
    // A class without a creation function is turned away first and does not use up the plan.
    if (!m_pfnCreateObject || CreationShouldFail())
        return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* other) const {
    for (const CRuntimeClass* record = this; record; record = record->m_pBaseClass)
        if (record == other)
            return true;
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

void CObject::Dump(std::ostream& out) const {
    out << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this)
        << '\n';
}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

ScopedCreateFailure::ScopedCreateFailure(int succeed, int fail)
    : m_previousSucceed(g_succeedLeft), m_previousFail(g_failLeft), m_previousFailed(g_failed) {
    g_succeedLeft = succeed < 0 ? 0 : succeed;
    g_failLeft = fail < 0 ? 0 : fail;
    g_failed = 0;
}

// Brings back the outer plan with its own count, so scopes must end in reverse order, and inner
// failures do not show in the outer FailedCount.
ScopedCreateFailure::~ScopedCreateFailure() {
    g_succeedLeft = m_previousSucceed;
    g_failLeft = m_previousFail;
    g_failed = m_previousFailed;
}

int ScopedCreateFailure::FailedCount() const {
    return g_failed;
}
