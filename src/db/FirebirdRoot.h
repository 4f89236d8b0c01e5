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

// The embedded engine keeps its lock files in one folder per process ($FIREBIRD_LOCK,
// read once, when the engine first starts), and two processes that open one database
// file with different lock folders can damage it. So the folder follows from where the
// file lives, the same rule for the programs and the backup scripts (firebirdLock.sh):
// a file inside the user's own data home (GetDataRoot()) has the user's own folder,
// <data home>/Quillbyte/firebird-lock (mode 0700); any other file the shared folder of
// the machine, /tmp/firebird unless the office names another one in
// <machine root>/Quillbyte/Plenmark/firebird-lock.conf ("SharedLockFolder=/path").
// A lock folder named in the environment ($FIREBIRD_LOCK) is used as it stands.
QString OwnLockFolder();
QString SharedLockFolder();
// The folder for a database location; empty for a location on a server.
QString LockFolderFor(const QString& location);
// Before an embedded attach or creation: sets $FIREBIRD_LOCK for the process, makes the
// user's own folder, and checks that the folder can be used. Empty when it can, else
// the reason in Polish (the folder belongs to another account, or this process already
// uses another lock folder for an earlier database).
QString PrepareLockFolder(const QString& location);
// The same check without changing anything: the reason a location's lock folder
// cannot be used, or empty.
QString LockFolderProblem(const QString& location);
