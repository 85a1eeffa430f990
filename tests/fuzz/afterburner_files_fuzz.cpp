// Afterburner's configuration and profile files are another program's, often hand-edited:
// lines split back into the same bytes, and each edit, made twice, changes nothing the
// second time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "afterburner/cfg_text.h"
#include "afterburner/ini_lines.h"
#include "afterburner/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<IniLine> lines = SplitIniLines(text);
  std::string joined;
  for (const IniLine& line : lines) {
    joined.append(line.body);
    joined.append(line.ending);
  }
  if (joined != text) __builtin_trap();
  for (const IniSection& section : SplitIniSections(lines)) {
    if (section.header >= section.end || section.end > lines.size()) __builtin_trap();
  }
  const std::string once = SetCfgValue(text, "StartMinimized", "1");
  if (SetCfgValue(once, "StartMinimized", "1") != once) __builtin_trap();
  const std::string profile = CopyStartupToProfile1(std::string(text));
  if (CopyStartupToProfile1(profile) != profile) __builtin_trap();
  // The look-ups the program makes, by name: one per section would make each input cost
  // its sections times its lines.
  (void)IniValue(lines, "Startup", "VFCurve");
  (void)IniValue(lines, "Profile1", "CoreClkBoost");
  return 0;
}
