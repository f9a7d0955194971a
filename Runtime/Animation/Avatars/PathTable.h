#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The table that turns path hashes stored in an avatar or controller blob
// back into their texts (m_TOS). A path hash is zlib's CRC-32 of the text,
// 0 for the empty text; the first text entered under a hash stays.
typedef std::map<uint32_t, EngineString> PathTable;

uint32_t AvatarPathHash(const char* path);
// Enters a path; its hash.
uint32_t AddPathToTable(PathTable& table, const char* path);

// m_TOS: a "map" of ("unsigned int", "string") pairs, written in ascending
// hash order; a reader replaces the table and keeps the first text of a
// hash stored twice.
template<class TransferFunction>
void TransferPathTable(TransferFunction& transfer, PathTable& table);
