using System;

namespace OrvixEngine
{
    // Attributes that carry values for tools (inspectors, menus); nothing reads
    // them at run time and none does more than store what it is given.

    // Base of the attributes that change how a tool draws a field; order sorts
    // several on one field.
    public abstract class ToolFieldAttribute : Attribute
    {
        public int order { get; set; }
    }

    // A context-menu entry of a field: its name and the method it calls.
    public class ToolMenuEntryAttribute : ToolFieldAttribute
    {
        public readonly string name;
        public readonly string function;

        public ToolMenuEntryAttribute(string name, string function)
        {
            this.name = name;
            this.function = function;
        }
    }

    public class ToolHintAttribute : ToolFieldAttribute
    {
        public readonly string hint;

        public ToolHintAttribute(string hint)
        {
            this.hint = hint;
        }
    }

    public class ToolHeadingAttribute : ToolFieldAttribute
    {
        public readonly string heading;

        public ToolHeadingAttribute(string heading)
        {
            this.heading = heading;
        }
    }

    public class ToolGapAttribute : ToolFieldAttribute
    {
        public readonly float height;

        public ToolGapAttribute(float height)
        {
            this.height = height;
        }
    }

    public class ToolRangeAttribute : ToolFieldAttribute
    {
        public readonly float min;
        public readonly float max;

        public ToolRangeAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }

    public class ToolLinesAttribute : ToolFieldAttribute
    {
        public readonly int lines;

        public ToolLinesAttribute()
        {
            lines = 3;
        }

        public ToolLinesAttribute(int lines)
        {
            this.lines = lines;
        }
    }

    public class ToolTextBoxAttribute : ToolFieldAttribute
    {
        public readonly int minLines;
        public readonly int maxLines;

        public ToolTextBoxAttribute()
        {
            minLines = 3;
            maxLines = 3;
        }

        public ToolTextBoxAttribute(int minLines, int maxLines)
        {
            this.minLines = minLines;
            this.maxLines = maxLines;
        }
    }

    // Marks the object a tool selects when a child is picked.
    public sealed class ToolSelectionRootAttribute : Attribute
    {
    }

    // Marks a script that tools also run while editing.
    public sealed class ToolEditModeAttribute : Attribute
    {
    }

    // Marks an image effect that tools run before transparent geometry.
    public sealed class ToolOpaqueEffectAttribute : Attribute
    {
    }

    // The address of a class's help page.
    public sealed class ToolHelpAddressAttribute : Attribute
    {
        readonly string m_Address;

        public ToolHelpAddressAttribute(string address)
        {
            m_Address = address;
        }

        public string address
        {
            get { return m_Address; }
        }
    }

    // Placeholders that tools fill in.
    public sealed class ToolPlaceholder
    {
        public ToolPlaceholder()
        {
        }
    }

    public sealed class ToolScratch
    {
        public ToolScratch()
        {
        }
    }
}
