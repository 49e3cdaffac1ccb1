#pragma once

// The desktop's colour scheme as the XDG desktop portal publishes it: the
// setting "color-scheme" of the namespace "org.freedesktop.appearance"
// (0 no preference, 1 prefer dark, 2 prefer light), read once when made
// and followed through the portal's "SettingChanged" signal.
//
// Where the session offers no portal (no session bus, no portal service, no
// answer in time) the scheme is taken from the desktop's own palette as it
// stood before the application set its own, which is light unless a theme
// says otherwise. No preference counts as light.

#include "SystemColorScheme.h"

#include <QDBusConnection>
#include <QVariant>

#include <optional>

class QDBusMessage;

class PortalColorScheme : public SystemColorScheme
{
    Q_OBJECT

public:
    static constexpr int kDefaultReadTimeoutMs = 300;

    // The session bus unless another connection is given (tests run a bus
    // of their own).
    explicit PortalColorScheme(QObject* parent = nullptr);
    PortalColorScheme(const QDBusConnection& connection, int readTimeoutMs, QObject* parent = nullptr);

    bool prefersDark() const override;
    // Whether the portal answered.
    bool portalAnswered() const { return m_portalValue.has_value(); }

    // A portal value, however deeply wrapped in variants, as a scheme value;
    // nullopt when it is not a number.
    static std::optional<uint> schemeValue(const QVariant& value);

private slots:
    // "SettingChanged" (namespace, key, value).
    void settingChanged(const QDBusMessage& message);

private:
    void readCurrentValue(int timeoutMs);

    QDBusConnection m_connection;
    std::optional<uint> m_portalValue;
};
