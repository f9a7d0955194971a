/*
 * Saves and restores the current device's view, world and projection matrices on three file-level
 * stacks. A push copies them from the device, which keeps its values; a pop steps back and writes
 * the saved ones to the device. The stacks move together, so their depths stay equal.
 */
#include "Runtime/GfxDevice/Immediate/MatrixStack.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"

MatrixStack::MatrixStack()
{
    Reset();
}

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    // 16 slots, so 15 nested pushes on top of the first slot.
    if (m_Depth > kMaxDepth - 1)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // Slot depth - 1 is filled and the new top left unwritten: from depth 1, pushing A writes slot
    // 0 and gives depth 2, and Pop makes A the top again.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

namespace
{
MatrixStack s_ViewStack;
MatrixStack s_WorldStack;
MatrixStack s_ProjectionStack;
}

void GLPushMatrix()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f matrix;
    device.GetViewMatrix(matrix);
    s_ViewStack.Push(matrix);
    device.GetWorldMatrix(matrix);
    s_WorldStack.Push(matrix);
    device.GetProjectionMatrix(matrix);
    s_ProjectionStack.Push(matrix);
}

void GLPopMatrix()
{
    s_ViewStack.Pop();
    s_WorldStack.Pop();
    s_ProjectionStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(s_ViewStack.Top());
    device.SetWorldMatrix(s_WorldStack.Top());
    device.SetProjectionMatrix(s_ProjectionStack.Top());
}

void ResetGLMatrixStacks()
{
    s_ViewStack.Reset();
    s_WorldStack.Reset();
    s_ProjectionStack.Reset();
}
