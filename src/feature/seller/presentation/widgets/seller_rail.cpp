#include "feature/seller/presentation/widgets/seller_rail.h"

#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/session/user.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/seller/presentation/cubit/seller_navigation_cubit.h"
#include "core/routing/seller_routes.h"
#include "feature/seller/presentation/widgets/seller_nav_badge.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {

struct EntrySpec {
    int index;
    const char *label; // a translation key, or a fixed English text when `fixedText`
    bool fixedText;
    const char *glyph;
    const char *activeGlyph;
};

// Rows above the first caption, then the store management rows, then the more tools rows.
const EntrySpec kTopEntries[] = {
    {0, "seller.title", false, "dashboard", "dashboard_filled"},
    {22, "notification", false, "notifications", "notifications_filled"},
};
const EntrySpec kStoreEntries[] = {
    {1, "seller.features.pos", false, "point_of_sale", "point_of_sale_filled"},
    {2, "seller.features.product", false, "inventory_2", "inventory_2_filled"},
    {5, "seller.features.stock", false, "layers", "layers_filled"},
    {3, "seller.features.orders", false, "shopping_bag", "shopping_bag_filled"},
    {4, "seller.features.promotions", false, "local_offer", "local_offer_filled"},
    {24, "seller.features.coins", false, "monetization_on", "monetization_on_filled"},
    {29, "seller.features.wallet", false, "account_balance_wallet", "account_balance_wallet_filled"},
};
const EntrySpec kToolEntries[] = {
    {21, "seller.features.reviews", false, "rate_review", "rate_review_filled"},
    {19, "seller.features.category", false, "category", "category_filled"},
    {20, "seller.features.brands", false, "branding_watermark", "branding_watermark_filled"},
    {18, "seller.features.unit", false, "straighten", "straighten_filled"},
    {10, "seller.features.roles", false, "admin_panel_settings", "admin_panel_settings_filled"},
    {9, "seller.features.terminals", false, "desktop_windows", "desktop_windows_filled"},
    {11, "seller.features.reports", false, "assessment", "assessment_filled"},
    {6, "seller.features.warehouse", false, "warehouse", "warehouse_filled"},
    {7, "seller.features.users", false, "manage_accounts", "manage_accounts_filled"},
    {8, "seller.features.shop_settings", false, "settings", "settings_filled"},
};
const EntrySpec kAdminEntries[] = {
    {12, "seller.features.banners", false, "view_carousel", "view_carousel_filled"},
    {13, "App Configuration", true, "tune", "tune"},
    {14, "E-Product", true, "storefront", "storefront_filled"},
    {15, "Platform Categories", true, "category", "category_filled"},
    {16, "Delivery Config", true, "local_shipping", "local_shipping_filled"},
    {17, "Stores", true, "store_mall_directory", "store_mall_directory_filled"},
    {23, "seller.features.coin_platform", false, "monetization_on", "monetization_on_filled"},
    {25, "seller.features.spin_game", false, "casino", "casino_filled"},
    {27, "seller.features.coin_streak", false, "calendar_view_week", "calendar_view_week_filled"},
    {26, "Platform Notifications", true, "notifications_active", "notifications_active_filled"},
    {28, "Store Subscriptions", true, "workspace_premium", "workspace_premium_filled"},
    {30, "wallet.admin.nav", false, "account_balance", "account_balance_filled"},
};

QString navIcon(const char *glyph)
{
    return QStringLiteral("nav/") + QString::fromLatin1(glyph);
}

QString labelOf(const EntrySpec &spec)
{
    return spec.fixedText ? QString::fromLatin1(spec.label) : t(spec.label);
}

// A row that reacts to the pointer with a tinted background and runs its action on a tap.
class HoverRow : public QWidget {
public:
    HoverRow(QColor hoverColor, std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_hoverColor(std::move(hoverColor)), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *) override { setHovered(true); }
    void leaveEvent(QEvent *) override { setHovered(false); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_hovered)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hoverColor);
        painter.drawRoundedRect(QRectF(rect()).adjusted(8, 1, -8, -1), 10, 10);
    }
    virtual void setHovered(bool hovered)
    {
        m_hovered = hovered;
        update();
    }

private:
    QColor m_hoverColor;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

QLabel *text(const QString &value, const TextStyle &style, QWidget *parent)
{
    auto *label = plainLabel(value, parent);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A small rounded square holding one glyph.
class GlyphTile final : public QWidget {
public:
    GlyphTile(QString glyph, int side, QColor background, QColor foreground, int glyphSize, bool gradient,
              QWidget *parent)
        : QWidget(parent), m_glyph(std::move(glyph)), m_background(std::move(background)),
          m_foreground(std::move(foreground)), m_glyphSize(glyphSize), m_gradient(gradient)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_gradient) {
            QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
            fill.setColorAt(0, m_background);
            fill.setColorAt(1, m_background.darker(125));
            painter.setBrush(fill);
        } else {
            painter.setBrush(m_background);
        }
        painter.drawRoundedRect(QRectF(rect()), width() >= 36 ? 10 : 8, width() >= 36 ? 10 : 8);
        const QPixmap glyph = SvgIcon::pixmap(m_glyph, m_foreground, m_glyphSize, devicePixelRatioF());
        painter.drawPixmap((width() - m_glyphSize) / 2, (height() - m_glyphSize) / 2, glyph);
    }

private:
    QString m_glyph;
    QColor m_background;
    QColor m_foreground;
    int m_glyphSize;
    bool m_gradient;
};

} // namespace

// One entry: indicator, glyph, label (cut with an ellipsis) and an optional badge after it.
class SellerRailItem final : public HoverRow {
public:
    SellerRailItem(const EntrySpec &spec, std::function<void()> onTap, SellerNavBadge *badge, QWidget *parent)
        : HoverRow(QColor(), std::move(onTap), parent), m_spec(spec), m_badge(badge)
    {
        setObjectName(QStringLiteral("sellerRailEntry_%1").arg(spec.index));
        setFixedHeight(42);
        if (m_badge) {
            m_badge->setParent(this);
            m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        retranslate();
    }

    int index() const { return m_spec.index; }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    void retranslate()
    {
        m_label = labelOf(m_spec);
        setProperty("label", m_label);
        setAccessibleName(m_label);
        setToolTip(m_label);
        placeBadge();
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeBadge(); }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            placeBadge();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(12, 2, -12, -2);
        QColor background = Qt::transparent, glyphColor = s.onSurfaceVariant, labelColor = s.onSurfaceVariant;
        if (m_selected) {
            background = withOpacity(s.primaryContainer, 0.85);
            glyphColor = labelColor = s.primary;
        } else if (isHovered()) {
            background = withOpacity(s.onSurface, 0.05);
            glyphColor = withOpacity(s.onSurface, 0.75);
            labelColor = s.onSurface;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(body, 10, 10);
        // Laid out left to right, then mirrored whole in a right-to-left interface.
        const auto visual = [this](const QRectF &r) {
            return isRightToLeft() ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
        };
        if (m_selected) {
            painter.setBrush(s.primary);
            painter.drawRoundedRect(visual(QRectF(body.left(), body.center().y() - 9, 3, 18)), 1.5, 1.5);
        }
        const QString glyph = navIcon(m_selected ? m_spec.activeGlyph : m_spec.glyph);
        painter.drawPixmap(visual(QRectF(body.left() + 14, body.center().y() - 10, 20, 20)).topLeft(),
                           SvgIcon::pixmap(glyph, glyphColor, 20, devicePixelRatioF()));
        const QFont font = TextStyle{13, 1.2, m_selected ? 600 : 400, 0, labelColor}.font();
        painter.setFont(font);
        painter.setPen(labelColor);
        const QRectF labelRect = visual(textRect());
        // The painter takes the widget's direction: the leading edge is the right one in RTL.
        painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(labelRect.width())));
    }

private:
    QRectF textRect() const
    {
        const qreal left = 12 + 14 + 20 + 12;
        qreal right = width() - 12 - 12;
        if (m_badge && m_badge->isVisibleTo(this))
            right -= m_badge->width() + 8;
        return QRectF(left, 0, qMax<qreal>(0, right - left), height());
    }
    void placeBadge()
    {
        if (!m_badge)
            return;
        m_badge->adjustSize();
        const QFont font = TextStyle{13, 1.2, 600, 0, {}}.font();
        const qreal left = 12 + 14 + 20 + 12;
        const qreal maxRight = width() - 12 - 12 - m_badge->width();
        const qreal afterLabel = left + QFontMetrics(font).horizontalAdvance(m_label) + 8;
        const int x = int(qMin(afterLabel, maxRight));
        m_badge->move(isRightToLeft() ? width() - x - m_badge->width() : x, (height() - m_badge->height()) / 2);
    }

    EntrySpec m_spec;
    SellerNavBadge *m_badge;
    QString m_label;
    bool m_selected = false;
};

QString sellerLanguageChipText(const QString &languageCode)
{
    return languageCode == u"km" ? QStringLiteral("ខ្មែរ") : QStringLiteral("English");
}

SellerRail::SellerRail(PermissionCubit *permissions, std::shared_ptr<AuthService> auth, Actions actions,
                       QWidget *parent)
    : QWidget(parent), m_permissions(permissions), m_auth(std::move(auth)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("sellerRail"));
    setFixedWidth(railWidth);
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &s = AppTheme::current().scheme();
    setStyleSheet(QStringLiteral("QWidget#sellerRail { background: %1; border-right: 1px solid %2; }")
                      .arg(s.surfaceContainerLow.name(), withOpacity(s.outlineVariant, 0.6).name(QColor::HexArgb)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sellerRailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("sellerRailList"));
    buildList(list);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(buildFooter());
    setSelectedIndex(0);
}

SellerRail::~SellerRail() = default;

bool SellerRail::signedInAsAdministrator() const
{
    const auto &session = m_auth ? m_auth->authResponse() : std::optional<AuthResponse>();
    return session && session->user && session->user->userType == UserType::admin;
}

bool SellerRail::signedInWithStore() const
{
    const auto &session = m_auth ? m_auth->authResponse() : std::optional<AuthResponse>();
    return session && session->user && session->user->storeId && !session->user->storeId->trimmed().isEmpty();
}

void SellerRail::buildList(QWidget *list)
{
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    const ColorScheme &s = AppTheme::current().scheme();

    auto addEntry = [this](QVBoxLayout *into, QWidget *parent, const EntrySpec &spec) {
        // The pair that the route's page checks too, so no entry leads to a refusal; a page of
        // store data refuses an account without a store, so its entry is left out.
        const QString route = spec.index == 0 ? QStringLiteral("/") : sellerRouteForIndex(spec.index);
        const std::optional<std::pair<QString, QString>> pair = sellerRoutePermission(route);
        if (pair && sellerRouteNeedsStore(route) && !signedInWithStore())
            return;
        SellerNavBadge *badge = nullptr;
        if (spec.index == 22) {
            badge = new SellerNavBadge;
            badge->setObjectName(QStringLiteral("sellerRailBadge"));
            m_badge = badge;
        }
        const int index = spec.index;
        auto *item = new SellerRailItem(
            spec,
            [this, index] {
                if (index == 1) {
                    if (m_actions.pointOfSale)
                        m_actions.pointOfSale(this);
                } else if (m_actions.select) {
                    m_actions.select(index);
                }
            },
            badge, nullptr);
        m_items.append(item);
        if (pair) {
            into->addWidget(new PermissionGuard(item, PermissionGuardMode::hide, pair->first, pair->second,
                                                m_permissions.data(), parent));
        } else {
            item->setParent(parent);
            into->addWidget(item);
        }
    };
    auto addCaption = [this, &s](QVBoxLayout *into, QWidget *parent, const char *key, bool fixedText) {
        into->addSpacing(4);
        TextStyle style{10, 1.3, 700, 0.8, withOpacity(s.onSurfaceVariant, 0.6)};
        auto *caption = text(QString(), style, parent);
        caption->setObjectName(QStringLiteral("sellerRailCaption"));
        // The indent sits in the layout: a caption made after the theme's sheet polished the
        // list would lose margins set on the label itself.
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(24, 10, 16, 6);
        indent->addWidget(caption);
        into->addLayout(indent);
        m_captions.append({caption, fixedText ? QByteArray() : QByteArray(key)});
        caption->setText((fixedText ? QString::fromLatin1(key) : t(key)).toUpper());
    };

    for (const EntrySpec &spec : kTopEntries)
        addEntry(column, list, spec);
    addCaption(column, list, "seller.sections.store_management", false);
    for (const EntrySpec &spec : kStoreEntries)
        addEntry(column, list, spec);
    addCaption(column, list, "seller.sections.more_tools", false);
    for (const EntrySpec &spec : kToolEntries)
        addEntry(column, list, spec);

    // Only an administrator sees the platform part; it is made when first shown.
    m_buildAdminPart = [this, list, column, addEntry, addCaption] {
        m_adminPart = new QWidget(list);
        m_adminPart->setObjectName(QStringLiteral("sellerRailAdminPart"));
        auto *admin = new QVBoxLayout(m_adminPart);
        admin->setContentsMargins(0, 0, 0, 0);
        admin->setSpacing(2);
        addCaption(admin, m_adminPart, "Platform Admin", true);
        for (const EntrySpec &spec : kAdminEntries)
            addEntry(admin, m_adminPart, spec);
        column->insertWidget(column->count() - 1, m_adminPart);
        for (SellerRailItem *item : std::as_const(m_items))
            item->setSelected(item->index() == m_selected);
    };
    column->addStretch(1);
}

QWidget *SellerRail::buildHeader()
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *header = new HoverRow(Qt::transparent, [this] {
        if (m_actions.select)
            m_actions.select(0);
    });
    header->setObjectName(QStringLiteral("sellerRailHeader"));
    header->setFixedHeight(72);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 16, 12);
    row->setSpacing(12);
    row->addWidget(new GlyphTile(navIcon("store"), 36, s.primary, Qt::white, 20, true, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(QStringLiteral("ZV Inventory"), TextStyle{15, 1.25, 700, 0, s.onSurface}, header));
    m_headerCaption = text(t("seller.rail_caption"), TextStyle{11, 1.3, 400, 0, s.onSurfaceVariant}, header);
    m_headerCaption->setObjectName(QStringLiteral("sellerRailSubtitle"));
    texts->addWidget(m_headerCaption);
    row->addLayout(texts, 1);
    return header;
}

QWidget *SellerRail::buildFooter()
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("sellerRailFooter"));
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(2);

    auto *divider = new QFrame(footer);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(withOpacity(s.outlineVariant, 0.7).name(QColor::HexArgb)));
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(16, 0, 16, 6);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);

    auto *language = new HoverRow(withOpacity(s.onSurface, 0.05), [this] {
        if (m_actions.language)
            m_actions.language(this);
    }, footer);
    language->setObjectName(QStringLiteral("seller_language_button_rail"));
    language->setFixedHeight(44);
    auto *languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(22, 0, 20, 0);
    languageRow->setSpacing(12);
    languageRow->addWidget(new GlyphTile(navIcon("translate"), 28, s.surfaceContainerHighest, s.onSurfaceVariant, 18,
                                         false, language));
    m_languageText = text(QString(), TextStyle{13, 1.2, 500, 0, s.onSurface}, language);
    languageRow->addWidget(m_languageText, 1);
    m_languageChip = text(QString(), TextStyle{11, 1.2, 600, 0, s.onPrimaryContainer}, language);
    m_languageChip->setObjectName(QStringLiteral("sellerLanguageChip"));
    m_languageChip->setContentsMargins(8, 2, 8, 2);
    m_languageChip->setAutoFillBackground(false);
    m_languageChip->setStyleSheet(QStringLiteral("QLabel#sellerLanguageChip { background: %1; border-radius: 8px; }")
                                      .arg(s.primaryContainer.name()));
    languageRow->addWidget(m_languageChip);
    column->addWidget(language);

    auto *logout = new HoverRow(withOpacity(s.error, 0.08), [this] {
        if (m_actions.logout)
            m_actions.logout(this);
    }, footer);
    logout->setObjectName(QStringLiteral("seller_logout_button_rail"));
    logout->setFixedHeight(44);
    auto *logoutRow = new QHBoxLayout(logout);
    logoutRow->setContentsMargins(22, 0, 20, 0);
    logoutRow->setSpacing(12);
    logoutRow->addWidget(new GlyphTile(navIcon("logout"), 28, s.errorContainer, s.onErrorContainer, 18, false, logout));
    m_logoutText = text(QString(), TextStyle{13, 1.2, 600, 0, s.error}, logout);
    logoutRow->addWidget(m_logoutText, 1);
    column->addWidget(logout);
    retranslate();
    return footer;
}

void SellerRail::setSelectedIndex(int index)
{
    m_selected = index;
    for (SellerRailItem *item : std::as_const(m_items))
        item->setSelected(item->index() == index);
    const bool administrator = signedInAsAdministrator();
    if (administrator && !m_adminPart)
        m_buildAdminPart();
    if (m_adminPart)
        m_adminPart->setVisible(administrator);
}

void SellerRail::setUnreadCount(int count)
{
    if (!m_badge)
        return;
    m_badge->setCount(count);
    for (SellerRailItem *item : std::as_const(m_items))
        if (item->index() == 22)
            item->retranslate();
}

void SellerRail::retranslate()
{
    for (SellerRailItem *item : std::as_const(m_items))
        item->retranslate();
    for (const auto &[caption, key] : std::as_const(m_captions))
        if (!key.isEmpty())
            caption->setText(t(key.constData()).toUpper());
    if (m_headerCaption)
        m_headerCaption->setText(t("seller.rail_caption"));
    if (m_languageText) {
        m_languageText->setText(t("language.title"));
        m_languageChip->setText(sellerLanguageChipText(Translator::instance().language()));
        m_logoutText->setText(t("common.logout"));
    }
}

void SellerRail::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace zv
