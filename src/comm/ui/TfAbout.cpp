/*
 * Builds the dialog once and leaves the version line and the support address empty until Prepare()
 * fills them, so Prepare() has to run before the window is shown. A click on a link makes its
 * label emit linkActivated, and a lambda passes the address to QDesktopServices, which opens it
 * outside the program. The child widgets belong to the dialog and are deleted with it.
 */
#include "TfAbout.h"
#include "Options.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// The address is escaped before it enters the HTML, so a quote in it cannot end the attribute
// early; arg() fills both places of %1, the target and the visible text.
QLabel* link(const QString& url, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()), parent);
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    QObject::connect(l, &QLabel::linkActivated, l,
                     [](const QString& u) { QDesktopServices::openUrl(QUrl(u)); });
    return l;
}
} // namespace

TfAbout::TfAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("O programie"));
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("wersja"));
    QFont f = m_version->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    m_version->setFont(f);
    auto* credits = new QLabel(QStringLiteral("Zbudowano z użyciem bibliotek Qt, serwera baz danych Firebird "
                                              "i biblioteki libsodium."),
                               this);
    credits->setWordWrap(true);
    m_email = new QLabel(this);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_email, &QLabel::linkActivated, this,
            [](const QString& u) { QDesktopServices::openUrl(QUrl(u)); });
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_version);
    outer->addWidget(credits);
    // Takes the built-in address, not ProgramOptions::URLMain, so a URLMain key in the ini file
    // does not change this link.
    outer->addWidget(link(QString::fromUtf8(OptionDefaults::URLMain), this));
    outer->addWidget(link(QStringLiteral("https://www.quillbyte.pl/plenmark"), this));
    outer->addWidget(m_email);
    outer->addWidget(ok, 0, Qt::AlignRight);
}

void TfAbout::Prepare(const QString& version, const QString& email)
{
    m_version->setText(QStringLiteral("Plenmark ver. ") + version);
    m_email->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(email.toHtmlEscaped()));
}
