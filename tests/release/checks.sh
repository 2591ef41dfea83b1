# The release suites' checks: one line each, counted for the closing
# "N passed, N failed". Sourced by deb-test.sh and installer-test.sh.
#   check WHAT COMMAND...   runs COMMAND quietly; ok or FAILED for WHAT

passed=0 failed=0
check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}
