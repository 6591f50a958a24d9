/*
 * Runs the sign-in form, with a store lookup that follows what is typed as the identifier. A pause
 * in typing lets m_lookupTimer start fetchUserStores(), whose answer lands in m_stores,
 * m_selectedStoreId and m_notRegistered; updateStoreArea() and updateLoginButton() then draw the
 * page from these members, so they must be called after a change to them. onLogin() validates the
 * fields and hands the credentials and the chosen store to the bloc. Its answer comes back through
 * onState(), which moves on to another page, opens the store sheet or puts the error on the
 * identifier field.
 */
#include "feature/auth/presentation/pages/login_page.h"

#include "core/routing/navigator.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/auth/domain/repositories/auth_repository.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/widgets/auth_icons.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "feature/auth/presentation/widgets/login_store_choice.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/flag_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEasingCurve>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace zv {

namespace {

const QString kTag = QStringLiteral("[LoginPage]");

// Writes a colour for a style sheet with its alpha, from 0 to 255, as the fourth number.
// QColor::name() gives only "#rrggbb" by default, so translucent colours have to go through here.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The login page's own, slightly stronger background.
AuthBackgroundLook gradientBackgroundLook()
{
    AuthBackgroundLook look;
    look.containerOpacity = 0.30;
    look.highestOpacity = 0.70;
    look.blobs = {{1, 20, 0, -30, 130, 0.12}, {0, -40, 1, -80, 120, 0.08}, {0.7, 0, 0.55, 0, 90, 0.06}};
    return look;
}

// A small spinner at the end of the identifier field while the stores are looked up.
class LookupSpinner final : public QWidget {
public:
    explicit LookupSpinner(const QColor &color, QWidget *parent = nullptr) : QWidget(parent), m_color(color)
    {
        setObjectName(QStringLiteral("storeLookupSpinner"));
        setFixedSize(18, 18);
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        // A loop count of -1 repeats until stop() is called, which hideEvent() does.
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation is tied to visibility, so a hidden spinner causes no repaints.
    // updateStoreArea() therefore only has to show or hide it.
    void showEvent(QShowEvent *) override { m_spin->start(); }
    void hideEvent(QHideEvent *) override { m_spin->stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_color, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so the
        // minus sign makes the spinner turn clockwise. At the value 90 the arc starts at -1440,
        // which is six o'clock, and it spans 270 degrees, three quarters of the circle.
        p.drawArc(QRectF(2, 2, 14, 14), int(-m_spin->currentValue().toReal() * 16), 270 * 16);
    }

private:
    QColor m_color;
    QVariantAnimation *m_spin;
};

// The logo: the app icon at 48 on a 72 rounded primary square, scaling in on an elastic curve.
class AppLogo final : public QWidget {
public:
    explicit AppLogo(const ColorScheme &scheme, QWidget *parent = nullptr) : QWidget(parent), m_scheme(scheme)
    {
        setObjectName(QStringLiteral("appLogo"));
        setFixedSize(84, 84);
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        m_anim->setDuration(800);
        m_anim->setEasingCurve(QEasingCurve::OutElastic);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // The class is local to this file, so the end of the entrance is published as a dynamic
        // property that can be read through a plain QObject pointer.
        connect(m_anim, &QVariantAnimation::finished, this, [this] { setProperty("entranceDone", true); });
        const QString path = QStringLiteral(":/assets/images/app_icon.png");
        // Without the resource m_image stays null, and paintEvent() draws letters in its place.
        if (QFile::exists(path))
            m_image = QPixmap(path);
    }
    // During the entrance the scale is the animated value. Otherwise it is m_scale, which is 0
    // before the first show and 1 from then on, so the logo rests at its exact full size.
    qreal scale() const { return m_anim->state() == QAbstractAnimation::Running ? m_anim->currentValue().toReal() : m_scale; }

protected:
    void showEvent(QShowEvent *) override
    {
        // The entrance plays on the first show only; when the page is shown again, the logo is
        // simply there at full size.
        if (m_started)
            return;
        m_started = true;
        m_scale = 1;
        m_anim->start();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal s = scale();
        // The origin moves to the centre first, so that scaling grows the logo from its middle and
        // the rectangles below can be given symmetrically around 0.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(s, s);
        const QRectF square(-36, -36, 72, 72);
        // Fakes a soft shadow with four overlapping faint layers set 3 pixels lower than the
        // square. They run from 80 pixels wide (i = 4) down to 74 (i = 1), so the tint adds up
        // near the square and thins out towards the edge.
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_scheme.primary, 0.05));
            p.drawRoundedRect(square.translated(0, 3).adjusted(-i, -i + 2, i, i), 20 + i, 20 + i);
        }
        p.setBrush(m_scheme.primary);
        p.drawRoundedRect(square, 20, 20);
        const QRectF inner(-24, -24, 48, 48);
        if (!m_image.isNull()) {
            p.drawPixmap(inner, m_image, m_image.rect());
        } else {
            p.setPen(m_scheme.onPrimary);
            p.setFont(authTextFont(24, 800));
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("ZV"));
        }
    }

private:
    ColorScheme m_scheme;
    QVariantAnimation *m_anim;
    QPixmap m_image;
    qreal m_scale = 0;
    bool m_started = false;
};

struct LanguageEntry {
    const char *code;
    const char *flag;
    const char *key;
};
// The picker lists the languages in this order. The code also forms the object name of the option
// and the QLocale that is applied, while the flag text serves as a tooltip.
const LanguageEntry kLanguages[] = {{"en", "\U0001F1EC\U0001F1E7", "language.english"},
                                    {"km", "\U0001F1F0\U0001F1ED", "language.khmer"},
                                    {"ar", "", "language.arabic"}};

// The language picker: a dialog on wide windows, a bottom sheet on narrow ones.
QDialog *makeLanguagePicker(QWidget *anchor, std::function<void()> onChanged)
{
    // The width of the whole window decides, not that of the anchor: 599 gives a bottom sheet, 600
    // a popup 360 wide, and 950 or more a popup 420 wide. Both variants hand the same kind of
    // column to the code below, which fills it without knowing which one it is.
    const int width = anchor->window()->width();
    const ColorScheme &s = AppTheme::current().scheme();
    QDialog *dialog = nullptr;
    QVBoxLayout *column = nullptr;
    if (width >= 600) {
        dialog = new QDialog(anchor->window(), Qt::Popup | Qt::FramelessWindowHint);
        // The popup belongs to the window, so without this attribute a closed picker would stay in
        // memory until the window goes, and another would be added at the next opening.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("languagePicker"));
        dialog->setStyleSheet(QStringLiteral("QDialog#languagePicker { background: %1; border: 1px solid %2;"
                                             " border-radius: 16px; }")
                                  .arg(s.surfaceContainerLow.name(), s.outlineVariant.name()));
        dialog->setFixedWidth(width >= 950 ? 420 : 360);
        column = new QVBoxLayout(dialog);
        column->setContentsMargins(20, 20, 20, 20);
    } else {
        auto *sheet = new BottomSheet(anchor, true, width);
        sheet->setObjectName(QStringLiteral("languagePicker"));
        dialog = sheet;
        column = sheet->column();
    }
    column->setSpacing(8);
    column->addWidget(authText(t("language.title"), 18, 700, s.onSurface, dialog));
    const QString current = Translator::instance().language();
    for (const LanguageEntry &entry : kLanguages) {
        const QString code = QString::fromLatin1(entry.code);
        // Arabic is listed only while it is the interface language, so the current one is marked.
        if (code == u"ar" && current != u"ar")
            continue;
        auto *button = new QPushButton(dialog);
        button->setObjectName(QStringLiteral("languageOption_") + code);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(48);
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(14, 0, 14, 0);
        auto *flag = plainLabel(button);
        flag->setPixmap(languageFlag(code, 16));
        flag->setToolTip(QString::fromUtf8(entry.flag));
        row->addWidget(flag);
        row->addSpacing(6);
        row->addWidget(authText(Translator::nativeName(code), 15, 500, s.onSurface, button));
        row->addStretch(1);
        if (code == current) {
            auto *check = plainLabel(button);
            check->setObjectName(QStringLiteral("languageCheck"));
            check->setPixmap(authIcon(QStringLiteral("check"), s.primary, 20));
            row->addWidget(check);
        }
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }"
                                             " QPushButton:hover { background: %2; }")
                                  .arg(rgba(withOpacity(s.surfaceContainerHighest, 0.5)),
                                       rgba(withOpacity(s.primaryContainer, 0.5))));
        // Changing the locale and calling onChanged run code outside the dialog, which may be gone
        // afterwards. The guard turns null in that case, and close() is skipped.
        QPointer<QDialog> guard(dialog);
        QObject::connect(button, &QPushButton::clicked, dialog, [guard, code, onChanged] {
            // The locale has to change before onChanged runs, because the callback reads the texts
            // again and would otherwise get them in the old language.
            LocaleService::instance().updateLocale(QLocale(code));
            if (onChanged)
                onChanged();
            if (guard)
                guard->close();
        });
        column->addWidget(button);
    }
    return dialog;
}

} // namespace

LoginPage::LoginPage(AuthPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_lookupTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("loginPage"));
    m_lookupTimer->setSingleShot(true);
    m_lookupTimer->setInterval(lookupDelayMs);
    // A coarse timer may fire up to 5 % early; the lookup waits the full delay after the last key.
    m_lookupTimer->setTimerType(Qt::PreciseTimer);
    const ColorScheme &s = AppTheme::current().scheme();

    QVBoxLayout *holderLayout = buildScrollingPage(this, s, gradientBackgroundLook());

    auto *column = new QWidget;
    // Has to come before the connections and update calls below, since it creates the widgets they
    // use.
    buildForm(column);
    holderLayout->addWidget(new AuthResponsivePanel(column));
    holderLayout->addStretch(1);

    connect(m_identifier->lineEdit(), &QLineEdit::textChanged, this, [this] { onIdentifierChanged(); });
    connect(m_lookupTimer, &QTimer::timeout, this, [this] {
        (void)fetchUserStores(m_identifier->text().trimmed());
    });
    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    applyTexts(this, [this] { retranslate(); });
    // These two calls bring the new form in line with its data: with no stores the store area is
    // hidden, and the login button gets its action.
    updateStoreArea();
    updateLoginButton();
}

LoginPage::~LoginPage()
{
    // The timer is a child object and is deleted only by the base class destructor, after the
    // members of this class are gone. Stopping it first rules out a lookup on a page that is half
    // destroyed.
    m_lookupTimer->stop();
}

void LoginPage::buildForm(QWidget *columnWidget)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *greeting = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Texts are left empty throughout this method; retranslate() fills them in, so a text added to
    // the form needs a line there too.
    m_hello = authText(QString(), 30, 800, s.onSurface, columnWidget);
    m_hello->setObjectName(QStringLiteral("loginHello"));
    m_prompt = authText(QString(), 15, 400, s.onSurfaceVariant, columnWidget);
    m_prompt->setWordWrap(true);
    texts->addWidget(m_hello);
    texts->addWidget(m_prompt);
    greeting->addLayout(texts, 1);
    m_logo = new AppLogo(s, columnWidget);
    greeting->addWidget(m_logo, 0, Qt::AlignVCenter);
    column->addLayout(greeting);
    column->addSpacing(24);

    m_identifierLabel = new AuthFieldLabel(QString(), s, columnWidget);
    column->addWidget(m_identifierLabel);
    column->addSpacing(8);
    m_identifier = new AuthTextField(s, QString(), QStringLiteral("person"), columnWidget);
    m_identifier->setObjectName(QStringLiteral("loginIdentifierField"));
    m_identifier->lineEdit()->setObjectName(QStringLiteral("loginIdentifierInput"));
    m_identifier->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_spinner = new LookupSpinner(s.primary);
    m_identifier->setSuffix(m_spinner);
    m_spinner->hide();
    // The first matching problem wins: an empty field, then an unknown identifier, then the last
    // error from the server; an empty optional means the text is valid. Two of the answers come
    // from members, so validating the same text again can give a different result. onState() uses
    // this to show a failed login.
    m_identifier->setValidator([this](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return t("auth.login.identifier_required");
        if (m_notRegistered)
            return t("auth.login.not_registered");
        return m_serverError;
    });
    column->addWidget(m_identifier);

    // The store area keeps its place in the form whatever the lookup finds (also while it is
    // hidden), so the fields below never move under the pointer when the answer comes in.
    m_storeArea = new QWidget(columnWidget);
    m_storeArea->setObjectName(QStringLiteral("storeArea"));
    QSizePolicy keepPlace = m_storeArea->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_storeArea->setSizePolicy(keepPlace);
    auto *area = new QVBoxLayout(m_storeArea);
    area->setContentsMargins(0, 14, 0, 0);
    area->setSpacing(8);
    // updateStoreArea() picks the page by index, so the order of the addWidget() calls matters:
    // the dropdown is 0 and the badge is 1. A stacked widget asks for the size of its largest
    // page, so switching between them leaves the height alone.
    m_storeSlot = new QStackedWidget(m_storeArea);
    m_dropdownBlock = new QWidget(m_storeSlot);
    auto *dropdownColumn = new QVBoxLayout(m_dropdownBlock);
    dropdownColumn->setContentsMargins(0, 0, 0, 0);
    dropdownColumn->setSpacing(8);
    m_branchLabel = new AuthFieldLabel(QString(), s, m_dropdownBlock);
    m_branchLabel->setObjectName(QStringLiteral("storeDropdownLabel"));
    dropdownColumn->addWidget(m_branchLabel);
    m_dropdown = new QComboBox(m_dropdownBlock);
    m_dropdown->setObjectName(QStringLiteral("storeDropdown"));
    m_dropdown->setItemDelegate(newStoreItemDelegate(m_dropdown));
    m_dropdown->setMinimumHeight(48);
    m_dropdown->setFont(authTextFont(15, 500));
    // The padding keeps the store name clear of the two icons laid over the box: the left one
    // covers 14 to 34 and the text starts after 44. The built-in arrow is hidden because the
    // chevron label replaces it.
    m_dropdown->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                       " padding: 0px 36px 0px 44px; }"
                       " QComboBox:focus { border: 2px solid %4; }"
                       " QComboBox::drop-down { border: none; width: 32px; subcontrol-position: center right; }"
                       " QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
                       " QComboBox QAbstractItemView { background: %5; border: 1px solid %3; border-radius: 10px;"
                       " padding: 4px; outline: 0; }")
            .arg(rgba(withOpacity(s.surface, 0.92)), s.onSurface.name(), s.outlineVariant.name(), s.primary.name(),
                 s.surfaceContainerLowest.name()));
    auto *chevron = plainLabel(m_dropdown);
    chevron->setObjectName(QStringLiteral("storeDropdownChevron"));
    chevron->setPixmap(authIcon(QStringLiteral("expand"), s.onSurfaceVariant, 20));
    // Lets clicks on the chevron through to the dropdown, which would otherwise not open there.
    // The store icon gets the same treatment.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setStyleSheet(QStringLiteral("background: transparent;"));
    // The chevron hangs on the right edge and has to move whenever the dropdown is resized, which
    // eventFilter() does. The store icon sits at a fixed place on the left and needs no such help.
    m_dropdown->installEventFilter(this);
    auto *storeIcon = plainLabel(m_dropdown);
    storeIcon->setPixmap(authIcon(QStringLiteral("store"), s.onSurfaceVariant, 20));
    storeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    storeIcon->setStyleSheet(QStringLiteral("background: transparent;"));
    storeIcon->move(14, 14);
    dropdownColumn->addWidget(m_dropdown);
    m_storeSlot->addWidget(m_dropdownBlock);
    // activated is sent for a choice by the user, not for changes made by code. With
    // currentIndexChanged, the clear() in updateStoreArea() would arrive here as index -1, and the
    // empty id would wipe m_selectedStoreId just before it is used to restore the selection.
    connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
        const QString id = m_dropdown->itemData(index).toString();
        m_selectedStoreId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });

    auto *badgeHolder = new QWidget(m_storeSlot);
    auto *badgeColumn = new QVBoxLayout(badgeHolder);
    badgeColumn->setContentsMargins(0, 0, 0, 0);
    m_badge = new QFrame(badgeHolder);
    m_badge->setObjectName(QStringLiteral("singleStoreBadge"));
    m_badge->setStyleSheet(QStringLiteral("QFrame#singleStoreBadge { background: %1; border: 1px solid %2;"
                                          " border-radius: 12px; }")
                               .arg(rgba(withOpacity(s.primaryContainer, 0.45)), rgba(withOpacity(s.primary, 0.35))));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(12, 10, 12, 10);
    badgeRow->setSpacing(10);
    auto *badgeIcon = plainLabel(m_badge);
    badgeIcon->setPixmap(authIcon(QStringLiteral("store"), s.primary, 20));
    badgeRow->addWidget(badgeIcon);
    m_badgeName = authText(QString(), 14, 600, s.onSurface, m_badge);
    m_badgeName->setObjectName(QStringLiteral("singleStoreName"));
    badgeRow->addWidget(m_badgeName, 1);
    auto *badgeCheck = plainLabel(m_badge);
    badgeCheck->setPixmap(authIcon(QStringLiteral("check_circle"), s.primary, 20));
    badgeRow->addWidget(badgeCheck);
    badgeColumn->addWidget(m_badge);
    // The stretch takes the spare height, so the badge stays at the top at its natural size
    // instead of filling the page.
    badgeColumn->addStretch(1);
    m_storeSlot->addWidget(badgeHolder);
    area->addWidget(m_storeSlot);
    column->addWidget(m_storeArea);
    column->addSpacing(18);

    m_passwordLabel = new AuthFieldLabel(QString(), s, columnWidget);
    column->addWidget(m_passwordLabel);
    column->addSpacing(8);
    m_password = new AuthTextField(s, QString(), QStringLiteral("lock"), columnWidget);
    m_password->setObjectName(QStringLiteral("loginPasswordField"));
    m_password->lineEdit()->setObjectName(QStringLiteral("loginPasswordInput"));
    m_password->setObscured(true);
    m_eye = new AuthEyeButton(s);
    m_eye->setObjectName(QStringLiteral("passwordVisibilityButton"));
    m_password->setSuffix(m_eye);
    // The password is checked as typed, without trimming, so one made of spaces passes; onLogin()
    // sends it unchanged as well.
    m_password->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return t("auth.login.password_required");
        return std::nullopt;
    });
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        // One flag drives both the field and the eye icon, so the two cannot drift apart.
        m_passwordObscured = !m_passwordObscured;
        m_password->setObscured(m_passwordObscured);
        m_eye->setObscured(m_passwordObscured);
    });
    column->addWidget(m_password);
    column->addSpacing(6);

    m_forgot = new QPushButton(columnWidget);
    m_forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
    m_forgot->setCursor(Qt::PointingHandCursor);
    m_forgot->setFont(authTextFont(14, 600));
    m_forgot->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 6px 2px; }")
                                .arg(AppTheme::current().primaryText().name()));
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    connect(m_forgot, &QPushButton::clicked, this, [this] {
        if (m_context.navigator)
            detachRoute(m_context.navigator->push(QStringLiteral("/forgot-password")));
    });
    column->addSpacing(14);

    m_loginButton = new AuthPrimaryButton(s, QString(), columnWidget);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setDefaultFor({m_identifier->lineEdit(), m_password->lineEdit()});
    column->addWidget(m_loginButton);
    column->addSpacing(20);

    m_languageSelector = new QPushButton(columnWidget);
    m_languageSelector->setObjectName(QStringLiteral("languageSelector"));
    m_languageSelector->setCursor(Qt::PointingHandCursor);
    auto *selectorRow = new QHBoxLayout(m_languageSelector);
    selectorRow->setContentsMargins(14, 8, 12, 8);
    selectorRow->setSpacing(8);
    m_languageFlag = plainLabel(m_languageSelector);
    m_languageName = authText(QString(), 14, 500, s.onSurface, m_languageSelector);
    m_languageName->setObjectName(QStringLiteral("languageSelectorText"));
    auto *expand = plainLabel(m_languageSelector);
    expand->setPixmap(authIcon(QStringLiteral("expand"), s.onSurfaceVariant, 18));
    // The parts cover most of the button. Ignoring the mouse lets hover and clicks reach the
    // button beneath, and the transparent background lets its hover colour show through. The rule
    // is appended so that a style the label already has is kept.
    for (QLabel *part : {m_languageFlag, m_languageName, expand}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->setStyleSheet(part->styleSheet() + QStringLiteral("background: transparent;"));
        selectorRow->addWidget(part);
    }
    m_languageSelector->setStyleSheet(QStringLiteral("QPushButton#languageSelector { background: %1; border: 1px solid %2;"
                                                     " border-radius: 18px; padding: 0px; }"
                                                     " QPushButton#languageSelector:hover { background: %3; }")
                                          .arg(rgba(withOpacity(s.surface, 0.7)), s.outlineVariant.name(),
                                               rgba(withOpacity(s.primaryContainer, 0.5))));
    column->addWidget(m_languageSelector, 0, Qt::AlignHCenter);
    connect(m_languageSelector, &QPushButton::clicked, this, [this] { openLanguagePicker(); });
}

bool LoginPage::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the chevron at the dropdown's right end.
    if (watched == m_dropdown && event->type() == QEvent::Resize) {
        // Centres the 20-pixel icon vertically and leaves 14 pixels to its right, as much as the
        // store icon has on its left. A dropdown of 300 by 48 puts it at (266, 14).
        if (auto *chevron = m_dropdown->findChild<QLabel *>(QStringLiteral("storeDropdownChevron")))
            chevron->move(m_dropdown->width() - 34, (m_dropdown->height() - 20) / 2);
    }
    // The resize is only observed here; it still goes on to the dropdown, which needs it for its
    // own layout.
    return QWidget::eventFilter(watched, event);
}

void LoginPage::retranslate()
{
    m_hello->setText(t("auth.login.hello"));
    m_prompt->setText(t("auth.login.prompt"));
    m_identifierLabel->setText(t("auth.login.identifier_label"));
    m_identifier->lineEdit()->setPlaceholderText(t("auth.login.identifier_hint"));
    m_passwordLabel->setText(t("auth.login.password_label"));
    m_password->lineEdit()->setPlaceholderText(t("auth.login.password_hint"));
    m_forgot->setText(t("auth.login.forgot_password"));
    m_loginButton->setText(t("auth.login.login_button"));
    m_loginButton->update();
    m_branchLabel->setText(t("auth.login.branch_label"));
    m_dropdown->setPlaceholderText(t("auth.login.branch_hint"));
    // The status chips of the branch list are painted in the new language.
    m_dropdown->update();
    const bool khmer = LocaleService::instance().languageCode() == u"km";
    m_languageName->setText(Translator::nativeName(khmer ? QStringLiteral("km") : QStringLiteral("en")));
    m_languageFlag->setPixmap(languageFlag(khmer ? QStringLiteral("km") : QStringLiteral("en"), 14));
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it, so the size is taken from the layout. It is set again here because the language name
    // changes in width.
    m_languageSelector->setFixedSize(m_languageSelector->layout()->sizeHint());
}

void LoginPage::onIdentifierChanged()
{
    // Both messages were about the previous text and would make the validator refuse the new one.
    if (m_serverError || m_notRegistered) {
        m_serverError.reset();
        m_notRegistered = false;
    }
    // Every edit cancels the pending lookup and, if there is text, starts the full delay again, so
    // a lookup begins only after a pause in typing.
    m_lookupTimer->stop();
    const QString trimmed = m_identifier->text().trimmed();
    // An empty field has nothing to look up, so the results are cleared at once. The loading flag
    // has to be reset here too, because fetchUserStores() clears it only after its awaited answer,
    // and the spinner would otherwise keep turning.
    if (trimmed.isEmpty()) {
        m_stores.clear();
        m_selectedStoreId.reset();
        m_storesLoading = false;
        m_notRegistered = false;
        m_lookups.drop();
        updateStoreArea();
    } else {
        m_lookupTimer->start();
    }
    updateLoginButton();
}

// A coroutine that shows the loading state, waits for the repository and then stores one of three
// outcomes. The identifier is taken by value because the caller passes a temporary, and a
// reference to it would dangle once the coroutine is suspended.
Job<> LoginPage::fetchUserStores(QString identifier)
{
    m_storesLoading = true;
    m_stores.clear();
    m_selectedStoreId.reset();
    m_notRegistered = false;
    updateStoreArea();
    updateLoginButton();
    // This copy lives in the coroutine and keeps the repository alive for as long as the lookup is
    // waiting.
    std::shared_ptr<AuthRepository> repository = m_context.repository;
    // Stays empty if the lookup throws, which keeps a failed lookup apart from an answer that the
    // identifier is unknown.
    std::optional<UserStoresResult> result;
    try {
        const UserStoresResult answer = co_await m_lookups.start(repository->getUserStores(identifier));
        result = answer;
    } catch (const std::exception &error) {
        // A failed lookup is logged but not shown. It leaves no stores and does not mark the
        // identifier as unregistered, so the user can still log in without a store chosen.
        qInfo().noquote() << kTag << "store lookup failed:" << error.what();
    }
    m_storesLoading = false;
    if (!result) {
        m_stores.clear();
        m_selectedStoreId.reset();
        m_notRegistered = false;
    } else if (result->found) {
        m_stores = result->stores;
        // The first store is preselected, so a login works without touching the dropdown. A known
        // identifier with an empty list gets no selection, and first() is not called on it.
        m_selectedStoreId = m_stores.isEmpty() ? std::nullopt : std::optional<QString>(m_stores.first().id);
        m_notRegistered = false;
    } else {
        // Takes the action away from the login button through updateLoginButton() below, until the
        // identifier is edited or another lookup starts.
        m_notRegistered = true;
        m_stores.clear();
        m_selectedStoreId.reset();
    }
    updateStoreArea();
    updateLoginButton();
}

// Redraws the store area from m_stores: two or more stores show the dropdown, exactly one shows
// the badge with its name, and none hides the area, though it keeps its space.
void LoginPage::updateStoreArea()
{
    m_spinner->setVisible(m_storesLoading);
    const bool several = m_stores.size() >= 2;
    const bool one = m_stores.size() == 1;
    m_storeArea->setVisible(several || one);
    m_storeSlot->setCurrentIndex(one ? 1 : 0);
    if (one)
        m_badgeName->setText(m_stores.first().name);
    m_dropdown->clear();
    if (several) {
        for (const StoreInfo &store : std::as_const(m_stores)) {
            m_dropdown->addItem(store.name, store.id);
            // addItem() puts the id under Qt::UserRole, so the status goes one role higher. The
            // item just added is the last one, at count() - 1.
            m_dropdown->setItemData(m_dropdown->count() - 1, store.status, Qt::UserRole + 1);
        }
        // findData() gives -1 for an id that is not in the list. Like a missing selection, that
        // leaves no item current, and the placeholder text is shown.
        m_dropdown->setCurrentIndex(m_selectedStoreId ? m_dropdown->findData(*m_selectedStoreId) : -1);
    }
}

void LoginPage::updateLoginButton()
{
    // Loading here means the bloc's login request; a running store lookup does not hold the button
    // back. An unregistered identifier leaves the button without an action but does not make it
    // look busy.
    const bool loading = std::holds_alternative<AuthLoading>(m_context.bloc->state());
    if (loading || m_notRegistered)
        m_loginButton->setState(loading, nullptr);
    else
        m_loginButton->setState(false, [this] { onLogin(); });
}

bool LoginPage::validateForm()
{
    // Both checks run before they are combined. Joining the calls directly with && would skip the
    // password whenever the identifier is refused, and the user would learn of the second mistake
    // only after correcting the first.
    const bool identifierOk = m_identifier->validate();
    const bool passwordOk = m_password->validate();
    return identifierOk && passwordOk;
}

void LoginPage::onLogin()
{
    // Takes the focus only from a widget inside this page, so a focused field elsewhere in the
    // application is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Must come before validateForm(): the identifier's validator returns this error, so after one
    // failed login a second try with the same identifier would be refused without being sent.
    m_serverError.reset();
    if (!validateForm())
        return;
    m_context.bloc->add(AuthLoginRequested{m_identifier->text().trimmed(), m_password->text(), m_selectedStoreId});
}

void LoginPage::onState()
{
    // Done before the stack check, so the button follows the bloc whatever the page's place in the
    // navigator.
    updateLoginButton();
    // Being anywhere on the stack is enough, not just on top, because signing in can finish while
    // another page covers this one.
    if (!isOnStack(m_context, this))
        return;
    const AuthState &state = m_context.bloc->state();
    if (std::holds_alternative<AuthAuthenticated>(state)) {
        // Pages above (the sheet, the second-factor page) close back first; then this page
        // gives way to the main page.
        QTimer::singleShot(0, this, [this] {
            // Asked again because the event loop has run in between and the page may have left the
            // stack. If the page itself is destroyed first, the timer drops the call, as this page
            // is its context object.
            if (isOnStack(m_context, this))
                replaceTopWithSeller(m_context);
        });
    } else if (const auto *mfa = std::get_if<AuthMfaRequired>(&state)) {
        detachRoute(m_context.navigator->push(QStringLiteral("/mfa"), mfa->tempToken));
    } else if (const auto *otp = std::get_if<AuthOtpRequired>(&state)) {
        auto *page = new OtpVerificationPage(m_context, otp->identifier, true);
        detachRoute(m_context.navigator->pushPage(page, RouteSettings{QStringLiteral("/otp"), otp->identifier}));
    } else if (const auto *select = std::get_if<AuthStoreSelectRequired>(&state)) {
        openStoreSheet(select->stores, select->tempToken);
    } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
        // The message must be stored before validating, since the identifier's validator reads it
        // from the member and so puts it on the field.
        m_serverError = failure->message;
        validateForm();
    }
}

void LoginPage::openStoreSheet(const QList<StoreInfo> &stores, const QString &tempToken)
{
    // While a sheet is held, another AuthStoreSelectRequired does not open a second one over it.
    if (m_sheet)
        return;
    auto *sheet = newStoreSelectionSheet(this, m_context, stores, tempToken);
    m_sheet = sheet;
    sheet->open();
}

void LoginPage::openLanguagePicker()
{
    // The picker belongs to the window and can outlive this page, so its callback holds a guarded
    // pointer and does nothing once the page is gone.
    QPointer<LoginPage> self(this);
    QDialog *picker = makeLanguagePicker(this, [self] {
        if (self)
            self->retranslate();
    });
    if (!(picker->windowFlags() & Qt::Popup)) {
        picker->open();
        return;
    }
    // The picker has not been shown yet, so it must be brought to its final size before its width
    // and height are used to place it.
    picker->adjustSize();
    // This is the middle of the selector's top edge on the screen. The picker is centred on it and
    // ends 8 pixels above: for the point (500, 700) and a picker of 360 by 250, its corner goes to
    // (320, 442).
    const QPoint below = m_languageSelector->mapToGlobal(QPoint(m_languageSelector->width() / 2, 0));
    picker->move(below.x() - picker->width() / 2, below.y() - picker->height() - 8);
    picker->show();
}

} // namespace zv
