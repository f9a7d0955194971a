#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-publib.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace internal_call_table_tests
{
using namespace MonoTest;

// --- The managed side, through the runtime's reflection --------------------------------------

// "Namespace.Outer/Inner": the class part of the name the runtime looks a body up by.
std::string ManagedClassName(MonoClass* klass)
{
    if (MonoClass* outer = mono_class_get_nesting_type(klass))
        return ManagedClassName(outer) + "/" + mono_class_get_name(klass);
    const std::string space = mono_class_get_namespace(klass);
    return space.empty() ? std::string(mono_class_get_name(klass)) : space + "." + mono_class_get_name(klass);
}

// Every extern method of the image by its internal-call name; overloads share one name.
std::map<std::string, std::vector<MonoMethod*>> ExternMethods(MonoImage* image)
{
    std::map<std::string, std::vector<MonoMethod*>> externs;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row));
        if (klass == nullptr)
            continue;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            uint32_t implFlags = 0;
            mono_method_get_flags(method, &implFlags);
            if ((implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0)
                externs[ManagedClassName(klass) + "::" + mono_method_get_name(method)].push_back(method);
        }
    }
    return externs;
}

InternalCallType ManagedShape(MonoType* type)
{
    InternalCallType shape{kICallVoid, mono_type_is_byref(type) != 0, 0};
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_VOID: shape.kind = kICallVoid; break;
        case MONO_TYPE_BOOLEAN: shape.kind = kICallBool; break;
        case MONO_TYPE_CHAR: shape.kind = kICallUInt16; break;
        case MONO_TYPE_I1: shape.kind = kICallInt8; break;
        case MONO_TYPE_U1: shape.kind = kICallUInt8; break;
        case MONO_TYPE_I2: shape.kind = kICallInt16; break;
        case MONO_TYPE_U2: shape.kind = kICallUInt16; break;
        case MONO_TYPE_I4: shape.kind = kICallInt32; break;
        case MONO_TYPE_U4: shape.kind = kICallUInt32; break;
        case MONO_TYPE_I8: shape.kind = kICallInt64; break;
        case MONO_TYPE_U8: shape.kind = kICallUInt64; break;
        case MONO_TYPE_R4: shape.kind = kICallFloat; break;
        case MONO_TYPE_R8: shape.kind = kICallDouble; break;
        case MONO_TYPE_I:
        case MONO_TYPE_U:
        case MONO_TYPE_PTR:
        case MONO_TYPE_FNPTR: shape.kind = kICallNativeInt; break;
        case MONO_TYPE_STRING: shape.kind = kICallString; break;
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_ARRAY: shape.kind = kICallArray; break;
        case MONO_TYPE_CLASS:
        {
            // System.Array, the base of every array, holds nothing but arrays.
            MonoClass* klass = mono_class_from_mono_type(type);
            const bool array = std::string(mono_class_get_namespace(klass)) == "System" &&
                               std::string(mono_class_get_name(klass)) == "Array";
            shape.kind = array ? kICallArray : kICallObject;
            break;
        }
        case MONO_TYPE_VALUETYPE:
        case MONO_TYPE_GENERICINST:
        {
            MonoClass* klass = mono_class_from_mono_type(type);
            if (mono_class_is_enum(klass))
            {
                const InternalCallType underlying = ManagedShape(mono_class_enum_basetype(klass));
                shape.kind = underlying.kind;
            }
            else if (mono_class_is_valuetype(klass))
            {
                shape.kind = kICallStruct;
                shape.size = static_cast<uint16_t>(mono_class_value_size(klass, nullptr));
            }
            else
                shape.kind = kICallObject;
            break;
        }
        default: shape.kind = kICallObject; break;
    }
    return shape;
}

// Whether a native parameter of shape `native` reads what the runtime passes
// for a managed one of shape `managed`.
bool Agrees(const InternalCallType& native, const InternalCallType& managed)
{
    // An untyped slot: the body writes through it with the type it knows.
    if (native.kind == kICallNativeInt && !native.byRef && managed.byRef)
        return true;
    if (native.byRef != managed.byRef)
        return false;
    switch (native.kind)
    {
        // intptr_t is a 64-bit integer on this host, as wide as IntPtr.
        case kICallInt64:
        case kICallUInt64:
            return managed.kind == native.kind || managed.kind == kICallNativeInt;
        case kICallObject:
            return managed.kind == kICallObject || managed.kind == kICallString || managed.kind == kICallArray;
        case kICallUInt8: // MonoBoolean
            return managed.kind == kICallUInt8 || managed.kind == kICallBool;
        case kICallStruct: return managed.kind == kICallStruct && managed.size == native.size;
        default: return native.kind == managed.kind;
    }
}

std::string Describe(const InternalCallType& type)
{
    static const char* const kNames[] = {"void",   "bool",  "int8",   "uint8 (or MonoBoolean)", "int16", "uint16",
                                         "int32",  "uint32", "int64", "uint64",                 "float", "double",
                                         "native int", "object", "string", "array",             "struct"};
    std::string text = kNames[type.kind];
    if (type.kind == kICallStruct)
        text += " of " + std::to_string(type.size) + " bytes";
    return type.byRef ? "ref " + text : text;
}

// The runtime's name for a managed type, without the by-ref mark (by-ref is
// part of the shape).
std::string ManagedTypeName(MonoType* type)
{
    char* name = mono_type_get_name(type);
    std::string text = name != nullptr ? name : "?";
    mono_free(name);
    if (!text.empty() && text.back() == '&')
        text.pop_back();
    return text;
}

// How closely one native parameter's declared managed type was held against the extern's.
enum class NameCheck
{
    kByName,  // the same managed type name
    kByShape, // the native type names a family (any class, any enum over an int) or nothing: shape only
    kDiffers,
};

// Whether a managed type belongs to the family a native root name stands for.
bool InFamily(const std::string& root, MonoType* type)
{
    MonoClass* klass = mono_class_from_mono_type(type);
    if (root == "System.Object")
        return !mono_class_is_valuetype(klass);
    if (root == "System.Array")
        return mono_type_get_type(type) == MONO_TYPE_SZARRAY || mono_type_get_type(type) == MONO_TYPE_ARRAY ||
               ManagedTypeName(type) == "System.Array";
    if (mono_class_is_enum(klass))
        return ManagedTypeName(mono_class_enum_basetype(klass)) == root;
    // intptr_t is a 64-bit integer on this host.
    return root == "System.Int64" && ManagedTypeName(type) == "System.IntPtr";
}

// Whether a class is the named one or derives from it: a native lookup as
// the named class then takes every object the runtime can pass.
bool DerivesFrom(MonoClass* klass, const std::string& name)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
        if (ManagedClassName(klass) == name)
            return true;
    return false;
}

NameCheck CheckName(const InternalCallType& native, MonoType* type)
{
    if (native.managed == nullptr)
        return NameCheck::kByShape;
    // An untyped slot: the body writes through it with the type it knows.
    if (native.kind == kICallNativeInt && !native.byRef && mono_type_is_byref(type))
        return NameCheck::kByShape;
    const std::string root = native.managed;
    std::string managed = ManagedTypeName(type);
    if (native.kind == kICallArray && root != "System.Array")
    {
        // A typed array names its element.
        if (managed.size() < 2 || managed.compare(managed.size() - 2, 2, "[]") != 0)
            return NameCheck::kDiffers;
        managed.resize(managed.size() - 2);
    }
    if (managed == root)
        return NameCheck::kByName;
    if (native.kind == kICallObject && DerivesFrom(mono_class_from_mono_type(type), root))
        return NameCheck::kByName;
    return InFamily(root, type) ? NameCheck::kByShape : NameCheck::kDiffers;
}

// An instance extern's receiver against the class the body looks its native
// object up as: the extern's declaring class, or a class it derives from (the
// lookup then takes every receiver the runtime can pass).
NameCheck CheckReceiver(const InternalCallType& native, MonoClass* declaring)
{
    if (native.managed == nullptr || std::string(native.managed) == "System.Object")
        return NameCheck::kByShape;
    return DerivesFrom(declaring, native.managed) ? NameCheck::kByName : NameCheck::kDiffers;
}

std::string DescribeName(const InternalCallType& type)
{
    std::string text = type.managed != nullptr ? type.managed : Describe(type);
    if (type.kind == kICallArray && type.managed != nullptr && std::string(type.managed) != "System.Array")
        text += "[]";
    return type.byRef ? "ref " + text : text;
}

// Every way the body's C++ signature differs from one managed extern, one line each.
std::vector<std::string> SignatureProblems(const InternalCallEntry& entry, MonoMethod* method)
{
    std::vector<std::string> problems;
    MonoMethodSignature* signature = mono_method_signature(method);
    std::vector<MonoType*> managed;
    std::vector<InternalCallType> shapes;
    // The receiver comes first: an object, or a value type's address.
    MonoClass* receiverClass = nullptr;
    if (mono_signature_is_instance(signature))
    {
        MonoClass* klass = mono_method_get_class(method);
        if (mono_class_is_valuetype(klass) == 0)
            receiverClass = klass;
        MonoType* self = mono_class_get_type(klass);
        managed.push_back(self);
        InternalCallType shape = ManagedShape(self);
        shape.byRef = mono_class_is_valuetype(klass) != 0;
        shapes.push_back(shape);
    }
    void* iterator = nullptr;
    while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
    {
        managed.push_back(parameter);
        shapes.push_back(ManagedShape(parameter));
    }
    const std::string name = entry.name;
    const size_t nativeCount = entry.signature.count - 1;
    if (nativeCount != managed.size())
    {
        problems.push_back(name + ": C++ takes " + std::to_string(nativeCount) + " parameters, C# passes " +
                           std::to_string(managed.size()));
        return problems;
    }
    MonoType* returnType = mono_signature_get_return_type(signature);
    const InternalCallType& nativeReturn = entry.signature.types[0];
    const NameCheck returnCheck = CheckName(nativeReturn, returnType);
    if (!Agrees(nativeReturn, ManagedShape(returnType)))
        problems.push_back(name + ": returns " + Describe(nativeReturn) + " in C++ but " + ManagedTypeName(returnType) +
                           " in C#");
    else if (returnCheck == NameCheck::kDiffers)
        problems.push_back(name + ": returns " + DescribeName(nativeReturn) + " in C++ but " +
                           ManagedTypeName(returnType) + " in C#");
    for (size_t i = 0; i < managed.size(); ++i)
    {
        const InternalCallType& native = entry.signature.types[i + 1];
        const NameCheck check = i == 0 && receiverClass != nullptr ? CheckReceiver(native, receiverClass)
                                                                   : CheckName(native, managed[i]);
        if (i == 0 && receiverClass != nullptr && check == NameCheck::kDiffers && Agrees(native, shapes[i]))
        {
            problems.push_back(name + ": receiver is " + DescribeName(native) + " in C++ but the extern is declared on " +
                               ManagedClassName(receiverClass) + " in C#");
            continue;
        }
        if (!Agrees(native, shapes[i]))
            problems.push_back(name + ": parameter " + std::to_string(i + 1) + " is " + Describe(native) +
                               " in C++ but " + ManagedTypeName(managed[i]) + (shapes[i].byRef ? "&" : "") + " (" +
                               Describe(shapes[i]) + ") in C#");
        else if (check == NameCheck::kDiffers)
            problems.push_back(name + ": parameter " + std::to_string(i + 1) + " is " + DescribeName(native) +
                               " in C++ but " + ManagedTypeName(managed[i]) + " in C#");
    }
    return problems;
}

MonoImage* EngineImage()
{
    return mono_class_get_image(reinterpret_cast<MonoClass*>(EngineClass("Object")));
}

class InternalCallTable : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()); }
    CapturedConsole m_Console;
};

// Every registered body against its extern, and the other way round: a body
// whose parameters differ from the extern's corrupts memory when it is called.
TEST_F(InternalCallTable, EveryBodyMatchesItsExternAndEveryExternHasABody)
{
    const std::map<std::string, std::vector<MonoMethod*>> externs = ExternMethods(EngineImage());
    ASSERT_EQ(1u, externs.count("OrvixEngine.Object::get_name"));
    ASSERT_EQ(1u, externs.count("OrvixEngine.MonoBehaviour::.ctor"));

    std::set<std::string> bodies;
    for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
    {
        EXPECT_TRUE(bodies.insert(entry.name).second) << "registered twice: " << entry.name;
        const auto found = externs.find(entry.name);
        if (found == externs.end())
        {
            ADD_FAILURE() << "registered call without a managed extern: " << entry.name;
            continue;
        }
        for (MonoMethod* method : found->second)
            for (const std::string& problem : SignatureProblems(entry, method))
                ADD_FAILURE() << problem;
    }
    for (const auto& named : externs)
        EXPECT_EQ(1u, bodies.count(named.first)) << "managed extern without a registered call: " << named.first;
}

// Value-type properties are bound by their own getter names, their values
// returned, not written through an INTERNAL_get_ helper.
TEST_F(InternalCallTable, ValuePropertiesAreBoundByTheirGetterNames)
{
    std::set<std::string> bodies;
    for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
        bodies.insert(entry.name);
    for (const char* name : {"OrvixEngine.TouchScreenKeyboard::get_area", "OrvixEngine.Texture::get_texelSize",
                             "OrvixEngine.TextGenerator::get_rectExtents"})
        EXPECT_EQ(1u, bodies.count(name)) << name;
    for (const char* name : {"OrvixEngine.TouchScreenKeyboard::INTERNAL_get_area", "OrvixEngine.Texture::INTERNAL_get_texelSize",
                             "OrvixEngine.TextGenerator::INTERNAL_get_rectExtents"})
        EXPECT_EQ(0u, bodies.count(name)) << name;
}

// The check itself: bodies declared with the wrong C++ types are caught, and
// each failure names the call and the parameter.
float WrongSetParent(ScriptingObjectPtr, ScriptingObjectPtr, int)
{
    return 0;
}
void WrongPositionGetter(ScriptingObjectPtr, Quaternionf*)
{
}
void WrongArgumentCount(ScriptingObjectPtr)
{
}
void RightPositionGetter(ScriptingObjectPtr, Vector3f*)
{
}
float WrongReceiverStartDelay(ScriptingRef<ParticleSystemRenderer>)
{
    return 0;
}
float BaseReceiverStartDelay(ScriptingRef<Orvix::Component>)
{
    return 0;
}

TEST_F(InternalCallTable, MismatchesAreNamed)
{
    const std::map<std::string, std::vector<MonoMethod*>> externs = ExternMethods(EngineImage());
    struct Case
    {
        InternalCallEntry entry;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {BindInternalCall("OrvixEngine.Transform::SetParent", &WrongSetParent),
         {"OrvixEngine.Transform::SetParent: returns float in C++ but System.Void in C#",
          "OrvixEngine.Transform::SetParent: parameter 3 is int32 in C++ but System.Boolean (bool) in C#"}},
        {BindInternalCall("OrvixEngine.Transform::INTERNAL_get_position", &WrongPositionGetter),
         {"OrvixEngine.Transform::INTERNAL_get_position: parameter 2 is ref struct of 16 bytes in C++ but "
          "OrvixEngine.Vector3& (ref struct of 12 bytes) in C#"}},
        {BindInternalCall("OrvixEngine.Transform::INTERNAL_get_position", &WrongArgumentCount),
         {"OrvixEngine.Transform::INTERNAL_get_position: C++ takes 1 parameters, C# passes 2"}},
        {BindInternalCall("OrvixEngine.Transform::INTERNAL_get_position", &RightPositionGetter), {}},
        // The receiver is looked up as the class the extern is declared on, or one it derives from.
        {BindInternalCall("OrvixEngine.ParticleSystem::get_startDelay", &WrongReceiverStartDelay),
         {"OrvixEngine.ParticleSystem::get_startDelay: receiver is OrvixEngine.ParticleSystemRenderer in C++ but the "
          "extern is declared on OrvixEngine.ParticleSystem in C#"}},
        {BindInternalCall("OrvixEngine.ParticleSystem::get_startDelay", &BaseReceiverStartDelay), {}},
    };
    for (const Case& c : cases)
    {
        const auto found = externs.find(c.entry.name);
        ASSERT_NE(externs.end(), found) << c.entry.name;
        ASSERT_EQ(1u, found->second.size());
        EXPECT_EQ(c.expected, SignatureProblems(c.entry, found->second[0])) << c.entry.name;
    }
}
// The other way round: the engine's own bodies held against externs that
// changed one type to another of the same shape (TestScripts.DoctoredExterns).
// Each change reads or writes the wrong thing at run time.
const InternalCallEntry* RegisteredCall(const std::string& name)
{
    for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

TEST_F(InternalCallTable, ChangedExternTypesAreNamed)
{
    MonoClass* doctored = reinterpret_cast<MonoClass*>(TestClass("DoctoredExterns"));
    ASSERT_NE(nullptr, doctored);
    struct Case
    {
        const char* registered;
        const char* method;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"OrvixEngine.Transform::SetParent", "SetParent",
         {"OrvixEngine.Transform::SetParent: parameter 2 is OrvixEngine.Transform in C++ but System.Object in C#"}},
        {"OrvixEngine.Light::INTERNAL_set_color", "INTERNAL_set_color",
         {"OrvixEngine.Light::INTERNAL_set_color: parameter 2 is ref OrvixEngine.Color in C++ but OrvixEngine.Vector4 "
          "in C#"}},
        {"OrvixEngine.Transform::INTERNAL_set_position", "INTERNAL_set_position",
         {"OrvixEngine.Transform::INTERNAL_set_position: parameter 2 is ref OrvixEngine.Vector3 in C++ but "
          "OrvixEngine.Resolution in C#"}},
        {"OrvixEngine.TouchScreenKeyboard::get_area", "get_area",
         {"OrvixEngine.TouchScreenKeyboard::get_area: returns OrvixEngine.Rect in C++ but OrvixEngine.Vector4 in C#"}},
        {"OrvixEngine.ParticleSystem::get_startDelay", "get_startDelay",
         {"OrvixEngine.ParticleSystem::get_startDelay: receiver is OrvixEngine.ParticleSystem in C++ but the extern is "
          "declared on TestScripts.DoctoredExterns in C#"}},
    };
    for (const Case& c : cases)
    {
        const InternalCallEntry* entry = RegisteredCall(c.registered);
        ASSERT_NE(nullptr, entry) << c.registered;
        MonoMethod* method = mono_class_get_method_from_name(doctored, c.method, -1);
        ASSERT_NE(nullptr, method) << c.method;
        EXPECT_EQ(c.expected, SignatureProblems(*entry, method)) << c.registered;
    }
}
} // namespace internal_call_table_tests
