using System;
using OrvixEngineInternal;

namespace OrvixEngine
{
    // Four float channels, laid out as the native ColorRGBA; never clamped.
    public struct Color
    {
        const float kGrayRed = 0.299f;
        const float kGrayGreen = 0.587f;
        const float kGrayBlue = 0.114f;
        const string kIndexMessage = "Invalid index!";
        const string kTextFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
        // Also the text form of Color32.
        internal const string kFormattedTextFormat = "RGBA({0}, {1}, {2}, {3})";

        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            a = 1f;
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(kTextFormat, r, g, b, a);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(kFormattedTextFormat, r.ToString(format), g.ToString(format),
                                                   b.ToString(format), a.ToString(format));
        }

        public override int GetHashCode()
        {
            return ((Vector4)this).GetHashCode();
        }

        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }

        public static Color Lerp(Color a, Color b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
        }

        public Color ScaleRgb(float multiplier)
        {
            return new Color(r * multiplier, g * multiplier, b * multiplier, a);
        }

        public Color ScaleAlpha(float multiplier)
        {
            return new Color(r, g, b, a * multiplier);
        }

        public Color ScaleRgb(Color color)
        {
            return new Color(r * color.r, g * color.g, b * color.b, a);
        }

        public static Color red { get { return new Color(1f, 0f, 0f, 1f); } }
        public static Color green { get { return new Color(0f, 1f, 0f, 1f); } }
        public static Color blue { get { return new Color(0f, 0f, 1f, 1f); } }
        public static Color white { get { return new Color(1f, 1f, 1f, 1f); } }
        public static Color black { get { return new Color(0f, 0f, 0f, 1f); } }
        public static Color yellow { get { return new Color(1f, 0.921568632f, 0.0156862754f, 1f); } }
        public static Color cyan { get { return new Color(0f, 1f, 1f, 1f); } }
        public static Color magenta { get { return new Color(1f, 0f, 1f, 1f); } }
        public static Color gray { get { return new Color(0.5f, 0.5f, 0.5f, 1f); } }
        public static Color grey { get { return new Color(0.5f, 0.5f, 0.5f, 1f); } }
        public static Color clear { get { return new Color(0f, 0f, 0f, 0f); } }

        public float grayscale
        {
            get { return kGrayRed * r + kGrayGreen * g + kGrayBlue * b; }
        }

        public Color linear
        {
            get { return new Color(Mathf.GammaToLinearSpace(r), Mathf.GammaToLinearSpace(g), Mathf.GammaToLinearSpace(b), a); }
        }

        public Color gamma
        {
            get { return new Color(Mathf.LinearToGammaSpace(r), Mathf.LinearToGammaSpace(g), Mathf.LinearToGammaSpace(b), a); }
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return r;
                    case 1: return g;
                    case 2: return b;
                    case 3: return a;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: r = value; break;
                    case 1: g = value; break;
                    case 2: b = value; break;
                    case 3: a = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Color operator +(Color a, Color b)
        {
            return new Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
        }

        public static Color operator -(Color a, Color b)
        {
            return new Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
        }

        public static Color operator *(Color a, Color b)
        {
            return new Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
        }

        public static Color operator *(Color a, float b)
        {
            return new Color(a.r * b, a.g * b, a.b * b, a.a * b);
        }

        public static Color operator *(float b, Color a)
        {
            return new Color(a.r * b, a.g * b, a.b * b, a.a * b);
        }

        public static Color operator /(Color a, float b)
        {
            return new Color(a.r / b, a.g / b, a.b / b, a.a / b);
        }

        public static bool operator ==(Color lhs, Color rhs)
        {
            return (Vector4)lhs == (Vector4)rhs;
        }

        public static bool operator !=(Color lhs, Color rhs)
        {
            return (Vector4)lhs != (Vector4)rhs;
        }

        public static implicit operator Vector4(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }

        public static implicit operator Color(Vector4 v)
        {
            return new Color(v.x, v.y, v.z, v.w);
        }
    }

    // Four byte channels in one 32-bit word, red in the lowest byte.
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(Color.kFormattedTextFormat, r, g, b, a);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(Color.kFormattedTextFormat, r.ToString(format), g.ToString(format),
                                                   b.ToString(format), a.ToString(format));
        }

        // Truncates towards zero, so only exactly 1 gives 255; NaN gives 0.
        static byte ChannelByte(float channel)
        {
            float c = Mathf.Clamp01(channel);
            if (float.IsNaN(c))
                return 0;
            return (byte)(uint)(c * 255f);
        }

        static byte LerpChannel(byte a, byte b, float t)
        {
            return (byte)(uint)((float)a + (float)(b - a) * t);
        }

        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32(LerpChannel(a.r, b.r, t), LerpChannel(a.g, b.g, t), LerpChannel(a.b, b.b, t), LerpChannel(a.a, b.a, t));
        }

        public static implicit operator Color32(Color c)
        {
            return new Color32(ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }
    }
}
