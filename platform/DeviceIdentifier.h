#pragma once

// The identifier this machine gives the cloud service in place of a hardware
// serial number: a salted digest of the system's machine id, so the service
// can tell devices apart without ever learning the id itself.

#include <QByteArray>
#include <QString>

namespace DeviceIdentifier {

// 64 upper-case hexadecimal digits; empty when the system has no machine id.
QString platformSerialNumber();

// The same digest of any machine id (empty for an empty id).
QString digestForMachineId(const QByteArray& machineId);

} // namespace DeviceIdentifier
