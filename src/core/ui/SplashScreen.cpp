/*
 * Builds the start window, centres it on the primary screen and closes it by timer.
 */
#include "SplashScreen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfSplashScreen::TfSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fSplashScreen"));
    // Closing also deletes the object, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Plenmark"), this);
    QFont f = name->font();
    f.setPointSize(28);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    l->addWidget(name);
    setStyleSheet(QStringLiteral("background-color: #2a5c9a; color: white;"));
    resize(360, 200);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfSplashScreen::finishLater()
{
    // With this as the timer's context, the call is dropped if the window is destroyed earlier.
    QTimer::singleShot(1000, this, &QWidget::close);
}
