#include "FakeAlertPresenter.h"

#include "LocalizedStrings.h"
#include "PlaceholderSheet.h"

QDialog* FakeAlertPresenter::beginAlert(SheetHost& host, const AlertContent& alert,
                                        std::function<void(int response)> ended)
{
    const size_t index = m_shown.size();
    Shown shown;
    shown.content = alert;
    shown.host = &host;
    m_shown.push_back(shown);
    QDialog* sheet = PlaceholderSheet::begin(host, QStringLiteral("fakeAlert"),
                                             [this, index, ended = std::move(ended)](int result) {
                                                 m_shown[index].ended = true;
                                                 m_shown[index].response = result;
                                                 if (ended)
                                                     ended(result);
                                             });
    m_shown[index].sheet = sheet;
    return sheet;
}

const FakeAlertPresenter::Shown* FakeAlertPresenter::current() const
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        if (!it->ended)
            return &*it;
    }
    return nullptr;
}

bool FakeAlertPresenter::press(const QString& buttonTitle)
{
    const Shown* alert = current();
    if (alert == nullptr)
        return false;
    const QStringList titles = alert->content.buttonTitles.isEmpty()
        ? QStringList{NSLocalizedString(QStringLiteral("OK"))}
        : alert->content.buttonTitles;
    const int index = static_cast<int>(titles.indexOf(buttonTitle));
    if (index < 0)
        return false;
    return answer(kFirstButtonResponse + index);
}

bool FakeAlertPresenter::answer(int response)
{
    const Shown* alert = current();
    if (alert == nullptr || alert->sheet.isNull())
        return false;
    alert->host->endSheet(alert->sheet, response);
    return true;
}
