#pragma once
#include <QIcon>
#include <QList>

// The twelve node pictures: projects 0-3, groups 4-7, tasks 8-11, one per status
// (in preparation, active, finished, cancelled). Drawn once, on first use.
const QList<QIcon>& ProjectTreeIcons();
