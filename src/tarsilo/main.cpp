#include "uInfoForm.h"
#include "uMainForm.h"

#include "platform/OwnFolder.h"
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
    app.setApplicationName(QStringLiteral("Tarsilo"));
    SetProgramIdentity(QStringLiteral("pl.quillbyte.Tarsilo"));
    InstallPolishQtTexts();
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillBankiLista"))) {
        ShowAlreadyRunning(QStringLiteral("Moduł Tarsilo jest już uruchomiony!"));
        return 0;
    }
    InstallBandInfoMessenger();
    // settings and downloads beside the program, or in the user's folder
    TfListaBankow w(WritableProgramFolder(QCoreApplication::applicationDirPath(), QStringLiteral("tarsilo"),
                                          {QStringLiteral("banki.ini"), QStringLiteral("download/")}));
    // centred on the screen
    if (const QScreen* screen = w.screen())
        w.move(screen->availableGeometry().center() - w.rect().center());
    ending.setEnd([&w] { w.close(); });
    w.show();
    return app.exec();
}
