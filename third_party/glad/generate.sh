#!/bin/sh
# Regenerates the OpenGL 3.3 core function loader in this folder (include/ and src/) with Debian's
# python3-glad. /usr/bin/python3 on purpose: another python3 first on the PATH may not see Debian's
# modules. The output is reproducible: running this again changes nothing.
set -eu
cd "$(dirname "$0")/../.."
exec /usr/bin/python3 -m glad --reproducible --api gl:core=3.3 --out-path third_party/glad c
