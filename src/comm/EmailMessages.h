#pragma once
// The e-mail messages of the organizer: whom a message can go to (everybody, the
// members of a project, a team), the checks before it is handed to the mail client
// and the stored texts of the message kinds (EMAILDEFINITIONS).
#include <QList>
#include <QPair>
#include <QString>

class TmyDataBase;
class TMapiSendMail;

namespace EmailSites
{
constexpr qint64 Recipients = 131935;
constexpr qint64 SaveDefinition = 112135;
} // namespace EmailSites

// Values of the group list beside the team keys.
constexpr int kGroupAllEmployees = -1;
constexpr int kGroupProjectMembers = -2;

struct TEmailGroup {
    int value = 0;
    QString caption;
};
// "(Wszyscy pracownicy)", "(Wszyscy członkowie projekty)", then the teams by
// description; a team list that cannot be read is left out without a word.
QList<TEmailGroup> EmailGroups(TmyDataBase& db);

struct TEmailRecipient {
    QString id; // employee key
    QString name;
    QString surname;
    QString email;
    QString caption() const; // "Jan Nowak (jan@firma.pl)"
};
// Employees with an address in the group (projectKey for the project members),
// ordered by surname and address. A database error is reported with its site code
// and gives false.
bool ReadRecipients(TmyDataBase& db, int group, int projectKey, QList<TEmailRecipient>* out);

// A subject or body as the checks see it: without leading and trailing blanks and
// control characters.
QString TrimmedForCheck(const QString& text);

// The first check a message fails, in the order the send window asks them.
enum class TEmailCheck { Ok, NoRecipients, NoSubject, NoBody };
TEmailCheck CheckEmail(int selectedRecipients, const QString& subject, const QString& body);
QString EmailCheckText(TEmailCheck c);

// Fills the component for one message: the subject, each address (prefixed "SMTP:"
// when asked), each line of the body.
void PrepareMessage(TMapiSendMail& mail, const QString& subject, const QStringList& addresses,
                    const QString& body, bool asSmtp);

// The stored text of a message kind: at most this many characters.
constexpr int kMaxDefinitionLength = 1000;
// Writes the kind's text (site code 112135 on failure).
bool SaveEmailDefinition(TmyDataBase& db, int kindKey, const QString& body);

// How the send window opens on the tree's selection: a task lists everybody and
// preselects its employee; a project or task group lists the project's members, all
// preselected; with nothing selected the list keeps what it showed last time.
enum class TRecipientMode { Nobody = 0, One = 1, Everybody = 2 };
struct TSendOpening {
    bool refill = false;
    int group = kGroupAllEmployees;
    int projectKey = 0;
    TRecipientMode mode = TRecipientMode::Nobody;
    QString employee; // preselected in mode One
};
// level: 0 project, 1 task group, 2 task, -1 nothing selected.
TSendOpening SendOpening(int level, int projectKey, const QString& taskEmployee);
// The employee a task is assigned to (empty when none or unreadable).
QString TaskEmployee(TmyDataBase& db, int taskKey);
