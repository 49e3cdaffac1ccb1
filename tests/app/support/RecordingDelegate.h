#pragma once

// An actions delegate that records what it is told, as "name" entries with
// the objects beside them. A QObject, so holders that watch their delegate
// see it go.

#include "ActionsDelegate.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

class RecordingDelegate : public QObject, public ActionsDelegate
{
public:
    QStringList actions;
    QVariantList objects;

    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        actions << actionName;
        objects << object;
    }
};
