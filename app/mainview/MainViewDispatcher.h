#pragma once

// The main view's tables of work by name: the actions that components send
// it (`doActionNamedWithObject`), the answers of the choices sheets (by the
// sheet's title, the localized text of a key) and the menu and button
// commands. Each concern of the main view (lists, FCPXML commands, backups,
// cloud, ...) fills its own rows from its own source file when the view is
// made, so commands are added without touching one shared switch.
//
// Look-up: an exact name first; then the prefix rows in the order they were
// added, the first that the name begins with acting. A name that matches no
// row does nothing. Adding an exact name twice is a programming error: the
// first row stays and the second is logged.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class MainViewDispatcher
{
public:
    using ActionHandler = std::function<void(const QVariant& object)>;
    using ChoiceHandler = std::function<void(const QVariantList& choices, const QString& context)>;
    using CommandHandler = std::function<void()>;
    using CommandValidator = std::function<bool()>;

    // ---- Actions ----
    void onAction(const QString& name, ActionHandler handler);
    // Every name that begins with the prefix, unless an exact row takes it.
    void onActionPrefix(const QString& prefix, ActionHandler handler);
    // True when a row acted.
    bool dispatchAction(const QString& name, const QVariant& object) const;
    bool handlesAction(const QString& name) const;

    // ---- Choice answers; the sheet's context is the localized text of the key ----
    void onChoice(const QString& contextKey, ChoiceHandler handler);
    // Contexts that begin with the localized text of the key ("MergeProjects" + target).
    void onChoicePrefix(const QString& contextKey, ChoiceHandler handler);
    bool dispatchChoice(const QVariantList& choices, const QString& context) const;

    // ---- Commands of the menus and buttons ----
    // `validate` is the command's own enabling rule for names the main
    // view's menu rules do not cover; without one such a name is disabled.
    void onCommand(const QString& name, CommandHandler handler, CommandValidator validate = {});
    bool hasCommand(const QString& name) const;
    // Runs the command's handler; false when there is none.
    bool runCommand(const QString& name) const;
    // The command's own enabling rule, when it was given one.
    bool hasOwnValidator(const QString& name) const;
    bool ownValidatorAllows(const QString& name) const;

    QStringList actionNames() const;
    QStringList commandNames() const;

private:
    struct PrefixRow {
        QString prefix;
        ActionHandler handler;
    };
    struct ChoiceRow {
        QString contextKey;
        bool prefix = false;
        ChoiceHandler handler;
    };
    struct Command {
        CommandHandler handler;
        CommandValidator validate;
    };

    QHash<QString, ActionHandler> m_actions;
    QList<PrefixRow> m_prefixActions;
    QList<ChoiceRow> m_choices;
    QHash<QString, Command> m_commands;
};
