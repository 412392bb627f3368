/*
 * Checks the run-time class records that the DECLARE and IMPLEMENT macros attach to a class: its
 * name, schema, base and the means to create an object. Each record points to the record of its
 * base, and IsKindOf follows these pointers, not the C++ inheritance. CreateObject hands the
 * caller a heap object to delete, or null on failure. ScopedCreateFailure causes such failures for
 * as long as it is alive.
 */
#include "platform/Object.h"

#include "platform/ObList.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>

// Outside the anonymous namespace: a record's accessor may go unused.
class CAnimal : public CObject {
    DECLARE_DYNCREATE(CAnimal)
};
IMPLEMENT_SERIAL(CAnimal, CObject, 1)

class CDog : public CAnimal {
    DECLARE_DYNCREATE(CDog)
};
IMPLEMENT_DYNCREATE(CDog, CAnimal)

// A class whose record names a different base than its C++ base.
class CPuppy : public CDog {
    DECLARE_DYNCREATE(CPuppy)
};
IMPLEMENT_DYNCREATE(CPuppy, CAnimal)

class CAbstract : public CObject {
    DECLARE_DYNAMIC(CAbstract)
};
IMPLEMENT_DYNAMIC(CAbstract, CObject)

namespace {

TEST(CRuntimeClassTest, RecordsNameSchemaAndBase) {
    EXPECT_EQ(std::string_view(RUNTIME_CLASS(CAnimal)->m_lpszClassName), "CAnimal");
    EXPECT_EQ(RUNTIME_CLASS(CAnimal)->m_wSchema, 1);
    // IMPLEMENT_DYNCREATE takes no schema number and leaves 0xFFFF; CAnimal's 1 was passed to
    // IMPLEMENT_SERIAL.
    EXPECT_EQ(RUNTIME_CLASS(CDog)->m_wSchema, 0xFFFF);
    EXPECT_EQ(RUNTIME_CLASS(CDog)->m_pBaseClass, RUNTIME_CLASS(CAnimal));
    EXPECT_EQ(RUNTIME_CLASS(CPuppy)->m_pBaseClass, RUNTIME_CLASS(CAnimal));
    // CObject is the root, so its null base ends the walk.
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObList)->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(CRuntimeClassTest, KindOfFollowsTheRecords) {
    const CPuppy puppy;
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CPuppy)));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(puppy.IsKindOf(RUNTIME_CLASS(CDog))); // its record skips CDog
    const CAnimal animal;
    EXPECT_FALSE(animal.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_EQ(CObList().GetRuntimeClass(), RUNTIME_CLASS(CObList));
}

TEST(CRuntimeClassTest, CreatesObjectsOfItsClass) {
    std::unique_ptr<CObject> dog(RUNTIME_CLASS(CDog)->CreateObject());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->GetRuntimeClass(), RUNTIME_CLASS(CDog));
    // The DYNAMIC macros give a record without a way to create an object, so the result is null.
    EXPECT_EQ(RUNTIME_CLASS(CAbstract)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CRuntimeClassTest, CreationFailsOnDemandAndRecovers) {
    {
        // Lets two creations pass and then fails one, so of the four calls only the third gives
        // null. The calls are counted across classes: the second one makes a CAnimal.
        ScopedCreateFailure failure(2, 1);
        std::unique_ptr<CObject> first(RUNTIME_CLASS(CDog)->CreateObject());
        std::unique_ptr<CObject> second(RUNTIME_CLASS(CAnimal)->CreateObject());
        EXPECT_NE(first, nullptr);
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(RUNTIME_CLASS(CDog)->CreateObject(), nullptr);
        std::unique_ptr<CObject> fourth(RUNTIME_CLASS(CDog)->CreateObject());
        EXPECT_NE(fourth, nullptr);
        EXPECT_EQ(failure.FailedCount(), 1);
    }
    {
        // Without arguments, creations fail from the first one on.
        ScopedCreateFailure always;
        EXPECT_EQ(RUNTIME_CLASS(CDog)->CreateObject(), nullptr);
        EXPECT_EQ(RUNTIME_CLASS(CDog)->CreateObject(), nullptr);
    }
    // Both failure objects are out of scope, so creation works again.
    std::unique_ptr<CObject> after(RUNTIME_CLASS(CDog)->CreateObject());
    EXPECT_NE(after, nullptr);
}

} // namespace
