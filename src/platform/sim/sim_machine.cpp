#include "platform/sim/sim_machine.h"

#include "platform/sim/sim_text.h"

namespace platform {

SimMachine::SimMachine()
    : instance_lock(environment),
      timer(clock),
      processes(clock),
      shell(processes, files),
      system_restore(clock, registry),
      signature(files),
      desktop(processes, environment),
      shared_memory(clock),
      task_scheduler(environment),
      tools(processes, power, environment, services),
      system_{clock,          console,    environment,    files,         hardware, instance_lock,
              timer,          power,      processes,      registry,      services, shell,
              system_restore, disk_cache, driver_profile, network,       hashing,  signature,
              account,        desktop,    shared_memory,  task_scheduler} {
  files.SetRunningImage([this] { return environment.ExecutablePath(); });
  services.HoldImagesWith(
      [this](const std::wstring& path, bool running) { files.HoldImage(path, running); });
}

SimMachine::~SimMachine() = default;

std::vector<SimMachine::SignInStart> SimMachine::SignIn() {
  std::vector<SignInStart> starts;
  for (const auto& [name, command] : registry.StringValues(
           Hive::kCurrentUser, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run")) {
    starts.push_back({command, false});
  }
  const std::wstring token_user = account.CurrentUser().value_or(L"");
  const std::wstring user = account.SessionUser().value_or(token_user);
  const bool administrator = sim::EqualsIgnoreCase(user, token_user);
  for (const auto& task : task_scheduler.LogonStarts(user))
    starts.push_back({task.command_line, task.highest && administrator});
  return starts;
}

}  // namespace platform
