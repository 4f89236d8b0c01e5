#include "ReportsData.h"

#include "DataBase.h"
#include "Options.h"
#include "ReportValues.h"
#include "UserRightsFactory.h"

namespace reports
{

struct TDMRaporty::Impl {
    Impl(TmyDataBase& db, const ProgramOptions& options, const TUserRightsFactory& rights)
        : db(db), options(options), rights(rights)
    {
    }
    TmyDataBase& db;
    const ProgramOptions& options;
    const TUserRightsFactory& rights;
    int statements = 0;
};

TDMRaporty::TDMRaporty(TmyDataBase& db, const ProgramOptions& options, const TUserRightsFactory& rights)
    : d(std::make_unique<Impl>(db, options, rights))
{
}

TDMRaporty::~TDMRaporty() = default;

QString TDMRaporty::Title(const QString&)
{
    return {};
}

QString TDMRaporty::MasterSource(const QString&)
{
    return {};
}

QStringList TDMRaporty::ReportObjects()
{
    return {};
}

std::optional<ReportDocument> TDMRaporty::Build(const QString&, const QString&, const TReportRun&)
{
    return std::nullopt;
}

int TDMRaporty::lastStatementCount() const
{
    return d->statements;
}

} // namespace reports
