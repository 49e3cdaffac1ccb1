#include "WindowSheetHost.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>

WindowSheetHost::WindowSheetHost(QWidget* window)
    : m_window(window)
{
}

WindowSheetHost::~WindowSheetHost()
{
    for (Attached& a : m_attached) {
        QObject::disconnect(a.finished);
        QObject::disconnect(a.destroyed);
    }
}

QWidget* WindowSheetHost::sheetParent() const
{
    return m_window;
}

QDialog* WindowSheetHost::attachedSheet() const
{
    for (auto it = m_attached.rbegin(); it != m_attached.rend(); ++it) {
        if (!it->sheet.isNull())
            return it->sheet;
    }
    return nullptr;
}

void WindowSheetHost::beginSheet(QDialog* sheet, std::function<void(int)> ended)
{
    if (sheet == nullptr)
        return;
    const bool already = std::any_of(m_attached.begin(), m_attached.end(),
                                     [sheet](const Attached& a) { return a.identity == sheet; });
    if (already)
        return;
    if (m_window && sheet->parentWidget() != m_window)
        sheet->setParent(m_window, Qt::Dialog | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);

    Attached attached;
    attached.sheet = sheet;
    attached.identity = sheet;
    attached.ended = std::move(ended);
    attached.finished = QObject::connect(sheet, &QDialog::finished, &m_receiver,
                                         [this, sheet](int result) { sheetDidEnd(sheet, result); });
    attached.destroyed = QObject::connect(sheet, &QObject::destroyed, &m_receiver,
                                          [this, sheet] { sheetDidEnd(sheet, QDialog::Rejected); });
    m_attached.push_back(std::move(attached));
    sheet->open();
}

void WindowSheetHost::endSheet(QDialog* sheet, int result)
{
    const bool attached = std::any_of(m_attached.begin(), m_attached.end(),
                                      [sheet](const Attached& a) { return a.identity == sheet && !a.sheet.isNull(); });
    if (attached)
        sheet->done(result);
}

void WindowSheetHost::sheetDidEnd(const QDialog* sheet, int result)
{
    auto it = std::find_if(m_attached.begin(), m_attached.end(),
                           [sheet](const Attached& a) { return a.identity == sheet; });
    if (it == m_attached.end())
        return;
    QObject::disconnect(it->finished);
    QObject::disconnect(it->destroyed);
    std::function<void(int)> ended = std::move(it->ended);
    m_attached.erase(it);
    if (ended)
        ended(result);
}
