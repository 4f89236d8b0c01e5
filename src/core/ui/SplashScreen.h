#pragma once
#include <QWidget>

// Borderless, stay-on-top window with the product name, shown while the organizer starts.
class TfSplashScreen : public QWidget
{
    Q_OBJECT
public:
    TfSplashScreen();
    // Stays on screen one more second, then goes away.
    void finishLater();
};
