#!/usr/bin/env bash
# --plan, --restore and --json under Wine: a plan leaves the registry byte for byte as it
# was; --restore gpu puts back every seeded graphics value while Storage's stay applied;
# every --json output is one document carrying the version and the held period.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

wineserver -p 60 >/dev/null 2>&1

product='HKLM\SOFTWARE\Veltrane'
graphics='HKLM\SYSTEM\CurrentControlSet\Control\GraphicsDrivers'
games='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Multimedia\SystemProfile\Tasks\Games'
services='HKLM\System\CurrentControlSet\Services\SysMain'

# export_registry FILE: the machine and user hives as text.
export_registry() {
  wine reg export HKLM "$1.lm" /y >/dev/null 2>&1
  wine reg export HKCU "$1.cu" /y >/dev/null 2>&1
  cat "$1.lm" "$1.cu" >"$1"
}

# json_check NAME FILE: one JSON document with the version and the held period.
json_check() {
  if python3 - "$2" <<'PY'; then pass "$1"; else fail "$1" "$(head -c 400 "$2")"; fi
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    doc = json.load(f)
assert doc["schema"] == 1 and doc["version"] == "2.10.1", doc
assert "held" in doc["timer"] and "desired" in doc["timer"], doc
held = doc["timer"]["held"]
assert held is None or (isinstance(held["units"], int) and isinstance(held["ms"], (int, float)))
assert isinstance(doc["exitCode"], int)
PY
}

echo "A plan writes nothing"
wine reg add "$graphics" /v HwSchMode /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add "$games" /v "GPU Priority" /t REG_DWORD /d 2 /f >/dev/null 2>&1
wine sc create SysMain binpath= "C:\\windows\\system32\\svchost.exe" start= auto >/dev/null 2>&1
# Wine records its own display state under HKLM the first time a program loads the
# display driver: a run that only reads comes first, so that is in place before the export.
veltrane --status --no-pause
export_registry "$E2E_WORK/before.reg"
veltrane --plan --ppm --no-pause
expect_eq "--plan exits 0" 0 "$status"
expect_match "the plan lists HAGS" "\[needs a restart\] hardware-accelerated GPU scheduling" \
  "$(cat "$E2E_WORK/out")"
expect_match "the timer's period is planned" "\[change\] period the service holds \| Timer period \| " \
  "$(cat "$E2E_WORK/out")"
expect_match "the timer's service would be created" "Service Veltrane \| \(absent\)  →  .*--service, start 2" \
  "$(cat "$E2E_WORK/out")"
expect_match "Afterburner's install is planned" "Afterburner \(afterburner\):" "$(cat "$E2E_WORK/out")"
export_registry "$E2E_WORK/after.reg"
expect_same_file "the registry is as it was" "$E2E_WORK/before.reg" "$E2E_WORK/after.reg"

echo "Restore one step"
veltrane --apply-gpu --yes --no-pause
veltrane --apply-storage --no-pause
expect_eq "HAGS on" 2 "$(reg_dword "$graphics" HwSchMode)"
expect_eq "SysMain disabled" 4 "$(reg_dword "$services" Start)"
veltrane --restore gpu --no-pause
expect_eq "--restore gpu exits 0" 0 "$status"
expect_eq "HwSchMode back to 1" 1 "$(reg_dword "$graphics" HwSchMode)"
expect_eq "GPU Priority back to 2" 2 "$(reg_dword "$games" "GPU Priority")"
expect_eq "GPU records gone" absent "$(reg_dword "$product" GpuApplied)"
expect_eq "SysMain still disabled" 4 "$(reg_dword "$services" Start)"
expect_eq "Storage still applied" 1 "$(reg_dword "$product" StorageApplied)"
veltrane --restore gpu --no-pause
expect_eq "a second --restore gpu has nothing to do" 2 "$status"
veltrane --restore foo --no-pause
expect_eq "an unknown step is refused" 1 "$status"
veltrane --uninstall --no-pause
wine sc delete SysMain >/dev/null 2>&1

echo "JSON documents"
wine reg add "$product" /v DesiredResolution /t REG_DWORD /d 5070 /f >/dev/null 2>&1
wine reg add "$product" /v AppliedResolution /t REG_DWORD /d 5070 /f >/dev/null 2>&1
for command in --status --health --report --plan "--plan timer --resolution 5070"; do
  # shellcheck disable=SC2086  # "--plan timer ..." is several arguments
  veltrane $command --json --no-pause
  cp "$E2E_WORK/out" "$E2E_WORK/doc.json"
  json_check "$command --json is one document" "$E2E_WORK/doc.json"
done
expect_match "the held period" '"units": 5070' "$(cat "$E2E_WORK/doc.json")"
if python3 - "$E2E_WORK/doc.json" <<'PY'; then pass "the timer plan's period is the service's"; else fail "the timer plan's period is the service's" "$(head -c 600 "$E2E_WORK/doc.json")"; fi
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["steps"][0]["rows"]
period = rows[0]["target"]
desired = [r["target"] for r in rows if r["setting"].endswith("\\DesiredResolution")][0]
assert rows[0]["setting"] == "Timer period" and period.startswith(desired + " ("), (period, desired)
PY
veltrane --benchmark --fidelity low --json --no-pause
expect_eq "--benchmark --json exits 0" 0 "$status"
cp "$E2E_WORK/out" "$E2E_WORK/doc.json"
json_check "--benchmark --json is one document" "$E2E_WORK/doc.json"
if python3 - "$E2E_WORK/doc.json" <<'PY'; then pass "the run's result"; else fail "the run's result" "$(head -c 600 "$E2E_WORK/doc.json")"; fi
import json, sys
run = json.load(open(sys.argv[1], encoding="utf-8"))["run"]
assert run["fidelity"] == "Low" and run["selected"]["units"] > 0, run
assert abs(run["selected"]["ms"] * 10000 - run["selected"]["units"]) < 0.5, run
assert run["candidates"] and run["verification"] and run["samples"] > 0, run
PY
veltrane --uninstall --json --no-pause
expect_eq "--json without a JSON form is refused" 1 "$status"
wine reg delete "$product" /f >/dev/null 2>&1

e2e_done
