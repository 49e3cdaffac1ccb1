#include "DeviceIdentifier.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace DeviceIdentifier {

QString platformSerialNumber()
{
    return digestForMachineId(QSysInfo::machineUniqueId());
}

QString digestForMachineId(const QByteArray& machineId)
{
    if (machineId.isEmpty())
        return QString();
    // The salt keeps the digest apart from what any other program derives
    // from the same id.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("Corvantide Vividodi device:"));
    hash.addData(machineId);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

} // namespace DeviceIdentifier
