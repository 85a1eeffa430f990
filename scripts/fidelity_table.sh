#!/usr/bin/env bash
# Builds the fidelity accuracy harness and prints its table: for each kind of simulated
# machine, how often Low, Medium, High and Adaptive select a period within 5 % of the
# ideal selection's true score, and how long each run slept. Usage:
#   scripts/fidelity_table.sh [seeds per kind, default 40]
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "$0")/common.sh"
cd "$VELTRANE_ROOT"

cmake --preset native >/dev/null
cmake --build --preset native --target veltrane_fidelity_table >/dev/null
"$VELTRANE_BUILD/native/veltrane_fidelity_table" "${1:-40}"
