using System;
using System.Runtime.Serialization;

namespace OrvixEngine
{
    // The engine's own exception: raised by native bodies (by name) and by
    // managed engine classes for misuse of an engine rule.
    [Serializable]
    public class OrvixException : SystemException
    {
        const int kResult = unchecked((int)0x80004003);
        const string kDefaultMessage = "An Orvix engine error occurred.";

        public OrvixException() : base(kDefaultMessage)
        {
            HResult = kResult;
        }

        public OrvixException(string message) : base(message)
        {
            HResult = kResult;
        }

        public OrvixException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = kResult;
        }

        protected OrvixException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
