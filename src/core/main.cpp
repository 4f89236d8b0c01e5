#include "ErrorLog.h"
#include "QBUtilities.h"
#include "platform/SingleInstance.h"
#include "ui/MessageForms.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenmark"));
    TQBUtilities utilities;
    utilities.SetFolderSuffix(QStringLiteral("\\Quillbyte\\Plenmark"));
    const QStringList args = app.arguments();
    if (!(args.size() > 1 && args.at(1) == QLatin1String("ENABLEMULTIRUN")) &&
        !AcquireProcessInstance(QStringLiteral("ApplicationQuillPlenmark"))) {
        ShowAlreadyRunning(QStringLiteral("Program Plenmark jest już uruchomiony!"));
        return 0;
    }
    InstallQtMessenger();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Plenmark ") + QStringLiteral("2.1"));
    w.resize(1000, 700);
    w.show();
    return app.exec();
}
