#include "AboutViewController.h"

#include "AppIcon.h"
#include "LocalizedStrings.h"
#include "TouchBarIdentifiers.h"
#include "VellUtilsVersion.h"
#include "VividodiAppDelegate.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSide = 128;

const QString kWebsiteItem = QStringLiteral(".about.website");
const QString kReleaseNotesItem = QStringLiteral(".about.releasenotes");
const QString kUserGuideItem = QStringLiteral(".about.userguide");
} // namespace

AboutViewController::AboutViewController(QObject* parent)
    : QObject(parent)
    , m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("AboutView"));

    m_close1Btn = new QToolButton(m_view);
    m_close1Btn->setObjectName(QStringLiteral("close1Btn"));
    m_close1Btn->setText(QStringLiteral("\u2715"));
    m_close1Btn->setAutoRaise(true);
    m_close1Btn->setToolTip(NSLocalizedString(QStringLiteral("Close")));

    // The icon is a picture; its button lies over it, clear, so the picture
    // stays when the button is hidden.
    auto* iconView = new QLabel(m_view);
    iconView->setObjectName(QStringLiteral("iconView"));
    iconView->setPixmap(AppIcon::icon().pixmap(kIconSide, kIconSide));
    iconView->setFixedSize(kIconSide, kIconSide);
    m_vividodiIconBtn = new QToolButton(m_view);
    m_vividodiIconBtn->setObjectName(QStringLiteral("vividodiIconBtn"));
    m_vividodiIconBtn->setFixedSize(kIconSide, kIconSide);
    m_vividodiIconBtn->setAutoRaise(true);
    m_vividodiIconBtn->setCursor(Qt::PointingHandCursor);
    m_vividodiIconBtn->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    auto* iconCell = new QGridLayout;
    iconCell->addWidget(iconView, 0, 0);
    iconCell->addWidget(m_vividodiIconBtn, 0, 0);

    m_appNameLabel = new QLabel(NSLocalizedString(QStringLiteral("CorvantideVividodi")), m_view);
    m_appNameLabel->setObjectName(QStringLiteral("appNameLabel"));
    QFont nameFont = m_appNameLabel->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    m_appNameLabel->setFont(nameFont);

    m_appVersionLabel = new QLabel(NSLocalizedString(QStringLiteral("AboutVersionFormat"))
                                       .arg(VellUtils::bundleVersionStr(), VellUtils::buildVersionStr()),
                                   m_view);
    m_appVersionLabel->setObjectName(QStringLiteral("appVersionLabel"));

    m_copyrightLabel = new QLabel(NSLocalizedString(QStringLiteral("AboutCopyright")), m_view);
    m_copyrightLabel->setObjectName(QStringLiteral("copyrightLabel"));
    m_copyrightLabel->setWordWrap(true);

    m_corvantideLogoBtn = new QToolButton(m_view);
    m_corvantideLogoBtn->setObjectName(QStringLiteral("corvantideLogoBtn"));
    m_corvantideLogoBtn->setText(NSLocalizedString(QStringLiteral("MakerName")));
    m_corvantideLogoBtn->setAutoRaise(true);

    m_close2Btn = new QPushButton(NSLocalizedString(QStringLiteral("Close")), m_view);
    m_close2Btn->setObjectName(QStringLiteral("close2Btn"));

    m_privacyPolicyBtn = new QPushButton(NSLocalizedString(QStringLiteral("PrivacyPolicy")), m_view);
    m_privacyPolicyBtn->setObjectName(QStringLiteral("privacyPolicyBtn"));
    m_privacyPolicyBtn->setFlat(true);
    m_privacyPolicyBtn->setCursor(Qt::PointingHandCursor);

    m_buttonStrip = new QWidget(m_view);
    m_buttonStrip->setObjectName(QStringLiteral("buttonStrip"));
    m_websiteBtn = new QPushButton(NSLocalizedString(QStringLiteral("OurWebsite")), m_buttonStrip);
    m_websiteBtn->setObjectName(QStringLiteral("websiteBtn"));
    m_releaseNotesBtn = new QPushButton(NSLocalizedString(QStringLiteral("ReleaseNotes")), m_buttonStrip);
    m_releaseNotesBtn->setObjectName(QStringLiteral("releaseNotesBtn"));
    m_userGuideBtn = new QPushButton(NSLocalizedString(QStringLiteral("UserGuide")), m_buttonStrip);
    m_userGuideBtn->setObjectName(QStringLiteral("userGuideBtn"));
    auto* stripLayout = new QHBoxLayout(m_buttonStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addStretch(1);
    for (QPushButton* button : {m_websiteBtn, m_releaseNotesBtn, m_userGuideBtn})
        stripLayout->addWidget(button);
    stripLayout->addStretch(1);

    for (QLabel* label : {m_appNameLabel, m_appVersionLabel, m_copyrightLabel})
        label->setAlignment(Qt::AlignHCenter);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(m_close1Btn);
    topRow->addStretch(1);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_corvantideLogoBtn);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_close2Btn);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addLayout(topRow);
    auto* iconRow = new QHBoxLayout;
    iconRow->addStretch(1);
    iconRow->addLayout(iconCell);
    iconRow->addStretch(1);
    layout->addLayout(iconRow);
    layout->addSpacing(8);
    layout->addWidget(m_appNameLabel);
    layout->addWidget(m_appVersionLabel);
    layout->addSpacing(12);
    layout->addWidget(m_copyrightLabel);
    layout->addWidget(m_privacyPolicyBtn, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_buttonStrip);
    layout->addSpacing(8);
    layout->addLayout(bottomRow);

    connect(m_close1Btn, &QToolButton::clicked, this, &AboutViewController::closeBtnAction);
    connect(m_close2Btn, &QPushButton::clicked, this, &AboutViewController::closeBtnAction);
    connect(m_vividodiIconBtn, &QToolButton::clicked, this, &AboutViewController::vividodiIconBtnAction);
    connect(m_corvantideLogoBtn, &QToolButton::clicked, this, &AboutViewController::corvantideLogoBtnAction);
    connect(m_websiteBtn, &QPushButton::clicked, this, &AboutViewController::vividodiIconBtnAction);
    connect(m_releaseNotesBtn, &QPushButton::clicked, this, &AboutViewController::releaseNotesBtnAction);
    connect(m_userGuideBtn, &QPushButton::clicked, this, &AboutViewController::userGuideBtnAction);
    connect(m_privacyPolicyBtn, &QPushButton::clicked, this, &AboutViewController::showPrivacyPolicy);
    refreshLightOrDarkMode();
}

AboutViewController::~AboutViewController()
{
    if (m_view && m_view->parent() == nullptr)
        delete m_view;
}

void AboutViewController::setButtonsShown(bool shown)
{
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_corvantideLogoBtn, m_vividodiIconBtn, m_close1Btn, m_close2Btn, m_privacyPolicyBtn, m_websiteBtn,
             m_releaseNotesBtn, m_userGuideBtn}) {
        button->setEnabled(shown);
        button->setVisible(shown);
    }
    m_buttonStrip->setVisible(shown);
}

void AboutViewController::closeBtnAction()
{
    if (m_window)
        m_window->close();
}

void AboutViewController::refreshLightOrDarkMode()
{
    // The privacy policy reads as a link in the appearance's link colour.
    QPalette linkPalette = QApplication::palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    m_privacyPolicyBtn->setPalette(linkPalette);
    if (m_view)
        m_view->update();
}

std::optional<QStringList> AboutViewController::makeTouchBar()
{
    if (!VividodiAppDelegate::hasTouchBarAPI())
        return std::nullopt;
    using namespace TouchBarIdentifiers;
    return QStringList{kFlexibleSpace, identifier(kWebsiteItem), identifier(kReleaseNotesItem),
                       identifier(kUserGuideItem), kFlexibleSpace, kOtherItemsProxy};
}

std::optional<TouchBarItem> AboutViewController::makeTouchbarItemForIdentifier(const QString& identifier)
{
    const auto button = [&identifier](const char* titleKey, std::function<void()> action) {
        return VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(NSLocalizedString(QLatin1String(titleKey)),
                                                                    QString(), true, std::move(action), identifier);
    };
    const QString suffix = TouchBarIdentifiers::suffixOf(identifier);
    if (suffix == kWebsiteItem)
        return button("OurWebsite", [this] { vividodiIconBtnAction(); });
    if (suffix == kReleaseNotesItem)
        return button("ReleaseNotes", [this] { releaseNotesBtnAction(); });
    if (suffix == kUserGuideItem)
        return button("UserGuide", [this] { userGuideBtnAction(); });
    return std::nullopt;
}
