#pragma once
// TMapiSendMail: one outgoing message handed to the user's mail client. The client
// opens its compose window with everything filled in; the user reviews and sends it
// there. The hand-over is xdg-email started with an argument list (no shell), so no
// text of the message is ever read as a command or an option.
#include <QString>
#include <QStringList>

class TMapiSendMail
{
public:
    QString Subject;
    QStringList Text;        // the body, one line per entry
    QStringList Too;         // recipient addresses, optionally "SMTP:" in front
    QStringList Attachments; // file paths

    // 0 when the mail client took the message, -1 otherwise (no xdg-email, refused,
    // a message too long for a command line); a failure is logged and shown.
    // Waits for xdg-email with a local event loop, so windows keep repainting.
    int Send();

    // The arguments Send hands to xdg-email; addresses it cannot hand over go to *skipped.
    QStringList Arguments(QStringList* skipped = nullptr) const;
    // An address xdg-email can take after "--to": exactly one "@", no blanks, no
    // control characters. An "SMTP:" type prefix is dropped first (a mailto address
    // carries no type).
    static QString HandOverAddress(const QString& address);
    static bool AddressAcceptable(const QString& address);

    // Longest mailto a command line can carry (xdg-email turns everything into one
    // percent-encoded argument, at most 128 KiB on Linux).
    static constexpr qsizetype kMaxEncodedBytes = 120 * 1024;
};
