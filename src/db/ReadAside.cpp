/*
 * Runs a caller's read on a second attachment in a worker thread while the calling thread polls
 * JobCheckpoint every 5 ms. Both ways out join the worker before detaching, as the worker uses the
 * attachment and this function's locals by reference.
 */
#include "ReadAside.h"
#include "DataBase.h"
#include "DbError.h"
#include "FbClient.h"
#include "LongOperation.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

bool ReadAside(TmyDataBase& db, const std::function<void(TDbConnection&, TDbTransaction&)>& read)
{
    if (!db.DataBase.isAttached())
        return false;
    TDbConnection second;
    try {
        second.attachLike(db.DataBase);
    } catch (const TDbError&) {
        return false;
    }
    std::atomic<bool> done{false};
    std::optional<TDbError> failure;
    std::thread worker([&] {
        try {
            TDbTransaction tr(&second, Tpb::readCommittedRead());
            tr.start();
            read(second, tr);
            tr.commit();
        } catch (const TDbError& e) {
            // Kept for the calling thread, because an exception leaving a thread's function ends
            // the program. It is read only after join(), so it needs no lock.
            failure = e;
        } catch (...) {
            failure = TDbError(QStringLiteral("Odczyt danych przerwany nieoczekiwanym błędem."));
        }
        done = true;
    });
    try {
        while (!done) {
            JobCheckpoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (...) {
        // the user stopped: the server gives the read up, the worker ends with its error
        second.cancelOperation();
        worker.join();
        second.detach();
        throw;
    }
    worker.join();
    second.detach();
    if (failure)
        throw *failure;
    return true;
}
