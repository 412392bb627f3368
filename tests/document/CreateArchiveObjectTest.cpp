// The objects made for the class codes of stored list elements.
#include "document/CreateArchiveObject.h"

#include "model/ObjectArchive.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

TEST(CreateArchiveObjectTest, MakesTheClassesBuiltAndNoneForTheOthers) {
    struct Case {
        BYTE code;
        const char* className; // null: none is made, so the element is read past
    };
    const Case cases[] = {
        {ArchiveClass::Cluster, "CCluster"},
        {ArchiveClass::RectObList, "CRectObList"},
        {ArchiveClass::Stroke, "CStroke"},
        {ArchiveClass::Dib, "CDIB"},
        {ArchiveClass::Abzatz, "CAbzatz"},
        {ArchiveClass::Diagram, "CDiagram"},
        {ArchiveClass::Ellipse, "CEllipse"},
        {ArchiveClass::Line, "CLine"},
        {ArchiveClass::Logos, "CLogos"},
        {ArchiveClass::Rectangle, "CRectangle"}, // also what a stored tracker becomes
        {ArchiveClass::Shape, "CShape"},
        {ArchiveClass::Image, "CImage"},
        {ArchiveClass::Doc, nullptr}, // members and the document: never list elements
        {ArchiveClass::Caret, nullptr},
        {ArchiveClass::DocText, nullptr},
        {ArchiveClass::Guide, nullptr},
        {0x44, nullptr}, // unused codes, and codes no list element has
        {0x00, nullptr},
        {0xC9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.code});
        const std::unique_ptr<CObject> object(CreateArchiveObject(c.code));
        if (!c.className) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(std::string(object->GetRuntimeClass()->m_lpszClassName), c.className);
    }
}
