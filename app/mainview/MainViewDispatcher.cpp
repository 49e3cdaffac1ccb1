/*
 * Stores handlers by name and runs them on request. The dispatch methods and runCommand find a
 * row, copy its handler and call the copy; their result tells whether a row was found, not whether
 * its work succeeded. Exact actions and commands sit in hashes with one row per name, while prefix
 * and choice rows sit in lists, where the order of adding decides between several matches.
 */
#include "MainViewDispatcher.h"

#include "LocalizedStrings.h"
#include "Log.h"

void MainViewDispatcher::onAction(const QString& name, ActionHandler handler)
{
    if (m_actions.contains(name)) {
        VELL_LOG(QStringLiteral("action '%1' has a row already; the second is ignored").arg(name));
        // Builds with assertions stop here; in others the return below keeps the first row.
        Q_ASSERT_X(false, "MainViewDispatcher::onAction", "action registered twice");
        return;
    }
    m_actions.insert(name, std::move(handler));
}

// Repeated prefixes are not checked for. A short prefix added first takes the names of a longer
// one: with "open" before "openRecent", the second row is never reached.
void MainViewDispatcher::onActionPrefix(const QString& prefix, ActionHandler handler)
{
    m_prefixActions.append({prefix, std::move(handler)});
}

bool MainViewDispatcher::dispatchAction(const QString& name, const QVariant& object) const
{
    if (name.isEmpty())
        return false;
    if (const auto exact = m_actions.constFind(name); exact != m_actions.constEnd()) {
        // A copy: the handler may add rows or replace itself while it runs.
        const ActionHandler handler = exact.value();
        handler(object);
        return true;
    }
    for (const PrefixRow& row : m_prefixActions) {
        if (name.startsWith(row.prefix)) {
            // The copy keeps the function alive if the handler adds prefix rows and the list moves
            // its storage. The loop ends right after the call, so its iterators are not used
            // again.
            const ActionHandler handler = row.handler;
            handler(object);
            return true;
        }
    }
    return false;
}

// Follows the same look-up as dispatchAction without running anything, so the two have to change
// together.
bool MainViewDispatcher::handlesAction(const QString& name) const
{
    if (name.isEmpty())
        return false;
    if (m_actions.contains(name))
        return true;
    for (const PrefixRow& row : m_prefixActions) {
        if (name.startsWith(row.prefix))
            return true;
    }
    return false;
}

void MainViewDispatcher::onChoice(const QString& contextKey, ChoiceHandler handler)
{
    m_choices.append({contextKey, false, std::move(handler)});
}

void MainViewDispatcher::onChoicePrefix(const QString& contextKey, ChoiceHandler handler)
{
    m_choices.append({contextKey, true, std::move(handler)});
}

// Keys are translated at each look-up, so rows follow the language in use. Exact and prefix rows
// share one list: unlike with actions, an earlier prefix row beats a later exact one.
bool MainViewDispatcher::dispatchChoice(const QVariantList& choices, const QString& context) const
{
    for (const ChoiceRow& row : m_choices) {
        const QString title = NSLocalizedString(row.contextKey);
        if (row.prefix ? context.startsWith(title) : context == title) {
            const ChoiceHandler handler = row.handler;
            handler(choices, context);
            return true;
        }
    }
    return false;
}

void MainViewDispatcher::onCommand(const QString& name, CommandHandler handler, CommandValidator validate)
{
    if (m_commands.contains(name)) {
        VELL_LOG(QStringLiteral("command '%1' has a handler already; the second is ignored").arg(name));
        Q_ASSERT_X(false, "MainViewDispatcher::onCommand", "command registered twice");
        return;
    }
    m_commands.insert(name, {std::move(handler), std::move(validate)});
}

bool MainViewDispatcher::hasCommand(const QString& name) const
{
    return m_commands.contains(name);
}

bool MainViewDispatcher::runCommand(const QString& name) const
{
    const auto found = m_commands.constFind(name);
    if (found == m_commands.constEnd())
        return false;
    const CommandHandler handler = found->handler;
    handler();
    return true;
}

bool MainViewDispatcher::hasOwnValidator(const QString& name) const
{
    const auto found = m_commands.constFind(name);
    return found != m_commands.constEnd() && bool(found->validate);
}

// False also covers an unknown command and one without a rule; hasOwnValidator tells those cases
// from a refusal.
bool MainViewDispatcher::ownValidatorAllows(const QString& name) const
{
    const auto found = m_commands.constFind(name);
    return found != m_commands.constEnd() && found->validate && found->validate();
}

QStringList MainViewDispatcher::actionNames() const
{
    QStringList names = m_actions.keys();
    for (const PrefixRow& row : m_prefixActions)
        names << row.prefix + QLatin1Char('*');
    // Sorted because QHash returns its keys in no fixed order.
    names.sort();
    return names;
}

QStringList MainViewDispatcher::commandNames() const
{
    QStringList names = m_commands.keys();
    names.sort();
    return names;
}
