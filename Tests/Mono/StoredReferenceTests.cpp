// Bindings that hand out an object a stored reference names load it when
// nothing has yet: the object sits alone in an asset file of its own and is
// known only by its instance ID until a binding dereferences it.

#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Tests/Common/StoredAssetFile.h"
#include "Tests/Mono/MonoTestSupport.h"

ScriptingRef<TextRenderingPrivate::Font> GUIText_Get_Custom_PropFont(ScriptingRef<TextRenderingPrivate::GUIText> self);

namespace stored_reference_tests
{
using namespace MonoTest;

Object* Create(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, ObjectCreationMode(0));
    if (object != nullptr)
    {
        object->Reset();
        object->OnCreatedOrLoaded(kAwakeDefault);
    }
    return object;
}

TEST(StoredReferences, AGUITextsFontLoadsWhenAskedFor)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Object* written = Create(ClassID_Font);
    ASSERT_NE(nullptr, written);
    written->SetName("Stored Font");
    const StoredAssetFile file("font.asset", *written);
    ASSERT_TRUE(file.IsWritten());
    DestroyObjectWithChecks(written);
    const int stored = file.StoredInstanceID();
    ASSERT_EQ(nullptr, Object::IDToPointer(stored)) << "not loaded yet";

    Object* text = Create(ClassID_GUIText);
    ASSERT_NE(nullptr, text);
    ObjectCast<TextRenderingPrivate::GUIText>(text)->SetFont(stored);
    ScriptingObjectPtr font = GUIText_Get_Custom_PropFont(ObjectToScriptingObject(text));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(stored, GetInstanceIDFromScriptingObject(font)) << "the stored font, not the default one";
    DestroyObjectWithChecks(text);
}
}
