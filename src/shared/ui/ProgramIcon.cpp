/*
 * Builds one icon from eight PNG sizes and hands it, with the desktop name, to the whole
 * application.
 */
#include "ProgramIcon.h"

#include <QApplication>
#include <QIcon>

void SetProgramIdentity(const QString& id)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(id), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(id);
}
