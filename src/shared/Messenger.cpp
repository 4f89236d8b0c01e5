/*
 * Passes the free functions' calls to the installed Messenger, looked up anew on each call, or to
 * a fallback that needs no window.
 */
#include "Messenger.h"
#include "ErrorLog.h"

namespace
{
class LogMessenger : public Messenger
{
public:
    void showInfo(const QString& caption, const QString& text) override
    {
        WriteErrorLog(caption + QStringLiteral(": ") + text);
    }
    // choose() is not overridden, so the base class sends it here and it is false too.
    bool ask(const QString&, const QString&) override { return false; }
    bool prompt(const QString&, const QString&, const QString&, QString*, int, bool) override
    {
        // The caller's value stays untouched; only the result tells that no answer came.
        return false;
    }
};
LogMessenger g_default;
Messenger* g_current = nullptr;
} // namespace

Messenger& CurrentMessenger()
{
    return g_current ? *g_current : static_cast<Messenger&>(g_default);
}

void SetMessenger(Messenger* m)
{
    g_current = m;
}

void ShowInfo(const QString& caption, const QString& text)
{
    CurrentMessenger().showInfo(caption, text);
}

bool Ask(const QString& text, const QString& caption)
{
    // The method takes the caption first. Both are QString, so a swap would still compile.
    return CurrentMessenger().ask(caption, text);
}

bool Choose(const QString& caption, const QString& text, const QString& acceptText, const QString& rejectText)
{
    return CurrentMessenger().choose(caption, text, acceptText, rejectText);
}

bool Prompt(const QString& caption, const QString& text, const QString& initial, QString* value,
            int maxLength, bool masked)
{
    return CurrentMessenger().prompt(caption, text, initial, value, maxLength, masked);
}
