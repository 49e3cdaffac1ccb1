#pragma once

// Archives that lie about themselves, as a hostile service may send them.

#include <QByteArray>
#include <QtEndian>

namespace CloudTestArchives {

// The zip archive with the uncompressed size of every entry rewritten, in
// the local headers and in the central directory alike: a few bytes that
// claim to unpack to `size`.
inline QByteArray withClaimedEntrySize(QByteArray zip, quint32 size)
{
    char field[4];
    qToLittleEndian(size, field);
    for (const auto& [signature, offset] : {std::pair{"PK\x03\x04", 22}, std::pair{"PK\x01\x02", 24}}) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            zip.replace(at + offset, 4, QByteArray(field, 4));
    }
    return zip;
}

} // namespace CloudTestArchives
