/*
 * Links a caption to its field and turns its text, say "&Data :", into the spoken name "Data".
 */
#include "AccessibleNames.h"

#include <QLabel>

void NameByLabel(QLabel* caption, QWidget* field)
{
    caption->setBuddy(field);
    QString text = caption->text();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    field->setAccessibleName(text.trimmed());
}
