#pragma once
#include <QString>

// Stored password form: an argon2id string (method, parameters, salt and hash in one
// text). Older databases hold plain text: such a value is compared directly once and
// the caller replaces it by the hashed form.
bool IsHashedPassword(const QString& stored);
QString HashPassword(const QString& password); // empty on failure (out of memory)
// true when the password matches; *wasPlain tells that the stored value is still plain text.
bool VerifyPassword(const QString& stored, const QString& password, bool* wasPlain = nullptr);
