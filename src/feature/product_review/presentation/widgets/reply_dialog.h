#pragma once

#include "feature/product_review/domain/entities/product_review.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zv {

// The store's answer to one review. It refuses an empty reply, hands the trimmed text to the
// submit action (one submission at a time), closes once it succeeds and otherwise shows the
// failure's text and stays open.
class ReplyDialog final : public QDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<void>(QString text)>;

    ReplyDialog(const ProductReview &review, Submit submit, QWidget *parent = nullptr);

    // Opens the dialog over `parent`; true when a reply was submitted, false when dismissed.
    static QCoro::Task<bool> show(QWidget *parent, const ProductReview &review, Submit submit);

    bool isSubmitting() const { return m_submitting; }

private:
    QCoro::Task<void> send();

    Submit m_submit;
    bool m_submitting = false;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace zv
