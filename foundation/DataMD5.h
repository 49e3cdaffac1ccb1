#pragma once

// The MD5 digest of data, as the cloud service names downloaded files' sums.

#include <QByteArray>
#include <QString>

namespace DataMD5 {

// 32 lower-case hexadecimal characters.
QString MD5(const QByteArray& data);

} // namespace DataMD5
