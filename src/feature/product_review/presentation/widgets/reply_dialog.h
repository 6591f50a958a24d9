#pragma once

#include "core/utils/job.h"
#include "feature/product_review/domain/entities/product_review.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zv {

class ArcSpinner;

// The store's answer to one review: the customer's words, the reply field with quick replies,
// and the button that sends it. An empty reply is refused; the trimmed text goes to the submit
// action (one submission at a time); the dialog closes once it succeeds and otherwise shows
// the failure's readable text and stays open.
class ReplyDialog final : public QDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<void>(QString text)>;
    static constexpr int maxLength = 2000;

    ReplyDialog(const ProductReview &review, Submit submit, QWidget *parent = nullptr);

    // Opens the dialog over `parent`; true when a reply was stored, false when cancelled or
    // closed.
    static Job<bool> show(QWidget *parent, ProductReview review, Submit submit);
    // The dialog's width over a window `windowWidth` wide.
    static int widthFor(int windowWidth);
    static const QStringList &quickReplies();
    // A quick reply's chip text: its first 40 characters, then "…" when longer.
    static QString quickReplyLabel(const QString &text);
    // The field's text once `quick` is tapped on `current`.
    static QString withQuickReply(const QString &current, const QString &quick);

    bool isSubmitting() const { return m_submitting; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Job<void> send();
    void setSubmitting(bool on);
    void onTextChanged();

    Submit m_submit;
    bool m_editing = false;
    bool m_submitting = false;
    bool m_quickFill = false;
    QString m_lastText;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_send = nullptr;
    ArcSpinner *m_spinner = nullptr;
    QList<QPushButton *> m_quick;
};

} // namespace zv
