#include <gtest/gtest.h>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace object_cast_tests
{
namespace
{
// The header of a class whose library this program does not link: the class
// registry knows Transform only through its stand-in, an EditorExtension.
class UnlinkedTransform : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID_Transform;
    typedef UnlinkedTransform ClassIDOwner;
    explicit UnlinkedTransform(MemLabelIdentifier label) : EditorExtension(label) {}
};

class ObjectCasts : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
};

Object* Create(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Which casts an object passes.
struct CastCase
{
    const char* what;
    int classID; // created by class ID; -1: null
    bool asObject;
    bool asEditorExtension;
    bool asNamedObject;
    bool asGameManager;
    bool asGlobalGameManager;
    bool asUnlinkedTransform;
};
}

TEST_F(ObjectCasts, AnswersOnlyForClassesTheObjectReallyHas)
{
    const CastCase cases[] = {
        {"built class", ClassID_EditorExtension, true, true, false, false, false, false},
        {"stand-in made of a named object", ClassID_Texture2D, true, true, true, false, false, false},
        {"stand-in made of a global manager", ClassID_TagManager, true, false, false, true, true, false},
        {"stand-in of the unlinked class", ClassID_Transform, true, true, false, false, false, false},
        {"stand-in derived from the unlinked class", ClassID_RectTransform, true, true, false, false, false, false},
        {"null", -1, false, false, false, false, false, false},
    };
    for (const CastCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object* object = c.classID >= 0 ? Create(c.classID) : nullptr;
        ASSERT_EQ(c.classID >= 0, object != nullptr);
        EXPECT_EQ(c.asObject, ::ObjectCast<Object>(object) != nullptr);
        EXPECT_EQ(c.asEditorExtension, ::ObjectCast<EditorExtension>(object) != nullptr);
        EXPECT_EQ(c.asNamedObject, ::ObjectCast<NamedObject>(object) != nullptr);
        EXPECT_EQ(c.asGameManager, ::ObjectCast<GameManager>(object) != nullptr);
        EXPECT_EQ(c.asGlobalGameManager, ::ObjectCast<GlobalGameManager>(object) != nullptr);
        EXPECT_EQ(c.asUnlinkedTransform, ::ObjectCast<UnlinkedTransform>(object) != nullptr);
        // The const overload answers the same.
        const Object* constObject = object;
        EXPECT_EQ(c.asNamedObject, ::ObjectCast<NamedObject>(constObject) != nullptr);
        // A cast that passes answers the object itself.
        if (c.asGameManager)
        {
            EXPECT_EQ(static_cast<void*>(object), static_cast<void*>(::ObjectCast<GameManager>(*object)));
        }
        if (object != nullptr)
            DeleteObjectLocked(object);
    }
}

TEST_F(ObjectCasts, ClassIDTestAloneWouldAcceptTheStandIn)
{
    // What the cast guards against: the stand-in carries the real class ID.
    Object* transform = Create(ClassID_Transform);
    ASSERT_NE(nullptr, transform);
    EXPECT_TRUE(transform->IsDerivedFrom(UnlinkedTransform::kClassID));
    EXPECT_EQ(nullptr, ::ObjectCast<UnlinkedTransform>(transform));
    DeleteObjectLocked(transform);
}

TEST_F(ObjectCasts, StandInsAnswerTheBuiltClassTheyAreMadeOf)
{
    const struct
    {
        int classID;
        int builtClassID;
    } cases[] = {
        {ClassID_EditorExtension, ClassID_EditorExtension},
        {ClassID_Transform, ClassID_EditorExtension},
        {ClassID_Mesh, ClassID_NamedObject},
        {ClassID_TimeManager, ClassID_GlobalGameManager},
        {ClassID_RenderSettings, ClassID_LevelGameManager},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Object::GetClassNameByID(c.classID));
        Object* object = Create(c.classID);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(c.classID, object->GetClassIDVirtual());
        EXPECT_EQ(c.builtClassID, object->GetBuiltClassID());
        EXPECT_EQ(c.classID != c.builtClassID, IsStandInClass(c.classID));
        DeleteObjectLocked(object);
    }
}
}
