#!/usr/bin/env bash
# Sets up, builds and runs every test, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more. Integration tests start their own X and
# sound servers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

bash scripts/setup.sh --tests build-sanitize -DVORNAKEL_SANITIZE=ON
# Every sanitizer report goes to a file of its own; any report fails the run. The programs under
# test may run as another user, so the folder takes their files too.
reports=$PWD/build-sanitize/sanitizer-reports
rm -rf "$reports"
mkdir -m 1777 "$reports"
# Whole allocation stacks (the system's Qt keeps no frame pointers): a leak inside a system library
# then shows the library, and its suppression can name it.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:allocator_may_return_null=1:fast_unwind_on_malloc=0:log_path=$reports/asan
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan
export LSAN_OPTIONS=suppressions=$PWD/tests/support/leaks-in-system-libraries.supp:print_suppressions=0
# Sanitized code runs several times slower: a test gets a second try, and fails the run when that
# fails too, as does any sanitizer report.
failed=no
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" --timeout 900 --repeat until-pass:2 || failed=yes
if [ -n "$(ls -A "$reports")" ]; then
  cat "$reports"/*
  exit 1
fi
if [ "$failed" = yes ]; then
  echo "Some tests failed twice in the sanitized build."
  exit 1
fi
