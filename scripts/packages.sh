# Installs Debian packages that are missing: one apt-get update, then
# apt-get install of only what is not there yet (adding the i386 architecture
# first when a package needs it), with sudo when not run as root. Sourced by
# scripts/setup.sh and the release scripts.
#   installPackages PACKAGE...

asRoot() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installPackages() {
    local package needed=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            needed+=("$package")
        fi
    done
    [ "${#needed[@]}" -eq 0 ] && return 0
    echo "${0##*/}: installing ${needed[*]}"
    if printf '%s\n' "${needed[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
        asRoot dpkg --add-architecture i386
    fi
    asRoot apt-get update -qq
    asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${needed[@]}"
}
