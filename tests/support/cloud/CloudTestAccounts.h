#pragma once

// The account side of the test service: a table of accounts and the
// operations that sign up, send the activation mail, sign in, sign out and
// reset a password against it.
//
// - "SignUp/": a new address becomes an account that still needs activating
//   (FAIL 1400 when it exists, 1402 when it has no "@").
// - "SignIn/": the digest must be SHA-1(password + account + API key); an
//   unknown account or a wrong digest answers FAIL 1104, an account not yet
//   activated FAIL 1116; success issues a fresh session token.
// - "SignOut/": revokes the token it carries.
// - "AccountManagement/requestresetpw/" and ".../resetpw/": the account's
//   security question, and its answer (FAIL 1118 when wrong).
//
// The table is shared with the server's threads and locks itself.

#include "CloudTestService.h"

#include <QString>

#include <memory>
#include <optional>

class CloudTestAccounts
{
public:
    struct Account {
        QString email;
        QString password;
        QString name;
        bool activated = true;
        QString securityQuestion;
        QString questionID;
        QString securityAnswer;
        QString firstName;
        QString lastName;
    };

    // Adds the operations to the service; the table lives as long as the
    // service's operations hold it.
    static std::shared_ptr<CloudTestAccounts> install(CloudTestService& service);

    void addAccount(const Account& account);
    void activate(const QString& email);
    std::optional<Account> account(const QString& email) const;
    // The token the last sign-in of that account was given.
    QString lastTokenOf(const QString& email) const;

private:
    struct State;
    std::shared_ptr<State> d;
};
