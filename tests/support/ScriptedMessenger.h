#pragma once
#include "Messenger.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Records every message, question and prompt and answers as the test scripted.
// An unscripted question is answered "no", an unscripted prompt cancelled.
class ScriptedMessenger : public Messenger
{
public:
    struct Call {
        QString kind; // "info", "ask", "prompt", "choose"
        QString caption;
        QString text;
    };
    // Registers itself, and the destructor leaves no messenger set. With two alive, the later one
    // gets the calls, and the end of either unsets it.
    ScriptedMessenger() { SetMessenger(this); }
    ~ScriptedMessenger() override { SetMessenger(nullptr); }

    void answerAsk(bool yes) { m_asks.enqueue(yes); }
    void answerPrompt(bool ok, const QString& value = QString()) { m_prompts.enqueue({ok, value}); }

    void showInfo(const QString& caption, const QString& text) override
    {
        calls.append({"info", caption, text});
    }
    bool ask(const QString& caption, const QString& text) override
    {
        calls.append({"ask", caption, text});
        return m_asks.isEmpty() ? false : m_asks.dequeue();
    }
    // answered as a question: answerAsk(true) takes acceptText
    bool choose(const QString& caption, const QString& text, const QString& acceptText,
                const QString& rejectText) override
    {
        calls.append({"choose", caption, text});
        lastChoices = {acceptText, rejectText};
        return m_asks.isEmpty() ? false : m_asks.dequeue();
    }
    bool prompt(const QString& caption, const QString& text, const QString&, QString* value, int maxLength,
                bool masked) override
    {
        calls.append({"prompt", caption, text});
        lastMaxLength = maxLength;
        lastMasked = masked;
        if (m_prompts.isEmpty())
            return false;
        auto a = m_prompts.dequeue();
        if (a.first && value)
            *value = a.second;
        return a.first;
    }
    QStringList texts() const
    {
        QStringList r;
        for (const Call& c : calls)
            r << c.text;
        return r;
    }
    void clear() { calls.clear(); }

    QList<Call> calls;
    int lastMaxLength = 0;
    QStringList lastChoices; // the two answers of the last choose
    bool lastMasked = false;

private:
    QQueue<bool> m_asks;
    QQueue<QPair<bool, QString>> m_prompts;
};
