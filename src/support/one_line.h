// The one-line rule for text that came from outside (the registry, a driver, a folder the
// user chose): a line or paragraph break, a control character or a character that changes
// the direction or visibility of what follows could start a line of its own or reorder
// what a reader sees, so each becomes a space.
#pragma once

#include <string>
#include <string_view>

namespace support {

// C0 and C1 controls (CR, LF and NEL among them), the zero-width and direction marks,
// the line and paragraph separators, the embeddings, overrides and isolates.
bool BreaksOneLine(wchar_t c);
std::wstring OneLine(std::wstring_view text);

}  // namespace support
