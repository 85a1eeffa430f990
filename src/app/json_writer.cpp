#include "app/json_writer.h"

#include <cmath>
#include <cstdio>

#include "support/utf.h"

namespace {

std::string Quoted(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void JsonWriter::Indent() {
  text_ += '\n';
  text_.append(has_items_.size() * 2, ' ');
}

void JsonWriter::Open(const char* key) {
  if (!has_items_.empty()) {
    if (has_items_.back()) text_ += ',';
    has_items_.back() = true;
    Indent();
  }
  if (key != nullptr) text_ += Quoted(key) + ": ";
}

JsonWriter& JsonWriter::BeginObject(const char* key) {
  Open(key);
  text_ += '{';
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  const bool items = has_items_.back();
  has_items_.pop_back();
  if (items) Indent();
  text_ += '}';
  return *this;
}

JsonWriter& JsonWriter::BeginArray(const char* key) {
  Open(key);
  text_ += '[';
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  const bool items = has_items_.back();
  has_items_.pop_back();
  if (items) Indent();
  text_ += ']';
  return *this;
}

JsonWriter& JsonWriter::Text(const char* key, const std::wstring& value) {
  Open(key);
  text_ += Quoted(support::ToUtf8(value));
  return *this;
}

JsonWriter& JsonWriter::Number(const char* key, double value) {
  Open(key);
  // JSON has no infinity or NaN: a value that is not a number is none.
  if (!std::isfinite(value)) {
    text_ += "null";
    return *this;
  }
  char number[32];
  std::snprintf(number, sizeof number, "%.6g", value);
  text_ += number;
  return *this;
}

JsonWriter& JsonWriter::Whole(const char* key, std::int64_t value) {
  Open(key);
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Boolean(const char* key, bool value) {
  Open(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null(const char* key) {
  Open(key);
  text_ += "null";
  return *this;
}
