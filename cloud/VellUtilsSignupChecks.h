#pragma once

// The tests a new account's details pass on this computer before a sign-up
// is sent: the e-mail address syntax, the password's strength score, the
// easily-guessed test and the breached-password range lookup, with the
// small text tests of the same family. All but the lookup are pure; the
// common-password set is built once per process and never changed.
//
// Lengths are counted in UTF-16 code units, as the texts are QStrings.

#include <QString>

#include <functional>

namespace VellUtils {

// The whole text is an RFC 5322 address whose dot-atom local part and domain
// are lower case (callers lower-case the address first).
bool isValidEmailAddress(const QString& text);

// Every comma-separated address is valid; an empty or all-space text is
// valid, a list ending in a comma is not.
bool areDelimitedEmailsValid(const QString& text);

// 0 (weak), 1 or 2 (strong): points for the length (1 below 6, 2 up to 10,
// 3 from 11) plus one for each of upper case, lower case, digit and one of
// "!@#$%&_"; 3 or less is 0, 4 or 5 is 1, 6 or more is 2.
int strengthForPassword(const QString& password);

// True when the password is empty, contains a product word or a word of the
// account (the e-mail before "@", first or last name, when 3 or more
// characters), is a common password (also read with digits for letters, or
// with marks and digits taken off its ends), or is mostly a run of equal,
// consecutive or neighbouring-key characters.
bool isEasilyGuessedPasswordEmailFirstNameLastName(const QString& password, const QString& email,
                                                   const QString& firstName, const QString& lastName);

// Asks the breached-password range service about the password with only the
// first 5 of its SHA-1's 40 hexadecimal digits. The completion runs once,
// later, on the main thread: the number of breaches the service knows the
// password from, 0 when it knows none, -1 when the lookup failed. Nothing is
// done without a completion.
using BreachCompletion = std::function<void(qint64 count)>;
void checkPasswordBreachedCompletion(const QString& password, BreachCompletion completion);

// 1 when the pattern matches somewhere in the text, else 0 (also for a
// pattern that does not compile, which is logged).
int validateStringWithPatternCaseSensitive(const QString& text, const QString& pattern, bool caseSensitive);

// The fixed list behind the common-password test, lower case.
const QStringList& commonPasswordList();

} // namespace VellUtils
