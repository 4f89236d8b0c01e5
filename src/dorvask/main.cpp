#include "uArchiwizacja.h"

#include "platform/SingleInstance.h"
#include "ui/EndOnSignal.h"
#include "ui/MessageForms.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // SIGTERM, SIGINT, SIGHUP: the window closes as its own close button closes it
    TEndOnSignal ending;
    app.setApplicationName(QStringLiteral("Archiwizacja bazy danych"));
    SetProgramIdentity(QStringLiteral("pl.quillbyte.Dorvask"));
    InstallPolishQtTexts();
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillbyteArchiwizacja"))) {
        ShowAlreadyRunning(QStringLiteral("Program Archiwizacja jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    // only the first argument is read: the product code
    TfArchiwizacja w(app.arguments().value(1));
    // centred on the screen
    if (const QScreen* screen = w.screen())
        w.move(screen->availableGeometry().center() - w.rect().center());
    ending.setEnd([&w] { w.close(); });
    w.show();
    return app.exec();
}
