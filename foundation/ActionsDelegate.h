#pragma once

// Callbacks by action name: a component that finishes work tells its
// delegate what happened with one name and one object.

#include <QString>
#include <QVariant>

class ActionsDelegate
{
public:
    virtual ~ActionsDelegate() = default;

    virtual void doActionNamedWithObject(const QString& actionName, const QVariant& object) = 0;

    // Optional question to the delegate; nothing by default.
    virtual QVariant objectForAction(const QString& actionName)
    {
        Q_UNUSED(actionName);
        return QVariant();
    }
};

// Answers of the choices sheets.
class ChoicesDelegate
{
public:
    virtual ~ChoicesDelegate() = default;
    virtual void userChoseContext(const QVariant& choice, const QString& context) = 0;
};
