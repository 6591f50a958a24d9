/*
 * Draws the stores a sign-in can choose from and runs the sheet on which one is picked. The
 * dropdown delegate and the sheet's cards share the status helpers, so a store's status looks the
 * same in both places. On the sheet, a click on a card records the store and arms the continue
 * button, whose press adds AuthStoreSelected to the bloc. The answer comes back through the bloc's
 * stateChanged signal, which shows the loading state, closes the sheet or reports a failure. Both
 * classes are private to this code and are handed out by the two functions at the end as their
 * base types.
 */
#include "feature/auth/presentation/widgets/login_store_choice.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/plain_label.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace zv {

namespace {

// Inactive, pending and unknown words share the grey. The comparison is case-sensitive here and in
// statusText(), so "Active" would be shown as it is, in grey.
QColor statusColor(const QString &status)
{
    if (status == u"active")
        return QColor(0x43, 0xA0, 0x47); // green 600
    if (status == u"suspended")
        return QColor(0xE5, 0x39, 0x35); // red 600
    return QColor(0x9E, 0x9E, 0x9E); // grey 500
}

// The service's status word in the interface language; a word the console does not know is
// shown as it came.
QString statusText(const QString &status)
{
    if (status == u"active")
        return t("auth.login.branch_status.active");
    if (status == u"inactive")
        return t("auth.login.branch_status.inactive");
    if (status == u"pending")
        return t("auth.login.branch_status.pending");
    if (status == u"suspended")
        return t("auth.login.branch_status.suspended");
    return status;
}

// Paints the chip at the right of `rightEdge` and answers its width.
qreal paintStatusChip(QPainter &painter, const QRectF &rightEdge, const QString &status)
{
    // Changes the painter's font, pen and brush without restoring them, so callers set their own
    // before drawing on. Of `rightEdge` only the right side and the vertical centre count.
    QFont f = authTextFont(10, 600);
    painter.setFont(f);
    const QFontMetricsF fm(f);
    const QString text = statusText(status);
    // The text gets 6 px on either side: an advance of 40 gives a chip 52 wide, which spans 248 to
    // 300 when the right edge is at 300.
    const qreal w = fm.horizontalAdvance(text) + 12, h = fm.height() + 2;
    const QRectF chip(rightEdge.right() - w, rightEdge.center().y() - h / 2, w, h);
    const QColor c = statusColor(status);
    painter.setPen(QPen(withOpacity(c, 0.30), 1));
    painter.setBrush(withOpacity(c, 0.12));
    painter.drawRoundedRect(chip, 6, 6);
    painter.setPen(c);
    painter.drawText(chip, Qt::AlignCenter, text);
    return w;
}

// Dropdown items: the name, cut with an ellipsis, and the status chip at the right.
class StoreItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        // The view passes the same painter from item to item, so its state is put back at the end.
        // The base paint() is not called, which leaves the highlight for selection and hover to be
        // drawn here.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(s.primaryContainer, 0.5));
            painter->drawRoundedRect(option.rect.adjusted(2, 1, -2, -1), 8, 8);
        }
        const QString status = index.data(Qt::UserRole + 1).toString();
        const QRectF inner = QRectF(option.rect).adjusted(12, 0, -12, 0);
        // The chip comes first because its width decides how much room the name has.
        const qreal chipW = paintStatusChip(*painter, inner, status);
        painter->setFont(authTextFont(14, 500));
        painter->setPen(s.onSurface);
        // For an item 300 wide, `inner` is 276; a chip of 52 and the gap of 10 leave 214 for the
        // name.
        const QRectF textRect = inner.adjusted(0, 0, -chipW - 10, 0);
        const QString name = QFontMetricsF(authTextFont(14, 500)).elidedText(index.data().toString(), Qt::ElideRight,
                                                                     textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, name);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Raises the row to at least 40 high and leaves the base width as it is.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 40));
    }
};

// One store on the selection sheet.
class StoreCard final : public QAbstractButton {
public:
    StoreCard(const StoreInfo &store, QWidget *parent) : QAbstractButton(parent), m_store(store)
    {
        setObjectName(QStringLiteral("storeCard_") + store.id);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(68);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(150);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // The "settled" property tells from outside whether the fade has ended; setChosen() sets
        // it to false again.
        connect(m_anim, &QVariantAnimation::finished, this, [this] { setProperty("settled", true); });
    }
    const StoreInfo &store() const { return m_store; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen)
    {
        // The sheet calls this on all its cards at each click. The early return means that only
        // cards whose state changes are animated, and a click on the chosen card starts nothing.
        if (chosen == m_chosen)
            return;
        m_chosen = chosen;
        setProperty("settled", false);
        // Stopping a fade before its end does not emit finished(), so "settled" stays false until
        // the new fade is over.
        m_anim->stop();
        m_anim->setStartValue(chosen ? 0.0 : 1.0);
        m_anim->setEndValue(chosen ? 1.0 : 0.0);
        m_anim->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        // Progress from 0 (not chosen) to 1 (chosen); the name hides the translation function t()
        // in this method. When no fade is running m_chosen decides, as an animation that was never
        // started has no current value.
        const qreal t = m_anim->state() == QAbstractAnimation::Running ? m_anim->currentValue().toReal()
                                                                        : (m_chosen ? 1.0 : 0.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = 1 + t;
        // The border grows from 1 to 2 px. Insetting by half of it keeps the whole stroke inside
        // the widget: at t = 0.5 the pen is 1.5 wide and the inset 0.75.
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(blend(s.outlineVariant, s.primary, t), bw));
        p.setBrush(blend(s.surface, s.primaryContainer, 0.25 * t));
        p.drawRoundedRect(r, 14, 14);
        const QRectF tile(14, (height() - 40) / 2.0, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(s.primaryContainer, 0.7));
        p.drawRoundedRect(tile, 10, 10);
        p.drawPixmap(QPointF(tile.x() + 9, tile.y() + 9), authIcon(QStringLiteral("store"), s.primary, 22));
        qreal right = width() - 14;
        if (m_chosen)
            p.drawPixmap(QPointF(right - 20, height() / 2.0 - 10), authIcon(QStringLiteral("check_circle"), s.primary, 20));
        // Makes room for the 20 px check mark and a gap of 8, so the chip moves left. The mark and
        // this shift come at once, while the border and fill fade.
        if (m_chosen)
            right -= 28;
        const qreal chipW = paintStatusChip(p, QRectF(0, 0, right, height()), m_store.status);
        // What remains between tile and chip, with 12 px on each side. On a card 300 wide with a
        // chip of 52 that is 286 - 52 - 12 - 54 - 12 = 156, or 128 when chosen.
        const QRectF text(tile.right() + 12, 0, right - chipW - 12 - tile.right() - 12, height());
        p.setPen(s.onSurface);
        p.setFont(authTextFont(15, 600));
        const QFontMetricsF nameFm(authTextFont(15, 600));
        p.drawText(text.adjusted(0, 14, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   nameFm.elidedText(m_store.name, Qt::ElideRight, text.width()));
        p.setPen(s.onSurfaceVariant);
        p.setFont(authTextFont(12, 400));
        p.drawText(text.adjusted(0, 0, 0, -14), Qt::AlignLeft | Qt::AlignBottom, m_store.code);
    }

private:
    StoreInfo m_store;
    bool m_chosen = false;
    QVariantAnimation *m_anim;
};

// The non-dismissable sheet on which a sign-in that belongs to several stores picks one.
class StoreSelectionSheet final : public BottomSheet {
public:
    StoreSelectionSheet(QWidget *anchor, AuthBloc *bloc, AuthPageContext context, const QList<StoreInfo> &stores,
                        const QString &tempToken)
        : BottomSheet(anchor, false, 640), m_bloc(bloc), m_context(std::move(context)), m_tempToken(tempToken)
    {
        setObjectName(QStringLiteral("storeSelectionSheet"));
        const ColorScheme &s = AppTheme::current().scheme();
        auto *title = authText(t("auth.login.branch_label"), 20, 700, s.onSurface, this);
        column()->addWidget(title);
        auto *text = authText(t("auth.login.branch_sheet_text"),
                              14, 400, s.onSurfaceVariant, this);
        text->setWordWrap(true);
        column()->addWidget(text);
        column()->addSpacing(4);
        for (const StoreInfo &store : stores) {
            auto *card = new StoreCard(store, this);
            m_cards.append(card);
            column()->addWidget(card);
            connect(card, &QAbstractButton::clicked, this, [this, card] {
                // Keeps the choice single: the clicked card is switched on and the others off.
                for (StoreCard *other : std::as_const(m_cards))
                    other->setChosen(other == card);
                // A copy of the store, empty until the first click, since no card is chosen
                // beforehand.
                m_chosen = card->store();
                refresh();
            });
        }
        column()->addSpacing(8);
        m_continue = new AuthPrimaryButton(s, t("auth.login.branch_continue"), this, 1.0, 50);
        m_continue->setObjectName(QStringLiteral("storeContinueButton"));
        column()->addWidget(m_continue);
        // The sheet is the connection's context object, so the connection ends with the sheet. The
        // bloc itself is only pointed to and has to outlive it.
        connect(bloc, &StateHolder::stateChanged, this, [this] { onState(); });
        // Sets the button's first state: without a chosen store it has no action and pressing it
        // does nothing.
        refresh();
    }

private:
    bool loading() const { return std::holds_alternative<AuthLoading>(m_bloc->state()); }
    void refresh()
    {
        // The button has an action only with a store chosen and no request under way, so a second
        // press while loading sends nothing. The action reads m_chosen when pressed, not when it
        // is set.
        if (m_chosen && !loading()) {
            m_continue->setState(false, [this] {
                if (m_chosen)
                    m_bloc->add(AuthStoreSelected{m_chosen->id, m_tempToken});
            });
        } else {
            m_continue->setState(loading(), nullptr);
        }
    }
    void onState()
    {
        // Runs for every state, so after a failure the spinner is gone and the button is armed
        // again with the same choice, ready for another try.
        refresh();
        const AuthState &state = m_bloc->state();
        if (std::holds_alternative<AuthAuthenticated>(state)) {
            // m_context is read after finish(), so finish() must not delete the sheet on the spot.
            finish();
            popToFirst(m_context);
        } else if (const auto *failure = std::get_if<AuthFailure>(&state)) {
            // The sheet stays open; the message appears over the choice already made.
            AppMessage::error(this, failure->message);
        }
    }

    AuthBloc *m_bloc;
    AuthPageContext m_context;
    QString m_tempToken;
    QList<StoreCard *> m_cards;
    std::optional<StoreInfo> m_chosen;
    AuthPrimaryButton *m_continue;
};

} // namespace

QStyledItemDelegate *newStoreItemDelegate(QObject *parent)
{
    return new StoreItemDelegate(parent);
}

// `context.bloc` must be set: the constructor connects to it and reads its state straight away.
// The token is kept and sent back with the chosen store's id.
BottomSheet *newStoreSelectionSheet(QWidget *anchor, const AuthPageContext &context, const QList<StoreInfo> &stores,
                                    const QString &tempToken)
{
    return new StoreSelectionSheet(anchor, context.bloc, context, stores, tempToken);
}

} // namespace zv
