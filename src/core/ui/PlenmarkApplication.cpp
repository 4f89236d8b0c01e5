/*
 * Keeps the organizer running when an event handler throws. notify wraps the delivery of each
 * event and passes what escapes to HandleApplicationException, which logs a lost connection and
 * offers to quit, and reports other errors. Unless the user agrees to quit, control returns to the
 * event loop.
 */
#include "PlenmarkApplication.h"
#include "AppLogic.h"
#include "ErrorLog.h"
#include "Messenger.h"

#include <cerrno>
#include <cstdlib>

TPlenmarkApplication::TPlenmarkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TPlenmarkApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleApplicationException(receiver, e);
    } catch (...) {
        HandleApplicationException(receiver, std::runtime_error("unknown exception"));
    }
    return false;
}

void TPlenmarkApplication::HandleApplicationException(QObject* sender, const std::exception& e)
{
    // errno is read first because the string and log calls below may change it.
    const int osError = errno;
    const QString message = QString::fromUtf8(e.what());
    const QString cls = sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("?");
    const QString text = UncaughtExceptionText(message, cls, osError);
    if (IsLostConnection(e)) {
        WriteErrorLog(QStringLiteral("[0000731233]  ") + text);
        if (Ask(QStringLiteral(
                    "Wystąpił nieoczekiwany błąd który może być spowodowany problemami z siecią i "
                    "dostępem do serwera bazy danych. Program może nie działać prawidłowo. Zamknij "
                    "program, sprawdź połączenie z serwerem i spróbuj uruchomić go ponownie. Czy chcesz "
                    "teraz zamknąć program?"),
                QStringLiteral("Błąd"))) {
            QCoreApplication::processEvents();
            // Ends the process at once, without destructors or exit handlers, so no cleanup
            // touches the lost connection.
            std::_Exit(1);
        }
        return;
    }
    ReportError(text, 0);
}
