// A report template (raporty/*.frf) as a user or an editor left it: read by the
// engine's own reader, then laid out with every source bound to two rows.
// FUZZ_LIBRARIES: plk_report_engine
// FUZZ_SEEDS: raporty
#include "FuzzSupport.h"
#include "ReportEngine.h"

#include <QGuiApplication>

// The font configuration's caches live until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // the layout measures text with the fonts of the machine
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    reports::Report report;
    if (!report.loadData(FuzzBytes(data, size), &error))
        return 0;
    QList<std::shared_ptr<reports::ReportListSource>> sources;
    for (const QString& name : report.reportTemplate()->sourceNames()) {
        sources.append(std::make_shared<reports::ReportListSource>(2));
        report.setSource(name, sources.last().get());
    }
    report.setValues([](const QString& name) { return name + QStringLiteral(" zażółć gęślą jaźń"); });
    (void)report.run(&error);
    return 0;
}
