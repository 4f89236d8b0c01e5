// Plays the user at an installed program, from inside it: a Qt generic plugin the
// package test loads into the unchanged program (QT_PLUGIN_PATH and
// QT_QPA_GENERIC_PLUGINS=plkdrive). PLK_DRIVE names the walk, PLK_DRIVE_LOG the file
// each step is written to; the test script reads that file. Walks: organizer (quick
// creation, log-in, main window), waluty (one download), dorvask (a backup of
// PLK_DRIVE_DATABASE into kopia.fbk), shown (PLK_DRIVE_WINDOW appears). Walks that stay
// until the program is ended from outside, each noting "ready" once: session (the
// organizer logged in as PLK_DRIVE_USER, default admin, with PLK_DRIVE_PASSWORD; then
// the menu entry PLK_DRIVE_TRIGGER, if named, is chosen), stay (PLK_DRIVE_WINDOW shown),
// backup (dorvask: a backup of PLK_DRIVE_DATABASE into PLK_DRIVE_BACKUP started). Every
// message window on the way is written down and confirmed, except one named
// PLK_DRIVE_HOLD: that one is left open and "held NAME" noted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace
{
void note(const QString& line)
{
    QFile f(qEnvironmentVariable("PLK_DRIVE_LOG"));
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write(line.toUtf8() + '\n');
}

QString textsOf(const QWidget* w)
{
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    for (const QTextEdit* t : w->findChildren<QTextEdit*>())
        texts << t->toPlainText();
    for (const QPlainTextEdit* t : w->findChildren<QPlainTextEdit*>())
        texts << t->toPlainText();
    if (const auto* box = qobject_cast<const QMessageBox*>(w))
        texts << box->text();
    return texts.join(QStringLiteral(" | ")).simplified();
}

QWidget* shownTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class Driver : public QObject
{
public:
    Driver()
    {
        m_walk = qEnvironmentVariable("PLK_DRIVE");
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start(50);
    }

private:
    void setText(QWidget* w, const char* name, const QString& text)
    {
        if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
            e->setText(text);
        else
            note(QStringLiteral("missing field %1").arg(QLatin1String(name)));
    }

    void click(QWidget* w, const char* name)
    {
        if (auto* b = w->findChild<QPushButton*>(QLatin1String(name)))
            b->click();
        else
            note(QStringLiteral("missing button %1").arg(QLatin1String(name)));
    }

    void finish(int code)
    {
        m_timer.stop();
        note(QStringLiteral("end"));
        QCoreApplication::exit(code);
    }

    // One step per tick; a step that opens a modal window returns only when the window
    // closes, while the ticks go on inside its loop.
    void tick()
    {
        if (!m_started) {
            m_started = true;
            note(QStringLiteral("icon %1").arg(QApplication::windowIcon().availableSizes().size()));
            note(QStringLiteral("desktop %1").arg(QGuiApplication::desktopFileName()));
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // a window being answered is not answered again from the loop it runs
            if (m_answering.contains(modal) || m_held.contains(modal))
                return;
            m_answering.append(modal);
            QPointer<QWidget> guard(modal);
            later([this, guard] {
                if (guard)
                    actOnModal(guard);
                m_answering.removeAll(guard.data());
                m_answering.removeAll(nullptr);
            });
            return;
        }
        if (m_busy)
            return;
        m_busy = true;
        later([this] {
            if (m_walk == QLatin1String("organizer"))
                organizerMain();
            else if (m_walk == QLatin1String("waluty"))
                walutyMain();
            else if (m_walk == QLatin1String("shown"))
                shownAndDone(qEnvironmentVariable("PLK_DRIVE_WINDOW"));
            else if (m_walk == QLatin1String("dorvask"))
                dorvaskMain();
            else if (m_walk == QLatin1String("session"))
                sessionMain();
            else if (m_walk == QLatin1String("stay"))
                readyWhenShown(qEnvironmentVariable("PLK_DRIVE_WINDOW"));
            else if (m_walk == QLatin1String("backup"))
                backupAndStay();
            m_busy = false;
        });
    }

    // A timer does not fire again in a window loop its own slot opened: each step runs
    // from the event queue, and the ticks go on while its window is open.
    template <typename F> void later(F step) { QMetaObject::invokeMethod(this, step, Qt::QueuedConnection); }

    void actOnModal(QWidget* modal)
    {
        const QString name = modal->objectName();
        if (name == QLatin1String("fManageDB")) {
            note(QStringLiteral("database dialog"));
            click(modal, "btnCreateQuick");
            return;
        }
        if (name == qEnvironmentVariable("PLK_DRIVE_HOLD")) {
            // answered by nobody: the window stays open and is not looked at again
            m_held.append(modal);
            note(QStringLiteral("held %1").arg(name));
            return;
        }
        if (name == QLatin1String("fLogin")) {
            note(QStringLiteral("login"));
            const QString user = qEnvironmentVariable("PLK_DRIVE_USER");
            setText(modal, "eLogin", user.isEmpty() ? QStringLiteral("admin") : user);
            auto* p = modal->findChild<QLineEdit*>(QStringLiteral("eHaslo"));
            p->setText(qEnvironmentVariable("PLK_DRIVE_PASSWORD"));
            QTest::keyClick(p, Qt::Key_Return);
            return;
        }
        note(QStringLiteral("message %1: %2").arg(name, textsOf(modal)));
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->accept();
        else
            modal->close();
    }

    void organizerMain()
    {
        if (QWidget* w = shownTopLevel(QStringLiteral("fMain"))) {
            note(QStringLiteral("main window: %1").arg(w->windowTitle()));
            // the entries of the Add-ons menu an installed organizer offers
            for (int i = 0; i < 16; ++i)
                if (auto* a = w->findChild<QAction*>(QStringLiteral("tool%1").arg(i)); a && a->isVisible())
                    note(QStringLiteral("tool %1: %2").arg(i).arg(a->text()));
            finish(0);
        }
    }

    void walutyMain()
    {
        QWidget* w = shownTopLevel(QStringLiteral("fWaluty"));
        if (!w)
            return;
        // the download runs to its end inside the click
        click(w, "Button2");
        if (auto* list = w->findChild<QComboBox*>(QStringLiteral("archiwumList")))
            for (int i = 0; i < list->count(); ++i)
                note(QStringLiteral("table %1").arg(list->itemText(i)));
        finish(0);
    }

    void shownAndDone(const QString& window)
    {
        if (QWidget* w = shownTopLevel(window)) {
            note(QStringLiteral("window: %1").arg(w->windowTitle()));
            finish(0);
        }
    }

    void dorvaskMain()
    {
        QWidget* w = shownTopLevel(QStringLiteral("TfArchiwizacja"));
        if (!w)
            return;
        setText(w, "editDBUrl1", qEnvironmentVariable("PLK_DRIVE_DATABASE"));
        setText(w, "editDBUser1", QStringLiteral("SYSDBA"));
        setText(w, "editDBPwd1", QStringLiteral("masterkey"));
        setText(w, "editDBBakDir1", QStringLiteral("kopia.fbk"));
        click(w, "SBArchiwizacja");
        note(QStringLiteral("backup started"));
        finish(0);
    }

    void readyWhenShown(const QString& window)
    {
        if (m_ready || !shownTopLevel(window))
            return;
        m_ready = true;
        note(QStringLiteral("ready"));
    }

    void sessionMain()
    {
        QWidget* w = shownTopLevel(QStringLiteral("fMain"));
        if (m_ready || !w)
            return;
        readyWhenShown(QStringLiteral("fMain"));
        const QString entry = qEnvironmentVariable("PLK_DRIVE_TRIGGER");
        if (auto* a = entry.isEmpty() ? nullptr : w->findChild<QAction*>(entry)) {
            note(QStringLiteral("trigger %1").arg(entry));
            a->trigger();
        }
    }

    void backupAndStay()
    {
        QWidget* w = shownTopLevel(QStringLiteral("TfArchiwizacja"));
        if (m_ready || !w)
            return;
        m_ready = true;
        setText(w, "editDBUrl1", qEnvironmentVariable("PLK_DRIVE_DATABASE"));
        setText(w, "editDBUser1", QStringLiteral("SYSDBA"));
        setText(w, "editDBPwd1", QStringLiteral("masterkey"));
        setText(w, "editDBBakDir1", qEnvironmentVariable("PLK_DRIVE_BACKUP"));
        click(w, "SBArchiwizacja");
        note(QStringLiteral("ready"));
    }

    QString m_walk;
    QTimer m_timer;
    bool m_ready = false;
    QList<QPointer<QWidget>> m_held;
    bool m_started = false;
    bool m_busy = false;
    QList<QPointer<QWidget>> m_answering;
};
} // namespace

class PlkDrivePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "plkdrive.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("plkdrive"), Qt::CaseInsensitive) == 0 ? new Driver : nullptr;
    }
};

#include "PlkDrive.moc"
