/*
 * Builds a modal dialog in which the store answers a customer's review or edits an earlier answer.
 * The constructor lays out the quoted review, an editor with a length counter, an error line and
 * ready-made replies, then calls the text handler once to fill the counter. Edits by typing,
 * pasting or quick reply pass through that same handler, which compares them with the last
 * accepted text. Sending runs as a coroutine: it checks the text, locks the controls, awaits the
 * caller's submit function, then closes with success or unlocks and shows the failure. The static
 * entry point turns the dialog's result into a bool.
 */
#include "feature/product_review/presentation/widgets/reply_dialog.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

// Fixed rather than taken from the colour scheme, so filled stars keep the same amber in every
// theme; empty stars do follow the scheme.
const QColor kReplyStarAmber(0xFF, 0xB3, 0x00);

// The customer's initial on a small disc.
class ReplyQuoteAvatar final : public QWidget {
public:
    ReplyQuoteAvatar(const QString &initial, QWidget *parent) : QWidget(parent), m_initial(initial)
    {
        setObjectName(QStringLiteral("replyQuoteAvatar"));
        setProperty("initial", initial);
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Colours and font are looked up at each paint instead of being stored, so a repaint uses
        // whatever theme is current by then.
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawEllipse(rect());
        painter.setPen(scheme.onSecondaryContainer);
        QFont font = AppTheme::current().font(TextRole::labelLarge);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
};

// The first three lines of a comment, the last cut with an ellipsis.
QString replyThreeLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.lineSpacing();
    // The height of 1 << 20 is just a bound too tall to matter: only the width makes the text
    // wrap, and the returned height tells how many lines it needs.
    const QRect whole = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    if (whole.height() <= 3 * lineHeight)
        return text;
    // Shortens from the end until the text plus its ellipsis fits in three lines. Each pass drops
    // a twentieth of what is left, at least one character: 400 characters lose 20, then 380 lose
    // 19. Long comments thus need few measurements, at the price of sometimes cutting slightly
    // more than necessary. The minimum of one keeps the loop moving once fewer than 20 characters
    // remain.
    QString cut = text;
    while (!cut.isEmpty()
           && metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, cut + QStringLiteral("…")).height()
                  > 3 * lineHeight)
        cut.chop(std::max<qsizetype>(1, cut.size() / 20));
    return cut.trimmed() + QStringLiteral("…");
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers.
const QStringList &ReplyDialog::quickReplies()
{
    static const QStringList replies{
        QStringLiteral("Thank you for your valuable feedback!"),
        QStringLiteral("We appreciate your review and will keep improving."),
        QStringLiteral("Sorry for the inconvenience — please contact us so we can make it right."),
        QStringLiteral("Glad you enjoyed your purchase! Looking forward to serving you again."),
    };
    return replies;
}

// Shortens only the chip's caption; the full text goes into the editor. The 37-character "Thank
// you for your valuable feedback!" stays whole, while a 50-character reply shows its first 40 and
// an ellipsis.
QString ReplyDialog::quickReplyLabel(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// Appends to what is already written instead of replacing it. "Hello " becomes "Hello" plus one
// space plus the quick reply; an empty or blank editor gets the quick reply alone, with no leading
// space.
QString ReplyDialog::withQuickReply(const QString &current, const QString &quick)
{
    const QString kept = current.trimmed();
    return kept.isEmpty() ? quick : kept + u' ' + quick;
}

// Wide windows get a fixed 520, narrower ones 92 percent of their width: 560 gives 520, 400 gives
// 368.
int ReplyDialog::widthFor(int windowWidth)
{
    return windowWidth >= 560 ? 520 : int(std::lround(windowWidth * 0.92));
}

ReplyDialog::ReplyDialog(const ProductReview &review, Submit submit, QWidget *parent)
    : QDialog(parent), m_submit(std::move(submit)), m_editing(review.hasReply())
{
    setObjectName(QStringLiteral("replyDialog"));
    setModal(true);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const QString title = m_editing ? QStringLiteral("Edit your reply") : QStringLiteral("Reply to customer");
    setWindowTitle(title);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = plainLabel(this);
    icon->setObjectName(QStringLiteral("replyHeaderIcon"));
    icon->setProperty("icon", m_editing ? QStringLiteral("edit") : QStringLiteral("review_reply"));
    icon->setPixmap(SvgIcon::pixmap(m_editing ? QStringLiteral("edit") : QStringLiteral("review_reply"), scheme.primary, 22));
    auto *titleLabel = plainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("replyTitle"));
    titleLabel->setFont(theme.font(TextRole::titleLarge));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("replyClose"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setIcon(SvgIcon::icon(QStringLiteral("close"), scheme.onSurfaceVariant, 20));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(icon);
    header->addWidget(titleLabel, 1);
    header->addWidget(m_close);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(10);

    // The customer's words.
    auto *quote = new QFrame(content);
    quote->setObjectName(QStringLiteral("replyCustomerQuote"));
    quote->setStyleSheet(QStringLiteral("QFrame#replyCustomerQuote { background: %1; border-radius: 12px; }")
                             .arg(scheme.surfaceContainerHigh.name()));
    auto *quoteColumn = new QVBoxLayout(quote);
    quoteColumn->setContentsMargins(12, 10, 12, 10);
    quoteColumn->setSpacing(6);
    auto *who = new QHBoxLayout;
    who->setSpacing(8);
    // A review without a user is quoted as "Customer", with "?" on the disc.
    const QString name = review.user ? review.user->displayName() : QStringLiteral("Customer");
    who->addWidget(new ReplyQuoteAvatar(review.user ? review.user->displayName().left(1).toUpper() : QStringLiteral("?"), quote));
    auto *nameLabel = plainLabel(name, quote);
    nameLabel->setObjectName(QStringLiteral("replyQuoteName"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFont(theme.font(TextRole::titleSmall));
    who->addWidget(nameLabel, 1);
    // The clamp keeps both star counts between 0 and 5, since 5 - rating is used as a string
    // length below. A rating of 4 gives four amber stars and one muted star.
    const int rating = std::clamp(review.rating, 0, 5);
    auto *stars = plainLabel(quote);
    stars->setObjectName(QStringLiteral("replyQuoteStars"));
    stars->setProperty("filled", rating);
    stars->setTextFormat(Qt::RichText);
    stars->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                       .arg(kReplyStarAmber.name(), QString(rating, QChar(0x2605)), scheme.outlineVariant.name(),
                            QString(5 - rating, QChar(0x2605))));
    who->addWidget(stars);
    quoteColumn->addLayout(who);
    // A missing comment and a blank one are treated alike: both show the italic "(No comment)".
    const QString comment = review.comment.value_or(QString());
    const bool hasComment = !comment.trimmed().isEmpty();
    QFont commentFont = theme.font(TextRole::bodyMedium);
    commentFont.setItalic(!hasComment);
    // The comment is cut before the dialog has been laid out, so its width is worked out from the
    // window's. The 24 is the quote's left and right margins, and the 48 covers the dialog's side
    // margins and the column's right one. With no parent, 600 gives 520 - 48 - 24 = 448.
    auto *commentLabel = plainLabel(hasComment ? replyThreeLines(comment, commentFont, widthFor(parent && parent->window()
                                                                                                       ? parent->window()->width()
                                                                                                       : 600)
                                                                                               - 48 - 24)
                                               : QStringLiteral("(No comment)"),
                                    quote);
    commentLabel->setObjectName(QStringLiteral("replyQuoteComment"));
    // The comment is the customer's own text, so any markup in it is shown as typed and not
    // interpreted.
    commentLabel->setTextFormat(Qt::PlainText);
    commentLabel->setWordWrap(true);
    commentLabel->setFont(commentFont);
    quoteColumn->addWidget(commentLabel);
    column->addWidget(quote);

    m_text = new QPlainTextEdit(content);
    m_text->setObjectName(QStringLiteral("replyText"));
    m_text->setPlaceholderText(QStringLiteral("Write a kind, professional response…"));
    m_text->setPlainText(review.reply.value_or(QString()));
    // Tab moves on to the next control instead of putting a tab character in the reply.
    m_text->setTabChangesFocus(true);
    const int line = QFontMetrics(m_text->font()).lineSpacing();
    // Adds the editor's border and document margin, top and bottom, to the text lines so that
    // three to five whole lines fit. With a border of 1, a margin of 4 and lines of 18, the extra
    // is 12 and the height runs from 66 to 102.
    const int frame = 2 * (m_text->frameWidth() + int(m_text->document()->documentMargin())) + 2;
    m_text->setMinimumHeight(3 * line + frame);
    m_text->setMaximumHeight(5 * line + frame);
    // Taken before the signal is connected, so a loaded reply counts as accepted even when it is
    // over the limit. It can then be shortened step by step but not lengthened.
    m_lastText = m_text->toPlainText();
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { onTextChanged(); });
    column->addWidget(m_text);
    m_counter = plainLabel(content);
    m_counter->setObjectName(QStringLiteral("replyCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(m_counter);

    m_error = plainLabel(content);
    m_error->setObjectName(QStringLiteral("replyError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, scheme.error);
    m_error->setPalette(errorPalette);
    m_error->hide();
    column->addWidget(m_error);

    auto *quickTitle = plainLabel(QStringLiteral("Quick replies"), content);
    quickTitle->setFont(theme.font(TextRole::labelLarge));
    column->addWidget(quickTitle);
    auto *chips = new QWidget(content);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &quick : quickReplies()) {
        auto *chip = new QPushButton(quickReplyLabel(quick), chips);
        chip->setObjectName(QStringLiteral("replyQuick"));
        chip->setProperty("reply", quick);
        chip->setProperty("chip", true);
        connect(chip, &QPushButton::clicked, this, [this, quick] {
            // The flag must be up while setPlainText runs, because the text handler is called from
            // inside it and would otherwise undo a fill that passes the limit.
            m_quickFill = true;
            m_text->setPlainText(withQuickReply(m_text->toPlainText(), quick));
            m_quickFill = false;
            // setPlainText leaves the cursor at the start; moving it to the end lets the user
            // carry on after the inserted reply.
            m_text->moveCursor(QTextCursor::End);
            m_text->setFocus();
        });
        flow->addWidget(chip);
        m_quick.append(chip);
    }
    column->addWidget(chips);
    column->addStretch(1);

    // Only the content scrolls. The header and buttons are laid out outside this area and stay in
    // view when the dialog is short. The area takes ownership of the content, which was created
    // without a parent.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("replyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("replyCancel"));
    // Keeps Cancel from taking over as the default button when it has focus, so that role stays
    // with Send.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_send = new QPushButton(m_editing ? QStringLiteral("Save reply") : QStringLiteral("Send reply"), this);
    m_send->setObjectName(QStringLiteral("replySend"));
    m_send->setProperty("variant", QStringLiteral("filled"));
    m_send->setIcon(SvgIcon::icon(m_editing ? QStringLiteral("save") : QStringLiteral("review_send"), scheme.onPrimary, 18));
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { (void)send(); });
    m_spinner = new ArcSpinner(16, 2, 270, 900, m_send);
    m_spinner->setObjectName(QStringLiteral("replySpinner"));
    m_spinner->setColor(scheme.onPrimary);
    m_spinner->setGeometry(10, 0, 18, 18);
    m_spinner->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(12);
    outer->addLayout(header);
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    // The counter is still empty here, because the editor was filled before its signal was
    // connected.
    onTextChanged();
    const int windowWidth = parent && parent->window() ? parent->window()->width() : 600;
    resize(widthFor(windowWidth), 560);
}

// Fits the dialog to the host window as it is when shown, which may differ from its size at
// construction. The height only shrinks, to 40 below the host's but not under 320: a host 500 high
// gives 460, one 300 high gives 320, and one 800 high leaves 560 as it is. Without a parent, the
// constructor's size stands.
void ReplyDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const int w = widthFor(host->width());
        setFixedWidth(w);
        resize(w, std::min(height(), std::max(320, host->height() - 40)));
    }
}

void ReplyDialog::onTextChanged()
{
    const QString text = m_text->toPlainText();
    // Typing stops at the limit; a quick reply may pass it.
    if (!m_quickFill && text.size() > maxLength && text.size() > m_lastText.size()) {
        // Read before the text is restored, since setPlainText resets the cursor. It is capped
        // because the restored text is shorter than the rejected one.
        const int position = std::min<int>(int(m_lastText.size()), m_text->textCursor().position());
        // Keeps restoring the text from calling this handler again.
        const QSignalBlocker blocker(m_text);
        m_text->setPlainText(m_lastText);
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(std::min<int>(position, int(m_lastText.size())));
        m_text->setTextCursor(cursor);
        return;
    }
    m_lastText = text;
    m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(maxLength));
}

// Locks or unlocks all controls together, and swaps the send icon for the spinner in the same
// spot.
void ReplyDialog::setSubmitting(bool on)
{
    m_submitting = on;
    m_close->setEnabled(!on);
    m_cancel->setEnabled(!on);
    m_text->setReadOnly(on);
    m_text->setEnabled(!on);
    m_send->setEnabled(!on);
    for (QPushButton *chip : m_quick)
        chip->setEnabled(!on);
    const ColorScheme &scheme = AppTheme::current().scheme();
    m_send->setIcon(on ? QIcon()
                       : SvgIcon::icon(m_editing ? QStringLiteral("save") : QStringLiteral("review_send"), scheme.onPrimary, 18));
    // The spinner is centred here because the button's height is settled only after layout: a
    // height of 36 puts it at 9.
    m_spinner->setGeometry(10, (m_send->height() - 18) / 2, 18, 18);
    m_spinner->setVisible(on);
}

Job<void> ReplyDialog::send()
{
    if (m_submitting)
        co_return;
    // The trimmed text is both checked and sent, so a reply of spaces alone is refused before any
    // control is locked.
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        m_error->setText(QStringLiteral("Reply cannot be empty"));
        m_error->show();
        co_return;
    }
    setSubmitting(true);
    m_error->hide();
    // This copy lives in the coroutine's own frame, so the callable and its captures last through
    // the wait independently of the member.
    const Submit submit = m_submit;
    // Empty means success. Both catch blocks only fill it in, which leaves the outcome to be
    // handled in one place below.
    std::optional<QString> failure;
    try {
        co_await submit(text);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!isVisible())
        co_return;
    if (!failure) {
        // The controls stay locked on success, so nothing can be sent twice while the dialog
        // closes.
        accept();
        co_return;
    }
    // Unlocks with the text still in the editor, so the user can correct it or try again.
    setSubmitting(false);
    m_error->setText(*failure);
    m_error->show();
}

// Gives true only when the dialog was accepted, which here follows a successful submit; closing or
// cancelling gives false. The dialog deletes itself on close, so its pointer must not be used
// after the wait.
Job<bool> ReplyDialog::show(QWidget *parent, ProductReview review, Submit submit)
{
    auto *dialog = new ReplyDialog(review, std::move(submit), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace zv
