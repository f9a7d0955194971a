/*
 * Supplies the value types the rest of the kit computes with, all inline, and declares the
 * interfaces for error reporting, memory and the foundation. Vectors carry positions and
 * directions, quaternions rotate them, and a transform pairs one of each so that poses can be
 * chained or undone through the quaternion's two rotate methods. The rotation code assumes unit
 * quaternions and does not renormalise them, so callers restore the length themselves. Bounds grow
 * from an inverted empty box by including points or other boxes. The foundation is created first
 * with the caller's allocator and error callback, and hands both out by reference.
 */
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

// The physics kit: the calls the engine's 3D physics makes (foundation,
// physics, scene, actors, shapes, geometries, materials, queries, filtering,
// simulation events, cooking, streams), built here on Bullet. This header
// holds the plain value types and the foundation; PxPhysics.h, PxScene.h,
// PxCooking.h and PxExtensions.h hold the rest. No Bullet header is visible
// through them.
namespace physx
{
typedef uint8_t PxU8;
typedef uint16_t PxU16;
typedef int16_t PxI16;
typedef uint32_t PxU32;
typedef int32_t PxI32;
typedef float PxReal;

// 3.3.1, the version every creation call passes.
enum
{
    // One byte each for major, minor and bugfix, with the lowest byte left zero: 3.3.1 becomes
    // 0x03030100.
    PX_PHYSICS_VERSION = (3 << 24) + (3 << 16) + (1 << 8)
};

// The largest finite float: what infinite query distances become.
const PxReal PX_MAX_F32 = 3.4028235e38f;
const PxReal PxPi = 3.141592653589793f;

struct PxVec3
{
    PxReal x, y, z;

    PxVec3() : x(0.0f), y(0.0f), z(0.0f) {}
    explicit PxVec3(PxReal a) : x(a), y(a), z(a) {}
    PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}

    // The index is not checked: anything other than 0 or 1 reaches z.
    PxReal& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    PxReal operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    PxVec3 operator+(const PxVec3& v) const { return PxVec3(x + v.x, y + v.y, z + v.z); }
    PxVec3 operator-(const PxVec3& v) const { return PxVec3(x - v.x, y - v.y, z - v.z); }
    PxVec3 operator-() const { return PxVec3(-x, -y, -z); }
    PxVec3 operator*(PxReal s) const { return PxVec3(x * s, y * s, z * s); }
    PxVec3 operator/(PxReal s) const { return PxVec3(x / s, y / s, z / s); }
    PxVec3& operator+=(const PxVec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    PxVec3& operator-=(const PxVec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    PxVec3& operator*=(PxReal s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison without a tolerance, so results of different arithmetic rarely match. A NaN
    // component makes a vector unequal even to itself.
    bool operator==(const PxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const PxVec3& v) const { return !(*this == v); }

    PxReal dot(const PxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed and order-dependent: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the
    // operands negates it.
    PxVec3 cross(const PxVec3& v) const { return PxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    PxVec3 multiply(const PxVec3& v) const { return PxVec3(x * v.x, y * v.y, z * v.z); }
    PxReal magnitudeSquared() const { return dot(*this); }
    PxReal magnitude() const { return std::sqrt(magnitudeSquared()); }
    // The unit vector, or zero for a zero vector.
    PxVec3 getNormalized() const
    {
        const PxReal m = magnitudeSquared();
        // The test also catches NaN and vectors so short that their squares underflow to 0; both
        // give the zero vector instead of a division by zero.
        return m > 0.0f ? *this * (1.0f / std::sqrt(m)) : PxVec3(0.0f);
    }
    // Normalises in place; returns the former length.
    PxReal normalize()
    {
        const PxReal m = magnitude();
        if (m > 0.0f)
            *this *= 1.0f / m;
        // A result of 0 means the vector was left as it was and has no direction, so check it
        // before relying on a unit length.
        return m;
    }
    PxVec3 abs() const { return PxVec3(std::fabs(x), std::fabs(y), std::fabs(z)); }
    // Compares signed values: (-5, 2, 1) gives 2. Call abs() first to get the largest magnitude,
    // here 5.
    PxReal maxElement() const { return x > y ? (x > z ? x : z) : (y > z ? y : z); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
};

inline PxVec3 operator*(PxReal s, const PxVec3& v) { return v * s; }

struct PxQuat
{
    PxReal x, y, z, w;

    PxQuat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    // A rotation of `angle` radians about a unit axis.
    PxQuat(PxReal angle, const PxVec3& unitAxis)
    {
        // Half the angle, because rotate() applies the quaternion on both sides of the vector. A
        // quarter turn about z stores (0, 0, 0.7071, 0.7071) and takes (1,0,0) to (0,1,0). An axis
        // that is not unit length yields a quaternion that is not unit either.
        const PxReal s = std::sin(angle * 0.5f);
        x = unitAxis.x * s;
        y = unitAxis.y * s;
        z = unitAxis.z * s;
        w = std::cos(angle * 0.5f);
    }

    // The product applies q first, then this one, and is not commutative. Rounding error builds up
    // over long chains, so normalise now and then.
    PxQuat operator*(const PxQuat& q) const
    {
        return PxQuat(w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x,
                      w * q.z + q.w * z + x * q.y - q.x * y, w * q.w - x * q.x - y * q.y - z * q.z);
    }
    // Equals the inverse only for a unit quaternion.
    PxQuat getConjugate() const { return PxQuat(-x, -y, -z, w); }
    PxReal magnitudeSquared() const { return x * x + y * y + z * z + w * w; }
    PxReal magnitude() const { return std::sqrt(magnitudeSquared()); }
    PxQuat getNormalized() const
    {
        const PxReal m = magnitude();
        // A zero quaternion holds no rotation and becomes the identity.
        return m > 0.0f ? PxQuat(x / m, y / m, z / m, w / m) : PxQuat();
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Exact test: (0, 0, 0, -1) is the same rotation but returns false.
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }

    PxVec3 rotate(const PxVec3& v) const
    {
        // Expands q * v * conjugate(q) without building quaternions. The common factor 2 is folded
        // into v up front, which is why w2 subtracts 0.5 and not 1. That shortcut holds only at
        // unit length.
        const PxReal vx = 2.0f * v.x, vy = 2.0f * v.y, vz = 2.0f * v.z;
        const PxReal w2 = w * w - 0.5f;
        const PxReal dot2 = x * vx + y * vy + z * vz;
        return PxVec3(vx * w2 + (y * vz - z * vy) * w + x * dot2, vy * w2 + (z * vx - x * vz) * w + y * dot2,
                      vz * w2 + (x * vy - y * vx) * w + z * dot2);
    }
    PxVec3 rotateInv(const PxVec3& v) const
    {
        const PxReal vx = 2.0f * v.x, vy = 2.0f * v.y, vz = 2.0f * v.z;
        const PxReal w2 = w * w - 0.5f;
        const PxReal dot2 = x * vx + y * vy + z * vz;
        // Same terms as rotate() with the cross product subtracted, which equals rotating by the
        // conjugate.
        return PxVec3(vx * w2 - (y * vz - z * vy) * w + x * dot2, vy * w2 - (z * vx - x * vz) * w + y * dot2,
                      vz * w2 - (x * vy - y * vx) * w + z * dot2);
    }
    PxVec3 getBasisVector0() const { return rotate(PxVec3(1.0f, 0.0f, 0.0f)); }
};

// A rigid pose: rotation q, then translation p.
struct PxTransform
{
    // Stored rotation first, although the constructor takes the position first. Both members
    // default to the identity pose.
    PxQuat q;
    PxVec3 p;

    PxTransform() {}
    explicit PxTransform(const PxVec3& position) : p(position) {}
    explicit PxTransform(const PxQuat& rotation) : q(rotation) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}

    PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
    // Undoes transform() in reverse order: the translation comes off before the rotation is
    // undone.
    PxVec3 transformInv(const PxVec3& v) const { return q.rotateInv(v - p); }
    PxVec3 rotate(const PxVec3& v) const { return q.rotate(v); }
    PxVec3 rotateInv(const PxVec3& v) const { return q.rotateInv(v); }
    // this * other: other first, then this.
    PxTransform transform(const PxTransform& other) const { return PxTransform(q.rotate(other.p) + p, q * other.q); }
    PxTransform operator*(const PxTransform& other) const { return transform(other); }
    // The translation has to be turned into the rotated frame as well; negating p alone would be
    // right only for an identity rotation.
    PxTransform getInverse() const { return PxTransform(q.rotateInv(-p), q.getConjugate()); }
    // this^-1 * other.
    PxTransform transformInv(const PxTransform& other) const
    {
        return PxTransform(q.rotateInv(other.p - p), q.getConjugate() * other.q);
    }
    bool isFinite() const { return q.isFinite() && p.isFinite(); }
    // Finite with a unit rotation.
    bool isValid() const { return isFinite() && std::fabs(q.magnitudeSquared() - 1.0f) < 1e-3f; }
};

struct PxBounds3
{
    PxVec3 minimum;
    PxVec3 maximum;

    // Inverted on purpose, so that the first included point replaces both corners.
    PxBounds3() : minimum(PX_MAX_F32), maximum(-PX_MAX_F32) {}
    PxBounds3(const PxVec3& mn, const PxVec3& mx) : minimum(mn), maximum(mx) {}
    static PxBounds3 centerExtents(const PxVec3& c, const PxVec3& e) { return PxBounds3(c - e, c + e); }
    static PxBounds3 empty() { return PxBounds3(); }

    // Testing x is enough because include() widens all axes together from the inverted start.
    bool isEmpty() const { return minimum.x > maximum.x; }
    PxVec3 getCenter() const { return (minimum + maximum) * 0.5f; }
    // Half sizes, as centerExtents() expects. An empty box gives negative values, so test
    // isEmpty() first.
    PxVec3 getExtents() const { return (maximum - minimum) * 0.5f; }
    void include(const PxVec3& v)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (v[i] < minimum[i])
                minimum[i] = v[i];
            // Not an else branch: the first point put into an empty box must set both the minimum
            // and the maximum.
            if (v[i] > maximum[i])
                maximum[i] = v[i];
        }
    }
    void include(const PxBounds3& b)
    {
        // Without this check the inverted corners of an empty box would be taken as points and
        // stretch this one across the whole float range.
        if (!b.isEmpty())
        {
            include(b.minimum);
            include(b.maximum);
        }
    }
    // Touching boxes intersect.
    bool intersects(const PxBounds3& b) const
    {
        return !(b.minimum.x > maximum.x || minimum.x > b.maximum.x || b.minimum.y > maximum.y ||
                 minimum.y > b.maximum.y || b.minimum.z > maximum.z || minimum.z > b.maximum.z);
    }
};

struct PxErrorCode
{
    // Each code is a single bit, so codes combine into a mask: 4 | 8 = 12 selects both invalid
    // kinds. eMASK_ALL has every bit set.
    enum Enum
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1
    };
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

// Every block the kit allocates for its own objects comes from here, 16-byte aligned.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class PxFoundation
{
public:
    virtual void release() = 0;
    virtual PxErrorCallback& getErrorCallback() = 0;
    virtual PxAllocatorCallback& getAllocatorCallback() = 0;
    // Which error codes reach the callback (a mask of PxErrorCode values).
    virtual void setErrorLevel(PxErrorCode::Enum mask = PxErrorCode::eMASK_ALL) = 0;
    virtual PxErrorCode::Enum getErrorLevel() const = 0;

protected:
    // Protected, so code outside cannot delete the foundation through this interface and ends it
    // with release().
    virtual ~PxFoundation() {}
};

// One foundation per process: null (after reporting through `error`) for a
// wrong version or when one exists already.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& error);
// The foundation, or null before PxCreateFoundation and after its release.
PxFoundation* PxGetFoundationPtr();
}
