#pragma once

// Open and save panels that a test answers: each request is recorded and
// shows as an empty sheet on the host; choose() answers the panel showing
// now with a path, cancel() with nothing.

#include "FilePanels.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class FakeFilePanels : public FilePanels
{
public:
    enum class Kind { Open, Save };

    struct Shown {
        Kind kind = Kind::Open;
        OpenPanelRequest openRequest;
        SavePanelRequest saveRequest;
        QPointer<QDialog> sheet;
        SheetHost* host = nullptr;
        std::function<void(const QString&)> chosen;
        bool ended = false;
    };

    QDialog* beginOpenPanel(SheetHost& host, const OpenPanelRequest& request,
                            std::function<void(const QString& path)> chosen) override;
    QDialog* beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                            std::function<void(const QString& path)> chosen) override;

    const std::vector<Shown>& shown() const { return m_shown; }
    const Shown* current() const;

    // Answers the current panel; false when none shows.
    bool choose(const QString& path);
    bool cancel() { return choose(QString()); }

private:
    QDialog* begin(SheetHost& host, Shown shown);

    std::vector<Shown> m_shown;
    // The path handed to `chosen` when the current panel's sheet ends.
    QString m_answer;
};
