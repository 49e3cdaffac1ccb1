#pragma once

// A cloud client talking to the test service: the service signs with a key
// of the test's own (so expected digests can be written down), the client is
// given the same key and a fixed clock, the settings point it at the
// service's loopback address, and delays run on a virtual clock.

#include "CloudTestApp.h"
#include "CloudTestService.h"
#include "RERiziv.h"
#include "VellServerSession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// 128 characters, chosen for the tests.
inline const QString kTestAPIKey = QStringLiteral(
    "Zqumpm08hsE8JNpjJOQGa2rb19FlY0mG1ylvuhfJXqIEnomef2mSJ5CMTIeg1ZTVnVv2fgKD0f6YYIgrCOX6Jhw7Hd11XzWL8MHpoKEzViXZya8cdFOcVwWBhqG5KSFd");
// Seconds since 2001 of every request the tests sign.
constexpr double kTestRequestTime = 786000000.1234;
inline const QString kTestRequestTimeText = QStringLiteral("786000000.1234");

class CloudClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<CloudTestService>(kTestAPIKey);
        m_app = std::make_unique<CloudTestApp>(m_service->baseURL());
        m_client = std::make_unique<RERiziv>();
        // A base address that cannot resolve: only the settings' loopback
        // override may send anything anywhere.
        CloudServiceSettings settings = CloudServiceSettings::fromBuild();
        settings.serviceBaseURL = QStringLiteral("https://cloud.corvantide.invalid");
        settings.devServiceBaseURL = QStringLiteral("https://cloud-dev.corvantide.invalid");
        settings.apiKey = kTestAPIKey;
        m_client->setServiceSettings(settings);
        m_client->setAbsoluteTimeSource([] { return kTestRequestTime; });
        m_client->setActionsDelegate(&m_actions);
    }

    void TearDown() override
    {
        m_client.reset();
        m_app.reset();
        m_service.reset();
    }

    // Records every call of the handler as "handler <name>" in m_events.
    void recordHandlers(const QStringList& names)
    {
        for (const QString& name : names) {
            m_client->setReplyHandler(name, [this, name](const CloudReply& reply) {
                m_events.append(QStringLiteral("handler ") + name);
                m_replies.append(reply);
            });
        }
    }

    // Runs the event loop, and every delayed step at once on the virtual
    // clock, until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                m_app->clock().runUntilIdle();
                return condition();
            },
            timeoutMs);
    }

    std::unique_ptr<CloudTestService> m_service;
    std::unique_ptr<CloudTestApp> m_app;
    std::unique_ptr<RERiziv> m_client;
    RecordingActions m_actions;
    QStringList m_events;
    QList<CloudReply> m_replies;
};
