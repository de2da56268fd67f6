#!/usr/bin/env bash
# Sets up, builds and runs every test, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more. Integration tests start their own X and
# sound servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

bash scripts/setup.sh --tests build-sanitize -DVORNAKEL_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/leaks-in-system-libraries.supp:print_suppressions=0
# A test that waits on the screen or the clock gets a second try: sanitized code runs several times slower.
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" --timeout 900 --repeat until-pass:2
