#include "platform/win32/running_image_win32.h"

#include <psapi.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

win32::UniqueHandle OpenMappedFile() {
  std::wstring name(32768, L'\0');
  const DWORD length = ::GetMappedFileNameW(::GetCurrentProcess(), ::GetModuleHandleW(nullptr),
                                            name.data(), static_cast<DWORD>(name.size()));
  if (length == 0) return win32::UniqueHandle();
  name.resize(length);
  // Windows names the device ("\Device\HarddiskVolume3\..."); Wine may give a DOS
  // device path ("\??\C:\...") instead.
  const std::wstring dos_prefix = L"\\??\\";
  const std::wstring openable = name.starts_with(dos_prefix)
                                    ? L"\\\\?\\" + name.substr(dos_prefix.size())
                                    : L"\\\\?\\GLOBALROOT" + name;
  // Others may still rename it (an update moves the installed copy aside while it runs)
  // but never write it; the handle keeps reaching these bytes under any later name.
  return win32::UniqueHandle(::CreateFileW(openable.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
}

// The loader leaves the file header, the sizes, the entry point, the checksum and the
// section table as the file has them (only the image base may be rewritten), so a file
// that differs in any of them is not the file this image was mapped from.
bool HeadersMatchTheImage(HANDLE file) {
  const auto* module = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* mapped = reinterpret_cast<const IMAGE_NT_HEADERS*>(module + dos->e_lfanew);
  const std::size_t sections =
      static_cast<std::size_t>(mapped->FileHeader.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER);
  const std::size_t headers_end = static_cast<std::size_t>(dos->e_lfanew) +
                                  offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                                  mapped->FileHeader.SizeOfOptionalHeader + sections;
  std::vector<unsigned char> bytes(headers_end);
  DWORD read = 0;
  OVERLAPPED at_start{};
  if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, &at_start) ||
      read != bytes.size()) {
    return false;
  }
  if (std::memcmp(bytes.data(), module, sizeof(IMAGE_DOS_HEADER)) != 0) return false;
  const auto* on_disk = reinterpret_cast<const IMAGE_NT_HEADERS*>(bytes.data() + dos->e_lfanew);
  const IMAGE_OPTIONAL_HEADER& disk = on_disk->OptionalHeader;
  const IMAGE_OPTIONAL_HEADER& image = mapped->OptionalHeader;
  return on_disk->Signature == mapped->Signature &&
         std::memcmp(&on_disk->FileHeader, &mapped->FileHeader, sizeof(IMAGE_FILE_HEADER)) == 0 &&
         disk.AddressOfEntryPoint == image.AddressOfEntryPoint &&
         disk.SizeOfCode == image.SizeOfCode && disk.SizeOfImage == image.SizeOfImage &&
         disk.SizeOfHeaders == image.SizeOfHeaders && disk.CheckSum == image.CheckSum &&
         std::memcmp(bytes.data() + headers_end - sections, module + headers_end - sections,
                     sections) == 0;
}

}  // namespace

RunningImageFile::RunningImageFile() : file_(OpenMappedFile()) {
  if (file_ && !HeadersMatchTheImage(file_.Get())) file_.Reset();
}

}  // namespace platform
