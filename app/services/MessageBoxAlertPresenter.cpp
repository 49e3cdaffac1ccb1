#include "MessageBoxAlertPresenter.h"

#include "AppIcon.h"
#include "LocalizedStrings.h"
#include "SheetHost.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int kIconSide = 64;

} // namespace

QDialog* MessageBoxAlertPresenter::beginAlert(SheetHost& host, const AlertContent& alert,
                                              std::function<void(int response)> ended)
{
    auto* box = new QMessageBox(host.sheetParent());
    // An alert carries the application's icon and a bold title, whatever it says.
    box->setIconPixmap(AppIcon::icon().pixmap(kIconSide, kIconSide));
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    if (auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
    }
    // Summaries are columns split by tabs ("26\ttimed notes exported"): their
    // lines are short and never wrap, or a line's end falls into the number column.
    auto* messageLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (messageLabel != nullptr && alert.message.contains(QLatin1Char('\t')))
        messageLabel->setWordWrap(false);

    QList<QAbstractButton*> buttons;
    if (alert.buttonTitles.isEmpty()) {
        buttons << box->addButton(NSLocalizedString(QStringLiteral("OK")), QMessageBox::AcceptRole);
    } else {
        for (int i = 0; i < alert.buttonTitles.size(); ++i) {
            const QMessageBox::ButtonRole role = i == alert.cancelButtonIndex ? QMessageBox::RejectRole
                                                                              : QMessageBox::AcceptRole;
            buttons << box->addButton(alert.buttonTitles.at(i), role);
        }
    }
    // The first button answers Return, as the platform's first button does.
    if (auto* first = qobject_cast<QPushButton*>(buttons.value(0)))
        box->setDefaultButton(first);
    if (alert.cancelButtonIndex >= 0 && alert.cancelButtonIndex < buttons.size())
        box->setEscapeButton(buttons.at(alert.cancelButtonIndex));

    const QPointer<QMessageBox> guard(box);
    host.beginSheet(box, [guard, buttons, ended = std::move(ended)](int) {
        int response = kNoButtonResponse;
        if (guard) {
            const int index = static_cast<int>(buttons.indexOf(guard->clickedButton()));
            if (index >= 0)
                response = kFirstButtonResponse + index;
            guard->deleteLater();
        }
        if (ended)
            ended(response);
    });
    return box;
}
