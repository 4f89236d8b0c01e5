#pragma once

// The banded report engine: binds named row sources and a value callback to a
// template and lays the report out once into a ReportDocument.
//
//   reports::Report r;
//   if (!r.load(dir + "/orders.frf", &error)) ...
//   r.setSource("dsOrders", &orders);
//   r.setValues([&](const QString& name) { return module.value(name); });
//   auto doc = r.run(&error); // then preview, print or savePdf

#include "ReportDocument.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace reports
{

// Rows of one band: the engine calls first, then next after each row, and reads
// rows while the end test is false.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() = 0;
};

// count rows, numbered from 0 by row(); for lists held in memory.
class ReportListSource : public ReportDataSource
{
public:
    explicit ReportListSource(int count = 0) : m_count(count) {}
    void setCount(int count) { m_count = count; }
    int row() const { return m_row; }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() override { return m_row >= m_count; }

private:
    int m_count = 0;
    int m_row = 0;
};

// A source made of three functions.
class ReportFunctionSource : public ReportDataSource
{
public:
    ReportFunctionSource(std::function<void()> first, std::function<void()> next, std::function<bool()> eof)
        : m_first(std::move(first)), m_next(std::move(next)), m_eof(std::move(eof))
    {
    }
    void first() override { m_first(); }
    void next() override { m_next(); }
    bool eof() override { return m_eof(); }

private:
    std::function<void()> m_first, m_next;
    std::function<bool()> m_eof;
};

class Report
{
public:
    using ValueCallback = std::function<QString(const QString& name)>;
    // A name bound once per run: the getter answers it for the current rows.
    using ValueGetter = std::function<QString()>;
    using ValueResolver = std::function<ValueGetter(const QString& name)>;
    using PageBegin = std::function<void(int page)>;

    bool load(const QString& fileName, QString* error);
    bool loadData(const QByteArray& xml, QString* error);
    const ReportTemplate* reportTemplate() const { return m_template.get(); }

    void setTitle(const QString& title) { m_title = title; }
    void setSource(const QString& name, ReportDataSource* source) { m_sources.insert(name, source); }
    // Answers each [NAME] inside a text; "PAGE" is the engine's own page number.
    void setValues(ValueCallback values) { m_values = std::move(values); }
    // Asked once per run for each [NAME] of the template (not "PAGE"); a name it gives
    // no getter for is asked of the value callback at every row.
    void setResolver(ValueResolver resolver) { m_resolver = std::move(resolver); }
    void setPageBegin(PageBegin pageBegin) { m_pageBegin = std::move(pageBegin); }

    // Lays the report out; nothing when no template is loaded or a band's source is
    // not bound (error names it). Each text asks its values once.
    std::optional<ReportDocument> run(QString* error);

    // Pages beyond this stop a run (a source that never ends).
    static constexpr int kMaxPages = 20000;

private:
    std::unique_ptr<ReportTemplate> m_template;
    QString m_title;
    QHash<QString, ReportDataSource*> m_sources;
    ValueCallback m_values;
    ValueResolver m_resolver;
    PageBegin m_pageBegin;
};

} // namespace reports
