using System.Text;
using OrvixEngine;

// One log line put together in a reused buffer (Begin, the parts, then the
// buffer itself to Debug.Log): whole numbers go in as digits, not as a
// string each, a line of many parts needs no parts array as a long
// concatenation does, and the log takes the buffer's text without a string
// of it. A part that puts a line of its own together here is worked out
// before Begin, as it would reuse the buffer. Main thread only.
public static class LogLine
{
    static readonly StringBuilder s_Text = new StringBuilder(256);
    static readonly char[] s_Digits = new char[11];

    public static StringBuilder Begin()
    {
        s_Text.Length = 0;
        return s_Text;
    }

    // As value.ToString() writes it under the invariant culture.
    public static StringBuilder AppendInt(this StringBuilder text, int value)
    {
        long rest = value;
        if (rest < 0)
        {
            text.Append('-');
            rest = -rest;
        }
        int count = 0;
        do
        {
            s_Digits[count++] = (char)('0' + (int)(rest % 10));
            rest /= 10;
        } while (rest != 0);
        while (count > 0)
            text.Append(s_Digits[--count]);
        return text;
    }

    // As value.ToString("0.##") writes it under the invariant culture, without
    // the string: the float's seven significant digits (as the decimal
    // conversion keeps them) rounded half away from zero to two places, no
    // sign on what rounds to 0. The same text for every float strictly
    // between -10,000 and 10,000; others take the formatter's own way.
    public static StringBuilder AppendTwoDecimals(this StringBuilder text, float value)
    {
        if (!(value > -10000f && value < 10000f))
            return text.Append(value.ToString("0.##"));
        int cents = AppendSignOfRounded(text, value, 2);
        text.AppendInt(cents / 100);
        int fraction = cents % 100;
        if (fraction == 0)
            return text;
        text.Append('.').Append((char)('0' + fraction / 10));
        if (fraction % 10 != 0)
            text.Append((char)('0' + fraction % 10));
        return text;
    }

    // As value.ToString("F1") writes it under the invariant culture, by the
    // rounding of AppendTwoDecimals to one place, which always shows.
    public static StringBuilder AppendOneDecimal(this StringBuilder text, float value)
    {
        if (!(value > -10000f && value < 10000f))
            return text.Append(value.ToString("F1"));
        int tenths = AppendSignOfRounded(text, value, 1);
        return text.AppendInt(tenths / 10).Append('.').Append((char)('0' + tenths % 10));
    }

    // As a Vector3's ToString writes it: "(x, y, z)" with one decimal each.
    public static StringBuilder AppendVector(this StringBuilder text, Vector3 value)
    {
        return text.Append('(').AppendOneDecimal(value.x).Append(", ").AppendOneDecimal(value.y).Append(", ")
            .AppendOneDecimal(value.z).Append(')');
    }

    // value (strictly between -10,000 and 10,000) rounded to `places`
    // decimals, half away from zero, as a whole number of those units
    // without its sign; a minus goes into text first unless it rounds to 0.
    static int AppendSignOfRounded(StringBuilder text, float value, int places)
    {
        decimal scale = places == 1 ? 10m : 100m;
        int units = (int)(System.Math.Round((decimal)value, places, System.MidpointRounding.AwayFromZero) * scale);
        if (units >= 0)
            return units;
        text.Append('-');
        return -units;
    }

    // As value.ToString() writes it under the invariant culture: a whole
    // number from 0 to a million as its digits, without the string; others
    // (-0 among them) take the formatter's own way.
    public static StringBuilder AppendFloat(this StringBuilder text, float value)
    {
        bool whole = value > 0f ? value <= 1000000f && value == (int)value : value == 0f && 1f / value > 0f;
        if (whole)
            return text.AppendInt((int)value);
        return text.Append(value.ToString());
    }
}
