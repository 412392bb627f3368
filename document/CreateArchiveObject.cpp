/*
 * Turns a stored class code into a run-time class, and that into a new object, through one table
 * that both creating functions look up. An unknown code ends as null in either of them, so null
 * from the element maker means just that, while a failed allocation leaves it as an exception. The
 * plain maker leaves the failure to SafeCreateObject.
 */
#include "document/CreateArchiveObject.h"

#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Rectangle.h"
#include "model/Shape.h"
#include "model/Stroke.h"

#include <array>
#include <new>

namespace {

// One stored code and the class made for it; a class becomes creatable from an archive by gaining
// an entry here.
struct ArchiveClassEntry {
    BYTE code;
    const CRuntimeClass* runtimeClass;
};

// The stored classes whose objects this program makes. The caret, the text manager and the
// guide are members, never elements, and have no entry; a tracker is stored as a rectangle
// and made as one.
const std::array<ArchiveClassEntry, 12> kArchiveClasses = {{
    {ArchiveClass::Abzatz, RUNTIME_CLASS(CAbzatz)},
    {ArchiveClass::Cluster, RUNTIME_CLASS(CCluster)},
    {ArchiveClass::Diagram, RUNTIME_CLASS(CDiagram)},
    {ArchiveClass::Ellipse, RUNTIME_CLASS(CEllipse)},
    {ArchiveClass::Line, RUNTIME_CLASS(CLine)},
    {ArchiveClass::Logos, RUNTIME_CLASS(CLogos)},
    {ArchiveClass::Rectangle, RUNTIME_CLASS(CRectangle)},
    {ArchiveClass::Shape, RUNTIME_CLASS(CShape)},
    {ArchiveClass::Image, RUNTIME_CLASS(CImage)},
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
    // Goes round SafeCreateObject, which would show its own message; here the exception carries
    // the shortage to the caller instead.
    CObject* object = runtimeClass->CreateObject();
    if (!object)
        throw std::bad_alloc();
    return object;
}
