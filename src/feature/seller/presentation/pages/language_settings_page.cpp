/*
 * Lists the offered languages and applies the one that is tapped. A tap runs the page's choose,
 * which changes the language and then takes the page off the navigator. The texts and the check
 * mark are refreshed when Qt delivers a language change event, so the rows never update themselves
 * on a tap.
 */
#include "feature/seller/presentation/pages/language_settings_page.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/seller/presentation/widgets/language_sheet.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/flag_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace zv {

namespace {

class LanguageRow final : public QWidget {
public:
    LanguageRow(OfferedLanguage language, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_language(std::move(language)), m_onTap(std::move(onTap))
    {
        // The name must be set before the style sheet, whose selector is built from it and so
        // confines the hover colour to this row.
        setObjectName(QStringLiteral("languageRow_") + m_language.code);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("QWidget#%1:hover { background: %2; }")
                          .arg(objectName(), withOpacity(AppTheme::current().scheme().onSurface, 0.05).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(16);
        auto *flag = plainLabel(this);
        flag->setPixmap(languageFlag(m_language.code, 18));
        // Lets the mouse through to the row, which handles the tap as a whole.
        flag->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_name = plainLabel(this);
        m_name->setFont(TextStyle{16, 1.4, 400, 0, {}}.font());
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_check = plainLabel(this);
        m_check->setObjectName(QStringLiteral("languageRowCheck"));
        m_check->setFixedSize(24, 24);
        m_check->setPixmap(SvgIcon::pixmap(QStringLiteral("check"), AppTheme::current().scheme().primary, 24, 2.0));
        row->addWidget(flag);
        row->addWidget(m_name, 1);
        row->addWidget(m_check);
        refresh();
    }
    // Does both the first fill and later updates, so it may only run once the labels exist.
    void refresh()
    {
        m_name->setText(Translator::nativeName(m_language.code));
        m_check->setVisible(isSameLanguage(Translator::instance().language(), m_language.code));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the row and released outside does not count. Calling the
        // callback is the last step, as it can close the page this row belongs to.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    OfferedLanguage m_language;
    std::function<void()> m_onTap;
    QLabel *m_name;
    QLabel *m_check;
};

} // namespace

LanguageSettingsPage::LanguageSettingsPage(Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_navigator(navigator)
{
    setObjectName(QStringLiteral("languageSettingsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new CustomAppBar(t("language.title"), this);
    column->addWidget(m_bar);
    for (const OfferedLanguage &language : languagesToList()) {
        // The code is copied into the callback, because the loop's reference is gone by the time
        // of a tap.
        const QString code = language.code;
        auto *row = new LanguageRow(language, [this, code] { choose(code); }, this);
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
}

LanguageSettingsPage::~LanguageSettingsPage() = default;

void LanguageSettingsPage::choose(const QString &code)
{
    // Becomes null if the page is destroyed during the language change. It is tested before
    // m_navigator, which is a member and may not be read after that.
    QPointer<LanguageSettingsPage> self(this);
    changeInterfaceLanguage(code);
    // A late completion never closes another route: only this page leaves the stack.
    if (self && m_navigator && m_navigator->contains(this))
        m_navigator->removePage(this);
}

void LanguageSettingsPage::refresh()
{
    m_bar->setTitle(t("language.title"));
    // The cast holds because only LanguageRow objects are appended. The list stores plain widgets
    // since that class is local to this source file.
    for (QWidget *row : std::as_const(m_rows))
        static_cast<LanguageRow *>(row)->refresh();
}

void LanguageSettingsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace zv
