#pragma once

class Behaviour;
struct BehaviourListNode;
struct BehaviourBuckets;

// The members of one update phase, ordered by an integer execution order
// (ascending), and within one order by the order in which they joined.
//
// Each order has a bucket with two lists: the active list, run by every
// update, and the pending list, which collects members added since the last
// run. An update first moves the pending members to the end of the active
// lists, then walks the buckets. Members may leave or join at any time, also
// from inside a member's own call: the walk moves the not-yet-visited part of
// a bucket into a list of its own and puts each member back before calling
// it, so a removal only ever unlinks a node and nothing is copied. Main
// thread only.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Unlinks every remaining member and frees the buckets.
    virtual ~BaseBehaviourManager();

    virtual void Update() = 0;

    // Links the node at the end of the pending list of the order's bucket (a
    // linked node leaves its list first). Allocates only for a new order.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node from whichever list holds it; an unlinked node is left alone.
    static void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending member, in order, to the end of its active list.
    void IntegrateLists();

    // Members of every list, pending ones included.
    int GetMemberCount() const;

protected:
    typedef void (Behaviour::*PhaseFunction)();
    void CommonUpdate(PhaseFunction phase);

private:
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    BehaviourBuckets* m_Buckets; // never null
};

// Update.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// FixedUpdate.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// LateUpdate.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// A second Update list run late in the frame; no class joins it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The single instance of each; created with the Behaviour class.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
// Null before the Behaviour class initialised and after its cleanup.
BehaviourManager* GetBehaviourManagerPtr();
FixedBehaviourManager* GetFixedBehaviourManagerPtr();
LateBehaviourManager* GetLateBehaviourManagerPtr();
UpdateManager* GetUpdateManagerPtr();

// Creates the four managers (when missing) / deletes each existing one.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
