#pragma once
#include <functional>

class TDbConnection;
class TDbTransaction;
class TmyDataBase;

// A long read on an attachment of its own in a worker thread, so that the window's
// thread goes on answering (JobCheckpoint) while the server works: a sort of a whole
// table comes before its first row, and no checkpoint runs meanwhile. `read` runs on
// the worker with the second attachment and a read-committed read transaction; it
// must touch nothing the window's thread uses while it runs. A stop by the user
// (TJobStopped from the checkpoint) cancels the server's work and is thrown on once
// the worker has ended; a database error of the read is thrown as TDbError.
// False (nothing run) when the data module is not attached or no second attachment
// can be made: the caller then reads on the data module's own attachment.
bool ReadAside(TmyDataBase& db, const std::function<void(TDbConnection&, TDbTransaction&)>& read);
