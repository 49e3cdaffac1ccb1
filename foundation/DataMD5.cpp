/*
 * Hashes the whole array in one call; empty input also yields a full digest.
 */
#include "DataMD5.h"

#include <QCryptographicHash>

namespace DataMD5 {

QString MD5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace DataMD5
