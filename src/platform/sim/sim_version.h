// The sim's version resources: the text "VS_FIXEDFILEINFO a.b.c.d" in a file's own bytes,
// as SimFiles::VersionedBytes writes it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/files.h"

namespace platform::sim {

// The version `bytes` carry; none when they carry no well-formed one.
std::optional<FileVersion> VersionIn(std::string_view bytes);

}  // namespace platform::sim
