/*
 * Provides a test fixture that creates any number of named meshes on request and destroys them all
 * when the test ends.
 */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"

// Meshes made by a test and destroyed after it.
class MeshObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh);
    }
    // The fixture keeps ownership, so a test must not destroy the returned mesh itself.
    Mesh& MakeMesh(const char* name)
    {
        Mesh* mesh = Mesh::Create();
        mesh->SetName(name);
        m_Meshes.push_back(mesh);
        return *mesh;
    }

private:
    std::vector<Mesh*> m_Meshes;
};
