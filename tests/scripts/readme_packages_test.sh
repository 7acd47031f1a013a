#!/usr/bin/env bash
# The Debian packages the README names for running and for testing are the
# ones scripts/setup.sh installs, in the same order.
# Usage: readme_packages_test.sh [BUILD_DIR] (not used)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failed=0
flag() { echo "FAIL: $*" >&2; failed=1; }

lists=$(sed -n '/^run_packages=(/,/)/p; /^test_packages=(/,/)/p' "$root/scripts/setup.sh")
eval "$lists"
readme=$(tr '\n' ' ' <"$root/README.md" | tr -s ' ')
# The README's lists are spans in backticks: the run list starts with cmake,
# the test list holds libgtest-dev.
run_readme=$(grep -o '`cmake [^`]*`' <<<"$readme" | head -1 | tr -d '`')
test_readme=$(grep -o '`[^`]*libgtest-dev[^`]*`' <<<"$readme" | head -1 | tr -d '`')
[ "$run_readme" = "${run_packages[*]}" ] || flag "README names for running: '$run_readme'; setup.sh installs: '${run_packages[*]}'"
[ "$test_readme" = "${test_packages[*]}" ] || flag "README names for testing: '$test_readme'; setup.sh installs: '${test_packages[*]}'"
[ $failed = 0 ] && echo PASSED
exit $failed
