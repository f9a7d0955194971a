/*
 * Simulates cloth on skinned meshes: the component turns a mesh into particles and triangles,
 * gives them to a PhysX cloth actor and writes the solved vertices back into the renderer's
 * buffers. One static scene holds the actors; it is made on demand and dropped when an update
 * finds it empty. A scene update lets the renderers feed their cloths, steps the solver, then
 * writes back, so the fed buffer pointers serve a single pass. Settings live in the component and
 * reach the actor through setters that also work without one. The late update handles external
 * acceleration, the fade and wake requests.
 */
#include "Runtime/Physics3D/Cloth/Cloth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "Platform/PhysicsKit/PxCloth.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

ORVIX_PPTR_TYPE_STRING(SphereCollider)
ORVIX_PPTR_TYPE_STRING(CapsuleCollider)

namespace
{
// The largest finite float stands for no limit. Tests against it use a plain less-than, so
// infinity counts as unlimited too.
const float kUnconstrained = 3.4028235e+38f;
const int kClothExecutionOrder = -1;
const float kMinimumSphereRadius = 0.00001f;

physx::PxClothScene* s_ClothScene = nullptr;

// The cloths' own generator, apart from the scripts' one.
RandomState SeededRandom()
{
    RandomState random;
    InitializeRandomState(random, 1u);
    return random;
}
RandomState s_Random = SeededRandom();

// Range checks of the settings: the value kept and the message when it is out of range.
float AtLeastZero(float value)
{
    // NaN is tested on its own because it fails every ordered comparison. It becomes 0, while
    // positive infinity passes through.
    if (value < 0.0f || std::isnan(value))
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0f;
    }
    return value;
}

// 1.5 gives 1, but NaN passes through unchanged, so callers run AtLeastZero or a test of their own
// first.
float AtMostOne(float value)
{
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0f;
    }
    return value;
}

Object* RendererOf(const Orvix::GameObject* go)
{
    return go != nullptr ? go->QueryComponentExactClassID(ClassID_SkinnedMeshRenderer) : nullptr;
}

Object* MeshOf(Object* renderer)
{
    if (renderer == nullptr)
        return nullptr;
    return GetRendererServices().GetSkinnedMeshRendererMesh(*renderer);
}

bool FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

float ClothRandomUnit()
{
    // The scripts' unit draw, on the cloths' own state.
    return RandomUnitFloat(s_Random);
}

void ResetClothRandom() { InitializeRandomState(s_Random, 1u); }

// Makes the scene on first demand. The result is null while there is no physics SDK, so callers
// have to test it.
physx::PxClothScene* GetClothScene()
{
    if (s_ClothScene == nullptr && GetPhysicsSDK() != nullptr)
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        s_ClothScene = physx::PxClothScene::create(ToPx(manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f)));
    }
    return s_ClothScene;
}

void ReleaseClothScene()
{
    if (s_ClothScene == nullptr)
        return;
    // The cloths forget their actors first: the scene frees them.
    for (physx::PxU32 i = 0; i < s_ClothScene->getNbCloths(); ++i)
    {
        if (Cloth* cloth = static_cast<Cloth*>(s_ClothScene->getCloth(i)->userData))
            cloth->ReleaseCloth();
    }
    s_ClothScene->release();
    s_ClothScene = nullptr;
}

bool ClothSceneExists() { return s_ClothScene != nullptr; }

// One pass for all cloths in a fixed order: skinning fills the buffers and feeds the targets,
// simulate moves the particles, write-back stores them in those buffers, and the upload comes last
// because it needs the finished vertices.
void UpdateClothScene()
{
    if (s_ClothScene == nullptr)
        return;
    // The scene lives only while it holds cloths; the next cloth makes a new one.
    if (s_ClothScene->getNbCloths() == 0)
    {
        ReleaseClothScene();
        return;
    }
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        s_ClothScene->setGravity(ToPx(manager->GetGravity()));
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // The renderers skin first and feed their cloths; the simulated vertices go back to them after.
    GetRendererServices().SkinClothRenderers();
    s_ClothScene->simulate(dt);
    for (physx::PxU32 i = 0; i < s_ClothScene->getNbCloths(); ++i)
    {
        if (Cloth* cloth = static_cast<Cloth*>(s_ClothScene->getCloth(i)->userData))
            cloth->WriteBackVertices();
    }
    GetRendererServices().UploadClothVertices();
}

// --- The component ------------------------------------------------------------------------------------

Cloth::Cloth(MemLabelIdentifier label)
    : Behaviour(label), m_StretchingStiffness(1.0f), m_BendingStiffness(0.0f), m_UseTethers(true), m_UseGravity(true), m_Damping(0.0f),
      m_ExternalAcceleration(Vector3f::zero), m_RandomAcceleration(Vector3f::zero), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1.0f),
      m_Friction(0.5f), m_CollisionMassScale(0.0f), m_UseContinuousCollision(true), m_UseVirtualParticles(true), m_SolverFrequency(120),
      m_SleepThreshold(0.1f), m_Cloth(nullptr), m_Scene(nullptr), m_MeshID(0), m_ParticleCount(0), m_MeshVertexCount(0), m_CoefficientsVertexCount(0),
      m_MeshExtentLength(0.0f), m_SkinnedPositions(nullptr), m_SkinnedNormals(nullptr), m_SkinnedStride(0), m_FadeCurrent(0.0f),
      m_FadeTarget(1.0f), m_FadeTime(0.1f), m_SleepRequests(0), m_PutToSleepByEngine(false), m_WakeRequested(false), m_TeleportPending(true),
      m_HasFixedParticles(false), m_MissingRendererReported(false), m_LastPosition(Vector3f::zero), m_LateUpdateNode(this)
{
}

Cloth::~Cloth() {}

// Names, order and the Align calls together fix the stored layout, so a field that moves or
// changes type no longer matches data already saved. Runtime state such as the actor, the fade and
// the sleep count is left out.
template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients");
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(Cloth)
INSTANTIATE_OBJECT_TRANSFER(Cloth)

void Cloth::Reset()
{
    // Repeats the constructor's values, which CheckConsistency also uses as fallbacks, so a
    // changed default has to be changed in all three places. The coefficients and collider lists
    // are not reset here.
    Behaviour::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f::zero;
    m_RandomAcceleration = Vector3f::zero;
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
}

void Cloth::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Values from any file: nothing non-finite reaches the solver. The range
    // checks of the setters run when the settings are applied.
    float* fields[] = {&m_StretchingStiffness, &m_BendingStiffness, &m_Damping, &m_WorldVelocityScale, &m_WorldAccelerationScale,
                             &m_Friction, &m_CollisionMassScale, &m_SleepThreshold};
    // Pairs with the fields by position: index 3, 0.5, is the fallback of m_WorldVelocityScale.
    // The loop runs over this array's length, so both must grow together and in the same order.
    const float defaults[] = {1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.1f};
    for (size_t i = 0; i < sizeof(defaults) / sizeof(defaults[0]); ++i)
    {
        if (!std::isfinite(*fields[i]))
            *fields[i] = defaults[i];
    }
    if (!FiniteVector(m_ExternalAcceleration))
        m_ExternalAcceleration = Vector3f::zero;
    if (!FiniteVector(m_RandomAcceleration))
        m_RandomAcceleration = Vector3f::zero;
    for (ClothConstrainCoefficients& c : m_Coefficients)
    {
        // NaN fixes a particle; a NaN sphere distance leaves it unconstrained.
        if (std::isnan(c.maxDistance))
            c.maxDistance = 0.0f;
        if (std::isnan(c.collisionSphereDistance))
            c.collisionSphereDistance = kUnconstrained;
    }
}

void Cloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kClothExecutionOrder); }

void Cloth::RemoveFromManager() { m_LateUpdateNode.Unlink(); }

// Counts reasons to sleep. Disabling takes the count from 0 to 1, puts the cloth to sleep and sets
// the flag; enabling takes it back to 0 and wakes the cloth. One that had already fallen asleep by
// itself is not woken, because the flag was never set for it.
void Cloth::AddSleepRequest(int delta)
{
    m_SleepRequests += delta;
    if (m_Cloth == nullptr)
        return;
    if (m_SleepRequests > 0 && !m_Cloth->isSleeping())
    {
        m_Cloth->putToSleep();
        m_PutToSleepByEngine = true;
    }
    else if (m_SleepRequests <= 0 && m_PutToSleepByEngine)
    {
        m_Cloth->wakeUp();
        m_PutToSleepByEngine = false;
    }
}

void Cloth::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Brings loaded values into range even before an actor exists; CreateFromMesh applies them
    // again to a new actor.
    ApplySettings();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
    {
        if (m_Cloth != nullptr)
            m_WakeRequested = true;
        else
            CreateCloth();
    }
    else
    {
        ReleaseCloth();
    }
    // The count starts anew. A disabled component then holds exactly one request, the one that
    // SetEnabled(true) takes back.
    m_SleepRequests = 0;
    if (!GetEnabled())
        AddSleepRequest(1);
}

void Cloth::Deactivate(int operation)
{
    Behaviour::Deactivate(operation);
    ReleaseCloth();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    AddSleepRequest(enabled ? -1 : 1);
    if (enabled)
    {
        // Fades in from the skinned pose over 0.1 seconds. The teleport puts the particles back on
        // the skin, and taking the current position stops LateUpdate from reading the distance
        // moved while disabled as one frame's speed.
        m_FadeCurrent = 0.0f;
        m_FadeTarget = 1.0f;
        m_FadeTime = 0.1f;
        m_TeleportPending = true;
        if (const Transform* transform = GetTransformPtr())
            m_LastPosition = transform->GetPosition();
    }
    LinkRenderer(enabled);
}

void Cloth::SetEnabledFading(bool enabled, float time)
{
    // Comes first because SetEnabled(true) resets the fade to its own 0.1 seconds, which the lines
    // below replace. Fading out leaves the component enabled until LateUpdate sees the fade at 0.
    // A negative or non-finite time means a jump at the next LateUpdate.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = std::isfinite(time) ? std::max(0.0f, time) : 0.0f;
}

// --- Creation --------------------------------------------------------------------------------------------

void Cloth::CreateCloth()
{
    // Finds the mesh through the renderer on the same game object. The renderer is linked before
    // the mesh is checked, so the link stands even when the mesh turns out to be unusable.
    ReleaseCloth();
    Object* renderer = RendererOf(GetGameObjectPtr());
    if (renderer != nullptr)
        GetRendererServices().SetSkinnedMeshRendererCloth(*renderer, this);
    Object* mesh = MeshOf(renderer);
    MeshCollisionView view = {};
    if (renderer == nullptr || mesh == nullptr || !GetRendererServices().GetMeshCollisionView(*mesh, view) ||
        view.vertices == nullptr || view.vertexCount == 0)
    {
        // Cloth needs a skinned mesh to take its particles from: say so once, make nothing.
        if (!m_MissingRendererReported)
            ErrorStringWithContext("Cloth needs a SkinnedMeshRenderer with a readable mesh on its game object.", GetInstanceID());
        m_MissingRendererReported = true;
        return;
    }
    CreateFromMesh(mesh->GetInstanceID(), view);
    // Creation forgets the renderer's link with the old actor.
    GetRendererServices().SetSkinnedMeshRendererCloth(*renderer, this);
}

// Builds in stages: particles, triangles, normals, fabric, actor. m_Cloth stays null on each early
// return, and that is what the other methods test before they touch the actor.
void Cloth::CreateFromMesh(int meshID, const MeshCollisionView& view)
{
    ReleaseCloth();
    const Transform* transform = GetTransformPtr();
    // Particle indices are 16 bits wide, so a mesh may have at most 65535 vertices, even if
    // merging would leave fewer particles.
    if (transform == nullptr || view.vertices == nullptr || view.vertexCount == 0 || view.vertexCount > 0xFFFFu)
        return;
    m_LastPosition = transform->GetPosition();
    // The release above has forgotten the live vertex count; the records'
    // own count says whether they still fit.
    if (m_MeshID != 0 && (m_MeshID != meshID || (m_CoefficientsVertexCount != 0 && m_CoefficientsVertexCount != view.vertexCount)))
        m_Coefficients.clear();
    // Recorded after the test above, which compares with the mesh of the previous creation. An ID
    // of 0 means there was none, so coefficients loaded from a file are kept for the first mesh.
    m_MeshID = meshID;

    // Particles: the vertices with identical positions merged.
    std::map<std::tuple<float, float, float>, uint16_t> merged;
    m_Positions.clear();
    m_Remap.assign(view.vertexCount, 0);
    Vector3f lo = view.vertices[0], hi = view.vertices[0];
    for (uint32_t i = 0; i < view.vertexCount; ++i)
    {
        const Vector3f& v = view.vertices[i];
        // Checked before the map sees the vertex, because a NaN key would break the ordering
        // std::map relies on.
        if (!FiniteVector(v))
        {
            ErrorStringWithContext("Cloth: the mesh has a vertex that is not a finite number.", GetInstanceID());
            m_Positions.clear();
            m_Remap.clear();
            return;
        }
        lo = Vector3f(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3f(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        // emplace keeps the first index for a position. If vertices 0 and 3 coincide, vertex 0
        // makes particle 0, the insertion for vertex 3 fails and m_Remap[3] becomes 0 too, so a
        // seam does not tear apart. Only exactly equal coordinates merge.
        auto found = merged.emplace(std::make_tuple(v.x, v.y, v.z), uint16_t(m_Positions.size()));
        if (found.second)
            m_Positions.push_back(v);
        m_Remap[i] = found.first->second;
    }
    // Half the diagonal of the mesh's box, before scaling: a box of 2 by 2 by 1 gives the length
    // of (1, 1, 0.5), which is 1.5. FeedSkinnedVertices caps its separation radii with it.
    m_MeshExtentLength = Magnitude((hi - lo) * 0.5f);
    m_Triangles.clear();
    for (uint32_t s = 0; s < view.submeshCount; ++s)
    {
        const MeshCollisionSubmesh& submesh = view.submeshes[s];
        if (submesh.indices == nullptr || (submesh.topology != 0 && submesh.topology != 1))
        {
            ErrorStringWithContext("Failed to extract collision data: non-triangle mesh.", GetInstanceID());
            m_Positions.clear();
            m_Remap.clear();
            m_Triangles.clear();
            return;
        }
        // Lists step by three; strips by one, every other triangle turned back.
        const bool strip = submesh.topology == 1;
        // Adding 2 on the left keeps counts below 2 from wrapping around. A strip 0, 1, 2, 3 gives
        // (0, 1, 2) and then (1, 3, 2), so both face the same way.
        for (uint32_t i = 0; i + 2 < submesh.indexCount; i += strip ? 1 : 3)
        {
            uint32_t a = submesh.indices[i], b = submesh.indices[i + 1], c = submesh.indices[i + 2];
            if (strip && (i & 1))
                std::swap(b, c);
            if (a >= view.vertexCount || b >= view.vertexCount || c >= view.vertexCount)
                continue;
            m_Triangles.push_back(m_Remap[a]);
            m_Triangles.push_back(m_Remap[b]);
            m_Triangles.push_back(m_Remap[c]);
        }
    }
    // Degenerate triangles go: the last triangle takes the slot, which is looked at again.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        // Three different vertices can still collapse, because m_Triangles holds merged particle
        // indices. With three triangles and a degenerate first one, the third moves to slot 0, the
        // size falls from 9 to 6, and t stays at 0 to test the moved one.
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        const size_t last = m_Triangles.size() - 3;
        m_Triangles[t] = m_Triangles[last];
        m_Triangles[t + 1] = m_Triangles[last + 1];
        m_Triangles[t + 2] = m_Triangles[last + 2];
        m_Triangles.resize(last);
    }
    m_ParticleCount = uint32_t(m_Positions.size());
    m_MeshVertexCount = view.vertexCount;
    m_CoefficientsVertexCount = view.vertexCount;
    RecomputeNormals();

    m_Scene = GetClothScene();
    if (m_Scene == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Gravity is turned into the cloth's own frame, where the particles are stored: world scale is
    // baked into them below, while position and rotation stay in the actor's pose.
    const physx::PxVec3 gravityDir = ToPx(rotation).rotateInv(m_Scene->getGravity());

    // Stored coefficients keep their places and added ones are unlimited. From here on there is
    // one entry per merged particle, not per mesh vertex.
    m_Coefficients.resize(m_ParticleCount, ClothConstrainCoefficients{kUnconstrained, kUnconstrained});
    m_HasFixedParticles = false;
    Matrix4x4f scale;
    transform->GetWorldScaleMatrix(scale);
    std::vector<physx::PxClothParticle> particles(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t p = 0; p < m_ParticleCount; ++p)
    {
        m_Positions[p] = scale.MultiplyVector3(m_Positions[p]);
        const float maxDistance = m_Coefficients[p].maxDistance;
        const bool free = maxDistance > 0.0f; // NaN fixes the particle too
        // An inverse weight of 0 stands for infinite mass, which pins the particle.
        particles[p] = physx::PxClothParticle(ToPx(m_Positions[p]), free ? 1.0f : 0.0f);
        anyFree = anyFree || free;
        m_HasFixedParticles = m_HasFixedParticles || !free;
    }
    if (!anyFree)
        return;
    physx::PxClothMeshDesc desc;
    // Positions and inverse weights lie interleaved in one array, hence two start addresses with
    // the same stride.
    desc.points = &particles[0].pos;
    desc.pointsStride = sizeof(physx::PxClothParticle);
    desc.invMasses = &particles[0].invWeight;
    desc.invMassesStride = sizeof(physx::PxClothParticle);
    desc.nbPoints = m_ParticleCount;
    desc.triangles = m_Triangles.empty() ? nullptr : m_Triangles.data();
    desc.nbTriangles = uint32_t(m_Triangles.size() / 3);
    physx::PxClothFabric* fabric = physx::PxClothFabricCreate(*GetPhysicsSDK(), desc, gravityDir, true);
    if (fabric == nullptr)
        return;
    m_Cloth = physx::PxCloth::create(physx::PxTransform(), *fabric, particles.data());
    if (m_Cloth == nullptr)
    {
        // Without an actor, ReleaseCloth could not reach the fabric through getFabric later, so it
        // is released here.
        fabric->release();
        return;
    }
    SetupColliders();
    m_Cloth->userData = this;
    m_Scene->addCloth(*m_Cloth);
    RefreshBounds();
    // Runs last because the setters only reach an actor that exists, and SetUseTethers and
    // SetUseVirtualParticles depend on m_HasFixedParticles and m_Triangles, both settled above.
    ApplySettings();
}

// Works with or without an actor, so creation can call it first. m_MeshID, the coefficients and
// their vertex count survive, which lets the next creation see whether the coefficients still fit.
void Cloth::ReleaseCloth()
{
    if (m_Cloth != nullptr)
    {
        // Fetched while the actor is alive and released after it, because the actor refers to its
        // fabric.
        physx::PxClothFabric* fabric = m_Cloth->getFabric();
        m_Cloth->userData = nullptr;
        m_Cloth->release();
        if (fabric != nullptr)
            fabric->release();
        m_Cloth = nullptr;
    }
    LinkRenderer(false);
    ForgetSkinnedBuffers();
    m_ParticleCount = 0;
    m_MeshVertexCount = 0;
    m_PutToSleepByEngine = false;
}

void Cloth::LinkRenderer(bool linked)
{
    if (Object* renderer = RendererOf(GetGameObjectPtr()))
        GetRendererServices().SetSkinnedMeshRendererCloth(*renderer, linked ? this : nullptr);
}

void Cloth::RefreshBounds()
{
    if (m_Cloth == nullptr)
        return;
    const physx::PxBounds3 bounds = m_Cloth->getWorldBounds(1.0f);
    if (!bounds.isEmpty())
        m_Bounds = AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents()));
}

// --- Settings -------------------------------------------------------------------------------------------------

void Cloth::ApplySettings()
{
    // Each setter corrects the range, stores the result and passes it to the actor if there is
    // one. The accelerations and the world velocity scale are absent because LateUpdate reads
    // those fields itself.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = AtMostOne(AtLeastZero(value));
    if (m_Cloth == nullptr)
        return;
    // Read, changed and written back, so the phase's other stretch values stay as they are.
    physx::PxClothStretchConfig config = m_Cloth->getStretchConfig(physx::PxClothFabricPhaseType::eBENDING);
    config.stiffness = m_BendingStiffness;
    m_Cloth->setStretchConfig(physx::PxClothFabricPhaseType::eBENDING, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    // The negated comparison makes NaN fail as well.
    if (!(value > 0.0f))
    {
        ErrorString("value must be greater than 0");
        value = 0.0f;
    }
    m_StretchingStiffness = AtMostOne(value);
    if (m_Cloth == nullptr)
        return;
    const physx::PxClothFabricPhaseType::Enum phases[] = {physx::PxClothFabricPhaseType::eVERTICAL, physx::PxClothFabricPhaseType::eHORIZONTAL};
    for (physx::PxClothFabricPhaseType::Enum phase : phases)
    {
        physx::PxClothStretchConfig config = m_Cloth->getStretchConfig(phase);
        config.stiffness = m_StretchingStiffness;
        m_Cloth->setStretchConfig(phase, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    // Tethers tie particles to fixed ones, so without a fixed particle the stiffness is 0 even
    // when the setting is on.
    if (m_Cloth != nullptr)
        m_Cloth->setTetherConfig(value && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f);
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    if (m_Cloth != nullptr)
        m_Cloth->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !value);
}

void Cloth::SetDamping(float value)
{
    m_Damping = AtMostOne(AtLeastZero(value));
    if (m_Cloth != nullptr)
        m_Cloth->setDampingCoefficient(physx::PxVec3(m_Damping));
}

void Cloth::SetWorldAccelerationScale(float value)
{
    m_WorldAccelerationScale = std::isfinite(value) ? value : m_WorldAccelerationScale;
    if (m_Cloth != nullptr)
        m_Cloth->setInertiaScale(m_WorldAccelerationScale);
}

void Cloth::SetFriction(float value)
{
    m_Friction = AtMostOne(AtLeastZero(value));
    if (m_Cloth != nullptr)
        m_Cloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = AtLeastZero(value);
    // Infinity passes AtLeastZero, so it is caught here.
    if (!std::isfinite(m_CollisionMassScale))
        m_CollisionMassScale = 0.0f;
    if (m_Cloth != nullptr)
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->setClothFlag(physx::PxClothFlag::eSWEPT_CONTACT, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_Cloth == nullptr)
        return;
    // A single row of weights, a third for each corner, puts a virtual particle at the centre of
    // each triangle.
    const physx::PxVec3 weights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    if (!value)
    {
        m_Cloth->setVirtualParticles(0, nullptr, 1, &weights);
        return;
    }
    const uint32_t count = uint32_t(m_Triangles.size() / 3);
    std::vector<physx::PxU32> indices(size_t(count) * 4);
    for (uint32_t t = 0; t < count; ++t)
    {
        // Four numbers per virtual particle: three particle indices and the row in the weight
        // table, here 0. Triangle 2 reads m_Triangles 6 to 8 and fills indices 8 to 11.
        indices[4 * t] = m_Triangles[3 * t];
        indices[4 * t + 1] = m_Triangles[3 * t + 1];
        indices[4 * t + 2] = m_Triangles[3 * t + 2];
        indices[4 * t + 3] = 0;
    }
    m_Cloth->setVirtualParticles(count, indices.empty() ? nullptr : indices.data(), 1, &weights);
}

void Cloth::SetSolverFrequency(unsigned int value)
{
    if (value == 0)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_Cloth != nullptr)
        m_Cloth->setSolverFrequency(float(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = AtLeastZero(value);
    if (!std::isfinite(m_SleepThreshold))
        m_SleepThreshold = 0.0f;
    if (m_Cloth != nullptr)
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    // An equal value returns early, so setting the same acceleration every frame does not ask for
    // a wake-up each time. LateUpdate passes the stored value to the actor.
    if (!FiniteVector(value) || value == m_ExternalAcceleration)
        return;
    m_ExternalAcceleration = value;
    m_WakeRequested = true;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (!FiniteVector(value) || value == m_RandomAcceleration)
        return;
    m_RandomAcceleration = value;
    m_WakeRequested = true;
}

void Cloth::SetWorldVelocityScale(float value)
{
    if (!std::isfinite(value) || value == m_WorldVelocityScale)
        return;
    m_WorldVelocityScale = value;
    m_WakeRequested = true;
}

bool Cloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
{
    // All or nothing: a wrong count leaves the old coefficients. Once a cloth has been created,
    // the count is that of merged particles. The next feed reads the new distances.
    if (count != m_Coefficients.size() || (count > 0 && coefficients == nullptr))
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return false;
    }
    std::copy(coefficients, coefficients + count, m_Coefficients.begin());
    return true;
}

void Cloth::SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>& colliders)
{
    m_CapsuleColliders = colliders;
    SetupColliders();
}

void Cloth::SetSphereColliders(const std::vector<ClothSpherePair>& colliders)
{
    m_SphereColliders = colliders;
    SetupColliders();
}

// --- The exchange with the renderer ---------------------------------------------------------------------------

void Cloth::FeedSkinnedVertices(const Vector3f* positions, const Vector3f* normals, int stride)
{
    // Takes freshly skinned vertices as targets: sets the pose, teleports if asked, then rebuilds
    // the constraints and collision spheres. Where several mesh vertices share a particle, the
    // last one in mesh order supplies its target.
    Object* renderer = RendererOf(GetGameObjectPtr());
    Object* mesh = MeshOf(renderer);
    // The renderer's buffers hold the mesh's current vertices: a mesh that
    // changed its vertex count needs a new cloth before they are walked.
    if (mesh != nullptr && (mesh->GetInstanceID() != m_MeshID ||
                            (m_MeshVertexCount != 0 && GetRendererServices().GetMeshVertexCount(*mesh) != m_MeshVertexCount)))
        CreateCloth();
    // Tested after the possible re-creation above, which can leave m_Cloth null.
    const Transform* transform = GetTransformPtr();
    if (m_Cloth == nullptr || positions == nullptr || transform == nullptr || stride <= 0)
        return;
    auto at = [stride](const Vector3f* base, uint32_t i) {
        return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(base) + size_t(i) * size_t(stride));
    };
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform pose(ToPx(position), ToPx(rotation));
    m_Cloth->setTargetPose(pose);
    // Outside play mode nothing simulates the cloth: it follows the skin.
    if (m_TeleportPending || !IsPlayModeActive())
    {
        m_TeleportPending = false;
        physx::PxClothParticleData* data = m_Cloth->lockParticleData();
        if (data != nullptr)
        {
            // Editing a copy keeps the inverse weights and changes only positions. The copy goes
            // in as both the current and the previous state, which leaves the particles without
            // velocity.
            std::vector<physx::PxClothParticle> copy(data->particles, data->particles + m_ParticleCount);
            for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
                copy[m_Remap[i]].pos = ToPx(at(positions, i));
            m_Cloth->unlockParticleData();
            m_Cloth->setParticles(copy.data(), copy.data());
        }
        // Unlike the target pose above, the global pose moves the actor without inertia, so the
        // jump is not taken for motion.
        m_Cloth->setGlobalPose(pose);
        m_Cloth->clearInterpolation();
    }
    const Vector3f lossy = transform->GetWorldScaleLossy();
    // One factor for all axes: a scale of (2, 2, 5) averages to 3, so a max distance of 0.1
    // becomes a radius of 0.3.
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    std::vector<physx::PxClothParticleMotionConstraint> motion(m_ParticleCount);
    bool constrained = false;
    for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
    {
        const uint16_t p = m_Remap[i];
        float radius = m_Coefficients[p].maxDistance;
        // The unlimited value is not scaled, as a factor above 1 would turn it into infinity.
        if (radius < kUnconstrained)
        {
            radius *= s;
            constrained = true;
        }
        motion[p] = {ToPx(at(positions, i)), radius};
    }
    // During a fade the constraints are set even if no particle is limited, because
    // WriteBackVertices takes the skinned positions for its blend from them.
    if (constrained || m_FadeCurrent != 1.0f)
        m_Cloth->setMotionConstraints(motion.data());
    else if (m_Cloth->getNbMotionConstraints() != 0)
        m_Cloth->setMotionConstraints(nullptr);

    bool separated = false;
    if (normals != nullptr)
    {
        std::vector<physx::PxClothParticleSeparationConstraint> separation(m_ParticleCount);
        for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
        {
            const uint16_t p = m_Remap[i];
            // Take a max distance of 0.1, a sphere distance of 0.05, scale 1 and a large enough
            // mesh: r is 0.2 and d is 0.25. The sphere's centre lies 0.25 behind the skin along
            // the normal and its surface 0.05 behind it, which is how deep the particle may sink.
            const float r = std::min(2.0f * m_Coefficients[p].maxDistance, m_MeshExtentLength);
            const float d = m_Coefficients[p].collisionSphereDistance + r;
            const bool limited = d < kUnconstrained;
            separated = separated || limited;
            separation[p] = {ToPx(at(positions, i) - at(normals, i) * d), limited ? r * s : r};
        }
        if (separated)
            m_Cloth->setSeparationConstraints(separation.data());
    }
    // Also reached without normals, so constraints from an earlier feed do not stay behind.
    if (!separated && m_Cloth->getNbSeparationConstraints() != 0)
        m_Cloth->setSeparationConstraints(nullptr);

    m_SkinnedPositions = positions;
    m_SkinnedNormals = normals;
    m_SkinnedStride = stride;
    // Colliders may have moved relative to the cloth, so their spheres are worked out again at
    // each feed.
    BuildColliderSpheres();
    if (!m_CollisionSpheres.empty())
        m_Cloth->setCollisionSpheres(reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                     physx::PxU32(m_CollisionSpheres.size()));
}

// Copies the solver's result into the buffers of the last feed. A cloth not fed since its last
// write-back has no buffers and is skipped.
void Cloth::WriteBackVertices()
{
    if (m_SkinnedPositions == nullptr || m_Cloth == nullptr)
        return;
    physx::PxClothParticleData* data = m_Cloth->lockParticleData();
    if (data == nullptr)
        return;
    std::vector<physx::PxClothParticleMotionConstraint> motion;
    const bool blend = m_FadeCurrent != 1.0f && m_Cloth->getNbMotionConstraints() != 0;
    if (blend)
    {
        motion.resize(m_Cloth->getNbMotionConstraints());
        m_Cloth->getMotionConstraints(motion.data());
    }
    Vector3f* out = const_cast<Vector3f*>(m_SkinnedPositions);
    for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
    {
        const uint16_t p = m_Remap[i];
        Vector3f position = FromPx(data->particles[p].pos);
        // At a fade of 0.25, a coordinate of 0 on the skin and 4 in the simulation gives 0 * 0.75
        // + 4 * 0.25 = 1.
        if (blend)
            position = FromPx(motion[p].pos) * (1.0f - m_FadeCurrent) + position * m_FadeCurrent;
        m_Positions[p] = position;
        *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(out) + size_t(i) * size_t(m_SkinnedStride)) = position;
    }
    if (m_SkinnedNormals != nullptr)
    {
        // Uses the blended positions stored above, so the normals match the written shape.
        RecomputeNormals();
        Vector3f* normals = const_cast<Vector3f*>(m_SkinnedNormals);
        for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
            *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(normals) + size_t(i) * size_t(m_SkinnedStride)) = m_Normals[m_Remap[i]];
    }
    m_Cloth->unlockParticleData();
    // The buffers are the renderer's and only good until it skins again.
    ForgetSkinnedBuffers();
    RefreshBounds();
}

void Cloth::ForgetSkinnedBuffers()
{
    m_SkinnedPositions = nullptr;
    m_SkinnedNormals = nullptr;
    m_SkinnedStride = 0;
}

void Cloth::RecomputeNormals()
{
    // Sums face normals at each particle, then normalises. A cross product is as long as twice the
    // triangle's area, so larger triangles weigh more: (0, 0, 0), (1, 0, 0), (0, 1, 0) adds (0, 0,
    // 1) to each corner.
    m_Normals.assign(m_Positions.size(), Vector3f::zero);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a >= m_Positions.size() || b >= m_Positions.size() || c >= m_Positions.size())
            continue;
        const Vector3f n = Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
        m_Normals[a] += n;
        m_Normals[b] += n;
        m_Normals[c] += n;
    }
    for (Vector3f& n : m_Normals)
    {
        const float length = Magnitude(n);
        // Particles in no triangle, or whose normals cancel out, get zero instead of a division by
        // almost nothing.
        n = length > 1e-5f ? n / length : Vector3f::zero;
    }
}

// --- Colliders -----------------------------------------------------------------------------------------------------

void Cloth::SetupColliders()
{
    // Turns both collider lists into one list of spheres and pairs of indices into it. Pairs (A,
    // B) and (B, C) give spheres A, B, C and capsules (0, 1) and (1, 2); a capsule collider after
    // them takes indices 3 and 4. BuildColliderSpheres follows the same order, spheres first.
    if (m_Cloth == nullptr)
        return;
    m_UniqueSpheres.clear();
    m_CapsulePairs.clear();
    m_UniqueSpheres.reserve(m_SphereColliders.size() * 2 + m_CapsuleColliders.size());
    auto indexOf = [this](SphereCollider* collider) {
        for (size_t i = 0; i < m_UniqueSpheres.size(); ++i)
            if (m_UniqueSpheres[i].GetInstanceID() == collider->GetInstanceID())
                return uint32_t(i);
        m_UniqueSpheres.push_back(PPtr<SphereCollider>(collider));
        return uint32_t(m_UniqueSpheres.size() - 1);
    };
    for (const ClothSpherePair& pair : m_SphereColliders)
    {
        SphereCollider* first = pair.first;
        SphereCollider* second = pair.second;
        // The 0 for a missing sphere is a filler, since the pair is added only when both are there
        // and differ. A lone sphere is still listed and collides by itself.
        const uint32_t a = first != nullptr ? indexOf(first) : 0;
        const uint32_t b = second != nullptr ? indexOf(second) : 0;
        if (first != nullptr && second != nullptr && first != second)
            m_CapsulePairs.push_back(std::make_pair(a, b));
    }
    uint32_t n = uint32_t(m_UniqueSpheres.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
    {
        if (static_cast<CapsuleCollider*>(capsule) == nullptr)
            continue;
        m_CapsulePairs.push_back(std::make_pair(n, n + 1));
        n += 2;
    }
    BuildColliderSpheres();
    m_Cloth->setCollisionSpheres(reinterpret_cast<const physx::PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                 physx::PxU32(m_CollisionSpheres.size()));
    // The pairs of an earlier set-up go: the spheres they joined may have moved.
    m_Cloth->removeCollisionCapsules();
    for (const auto& pair : m_CapsulePairs)
        m_Cloth->addCollisionCapsule(pair.first, pair.second);
}

void Cloth::BuildColliderSpheres()
{
    // Only the size is checked here; the cast also needs centre and radius to lie in the same
    // order in both types.
    static_assert(sizeof(CollisionSphere) == sizeof(physx::PxClothCollisionSphere), "the kit reads the spheres in place");
    m_CollisionSpheres.clear();
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // Leaves out scale because the particles already carry the world scale in their positions.
    const Matrix4x4f toCloth = transform->GetWorldToLocalMatrixNoScale();
    for (const PPtr<SphereCollider>& ref : m_UniqueSpheres)
    {
        SphereCollider* sphere = ref;
        const Transform* t = sphere != nullptr ? sphere->GetTransformPtr() : nullptr;
        if (t == nullptr)
            continue;
        const Vector3f s = t->GetWorldScaleLossy();
        // The largest axis counts, by absolute value so that a mirrored axis gives no negative
        // radius: 0.5 under a scale of (1, -3, 2) becomes 1.5.
        const float scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
        m_CollisionSpheres.push_back({toCloth.MultiplyPoint3(t->TransformPoint(sphere->GetCenter())),
                                      std::max(kMinimumSphereRadius, sphere->GetRadius() * scale)});
    }
    for (const PPtr<CapsuleCollider>& ref : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = ref;
        const Transform* t = capsule != nullptr ? capsule->GetTransformPtr() : nullptr;
        if (t == nullptr)
            continue;
        physx::PxGeometryHolder holder;
        capsule->BuildGeometry(t->GetWorldScaleLossy(), holder);
        Matrix4x4f world;
        capsule->ComputeWorldMatrix(*t, world);
        const Matrix4x4f c = toCloth * world;
        const float r = holder.capsule().radius;
        const float hh = holder.capsule().halfHeight;
        // PhysX capsules lie along their own x axis, so the end spheres sit at plus and minus the
        // half height.
        m_CollisionSpheres.push_back({c.MultiplyPoint3(Vector3f(hh, 0.0f, 0.0f)), r});
        m_CollisionSpheres.push_back({c.MultiplyPoint3(Vector3f(-hh, 0.0f, 0.0f)), r});
    }
}

// For a jump that must not shake the cloth: the actor takes the new pose without inertia, and the
// stored position moves along so that LateUpdate sees no speed.
void Cloth::ClearTransformMotion()
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    if (m_Cloth != nullptr)
        m_Cloth->setGlobalPose(physx::PxTransform(ToPx(position), ToPx(rotation)));
    m_LastPosition = position;
}

// --- Late update ----------------------------------------------------------------------------------------------------

void Cloth::LateUpdate()
{
    const Transform* transform = GetTransformPtr();
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_Cloth != nullptr && transform != nullptr)
    {
        // Separate statements fix the order of the draws, which argument evaluation would not.
        // They are taken even when no random acceleration is set, so each update with an actor
        // moves the shared sequence on by three.
        const float u1 = ClothRandomUnit();
        const float u2 = ClothRandomUnit();
        const float u3 = ClothRandomUnit();
        // The factor 1 - 2u maps draws from 0 to 1 onto 1 to -1: a random acceleration of 2 with a
        // draw of 0.25 adds 1.
        Vector3f a = m_ExternalAcceleration + Vector3f(m_RandomAcceleration.x * (1.0f - 2.0f * u1), m_RandomAcceleration.y * (1.0f - 2.0f * u2),
                                                       m_RandomAcceleration.z * (1.0f - 2.0f * u3));
        const Vector3f now = transform->GetPosition();
        if (m_HasFixedParticles)
        {
            // The push works against the movement and grows with the square of its speed, like air
            // drag: 0.1 units along x in 0.02 seconds gives v = -5, and a scale of 0.5 adds -5 *
            // 0.5 * 5 = -12.5. A frame of almost no length uses a factor of 1 instead of dividing.
            const float inverse = delta > 1e-5f ? 1.0f / delta : 1.0f;
            const Vector3f v = (m_LastPosition - now) * inverse;
            a += v * (m_WorldVelocityScale * Magnitude(v));
        }
        m_LastPosition = now;
        // A sum that overflowed is not sent, and the actor keeps its former acceleration.
        if (FiniteVector(a))
            m_Cloth->setExternalAcceleration(ToPx(a));
    }
    if (m_FadeCurrent != m_FadeTarget)
    {
        // A fade time of 0 jumps to the target, which also avoids dividing by it. Otherwise 0.02
        // seconds of a 0.1 second fade move it by 0.2, and min and max stop it at the target.
        if (m_FadeTime <= 0.0f)
            m_FadeCurrent = m_FadeTarget;
        else if (m_FadeCurrent > m_FadeTarget)
            m_FadeCurrent = std::max(m_FadeTarget, m_FadeCurrent - delta / m_FadeTime);
        else
            m_FadeCurrent = std::min(m_FadeTarget, m_FadeCurrent + delta / m_FadeTime);
    }
    // The end of a fade-out started by SetEnabledFading; only now is the component disabled and
    // the cloth put to sleep.
    if (m_FadeCurrent == 0.0f && m_FadeTarget == 0.0f && GetEnabled())
        SetEnabled(false);
    // A cloth that AddSleepRequest put to sleep is not woken here, and the wake request is dropped
    // all the same; it wakes when its sleep count is back at 0.
    if (m_Cloth != nullptr && m_WakeRequested && !m_PutToSleepByEngine)
        m_Cloth->wakeUp();
    m_WakeRequested = false;
}

namespace
{
Object* ClothFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Cloth>(label); }
}

void RegisterClass_Cloth()
{
    // The base class gets its record first, as Cloth is registered under it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Cloth, ClassID_Behaviour, "Cloth", sizeof(Cloth), &ClothFactory, false, true);
}
