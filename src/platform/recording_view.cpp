#include "platform/recording_view.h"

#include "platform/recording_ports.h"
#include "platform/recording_registry.h"

namespace platform {

struct RecordingView::Ports {
  Ports(System& machine, RecordingView& view, std::wstring log_file, ToolInterpreter tools)
      : registry(machine.registry, view),
        power(machine.power, view),
        services(machine.services, view),
        processes(machine.processes, view, std::move(tools)),
        files(machine.files, view, std::move(log_file)),
        task_scheduler(machine.task_scheduler, view),
        system_restore(machine.system_restore, view),
        disk_cache(machine.disk_cache, view),
        driver_profile(machine.driver_profile, view),
        shell(machine.shell, view) {}

  RecordingRegistry registry;
  RecordingPower power;
  RecordingServices services;
  RecordingProcesses processes;
  RecordingFiles files;
  RecordingTaskScheduler task_scheduler;
  RecordingSystemRestore system_restore;
  RecordingDiskCache disk_cache;
  RecordingDriverProfile driver_profile;
  RecordingShell shell;
  SilentConsole console;
};

RecordingView::RecordingView(System& machine, std::wstring log_file, ToolInterpreter tools)
    : ports_(std::make_unique<Ports>(machine, *this, std::move(log_file), std::move(tools))) {
  // Ports that only read, or whose changes end with the process, are the machine's own.
  system_ = std::make_unique<System>(
      System{machine.clock,          ports_->console,       machine.environment,    ports_->files,
             machine.hardware,       machine.instance_lock, machine.kernel_timer,   ports_->power,
             ports_->processes,      ports_->registry,      ports_->services,       ports_->shell,
             ports_->system_restore, ports_->disk_cache,    ports_->driver_profile, machine.network,
             machine.hashing,        machine.signature,     machine.account,        machine.desktop,
             machine.shared_memory,  ports_->task_scheduler});
}

RecordingView::~RecordingView() = default;

Registry& RecordingView::registry() { return ports_->registry; }
Power& RecordingView::power() { return ports_->power; }
Services& RecordingView::services() { return ports_->services; }
void RecordingView::AddPowerScheme(const support::Guid& scheme) { ports_->power.AddScheme(scheme); }

}  // namespace platform
