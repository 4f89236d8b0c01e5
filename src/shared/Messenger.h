#pragma once
#include <QString>

// How logic talks to the user: the three modal windows in the programs, a scripted
// stand-in in tests. Logic never includes a widget header.
class Messenger
{
public:
    virtual ~Messenger() = default;
    virtual void showInfo(const QString& caption, const QString& text) = 0;
    virtual bool ask(const QString& caption, const QString& text) = 0;
    // maxLength 0 = no limit; masked shows "*" for every character
    virtual bool prompt(const QString& caption, const QString& text, const QString& initial, QString* value,
                        int maxLength = 0, bool masked = false) = 0;
    // A question with two named answers: true for acceptText, false for rejectText
    // (also Escape and closing the window). Without buttons of its own it is a yes/no
    // question, "yes" meaning acceptText.
    virtual bool choose(const QString& caption, const QString& text, const QString& acceptText,
                        const QString& rejectText)
    {
        Q_UNUSED(acceptText);
        Q_UNUSED(rejectText);
        return ask(caption, text);
    }
};

// The process-wide messenger. Until a program installs its own, messages go to the
// error log and questions are answered "no".
Messenger& CurrentMessenger();
void SetMessenger(Messenger* m); // not owned; nullptr restores the default

// Convenience forms with the default captions of the windows.
void ShowInfo(const QString& caption, const QString& text);
bool Ask(const QString& text, const QString& caption = QStringLiteral("Zdecyduj"));
bool Choose(const QString& caption, const QString& text, const QString& acceptText,
            const QString& rejectText);
bool Prompt(const QString& caption, const QString& text, const QString& initial, QString* value,
            int maxLength = 0, bool masked = false);
