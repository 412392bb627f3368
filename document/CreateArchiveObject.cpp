#include "document/CreateArchiveObject.h"

#include "imagelib/DIB.h"
#include "model/Cluster.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Stroke.h"

#include <array>
#include <new>

namespace {

struct ArchiveClassEntry {
    BYTE code;
    const CRuntimeClass* runtimeClass;
};

// The stored classes whose objects this program makes. ABZATZ, DIAGRAM, ELLIPSE, LINE,
// LOGOS, RECTANGLE, SHAPE and IMAGE join as their records are written.
const std::array<ArchiveClassEntry, 4> kArchiveClasses = {{
    {ArchiveClass::Cluster, RUNTIME_CLASS(CCluster)},
    {ArchiveClass::RectObList, RUNTIME_CLASS(CRectObList)},
    {ArchiveClass::Stroke, RUNTIME_CLASS(CStroke)},
    {ArchiveClass::Dib, RUNTIME_CLASS(CDIB)},
}};

} // namespace

const CRuntimeClass* ArchiveRuntimeClass(BYTE code) {
    for (const ArchiveClassEntry& entry : kArchiveClasses)
        if (entry.code == code)
            return entry.runtimeClass;
    return nullptr;
}

CObject* CreateArchiveObject(BYTE code) {
    const CRuntimeClass* runtimeClass = ArchiveRuntimeClass(code);
    return runtimeClass ? SafeCreateObject(runtimeClass) : nullptr;
}

CObject* CreateArchiveElement(BYTE code) {
    const CRuntimeClass* runtimeClass = ArchiveRuntimeClass(code);
    if (!runtimeClass)
        return nullptr;
    CObject* object = runtimeClass->CreateObject();
    if (!object)
        throw std::bad_alloc();
    return object;
}
