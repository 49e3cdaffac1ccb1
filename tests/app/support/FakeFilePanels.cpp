#include "FakeFilePanels.h"

#include "PlaceholderSheet.h"

QDialog* FakeFilePanels::beginOpenPanel(SheetHost& host, const OpenPanelRequest& request,
                                        std::function<void(const QString& path)> chosen)
{
    Shown shown;
    shown.kind = Kind::Open;
    shown.openRequest = request;
    shown.chosen = std::move(chosen);
    return begin(host, std::move(shown));
}

QDialog* FakeFilePanels::beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                                        std::function<void(const QString& path)> chosen)
{
    Shown shown;
    shown.kind = Kind::Save;
    shown.saveRequest = request;
    shown.chosen = std::move(chosen);
    return begin(host, std::move(shown));
}

QDialog* FakeFilePanels::begin(SheetHost& host, Shown shown)
{
    const size_t index = m_shown.size();
    shown.host = &host;
    m_shown.push_back(std::move(shown));
    QDialog* sheet = PlaceholderSheet::begin(host, QStringLiteral("fakePanel"), [this, index](int) {
        Shown& ended = m_shown[index];
        ended.ended = true;
        const QString path = m_answer;
        m_answer.clear();
        if (ended.chosen)
            ended.chosen(path);
    });
    m_shown[index].sheet = sheet;
    return sheet;
}

const FakeFilePanels::Shown* FakeFilePanels::current() const
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        if (!it->ended)
            return &*it;
    }
    return nullptr;
}

bool FakeFilePanels::choose(const QString& path)
{
    const Shown* panel = current();
    if (panel == nullptr || panel->sheet.isNull())
        return false;
    m_answer = path;
    panel->host->endSheet(panel->sheet, path.isEmpty() ? 0 : 1);
    return true;
}
