// The class library's object base and its run-time class records: every class of the
// document is named, knows its base class and can be created from its record.
#pragma once

#include <cstdint>
#include <ostream>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;           // 0xFFFF: never stored by the class library
    CObject* (*m_pfnCreateObject)();   // null for classes that cannot be created by class
    const CRuntimeClass* m_pBaseClass; // the record named as base; null for CObject

    // A new object of this class, or null when the class has no creation function or memory
    // ran out (or a test made creation fail, see ScopedCreateFailure).
    CObject* CreateObject() const;
    // True when this record is other or names it, directly or further up, as its base.
    bool IsDerivedFrom(const CRuntimeClass* other) const;
};

class CMemoryState;

// Every CObject is on one list of live objects, with the serial number of its construction,
// so that the memory-state records can count and dump them (see MemoryState.h). Joining and
// leaving the list are O(1) and allocate nothing. Objects are made on one thread only.
class CObject {
public:
    static const CRuntimeClass classCObject;

    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // The class library's consistency check and diagnostic dump.
    virtual void AssertValid() const {}
    virtual void Dump(std::ostream& out) const;

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject();

private:
    friend class CMemoryState;

    // The live objects, oldest first.
    static CObject* s_firstLive;
    static CObject* s_lastLive;
    static std::uint64_t s_lastSerial;

    CObject* m_previousLive;
    CObject* m_nextLive;
    std::uint64_t m_serial; // 1 for the first object of the run, counting up
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// In a class body: the run-time record and its accessor.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

// In a class body: as DECLARE_DYNAMIC, and the class can be created from its record.
#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

// In the class's source. record_base is the class that the record names as base; it is the
// C++ base class except where the program's records say otherwise.
#define IMPLEMENT_RUNTIMECLASS(class_name, record_base, schema, create)                            \
    const CRuntimeClass class_name::class##class_name = {#class_name, schema, create,              \
                                                         RUNTIME_CLASS(record_base)};              \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, record_base)                                                 \
    IMPLEMENT_RUNTIMECLASS(class_name, record_base, 0xFFFF, nullptr)

#define IMPLEMENT_SERIAL(class_name, record_base, schema)                                          \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, record_base, schema, &class_name::CreateObject)

#define IMPLEMENT_DYNCREATE(class_name, record_base)                                               \
    IMPLEMENT_SERIAL(class_name, record_base, 0xFFFF)

// Makes CRuntimeClass::CreateObject fail while it lives: the first `succeed` creations
// succeed, the next `fail` answer null. For tests of out-of-memory paths.
class ScopedCreateFailure {
public:
    explicit ScopedCreateFailure(int succeed = 0, int fail = 1 << 30);
    ~ScopedCreateFailure();
    ScopedCreateFailure(const ScopedCreateFailure&) = delete;
    ScopedCreateFailure& operator=(const ScopedCreateFailure&) = delete;

    int FailedCount() const;

private:
    int m_previousSucceed;
    int m_previousFail;
    int m_previousFailed;
};
