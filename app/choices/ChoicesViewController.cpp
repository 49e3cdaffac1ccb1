#include "ChoicesViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "VividodiPrefs.h"

namespace {

const QString kReplaceLogDataKey = QStringLiteral("replaceLogDataOnImportCbox");

bool isContextOfKey(const QString& context, const char* key)
{
    return context == NSLocalizedString(QLatin1String(key));
}

} // namespace

ChoicesViewController::ChoicesViewController(QObject* parent)
    : QObject(parent)
{
}

ChoicesViewController::~ChoicesViewController() = default;

void ChoicesViewController::showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
    const QVariantList& choices, const QStringList& options, const QVariantList& values, const QString& title,
    const QString& prompt, bool multiChoice, ChoicesDelegate* delegate, const QString& actionBtnTitle)
{
    m_context = title;
    m_choicesDelegate = WatchedPointer<ChoicesDelegate>(delegate);
    m_choicesArray = choices;
    m_optionsArray = options;
    m_valuesArray = values;
    m_isMultiChoice = multiChoice;
    m_prompt = prompt;
    m_doneBtnTitle = actionBtnTitle.isEmpty() ? NSLocalizedString(QStringLiteral("Done")) : actionBtnTitle;

    m_popupIndex = -1;
    if (isMergeContext() && !m_optionsArray.isEmpty()) {
        m_popupIndex = 0;
        if (!m_choicesArray.isEmpty()) {
            const int chosen = int(m_optionsArray.indexOf(m_choicesArray.first().toString()));
            if (chosen >= 0)
                m_popupIndex = chosen;
        }
    }
    reloadData();
}

ChoicesViewController::Row ChoicesViewController::rowAt(int row) const
{
    Row shown;
    if (row < 0 || row >= m_optionsArray.size())
        return shown;
    const QString& option = m_optionsArray.at(row);
    std::tie(shown.title, shown.detail) = titleAndDetailOfOption(option);
    shown.hasDetailColumn = option.contains(QLatin1Char('\t'));
    shown.checked = row < m_valuesArray.size() && m_choicesArray.contains(m_valuesArray.at(row));
    shown.isMergeTarget = m_isMultiChoice && isMergeContext() && shown.title == popupSelectedTitle();
    return shown;
}

std::pair<QString, QString> ChoicesViewController::titleAndDetailOfOption(const QString& option)
{
    const qsizetype tab = option.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {option, QString()};
    // Further tabs belong to nothing.
    const QString detail = option.mid(tab + 1).section(QLatin1Char('\t'), 0, 0);
    return {option.left(tab), detail};
}

bool ChoicesViewController::isMergeContext() const
{
    return isContextOfKey(m_context, "MergeProjects");
}

bool ChoicesViewController::isDoneBtnEnabled() const
{
    // Merging needs a target and at least one project to fold into it.
    return !isMergeContext() || m_choicesArray.size() > 1;
}

bool ChoicesViewController::isReplaceLogDataCboxShown() const
{
    return isContextOfKey(m_context, "ChooseProjectsToImport");
}

bool ChoicesViewController::replaceLogDataOnImport() const
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs != nullptr && prefs->integerForKey(kReplaceLogDataKey) == 1;
}

QString ChoicesViewController::popupLabel() const
{
    return isMergeContext() ? NSLocalizedString(QStringLiteral("IntoProject")).toUpper() : QString();
}

QString ChoicesViewController::popupSelectedTitle() const
{
    if (!isMergeContext() || m_popupIndex < 0 || m_popupIndex >= m_optionsArray.size())
        return QString();
    return m_optionsArray.at(m_popupIndex);
}

void ChoicesViewController::doneBtnAction()
{
    close();
    reportChoicesToDelegate();
}

void ChoicesViewController::cancelBtnAction()
{
    close();
}

void ChoicesViewController::checkAllBtnAction()
{
    m_choicesArray = m_valuesArray;
    reloadData();
}

void ChoicesViewController::checkNoneBtnAction()
{
    m_choicesArray.clear();
    checkmarkMergedProjectChoice();
    reloadData();
}

bool ChoicesViewController::validateMenuItem(const QString& action) const
{
    return action == QLatin1String("selectAll") || action == QLatin1String("selectNone");
}

bool ChoicesViewController::validateMenuItem(const QString& action, QAction* item)
{
    Q_UNUSED(item);
    return validateMenuItem(action);
}

void ChoicesViewController::performMenuAction(const QString& action, QAction* item)
{
    Q_UNUSED(item);
    if (action == QLatin1String("selectAll"))
        selectAll();
    else if (action == QLatin1String("selectNone"))
        selectNone();
}

void ChoicesViewController::popupBtnAction(int index)
{
    if (!isMergeContext() || index < 0 || index >= m_optionsArray.size())
        return;
    m_popupIndex = index;
    const QString target = m_optionsArray.at(index);
    if (!m_choicesArray.contains(target))
        m_choicesArray.append(target);
    reloadData();
}

void ChoicesViewController::choiceRowBtnAction(int row, bool on)
{
    if (row < 0 || row >= m_valuesArray.size())
        return;
    const QVariant value = m_valuesArray.at(row);
    if (!m_isMultiChoice) {
        if (on) {
            m_choicesArray = {value};
            reloadData();
        }
        return;
    }
    if (on) {
        if (!m_choicesArray.contains(value)) {
            m_choicesArray.append(value);
            reloadData();
        }
        return;
    }
    if (m_choicesArray.removeAll(value) > 0) {
        reloadData();
        // The merge target cannot be unchecked.
        checkmarkMergedProjectChoice();
    }
}

void ChoicesViewController::replaceLogDataOnImportCboxAction(bool checked)
{
    myApp()->savePrefsForKeyForStateOfCheckbox(kReplaceLogDataKey, checked ? 1 : 0);
    emit changed();
}

void ChoicesViewController::close()
{
    if (m_closer)
        m_closer();
}

void ChoicesViewController::reportChoicesToDelegate()
{
    ChoicesDelegate* delegate = m_choicesDelegate.get();
    if (delegate == nullptr)
        return;
    QString context = m_context;
    if (isMergeContext())
        context += popupSelectedTitle();
    delegate->userChoseContext(m_choicesArray, context);
}

void ChoicesViewController::reloadData()
{
    emit changed();
}

void ChoicesViewController::checkmarkMergedProjectChoice()
{
    if (isMergeContext())
        popupBtnAction(m_popupIndex);
}
