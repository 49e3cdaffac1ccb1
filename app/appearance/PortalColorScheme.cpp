#include "PortalColorScheme.h"

#include "Appearance.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr uint kPreferDark = 1;
} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent)
    : PortalColorScheme(QDBusConnection::sessionBus(), kDefaultReadTimeoutMs, parent)
{
}

PortalColorScheme::PortalColorScheme(const QDBusConnection& connection, int readTimeoutMs, QObject* parent)
    : SystemColorScheme(parent)
    , m_connection(connection)
{
    if (!m_connection.isConnected())
        return;
    // The whole message: a slot with typed arguments is refused until the
    // bus's types are registered, which nothing guarantees this early.
    if (!m_connection.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                              SLOT(settingChanged(QDBusMessage))))
        VELL_LOG(QStringLiteral("the desktop portal's changes cannot be followed"));
    readCurrentValue(readTimeoutMs);
}

// Read once, waiting a moment at most: the first window is painted in the
// right scheme, and a session without a portal costs no more than that.
void PortalColorScheme::readCurrentValue(int timeoutMs)
{
    // "Read" answers on every portal version ("ReadOne" only on newer ones).
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        VELL_LOG(QStringLiteral("no colour scheme from the desktop portal: %1").arg(reply.errorName()));
        return;
    }
    m_portalValue = schemeValue(reply.arguments().constFirst());
}

bool PortalColorScheme::prefersDark() const
{
    if (m_portalValue)
        return *m_portalValue == kPreferDark;
    return Appearance::isSystemDark();
}

std::optional<uint> PortalColorScheme::schemeValue(const QVariant& value)
{
    QVariant inner = value;
    // The portal wraps the value in one variant ("Read" in two).
    for (int depth = 0; depth < 4; ++depth) {
        if (inner.canConvert<QDBusVariant>() && inner.metaType() == QMetaType::fromType<QDBusVariant>()) {
            inner = qvariant_cast<QDBusVariant>(inner).variant();
            continue;
        }
        if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = qvariant_cast<QDBusArgument>(inner);
            if (argument.currentType() != QDBusArgument::VariantType)
                return std::nullopt;
            QDBusVariant unwrapped;
            argument >> unwrapped;
            inner = unwrapped.variant();
            continue;
        }
        break;
    }
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    const int type = inner.metaType().id();
    const bool numeric = type == QMetaType::UInt || type == QMetaType::Int || type == QMetaType::UChar
        || type == QMetaType::UShort || type == QMetaType::Short || type == QMetaType::ULongLong
        || type == QMetaType::LongLong;
    if (!ok || !numeric)
        return std::nullopt;
    return number;
}

void PortalColorScheme::settingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3 || arguments.at(0).toString() != kNamespace || arguments.at(1).toString() != kKey)
        return;
    const std::optional<uint> scheme = schemeValue(arguments.at(2));
    if (!scheme || scheme == m_portalValue)
        return;
    m_portalValue = scheme;
    emit colorSchemeChanged();
}
