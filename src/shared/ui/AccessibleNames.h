#pragma once
class QLabel;
class QWidget;

// The caption beside a field names it: the caption becomes the field's buddy and
// the field's accessible name is the caption's text without "&", the colon and
// blanks at the ends, so a screen reader says what the user reads.
void NameByLabel(QLabel* caption, QWidget* field);
