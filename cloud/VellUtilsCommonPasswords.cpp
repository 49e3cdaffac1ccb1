#include "VellUtilsSignupChecks.h"

#include <QStringList>

namespace VellUtils {

// Passwords people choose most, and the stems they build them from: common
// passwords, keyboard runs, given names, sports and teams, car makes, brand
// and service names, everyday words and the words of a film set. Entries are
// lower case, 3 to 13 characters; the easily-guessed test also reads a
// password with its leet digits turned into letters and with the marks and
// digits at its ends taken off, so "Passw0rd!" and "2024movie" are caught.
const QStringList& commonPasswordList()
{
    static const QStringList list = [] {
        static const char* const kEntries[] = {
            "password", "passw0rd", "passwort", "password1", "secret", "letmein", "welcome", "trustno1", "iloveyou",
            "whatever", "abc123", "monkey", "dragon", "master", "shadow", "sunshine", "princess", "superstar", "qwerty",
            "qwerty123", "qwertyuiop", "asdfgh", "asdfghjkl", "zxcvbnm", "azerty", "123456", "1234567", "12345678",
            "123456789", "1234567890", "111111", "000000", "654321", "123123", "121212", "qazwsx", "1q2w3e", "1qaz2wsx",
            "qwe123", "zaq12wsx", "changeme", "default", "admin", "administrator", "login", "guest", "access", "freedom",
            "starwars", "batman", "superman", "pokemon", "matrix", "michael", "jennifer", "jessica", "ashley", "daniel",
            "charlie", "thomas", "robert", "jordan", "jordan23", "hannah", "andrew", "joshua", "matthew", "amanda", "sophie",
            "olivia", "emma", "oliver", "harry", "jack", "george", "william", "sarah", "nicole", "football", "baseball",
            "soccer", "hockey", "basketball", "tennis", "golfer", "cricket", "rugby", "yankees", "lakers", "cowboys",
            "steelers", "arsenal", "chelsea", "liverpool", "barcelona", "juventus", "celtics", "packers", "mustang",
            "ferrari", "porsche", "corvette", "mercedes", "toyota", "honda", "nissan", "subaru", "volvo", "audi", "chevy",
            "jaguar", "google", "facebook", "youtube", "netflix", "amazon", "apple", "microsoft", "samsung", "adobe",
            "twitter", "iphone", "android", "windows", "computer", "internet", "summer", "winter", "spring", "autumn",
            "flower", "garden", "coffee", "cookie", "chocolate", "banana", "orange", "purple", "silver", "golden", "diamond",
            "tiger", "lion", "eagle", "falcon", "hunter", "killer", "ranger", "cowboy", "love", "lovely", "sweet", "angel",
            "baby", "friend", "family", "happy", "hello", "movie", "camera", "action", "director", "producer", "editor",
            "script", "scene", "slate", "clapper", "gaffer", "grip", "boom", "lights", "studio", "cinema", "film", "footage",
            "shoot", "take", "cutting", "timecode"
        };
        QStringList entries;
        for (const char* entry : kEntries)
            entries << QString::fromLatin1(entry);
        return entries;
    }();
    return list;
}

} // namespace VellUtils
