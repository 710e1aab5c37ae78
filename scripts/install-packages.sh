#!/usr/bin/env bash
# Installs the Debian packages named after the first argument (a label for
# the message) that are not installed yet. Idempotent: the package lists are
# only updated when something must be installed.
#
#   scripts/install-packages.sh setup cmake g++ ...
set -euo pipefail

label=$1
shift
missing=()
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done
if ((${#missing[@]} == 0)); then exit 0; fi

echo "$label: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
