#include "app/json_document.h"

#include "app/product.h"
#include "platform/kernel_timer.h"
#include "platform/system.h"
#include "service/service_control.h"
#include "service/service_values.h"

namespace {

const wchar_t* ServiceWord(ServiceState state) {
  switch (state) {
    case ServiceState::Running:
      return L"running";
    case ServiceState::Stopped:
      return L"stopped";
    case ServiceState::NotInstalled:
      break;
  }
  return L"not installed";
}

}  // namespace

void WritePeriod(JsonWriter& json, const char* key, std::uint32_t units) {
  if (units == 0) {
    json.Null(key);
    return;
  }
  json.BeginObject(key).Whole("units", units).Number("ms", Ms(units)).EndObject();
}

void BeginJsonDocument(JsonWriter& json, const wchar_t* command) {
  json.BeginObject().Whole("schema", kJsonSchema).Text("version", kVersionText);
  json.Text("command", command);
  json.BeginObject("timer").Text("service", ServiceWord(QueryTimerServiceState()));
  WritePeriod(json, "desired", ReadProductDword(kDesiredResolution).value_or(0));
  WritePeriod(json, "held", ReadProductDword(kAppliedResolution).value_or(0));
  const auto range = platform::Sys().kernel_timer.Query();
  WritePeriod(json, "current", range ? range->current : 0);
  json.EndObject();
}

std::string EndJsonDocument(JsonWriter& json, int exitCode) {
  json.Whole("exitCode", exitCode).EndObject();
  return json.Finish();
}
