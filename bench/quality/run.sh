#!/usr/bin/env bash
# `make quality`: installs what the steadiness benchmark needs (Debian's OpenCV for
# Python and its sample videos), then runs it on the build's program.
# Usage: run.sh BUILD_FOLDER [quality.py options...]
set -euo pipefail
build=$1
shift
bash "$(dirname "$0")/../../scripts/install-deps.sh" python3 python3-numpy python3-opencv opencv-doc
# Debian's python3, whatever else stands first on the PATH: OpenCV is installed for it.
exec /usr/bin/python3 "$(dirname "$0")/quality.py" "$build" "$@"
