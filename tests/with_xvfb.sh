#!/usr/bin/env bash
# Runs a command with a private Xvfb display, named to the test binaries' environment as
# VANTOREL_TEST_X_DISPLAY (they otherwise run without any X server).
# Usage: with_xvfb.sh COMMAND [ARG...]
set -uo pipefail
XVFB_SCREEN=1920x1080x24
source "$(dirname "$0")/xvfb_common.sh"
VANTOREL_TEST_X_DISPLAY=$DISPLAY "$@"
