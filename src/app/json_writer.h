// A JSON document built in order, for --json: objects keep the order their keys were
// added in, text is UTF-8 with every control character escaped, numbers stay numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
 public:
  JsonWriter& BeginObject(const char* key = nullptr);
  JsonWriter& EndObject();
  JsonWriter& BeginArray(const char* key = nullptr);
  JsonWriter& EndArray();
  JsonWriter& Text(const char* key, const std::wstring& value);
  JsonWriter& Number(const char* key, double value);
  JsonWriter& Whole(const char* key, std::int64_t value);
  JsonWriter& Boolean(const char* key, bool value);
  JsonWriter& Null(const char* key);
  // The document, two-space indented, ending with a line break.
  std::string Finish() const { return text_ + "\n"; }

 private:
  void Open(const char* key);
  void Indent();

  std::string text_;
  std::vector<bool> has_items_;  // per open object or array
};

// The version of the documents' shape; it rises when a key changes meaning or goes away.
inline constexpr int kJsonSchema = 1;
