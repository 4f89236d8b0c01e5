/*
 * Holds the database connection, its transactions and a catalogue of named lists and statement
 * templates. The constructor fills the catalogue before any connection exists; subsystems later
 * supply the missing query texts through RegisterListQuery. Filters and sorting are kept as state
 * in m_slotted and written into fixed lines of the query just before a list is opened or read.
 * List reading goes through FBTransaction, while the operations further down run as units of work
 * or, for new keys, in a transaction of their own. Database errors are mostly caught here, logged
 * or reported, and turned into a return value.
 */
#include "DataBase.h"
#include "Collation.h"
#include "ErrorLog.h"
#include "SqlScript.h"

namespace
{

// One dictionary list: the data set's name, the IDTYPE value it selects and the order of its rows.
struct DictionaryListDef {
    const char* name;
    const char* kind;
    bool byKey; // ordered by IDDICTIONARY instead of DESCRIPTION
};

const DictionaryListDef kDictionaryLists[] = {
    {"DBFUnits", "UNITN", false},        {"DBFWorkPos", "POSIT", false},
    {"DBFLocalization", "LOCAL", false}, {"DBFNotesTypes", "NOTET", false},
    {"DBFTermType", "TERMT", false},     {"DBFMeetingsTypes", "MEETT", false},
    {"DBFProblemKinds", "PROBK", false}, {"DBFMilestones", "MILES", false},
    {"DBFPriorities", "PRIOR", false},   {"DBFEmailType", "EMAIL", false},
    {"DBFStuff", "ZASOB", true},         {"DBFOrderTypes", "ORDER", true},
    {"DBFFirmsList", "FIRMS", true},     {"DBFVat", "VATST", false},
    {"DBFArchiveNames", "NARCH", false}, {"DBFTodoType", "TODOT", false},
    {"DBFTaskTypes", "TTYPE", true},
};

// Lists whose query text the subsystem that shows them registers (RegisterListQuery).
const char* const kLaterLists[] = {
    "DBFProjectsTree",
    "DBFProject",
    "DBFMTask",
    "DBFTask",
    "DBFNotes",
    "DBFScheduler",
    "DBFMeet",
    "DBFProblems",
    "DBFProgress",
    "DBFMembers",
    "DBFNoMembersAll",
    "DBFNoMembersGroups",
    "DBFRcp",
    "DBFEmplForRcp",
    "DBFGlobalScheduler",
    "DBFCheckTerm",
    "DBFCheckNote",
    "DBFCheckMeet",
    "DBFCheckProg",
    "DBFCheckProblems",
    "DBFCheckProjects",
    "DBFCheckTasks",
    "DBFCheckTodo",
    "DBFEmployees",
    "DBFAllEmployees",
    "DBFAdmins",
    "DBFNoAdmins",
    "DBFTeams",
    "DBFTeam",
    "DBFNoTeam",
    "DBFTeamMembers",
    "DBFUsers",
    "DBFUserRights",
    "DBFNoUserRights",
    "DBFRightsGroups",
    "DBFTeamRights",
    "DBFReservations",
    "DBFFindReservation",
    "DBFOrders",
    "DBFArchive",
    "DBFTodo",
    "DBFRepEmplRcp",
    "DBFRepProjects",
    "DBFRepMTasks",
    "DBFRepTasks",
    "DBFRepTasks2",
    "DBFRepRcp",
    "DBFRepRCPTasks",
    "DBFRepOldTasks",
    "DBFRepNotAssigned",
    "DBFRepFreeEmployees",
    "FIBDataSet1_freeEmpl_WithDate",
    "DBFNamesByTask",
    "DBFNamesByMTask",
};

// Keeps a database message, which may span several lines, within one line of the error log.
QString oneLine(const QString& s)
{
    QString t = s;
    t.replace(u'\n', u' ');
    return t;
}

} // namespace

// List reading uses a read-committed transaction, so reopening a list shows what others have
// committed meanwhile without starting the transaction again. The writing transactions are
// separate, so committing or rolling back one of them does not end the reading one.
TmyDataBase::TmyDataBase()
    : FBTransaction(&DataBase, Tpb::readCommittedRead()),
      DBFTransaction(&DataBase, Tpb::serverDefaults(kLockWaitStepSeconds)),
      DBFMySqlTransaction(&DataBase, Tpb::readCommittedWrite(kLockWaitStepSeconds)),
      // key allocation is no unit of work (nothing retries it): it keeps the whole wait
      DBFGetKeyTransaction(&DataBase, Tpb::readCommittedWrite(kLockTimeoutSeconds)),
      mySQL(&DataBase, &DBFMySqlTransaction), DBFWorkingSQL(&DataBase, &DBFTransaction),
      DBFWorkingSelectSQL(&DataBase, &DBFTransaction),
      DBFGetKey(&DataBase, &DBFGetKeyTransaction, "DBFGetKey")
{
    DBFGetKey.setSQLText(QStringLiteral("SELECT NEWKEY FROM GET_KEY(:GENTYPE);"));
    buildCatalogue();
}

TmyDataBase::~TmyDataBase()
{
    CloseDatabase();
}

// m_owned owns the data set and m_dataSets finds it by name. Because each one is allocated
// separately, the returned pointer stays valid when m_owned grows. With an empty sql the data set
// exists by name but has no query until RegisterListQuery supplies it.
TDataSet* TmyDataBase::addDataSet(const QString& name, const QString& sql)
{
    auto ds = std::make_unique<TDataSet>(&DataBase, &FBTransaction, name);
    if (!sql.isEmpty())
        ds->setSQLText(sql);
    TDataSet* p = ds.get();
    m_owned.push_back(std::move(ds));
    m_dataSets.insert(name, p);
    return p;
}

// The data set must have been added under the same name before, otherwise the entry gets a null
// pointer and the list cannot be opened. A line number of -1 means that the query has no such
// line.
void TmyDataBase::addSlotted(const QString& name, QList<int> filters, int sortLine, int dirLine,
                             const QString& defaultSort)
{
    TSlottedList s;
    s.dataSet = m_dataSets.value(name);
    s.filterLines = std::move(filters);
    s.sortLine = sortLine;
    s.directionLine = dirLine;
    s.defaultSort = defaultSort;
    s.sortColumns = defaultSort;
    // One empty condition for each filter line, so the index check in SetFilterLine works from the
    // start.
    s.filters = QStringList(QList<QString>(s.filterLines.size()));
    m_slotted.insert(name, s);
}

// Runs from the constructor without a connection, so it only stores texts. The data sets come
// first because addSlotted looks them up by name.
void TmyDataBase::buildCatalogue()
{
    // One data set for any kind, chosen by the IDTYPE parameter in OpenDictionary. The lists after
    // it have their kind fixed in the text, so several of them can be open together.
    addDataSet(QStringLiteral("DBFDictionary"),
               QStringLiteral("SELECT IDDICTIONARY, IDTYPE, DESCRIPTION, ADDITIONAL1, ADDITIONAL2\n"
                              "FROM DICTIONARY\nWHERE IDTYPE=:IDTYPE\nORDER BY ") +
                   DictionaryOrder());
    for (const DictionaryListDef& d : kDictionaryLists) {
        const QString sql =
            QStringLiteral("SELECT IDDICTIONARY, DESCRIPTION\nFROM DICTIONARY\nWHERE IDTYPE='%1'\n"
                           "ORDER BY %2")
                .arg(QLatin1String(d.kind), d.byKey ? QStringLiteral("IDDICTIONARY") : DictionaryOrder());
        addDataSet(QLatin1String(d.name), sql);
        // Lets dictionaryList() go from the kind to the data set, for example from VATST to
        // DBFVat.
        m_dictionaryLists.insert(QLatin1String(d.kind), QLatin1String(d.name));
    }
    addDataSet(QStringLiteral("DBFStatuses"), QStringLiteral("SELECT ID,NAME FROM STATUSES ORDER BY ID"));
    for (const char* n : kLaterLists)
        addDataSet(QLatin1String(n));

    // Slot lines of the lists (line numbers count from 0 in the query text).
    const QList<int> one{31};
    addSlotted(QStringLiteral("DBFEmployees"), one, 37, 38, QStringLiteral("NAME_O"));
    addSlotted(QStringLiteral("DBFNotes"), one, 37, 38, QStringLiteral("NOTEDATE"));
    addSlotted(QStringLiteral("DBFMeet"), one, 37, 38, QStringLiteral("MEETINGDATE"));
    addSlotted(QStringLiteral("DBFScheduler"), one, 37, 38, QStringLiteral("TERMDATE"));
    addSlotted(QStringLiteral("DBFProblems"), one, 37, 38, QStringLiteral("REPORTDATE"));
    addSlotted(QStringLiteral("DBFProgress"), one, 37, 38, QStringLiteral("MILESTONEDATE"));
    addSlotted(QStringLiteral("DBFMembers"), one, 37, 38, QStringLiteral("NAME_O"));
    addSlotted(QStringLiteral("DBFGlobalScheduler"), {31, 32, 33, 34, 35}, 37, 38,
               QStringLiteral("TERMDATE"));
    addSlotted(QStringLiteral("DBFReservations"), {30, 31, 32}, 40, 41,
               QStringLiteral("IDDICSTUFF,DATESINCE,TIMESINCE,DATETO,TIMETO"));
    addSlotted(QStringLiteral("DBFArchive"), {20, 21, 22}, 40, 41, QStringLiteral("NAME"));
    addSlotted(QStringLiteral("DBFOrders"), {22, 23, 24, 25, 26}, 45, 46, QStringLiteral("ORDERDATE"));
    addSlotted(QStringLiteral("DBFTodo"), {20, 21, 22}, 35, 36, QStringLiteral("LP"));
    // Has a filter line but no sort line, so SetSort on this list changes the stored state and
    // leaves the query's own order alone.
    addSlotted(QStringLiteral("DBFEmplForRcp"), {10}, -1, -1, QStringLiteral("NAME_O"));
    addSlotted(QStringLiteral("DBFProjectsTree"), {23, 24, 25}, 30, -1, QString());
    TSlottedList& tree = m_slotted[QStringLiteral("DBFProjectsTree")];
    tree.orderByInSortLine = true;
    // Added after the chosen columns so that projects with equal sort values keep a fixed order.
    // Sorting by P.NAME writes "ORDER BY P.NAME COLLATE PL_PL,P.IDPROJECT".
    tree.orderBySuffix = QStringLiteral(",P.IDPROJECT");
    tree.textColumns = QStringList{QStringLiteral("P.NAME")}; // its columns are qualified
    tree.textColumnsKnown = true;

    // Statement templates. Parameters carry the column names; the key of an update
    // or delete is KEY followed by the key column.
    auto t = [this](const char* name, const char* ins, const char* upd, const char* del) {
        // An empty text marks an operation that the template does not offer. A name used twice
        // replaces the earlier entry.
        m_templates.insert(QLatin1String(name),
                           {QString::fromUtf8(ins), QString::fromUtf8(upd), QString::fromUtf8(del)});
    };
    // Adds a project with its three dates at 0, and its update changes the name alone. The full
    // set of fields is written by DBFUProject, which in turn has no insert. Master tasks and tasks
    // are split in the same way.
    t("DBFUProjects",
      "INSERT INTO PROJECTS (IDPROJECT, NAME, STATUS, STARTDATE, ENDDATE, DEATHLINE, DESCRIPTION) "
      "VALUES (:IDPROJECT, :NAME, :STATUS, 0, 0, 0, :DESCRIPTION)",
      "UPDATE PROJECTS SET NAME=:NAME WHERE IDPROJECT=:KEYIDPROJECT",
      "DELETE FROM PROJECTS WHERE IDPROJECT=:KEYIDPROJECT");
    t("DBFUProject", "",
      "UPDATE PROJECTS SET NAME=:NAME, STATUS=:STATUS, STARTDATE=:STARTDATE, ENDDATE=:ENDDATE, "
      "DEATHLINE=:DEATHLINE, DESCRIPTION=:DESCRIPTION WHERE IDPROJECT=:KEYIDPROJECT",
      "DELETE FROM PROJECTS WHERE IDPROJECT=:KEYIDPROJECT");
    t("DBFUMTasks",
      "INSERT INTO MASTERTASKS (IDMASTERTASK, IDPROJECT, NAME, STATUS, DESCRIPTION) "
      "VALUES (:IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, :DESCRIPTION)",
      "UPDATE MASTERTASKS SET NAME=:NAME WHERE IDMASTERTASK=:KEYIDMASTERTASK",
      "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=:KEYIDMASTERTASK");
    t("DBFUMTask", "",
      "UPDATE MASTERTASKS SET NAME=:NAME, STATUS=:STATUS, DESCRIPTION=:DESCRIPTION "
      "WHERE IDMASTERTASK=:KEYIDMASTERTASK",
      "DELETE FROM MASTERTASKS WHERE IDMASTERTASK=:KEYIDMASTERTASK");
    // Keyed by the project instead of the master task, so one statement sets the status of all
    // master tasks of a project or deletes them. DBFUTasks2 and DBFUTasks3 do this for tasks, by
    // master task and by project.
    t("DBFUMTasks2", "", "UPDATE MASTERTASKS SET STATUS=:STATUS WHERE IDPROJECT=:KEYIDPROJECT",
      "DELETE FROM MASTERTASKS WHERE IDPROJECT=:KEYIDPROJECT");
    t("DBFUTasks",
      "INSERT INTO TASKS (IDTASK, IDMASTERTASK, IDPROJECT, NAME, STATUS, STARTNOTIFY, FINISHNOTIFY, "
      "DEATHLINE, "
      "DESCRIPTION, IDEMPLOYEE) VALUES (:IDTASK, :IDMASTERTASK, :IDPROJECT, :NAME, :STATUS, 0, 0, 0, "
      ":DESCRIPTION, :IDEMPLOYEE)",
      "UPDATE TASKS SET NAME=:NAME WHERE IDTASK=:KEYIDTASK", "DELETE FROM TASKS WHERE IDTASK=:KEYIDTASK");
    t("DBFUTask", "",
      "UPDATE TASKS SET NAME=:NAME, STATUS=:STATUS, STARTNOTIFY=:STARTNOTIFY, FINISHNOTIFY=:FINISHNOTIFY, "
      "DEATHLINE=:DEATHLINE, DESCRIPTION=:DESCRIPTION, IDEMPLOYEE=:IDEMPLOYEE WHERE IDTASK=:KEYIDTASK",
      "DELETE FROM TASKS WHERE IDTASK=:KEYIDTASK");
    t("DBFUTasks2", "", "UPDATE TASKS SET STATUS=:STATUS WHERE IDMASTERTASK=:KEYIDMASTERTASK",
      "DELETE FROM TASKS WHERE IDMASTERTASK=:KEYIDMASTERTASK");
    t("DBFUTasks3", "", "UPDATE TASKS SET STATUS=:STATUS WHERE IDPROJECT=:KEYIDPROJECT",
      "DELETE FROM TASKS WHERE IDPROJECT=:KEYIDPROJECT");
    // IDPROJECT and ASSIGNEDTO are written on insert only, so editing a note cannot move it to
    // another project or element. The templates for terms, meetings, problems and progress reports
    // keep the same rule.
    t("DBFUNotes",
      "INSERT INTO NOTES (IDNOTE, IDPROJECT, IDDICNOTETYPE, NOTEDATE, NAME, BODY, DONE, ASSIGNEDTO) "
      "VALUES (:IDNOTE, :IDPROJECT, :IDDICNOTETYPE, :NOTEDATE, :NAME, :BODY, :DONE, :ASSIGNEDTO)",
      "UPDATE NOTES SET IDDICNOTETYPE=:IDDICNOTETYPE, NOTEDATE=:NOTEDATE, NAME=:NAME, BODY=:BODY, DONE=:DONE "
      "WHERE IDNOTE=:KEYIDNOTE",
      "DELETE FROM NOTES WHERE IDNOTE=:KEYIDNOTE");
    t("DBFUScheduler",
      "INSERT INTO SCHEDULER (IDTERM, IDPROJECT, NAME, TERMDATE, IDDICTERMTYPE, BODY, DONE, ASSIGNEDTO) "
      "VALUES (:IDTERM, :IDPROJECT, :NAME, :TERMDATE, :IDDICTERMTYPE, :BODY, :DONE, :ASSIGNEDTO)",
      "UPDATE SCHEDULER SET NAME=:NAME, TERMDATE=:TERMDATE, IDDICTERMTYPE=:IDDICTERMTYPE, BODY=:BODY, "
      "DONE=:DONE "
      "WHERE IDTERM=:KEYIDTERM",
      "DELETE FROM SCHEDULER WHERE IDTERM=:KEYIDTERM");
    t("DBFUMeet",
      "INSERT INTO MEETINGS (IDMEETING, IDPROJECT, NAME, MEETINGDATE, MEETINGTIME, PLANNEDDURATION, "
      "IDDICMEETTYPE, BODY, DONE, ASSIGNEDTO) VALUES (:IDMEETING, :IDPROJECT, :NAME, :MEETINGDATE, "
      ":MEETINGTIME, :PLANNEDDURATION, :IDDICMEETTYPE, :BODY, :DONE, :ASSIGNEDTO)",
      "UPDATE MEETINGS SET NAME=:NAME, MEETINGDATE=:MEETINGDATE, MEETINGTIME=:MEETINGTIME, "
      "PLANNEDDURATION=:PLANNEDDURATION, IDDICMEETTYPE=:IDDICMEETTYPE, BODY=:BODY, DONE=:DONE "
      "WHERE IDMEETING=:KEYIDMEETING",
      "DELETE FROM MEETINGS WHERE IDMEETING=:KEYIDMEETING");
    t("DBFUProblems",
      "INSERT INTO PROBLEMREPORTS (IDPROBLEM, IDPROJECT, NAME, REPORTDATE, IDDICPROBLEMKIND, BODY, "
      "IDDICPRIORITY, "
      "SOLVED, ASSIGNEDTO) VALUES (:IDPROBLEM, :IDPROJECT, :NAME, :REPORTDATE, :IDDICPROBLEMKIND, :BODY, "
      ":IDDICPRIORITY, :SOLVED, :ASSIGNEDTO)",
      "UPDATE PROBLEMREPORTS SET NAME=:NAME, REPORTDATE=:REPORTDATE, IDDICPROBLEMKIND=:IDDICPROBLEMKIND, "
      "BODY=:BODY, IDDICPRIORITY=:IDDICPRIORITY, SOLVED=:SOLVED WHERE IDPROBLEM=:KEYIDPROBLEM",
      "DELETE FROM PROBLEMREPORTS WHERE IDPROBLEM=:KEYIDPROBLEM");
    t("DBFUProgress",
      "INSERT INTO PROGRESSREPORTS (IDPROGRESS, IDPROJECT, MILESTONEDATE, MILESTONETERM, LP, MILESTONE, "
      "BODY, "
      "REACHED, ASSIGNEDTO) VALUES (:IDPROGRESS, :IDPROJECT, :MILESTONEDATE, :MILESTONETERM, :LP, "
      ":MILESTONE, "
      ":BODY, :REACHED, :ASSIGNEDTO)",
      "UPDATE PROGRESSREPORTS SET MILESTONEDATE=:MILESTONEDATE, MILESTONETERM=:MILESTONETERM, LP=:LP, "
      "MILESTONE=:MILESTONE, BODY=:BODY, REACHED=:REACHED WHERE IDPROGRESS=:KEYIDPROGRESS",
      "DELETE FROM PROGRESSREPORTS WHERE IDPROGRESS=:KEYIDPROGRESS");
    // A membership is identified by project and employee together, so update and delete need both
    // KEY parameters. The rights group is the only thing an update changes.
    t("DBFUMembers",
      "INSERT INTO PROJMEMBERS (IDPROJECT, IDEMPLOYEE, IDDICRIGHTSGROUPS) "
      "VALUES (:IDPROJECT, :IDEMPLOYEE, :IDDICRIGHTSGROUPS)",
      "UPDATE PROJMEMBERS SET IDDICRIGHTSGROUPS=:IDDICRIGHTSGROUPS "
      "WHERE IDPROJECT=:KEYIDPROJECT AND IDEMPLOYEE=:KEYIDEMPLOYEE",
      "DELETE FROM PROJMEMBERS WHERE IDPROJECT=:KEYIDPROJECT AND IDEMPLOYEE=:KEYIDEMPLOYEE");
    // RCP is written without a column list: its column order is part of the schema
    t("DBFURcp",
      "INSERT INTO RCP VALUES (:IDRCP, :IDTASK, :IDEMPLOYEE, :DATESTART, :TIMESTART, :DATEEND, :TIMEEND)",
      "UPDATE RCP SET DATESTART=:DATESTART, TIMESTART=:TIMESTART, DATEEND=:DATEEND, TIMEEND=:TIMEEND "
      "WHERE IDRCP=:KEYIDRCP",
      "DELETE FROM RCP WHERE IDRCP=:KEYIDRCP");
    // The update may change IDEMPLOYEE itself: :IDEMPLOYEE carries the new number and
    // :KEYIDEMPLOYEE the old one, which is why key parameters have their own prefix. A new
    // employee gets 'N' in ISADMIN, and only DBFUAdmins changes that afterwards.
    t("DBFUEmployees",
      "INSERT INTO EMPLOYEES (IDEMPLOYEE, ISFOREIGN, NIP, SURNAME, NAME, UNIT, WORKPOS, LOCALIZATION, "
      "ADDRESS, "
      "NUMBER, POSTCODE, CITY, COUNTRY, PHONE, CONTACT, OTHER, ISADMIN, USERID, PWD, EMAIL) VALUES "
      "(:IDEMPLOYEE, "
      ":ISFOREIGN, :NIP, :SURNAME, :NAME, :UNIT, :WORKPOS, :LOCALIZATION, :ADDRESS, :NUMBER, :POSTCODE, "
      ":CITY, "
      ":COUNTRY, :PHONE, :CONTACT, :OTHER, 'N', :USERID, :PWD, :EMAIL)",
      "UPDATE EMPLOYEES SET IDEMPLOYEE=:IDEMPLOYEE, ISFOREIGN=:ISFOREIGN, NIP=:NIP, SURNAME=:SURNAME, "
      "NAME=:NAME, "
      "UNIT=:UNIT, WORKPOS=:WORKPOS, LOCALIZATION=:LOCALIZATION, ADDRESS=:ADDRESS, NUMBER=:NUMBER, "
      "POSTCODE=:POSTCODE, CITY=:CITY, COUNTRY=:COUNTRY, PHONE=:PHONE, CONTACT=:CONTACT, OTHER=:OTHER, "
      "EMAIL=:EMAIL WHERE IDEMPLOYEE=:KEYIDEMPLOYEE", // USERID and PWD are never written by an edit
      "DELETE FROM EMPLOYEES WHERE IDEMPLOYEE=:KEYIDEMPLOYEE");
    t("DBFUAdmins", "", "UPDATE EMPLOYEES SET ISADMIN=:ISADMIN WHERE IDEMPLOYEE=:KEYIDEMPLOYEE", "");
    // IDTYPE is left out of the update, so an entry keeps its kind for as long as it exists.
    t("DBFUDictionary",
      "INSERT INTO DICTIONARY (IDDICTIONARY, IDTYPE, DESCRIPTION, ADDITIONAL1, ADDITIONAL2) "
      "VALUES (:IDDICTIONARY, :IDTYPE, :DESCRIPTION, :ADDITIONAL1, :ADDITIONAL2)",
      "UPDATE DICTIONARY SET DESCRIPTION=:DESCRIPTION, ADDITIONAL1=:ADDITIONAL1, ADDITIONAL2=:ADDITIONAL2 "
      "WHERE IDDICTIONARY=:KEYIDDICTIONARY",
      "DELETE FROM DICTIONARY WHERE IDDICTIONARY=:KEYIDDICTIONARY");
    // The row consists of its key alone, so there is nothing to update: a change is a delete
    // followed by an insert. The same holds for DBFUTeamRights and DBFUUserRights.
    t("DBFUTeam",
      "INSERT INTO USERSGROUPS (IDDICUSERGROUP, IDEMPLOYEE) VALUES (:IDDICUSERGROUP, :IDEMPLOYEE)", "",
      "DELETE FROM USERSGROUPS WHERE IDDICUSERGROUP=:KEYIDDICUSERGROUP AND IDEMPLOYEE=:KEYIDEMPLOYEE");
    t("DBFUTeamRights",
      "INSERT INTO RIGHTSGROUPS (IDDICRIGHTSGROUPS, ACTIONID) VALUES (:IDDICRIGHTSGROUPS, :ACTIONID)", "",
      "DELETE FROM RIGHTSGROUPS WHERE IDDICRIGHTSGROUPS=:KEYIDDICRIGHTSGROUPS AND ACTIONID=:KEYACTIONID");
    // Addressed by employee and not by login, so that the login can be changed by an update.
    t("DBFUUsers",
      "INSERT INTO USERS (LOGIN, IDEMPLOYEE, PWD, ISACTIVE) VALUES (:LOGIN, :IDEMPLOYEE, :PWD, :ISACTIVE)",
      "UPDATE USERS SET LOGIN=:LOGIN, PWD=:PWD, ISACTIVE=:ISACTIVE WHERE IDEMPLOYEE=:KEYIDEMPLOYEE",
      "DELETE FROM USERS WHERE IDEMPLOYEE=:KEYIDEMPLOYEE");
    t("DBFUUserRights", "INSERT INTO USERRIGHTS (IDRIGHT, IDEMPLOYEE) VALUES (:IDRIGHT, :IDEMPLOYEE)", "",
      "DELETE FROM USERRIGHTS WHERE IDRIGHT=:KEYIDRIGHT AND IDEMPLOYEE=:KEYIDEMPLOYEE");
    t("DBFUReservations",
      "INSERT INTO RESERVATIONS (IDRESERVATION, IDDICSTUFF, DATESINCE, TIMESINCE, DATETO, TIMETO, WHO, "
      "DESCRIPTION, OTHER) VALUES (:IDRESERVATION, :IDDICSTUFF, :DATESINCE, :TIMESINCE, :DATETO, :TIMETO, "
      ":WHO, "
      ":DESCRIPTION, :OTHER)",
      "UPDATE RESERVATIONS SET IDDICSTUFF=:IDDICSTUFF, DATESINCE=:DATESINCE, TIMESINCE=:TIMESINCE, "
      "DATETO=:DATETO, TIMETO=:TIMETO, WHO=:WHO, DESCRIPTION=:DESCRIPTION, OTHER=:OTHER "
      "WHERE IDRESERVATION=:KEYIDRESERVATION",
      "DELETE FROM RESERVATIONS WHERE IDRESERVATION=:KEYIDRESERVATION");
    t("DBFUOrders",
      "INSERT INTO ORDERS (IDORDER, NUMBER, ORDERDATE, NAME, IDDICORDER, IDDICFIRM, DATESINCE, DATETO, "
      "DEADLINE, "
      "NETTO, VAT, BRUTTO, DESCRIPTION) VALUES (:IDORDER, :NUMBER, :ORDERDATE, :NAME, :IDDICORDER, "
      ":IDDICFIRM, "
      ":DATESINCE, :DATETO, :DEADLINE, :NETTO, :VAT, :BRUTTO, :DESCRIPTION)",
      "UPDATE ORDERS SET NUMBER=:NUMBER, ORDERDATE=:ORDERDATE, NAME=:NAME, IDDICORDER=:IDDICORDER, "
      "IDDICFIRM=:IDDICFIRM, DATESINCE=:DATESINCE, DATETO=:DATETO, DEADLINE=:DEADLINE, NETTO=:NETTO, "
      "VAT=:VAT, "
      "BRUTTO=:BRUTTO, DESCRIPTION=:DESCRIPTION WHERE IDORDER=:KEYIDORDER",
      "DELETE FROM ORDERS WHERE IDORDER=:KEYIDORDER");
    // An archive entry has no key of its own and is addressed by the project it belongs to.
    t("DBFUArchive",
      "INSERT INTO ARCHIVE (IDPROJECT, IDDICARCHIVE, NAME, ARCHIVEDATE, COMMENTS) "
      "VALUES (:IDPROJECT, :IDDICARCHIVE, :NAME, :ARCHIVEDATE, :COMMENTS)",
      "UPDATE ARCHIVE SET IDDICARCHIVE=:IDDICARCHIVE, NAME=:NAME, ARCHIVEDATE=:ARCHIVEDATE, "
      "COMMENTS=:COMMENTS "
      "WHERE IDPROJECT=:KEYIDPROJECT",
      "DELETE FROM ARCHIVE WHERE IDPROJECT=:KEYIDPROJECT");
    t("DBFUTodo",
      "INSERT INTO TODO (IDTODO, IDDICTODOTYPE, LP, IDEMPLOYEE, IDDICPRIORITY, TODONAME, DEADLINE, EFFORT, "
      "DONE) "
      "VALUES (:IDTODO, :IDDICTODOTYPE, :LP, :IDEMPLOYEE, :IDDICPRIORITY, :TODONAME, :DEADLINE, :EFFORT, "
      ":DONE)",
      // the owner stays: an item is changed, never moved to another employee
      "UPDATE TODO SET IDDICTODOTYPE=:IDDICTODOTYPE, LP=:LP, IDDICPRIORITY=:IDDICPRIORITY, "
      "TODONAME=:TODONAME, DEADLINE=:DEADLINE, EFFORT=:EFFORT, DONE=:DONE WHERE IDTODO=:KEYIDTODO",
      "DELETE FROM TODO WHERE IDTODO=:KEYIDTODO");
}

// ---------------------------------------------------------------- connection

bool TmyDataBase::OpenDatabase(const QString& location, const QString& user, const QString& password)
{
    // Tells the log how far the opening came: 1 is closing the old connection, 2 attaching, 3
    // starting the read transaction. An error is logged without a message to the user, who learns
    // of it through the caller.
    int step = 1;
    try {
        if (DataBase.isAttached())
            CloseDatabase();
        step = 2;
        DataBase.attach(location, user, password);
        step = 3;
        FBTransaction.start();
    } catch (const TDbError& e) {
        WriteErrorLog(QStringLiteral("[0000571413]  log:") + QString::number(step) + u' ' +
                      oneLine(e.message()));
    }
    return DataBase.isAttached();
}

void TmyDataBase::CloseDatabase()
{
    // Statements depend on the attachment, so every data set and the key query are closed before
    // detaching. m_owned also contains the lists that RegisterListQuery added later. The function
    // is called without asking whether a connection is open, among others by the destructor.
    for (auto& ds : m_owned)
        ds->Close();
    DBFGetKey.Close();
    DataBase.detach();
}

void TmyDataBase::SetLockTimeout(int seconds)
{
    // All three are checked before any is changed, so the exception leaves the old settings
    // complete. FBTransaction is not included, since it only reads.
    for (TDbTransaction* tr : {&DBFTransaction, &DBFMySqlTransaction, &DBFGetKeyTransaction})
        if (tr->isActive())
            throw TDbError(
                QStringLiteral("Nie można zmienić czasu oczekiwania na blokadę w trakcie transakcji"));
    DBFTransaction.setTpb(Tpb::serverDefaults(seconds));
    DBFMySqlTransaction.setTpb(Tpb::readCommittedWrite(seconds));
    // From here on the key transaction waits as long as the other two, whereas the constructor
    // gives it the whole timeout and them only a step of it.
    DBFGetKeyTransaction.setTpb(Tpb::readCommittedWrite(seconds));
    m_lockTimeout = seconds;
}

// ---------------------------------------------------------------- catalogue

TDataSet* TmyDataBase::dataSet(const QString& name) const
{
    // Gives nullptr for a name that is not in the catalogue. The data set still belongs to
    // m_owned, so callers must not delete it.
    return m_dataSets.value(name);
}

// A known name keeps its data set object and only gets a new text, so pointers handed out earlier
// stay good. For a slotted list the text must have its filter, sort and direction lines exactly at
// the numbers given in buildCatalogue, because WriteSlots replaces lines by number.
TDataSet* TmyDataBase::RegisterListQuery(const QString& name, const QString& sqlText)
{
    TDataSet* ds = m_dataSets.value(name);
    if (!ds)
        ds = addDataSet(name);
    ds->setSQLText(sqlText);
    auto it = m_slotted.find(name);
    if (it != m_slotted.end()) {
        it->dataSet = ds;
        // The project tree is the exception: its text columns were set by hand in buildCatalogue
        // and stay valid for a new text.
        if (!it->orderByInSortLine) // a new text: its text columns are learnt anew
            it->textColumnsKnown = false;
    }
    return ds;
}

QStringList TmyDataBase::DataSetNames() const
{
    QStringList names = m_dataSets.keys();
    // Sorted so that the result does not depend on the order in which the container returns its
    // keys.
    names.sort();
    return names;
}

TDataSet* TmyDataBase::dictionaryList(const QString& kind) const
{
    // Two lookups, from kind to name and from name to data set. An unknown kind finds no name and
    // ends as nullptr, which OpenList accepts and answers with false.
    return m_dataSets.value(m_dictionaryLists.value(kind));
}

// Closing first makes this a fresh read when the list is already open. After an error the data set
// is closed again, so no half-opened list remains, and the error is reported under the caller's
// code. A null data set gives false without a report.
bool TmyDataBase::OpenList(TDataSet* ds, qint64 errorCode)
{
    if (!ds)
        return false;
    try {
        ds->Close();
        AttachDisplayConversions(*ds);
        ds->Open();
        return true;
    } catch (const TDbError& e) {
        ds->Close();
        ReportError(e.message(), errorCode);
        return false;
    }
}

bool TmyDataBase::OpenDictionary(const QString& kind)
{
    TDataSet* ds = dataSet(QStringLiteral("DBFDictionary"));
    // All kinds share this data set, so opening one kind replaces the rows of the kind shown
    // before.
    ds->setParam(QStringLiteral("IDTYPE"), kind);
    return OpenList(ds, 36);
}

// Decides by column name how stored codes are shown, so a new list with a column such as DEADLINE
// needs no setup of its own. OpenList calls it at each opening; repeating it changes nothing,
// since columns that already have a conversion are skipped.
void TmyDataBase::AttachDisplayConversions(TDataSet& ds)
{
    // a conversion the list's own subsystem set stays
    auto set = [&ds](const QString& column, TDisplayKind kind, const QString& paired = QString()) {
        if (!ds.hasDisplayKind(column))
            ds.setDisplayKind(column, kind, paired);
    };
    static const char* const dates[] = {"NOTEDATE",      "TERMDATE",      "MEETINGDATE", "REPORTDATE",
                                        "MILESTONEDATE", "MILESTONETERM", "DATESINCE",   "DATETO",
                                        "ORDERDATE",     "DEADLINE",      "ARCHIVEDATE"};
    static const char* const times[] = {"MEETINGTIME", "TIMESINCE", "TIMETO"};
    static const char* const money[] = {"NETTO", "VAT", "BRUTTO"};
    for (const char* c : dates)
        set(QLatin1String(c), TDisplayKind::DateCode);
    for (const char* c : times)
        set(QLatin1String(c), TDisplayKind::TimeCode);
    for (const char* c : money)
        set(QLatin1String(c), TDisplayKind::Money);
    // A start or end of work is spread over two columns, so the conversion of the first also names
    // the column that holds the time.
    if (ds.Name() == QLatin1String("DBFRcp")) {
        set(QStringLiteral("RCPSTART"), TDisplayKind::DateTimeCode, QStringLiteral("TIMESTART"));
        set(QStringLiteral("RCPEND"), TDisplayKind::DateTimeCode, QStringLiteral("TIMEEND"));
    }
    if (ds.Name() == QLatin1String("DBFGlobalScheduler"))
        set(QStringLiteral("ASSIGNEDTO"), TDisplayKind::ElementLevel);
}

// ---------------------------------------------------------------- slots

TSlottedList* TmyDataBase::slottedList(const QString& name)
{
    // The result points into m_slotted, so callers change the stored state itself and not a copy.
    // It is null for a list without slots.
    auto it = m_slotted.find(name);
    return it == m_slotted.end() ? nullptr : &*it;
}

void TmyDataBase::SetFilterLine(const QString& list, int index, const QString& condition)
{
    TSlottedList* s = slottedList(list);
    if (s && index >= 0 && index < s->filters.size())
        s->filters[index] = condition;
}

// Empties the conditions but keeps their number, so the indexes remain usable. An open list keeps
// its rows until it is opened again.
void TmyDataBase::ClearFilters(const QString& list)
{
    if (TSlottedList* s = slottedList(list))
        for (QString& f : s->filters)
            f.clear();
}

// Takes plain column names, separated by commas and without a collation, which is added when the
// query is written. Like the filters, the sort takes effect at the next opening.
void TmyDataBase::SetSort(const QString& list, const QString& columns, bool ascending)
{
    if (TSlottedList* s = slottedList(list)) {
        s->sortColumns = columns;
        s->ascending = ascending;
    }
}

// The sort state keeps the plain column names the grids' titles give; the query gets
// the text columns with the Polish collation. Which columns hold text is learnt once
// by preparing the query with a neutral sort; when that fails (no connection, a broken
// query) the sort stays binary this time and the list's own opening reports the error.
QString TmyDataBase::collatedSortColumns(TSlottedList& s)
{
    if (s.sortColumns.trimmed().isEmpty())
        return s.sortColumns;
    // Asked at most once for each query text after a success. Without a connection the question is
    // put off, and the columns known so far are used.
    if (!s.textColumnsKnown && s.dataSet && Connected()) {
        TDataSet* ds = s.dataSet;
        // The sort line may still hold anything from before, so it gets a value that suits every
        // query: 1 sorts by the first column, and where the line holds the whole clause it is left
        // empty. WriteSlots puts the real sort in afterwards.
        ds->setLine(s.sortLine, s.orderByInSortLine ? QString() : QStringLiteral("1"));
        if (s.directionLine >= 0)
            ds->setLine(s.directionLine, QStringLiteral("ASC"));
        try {
            s.textColumns = ds->TextColumns();
            s.textColumnsKnown = true;
        } catch (const TDbError&) {
        }
    }
    // The lookup is in upper case, so a sort by "name_o" finds the text column NAME_O. The query
    // still gets the name as it was written.
    return CollateTextColumns(
        s.sortColumns, [&s](const QString& column) { return s.textColumns.contains(column.toUpper()); });
}

void TmyDataBase::WriteSlots(TSlottedList& s)
{
    TDataSet* ds = s.dataSet;
    if (!ds)
        return;
    for (int i = 0; i < s.filterLines.size(); ++i)
        ds->setLine(s.filterLines[i], s.filters.value(i));
    if (s.sortLine >= 0) {
        const QString columns = collatedSortColumns(s);
        // Here the line carries the keyword as well, so without columns it must be empty: "ORDER
        // BY" alone would be a syntax error.
        if (s.orderByInSortLine)
            ds->setLine(s.sortLine, columns.isEmpty()
                                        ? QString()
                                        : QStringLiteral("ORDER BY ") + columns + s.orderBySuffix);
        else
            ds->setLine(s.sortLine, columns);
    }
    if (s.directionLine >= 0)
        ds->setLine(s.directionLine, s.ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

bool TmyDataBase::OpenSlottedList(const QString& list, qint64 errorCode)
{
    TSlottedList* s = slottedList(list);
    if (!s || !s->dataSet)
        return false;
    // Closed before the lines change, because the text is about to be rewritten and may be
    // prepared to find its text columns. OpenList then closes it once more, which does no harm.
    s->dataSet->Close();
    WriteSlots(*s);
    return OpenList(s->dataSet, errorCode);
}

// Hands the rows to fn one by one, with the same filters and sorting that OpenSlottedList would
// use. After an error in the middle fn may already have received some rows, so on false the caller
// has to discard what it collected. Only database errors are caught; other exceptions from fn pass
// through.
bool TmyDataBase::ReadSlottedList(const QString& list, qint64 errorCode,
                                  const std::function<void(const TDbStatement&)>& fn)
{
    TSlottedList* s = slottedList(list);
    if (!s || !s->dataSet)
        return false;
    WriteSlots(*s);
    try {
        s->dataSet->ForEachRow(fn);
        return true;
    } catch (const TDbError& e) {
        ReportError(e.message(), errorCode);
        return false;
    }
}

// Clears the filters too, not only the sorting. Lists that are open keep their rows until they are
// opened again.
void TmyDataBase::ResetSortDefaults()
{
    try {
        for (TSlottedList& s : m_slotted) {
            for (QString& f : s.filters)
                f.clear();
            s.sortColumns = s.defaultSort;
            s.ascending = true;
        }
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()), 48);
    }
}

// ---------------------------------------------------------------- templates

const TStatementTemplate* TmyDataBase::statementTemplate(const QString& name) const
{
    // Returns a pointer to the stored template, or nullptr when the name is unknown.
    auto it = m_templates.constFind(name);
    return it == m_templates.constEnd() ? nullptr : &*it;
}

// A template already stored under the name is replaced, so a subsystem can also override one from
// buildCatalogue.
void TmyDataBase::RegisterTemplate(const QString& name, const TStatementTemplate& t)
{
    m_templates.insert(name, t);
}

// ---------------------------------------------------------------- operations

int TmyDataBase::GetKey(TKeyFamily family)
{
    try {
        // Removes what an interrupted earlier call may have left, since a transaction that is
        // still active could not be started anew.
        DBFGetKey.Close();
        if (DBFGetKeyTransaction.isActive())
            DBFGetKeyTransaction.rollback();
        DBFGetKeyTransaction.start();
        DBFGetKey.setParam(QStringLiteral("GENTYPE"), static_cast<int>(family));
        DBFGetKey.Open();
        // A missing row is turned into a database error, so it takes the same path as a failed
        // query: rollback, report and -1.
        if (DBFGetKey.IsEmpty())
            throw TDbError(QStringLiteral("Procedura GET_KEY nie zwróciła klucza"), 0, 0);
        const int key = DBFGetKey.value(0, 0).toInt();
        DBFGetKey.Close();
        // Committed at once and apart from the caller's work, so other users do not wait for the
        // key until that work ends. If the caller later gives up, the number is simply skipped.
        DBFGetKeyTransaction.commit();
        return key;
    } catch (const TDbError& e) {
        DBFGetKey.Close();
        DBFGetKeyTransaction.rollbackQuietly();
        ReportError(e.message(), 79001);
        // Stands for failure; the caller has to test for it before using the number as a key.
        return -1;
    }
}

// The answer has three states, and testing the optional alone only tells whether the question
// could be answered. The caller has to look at the value inside to learn whether the record
// exists.
std::optional<bool> TmyDataBase::RecordExists(const QString& table, const QString& keyColumn,
                                              const QVariant& key, qint64 siteCode)
{
    bool found = true;
    const TWorkResult r =
        RunUnitOfWork(*this, {.role = TUnitRole::AdHoc, .siteCode = siteCode}, [&](TUnit& u) {
            // table and column are program constants, the value a parameter
            TDbStatement& q = u.execute(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                                            keyColumn + QStringLiteral(" = :KEY"),
                                        {{QStringLiteral("KEY"), key}});
            // One fetched row settles it, so the remaining rows are not read.
            found = q.fetch();
        });
    // a failed question is no answer: the caller stops instead of taking it for a duplicate
    return r ? std::optional<bool>(found) : std::nullopt;
}

// Reads the same query again with the parameters already set. Unlike OpenList it attaches no
// display conversions, and it adds the list's name to the message because the error code is the
// same for all lists.
bool TmyDataBase::ReopenDataset(TDataSet* ds)
{
    if (!ds)
        return false;
    try {
        ds->Close();
        ds->Open();
        return true;
    } catch (const TDbError& e) {
        ReportError(e.message() + u' ' + ds->Name(), 702011);
        return false;
    }
}

// False can mean a missing data set, no matching row or a database error; only the error is
// reported. LocateByText works the same way for text, under its own code.
bool TmyDataBase::LocateByNumber(TDataSet* ds, const QString& column, qint64 value)
{
    try {
        return ds && ds->Locate(column, QVariant(qlonglong(value)));
    } catch (const TDbError& e) {
        ReportError(e.message(), 2030);
        return false;
    }
}

bool TmyDataBase::LocateByText(TDataSet* ds, const QString& column, const QString& text)
{
    try {
        return ds && ds->Locate(column, QVariant(text));
    } catch (const TDbError& e) {
        ReportError(e.message(), 1030);
        return false;
    }
}

bool TmyDataBase::LoadGlobalNotes()
{
    int filled = 0;
    const TWorkResult r = RunUnitOfWork(*this, TUnitRole::AdHoc, 23, [&](TUnit& u) {
        // The count starts again inside the work, so a repeated run fills the array from the
        // beginning instead of continuing after the first attempt.
        filled = 0;
        TDbStatement& q = u.execute(QStringLiteral("SELECT * FROM GLOBALNOTES ORDER BY IDNOTE"));
        const int cData = q.columnIndex(QStringLiteral("DATA"));
        const int cDesc = q.columnIndex(QStringLiteral("DESCRIPTION"));
        const int cRes = q.columnIndex(QStringLiteral("RESERVED"));
        // The count is tested before fetching, so a full array ends the loop without reading
        // another row and rows beyond its size are ignored.
        while (filled < kGlobalNoteCount && q.fetch()) {
            TGlobalNote& n = GlobalNotes[filled++];
            n.date = q.value(cData).toString().left(10);
            n.note = q.value(cDesc).toString().left(255);
            n.reserved = q.value(cRes).toString().left(10);
        }
    });
    // Empties the places that received no row, so notes from an earlier load do not linger. With
    // three rows, places 0 to 2 are filled and the rest become blank.
    for (int i = filled; i < kGlobalNoteCount; ++i)
        GlobalNotes[i] = TGlobalNote();
    return r.ok();
}

bool TmyDataBase::SaveGlobalNotes()
{
    const TWorkResult done = RunUnitOfWork(*this, TUnitRole::AdHoc, 22, [&](TUnit& u) {
        // Deleting and inserting belong to one unit of work, so the table is replaced as a whole.
        u.execute(QStringLiteral("DELETE FROM GLOBALNOTES"));
        TDbStatement& q =
            u.statement(QStringLiteral("INSERT INTO GLOBALNOTES (IDNOTE, DATA, DESCRIPTION, "
                                       "RESERVED) VALUES (:IDNOTE, :DATA, :DESCRIPTION, :RESERVED)"));
        for (int i = 0; i < kGlobalNoteCount; ++i) {
            const TGlobalNote& n = GlobalNotes[i];
            // Place 0 is stored as IDNOTE 1, and LoadGlobalNotes reads in IDNOTE order. Blank
            // notes are written as well; leaving them out would move the later ones forward at the
            // next load.
            q.setInteger(QStringLiteral("IDNOTE"), i + 1);
            q.setString(QStringLiteral("DATA"), n.date.left(10));
            q.setString(QStringLiteral("DESCRIPTION"), n.note.left(255));
            q.setString(QStringLiteral("RESERVED"), n.reserved.left(10));
            q.execute();
        }
    });
    return done.ok();
}

// Returns the stored text for one kind of e-mail. If the kind has no row yet, an empty one is
// inserted, so that a later update finds a row to change. An empty result therefore also occurs
// when the unit of work failed.
QString TmyDataBase::GetEmailDefinition(int kindKey)
{
    QString body;
    const TWorkResult r = RunUnitOfWork(*this, TUnitRole::AdHoc, 112131, [&](TUnit& u) {
        body.clear();
        const QVariantMap key{{QStringLiteral("IDEMAIL"), kindKey}};
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT BODY FROM EMAILDEFINITIONS WHERE IDEMAIL=:IDEMAIL"), key);
        const bool found = q.fetch();
        if (found)
            body = q.value(0).toString();
        // The query is finished before the same unit executes the insert.
        q.close();
        if (!found)
            u.execute(QStringLiteral("INSERT INTO EMAILDEFINITIONS (IDEMAIL, BODY) VALUES (:IDEMAIL, '')"),
                      key);
    });
    return r ? body : QString();
}

void TmyDataBase::FillOrderNumbers(QStringList* list)
{
    list->clear();
    RunUnitOfWork(*this, TUnitRole::AdHoc, 42115, [&](TUnit& u) {
        // Cleared again within the work, so a repeated run does not list the numbers twice. The
        // clearing before it covers the case that the work never starts.
        list->clear();
        TDbStatement& q =
            u.execute(QStringLiteral("SELECT NUMBER FROM ORDERS ORDER BY NUMBER COLLATE PL_PL"));
        while (q.fetch())
            list->append(q.value(0).toString());
    });
}

void TmyDataBase::FillVatRates(QStringList* list)
{
    // The list starts with an entry of a single blank, ahead of the rates, and this entry is there
    // even when the query cannot run.
    const QStringList first{QStringLiteral(" ")};
    *list = first;
    RunUnitOfWork(*this, TUnitRole::AdHoc, 211810, [&](TUnit& u) {
        *list = first;
        TDbStatement& q = u.execute(
            QStringLiteral("SELECT DESCRIPTION FROM DICTIONARY WHERE IDTYPE='VATST' ORDER BY DESCRIPTION "
                           "COLLATE PL_PL_NUM")); // by value: 0, 5, 8, 23
        while (q.fetch())
            list->append(q.value(0).toString());
    });
}

// Executes the script in DBFMySqlTransaction and answers only with success or failure. On failure
// the step that ExecuteScriptLines reported goes to the log together with the message, and the
// user is not told here.
bool TmyDataBase::RunScript(const QStringList& lines)
{
    int step = 0;
    QString message;
    if (ExecuteScriptLines(DataBase, DBFMySqlTransaction, lines, &step, &message))
        return true;
    WriteErrorLog(QStringLiteral("[0000131936]  log:") + QString::number(step) + u' ' + oneLine(message));
    return false;
}
