/*
 * Replaces each character that BreaksOneLine flags with a space, keeping the text's length, so
 * outside text stays on one visible line.
 */
#include "support/one_line.h"

namespace support {

bool BreaksOneLine(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::wstring OneLine(std::wstring_view text) {
  std::wstring line(text);
  for (wchar_t& c : line) {
    if (BreaksOneLine(c)) c = L' ';
  }
  return line;
}

}  // namespace support
