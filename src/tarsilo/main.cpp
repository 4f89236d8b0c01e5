#include "uInfoForm.h"
#include "uMainForm.h"

#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarsilo"));
    if (!AcquireProcessInstance(QStringLiteral("ApplicationQuillBankiLista"))) {
        ShowAlreadyRunning(QStringLiteral("Moduł Tarsilo jest już uruchomiony!"));
        return 0;
    }
    InstallBandInfoMessenger();
    TfListaBankow w;
    // centred on the screen
    if (const QScreen* screen = w.screen())
        w.move(screen->availableGeometry().center() - w.rect().center());
    w.show();
    return app.exec();
}
