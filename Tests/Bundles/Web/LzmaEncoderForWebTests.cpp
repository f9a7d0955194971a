// The stream suites' LZMA-alone encoder, built into this suite as well: the
// compressed ("OrvixWeb") downloads here are made with it.
#include "Tests/Containers/Streams/LzmaTestEncoder.cpp"
