#pragma once
// Fonts made for one test and destroyed with it.
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/Common/ClassesReady.h"

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectWithChecks(*it);
    }
    TextRenderingPrivate::Font* MakeFont()
    {
        TextRenderingPrivate::Font* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
        Object::AssignNewInstanceID(font);
        font->Reset();
        m_Objects.push_back(font);
        return font;
    }
    void Keep(Object* object) { m_Objects.push_back(object); }

private:
    std::vector<Object*> m_Objects;
};
