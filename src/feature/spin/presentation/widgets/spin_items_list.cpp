/*
 * Shows a game's wheel items as a column of cards that can be edited, deleted and dragged to a new
 * place, and paints a bar that shares its width out by weight. The render method matches cards to
 * items by position and gives each card its index, which the drag handle and buttons read back
 * when they report to the list. During a drag the handle feeds positions to dragMoved, which moves
 * the insertion line, and the release goes to dragFinished, which emits the chosen gap. The list
 * does not reorder or remove items itself; it emits signals and shows whatever the next render
 * brings.
 */
#include "feature/spin/presentation/widgets/spin_items_list.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

// Pressing starts a drag of its card; moves and the release go to the list.
class SpinDragHandle final : public QLabel {
public:
    SpinDragHandle(SpinItemsList *list, QWidget *parent) : QLabel(parent), m_list(list)
    {
        setObjectName(QStringLiteral("spinItemHandle"));
        setPixmap(SvgIcon::pixmap(QStringLiteral("spin_drag"), spinMutedText(), 20, devicePixelRatioF()));
        setCursor(Qt::OpenHandCursor);
        setFixedSize(24, 30);
    }
    // Place of the card's item in the last rendered game. Cards are reused, so present rewrites it
    // on each render, and the edit and delete buttons read it too.
    int index = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_dragging = event->button() == Qt::LeftButton;
        // Accepting the press keeps it from passing on to the parent widgets, and Qt then sends
        // the following moves and the release here even when the pointer has left the handle.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The event's own position is relative to the handle, while the list compares y with card
        // geometry, so it is mapped through global coordinates into the list's.
        if (m_dragging)
            m_list->dragMoved(m_list->mapFromGlobal(event->globalPosition().toPoint()).y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        // Cleared before the list is told, so the handle is already idle when the receivers of the
        // drop signal run.
        m_dragging = false;
        m_list->dragFinished(index, m_list->mapFromGlobal(event->globalPosition().toPoint()).y());
    }

private:
    SpinItemsList *m_list;
    bool m_dragging = false;
};

// The round colour dot of an item without picture, with a star for the jackpot.
class SpinItemDot final : public QWidget {
public:
    explicit SpinItemDot(QWidget *parent) : QWidget(parent) { setFixedSize(30, 30); }
    void set(const QColor &colour, bool jackpot)
    {
        // Each render calls this for each card, so an unchanged dot skips the repaint.
        if (colour == m_colour && jackpot == m_jackpot)
            return;
        m_colour = colour;
        m_jackpot = jackpot;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 26 px circle leaves 2 px on each side of the 30 px widget, room for the outline.
        const QRectF circle(2, 2, 26, 26);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 1));
        painter.setBrush(m_colour);
        painter.drawEllipse(circle);
        if (m_jackpot) {
            // The 14 px star is centred by its offset: 8 + 14 + 8 = 30.
            const QPixmap star = SvgIcon::pixmap(QStringLiteral("star"), Qt::white, 14, devicePixelRatioF());
            painter.drawPixmap(QPointF(8, 8), star);
        }
    }

private:
    QColor m_colour;
    bool m_jackpot = false;
};

// One wheel item: handle, picture, texts, chance chip and its two buttons.
class SpinItemCardView final : public SpinCard {
public:
    // Builds the widgets once and leaves them blank until present fills them. The tail starts in
    // the top row, which has to match the initial false of m_stacked, because present moves it
    // only when that flag changes.
    SpinItemCardView(SpinItemsList *list) : SpinCard(list)
    {
        setObjectName(QStringLiteral("spinItemCard"));
        column()->setContentsMargins(10, 8, 10, 8);
        column()->setSpacing(6);
        m_top = new QHBoxLayout;
        m_top->setSpacing(10);
        m_handle = new SpinDragHandle(list, this);
        m_top->addWidget(m_handle);
        m_pictureBox = new QStackedWidget(this);
        m_pictureBox->setFixedSize(30, 30);
        m_dot = new SpinItemDot(m_pictureBox);
        m_pictureBox->addWidget(m_dot);
        m_top->addWidget(m_pictureBox);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title = spinLine(QString(), 14, true, this);
        m_title->setObjectName(QStringLiteral("spinItemTitle"));
        m_subtitle = spinLine(QString(), 12, false, this, spinMutedText());
        m_subtitle->setObjectName(QStringLiteral("spinItemSubtitle"));
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        m_top->addLayout(texts, 1);
        m_tail = new QWidget(this);
        auto *tail = new QHBoxLayout(m_tail);
        tail->setContentsMargins(0, 0, 0, 0);
        tail->setSpacing(4);
        m_chance = plainLabel(m_tail);
        m_chance->setObjectName(QStringLiteral("spinItemChance"));
        m_chance->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px;"
                                               " font-weight: bold; }")
                                    .arg(spinPrimary().name(), spinPrimaryContainer().name(QColor::HexArgb)));
        tail->addWidget(m_chance);
        m_edit = new QToolButton(m_tail);
        m_edit->setObjectName(QStringLiteral("spinItemEdit"));
        m_edit->setIcon(SvgIcon::icon(QStringLiteral("edit"), spinPrimary(), 18));
        m_edit->setAutoRaise(true);
        m_edit->setToolTip(t("spin_admin.edit_item"));
        tail->addWidget(m_edit);
        m_delete = new QToolButton(m_tail);
        m_delete->setObjectName(QStringLiteral("spinItemDelete"));
        m_delete->setIcon(SvgIcon::icon(QStringLiteral("delete"), AppTheme::current().scheme().error, 18));
        m_delete->setAutoRaise(true);
        m_delete->setToolTip(t("spin_admin.delete_item"));
        tail->addWidget(m_delete);
        m_top->addWidget(m_tail);
        column()->addLayout(m_top);
        m_bottom = new QHBoxLayout;
        m_bottom->addStretch();
        column()->addLayout(m_bottom);
        m_fade = new QGraphicsOpacityEffect(this);
        m_fade->setOpacity(1.0);
        setGraphicsEffect(m_fade);
        // The index is read at the click, not captured here, so a card reused for another item
        // reports its current place.
        QObject::connect(m_edit, &QToolButton::clicked, list, [this, list] { Q_EMIT list->editRequested(m_handle->index); });
        QObject::connect(m_delete, &QToolButton::clicked, list, [this, list] { Q_EMIT list->deleteRequested(m_handle->index); });
    }

    // Refills the card for whichever item now stands at this index. It has to reset everything
    // that depends on the item, because the card may have shown a different one before.
    void present(const SpinGameDetail &game, const SpinItemData &item, int index, bool stacked)
    {
        m_handle->index = index;
        m_title->setFullText(item.labelEn.isEmpty() ? t("spin_admin.item") : item.labelEn);
        m_subtitle->setFullText(spinItemSubtitle(item));
        m_chance->setText(spinChanceText(game.probability(item)));
        m_fade->setOpacity(item.isEnabled ? 1.0 : 0.5);
        // For an enabled item the effect is switched off altogether, so the card is painted
        // without passing through it.
        m_fade->setEnabled(!item.isEnabled);
        const QString url = item.imageUrl.value_or(QString());
        // The picture widget is replaced only when the address changes, so a render with the same
        // address keeps the existing one.
        if (url != m_url) {
            m_url = url;
            if (m_picture) {
                // Taking a page out of the stack does not delete it, so it is also scheduled for
                // deletion.
                m_pictureBox->removeWidget(m_picture);
                m_picture->deleteLater();
                m_picture = nullptr;
            }
            if (!url.isEmpty()) {
                m_picture = new AppNetworkImage(url, 30, 30, ImageFit::cover, nullptr, nullptr, m_pictureBox);
                m_picture->setObjectName(QStringLiteral("spinItemPicture"));
                m_pictureBox->addWidget(m_picture);
            }
        }
        // The dot stays in the stack as the page for items without a picture; the cast gives both
        // branches a common pointer type.
        m_pictureBox->setCurrentWidget(m_picture ? m_picture : static_cast<QWidget *>(m_dot));
        m_dot->set(spinHex(item.color), item.isJackpot);
        // The same tail widget moves between the rows, so its buttons keep their signal
        // connections. It must leave one layout before it joins the other.
        if (stacked != m_stacked) {
            m_stacked = stacked;
            if (stacked) {
                m_top->removeWidget(m_tail);
                m_bottom->addWidget(m_tail);
            } else {
                m_bottom->removeWidget(m_tail);
                m_top->addWidget(m_tail);
            }
        }
    }

private:
    QHBoxLayout *m_top;
    QHBoxLayout *m_bottom;
    SpinDragHandle *m_handle;
    QStackedWidget *m_pictureBox;
    SpinItemDot *m_dot;
    AppNetworkImage *m_picture = nullptr;
    // The address m_picture was built for; empty exactly when there is no picture.
    QString m_url;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    // Holds the chance chip and both buttons, so that they change rows as one.
    QWidget *m_tail;
    QLabel *m_chance;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QGraphicsOpacityEffect *m_fade;
    bool m_stacked = false;
};

} // namespace

QString spinItemSubtitle(const SpinItemData &item)
{
    QString text = spinTypeName(item.type);
    // A value of 0, as a free-shipping coupon gives, leaves just the type name.
    if (item.value > 0)
        text += QStringLiteral(" · ") + spinNumberText(item.value);
    return text;
}

QString spinChanceText(double probability)
{
    // One decimal is always shown: 0.125 becomes "12.5%" and 0.5 becomes "50.0%".
    return QString::number(probability * 100, 'f', 1) + u'%';
}

// Counts the cards whose middle lies strictly above y, which gives a gap from 0 to the number of
// cards. With middles 40, 100 and 160, y = 110 gives 2, y = 10 gives 0 and y = 200 gives 3. The
// dragged card is still counted, so for the card at index 0 both gap 0 and gap 1 mean its present
// place.
int spinDropIndex(const QList<int> &cardMiddles, int y)
{
    int index = 0;
    for (int middle : cardMiddles)
        if (middle < y)
            ++index;
    return index;
}

SpinWeightBar::SpinWeightBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spinWeightBar"));
    setFixedHeight(10);
}

void SpinWeightBar::setSegments(QList<Segment> segments)
{
    if (segments == m_segments)
        return;
    m_segments = std::move(segments);
    update();
}

void SpinWeightBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, width(), height());
    QPainterPath rounded;
    rounded.addRoundedRect(bar, height() / 2.0, height() / 2.0);
    // The segments are plain rectangles; the clip gives the bar its round ends.
    painter.setClipPath(rounded);
    qint64 total = 0;
    for (const Segment &segment : m_segments)
        total += segment.weight;
    // With no segments or only zero weights there is nothing to divide by, so a faint empty bar is
    // drawn instead.
    if (total <= 0) {
        QColor empty = AppTheme::current().scheme().outlineVariant;
        empty.setAlphaF(0.35f);
        painter.fillRect(bar, empty);
        return;
    }
    qreal x = 0;
    for (const Segment &segment : m_segments) {
        // Weights 1 and 3 on a 200 px bar give widths of 50 and 150.
        const qreal w = bar.width() * double(segment.weight) / double(total);
        // The extra half pixel covers the seam that antialiasing would leave between neighbours.
        // Since x advances by w alone, the overlap does not add up, and the next segment paints
        // over it.
        painter.fillRect(QRectF(x, 0, w + 0.5, bar.height()), segment.colour);
        x += w;
    }
}

SpinItemsList::SpinItemsList(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("spinItemsList"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_empty = spinText(t("spin_admin.no_items"), 14, false, this, spinMutedText());
    m_empty->setObjectName(QStringLiteral("spinNoItems"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(60);
    m_column->addWidget(m_empty);
}

// Brings the cards in line with the game: surplus ones go from the end, missing ones are appended,
// then all are refilled. Adding and removing only at the end keeps the order of m_cards equal to
// the order in the column, which the drag arithmetic relies on.
void SpinItemsList::render(const SpinGameDetail &game, bool narrowPhone)
{
    const qsizetype count = game.items.size();
    while (m_cards.size() > count)
        retireWidget(m_cards.takeLast());
    while (m_cards.size() < count) {
        auto *card = new SpinItemCardView(this);
        m_column->addWidget(card);
        m_cards.append(card);
    }
    // The cast holds because the loop above fills m_cards with SpinItemCardView objects.
    for (qsizetype i = 0; i < count; ++i)
        static_cast<SpinItemCardView *>(m_cards[i])->present(game, game.items[i], int(i), narrowPhone);
    m_empty->setVisible(count == 0);
}

QList<QWidget *> SpinItemsList::cards() const
{
    return m_cards;
}

void SpinItemsList::dragMoved(int y)
{
    // A y in the list's own coordinates; a negative value means that no line is drawn.
    m_indicatorY = y;
    update();
}

// Ends the drag: hides the line, then reports the card's old index and the gap it was dropped in.
// The gap is counted with the card still in its old place, so a receiver has to allow for that
// when it moves an item down.
void SpinItemsList::dragFinished(int from, int y)
{
    m_indicatorY = -1;
    update();
    QList<int> middles;
    for (QWidget *card : m_cards)
        middles.append(card->geometry().center().y());
    Q_EMIT dropped(from, spinDropIndex(middles, y));
}

void SpinItemsList::paintEvent(QPaintEvent *)
{
    if (m_indicatorY < 0 || m_cards.isEmpty())
        return;
    QList<int> middles;
    for (QWidget *card : m_cards)
        middles.append(card->geometry().center().y());
    // The same rule as in dragFinished, so the line marks the gap a release at this height would
    // report.
    const int index = spinDropIndex(middles, m_indicatorY);
    // The 6 px are half of the column's spacing of 12, which puts the line midway between two
    // cards. The gap after the last card has no card below it, so it is measured from that card's
    // bottom edge.
    const int y = index < m_cards.size() ? m_cards[index]->geometry().top() - 6 : m_cards.last()->geometry().bottom() + 6;
    QPainter painter(this);
    painter.setPen(QPen(spinPrimary(), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPoint(8, y), QPoint(width() - 8, y));
}

} // namespace zv
