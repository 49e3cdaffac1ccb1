#include "CloudTestAccounts.h"

#include <QCryptographicHash>
#include <QHash>

#include <mutex>

namespace {

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The values as the envelope carries them: the client escapes some.
QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

struct CloudTestAccounts::State {
    mutable std::mutex mutex;
    QHash<QString, Account> accounts;
    QHash<QString, QString> lastTokens;
};

std::shared_ptr<CloudTestAccounts> CloudTestAccounts::install(CloudTestService& service)
{
    auto accounts = std::make_shared<CloudTestAccounts>();
    accounts->d = std::make_shared<State>();
    const std::shared_ptr<State> state = accounts->d;
    using Rule = CloudTestService::TokenRule;

    service.addOperation({QStringLiteral("SignUp/"), Rule::None, [state](const CloudTestRequest& request, CloudTestService&) {
        const QString email = request.element(QStringLiteral("username"));
        if (!email.contains(QLatin1Char('@')))
            return CloudTestReply::failure(QStringLiteral("SignUp/"), 1402, QStringLiteral("Invalid e-mail address"));
        std::lock_guard lock(state->mutex);
        if (state->accounts.contains(email.toLower()))
            return CloudTestReply::failure(QStringLiteral("SignUp/"), 1400, QStringLiteral("Account exists"));
        Account account;
        account.email = email.toLower();
        account.password = unescaped(request.element(QStringLiteral("password")));
        account.firstName = unescaped(request.element(QStringLiteral("NameFirst")));
        account.lastName = unescaped(request.element(QStringLiteral("NameLast")));
        account.name = account.firstName + QLatin1Char(' ') + account.lastName;
        account.activated = false;
        state->accounts.insert(account.email, account);
        return CloudTestReply::success(QStringLiteral("SignUp/"));
    }});

    service.addOperation({QStringLiteral("SignUp/SendActivation/"), Rule::None, [](const CloudTestRequest&, CloudTestService&) {
        return CloudTestReply::success(QStringLiteral("SignUp/SendActivation/"));
    }});

    service.addOperation({QStringLiteral("SignIn/"), Rule::None, [state](const CloudTestRequest& request, CloudTestService& owner) {
        const QString email = request.element(QStringLiteral("username"));
        std::optional<Account> account;
        {
            std::lock_guard lock(state->mutex);
            if (state->accounts.contains(email))
                account = state->accounts.value(email);
        }
        if (!account || request.element(QStringLiteral("password")) != sha1Hex(account->password + email + owner.apiKey()))
            return CloudTestReply::failure(QStringLiteral("SignIn/"), 1104, QStringLiteral("Wrong e-mail address or password"));
        if (!account->activated)
            return CloudTestReply::failure(QStringLiteral("SignIn/"), 1116, QStringLiteral("Account not activated"));
        const QString token = owner.issueToken(email);
        {
            std::lock_guard lock(state->mutex);
            state->lastTokens.insert(email, token);
        }
        return CloudTestReply::success(QStringLiteral("SignIn/"))
            .element(QStringLiteral("name"), CloudTestReply::escaped(account->name))
            .element(QStringLiteral("session_token"), token)
            .element(QStringLiteral("url"), QStringLiteral("https://cloud.corvantide.invalid/questions/"))
            .element(QStringLiteral("has_security_questions"), account->securityQuestion.isEmpty() ? QStringLiteral("no")
                                                                                                   : QStringLiteral("YES"))
            .element(QStringLiteral("exp"), QStringLiteral("3600"));
    }});

    service.addOperation({QStringLiteral("SignOut/"), Rule::Required, [](const CloudTestRequest& request, CloudTestService& owner) {
        owner.revokeToken(request.element(QStringLiteral("session_token")));
        return CloudTestReply::success(QStringLiteral("SignOut/"))
            .element(QStringLiteral("ref"), request.element(QStringLiteral("ref")));
    }});

    service.addOperation({QStringLiteral("AccountManagement/requestresetpw/"), Rule::None,
                          [state](const CloudTestRequest& request, CloudTestService&) {
        std::lock_guard lock(state->mutex);
        const auto it = state->accounts.constFind(request.element(QStringLiteral("username")));
        if (it == state->accounts.constEnd() || it->securityQuestion.isEmpty())
            return CloudTestReply::failure(QStringLiteral("AccountManagement/requestresetpw/"), 1403, QStringLiteral("Unknown account"));
        return CloudTestReply::success(QStringLiteral("AccountManagement/requestresetpw/"))
            .element(QStringLiteral("security_question"), CloudTestReply::escaped(it->securityQuestion))
            .element(QStringLiteral("question_id"), it->questionID);
    }});

    service.addOperation({QStringLiteral("AccountManagement/resetpw/"), Rule::None,
                          [state](const CloudTestRequest& request, CloudTestService&) {
        std::lock_guard lock(state->mutex);
        const auto it = state->accounts.constFind(request.element(QStringLiteral("username")));
        const bool right = it != state->accounts.constEnd()
            && request.element(QStringLiteral("question_id")) == it->questionID
            && unescaped(request.element(QStringLiteral("security_answer"))).compare(it->securityAnswer, Qt::CaseInsensitive) == 0;
        if (!right)
            return CloudTestReply::failure(QStringLiteral("AccountManagement/resetpw/"), 1118, QStringLiteral("Wrong answer"));
        return CloudTestReply::success(QStringLiteral("AccountManagement/resetpw/"));
    }});
    return accounts;
}

void CloudTestAccounts::addAccount(const Account& account)
{
    std::lock_guard lock(d->mutex);
    d->accounts.insert(account.email, account);
}

void CloudTestAccounts::activate(const QString& email)
{
    std::lock_guard lock(d->mutex);
    if (d->accounts.contains(email))
        d->accounts[email].activated = true;
}

std::optional<CloudTestAccounts::Account> CloudTestAccounts::account(const QString& email) const
{
    std::lock_guard lock(d->mutex);
    if (!d->accounts.contains(email))
        return std::nullopt;
    return d->accounts.value(email);
}

QString CloudTestAccounts::lastTokenOf(const QString& email) const
{
    std::lock_guard lock(d->mutex);
    return d->lastTokens.value(email);
}
