#pragma once
#include <QIcon>
#include <QImage>
#include <QList>

class QComboBox;

// What the picture of a status shows, so that its shape alone tells the status:
// a clock for work in preparation, a play arrow for active work, a tick for
// finished work and a cross for cancelled work.
enum class TStatusSign { Clock, Play, Tick, Cross, None };
TStatusSign StatusSign(int status); // status 1..4; None for any other number

// The sign alone, dark on transparent, size x size pixels.
QImage StatusSignImage(TStatusSign sign, int size = 16);

// The picture of an element of a level (0 project, 1 task group, 2 task; any other
// level: the sign alone, as status lists show it) and a status (1..4). The tree,
// the report tree and the status lists all take their pictures from here.
QIcon StatusIcon(int level, int status);

// The twelve node pictures: projects 0-3, groups 4-7, tasks 8-11, one per status
// (in preparation, active, finished, cancelled). Drawn once, on first use.
const QList<QIcon>& ProjectTreeIcons();

// Gives every entry of a status list (item data = status number) its status picture.
void SetStatusListIcons(QComboBox* list);
