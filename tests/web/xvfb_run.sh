#!/usr/bin/env bash
# Runs a command with a private Xvfb display (Firefox draws WebGL only with an X server).
source "$(dirname "$0")/../xvfb_common.sh"
"$@"
