// An add-on manifest (.ppi) as a package's maker or an attacker wrote it, installed
// by the organizer's own installer from a package folder with files, a subfolder and
// links inside and outside it; every name also goes through PathInside on its own.
// Nothing may land outside the program folder, and a path PathInside gives stays
// inside its root. The package holds no executable, so `run` starts nothing.
// FUZZ_LIBRARIES: plk_comm
#include "AddOnInstaller.h"
#include "FuzzSupport.h"
#include "IniFile.h"
#include "Options.h"
#include "SafePaths.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace
{
struct Sandbox {
    QString root, program, package, data, outside;
    Sandbox()
    {
        root = FuzzFolder() + QStringLiteral("/sandbox");
        program = root + QStringLiteral("/Program Plenmark");
        package = root + QStringLiteral("/pakiet");
        data = root + QStringLiteral("/dane");
        outside = root + QStringLiteral("/poza");
        for (const QString& d : {program, package + QStringLiteral("/dane"), data, outside})
            QDir().mkpath(d);
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        };
        write(outside + QStringLiteral("/sekret.txt"), "poza pakietem");
        for (const char* name :
             {"instaluj.ppi", "waluty", "tarsilo", "banki.ini", "setup.sh", "dane/tabela.txt"})
            write(package + u'/' + QLatin1String(name), QByteArray("plik ") + name);
        QFile::link(outside + QStringLiteral("/sekret.txt"), package + QStringLiteral("/sekret.txt"));
        QFile::link(outside, package + QStringLiteral("/poza"));
        QFile::link(package + QStringLiteral("/dane"), package + QStringLiteral("/wewnatrz"));
        QFile::link(package + QStringLiteral("/brak"), package + QStringLiteral("/donikad"));
        qputenv("PLENMARK_DATA_ROOT", QFile::encodeName(data));
    }
};

// A path PathInside gives is the root or below it, with no link left to follow.
void checkInside(const QString& root, const QString& name, bool leadingSlash)
{
    const QString path = PathInside(root, name, leadingSlash);
    if (path.isEmpty())
        return;
    const QString resolvedRoot = ResolvedPath(root);
    if (!path.startsWith(resolvedRoot + u'/') || ResolvedPath(path) != path)
        __builtin_trap();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Sandbox box;
    static const QStringList rootBefore = entries(box.root), packageBefore = entries(box.package),
                             outsideBefore = entries(box.outside);
    const QString name = QString::fromUtf8(FuzzBytes(data, size));
    for (bool leadingSlash : {false, true}) {
        checkInside(box.package, name, leadingSlash);
        checkInside(box.program, name, leadingSlash);
    }

    const QString manifestPath = box.package + QStringLiteral("/instaluj.ppi");
    FuzzFile(data, size, QStringLiteral("sandbox/pakiet/instaluj.ppi"));
    const IniFile manifest(manifestPath);
    for (const QString& section : manifest.sections())
        for (const QString& key : manifest.readSection(section)) {
            checkInside(box.package, manifest.readString(section, key), false);
            checkInside(box.program + QStringLiteral("/x"), manifest.readString(section, key), false);
        }

    QDir(box.program).removeRecursively();
    QDir().mkpath(box.program);
    QFile::remove(box.data + QStringLiteral("/plenmark.ini"));
    IniFile ini(box.data + QStringLiteral("/plenmark.ini"));
    ProgramOptions options;
    const TInstallResult r = TAddOnInstaller(box.program, ini, options).Install(manifestPath);
    if (r.kind == TInstallResult::Installed &&
        (r.entry < 0 || r.entry > 15 || options.tools[r.entry].dir.isEmpty() || r.runPid != 0))
        __builtin_trap();
    if (r.kind != TInstallResult::Installed && r.kind != TInstallResult::NothingToDo && r.text.isEmpty())
        __builtin_trap();
    // nothing beside the program folder changed, no staging folder is left
    if (entries(box.root) != rootBefore || entries(box.package) != packageBefore ||
        entries(box.outside) != outsideBefore)
        __builtin_trap();
    static const QRegularExpression staging(QStringLiteral("^\\..+-instalacja-[A-Za-z0-9]{6}$"));
    for (QDirIterator it(box.program, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        if (it.next(); staging.match(it.fileName()).hasMatch())
            __builtin_trap();
    return 0;
}
