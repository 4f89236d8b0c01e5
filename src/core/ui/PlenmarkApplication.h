#pragma once
#include <QApplication>

// The organizer's application object: every exception that no code caught ends in
// HandleApplicationException instead of ending the process.
class TPlenmarkApplication : public QApplication
{
public:
    TPlenmarkApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    static void HandleApplicationException(QObject* sender, const std::exception& e);
};
