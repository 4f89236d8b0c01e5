#pragma once
#include <QString>

// Every process that opens an embedded database must run the engine in the same
// mode (SuperClassic), or the second process is refused. The mode lives in the
// firebird.conf of the Firebird root the process uses; ours is the folder
// "firebird" beside the programs, named to the client library by $FIREBIRD.

// Sets $FIREBIRD to <programDir>/firebird when $FIREBIRD is unset and that root
// exists. Must run before the first call into the client library.
void PrepareFirebirdRoot(const QString& programDir);
// Does the above once per process for the program's own folder (and, in tests,
// for $PLENMARK_BIN_DIR); called by the wrapper before its first client call.
void EnsureFirebirdRoot();
// The root in use ($FIREBIRD), empty when the system's default applies.
QString FirebirdRootInUse();
