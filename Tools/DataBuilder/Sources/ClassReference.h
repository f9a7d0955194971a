#pragma once
#include <string>

// The reference of every class the data builder makes: for each registered
// class that is not abstract, the fields a source's "fields" may name, with
// their stored types, read from the class's own type tree in the same mode
// ApplySourceFields uses, so the list cannot drift from what the builder
// accepts. Markdown. Call after InitializeDataBuilderEngine.
std::string WriteClassReference();
