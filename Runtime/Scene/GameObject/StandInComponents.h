#pragma once
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/Component.h"

// Scene-level stand-ins of the component classes that are not built yet.
//
// The core's stand-ins (StandInClasses.h) cannot be components: the core
// does not know the scene. So the scene library re-registers every concrete
// class of the class list that derives from Component and is still a core
// stand-in with one of the two classes below, which carry the class ID they
// stand for and nothing else: a Behaviour for classes derived from Behaviour
// (they can be enabled and disabled, and join no update list), a plain
// Component for the others. Game objects can then carry them, so the rules
// about which components go together (required, conflicting, allowed once)
// work on the real class IDs before the subsystems owning those classes
// exist.
//
// RegisterStandInComponentClasses (the scene module's registration) only
// replaces classes that have no registration of their own at that moment; a
// subsystem registered later that builds one of these classes installs its
// registration with OverrideRegisterClassFunction, which replaces the stand-in.

class StandInComponent : public Orvix::Component
{
public:
    StandInComponent(MemLabelIdentifier label, int classID) : Orvix::Component(label), m_ClassID(classID) {}
    int GetClassIDVirtual() const override { return m_ClassID; }
    int GetBuiltClassID() const override { return Orvix::Component::kClassID; }

private:
    int m_ClassID;
};

class StandInBehaviour : public Behaviour
{
public:
    StandInBehaviour(MemLabelIdentifier label, int classID) : Behaviour(label), m_ClassID(classID) {}
    int GetClassIDVirtual() const override { return m_ClassID; }
    int GetBuiltClassID() const override { return Behaviour::kClassID; }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    int m_ClassID;
};

// Whether objects of the class are scene-level stand-ins.
bool IsStandInComponentClass(int classID);

// Installs the stand-in registration of every component class not built yet.
void RegisterStandInComponentClasses();
// Takes back the registrations RegisterStandInComponentClasses installed and
// a subsystem has not replaced since.
void RemoveStandInComponentClasses();
