#include "feature/product_review/presentation/widgets/reply_dialog.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/async.h"
#include "shared/widgets/dialog_answer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {
const QString kReplyDialogTag = QStringLiteral("[ReplyDialog]");

QString replyReviewerName(const ProductReview &review)
{
    if (!review.user)
        return QStringLiteral("Customer");
    const QString name =
        QString(review.user->firstName.value_or(QString()) + u' ' + review.user->lastName.value_or(QString())).trimmed();
    return name.isEmpty() ? QStringLiteral("Customer") : name;
}
} // namespace

ReplyDialog::ReplyDialog(const ProductReview &review, Submit submit, QWidget *parent)
    : QDialog(parent), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("replyDialog"));
    setModal(true);
    const bool editing = review.hasReply();
    setWindowTitle(editing ? QStringLiteral("Edit reply") : QStringLiteral("Reply to review"));
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();

    auto *title = new QLabel(windowTitle(), this);
    title->setFont(theme.font(TextRole::titleLarge));
    auto *about = new QLabel(replyReviewerName(review) + QStringLiteral(" · ") + QString(qBound(0, review.rating, 5), QChar(0x2605)),
                             this);
    about->setObjectName(QStringLiteral("replyReviewer"));
    about->setTextFormat(Qt::PlainText);
    auto *comment = new QLabel(review.comment.value_or(QString()), this);
    comment->setObjectName(QStringLiteral("replyComment"));
    comment->setTextFormat(Qt::PlainText);
    comment->setWordWrap(true);
    comment->setVisible(review.comment && !review.comment->trimmed().isEmpty());

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("replyText"));
    m_text->setPlaceholderText(QStringLiteral("Write your reply…"));
    m_text->setPlainText(review.reply.value_or(QString()));
    m_text->setMinimumHeight(110);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("replyError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, scheme.error);
    m_error->setPalette(errorPalette);
    m_error->hide();

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("replyCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_send = new QPushButton(editing ? QStringLiteral("Save reply") : QStringLiteral("Send reply"), this);
    m_send->setObjectName(QStringLiteral("replySend"));
    m_send->setProperty("variant", QStringLiteral("filled"));
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { detach(send(), kReplyDialogTag); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(about);
    column->addWidget(comment);
    column->addWidget(m_text, 1);
    column->addWidget(m_error);
    column->addLayout(buttons);
    resize(480, 340);
}

QCoro::Task<void> ReplyDialog::send()
{
    if (m_submitting)
        co_return;
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty()) {
        m_error->setText(QStringLiteral("Reply cannot be empty"));
        m_error->show();
        co_return;
    }
    m_submitting = true;
    m_send->setEnabled(false);
    m_error->hide();
    QPointer<ReplyDialog> self(this);
    const Submit submit = m_submit;
    std::optional<QString> failure;
    try {
        co_await submit(text);
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_submitting = false;
    self->m_send->setEnabled(true);
    if (!failure) {
        self->accept();
        co_return;
    }
    self->m_error->setText(*failure);
    self->m_error->show();
}

QCoro::Task<bool> ReplyDialog::show(QWidget *parent, const ProductReview &review, Submit submit)
{
    auto *dialog = new ReplyDialog(review, std::move(submit), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace zv
