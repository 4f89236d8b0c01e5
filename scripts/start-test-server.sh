#!/bin/sh
# Starts the private Firebird test server (see scripts/test-server.sh).
exec sh "$(dirname "$0")/test-server.sh" start
