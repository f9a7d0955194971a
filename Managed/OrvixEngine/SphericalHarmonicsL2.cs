using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine.Rendering
{
    // Second-order spherical-harmonics lighting: nine coefficients per colour
    // channel, red then green then blue, laid out as the engine's own probe.
    [StructLayout(LayoutKind.Sequential)]
    public struct SphericalHarmonicsL2
    {
        float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
        float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
        float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;

        public void Clear()
        {
            ClearInternal(ref this);
        }

        static void ClearInternal(ref SphericalHarmonicsL2 sh)
        {
            INTERNAL_CALL_ClearInternal(ref sh);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearInternal(ref SphericalHarmonicsL2 sh);

        public void AddAmbientLight(Color color)
        {
            AddAmbientLightInternal(color, ref this);
        }

        static void AddAmbientLightInternal(Color color, ref SphericalHarmonicsL2 sh)
        {
            INTERNAL_CALL_AddAmbientLightInternal(ref color, ref sh);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddAmbientLightInternal(ref Color color, ref SphericalHarmonicsL2 sh);

        public void AddDirectionalLight(Vector3 direction, Color color, float intensity)
        {
            Color scaled = color * (2.0f * intensity);
            AddDirectionalLightInternal(direction, scaled, ref this);
        }

        static void AddDirectionalLightInternal(Vector3 direction, Color color, ref SphericalHarmonicsL2 sh)
        {
            INTERNAL_CALL_AddDirectionalLightInternal(ref direction, ref color, ref sh);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddDirectionalLightInternal(ref Vector3 direction, ref Color color, ref SphericalHarmonicsL2 sh);

        // Only the flat index rgb * 9 + coefficient is checked.
        public float this[int rgb, int coefficient]
        {
            get
            {
                int index = rgb * 9 + coefficient;
                switch (index)
                {
                    case 0: return shr0;
                    case 1: return shr1;
                    case 2: return shr2;
                    case 3: return shr3;
                    case 4: return shr4;
                    case 5: return shr5;
                    case 6: return shr6;
                    case 7: return shr7;
                    case 8: return shr8;
                    case 9: return shg0;
                    case 10: return shg1;
                    case 11: return shg2;
                    case 12: return shg3;
                    case 13: return shg4;
                    case 14: return shg5;
                    case 15: return shg6;
                    case 16: return shg7;
                    case 17: return shg8;
                    case 18: return shb0;
                    case 19: return shb1;
                    case 20: return shb2;
                    case 21: return shb3;
                    case 22: return shb4;
                    case 23: return shb5;
                    case 24: return shb6;
                    case 25: return shb7;
                    case 26: return shb8;
                    default: throw new IndexOutOfRangeException("Invalid index " + rgb + ", " + coefficient + " of SphericalHarmonicsL2");
                }
            }
            set
            {
                int index = rgb * 9 + coefficient;
                switch (index)
                {
                    case 0: shr0 = value; break;
                    case 1: shr1 = value; break;
                    case 2: shr2 = value; break;
                    case 3: shr3 = value; break;
                    case 4: shr4 = value; break;
                    case 5: shr5 = value; break;
                    case 6: shr6 = value; break;
                    case 7: shr7 = value; break;
                    case 8: shr8 = value; break;
                    case 9: shg0 = value; break;
                    case 10: shg1 = value; break;
                    case 11: shg2 = value; break;
                    case 12: shg3 = value; break;
                    case 13: shg4 = value; break;
                    case 14: shg5 = value; break;
                    case 15: shg6 = value; break;
                    case 16: shg7 = value; break;
                    case 17: shg8 = value; break;
                    case 18: shb0 = value; break;
                    case 19: shb1 = value; break;
                    case 20: shb2 = value; break;
                    case 21: shb3 = value; break;
                    case 22: shb4 = value; break;
                    case 23: shb5 = value; break;
                    case 24: shb6 = value; break;
                    case 25: shb7 = value; break;
                    case 26: shb8 = value; break;
                    default: throw new IndexOutOfRangeException("Invalid index " + rgb + ", " + coefficient + " of SphericalHarmonicsL2");
                }
            }
        }

        public static SphericalHarmonicsL2 operator*(SphericalHarmonicsL2 lhs, float rhs)
        {
            SphericalHarmonicsL2 r = new SphericalHarmonicsL2();
            r.shr0 = lhs.shr0 * rhs;
            r.shr1 = lhs.shr1 * rhs;
            r.shr2 = lhs.shr2 * rhs;
            r.shr3 = lhs.shr3 * rhs;
            r.shr4 = lhs.shr4 * rhs;
            r.shr5 = lhs.shr5 * rhs;
            r.shr6 = lhs.shr6 * rhs;
            r.shr7 = lhs.shr7 * rhs;
            r.shr8 = lhs.shr8 * rhs;
            r.shg0 = lhs.shg0 * rhs;
            r.shg1 = lhs.shg1 * rhs;
            r.shg2 = lhs.shg2 * rhs;
            r.shg3 = lhs.shg3 * rhs;
            r.shg4 = lhs.shg4 * rhs;
            r.shg5 = lhs.shg5 * rhs;
            r.shg6 = lhs.shg6 * rhs;
            r.shg7 = lhs.shg7 * rhs;
            r.shg8 = lhs.shg8 * rhs;
            r.shb0 = lhs.shb0 * rhs;
            r.shb1 = lhs.shb1 * rhs;
            r.shb2 = lhs.shb2 * rhs;
            r.shb3 = lhs.shb3 * rhs;
            r.shb4 = lhs.shb4 * rhs;
            r.shb5 = lhs.shb5 * rhs;
            r.shb6 = lhs.shb6 * rhs;
            r.shb7 = lhs.shb7 * rhs;
            r.shb8 = lhs.shb8 * rhs;
            return r;
        }

        public static SphericalHarmonicsL2 operator*(float lhs, SphericalHarmonicsL2 rhs)
        {
            return rhs * lhs;
        }

        public static SphericalHarmonicsL2 operator+(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs)
        {
            SphericalHarmonicsL2 r = new SphericalHarmonicsL2();
            r.shr0 = lhs.shr0 + rhs.shr0;
            r.shr1 = lhs.shr1 + rhs.shr1;
            r.shr2 = lhs.shr2 + rhs.shr2;
            r.shr3 = lhs.shr3 + rhs.shr3;
            r.shr4 = lhs.shr4 + rhs.shr4;
            r.shr5 = lhs.shr5 + rhs.shr5;
            r.shr6 = lhs.shr6 + rhs.shr6;
            r.shr7 = lhs.shr7 + rhs.shr7;
            r.shr8 = lhs.shr8 + rhs.shr8;
            r.shg0 = lhs.shg0 + rhs.shg0;
            r.shg1 = lhs.shg1 + rhs.shg1;
            r.shg2 = lhs.shg2 + rhs.shg2;
            r.shg3 = lhs.shg3 + rhs.shg3;
            r.shg4 = lhs.shg4 + rhs.shg4;
            r.shg5 = lhs.shg5 + rhs.shg5;
            r.shg6 = lhs.shg6 + rhs.shg6;
            r.shg7 = lhs.shg7 + rhs.shg7;
            r.shg8 = lhs.shg8 + rhs.shg8;
            r.shb0 = lhs.shb0 + rhs.shb0;
            r.shb1 = lhs.shb1 + rhs.shb1;
            r.shb2 = lhs.shb2 + rhs.shb2;
            r.shb3 = lhs.shb3 + rhs.shb3;
            r.shb4 = lhs.shb4 + rhs.shb4;
            r.shb5 = lhs.shb5 + rhs.shb5;
            r.shb6 = lhs.shb6 + rhs.shb6;
            r.shb7 = lhs.shb7 + rhs.shb7;
            r.shb8 = lhs.shb8 + rhs.shb8;
            return r;
        }

        public static bool operator==(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs)
        {
            return lhs.shr0 == rhs.shr0 &&
                   lhs.shr1 == rhs.shr1 &&
                   lhs.shr2 == rhs.shr2 &&
                   lhs.shr3 == rhs.shr3 &&
                   lhs.shr4 == rhs.shr4 &&
                   lhs.shr5 == rhs.shr5 &&
                   lhs.shr6 == rhs.shr6 &&
                   lhs.shr7 == rhs.shr7 &&
                   lhs.shr8 == rhs.shr8 &&
                   lhs.shg0 == rhs.shg0 &&
                   lhs.shg1 == rhs.shg1 &&
                   lhs.shg2 == rhs.shg2 &&
                   lhs.shg3 == rhs.shg3 &&
                   lhs.shg4 == rhs.shg4 &&
                   lhs.shg5 == rhs.shg5 &&
                   lhs.shg6 == rhs.shg6 &&
                   lhs.shg7 == rhs.shg7 &&
                   lhs.shg8 == rhs.shg8 &&
                   lhs.shb0 == rhs.shb0 &&
                   lhs.shb1 == rhs.shb1 &&
                   lhs.shb2 == rhs.shb2 &&
                   lhs.shb3 == rhs.shb3 &&
                   lhs.shb4 == rhs.shb4 &&
                   lhs.shb5 == rhs.shb5 &&
                   lhs.shb6 == rhs.shb6 &&
                   lhs.shb7 == rhs.shb7 &&
                   lhs.shb8 == rhs.shb8;
        }

        public static bool operator!=(SphericalHarmonicsL2 lhs, SphericalHarmonicsL2 rhs)
        {
            return !(lhs == rhs);
        }

        public override bool Equals(object other)
        {
            if (!(other is SphericalHarmonicsL2))
                return false;
            return this == (SphericalHarmonicsL2)other;
        }

        static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public override int GetHashCode()
        {
            unchecked
            {
                int hash = 17;
                hash = hash * 23 + Bits(shr0);
                hash = hash * 23 + Bits(shr1);
                hash = hash * 23 + Bits(shr2);
                hash = hash * 23 + Bits(shr3);
                hash = hash * 23 + Bits(shr4);
                hash = hash * 23 + Bits(shr5);
                hash = hash * 23 + Bits(shr6);
                hash = hash * 23 + Bits(shr7);
                hash = hash * 23 + Bits(shr8);
                hash = hash * 23 + Bits(shg0);
                hash = hash * 23 + Bits(shg1);
                hash = hash * 23 + Bits(shg2);
                hash = hash * 23 + Bits(shg3);
                hash = hash * 23 + Bits(shg4);
                hash = hash * 23 + Bits(shg5);
                hash = hash * 23 + Bits(shg6);
                hash = hash * 23 + Bits(shg7);
                hash = hash * 23 + Bits(shg8);
                hash = hash * 23 + Bits(shb0);
                hash = hash * 23 + Bits(shb1);
                hash = hash * 23 + Bits(shb2);
                hash = hash * 23 + Bits(shb3);
                hash = hash * 23 + Bits(shb4);
                hash = hash * 23 + Bits(shb5);
                hash = hash * 23 + Bits(shb6);
                hash = hash * 23 + Bits(shb7);
                hash = hash * 23 + Bits(shb8);
                return hash;
            }
        }
    }
}
