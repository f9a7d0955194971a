#pragma once
#include "Runtime/Core/Math/Matrix4x4.h"

// A fixed-depth stack of matrices: 16 slots, starting at depth 1 with the
// identity. The top is the slot at depth - 1.
class MatrixStack
{
public:
    enum { kMaxDepth = 16 };

    MatrixStack();
    void Reset();
    // Stores the matrix in the top slot and goes one deeper; at depth above
    // 15 reports "Matrix stack full depth reached" and stores nothing.
    void Push(const Matrix4x4f& matrix);
    // Goes one up; at depth 1 reports "Matrix stack empty" and changes nothing.
    void Pop();
    const Matrix4x4f& Top() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth;
};

// The script class GL's PushMatrix and PopMatrix over three process-wide
// stacks (view, world, projection) and the current device.
void GLPushMatrix();
void GLPopMatrix();
// Empties the three stacks (tests, shutdown).
void ResetGLMatrixStacks();
