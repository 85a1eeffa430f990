#include "app/elevated_document.h"

#include "app/data_folder.h"
#include "app/output.h"
#include "measure/atomic_file.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/json_reader.h"
#include "support/utf.h"

namespace {

std::wstring DocumentPath() { return DataFolder() + L"\\elevated-result.json"; }

}  // namespace

void ForgetElevatedDocument() {
  if (!PrepareDataFolder(DataFolder()).empty()) return;
  (void)platform::Sys().files.Delete(DocumentPath());
}

void KeepElevatedDocument(const std::string& document) {
  if (!PrepareDataFolder(DataFolder()).empty()) return;
  (void)WriteFileAtomically(DocumentPath(), document);
}

std::optional<std::string> ElevatedDocument(const std::wstring& command, int exit_code) {
  auto text = platform::Sys().files.ReadAtMost(DocumentPath(), support::kMaxJsonText);
  if (!text) return std::nullopt;
  const auto document = support::ParseJson(*text);
  if (!document || document->StringAt("command") != support::ToUtf8(command)) {
    return std::nullopt;
  }
  const support::JsonValue* code = document->Find("exitCode");
  if (code == nullptr || code->text != std::to_string(exit_code)) return std::nullopt;
  return std::move(*text);
}
