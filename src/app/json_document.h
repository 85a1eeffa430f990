// What every --json document begins with: the shape's version, the program's, the
// command, and the timer as the service holds it.
#pragma once

#include <cstdint>
#include <string>

#include "app/json_writer.h"

// Opens the document's object and writes "schema", "version", "command" and "timer".
void BeginJsonDocument(JsonWriter& json, const wchar_t* command);
// Closes it with the command's exit code.
std::string EndJsonDocument(JsonWriter& json, int exitCode);
// A period as {"units": 100-ns units, "ms": milliseconds}; null when there is none.
void WritePeriod(JsonWriter& json, const char* key, std::uint32_t units);
