#include "NetworkMonitor.h"

#include "NotificationCenter.h"

void NetworkMonitor::postChanged()
{
    NotificationCenter::defaultCenter().postNotificationNameObject(QString::fromLatin1(kChangedNotification), this);
}
