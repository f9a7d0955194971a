// The compressed fixtures of this suite use the stream suite's LZMA encoder
// helper, compiled here as well (each suite is its own executable).
#include "Tests/Containers/Streams/LzmaTestEncoder.cpp"
