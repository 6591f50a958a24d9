/*
 * Turns raw typing in a line edit into changed() and submitted(). User edits go to onEdited(),
 * which keeps the text in m_pending and restarts a single-shot timer; the timer, Enter or clear()
 * ends the wait. Text set by code bypasses onEdited(), because QLineEdit sends textEdited for user
 * input only. A running timer is the mark that a change is still unreported, so m_pending counts
 * only while it runs.
 */
#include "shared/widgets/app_search_text_field.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVariant>

namespace zv {

namespace {
const QColor kGrey(0x9E, 0x9E, 0x9E);
}

AppSearchTextField::AppSearchTextField(QWidget *parent)
    : QFrame(parent), m_box(new QFrame(this)), m_edit(new QLineEdit(m_box)), m_clear(new QToolButton(m_box)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("appSearchTextField"));
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->addWidget(m_box);

    m_box->setObjectName(QStringLiteral("appSearchBox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_boxLayout = new QHBoxLayout(m_box);
    m_boxLayout->setContentsMargins(16, 0, 8, 0);
    m_boxLayout->setSpacing(8);

    auto *icon = plainLabel(m_box);
    icon->setObjectName(QStringLiteral("appSearchIcon"));
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("search"), kGrey, 20, devicePixelRatioF()));
    icon->setFixedSize(20, 20);
    m_boxLayout->addWidget(icon);

    m_edit->setObjectName(QStringLiteral("appSearchInput"));
    m_edit->setFont(TextStyle{14, 1.4, 400, 0, {}}.font());
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, kGrey);
    m_edit->setPalette(palette);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit#appSearchInput { background: transparent; border: none;"
                                         " padding: 10px 0px; color: #1C1B1F; selection-background-color: %1; }")
                              .arg(withOpacity(AppTheme::current().scheme().primary, 0.30).name(QColor::HexArgb)));
    m_boxLayout->addWidget(m_edit, 1);

    m_clear->setObjectName(QStringLiteral("appSearchClearButton"));
    applyTexts(this, [this] {
        // A hint the page gave stays; the page retranslates it.
        if (!m_edit->property("pageHint").toBool())
            m_edit->setPlaceholderText(kitText("shared_widgets.search_hint", "Search"));
        m_clear->setToolTip(kitText("shared_widgets.clear", "Clear"));
    });
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setIcon(SvgIcon::icon(QStringLiteral("close"), kGrey, 18));
    m_clear->setIconSize(QSize(18, 18));
    // Without focus of its own, a click on the button leaves the keyboard in the input, so the
    // user can type on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 14px;"
                                          " padding: 5px; } QToolButton:hover { background: rgba(0, 0, 0, 15); }"));
    m_clear->hide();
    m_boxLayout->addWidget(m_clear);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { Q_EMIT changed(m_pending); });
    // textEdited covers the user's edits, while the next connection takes textChanged so that the
    // clear button also follows setText() and clear().
    connect(m_edit, &QLineEdit::textEdited, this, &AppSearchTextField::onEdited);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_edit, &QLineEdit::returnPressed, this, &AppSearchTextField::onSubmit);
    connect(m_clear, &QToolButton::clicked, this, &AppSearchTextField::clear);
    updateLook();
}

AppSearchTextField::~AppSearchTextField()
{
    m_timer->stop();
}

QString AppSearchTextField::text() const
{
    return m_edit->text();
}

void AppSearchTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

void AppSearchTextField::setHintText(const QString &hint)
{
    m_edit->setProperty("pageHint", true);
    m_edit->setPlaceholderText(hint);
}

void AppSearchTextField::setBackgroundColor(std::optional<QColor> color)
{
    m_background = std::move(color);
    updateLook();
}

void AppSearchTextField::setOuterMargins(const QMargins &margins)
{
    layout()->setContentsMargins(margins);
}

void AppSearchTextField::setDebounce(int ms)
{
    m_debounceMs = std::max(0, ms);
}

void AppSearchTextField::setTrailingAction(QWidget *button)
{
    // Handing over the current button again must stop here, since the delete below would destroy
    // it.
    if (m_trailing == button)
        return;
    // The field owns its action, so the old one is destroyed; null just removes it. m_trailing is
    // a QPointer, so a button deleted elsewhere reads as null and is not deleted twice.
    delete m_trailing;
    m_trailing = button;
    if (button) {
        button->setParent(m_box);
        m_boxLayout->addWidget(button);
        // setParent() hides a widget, so it has to be shown again.
        button->show();
    }
}

bool AppSearchTextField::hasPendingChange() const
{
    return m_timer->isActive();
}

void AppSearchTextField::clear()
{
    // Stopped first, or the old pending text would be reported after the empty one.
    m_timer->stop();
    m_edit->clear();
    Q_EMIT changed(QString());
}

void AppSearchTextField::onEdited(const QString &text)
{
    if (m_debounceMs == 0) {
        Q_EMIT changed(text);
        return;
    }
    m_pending = text;
    // start() restarts a running timer: with 500 ms, edits at 0, 200 and 400 ms give one report at
    // 900 ms, with the last text.
    m_timer->start(m_debounceMs);
}

void AppSearchTextField::onSubmit()
{
    // Enter does not wait for the pause: a pending change is reported now.
    if (m_timer->isActive()) {
        // Stopped before the signal, so the timer does not report the same text again and a
        // listener sees no pending change.
        m_timer->stop();
        Q_EMIT changed(m_pending);
    }
    Q_EMIT submitted(m_edit->text());
}

void AppSearchTextField::updateLook()
{
    const QColor strip = m_background.value_or(AppTheme::current().scheme().primary);
    // HexArgb keeps the alpha of a half-transparent strip, which plain name() would drop. The
    // selectors go by object name, so the rules do not spread to the inner widgets.
    setStyleSheet(QStringLiteral("QFrame#appSearchTextField { background: %1; border: none; }"
                                 " QFrame#appSearchBox { background: #FFFFFF; border: none; border-radius: 12px; }")
                      .arg(strip.name(QColor::HexArgb)));
}

} // namespace zv
