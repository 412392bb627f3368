#include "document/CreateArchiveObject.h"

#include "imagelib/DIB.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"

#include <array>

namespace {

struct ArchiveClassEntry {
    BYTE code;
    const CRuntimeClass* runtimeClass;
};

// The stored classes whose objects this program makes. ABZATZ, CLUSTER, DIAGRAM, ELLIPSE,
// LINE, LOGOS, RECTANGLE, SHAPE, STROKE and IMAGE join as their records are written.
const std::array<ArchiveClassEntry, 2> kArchiveClasses = {{
    {ArchiveClass::RectObList, RUNTIME_CLASS(CRectObList)},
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
