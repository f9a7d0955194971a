using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // The arithmetic of the image's meshes and hit test, apart from the
    // component so it runs on plain rects, borders and texture coordinates.
    // Every quad is appended bottom-left, top-left, top-right, bottom-right.
    // The scratch arrays are shared: main thread only, not reentrant.
    internal static class ImageGeometry
    {
        // No axis of a tiled centre holds more tiles than this; the loops
        // also stop after a few more steps, so a step lost to rounding (an
        // inner extent only a few float steps wide) cannot stall them.
        internal const int kTileLimit = 100;
        internal const int kMaxTileSteps = kTileLimit + 2;

        internal static readonly Vector2[] slicedPositions = new Vector2[4];
        internal static readonly Vector2[] slicedTexCoords = new Vector2[4];
        internal static readonly Vector2[] fillPositions = new Vector2[4];
        internal static readonly Vector2[] fillTexCoords = new Vector2[4];

        internal static UIVertex Template(Color32 color)
        {
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = color;
            return vertex;
        }

        internal static void AppendQuad(List<UIVertex> vertices, UIVertex template, Vector2 positionMin,
                                        Vector2 positionMax, Vector2 uvMin, Vector2 uvMax)
        {
            AppendVertex(vertices, template, positionMin.x, positionMin.y, uvMin.x, uvMin.y);
            AppendVertex(vertices, template, positionMin.x, positionMax.y, uvMin.x, uvMax.y);
            AppendVertex(vertices, template, positionMax.x, positionMax.y, uvMax.x, uvMax.y);
            AppendVertex(vertices, template, positionMax.x, positionMin.y, uvMax.x, uvMin.y);
        }

        static void AppendVertex(List<UIVertex> vertices, UIVertex template, float x, float y, float u, float v)
        {
            template.position = new Vector3(x, y, 0f);
            template.uv0 = new Vector2(u, v);
            vertices.Add(template);
        }

        static void AppendCorners(List<UIVertex> vertices, UIVertex template, Vector2[] positions, Vector2[] uvs)
        {
            for (int i = 0; i < 4; ++i)
                AppendVertex(vertices, template, positions[i].x, positions[i].y, uvs[i].x, uvs[i].y);
        }

        // Scales the two borders of an axis down together where they do not fit the rect.
        internal static Vector4 FitBordersToRect(Vector4 border, Rect rect)
        {
            float total = border.x + border.z;
            if (rect.width < total && total != 0f)
            {
                float scale = rect.width / total;
                border.x *= scale;
                border.z *= scale;
            }
            total = border.y + border.w;
            if (rect.height < total && total != 0f)
            {
                float scale = rect.height / total;
                border.y *= scale;
                border.w *= scale;
            }
            return border;
        }

        // The drawn part of a sprite of `size` pixels with `padding` inside the rect `r`.
        internal static Vector4 DrawingBounds(Vector2 size, Vector4 padding, Rect r, Vector2 pivot, bool keepAspect)
        {
            float w = Mathf.RoundToInt(size.x);
            float h = Mathf.RoundToInt(size.y);
            // A sprite under half a pixel has no fractions to cut: draw the whole rect.
            Vector4 v = new Vector4(0f, 0f, 1f, 1f);
            if (w != 0f && h != 0f)
                v = new Vector4(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);

            if (keepAspect && size.x * size.x + size.y * size.y > 0f)
            {
                float spriteRatio = size.x / size.y;
                float rectRatio = r.width / r.height;
                if (spriteRatio > rectRatio)
                {
                    float newHeight = r.width * (1f / spriteRatio);
                    r.y += (r.height - newHeight) * pivot.y;
                    r.height = newHeight;
                }
                else
                {
                    float newWidth = r.height * spriteRatio;
                    r.x += (r.width - newWidth) * pivot.x;
                    r.width = newWidth;
                }
            }
            return new Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
        }

        internal static void BuildStretched(List<UIVertex> vertices, UIVertex template, Vector4 bounds, Vector4 uv)
        {
            AppendQuad(vertices, template, new Vector2(bounds.x, bounds.y), new Vector2(bounds.z, bounds.w),
                       new Vector2(uv.x, uv.y), new Vector2(uv.z, uv.w));
        }

        // Nine cells: `border` and `padding` already in rect units (divided by pixels per unit).
        internal static void BuildSliced(List<UIVertex> vertices, UIVertex template, Rect rect, Vector4 border,
                                         Vector4 padding, Vector4 outer, Vector4 inner, bool drawCenter)
        {
            border = FitBordersToRect(border, rect);
            Vector2 origin = new Vector2(rect.x, rect.y);
            slicedPositions[0] = new Vector2(padding.x, padding.y) + origin;
            slicedPositions[1] = new Vector2(border.x, border.y) + origin;
            slicedPositions[2] = new Vector2(rect.width - border.z, rect.height - border.w) + origin;
            slicedPositions[3] = new Vector2(rect.width - padding.z, rect.height - padding.w) + origin;

            slicedTexCoords[0] = new Vector2(outer.x, outer.y);
            slicedTexCoords[1] = new Vector2(inner.x, inner.y);
            slicedTexCoords[2] = new Vector2(inner.z, inner.w);
            slicedTexCoords[3] = new Vector2(outer.z, outer.w);

            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                {
                    if (!drawCenter && i == 1 && j == 1)
                        continue;
                    AppendQuad(vertices, template,
                               new Vector2(slicedPositions[i].x, slicedPositions[j].y),
                               new Vector2(slicedPositions[i + 1].x, slicedPositions[j + 1].y),
                               new Vector2(slicedTexCoords[i].x, slicedTexCoords[j].y),
                               new Vector2(slicedTexCoords[i + 1].x, slicedTexCoords[j + 1].y));
                }
            }
        }

        // A tiled centre and border cells: `border` in sprite pixels, `spriteSize` the sprite's rect size.
        internal static void BuildTiled(List<UIVertex> vertices, UIVertex template, Rect rect, Vector4 border,
                                        Vector2 spriteSize, float pixelsPerUnit, Vector4 outer, Vector4 inner,
                                        bool drawCenter, bool hasBorder)
        {
            float tileWidth = (spriteSize.x - border.x - border.z) / pixelsPerUnit;
            float tileHeight = (spriteSize.y - border.y - border.w) / pixelsPerUnit;
            Vector4 fitted = FitBordersToRect(border / pixelsPerUnit, rect);
            float xMin = fitted.x;
            float xMax = rect.width - fitted.z;
            float yMin = fitted.y;
            float yMax = rect.height - fitted.w;
            Vector2 uvMin = new Vector2(inner.x, inner.y);
            Vector2 uvMax = new Vector2(inner.z, inner.w);
            Vector2 origin = new Vector2(rect.x, rect.y);

            if (tileWidth * kTileLimit < xMax - xMin || tileHeight * kTileLimit < yMax - yMin)
            {
                tileWidth = (xMax - xMin) / kTileLimit;
                tileHeight = (yMax - yMin) / kTileLimit;
            }

            if (drawCenter)
            {
                float clipV = uvMax.y;
                float y1 = yMin;
                for (int row = 0; y1 < yMax && row < kMaxTileSteps; ++row, y1 += tileHeight)
                {
                    float y2 = ClipTile(y1, tileHeight, yMax, uvMin.y, uvMax.y, ref clipV);
                    float clipU = uvMax.x;
                    float x1 = xMin;
                    for (int column = 0; x1 < xMax && column < kMaxTileSteps; ++column, x1 += tileWidth)
                    {
                        float x2 = ClipTile(x1, tileWidth, xMax, uvMin.x, uvMax.x, ref clipU);
                        AppendQuad(vertices, template, new Vector2(x1, y1) + origin, new Vector2(x2, y2) + origin,
                                   uvMin, new Vector2(clipU, clipV));
                    }
                }
            }
            if (!hasBorder)
                return;

            {
                float clipV = uvMax.y;
                float y1 = yMin;
                for (int row = 0; y1 < yMax && row < kMaxTileSteps; ++row, y1 += tileHeight)
                {
                    float y2 = ClipTile(y1, tileHeight, yMax, uvMin.y, uvMax.y, ref clipV);
                    AppendQuad(vertices, template, new Vector2(0f, y1) + origin, new Vector2(xMin, y2) + origin,
                               new Vector2(outer.x, inner.y), new Vector2(inner.x, clipV));
                    AppendQuad(vertices, template, new Vector2(xMax, y1) + origin, new Vector2(rect.width, y2) + origin,
                               new Vector2(inner.z, inner.y), new Vector2(outer.z, clipV));
                }
            }
            {
                float clipU = uvMax.x;
                float x1 = xMin;
                for (int column = 0; x1 < xMax && column < kMaxTileSteps; ++column, x1 += tileWidth)
                {
                    float x2 = ClipTile(x1, tileWidth, xMax, uvMin.x, uvMax.x, ref clipU);
                    AppendQuad(vertices, template, new Vector2(x1, 0f) + origin, new Vector2(x2, yMin) + origin,
                               new Vector2(inner.x, outer.y), new Vector2(clipU, inner.y));
                    AppendQuad(vertices, template, new Vector2(x1, yMax) + origin, new Vector2(x2, rect.height) + origin,
                               new Vector2(inner.x, inner.w), new Vector2(clipU, outer.w));
                }
            }

            AppendQuad(vertices, template, origin, new Vector2(xMin, yMin) + origin,
                       new Vector2(outer.x, outer.y), new Vector2(inner.x, inner.y));
            AppendQuad(vertices, template, new Vector2(xMax, 0f) + origin, new Vector2(rect.width, yMin) + origin,
                       new Vector2(inner.z, outer.y), new Vector2(outer.z, inner.y));
            AppendQuad(vertices, template, new Vector2(0f, yMax) + origin, new Vector2(xMin, rect.height) + origin,
                       new Vector2(outer.x, inner.w), new Vector2(inner.x, outer.w));
            AppendQuad(vertices, template, new Vector2(xMax, yMax) + origin, new Vector2(rect.width, rect.height) + origin,
                       new Vector2(inner.z, inner.w), new Vector2(outer.z, outer.w));
        }

        // The far end of the tile starting at `start`; a tile running past `end` is cut
        // there, and `clip` becomes the texture coordinate where the cut tile ends.
        static float ClipTile(float start, float tile, float end, float uvMin, float uvMax, ref float clip)
        {
            float far = start + tile;
            if (far > end)
            {
                clip = uvMin + (uvMax - uvMin) * (end - start) / (far - start);
                far = end;
            }
            return far;
        }

        // A fill start that indexes corners: radial styles use 0 to 3 only, so a
        // value set through the property outside that range is clamped here.
        internal static int CornerFillStart(int fillStart)
        {
            return Mathf.Clamp(fillStart, 0, 3);
        }

        internal static void BuildFilled(List<UIVertex> vertices, UIVertex template, Vector4 v, Vector4 outer,
                                         ImageFillStyle style, int fillStart, float fraction, bool clockwise)
        {
            if (fraction < 0.001f)
                return;
            float tx0 = outer.x;
            float ty0 = outer.y;
            float tx1 = outer.z;
            float ty1 = outer.w;

            if (style == ImageFillStyle.Horizontal)
            {
                float fill = (tx1 - tx0) * fraction;
                if (fillStart == (int)HorizontalFillStart.Right)
                {
                    v.x = v.z - (v.z - v.x) * fraction;
                    tx0 = tx1 - fill;
                }
                else
                {
                    v.z = v.x + (v.z - v.x) * fraction;
                    tx1 = tx0 + fill;
                }
            }
            else if (style == ImageFillStyle.Vertical)
            {
                float fill = (ty1 - ty0) * fraction;
                if (fillStart == (int)VerticalFillStart.Top)
                {
                    v.y = v.w - (v.w - v.y) * fraction;
                    ty0 = ty1 - fill;
                }
                else
                {
                    v.w = v.y + (v.w - v.y) * fraction;
                    ty1 = ty0 + fill;
                }
            }

            Vector2[] p = fillPositions;
            Vector2[] t = fillTexCoords;
            SetSubQuad(p, v.x, v.y, v.z, v.w, 0f, 0f, 1f, 1f);
            SetSubQuad(t, tx0, ty0, tx1, ty1, 0f, 0f, 1f, 1f);

            if (fraction < 1f)
            {
                Vector4 texture = new Vector4(tx0, ty0, tx1, ty1);
                if (style == ImageFillStyle.RadialQuarter)
                {
                    if (CutQuadRadially(p, t, fraction, clockwise, CornerFillStart(fillStart)))
                        AppendCorners(vertices, template, p, t);
                    return;
                }
                if (style == ImageFillStyle.RadialHalf)
                {
                    int start = CornerFillStart(fillStart);
                    for (int side = 0; side < 2; ++side)
                    {
                        int even = start > 1 ? 1 : 0;
                        float fx0, fx1, fy0, fy1;
                        if (start == 0 || start == 2)
                        {
                            fy0 = 0f;
                            fy1 = 1f;
                            fx0 = side == even ? 0f : 0.5f;
                            fx1 = side == even ? 0.5f : 1f;
                        }
                        else
                        {
                            fx0 = 0f;
                            fx1 = 1f;
                            fy0 = side == even ? 0.5f : 0f;
                            fy1 = side == even ? 1f : 0.5f;
                        }
                        float value = clockwise ? fraction * 2f - side : fraction * 2f - (1 - side);
                        AppendSweptPart(vertices, template, v, texture, new Vector4(fx0, fy0, fx1, fy1), value,
                                        clockwise, (side + start + 3) % 4);
                    }
                    return;
                }
                if (style == ImageFillStyle.RadialFull)
                {
                    int start = CornerFillStart(fillStart);
                    for (int quadrant = 0; quadrant < 4; ++quadrant)
                    {
                        float fx0 = quadrant < 2 ? 0f : 0.5f;
                        float fx1 = quadrant < 2 ? 0.5f : 1f;
                        float fy0 = quadrant == 0 || quadrant == 3 ? 0f : 0.5f;
                        float fy1 = quadrant == 0 || quadrant == 3 ? 0.5f : 1f;
                        int k = (quadrant + start) % 4;
                        float value = clockwise ? fraction * 4f - k : fraction * 4f - (3 - k);
                        AppendSweptPart(vertices, template, v, texture, new Vector4(fx0, fy0, fx1, fy1), value,
                                        clockwise, (quadrant + 2) % 4);
                    }
                    return;
                }
            }
            AppendCorners(vertices, template, p, t);
        }

        // One half or quadrant (`part`: its fractions of the quad, x0, y0, x1, y1),
        // swept `value` of the way about `corner`.
        static void AppendSweptPart(List<UIVertex> vertices, UIVertex template, Vector4 v, Vector4 texture, Vector4 part,
                                    float value, bool clockwise, int corner)
        {
            SetSubQuad(fillPositions, v.x, v.y, v.z, v.w, part.x, part.y, part.z, part.w);
            SetSubQuad(fillTexCoords, texture.x, texture.y, texture.z, texture.w, part.x, part.y, part.z, part.w);
            if (CutQuadRadially(fillPositions, fillTexCoords, Mathf.Clamp01(value), clockwise, corner))
                AppendCorners(vertices, template, fillPositions, fillTexCoords);
        }

        // The part of the box (x0, y0)-(x1, y1) between the fractions f*0 and f*1 of each axis.
        static void SetSubQuad(Vector2[] q, float x0, float y0, float x1, float y1, float fx0, float fy0, float fx1,
                               float fy1)
        {
            float left = Mathf.Lerp(x0, x1, fx0);
            float right = Mathf.Lerp(x0, x1, fx1);
            float bottom = Mathf.Lerp(y0, y1, fy0);
            float top = Mathf.Lerp(y0, y1, fy1);
            q[0] = new Vector2(left, bottom);
            q[1] = new Vector2(left, top);
            q[2] = new Vector2(right, top);
            q[3] = new Vector2(right, bottom);
        }

        // Cuts the quad to the part swept about `corner` (0 to 3, in quad order); false: nothing to draw.
        internal static bool CutQuadRadially(Vector2[] positions, Vector2[] uvs, float fraction, bool clockwise,
                                             int corner)
        {
            if (fraction < 0.001f)
                return false;
            bool invert = clockwise;
            if ((corner & 1) == 1)
                invert = !invert;
            if (!invert && fraction > 0.999f)
                return true;
            float angle = Mathf.Clamp01(fraction);
            if (invert)
                angle = 1f - angle;
            angle *= 1.5707964f;
            float c = Mathf.Cos(angle);
            float s = Mathf.Sin(angle);
            ApplyRadialCut(positions, c, s, invert, corner);
            ApplyRadialCut(uvs, c, s, invert, corner);
            return true;
        }

        internal static void ApplyRadialCut(Vector2[] p, float cos, float sin, bool invert, int corner)
        {
            int i0 = corner;
            int i1 = (corner + 1) % 4;
            int i2 = (corner + 2) % 4;
            int i3 = (corner + 3) % 4;
            if ((corner & 1) == 1)
            {
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        p[i2].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (!invert)
                    p[i3].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                else
                    p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
            }
            else
            {
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1f;
                    if (!invert)
                    {
                        p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1f;
                    if (invert)
                    {
                        p[i2].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                {
                    cos = 1f;
                    sin = 1f;
                }
                if (invert)
                    p[i3].y = Mathf.Lerp(p[i0].y, p[i2].y, sin);
                else
                    p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cos);
            }
        }

        // A point relative to the drawing rect's lower-left corner, in pixels of the
        // sprite's rect. `border` is in sprite pixels. Counts one rect unit as one
        // sprite pixel inside the border cells and the tiling period.
        internal static Vector2 MapToSpritePixels(Vector2 local, Rect rect, ImageDrawMode mode, Vector2 spriteSize,
                                                  Vector4 border, float pixelsPerUnit)
        {
            if (mode == ImageDrawMode.Stretch || mode == ImageDrawMode.Filled)
                return new Vector2(ScaleAxis(local.x, spriteSize.x, rect.width),
                                   ScaleAxis(local.y, spriteSize.y, rect.height));
            Vector4 fitted = FitBordersToRect(border / pixelsPerUnit, rect);
            bool sliced = mode == ImageDrawMode.Sliced;
            local.x = MapAxis(local.x, rect.width, spriteSize.x, border.x, border.z, fitted.x, fitted.z, sliced);
            local.y = MapAxis(local.y, rect.height, spriteSize.y, border.y, border.w, fitted.y, fitted.w, sliced);
            return local;
        }

        static float ScaleAxis(float local, float spriteSize, float rectSize)
        {
            // An empty rect maps everything to the sprite's edge.
            if (rectSize == 0f)
                return 0f;
            return local * spriteSize / rectSize;
        }

        static float MapAxis(float local, float rectSize, float spriteSize, float near, float far, float fittedNear,
                             float fittedFar, bool sliced)
        {
            if (local <= fittedNear)
                return local;
            if (rectSize - local <= fittedFar)
                return local - (rectSize - spriteSize);
            if (sliced)
            {
                float t = Mathf.InverseLerp(fittedNear, rectSize - fittedFar, local);
                return Mathf.Lerp(near, spriteSize - far, t);
            }
            float period = spriteSize - near - far;
            if (period <= 0f)
                return near;
            return Mathf.Wrap(local - fittedNear, period) + near;
        }
    }
}
