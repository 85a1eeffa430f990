// Processes, RunCaptured on Windows: the tool inherits its own pipe and nothing else of
// ours, so a pipe another thread owns still ends when that thread lets go of its writer.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "contract/contract_system.h"
#include "platform/processes.h"

namespace {

TEST(CapturedInheritContract, AnotherPipeEndsWhileATooRuns) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inherit, 0));
  std::thread tool([] {
    (void)contract::ContractSystem().processes.RunCaptured(
        contract::HelperCommandLine(0, 4000, L""), 30000, 4096);
  });
  ::Sleep(1000);  // the tool is up
  ::CloseHandle(write_end);
  const ULONGLONG start = ::GetTickCount64();
  char byte = 0;
  DWORD read = 0;
  // Ends at once when ours was the only writer; a tool holding a copy keeps it open.
  const BOOL got = ::ReadFile(read_end, &byte, 1, &read, nullptr);
  const ULONGLONG waited = ::GetTickCount64() - start;
  tool.join();
  ::CloseHandle(read_end);
  EXPECT_FALSE(got);
  EXPECT_LT(waited, 2000u);
}

}  // namespace
