#pragma once
// The element a record of the tree belongs to, joined in the record's own query: its
// own name in PNAME, MNAME or TNAME (exactly one is set while the element exists),
// the ancestors of a group or task in ANCPNAME and ANCMNAME, its project and status.
#include <QString>

// The select-list part; alias: the record table's alias (its IDPROJECT is the element key).
QString ElementColumns();
// The join lines that go with ElementColumns (one string, lines joined by "\n").
QString ElementJoins(const QString& alias);
// The condition that drops records of deleted elements.
QString ElementExists();

// "Projekt", "Grupa zadań" or "Zadanie" by ASSIGNEDTO.
QString LevelWord(int level);
// The element's name, with fullNames the ancestors " -> " in front.
QString ElementDisplayName(int level, const QString& pname, const QString& mname, const QString& tname,
                           const QString& ancestorProject, const QString& ancestorGroup, bool fullNames);
