#pragma once
class QPlainTextEdit;

// A memo field takes at most `maxChars` characters, as its database column does:
// typing or pasting beyond that is cut off at the limit (never inside a surrogate
// pair), so a save never fails on the column's length.
void LimitPlainTextLength(QPlainTextEdit* edit, int maxChars);
