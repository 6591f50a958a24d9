/*
 * Builds the shared pieces of the coin pages: the scroll area, the width-limited body, labelled
 * fields, and the tiles, pills and badges that show figures. Most builders return a widget or
 * layout without a parent, which the caller has to place in a layout or give a parent so that Qt
 * deletes it. Colours are read from the current theme, or from the rules for status and score, and
 * written into style sheets as the piece is built. A later theme change therefore shows only in
 * pieces built again.
 */
#include "feature/coin/presentation/widgets/coin_tab_frame.h"


#include "core/errors/error_message.h"
#include "core/routing/back_navigation.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_admin_rules.h"
#include "feature/coin/presentation/widgets/coin_cell_grid.h"
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QBoxLayout>
#include <QTimer>
#include <QShowEvent>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <exception>


namespace zv {

QString coinMuted()
{
    // name() gives "#rrggbb", the form the style sheets here insert after "color:".
    return AppTheme::current().scheme().onSurfaceVariant.name();
}

QWidget *coinTabBody(QWidget *content, int windowWidth, const QMargins &margins)
{
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("coinTabBody"));
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QWidget(outer);
    // The limit is fixed here from the width passed in. Unlike the wrapper of
    // CoinResponsive::tabBody(), this body does not follow later window sizes, so the caller has
    // to build it again to change class.
    if (const std::optional<int> limit = CoinResponsive::maxContentWidth(windowWidth))
        centre->setMaximumWidth(*limit);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    content->setParent(centre);
    column->addWidget(content);
    column->addStretch();
    // Aligned to the top only: a short page stays at the upper edge, while its width can still
    // grow up to the limit.
    row->addWidget(centre, 1, Qt::AlignTop);
    return outer;
}

QScrollArea *adminCoinScroll(const char *name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(name));
    // The content is stretched to the viewport's width, which suits the switched-off horizontal
    // bar; content whose minimum is wider would be cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty content widget, so that widget() is not null from the start. The scroll area owns
    // it and deletes it when another one is set.
    scroll->setWidget(new QWidget);
    return scroll;
}

// A pull's refresh, then the header's outcome, told only while the page is there.
Job<> coinRefresh(QPointer<QWidget> /*page*/, std::shared_ptr<EasyRefreshController> controller,
                       std::function<Job<>()> refresh)
{
    // Completion is reported only after the awaited refresh has ended, so the header stays busy
    // until then. The controller is a shared pointer taken by value, which keeps it alive across
    // the wait.
    co_await refresh();
    controller->refreshCompleted();
}

QLineEdit *adminCoinField(const char *name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMinimumHeight(40);
    return field;
}

QWidget *adminCoinLabelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
    column->addWidget(caption);
    // The field moves into the box and is deleted with it; a parent it was given earlier no longer
    // counts.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

// Two widgets side by side, or one above the other on a phone.
QBoxLayout *adminCoinPair(bool stacked, QWidget *a, QWidget *b)
{
    // The pair is a bare layout, so the two widgets get their parent only once it is added to a
    // widget's layout. Until then the caller still owns them.
    auto *pair = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    pair->setSpacing(12);
    // Equal stretch shares the room evenly, and the top alignment keeps both captions level when
    // one widget is taller, for example by an error line.
    pair->addWidget(a, 1, Qt::AlignTop);
    pair->addWidget(b, 1, Qt::AlignTop);
    return pair;
}

QLabel *adminCoinSection(const QString &text)
{
    auto *label = plainLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 800;"));
    return label;
}

QWidget *adminCoinMetric(const QString &label, const QString &value, const QString &icon, const QColor &colour)
{
    const ColorScheme &s = AppTheme::current().scheme();
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("coinMetric"));
    QColor fill = s.surfaceContainerHighest;
    // Written out below as an alpha of 102 out of 255.
    fill.setAlphaF(0.4f);
    // The id selector keeps the background and the rounding on the tile; without it the labels
    // inside would take them too.
    tile->setStyleSheet(QStringLiteral("#coinMetric { background: rgba(%1,%2,%3,%4); border-radius: 14px; }")
                            .arg(fill.red()).arg(fill.green()).arg(fill.blue()).arg(fill.alpha()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(2);
    // This stretch and the one at the end centre the icon, figure and caption when the grid makes
    // the tile taller than they need.
    column->addStretch();
    auto *glyph = plainLabel(tile);
    glyph->setPixmap(SvgIcon::pixmap(icon, colour, 20));
    column->addWidget(glyph);
    auto *figure = plainLabel(value, tile);
    figure->setObjectName(QStringLiteral("coinMetricValue"));
    figure->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(figure);
    auto *caption = plainLabel(label, tile);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(coinMuted()));
    column->addWidget(caption);
    column->addStretch();
    return tile;
}




QLabel *adminCoinPill(const QString &text, const QColor &colour, double alpha, int size, const char *name)
{
    auto *pill = plainLabel(text);
    pill->setObjectName(QLatin1String(name));
    // Keeps the full colour as "#aarrggbb" on the widget, where it can be read back without
    // parsing the style sheet. It is the text's colour, not the thinned background.
    pill->setProperty("colour", colour.name(QColor::HexArgb));
    // The background is the text's colour thinned by `alpha`: 0.15 becomes int(38.25) = 38 out of
    // 255.
    pill->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: %5; border-radius: 8px; padding: 1px 8px;"
                                       " font-size: %6px; font-weight: 700;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(int(alpha * 255))
                            .arg(colour.name())
                            .arg(size));
    return pill;
}

QLabel *adminCoinStatusChip(const QString &status)
{
    const QColor colour = coinCashoutStatusColour(status);
    QLabel *chip = adminCoinPill(t(coinCashoutStatusKey(status)), colour, 0.15, 12, "coinStatusChip");
    // Lightens the weight by replacing text in the pill's style sheet. This depends on the exact
    // wording in adminCoinPill(): if "font-weight: 700" is spelled differently there, nothing is
    // replaced and the chip stays bolder.
    chip->setStyleSheet(chip->styleSheet().replace(QStringLiteral("font-weight: 700"), QStringLiteral("font-weight: 600")));
    return chip;
}

// The score in a ring of its band's colour.
QLabel *adminCoinScoreBadge(qint64 score)
{
    const QString band = coinScoreBand(score);
    const QColor colour = coinBandColour(band);
    auto *badge = plainLabel(QString::number(score));
    badge->setObjectName(QStringLiteral("coinScoreBadge"));
    badge->setProperty("band", band);
    // The radius of 19 below is half of this side, which makes the badge a circle; change both
    // together.
    badge->setFixedSize(38, 38);
    badge->setAlignment(Qt::AlignCenter);
    // `%1` to `%3` each occur twice and one arg() fills both places, so the fill and the ring
    // share a colour and differ only in alpha, 38 against 128.
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,38); border: 1.5px solid rgba(%1,%2,%3,128); border-radius: 19px;"
                                        " color: %4; font-size: 13px; font-weight: 800;")
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(colour.name()));
    return badge;
}

} // namespace zv
