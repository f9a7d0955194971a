#pragma once

// Tag names and values of Tags blocks as small integers, given in order of
// first use; names and values share one ID space and compare ignoring
// ASCII case. Not locked: shader parsing and the code reading tags run one
// at a time on the main thread.
int GetShaderTagID(const char* text);
// The stored spelling of an ID, or "<unknown tag>".
const char* GetShaderTagName(int id);
void ClearShaderTags();
